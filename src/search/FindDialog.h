#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QCheckBox;
class QDialog;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
using TObject = QObject;

// The options a find or replace dialog reports; bit n stands for member n.
enum TFindOption : unsigned {
    frDown = 0x0001,
    frFindNext = 0x0002,
    frHideMatchCase = 0x0004,
    frHideWholeWord = 0x0008,
    frHideUpDown = 0x0010,
    frMatchCase = 0x0020,
    frDisableMatchCase = 0x0040,
    frDisableUpDown = 0x0080,
    frDisableWholeWord = 0x0100,
    frReplace = 0x0200,
    frReplaceAll = 0x0400,
    frWholeWord = 0x0800,
    frShowHelp = 0x1000,
};
using TFindOptions = unsigned;

// The modeless Find dialog, owned by a window: find text (up to 255
// characters), Up/Down, Match case and Match whole word only. Its Find Next
// button (also Enter outside the other buttons) reports OnFind with
// frFindNext. Text and choices are kept while it is closed.
class TFindDialog : public QObject {
    Q_OBJECT
public:
    explicit TFindDialog(QWidget *owner);

    // Line breaks typed or pasted into the fields count as in the document,
    // where every line break is CR LF.
    QString FindText() const;
    void SetFindText(const QString &text);
    // The user's choices (frDown, frMatchCase, frWholeWord), the kind of the
    // last report, and any other members last set.
    TFindOptions Options() const;
    void SetOptions(TFindOptions options);
    // Where Execute places the window's outer frame, in screen pixels.
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    void SetLeft(int left) { FLeft = left; }
    void SetTop(int top) { FTop = top; }
    // The dialog's window, owner of the messages raised from it.
    QWidget *Window() const;
    // Shows the dialog modelessly at Left and Top (its outer frame, also at
    // the first showing, before the window manager has framed it; moved onto
    // the screen where it would leave it); an open one is moved there and
    // brought to the front.
    void Execute();

    std::function<void(TObject *)> OnFind;

protected:
    struct TWidgetsOnly {};
    // The window and the controls both dialogs share, not yet laid out.
    TFindDialog(QWidget *owner, TWidgetsOnly);
    // Records the kind of report and runs its handler guarded.
    void Report(TFindOption kind, const std::function<void(TObject *)> &handler);
    QPushButton *AddButton(const QString &caption, const std::function<void()> &onClick);

    QDialog *FWindow;
    QGridLayout *FLayout;
    QLineEdit *FFindEdit;
    QCheckBox *FWholeWord;
    QCheckBox *FMatchCase;
    QPushButton *FFindNextButton;
    QPushButton *FCancelButton;
    // Null in the Replace dialog, which always searches down.
    QRadioButton *FUp = nullptr;
    QRadioButton *FDown = nullptr;
    TFindOptions FOtherOptions = 0;
    int FLeft = 0;
    int FTop = 0;
};

// The modeless Replace dialog: find and replace texts (up to 255 characters
// each), Match case and Match whole word only; every report carries frDown.
// Find Next reports OnFind; Replace and Replace All report OnReplace with
// frReplace or frReplaceAll.
class TReplaceDialog : public TFindDialog {
    Q_OBJECT
public:
    explicit TReplaceDialog(QWidget *owner);

    QString ReplaceText() const;
    void SetReplaceText(const QString &text);

    std::function<void(TObject *)> OnReplace;

private:
    QLineEdit *FReplaceEdit;
};
