// The document's identity, the File commands, dropped files and the prompt
// that guards unsaved changes.
#include <QDir>
#include <QFileInfo>

#include "app/Scrivane.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

namespace {

const QString SaveChangesPrompt = QStringLiteral("是否将未更改保存到 %1?");
const QString OverwritePrompt = QStringLiteral("%1 已存在。\r\n要替换它吗？");
const QString FileFilter = QStringLiteral("文本文档(*.txt)|*.txt|所有文件(*.*)|*.*");
const QString InitialFileName = QStringLiteral("*.txt");
const QString SubstitutesNotice =
    QStringLiteral("文件 %1 中有些字节无法按 %2 编码读取，已用替代字符 \uFFFD 显示。\r\n保存时这些字节将被替换。");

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

} // namespace

void TScrivaneForm::SetFileName(const QString &fileName)
{
    FFileName = fileName;
    setWindowTitle(QStringLiteral("%1 - %2").arg(ExtractFileName(fileName), ProgramName));
}

void TScrivaneForm::CheckSaveChanges()
{
    if (!Memo1->Modified())
        return;
    switch (Dialogs().MessageBox(this, SaveChangesPrompt.arg(FFileName), ProgramName,
                                 MB_YESNOCANCEL | MB_ICONINFORMATION)) {
    case IDYES: FileSave->Click(); break;
    case IDNO: break;
    default: Abort();
    }
}

void TScrivaneForm::OpenFile(const QString &fileName)
{
    Memo1->Lines.LoadFromFile(fileName);
    SetFileName(fileName);
    Memo1->setFocus();
    Memo1->SetModified(false);
    if (Memo1->Lines.LastLoadHadSubstitutes())
        Dialogs().MessageBox(this, SubstitutesNotice.arg(fileName, Memo1->Lines.Encoding().DisplayName()), ProgramName,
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
    Memo1->SetModified(false);
}

void TScrivaneForm::FileOpenClick(TObject *)
{
    CheckSaveChanges();
    QString fileName;
    if (!Dialogs().OpenDialog(this, FileFilter, DialogStartName(FFileName, InitialFileName), fileName))
        return;
    OpenFile(fileName);
    // The dialog offers no read-only choice, so its answer is always no.
    Memo1->SetReadOnly(false);
}

void TScrivaneForm::FileSaveClick(TObject *)
{
    if (FFileName == UntitledName) {
        FileSaveAs->Click();
        return;
    }
    Memo1->Lines.SaveToFile(FFileName);
    Memo1->SetModified(false);
}

void TScrivaneForm::FileSaveAsClick(TObject *)
{
    QString fileName;
    // The current name is offered, so that saving a copy beside it is a
    // small change of name.
    const QString offered = FFileName == UntitledName ? InitialFileName : ExtractFileName(FFileName);
    if (!Dialogs().SaveDialog(this, FileFilter, DialogStartName(FFileName, offered), fileName))
        return;
    if (QFileInfo::exists(fileName) &&
        Dialogs().MessageBox(nullptr, OverwritePrompt.arg(fileName), ProgramName, MB_YESNOCANCEL | MB_ICONINFORMATION) !=
            IDYES)
        return;
    Memo1->Lines.SaveToFile(fileName);
    SetFileName(fileName);
    Memo1->SetModified(false);
}
