#include "platform/recovery/RecoveryFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Exceptions.h"
#include "platform/files/TextCodec.h"
#include "platform/files/TextFile.h"
#include "platform/Translations.h"

namespace {

const QString RecordSuffix = QStringLiteral(".record");
const QString SnapshotSuffix = QStringLiteral(".record.new");
const QString LockSuffix = QStringLiteral(".lock");
const QString BaseSuffix = QStringLiteral(".base");
const QString DamagedFolderName = QStringLiteral("damaged");
// What was set aside stays this long after it was set aside, then goes.
constexpr qint64 SetAsideKeptSeconds = 30 * 24 * 3600;

QByteArray NativePath(const QString &folder, const QString &id, const QString &suffix)
{
    return NativeFileName(folder + u'/' + id + suffix);
}

bool MakeFolder(const QByteArray &path)
{
    return ::mkdir(path.constData(), 0700) == 0 || errno == EEXIST;
}

QString NewId()
{
    return QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
}

// The id of a file the folder may hold, or empty.
QString IdOf(const QString &name)
{
    for (const QString &suffix : {SnapshotSuffix, RecordSuffix, LockSuffix, BaseSuffix})
        if (name.endsWith(suffix))
            return name.chopped(suffix.size());
    return {};
}

// Whether another running instance holds the lock of the id, so that its
// files are in use, whatever they are.
bool HeldElsewhere(const QString &folder, const QString &id)
{
    return FileExists(folder + u'/' + id + LockSuffix) && !TRecordLock::Take(folder, id);
}

// Moves a file of the folder into its damaged folder, dated now, so that
// nothing the program cannot read is deleted unseen. False when it stays.
bool SetAside(const QString &folder, const QString &name)
{
    const QByteArray damaged = NativeFileName(DamagedFolderPath(folder));
    const QByteArray moved = damaged + '/' + NativeFileName(name);
    if (!MakeFolder(damaged) || ::rename(NativeFileName(folder + u'/' + name).constData(), moved.constData()) != 0)
        return false;
    // The time kept counts from now, not from the file's last change.
    ::utimensat(AT_FDCWD, moved.constData(), nullptr, AT_SYMLINK_NOFOLLOW);
    return true;
}

void RemoveExpiredSetAside(const QString &folder)
{
    const QString damaged = DamagedFolderPath(folder);
    const qint64 now = ::time(nullptr);
    for (const QString &name : QDir(damaged).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QByteArray path = NativeFileName(damaged + u'/' + name);
        struct stat status {};
        if (::lstat(path.constData(), &status) == 0 && now - status.st_mtime > SetAsideKeptSeconds)
            ::unlink(path.constData());
    }
}

// Whether the lock file is still the one locked: another instance may have
// removed it between the open and the lock.
bool StillNamed(int fd, const QByteArray &path)
{
    struct stat locked {}, named {};
    return ::fstat(fd, &locked) == 0 && ::stat(path.constData(), &named) == 0 && locked.st_dev == named.st_dev &&
           locked.st_ino == named.st_ino;
}

// Opens and locks the lock file; -1 with errno set when it is held or gone.
int LockFile(const QByteArray &path, int flags)
{
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | flags, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, path))
        return fd;
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
}

// The file's text as Open decoded it in the encoding (its signature picks a
// Unicode encoding, the code page any other), when it has at most maxBytes
// and still reads in that encoding.
std::optional<QString> TextAsOpened(const QString &file, const TEncoding &encoding, qint64 maxBytes)
{
    try {
        const TFileContent content = ReadFileContent(file, maxBytes);
        const bool unicode = encoding.kind != TEncoding::Ansi;
        TDecodedText decoded = DecodeText(content.Bytes, unicode ? QString() : encoding.Codeset);
        if (decoded.Encoding != encoding)
            return std::nullopt;
        return std::move(decoded.Text);
    } catch (const Exception &) {
        return std::nullopt;
    }
}

// The text of base's bytes in file.
std::optional<QString> BaseTextIn(const QString &file, const TRecordBase &base)
{
    std::optional<QString> text = TextAsOpened(file, base.Encoding, base.Bytes);
    if (!text || !base.Matches(*text))
        return std::nullopt;
    return text;
}

// Whether the record's file holds its text now, so there is nothing to
// recover. No file can hold a text in more than four bytes a unit after
// its signature.
bool FileHoldsText(const TRecoveredDocument &document)
{
    const TRecordMeta &meta = document.Meta;
    if (meta.FileName.isEmpty() || !FileExists(meta.FileName))
        return false;
    const qint64 maxBytes = 4 * qint64(document.Text.size()) + 4;
    return TextAsOpened(meta.FileName, meta.Encoding, maxBytes) == document.Text;
}

} // namespace

QString RecoveryFolderPath()
{
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    const QString base = state.startsWith(u'/') ? state : QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base + QStringLiteral("/Scrivane"));
}

QString PrepareRecoveryFolder(const QString &folder)
{
    // The parents the user may not have yet (~/.local/state) are made
    // private too, as the XDG rules for the user's base folders ask.
    const QByteArray path = NativeFileName(folder);
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
        MakeFolder(path.left(slash));
    if (!MakeFolder(path))
        return SystemErrorReason(errno);
    struct stat status {};
    if (::stat(path.constData(), &status) != 0)
        return SystemErrorReason(errno);
    if (!S_ISDIR(status.st_mode))
        return SystemErrorReason(ENOTDIR);
    // A folder made here is private from its making; one the user made, or
    // linked to, keeps the mode the user gave it (the records are private
    // files in any case).
    return {};
}

std::optional<TRecordLock> TRecordLock::TakeNew(const QString &folder, QString &reason)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QString id = NewId();
        const int fd = LockFile(NativePath(folder, id, LockSuffix), O_EXCL);
        if (fd >= 0)
            return TRecordLock(folder, id, fd);
        reason = SystemErrorReason(errno);
        if (errno != EEXIST && errno != ENOENT && errno != EWOULDBLOCK)
            break;
    }
    return std::nullopt;
}

std::optional<TRecordLock> TRecordLock::Take(const QString &folder, const QString &id)
{
    const int fd = LockFile(NativePath(folder, id, LockSuffix), 0);
    if (fd < 0)
        return std::nullopt;
    return TRecordLock(folder, id, fd);
}

TRecordLock::TRecordLock(TRecordLock &&other) noexcept
    : FFolder(std::move(other.FFolder)), FId(std::move(other.FId)), FFd(std::exchange(other.FFd, -1))
{
}

TRecordLock &TRecordLock::operator=(TRecordLock &&other) noexcept
{
    if (this != &other) {
        if (FFd >= 0)
            ::close(FFd);
        FFolder = std::move(other.FFolder);
        FId = std::move(other.FId);
        FFd = std::exchange(other.FFd, -1);
    }
    return *this;
}

TRecordLock::~TRecordLock()
{
    if (FFd >= 0)
        ::close(FFd);
}

QString TRecordLock::RecordPath() const
{
    return FFolder + u'/' + FId + RecordSuffix;
}

void TRecordLock::RemoveFiles() const
{
    ::unlink(NativePath(FFolder, FId, RecordSuffix).constData());
    ::unlink(NativePath(FFolder, FId, SnapshotSuffix).constData());
    ::unlink(NativePath(FFolder, FId, BaseSuffix).constData());
    RemoveLockFile();
}

void TRecordLock::RemoveLockFile() const
{
    ::unlink(NativePath(FFolder, FId, LockSuffix).constData());
}

TRecoveredDocument ReadRecordFile(const QString &path)
{
    const QString folder = QFileInfo(path).path();
    return ReadRecoveryRecord(ReadFileBytes(path), [&](const TRecordBase &base, const TRecordMeta &meta) {
        std::optional<QString> text;
        if (!base.FileName.contains(u'/') && !base.FileName.startsWith(u'.'))
            text = BaseTextIn(folder + u'/' + base.FileName, base);
        if (!text && meta.File.Size == base.Bytes && FileChangeSince(meta.File) == TFileChange::None &&
            FileExists(meta.File.Path))
            text = BaseTextIn(meta.File.Path, base);
        return text;
    });
}

QString DamagedFolderPath(const QString &folder)
{
    return folder + u'/' + DamagedFolderName;
}

TOrphanRecords ClaimOrphanRecords(const QString &folder)
{
    RemoveExpiredSetAside(folder);
    TOrphanRecords claimed;
    QSet<QString> ids;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (const QString id = IdOf(name); !id.isEmpty())
            ids.insert(id);
        else if (!HeldElsewhere(folder, name.section(u'.', 0, 0)) && SetAside(folder, name))
            claimed.SetAside << name;
    }
    for (const QString &id : ids) {
        std::optional<TRecordLock> lock = TRecordLock::Take(folder, id);
        if (!lock)
            continue;
        // Read only under the lock: an instance that took the record over and
        // finished with it has removed it by now.
        const bool recorded = FileExists(lock->RecordPath());
        TRecoveredDocument document;
        try {
            if (recorded)
                document = ReadRecordFile(lock->RecordPath());
        } catch (const Exception &) {
        }
        if (document.Readable && !document.BaseLost && FileHoldsText(document)) {
            lock->RemoveFiles();
            continue;
        }
        if (document.Readable) {
            ::unlink(NativePath(folder, id, SnapshotSuffix).constData());
            claimed.Offered.push_back({std::move(*lock), std::move(document)});
            continue;
        }
        if (!recorded) {
            // A snapshot never finished, a lock without a record.
            lock->RemoveFiles();
            continue;
        }
        // A record of another format (a newer version's) or damaged before
        // its first complete entry is kept for the user, with its base; one
        // that cannot be moved stays where it is.
        if (!SetAside(folder, id + RecordSuffix))
            continue;
        claimed.SetAside << id + RecordSuffix;
        if (FileExists(folder + u'/' + id + BaseSuffix) && SetAside(folder, id + BaseSuffix))
            claimed.SetAside << id + BaseSuffix;
        ::unlink(NativePath(folder, id, SnapshotSuffix).constData());
        lock->RemoveLockFile();
    }
    std::sort(claimed.Offered.begin(), claimed.Offered.end(), [](const TOrphanRecord &a, const TOrphanRecord &b) {
        return a.Document.ChangedMs > b.Document.ChangedMs;
    });
    return claimed;
}
