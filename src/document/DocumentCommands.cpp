// The document's identity, the File commands, dropped files and the prompt
// that guards unsaved changes.
#include <QDir>
#include <QFileInfo>

#include "app/Scrivane.h"
#include "platform/files/TextCodec.h"
#include "platform/widgets/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/files/InPlaceWriteGuard.h"
#include "platform/files/TextFile.h"
#include "platform/files/codec/ByteEscapes.h"
#include "platform/Translations.h"
#include "platform/widgets/Utf8Instead.h"
#include "platform/recovery/Recovery.h"
#include "platform/progress/Progress.h"

namespace {

const QString SaveChangesPrompt = QStringLiteral("是否将未更改保存到 %1?");
const QString OverwritePrompt = QStringLiteral("%1 已存在。\r\n要替换它吗？");
const QString FileFilter = QStringLiteral("文本文档(*.txt)|*.txt|所有文件(*.*)|*.*");
const QString InitialFileName = QStringLiteral("*.txt");
// Bytes that do not decode are kept and shown as U+FFFD.
QString UndecodableBytesNotice(const QString &fileName, const QString &encoding)
{
    return InInterfaceLanguage(
               QStringLiteral("文件 %1 中有些字节无法按 %2 编码读取，已用替代符号 \uFFFD 显示。\r\n"
                              "保存时这些字节将原样保留。"),
               QStringLiteral("Some bytes of %1 cannot be read as %2 and are shown as \uFFFD.\r\n"
                              "Saving keeps them as they are."))
        .arg(fileName, encoding);
}

// The questions before a save replaces a file that is no longer the one the
// document was read from or last written to, in the interface language.
struct TChangedFilePrompt {
    TFileChange Change;
    QString Chinese;
    QString English;
};
const TChangedFilePrompt ChangedFilePrompts[] = {
    {TFileChange::Modified, QStringLiteral("%1 已被其他程序修改。\r\n要覆盖它吗？"),
     QStringLiteral("%1 has been changed by another program.\r\nDo you want to overwrite it?")},
    {TFileChange::OwnerChanged, QStringLiteral("%1 的所有者已被更改。\r\n要覆盖它吗？"),
     QStringLiteral("%1 now belongs to another owner.\r\nDo you want to overwrite it?")},
    {TFileChange::BecameLink, QStringLiteral("%1 已被替换为符号链接。\r\n要写入它指向的文件吗？"),
     QStringLiteral("%1 has been replaced by a symbolic link.\r\nDo you want to write to the file it points to?")},
};
QString ForeignLinkReason()
{
    return InInterfaceLanguage(
        QStringLiteral("它已被其他用户替换为符号链接，而它所在的文件夹任何人都可以写入。"),
        QStringLiteral("It has been replaced by another user's symbolic link in a folder that anyone can write to"));
}

// Another program's change, a link put in place of the file or a new owner
// is not overwritten unasked; No stops the save and whatever command asked
// for it, so the changes stay in the document. Only the document's own file
// is checked: a Save As to another name has its own question.
void ConfirmSaveOverChangedFile(QWidget *owner, const TFileIdentity &known, const QString &fileName)
{
    if (known.Path != fileName)
        return;
    const TFileChange change = FileChangeSince(known);
    if (change == TFileChange::BecameForeignLink)
        throw EFCreateError(fileName, ForeignLinkReason());
    for (const TChangedFilePrompt &prompt : ChangedFilePrompts) {
        if (prompt.Change != change)
            continue;
        const QString text = InInterfaceLanguage(prompt.Chinese, prompt.English);
        if (Dialogs().MessageBox(owner, text.arg(fileName), ProgramName, MB_YESNO | MB_ICONINFORMATION) != IDYES)
            Abort();
    }
}

// Everything after the last "/", the only folder separator here: a colon
// or a backslash is part of a file name.
QString ExtractFileName(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// Where the Open and Save As dialogs start: the current document's folder
// (the home folder for an untitled one), with name in it.
QString DialogStartName(const QString &currentFile, const QString &name)
{
    const QString folder = currentFile == UntitledName ? QDir::homePath() : QFileInfo(currentFile).absolutePath();
    return QDir(folder).filePath(name);
}

TSaveFormat FormatOf(const TMemo &memo)
{
    return {memo.Lines.Encoding(), memo.Lines.LineBreaks()};
}

void SetFormat(TMemo &memo, const TSaveFormat &format)
{
    memo.Lines.SetEncoding(format.Encoding);
    memo.Lines.SetLineBreaks(format.LineBreaks);
}

// Writes the document in the format given; a save that fails or is
// cancelled leaves the document's own format as it was, since its file
// still has it.
template <class TWrite> void WriteInFormat(TMemo &memo, const TSaveFormat &format, const TWrite &write)
{
    const TSaveFormat previous = FormatOf(memo);
    SetFormat(memo, format);
    try {
        write();
    } catch (...) {
        SetFormat(memo, previous);
        throw;
    }
}

// Bytes kept from an undecodable original are written as they were only in
// the encoding they were read in. In another they would be other characters
// or invalid, so they are written as U+FFFD, as the document shows them,
// once the user agrees; Cancel stops the save. Given up so, they are not
// asked about again. An encoding without U+FFFD cannot hold them at all,
// which the question about such characters asks.
void WriteInOwnEncoding(QWidget *owner, TMemo &memo, const QString &fileName)
{
    const TEncoding &encoding = memo.Lines.Encoding();
    const std::optional<TEncoding> &original = memo.Lines.KeptBytesEncoding();
    const bool givenUp = memo.Lines.KeptBytesGivenUp();
    const bool givingUp =
        !givenUp && original && !WritesKeptBytesOf(encoding, *original) && HoldsEscapedBytes(memo.TextView());
    if (givingUp && !CanEncode(QStringView(u"\uFFFD"), encoding))
        throw EUnencodableText(encoding);
    if (givingUp)
        ConfirmKeptBytesAsReplacement(owner, *original, encoding);
    memo.Lines.SaveToFile(fileName, givenUp || givingUp ? TKeptBytes::AsReplacement : TKeptBytes::AsBytes);
    if (givingUp)
        memo.Lines.GiveUpKeptBytes();
}

// Writes the document; when its encoding cannot hold the text, asks before
// saving it as UTF-8, and Cancel stops the save and whatever command asked
// for it, so the changes stay in the document. Bytes kept from the file it
// was read from are asked about before each encoding is tried.
void SaveDocument(QWidget *owner, TMemo &memo, const QString &fileName)
{
    const TProgress progress(SavingTitle(fileName));
    try {
        WriteInOwnEncoding(owner, memo, fileName);
    } catch (const EUnencodableText &) {
        WriteInFormat(memo, {ConfirmUtf8Instead(owner, memo.Lines.Encoding()), memo.Lines.LineBreaks()},
                      [&] { WriteInOwnEncoding(owner, memo, fileName); });
    }
}

// The document now equals its file, or its changes were given up: there is
// nothing left to recover.
void ForgetRecoveryRecord(TScrivaneForm &form)
{
    if (form.Recovery)
        form.Recovery->Discard();
}

// A file that has to be overwritten in place is half old, half new while it
// is written: the recovery record holds the whole text first.
void WriteDocument(TScrivaneForm &form, const QString &fileName)
{
    TInPlaceWriteGuard guard([&form] {
        if (form.Recovery)
            form.Recovery->Secure();
    });
    SaveDocument(&form, *form.Memo1, fileName);
    // The user may have chosen UTF-8 for text the encoding cannot hold.
    form.ShowDocumentFormat();
}

// Writes the document in the format chosen in Save As.
void WriteDocumentAs(TScrivaneForm &form, const QString &fileName, const TSaveFormat &format)
{
    try {
        WriteInFormat(*form.Memo1, format, [&] { WriteDocument(form, fileName); });
    } catch (...) {
        form.ShowDocumentFormat();
        throw;
    }
}

} // namespace

void TScrivaneForm::SetFileName(const QString &fileName)
{
    FFileName = fileName;
    setWindowTitle(QStringLiteral("%1 - %2").arg(ExtractFileName(fileName), ProgramName));
    WatchFile(fileName);
    ShowDocumentFormat();
    // Names are set by a load or a save, so the named document is the file
    // last opened or saved.
    if (fileName != UntitledName)
        AddRecentFile(fileName);
}

void TScrivaneForm::CheckSaveChanges()
{
    // A word still being composed is typed text: closing the window would
    // commit it after the question, and it would be lost unasked.
    Memo1->EndComposition();
    if (!Memo1->Modified())
        return;
    switch (Dialogs().MessageBox(this, SaveChangesPrompt.arg(FFileName), ProgramName,
                                 MB_YESNOCANCEL | MB_ICONINFORMATION)) {
    case IDYES: FileSave->Click(); break;
    case IDNO: break;
    default: Abort();
    }
}

void TScrivaneForm::OpenFile(const QString &fileName, const std::optional<TEncoding> &encoding)
{
    {
        const TProgress progress(OpeningTitle(fileName));
        if (encoding)
            Memo1->Lines.LoadFromFileIn(fileName, *encoding);
        else
            Memo1->Lines.LoadFromFile(fileName);
    }
    SetFileName(fileName);
    Memo1->setFocus();
    Memo1->SetModified(false);
    if (Recovery)
        Recovery->Opened(Memo1->Lines.LastLoadTextCrc());
    if (Memo1->Lines.LastLoadUndecodableBytes() > 0)
        Dialogs().MessageBox(this, UndecodableBytesNotice(fileName, Memo1->Lines.Encoding().DisplayName()), ProgramName,
                             MB_OK | MB_ICONWARNING);
}

void TScrivaneForm::WMDropFiles(const QStringList &files)
{
    if (files.isEmpty() || files.constFirst().isEmpty())
        return;
    CheckSaveChanges();
    OpenFile(files.constFirst());
}

void TScrivaneForm::FileNewClick(TObject *)
{
    CheckSaveChanges();
    SetFileName(UntitledName);
    Memo1->Lines.Clear();
    Memo1->Lines.SetLineBreaks(TLineBreaks::CrLf);
    ShowDocumentFormat();
    Memo1->SetModified(false);
    ForgetRecoveryRecord(*this);
}

void TScrivaneForm::FileOpenClick(TObject *)
{
    CheckSaveChanges();
    QString fileName;
    std::optional<TEncoding> encoding;
    if (!Dialogs().OpenDialog(this, FileFilter, DialogStartName(FFileName, InitialFileName), fileName, encoding))
        return;
    OpenFile(fileName, encoding);
    // The dialog offers no read-only choice, so its answer is always no.
    Memo1->SetReadOnly(false);
}

void TScrivaneForm::FileSaveClick(TObject *)
{
    if (FFileName == UntitledName) {
        FileSaveAs->Click();
        return;
    }
    ConfirmSaveOverChangedFile(this, Memo1->Lines.File(), FFileName);
    WriteDocument(*this, FFileName);
    AddRecentFile(FFileName);
    Memo1->SetModified(false);
    if (Recovery)
        Recovery->Saved();
}

void TScrivaneForm::FileSaveAsClick(TObject *)
{
    QString fileName;
    // The current name is offered, so that saving a copy beside it is a
    // small change of name.
    const QString offered = FFileName == UntitledName ? InitialFileName : ExtractFileName(FFileName);
    TSaveFormat format = FormatOf(*Memo1);
    if (!Dialogs().SaveDialog(this, FileFilter, DialogStartName(FFileName, offered), fileName, format))
        return;
    if (FileExists(fileName) &&
        Dialogs().MessageBox(nullptr, OverwritePrompt.arg(fileName), ProgramName, MB_YESNOCANCEL | MB_ICONINFORMATION) !=
            IDYES)
        return;
    ConfirmSaveOverChangedFile(this, Memo1->Lines.File(), fileName);
    WriteDocumentAs(*this, fileName, format);
    SetFileName(fileName);
    Memo1->SetModified(false);
    if (Recovery)
        Recovery->Saved();
}
