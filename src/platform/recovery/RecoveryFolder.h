#pragma once

// Where recovery records live and who owns them: the user's state folder,
// readable by the user alone, and a lock per record that its instance holds
// while it runs (the system drops it when the instance dies, killed or not),
// so a record whose lock can be taken belongs to an instance that is gone.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/recovery/RecoveryRecord.h"

// $XDG_STATE_HOME/Scrivane when that is an absolute path, else
// ~/.local/state/Scrivane.
QString RecoveryFolderPath();
// Creates the folder (0700) where needed; a folder that exists keeps its
// mode. Empty when it can be used, else the system's reason.
QString PrepareRecoveryFolder(const QString &folder);

class TRecordLock {
public:
    // The lock of a new record.
    static std::optional<TRecordLock> TakeNew(const QString &folder, QString &reason);
    // The lock of the record id, unless another instance holds it.
    static std::optional<TRecordLock> Take(const QString &folder, const QString &id);
    TRecordLock(TRecordLock &&other) noexcept;
    TRecordLock &operator=(TRecordLock &&other) noexcept;
    ~TRecordLock(); // lets the lock go; the files stay
    TRecordLock(const TRecordLock &) = delete;
    TRecordLock &operator=(const TRecordLock &) = delete;

    const QString &Folder() const { return FFolder; }
    const QString &Id() const { return FId; }
    QString RecordPath() const;
    // Removes the record, its base, a snapshot left half written and the
    // lock file, while the lock is held.
    void RemoveFiles() const;
    // Removes the lock file alone, for an instance that leaves no record.
    void RemoveLockFile() const;

private:
    TRecordLock(QString folder, QString id, int fd) : FFolder(std::move(folder)), FId(std::move(id)), FFd(fd) {}
    QString FFolder;
    QString FId;
    int FFd = -1;
};

// Reads the record at path, its base (a copy beside it, or the file it was
// copied from while that is still the version copied) included.
TRecoveredDocument ReadRecordFile(const QString &path);

struct TOrphanRecord {
    TRecordLock Lock;
    TRecoveredDocument Document;
};
struct TOrphanRecords {
    // The readable records of instances that are gone, the latest change
    // first, each locked for the caller.
    std::vector<TOrphanRecord> Offered;
    // The names of the files just moved to the damaged folder.
    QStringList SetAside;
};
// Claims what instances that are gone left. What cannot be offered and holds
// nothing (a snapshot never finished, a lock without a record) is removed;
// what the program cannot read (a record of another format or damaged
// before its first complete entry, a file it does not know) is never deleted
// unseen: it is moved to the damaged folder, which keeps it for 30 days.
TOrphanRecords ClaimOrphanRecords(const QString &folder);
// Where the folder's files that could not be read are kept.
QString DamagedFolderPath(const QString &folder);
