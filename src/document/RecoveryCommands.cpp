// Start-up's side of the recovery records: a record left by an instance that
// is gone is offered back in the interface language, the document it holds
// reopened as modified, bound to its file; then the document's own record is
// kept while it has unsaved changes (platform/recovery).
#include <QDateTime>

#include "app/Scrivane.h"
#include "platform/widgets/Dialogs.h"
#include "platform/Translations.h"
#include "platform/recovery/Recovery.h"

namespace {

// Where the changes were made, as the question's sentence takes it: the
// Chinese sentence goes on with "中", after a space only when a path ends.
QString DocumentName(const TRecordMeta &meta)
{
    if (meta.FileName.isEmpty())
        return InInterfaceLanguage(QStringLiteral("未命名文档中"), QStringLiteral("the untitled document"));
    return InInterfaceLanguage(QStringLiteral("%1 中"), QStringLiteral("%1")).arg(meta.FileName);
}

// Characters as the user counts them: a surrogate pair is one.
qsizetype CharacterCount(const QString &text)
{
    qsizetype pairs = 0;
    for (qsizetype i = 1; i < text.size(); ++i)
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            ++pairs;
    return text.size() - pairs;
}

QString LastChanged(const TRecoveredDocument &document)
{
    return QDateTime::fromMSecsSinceEpoch(document.ChangedMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString RecoveryQuestion(const TRecoveredDocument &document, qsizetype othersLeft)
{
    const QString changed = LastChanged(document);
    QString text = InInterfaceLanguage(
        QStringLiteral("Scrivane 上次没有正常关闭。%1未保存的更改已保留下来（最后更改于 %2，共 %3 个字符）。\r\n"
                       "要恢复这些更改吗？"),
        QStringLiteral("Scrivane did not close normally last time. The unsaved changes to %1 were kept "
                       "(last changed %2, %3 characters).\r\nDo you want to recover them?"))
                       .arg(DocumentName(document.Meta), changed, QString::number(CharacterCount(document.Text)));
    if (!document.Complete)
        text += InInterfaceLanguage(
            QStringLiteral("\r\n记录的末尾已损坏：文本只能恢复到最后一处完整的更改。"),
            QStringLiteral("\r\nThe end of the record is damaged: the text comes back up to its last complete change."));
    text += InInterfaceLanguage(QStringLiteral("\r\n\r\n是：恢复。否：丢弃这些更改。取消：下次启动时再问。"),
                                QStringLiteral("\r\n\r\nYes recovers them, No discards them, Cancel asks again at the "
                                               "next start."));
    if (othersLeft > 0)
        text += InInterfaceLanguage(
                    QStringLiteral("\r\n另有 %1 份恢复记录：选“否”会接着询问下一份，选“是”或“取消”则留到下次启动。"),
                    QStringLiteral("\r\nRecovery records left: %1 more. No asks about the next one, Yes or Cancel "
                                   "keeps them for the next start."))
                    .arg(othersLeft);
    return text;
}

// A record made on a copy of its file that is gone or damaged, the file
// itself changed: the changes cannot be put back on anything. OK removes it,
// Cancel keeps it for the next start (the copy may come back from a backup).
void SayRecordLost(QWidget *owner, const TOrphanRecord &orphan)
{
    const QString text =
        InInterfaceLanguage(
            QStringLiteral("Scrivane 上次没有正常关闭。%1未保存的更改已保留下来（最后更改于 %2），"
                           "但它们所依据的文件副本已丢失或损坏，原文件也已更改或不存在，因此无法恢复这些更改。\r\n\r\n"
                           "确定：删除这份恢复记录。取消：保留它，下次启动时再问。"),
            QStringLiteral("Scrivane did not close normally last time. The unsaved changes to %1 were kept (last "
                           "changed %2), but the copy of the file they were made to is missing or damaged and the "
                           "file itself has changed or is gone, so they cannot be recovered.\r\n\r\nOK removes the "
                           "recovery record, Cancel keeps it for the next start."))
            .arg(DocumentName(orphan.Document.Meta), LastChanged(orphan.Document));
    if (Dialogs().MessageBox(owner, text, ProgramName, MB_OKCANCEL | MB_ICONWARNING) == IDOK)
        orphan.Lock.RemoveFiles();
}

// The latest record first: Yes takes it and keeps the others for the next
// start (one window holds one document), No removes it and asks about the
// next, Cancel keeps them all. A record that cannot be recovered is said so
// and the next one asked about.
std::optional<TOrphanRecord> ChooseOrphanRecord(QWidget *owner, std::vector<TOrphanRecord> orphans)
{
    for (size_t i = 0; i < orphans.size(); ++i) {
        if (orphans[i].Document.BaseLost) {
            SayRecordLost(owner, orphans[i]);
            continue;
        }
        const QString question = RecoveryQuestion(orphans[i].Document, qsizetype(orphans.size() - i - 1));
        switch (Dialogs().MessageBox(owner, question, ProgramName, MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES: return std::move(orphans[i]);
        case IDNO: orphans[i].Lock.RemoveFiles(); break;
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

// Said once, when they are moved: what could not be read was kept, and where.
void SaySetAside(QWidget *owner, const QString &folder, const QStringList &names)
{
    const QString text =
        InInterfaceLanguage(
            QStringLiteral("Scrivane 无法读取恢复记录文件夹中的以下文件（可能是其他版本的 Scrivane 留下的恢复记录，"
                           "或已损坏）。它们没有被删除，已移到 %1，保留 30 天：\r\n%2"),
            QStringLiteral("Scrivane could not read these files in its recovery folder (a recovery record left by "
                           "another version of Scrivane, or a damaged one). They were not deleted: they were moved to "
                           "%1 and are kept there for 30 days:\r\n%2"))
            .arg(DamagedFolderPath(folder), names.join(QStringLiteral("\r\n")));
    Dialogs().MessageBox(owner, text, ProgramName, MB_OK | MB_ICONWARNING);
}

void ShowRecoveryOff(QWidget *owner, const QString &folder, const QString &reason)
{
    const QString text =
        InInterfaceLanguage(QStringLiteral("无法在 %1 中保存恢复记录：%2\r\n程序意外结束时，未保存的更改将无法恢复。"),
                            QStringLiteral("Recovery records cannot be kept in %1: %2.\r\nIf the program ends "
                                           "unexpectedly, unsaved changes cannot be recovered."));
    Dialogs().MessageBox(owner, text.arg(folder, reason), ProgramName, MB_OK | MB_ICONWARNING);
}

TRecordMeta DescribeDocument(const TScrivaneForm &form)
{
    const QString fileName = form.FileName() == UntitledName ? QString() : form.FileName();
    const TMemoLines &lines = form.Memo1->Lines;
    return {fileName, lines.File(), lines.Encoding(), lines.LineBreaks()};
}

} // namespace

void TScrivaneForm::StartRecovery()
{
    // For measuring what the record costs.
    if (qEnvironmentVariableIsSet("SCRIVANE_NO_RECOVERY"))
        return;
    const QString folder = RecoveryFolderPath();
    Recovery = std::make_unique<TRecovery>(*Memo1, [this] { return DescribeDocument(*this); });
    Recovery->OnFailure = [this, folder](const QString &reason) { ShowRecoveryOff(this, folder, reason); };
    QString reason = PrepareRecoveryFolder(folder);
    std::optional<TRecordLock> own;
    if (reason.isEmpty())
        own = TRecordLock::TakeNew(folder, reason);
    if (!own) {
        ShowRecoveryOff(this, folder, reason);
        return;
    }
    TOrphanRecords orphans = ClaimOrphanRecords(folder);
    if (!orphans.SetAside.isEmpty())
        SaySetAside(this, folder, orphans.SetAside);
    std::optional<TOrphanRecord> recovered = ChooseOrphanRecord(this, std::move(orphans.Offered));
    if (!recovered) {
        Recovery->Start(std::move(*own), false);
        return;
    }
    own->RemoveLockFile();
    own.reset();
    const TRecoveredDocument &document = recovered->Document;
    // The taken-over record stays until the recovered text's own snapshot
    // replaces it.
    Recovery->Start(std::move(recovered->Lock), true);
    Memo1->SetText(document.Text);
    SetFileName(document.Meta.FileName.isEmpty() ? UntitledName : document.Meta.FileName);
    Memo1->Lines.SetEncoding(document.Meta.Encoding);
    // The record names no other encoding for the bytes the text may keep.
    Memo1->Lines.SetKeptBytesEncoding(document.Meta.Encoding);
    Memo1->Lines.SetLineBreaks(document.Meta.LineBreaks);
    ShowDocumentFormat();
    Memo1->Lines.SetFile(document.Meta.File);
    Memo1->SetModified(true);
    Recovery->SetLastChange(document.ChangedMs);
}
