/*
 * Maps the program's message-box flags, filter strings and dialog calls onto Qt's standard
 * dialogs. Dialogs() returns whatever SetDialogs last installed, or else one TQtDialogs built on
 * first use, so callers go through a single replaceable object. MessageBox decodes the flags into
 * an icon and a button set and turns Qt's answer back into an ID code. The open and save dialogs
 * share RunFileDialog and translate "|"-separated filters into Qt's form, and the font dialog
 * keeps a face name the system could not show.
 */
#include "platform/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPushButton>

namespace {

// Built on the first call and kept until the program exits; it is used whenever no other
// implementation is installed.
TQtDialogs &DefaultDialogs()
{
    static TQtDialogs dialogs;
    return dialogs;
}

// Not owned: SetDialogs only stores the pointer, and setting it to null goes back to the default.
IDialogs *CurrentDialogs = nullptr;

QMessageBox::Icon IconOf(unsigned flags)
{
    // The icon sits in the 0xF0 bits and the button set in the 0x0F bits of the same flags value.
    // An icon value not listed gives no icon.
    switch (flags & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

} // namespace

IDialogs &Dialogs()
{
    return CurrentDialogs ? *CurrentDialogs : DefaultDialogs();
}

void SetDialogs(IDialogs *dialogs)
{
    CurrentDialogs = dialogs;
}

QString DisplayLines(const QString &text)
{
    QString shown = text;
    // CRLF must be replaced first. Replacing a lone CR first would turn "a\r\nb" into "a\n\nb"; in
    // this order, "a\r\nb\rc" becomes "a\nb\nc".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

QString QtFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString &display = parts[i];
        const QString masks = QString(parts[i + 1]).replace(u';', u' ');
        const QString suffix = QStringLiteral("(%1)").arg(masks);
        entries << (display.endsWith(suffix) ? display : QStringLiteral("%1 (%2)").arg(display, masks));
    }
    return entries.join(QStringLiteral(";;"));
}

int TQtDialogs::MessageBox(QWidget *owner, const QString &text, const QString &caption, unsigned flags)
{
    QMessageBox box(IconOf(flags), caption, DisplayLines(text), QMessageBox::NoButton, owner);
    // A button value not listed, MB_OK included, gives a lone OK button.
    switch (flags & 0xF) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNOCANCEL: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Ok: return IDOK;
    // Escape or the close button: a box with only OK answers IDOK, and any other box, a Yes/No one
    // too, answers IDCANCEL.
    default: return (flags & 0xF) == MB_OK ? IDOK : IDCANCEL;
    }
}

QString TQtDialogs::InputBox(const QString &caption, const QString &prompt, const QString &defaultText)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    if (auto *edit = dialog.findChild<QLineEdit *>())
        edit->setMaxLength(255);
    // Cancel gives back defaultText, so the caller sees the same result as OK pressed on unchanged
    // text.
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : defaultText;
}

namespace {

bool RunFileDialog(QWidget *owner, QFileDialog::AcceptMode mode, const QString &filter, const QString &initialName,
                   QString &fileName)
{
    QFileDialog dialog(owner);
    dialog.setAcceptMode(mode);
    // Opening accepts only an existing file, while saving accepts any name. DontConfirmOverwrite
    // keeps the dialog itself from asking about an existing file.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(QtFileFilter(filter));
    // A wildcard as the initial name only chooses the filter, which the
    // first entry already does.
    if (!initialName.contains(u'*'))
        dialog.selectFile(initialName);
    // On any failure, fileName is left as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().constFirst();
    return true;
}

} // namespace

bool TQtDialogs::OpenDialog(QWidget *owner, const QString &filter, const QString &initialName, QString &fileName)
{
    return RunFileDialog(owner, QFileDialog::AcceptOpen, filter, initialName, fileName);
}

bool TQtDialogs::SaveDialog(QWidget *owner, const QString &filter, const QString &initialName, QString &fileName)
{
    return RunFileDialog(owner, QFileDialog::AcceptSave, filter, initialName, fileName);
}

bool TQtDialogs::FontDialog(QWidget *owner, TFont &font)
{
    // Face, size and style only: Qt's own dialog, so that its effects group
    // (underline, strike-out) can be left out.
    QFontDialog dialog(font.ToQFont(), owner);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    // Any group box holding check boxes is hidden, which takes the underline and strike-out boxes
    // out of view.
    for (QGroupBox *group : dialog.findChildren<QGroupBox *>())
        if (!group->findChildren<QCheckBox *>().isEmpty())
            group->hide();
    // A face that is not installed shows as a stand-in; unless the user
    // picks another face, the name stays as it was.
    const QString shownFamily = dialog.currentFont().family();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString name = font.Name;
    font.AssignStyle(dialog.selectedFont());
    if (font.Name == shownFamily)
        font.Name = name;
    return true;
}

void TQtDialogs::ShowMessage(const QString &text)
{
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(), DisplayLines(text));
}

void TQtDialogs::AboutBox(QWidget *owner, const QString &appName, const QString &text, const QIcon &icon)
{
    QMessageBox box(owner);
    box.setWindowTitle(QStringLiteral("About %1").arg(appName));
    // Both texts are escaped. The name goes inside bold markup, and the body shows as plain text
    // even where it looks like markup.
    box.setText(QStringLiteral("<b>%1</b>").arg(appName.toHtmlEscaped()));
    box.setInformativeText(text.toHtmlEscaped());
    box.setIconPixmap(icon.pixmap(72, 72));
    box.exec();
}

void TQtDialogs::OpenUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

bool TQtDialogs::PrintDialog(QWidget *owner, QPrinter &printer)
{
    QPrintDialog dialog(&printer, owner);
    // No page range, no selection, no current page: the whole document is
    // printed. A PDF file counts as one more printer.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
}

bool TQtDialogs::PageSetupDialog(QWidget *owner, QPrinter &printer)
{
    QPageSetupDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}
