#pragma once

#include <QObject>
#include <QString>
#include <functional>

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

// The modeless Find dialog: find text, direction, match case, whole word.
class TFindDialog : public QObject {
    Q_OBJECT
public:
    explicit TFindDialog(QWidget *owner);

    QString FindText() const { return FFindText; }
    void SetFindText(const QString &text) { FFindText = text.left(255); }
    TFindOptions Options() const { return FOptions; }
    void SetOptions(TFindOptions options) { FOptions = options; }
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    void SetLeft(int left) { FLeft = left; }
    void SetTop(int top) { FTop = top; }
    // The dialog's window, owner of the messages raised from it.
    virtual QWidget *Window() const { return nullptr; }
    // Shows the dialog modelessly, or moves an open one and brings it to front.
    virtual void Execute() {}

    std::function<void(TObject *)> OnFind;

protected:
    QWidget *FOwner;
    QString FFindText;
    TFindOptions FOptions = frDown;
    int FLeft = 0;
    int FTop = 0;
};

// The modeless Replace dialog: find and replace texts, match case, whole word;
// its searches always go down.
class TReplaceDialog : public TFindDialog {
    Q_OBJECT
public:
    explicit TReplaceDialog(QWidget *owner);

    QString ReplaceText() const { return FReplaceText; }
    void SetReplaceText(const QString &text) { FReplaceText = text.left(255); }

    std::function<void(TObject *)> OnReplace;

protected:
    QString FReplaceText;
};
