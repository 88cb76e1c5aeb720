#include "platform/recovery/RecoveryFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <cerrno>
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

// The text of base's bytes in file, decoded as Open decoded them: the
// encoding's signature picks a Unicode encoding, the code page any other.
std::optional<QString> BaseTextIn(const QString &file, const TRecordBase &base)
{
    try {
        const TFileContent content = ReadFileContent(file, base.Bytes);
        if (content.Bytes.size() != base.Bytes)
            return std::nullopt;
        const bool unicode = base.Encoding.kind != TEncoding::Ansi;
        TDecodedText decoded = DecodeText(content.Bytes, unicode ? QString() : base.Encoding.Codeset);
        if (decoded.Encoding != base.Encoding || !base.Matches(decoded.Text))
            return std::nullopt;
        return std::move(decoded.Text);
    } catch (const Exception &) {
        return std::nullopt;
    }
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
    if (status.st_uid == ::geteuid() && (status.st_mode & 077) != 0)
        ::chmod(path.constData(), 0700);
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

std::vector<TOrphanRecord> ClaimOrphanRecords(const QString &folder)
{
    QSet<QString> ids;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (const QString id = IdOf(name); !id.isEmpty())
            ids.insert(id);
    std::vector<TOrphanRecord> orphans;
    for (const QString &id : ids) {
        std::optional<TRecordLock> lock = TRecordLock::Take(folder, id);
        if (!lock)
            continue;
        // Read only under the lock: an instance that took the record over and
        // finished with it has removed it by now.
        TRecoveredDocument document;
        try {
            if (FileExists(lock->RecordPath()))
                document = ReadRecordFile(lock->RecordPath());
        } catch (const Exception &) {
        }
        if (!document.Readable) {
            lock->RemoveFiles();
            continue;
        }
        ::unlink(NativePath(folder, id, SnapshotSuffix).constData());
        orphans.push_back({std::move(*lock), std::move(document)});
    }
    std::sort(orphans.begin(), orphans.end(), [](const TOrphanRecord &a, const TOrphanRecord &b) {
        return a.Document.ChangedMs > b.Document.ChangedMs;
    });
    return orphans;
}
