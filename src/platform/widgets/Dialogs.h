#pragma once

#include <QFileIconProvider>
#include <QIcon>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

#include "platform/widgets/Font.h"
#include "platform/widgets/SaveFormat.h"

class QDialog;
class QFileDialog;
class QMessageBox;
class QPrinter;
class QWidget;

// Buttons, icons and answers of the message box, with the values of the
// classic message-box API so that flags combine the familiar way.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    // The second button (No) is the default, for questions whose Yes loses
    // something.
    MB_DEFBUTTON2 = 0x100,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Every modal interaction of the program goes through this interface: the Qt
// implementation shows real dialogs, tests install a scripted one.
class IDialogs {
public:
    virtual ~IDialogs() = default;

    // Returns IDOK, IDCANCEL, IDYES or IDNO. owner may be null (no owner window).
    virtual int MessageBox(QWidget *owner, const QString &text, const QString &caption, unsigned flags) = 0;
    // A modal prompt with an entry preset with defaultText. OK gives the entry,
    // Cancel gives defaultText.
    virtual QString InputBox(const QString &caption, const QString &prompt, const QString &defaultText) = 0;
    // filter: "display|mask|display|mask...". The dialog starts in the
    // folder of initialName and shows its name, unless that is a wildcard.
    // Returns false when cancelled.
    // Open also offers the encoding to read the file in: none for
    // "Auto-detect", the first choice.
    virtual bool OpenDialog(QWidget *owner, const QString &filter, const QString &initialName, QString &fileName,
                            std::optional<TEncoding> &encoding) = 0;
    // Save As also offers the encoding and line breaks, starting at format,
    // and gives the choice back in it.
    virtual bool SaveDialog(QWidget *owner, const QString &filter, const QString &initialName, QString &fileName,
                            TSaveFormat &format) = 0;
    // Starts from font and stores the choice in it when confirmed.
    virtual bool FontDialog(QWidget *owner, TFont &font) = 0;
    // A plain box with the text and an OK button.
    virtual void ShowMessage(const QString &text) = 0;
    virtual void AboutBox(QWidget *owner, const QString &appName, const QString &text, const QIcon &icon) = 0;
    // Opens a file or web address with the desktop's default application;
    // false when no application could be started for it.
    virtual bool OpenUrl(const QUrl &url) = 0;
    // The print dialog on the printer: on confirmation the chosen printer,
    // its settings, the copies and the range of pages are the printer's.
    // Returns false when cancelled.
    virtual bool PrintDialog(QWidget *owner, QPrinter &printer) = 0;
    // The page-setup dialog, initialised from the printer; on confirmation
    // the chosen paper, orientation and margins are the printer's.
    virtual bool PageSetupDialog(QWidget *owner, QPrinter &printer) = 0;
};

IDialogs &Dialogs();
// Installs the implementation used from now on; the caller keeps ownership.
void SetDialogs(IDialogs *dialogs);

// The real dialogs, on Qt widgets.
class TQtDialogs : public IDialogs {
public:
    int MessageBox(QWidget *owner, const QString &text, const QString &caption, unsigned flags) override;
    QString InputBox(const QString &caption, const QString &prompt, const QString &defaultText) override;
    bool OpenDialog(QWidget *owner, const QString &filter, const QString &initialName, QString &fileName,
                    std::optional<TEncoding> &encoding) override;
    bool SaveDialog(QWidget *owner, const QString &filter, const QString &initialName, QString &fileName,
                    TSaveFormat &format) override;
    bool FontDialog(QWidget *owner, TFont &font) override;
    void ShowMessage(const QString &text) override;
    void AboutBox(QWidget *owner, const QString &appName, const QString &text, const QIcon &icon) override;
    bool OpenUrl(const QUrl &url) override;
    bool PrintDialog(QWidget *owner, QPrinter &printer) override;
    bool PageSetupDialog(QWidget *owner, QPrinter &printer) override;
};

// Turns "display|mask|..." into Qt's "display (mask);;..." form. The mask
// "*.*" means every file, also one without a dot: Qt's "*".
QString QtFileFilter(const QString &filter);
// Message texts separate lines with CR alone at times; Qt's box needs LF.
QString DisplayLines(const QString &text);

// The boxes and dialogs as TQtDialogs shows them, ready to run. Every text
// is shown as plain text: a file name or a search text is never markup.
// Each is at least CaptionWidth wide, so that a window manager shows its
// whole caption.
int CaptionWidth(const QWidget &window);
std::unique_ptr<QMessageBox> CreateMessageBox(QWidget *owner, const QString &text, const QString &caption,
                                              unsigned flags);
std::unique_ptr<QDialog> CreateAboutBox(QWidget *owner, const QString &appName, const QString &text,
                                        const QIcon &icon);

// Icons by the kind of an entry only (folder or file) and type names from
// its name, never from a file's contents: reading a device or a pipe such as
// /proc/kmsg to guess its type would block the program.
class TPlainFileIconProvider : public QFileIconProvider {
public:
    TPlainFileIconProvider();
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;
};

// While it lives, every file dialog that Qt shows on its own, such as the
// print dialog's file chooser, gets the plain provider before it is shown.
class TPlainFileDialogs : public QObject {
public:
    TPlainFileDialogs();
    ~TPlainFileDialogs() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TPlainFileIconProvider FProvider;
};

// Sets up an Open or Save As dialog: Qt's own dialog (not the desktop's, so
// that the provider is the one used), with the provider, the filter and the
// start folder and name of initialName.
void ConfigureFileDialog(QFileDialog &dialog, QFileIconProvider &provider, const QString &filter,
                         const QString &initialName);
