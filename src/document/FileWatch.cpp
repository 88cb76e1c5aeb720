// Another program's change or removal of the document's file: what the user
// is told, and the reload.
#include "document/FileWatch.h"

#include "app/Scrivane.h"
#include "platform/widgets/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/Translations.h"
#include "platform/progress/Progress.h"
#include "platform/recovery/Recovery.h"
#include "platform/watch/FileWatcher.h"

namespace {

// A reload keeps up to 64 Mi code units (128 MB) of old text for Undo:
// beyond that, the old document held beside the new one costs more memory
// than undoing a reload is worth, and the history is emptied as Open does.
constexpr qsizetype LargestReloadKeptForUndo = qsizetype(64) << 20;

// The content counts where both know it.
bool SameVersion(const TFileIdentity &a, const TFileIdentity &b)
{
    const bool sameContent = !a.ContentCrc || !b.ContentCrc || *a.ContentCrc == *b.ContentCrc;
    return a.Device == b.Device && a.Inode == b.Inode && a.Size == b.Size && a.ModifiedSeconds == b.ModifiedSeconds &&
           a.ModifiedNanoseconds == b.ModifiedNanoseconds && sameContent;
}

QString FileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString ReloadQuestion(const QString &path, bool losesChanges)
{
    QString text = InInterfaceLanguage(QStringLiteral("%1 已被其他程序更改。\r\n要重新载入它吗？"),
                                       QStringLiteral("%1 was changed by another program.\r\nReload it?"));
    if (losesChanges)
        text += InInterfaceLanguage(QStringLiteral("\r\n\r\n你在此处未保存的更改将会丢失。"),
                                    QStringLiteral("\r\n\r\nYour unsaved changes here would be lost."));
    return text.arg(FileNameOf(path));
}

QString GoneNotice(const QString &path)
{
    return InInterfaceLanguage(QStringLiteral("%1 已不存在：它已被其他程序删除或重命名。\r\n"
                                              "文本仍在此处打开；要保留它，请保存。"),
                               QStringLiteral("%1 no longer exists: another program removed or renamed it.\r\n"
                                              "The text is still open here; save it to keep it."))
        .arg(FileNameOf(path));
}

} // namespace

TFileState FileStateSince(const TFileIdentity &known, const std::optional<TFileIdentity> &now)
{
    if (!now)
        return TFileState::Gone;
    return SameVersion(known, *now) ? TFileState::Same : TFileState::Changed;
}

TFileNotice TFileNotices::Notice(TFileState state, const std::optional<TFileIdentity> &now, bool modified)
{
    if (state == TFileState::Same) {
        // Back as the document knows it (renamed back, or saved again).
        FToldGone = false;
        FAskedAbout.reset();
        return TFileNotice::None;
    }
    if (FAskedThisActivation)
        return TFileNotice::None;
    if (state == TFileState::Gone) {
        if (FToldGone)
            return TFileNotice::None;
        FToldGone = true;
        FAskedThisActivation = true;
        return TFileNotice::TellGone;
    }
    FToldGone = false;
    if (FAskedAbout && SameVersion(*FAskedAbout, *now))
        return TFileNotice::None;
    FAskedAbout = now;
    FAskedThisActivation = true;
    return modified ? TFileNotice::AskReloadLosingChanges : TFileNotice::AskReload;
}

bool ReloadKeepsUndo(qsizetype oldUnits)
{
    return oldUnits <= LargestReloadKeptForUndo;
}

void TScrivaneForm::StartFileWatch()
{
    FFileWatcher = std::make_unique<TFileWatcher>(this);
    FFileWatcher->OnLook = [this](bool activated) { RunGuarded([&] { CheckFileChanged(activated); }); };
}

void TScrivaneForm::WatchFile(const QString &fileName)
{
    FFileWatcher->Watch(fileName == UntitledName ? QString() : fileName);
}

void TScrivaneForm::CheckFileChanged(bool activated)
{
    if (activated)
        FFileNotices.Activated();
    const TFileIdentity &known = Memo1->Lines.File();
    if (FFileName == UntitledName || known.Path != FFileName)
        return;
    const std::optional<TFileIdentity> now = FileIdentityOf(known.Path, known.ContentCrc.has_value());
    const TFileNotice notice = FFileNotices.Notice(FileStateSince(known, now), now, Memo1->Modified());
    switch (notice) {
    case TFileNotice::None: break;
    case TFileNotice::TellGone: FileGone(); break;
    case TFileNotice::AskReload:
    case TFileNotice::AskReloadLosingChanges: {
        // The icon of the program's other questions about its file.
        const bool losesChanges = notice == TFileNotice::AskReloadLosingChanges;
        const unsigned flags = MB_YESNO | MB_ICONINFORMATION | (losesChanges ? unsigned(MB_DEFBUTTON2) : 0u);
        if (Dialogs().MessageBox(this, ReloadQuestion(FFileName, losesChanges), ProgramName, flags) == IDYES)
            ReloadFile();
        break;
    }
    }
}

// The document is the file again, as after Open; the text it replaced is
// one undo step away where it is not huge.
void TScrivaneForm::ReloadFile()
{
    {
        const TProgress progress(OpeningTitle(FFileName));
        Memo1->Lines.ReloadFromFile(FFileName, ReloadKeepsUndo(Memo1->GetTextLen()));
    }
    Memo1->SetModified(false);
    if (Recovery)
        Recovery->Opened(Memo1->Lines.LastLoadTextCrc());
    act_SetCaretPosExecute(this);
    ShowDocumentFormat();
}

// The text is now the only copy: it counts as unsaved, so closing asks to
// save it, and its recovery record is written at once.
void TScrivaneForm::FileGone()
{
    Memo1->SetModified(true);
    if (Recovery)
        Recovery->Secure();
    Dialogs().MessageBox(this, GoneNotice(FFileName), ProgramName, MB_OK | MB_ICONWARNING);
}
