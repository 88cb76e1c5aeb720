#include "platform/recovery/Recovery.h"

#include <QDateTime>
#include <QTimerEvent>

#include "platform/edit/Memo.h"
#include "platform/files/Checksum.h"

namespace {

// Pieces handed to the writer and not yet written: the copying waits beyond
// these, so a slow disk does not fill the memory with copies.
constexpr int PiecesInFlight = 8;
// An edit inserting more than a piece is not journaled: a new snapshot takes
// it, a piece at a time.
constexpr qsizetype LargestJournaledEdit = TRecordWriter::PieceUnits;
// The journal is compacted into a new snapshot once it outgrows the
// snapshot, and never below this size in bytes.
constexpr qint64 SmallestJournalToCompact = qint64(1) << 20;
constexpr qint64 EditEntryBytes = 33;

qint64 NowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

TRecovery::TRecovery(TMemo &memo, std::function<TRecordMeta()> describe) : FMemo(memo), FDescribe(std::move(describe))
{
    FMemo.AddTextListener(this);
    FMemo.OnTextGrown = [this](QStringView built) { TakeAhead(built); };
    FMemo.OnTextMoving = [this] { TakeAheadBack(); };
    FMemo.OnTextBuilt = [this] { AbandonAhead(); };
    FMemo.OnSavedTextBack = [this] { SavedTextBack(); };
}

TRecovery::~TRecovery()
{
    FMemo.RemoveTextListener(this);
    FMemo.OnTextGrown = nullptr;
    FMemo.OnTextMoving = nullptr;
    FMemo.OnTextBuilt = nullptr;
    FMemo.OnSavedTextBack = nullptr;
    // Ending without a close (the session ends): the record is left complete
    // and synced for the next start. A text lent to the writer is always a
    // record's, so Secure takes it back.
    const bool leavesRecord = FWriter && FRecording;
    if (leavesRecord)
        Secure();
    FWriter.reset();
    if (FLock && !leavesRecord)
        FLock->RemoveLockFile();
}

void TRecovery::Start(TRecordLock lock, bool takesOverRecord)
{
    FLock = std::move(lock);
    FWriter = std::make_unique<TRecordWriter>(
        FLock->Folder(), FLock->Id(),
        [this](const QString &reason) {
            QMetaObject::invokeMethod(this, [this, reason] { Failed(reason); }, Qt::QueuedConnection);
        },
        [this](quint64 number) {
            QMetaObject::invokeMethod(this, [this, number] { BaseRefused(number); }, Qt::QueuedConnection);
        });
    FRecording = takesOverRecord;
    FRecordFollows = false;
}

void TRecovery::TextChanged(const TTextChange &change)
{
    Changed(change.Offset, change.Removed, change.Inserted);
}

void TRecovery::Changed(qsizetype offset, qsizetype removed, QStringView inserted)
{
    if (!FWriter)
        return;
    FLastChange = NowMs();
    TakeAheadBack();
    if (FAhead && FMemo.BuildingText() && offset == 0 && inserted.size() == FMemo.GetTextLen() &&
        inserted.size() >= FAheadUnits)
        return PlaceAhead();
    AbandonAhead();
    // A change that leaves nothing of the text (a file loaded, a whole text
    // replaced) has no use for the file as a base.
    const bool keepsSomeText = offset > 0 || inserted.size() < FMemo.GetTextLen();
    if (FOpenedFile && !FRecording && keepsSomeText && inserted.size() <= LargestJournaledEdit)
        return StartOnBase(offset, removed, inserted);
    FOpenedFile.reset();
    if (!FRecording || (!FRecordFollows && !FSnapshotting) || inserted.size() > LargestJournaledEdit) {
        FRecording = true;
        StartSnapshot(false);
        return;
    }
    if (FSnapshotting) {
        // The part copied so far gets the edit as an entry after the
        // snapshot; the rest is copied as it now is.
        qsizetype inSnapshot = -1;
        if (offset < FCopied) {
            inSnapshot = std::min(removed, FCopied - offset);
            FCopied = offset + inserted.size() + std::max<qsizetype>(0, FCopied - offset - removed);
        }
        if (FRecordFollows || inSnapshot >= 0)
            FWriter->AddEdit(offset, FRecordFollows ? removed : -1, inSnapshot, inserted.toString(), FLastChange);
        return;
    }
    Journal(offset, removed, inserted);
}

void TRecovery::Journal(qsizetype offset, qsizetype removed, QStringView inserted)
{
    FWriter->AddEdit(offset, removed, -1, inserted.toString(), FLastChange);
    FJournalBytes += EditEntryBytes + 2 * inserted.size();
    if (FJournalBytes > std::max(SmallestJournalToCompact, 2 * qint64(FSnapshotUnits)))
        StartSnapshot(true);
}

// The record's snapshot is the file as read, copied by the writer thread;
// the change follows it as the journal's first edit.
void TRecovery::StartOnBase(qsizetype offset, qsizetype removed, QStringView inserted)
{
    const auto [file, base] = *std::exchange(FOpenedFile, std::nullopt);
    FRecording = true;
    FRecordFollows = true;
    FWriter->BeginSnapshot(FDescribe());
    FRecordBase = ++FBases;
    FWriter->AddBase(file, base, FRecordBase);
    FWriter->EndSnapshot(base.Units, FLastChange);
    FSnapshotUnits = qsizetype(base.Units);
    FJournalBytes = 0;
    Journal(offset, removed, inserted);
}

// The file changed before the writer could copy it: the text is copied
// instead, as it now is.
void TRecovery::BaseRefused(quint64 number)
{
    if (FWriter && FRecording && number == FRecordBase)
        StartSnapshot(false);
}

void TRecovery::StartSnapshot(bool recordStillValid)
{
    AbandonAhead();
    TakeTextBack();
    // A record that does not take the new text stays as it was, an older
    // state of the document, until the snapshot replaces it.
    FRecordFollows = recordStillValid;
    FRecordBase = 0;
    FSnapshotting = true;
    FSnapshotBegun = false;
    FToLend = true;
    FCopied = 0;
    FSnapshotUnits = 0;
    FCopying.start(0, this);
}

// The writer's thread copies the text itself, from what the snapshot holds
// on, while it does not change; the window takes it back before any change.
void TRecovery::LendText()
{
    if (!std::exchange(FSnapshotBegun, true))
        FWriter->BeginSnapshot(FDescribe());
    FToLend = false;
    FCopying.stop();
    FWriter->LendText(FMemo.LendText([this] { TakeTextBack(); }), FCopied, FLastChange);
    FLending = true;
}

// A command's new text for the whole document is written while the command
// builds it, so that its snapshot is mostly on disk when the text is placed:
// what is built so far is lent to the writer, which takes whole pieces of it
// as it grows; the rest is lent once the text is in place.
void TRecovery::TakeAhead(QStringView built)
{
    // A snapshot the writer took whole is over only once the text is back.
    TakeTextBack();
    if (!FWriter || FSnapshotting || built.size() - FAheadLentTo < TRecordWriter::PieceUnits)
        return;
    if (!std::exchange(FAhead, true))
        FWriter->BeginSnapshot(FDescribe());
    if (FWriter->LendPart(built, FAheadUnits)) {
        FAheadLent = true;
        FAheadLentTo = built.size();
    }
}

// Before the units lent of a text being built move or go.
void TRecovery::TakeAheadBack()
{
    if (std::exchange(FAheadLent, false))
        FAheadUnits = FAheadLentTo = FWriter->ReclaimText().Units;
}

// The text built is in place: the snapshot goes on from what was taken, at
// once, so that the writer ends it while the command finishes its work. The
// snapshot was described when it began, so nothing need be set first.
void TRecovery::PlaceAhead()
{
    const qsizetype taken = FAheadUnits;
    FAhead = false;
    FOpenedFile.reset();
    FRecording = true;
    StartSnapshot(false);
    FSnapshotBegun = true;
    FCopied = FSnapshotUnits = taken;
    LendText();
}

void TRecovery::AbandonAhead()
{
    TakeAheadBack();
    FAheadUnits = FAheadLentTo = 0;
    if (std::exchange(FAhead, false) && FWriter)
        FWriter->AbandonSnapshot();
}

// What the writer did not take before a change is copied a piece at a time
// between events.
void TRecovery::TakeTextBack()
{
    if (!std::exchange(FLending, false))
        return;
    FMemo.EndTextLoan();
    const TRecordWriter::TLoanTaken taken = FWriter->ReclaimText();
    FCopied = FSnapshotUnits = taken.Units;
    if (taken.Ended)
        return SnapshotEnded();
    FCopying.start(0, this);
}

bool TRecovery::CopyPiece(bool paced)
{
    if (paced && FWriter->PiecesWaiting() >= PiecesInFlight)
        return false;
    const qsizetype length = FMemo.GetTextLen();
    const qsizetype count = std::min(TRecordWriter::PieceUnits, length - FCopied);
    if (count > 0) {
        QString units = FWriter->SpareUnits();
        FMemo.TextUnits(int(FCopied), int(count), units);
        FWriter->AddPiece(std::move(units));
        FCopied += count;
        FSnapshotUnits += count;
    }
    if (FCopied >= length)
        FinishSnapshot();
    return true;
}

void TRecovery::FinishSnapshot()
{
    FWriter->EndSnapshot(FSnapshotUnits, FLastChange);
    SnapshotEnded();
}

void TRecovery::SnapshotEnded()
{
    FCopying.stop();
    FSnapshotting = false;
    FRecordFollows = true;
    FJournalBytes = 0;
}

void TRecovery::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != FCopying.timerId() || !FSnapshotting || !FWriter)
        return QObject::timerEvent(event);
    if (FToLend)
        return LendText();
    const bool copied = CopyPiece(true);
    // While the writer is behind, look again a little later instead of
    // spinning.
    if (FSnapshotting)
        FCopying.start(copied ? 0 : 5, this);
}

void TRecovery::Discard()
{
    AbandonAhead();
    TakeTextBack();
    FCopying.stop();
    FSnapshotting = false;
    FOpenedFile.reset();
    FSavedFile.reset();
    FRecordBase = 0;
    if (FWriter && FRecording)
        FWriter->Remove();
    FRecording = false;
    FRecordFollows = false;
}

// Nothing is left to recover; the file can serve as the next change's base
// again, as after the save.
void TRecovery::SavedTextBack()
{
    std::optional<std::pair<TFileIdentity, TRecordBase>> saved = FSavedFile;
    Discard();
    FOpenedFile = FSavedFile = std::move(saved);
}

void TRecovery::Opened(quint32 textCrc)
{
    TakeFileAsBase(textCrc);
}

void TRecovery::Saved()
{
    TakeFileAsBase(std::nullopt);
}

// readCrc is the CRC-32 of a file just read, which is its text by
// definition; a file just written is a base only when it reads back as the
// text.
void TRecovery::TakeFileAsBase(std::optional<quint32> readCrc)
{
    Discard();
    const TRecordMeta meta = FDescribe();
    if (!FWriter || meta.File.Path.isEmpty())
        return;
    const QStringView text = FMemo.TextView();
    if (!readCrc && !ReadsBackAsWritten(text, meta.Encoding))
        return;
    const quint32 crc = readCrc ? *readCrc : TCrc32().AddUnits(text).Value();
    FOpenedFile.emplace(meta.File, TRecordBase{{}, meta.File.Size, meta.Encoding, text.size(), crc});
    FSavedFile = FOpenedFile;
}

void TRecovery::Secure()
{
    if (!FWriter)
        return;
    // A base being copied is taken or refused by now.
    FWriter->Sync();
    if (!FRecording || (!FRecordFollows && !FSnapshotting) || FWriter->BaseRefused(FRecordBase)) {
        FRecording = true;
        StartSnapshot(false);
    }
    if (FSnapshotting && FToLend)
        LendText();
    // The writer takes a text lent to it whole.
    FWriter->Sync();
    TakeTextBack();
    while (FSnapshotting)
        CopyPiece(false);
    FWriter->Sync();
}

void TRecovery::Flush()
{
    if (FWriter)
        FWriter->Sync();
}

void TRecovery::Failed(const QString &reason)
{
    if (!FWriter)
        return;
    // A record that no longer follows the document is not left to be
    // offered later.
    Discard();
    FWriter.reset();
    if (OnFailure)
        OnFailure(reason);
}
