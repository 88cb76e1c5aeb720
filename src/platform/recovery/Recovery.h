#pragma once

// Keeps the document's recovery record while it has unsaved changes: the one
// entry point the document commands and the start-up call. It hears every
// change of the edit control and hands a small entry per change to the writer
// thread. A new snapshot (the first change, an edit too large to journal, a
// journal grown past the snapshot) is read by the writer's thread from the
// text itself while it does not change; what a change leaves is copied a
// piece at a time between events, so even a 64 MB document never holds the
// window up. A command's new text for the whole document is written while
// the command builds it. The first change of a file just opened needs no
// copy of the text at all: the record takes the file's bytes as its base.

#include <QBasicTimer>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "platform/edit/TextDocument.h"
#include "platform/recovery/RecordWriter.h"
#include "platform/recovery/RecoveryFolder.h"

class TMemo;

class TRecovery : public QObject, private ITextListener {
public:
    // describe tells what the record must know of the document besides its text.
    TRecovery(TMemo &memo, std::function<TRecordMeta()> describe);
    ~TRecovery() override;

    // Records from now on under the lock: a new record's, or that of a record
    // taken over, which stays until the first snapshot replaces it.
    void Start(TRecordLock lock, bool takesOverRecord);
    bool Started() const { return FWriter != nullptr; }
    // The document was saved, replaced or given up: its record goes.
    void Discard();
    // The document was opened or saved: its record goes, and until the text
    // changes it is the file's, so that a new record can stand on the file
    // (after a save, when the file reads back as exactly this text).
    // textCrc is the CRC-32 of the text as read.
    void Opened(quint32 textCrc);
    void Saved();
    // Before the document's file is overwritten in place: the record holds
    // the whole text and is synced, so an interrupted write loses nothing.
    void Secure();
    // Waits until the writer has written what it was handed, so that the
    // record on disk is the one the document's state calls for.
    void Flush();
    // The time of the last change, kept for a document given back from an
    // older record; milliseconds since the epoch.
    void SetLastChange(qint64 ms) { FLastChange = ms; }

    // Told once, with the reason, when the record cannot be written; nothing
    // more is recorded then.
    std::function<void(const QString &reason)> OnFailure;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void TextChanged(const TTextChange &change) override;
    void Changed(qsizetype offset, qsizetype removed, QStringView inserted);
    void SavedTextBack();
    void Journal(qsizetype offset, qsizetype removed, QStringView inserted);
    void StartSnapshot(bool recordStillValid);
    void StartOnBase(qsizetype offset, qsizetype removed, QStringView inserted);
    void BaseRefused(quint64 number);
    void TakeFileAsBase(std::optional<quint32> readCrc);
    void LendText();
    void TakeAhead(QStringView built);
    void TakeAheadBack();
    void PlaceAhead();
    void AbandonAhead();
    void TakeTextBack();
    // Copies the next piece of a snapshot; false while the writer is behind.
    bool CopyPiece(bool paced);
    void FinishSnapshot();
    void SnapshotEnded();
    void Failed(const QString &reason);

    TMemo &FMemo;
    std::function<TRecordMeta()> FDescribe;
    std::optional<TRecordLock> FLock;
    std::unique_ptr<TRecordWriter> FWriter;
    QBasicTimer FCopying;
    // A record exists (or its first snapshot is being copied).
    bool FRecording = false;
    // The record on disk follows the text, so edits are appended to it.
    bool FRecordFollows = false;
    // A snapshot is being copied: begun with the writer or not yet, the
    // text to be lent to the writer in the next turn, lent to it, the units
    // of the text it holds so far (edits made since move that point), and
    // the units its pieces hold.
    bool FSnapshotting = false;
    bool FSnapshotBegun = false;
    bool FToLend = false;
    bool FLending = false;
    qsizetype FCopied = 0;
    qsizetype FSnapshotUnits = 0;
    // A snapshot of a text being built, begun with the writer; the text lent
    // to it, the units it had taken when last taken back, and those it may
    // take.
    bool FAhead = false;
    bool FAheadLent = false;
    qsizetype FAheadUnits = 0;
    qsizetype FAheadLentTo = 0;
    qint64 FJournalBytes = 0;
    qint64 FLastChange = 0;
    // The file the text was read from, while the text is still that.
    std::optional<std::pair<TFileIdentity, TRecordBase>> FOpenedFile;
    // The same, kept from the last open or save while the text may return
    // to it.
    std::optional<std::pair<TFileIdentity, TRecordBase>> FSavedFile;
    // The number of the last base handed to the writer, and of the one the
    // record stands on (0 for none).
    quint64 FBases = 0;
    quint64 FRecordBase = 0;
};
