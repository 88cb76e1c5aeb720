#pragma once

// Writes one document's recovery record on a thread of its own, so that no
// write and no sync ever holds up the window: the window hands entries over
// in order and the thread appends them, making them durable within a fraction
// of a second. A new snapshot goes to a file of its own that replaces the
// record only once it is complete and synced, so a record on disk always
// holds a whole snapshot.

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/recovery/RecoveryRecord.h"

class TRecordWriter {
public:
    // The record is <folder>/<id>.record. failed is called once, on the
    // writer's thread, with the reason when a write fails; nothing more is
    // written after it.
    TRecordWriter(const QString &folder, const QString &id, std::function<void(const QString &reason)> failed);
    // Writes and syncs what was handed over, then ends the thread.
    ~TRecordWriter();
    TRecordWriter(const TRecordWriter &) = delete;
    TRecordWriter &operator=(const TRecordWriter &) = delete;

    // A new snapshot: its description, its pieces in order, its end. It
    // replaces the record when it ends; a snapshot begun again before its end
    // is dropped.
    void BeginSnapshot(const TRecordMeta &meta);
    void AddPiece(QString units);
    void EndSnapshot(qint64 totalUnits, qint64 changedMs);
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

private:
    struct TJob {
        enum Kind { Begin, Piece, End, Edit, Remove, Sync } Kind;
        qint64 A = 0, B = 0, C = 0, D = 0;
        QString Text;
        TRecordMeta Meta;
    };
    void Post(TJob job);
    void Run();
    void Do(TJob &job);
    void Append(int fd, const QByteArray &entry);
    void SyncRecord();
    void SyncFolder();
    void DropSnapshot();
    void Fail(int error);

    const QByteArray FRecordName;
    const QByteArray FSnapshotName;
    const QByteArray FFolderName;
    std::function<void(const QString &)> FFailed;

    std::mutex FMutex;
    std::condition_variable FWork;
    std::condition_variable FDone;
    std::deque<TJob> FJobs;
    int FPieces = 0;
    quint64 FPosted = 0;
    quint64 FSynced = 0;
    bool FStop = false;
    std::atomic<bool> FBroken = false;

    // The writer thread's own state.
    int FRecord = -1;   // the record on disk, open for appending
    int FSnapshot = -1; // the snapshot being written
    bool FUnsynced = false;
    std::chrono::steady_clock::time_point FFirstUnsynced;
    std::thread FThread;
};
