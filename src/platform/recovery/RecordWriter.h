#pragma once

// Writes one document's recovery record on a thread of its own, so that no
// write and no sync ever holds up the window: the window hands entries over
// in order and the thread appends them, making them durable within a fraction
// of a second. A new snapshot goes to a file of its own that replaces the
// record only once it is complete and synced, so a record on disk always
// holds a whole snapshot. A snapshot may instead take the bytes of the file
// the document was read from: the thread copies them beside the record
// (<id>.base), checking that the file is still the version read, or the
// window's text itself, lent while it does not change.

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/recovery/RecoveryRecord.h"
#include "platform/recovery/DirectFile.h"

class TRecordWriter {
public:
    // A snapshot's piece: 1M code units (2 MB), copied in about a millisecond.
    static constexpr qsizetype PieceUnits = qsizetype(1) << 20;

    // The record is <folder>/<id>.record. failed is called once, on the
    // writer's thread, with the reason when a write fails; nothing more is
    // written after it. baseRefused is called on the writer's thread with the
    // number of a base that could not be taken.
    TRecordWriter(const QString &folder, const QString &id, std::function<void(const QString &reason)> failed,
                  std::function<void(quint64 number)> baseRefused);
    // Writes and syncs what was handed over, then ends the thread.
    ~TRecordWriter();
    TRecordWriter(const TRecordWriter &) = delete;
    TRecordWriter &operator=(const TRecordWriter &) = delete;

    // A new snapshot: its description, its pieces in order, its end. It
    // replaces the record when it ends; a snapshot begun again before its end
    // is dropped.
    void BeginSnapshot(const TRecordMeta &meta);
    void AddPiece(QString units);
    // A piece already written, to be filled again (a fresh one costs a page
    // fault every 4 KB), or an empty string.
    QString SpareUnits();
    // The snapshot's whole text, of which its pieces so far hold the first
    // units taken, read by the writer's thread a piece at a time from there
    // until ReclaimText; when it takes the last piece, the snapshot ends, as
    // EndSnapshot(text.size(), changedMs) would end it.
    void LendText(QStringView text, qsizetype taken, qint64 changedMs);
    // A part of the snapshot's text, of which its pieces so far hold the
    // first units taken: the writer's thread reads whole pieces of it until
    // ReclaimText and leaves the rest, and the snapshot goes on. The same
    // units lent again, grown, extend the loan. False, and nothing lent,
    // while the thread is reading a piece: the window does not wait for it.
    bool LendPart(QStringView text, qsizetype taken);
    // The writer reads no more of the lent text once this returns: the
    // units the snapshot's pieces hold, and whether it took them all
    // and ends the snapshot itself. Otherwise the rest is to be added as
    // pieces.
    struct TLoanTaken {
        qsizetype Units;
        bool Ended;
    };
    TLoanTaken ReclaimText();
    // The snapshot's whole text, as the file's bytes: a copy of the file,
    // which must still be the version identified, then base's entry. Only
    // while no record is kept: the record's base is replaced. When the file
    // cannot be copied as that version, the snapshot is dropped and the base
    // refused under its number.
    void AddBase(const TFileIdentity &file, const TRecordBase &base, quint64 number);
    void EndSnapshot(qint64 totalUnits, qint64 changedMs);
    // The snapshot being written goes, and the record stays as it is.
    void AbandonSnapshot();
    // An edit, for the record on disk (removedInRecord >= 0) and for the
    // snapshot being written (removedInSnapshot >= 0), which may differ while
    // the snapshot is copied.
    void AddEdit(qint64 offset, qint64 removedInRecord, qint64 removedInSnapshot, QString inserted, qint64 changedMs);
    // Removes the record and any snapshot being written.
    void Remove();
    // Waits until everything handed over is written and synced. False when
    // the record could not be written.
    bool Sync();
    // Pieces handed over and not yet written, to pace the copying.
    int PiecesWaiting();
    // Whether the base of that number was refused.
    bool BaseRefused(quint64 number) const { return number != 0 && FLastRefusedBase == number; }

private:
    struct TJob {
        enum Kind { Begin, Piece, Lent, Base, End, Abandon, Edit, Remove, Sync } Kind;
        qint64 A = 0, B = 0, C = 0, D = 0;
        QString Text{};
        TRecordMeta Meta{};
        TRecordBase Taken{}; // a base
    };
    void Post(TJob job);
    void Run();
    void Do(TJob &job);
    void Append(int fd, QByteArrayView bytes);
    void AppendToSnapshot(QByteArrayView bytes);
    void AppendPiece(QStringView units);
    quint64 BeginLoan(QStringView text, qsizetype taken, bool whole);
    void CopyLentText(const TJob &job);
    void FinishSnapshot(qint64 totalUnits, qint64 changedMs);
    void TakeBase(const TJob &job);
    bool CopyBase(const TFileIdentity &file);
    void SyncRecord();
    void SyncFolder();
    void DropSnapshot();
    void Fail(int error);

    const QByteArray FRecordName;
    const QByteArray FSnapshotName;
    const QByteArray FBaseName;
    const QString FBaseFileName;
    const QByteArray FFolderName;
    std::function<void(const QString &)> FFailed;
    std::function<void(quint64)> FBaseRefused;

    std::mutex FMutex;
    std::condition_variable FWork;
    std::condition_variable FDone;
    std::deque<TJob> FJobs;
    int FPieces = 0;
    std::vector<QString> FSpareUnits;
    quint64 FPosted = 0;
    quint64 FSynced = 0;
    bool FStop = false;
    std::atomic<bool> FBroken = false;
    std::atomic<quint64> FLastRefusedBase = 0;

    // The text lent, under its own lock, held only while a piece is copied
    // out of it: the whole text or a part, and whether the thread is to copy
    // from it.
    std::mutex FLoanMutex;
    quint64 FLoans = 0;
    QStringView FLoanText;
    qsizetype FLoanTaken = 0;
    bool FLoanWhole = true;
    bool FLoanEnds = false;
    bool FLoanReclaimed = true;
    bool FLoanCopying = false;

    // The writer thread's own state.
    int FRecord = -1;   // the record on disk, open for appending
    TDirectFile FSnapshot; // the snapshot being written
    bool FSnapshotHasBase = false;
    QString FLentPiece;
    bool FUnsynced = false;
    std::chrono::steady_clock::time_point FFirstUnsynced;
    std::thread FThread;
};
