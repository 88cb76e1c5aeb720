#include "platform/files/TextFile.h"

#include <QDir>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

#include "platform/Exceptions.h"
#include "platform/files/InPlaceWriteGuard.h"
#include "platform/Translations.h"
#include "platform/progress/Progress.h"

namespace {

const QString CapacityMessage = QStringLiteral("Text exceeds memo capacity");

class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd) : FFd(fd) {}
    ~TFileDescriptor()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFileDescriptor(const TFileDescriptor &) = delete;
    TFileDescriptor &operator=(const TFileDescriptor &) = delete;
    TFileDescriptor &operator=(TFileDescriptor &&other) noexcept
    {
        std::swap(FFd, other.FFd);
        return *this;
    }
    bool Valid() const { return FFd >= 0; }
    int Get() const { return FFd; }
    int Release() { return std::exchange(FFd, -1); }
    // Closes now, for the error a close may report.
    bool Close()
    {
        const int fd = FFd;
        FFd = -1;
        return ::close(fd) == 0;
    }

private:
    int FFd;
};

QString NotRegularFileReason(mode_t mode)
{
    if (S_ISDIR(mode))
        return SystemErrorReason(EISDIR);
    if (S_ISFIFO(mode))
        return InInterfaceLanguage(QStringLiteral("是命名管道，不是普通文件。"),
                                   QStringLiteral("Is a named pipe, not a regular file"));
    if (S_ISSOCK(mode))
        return InInterfaceLanguage(QStringLiteral("是套接字，不是普通文件。"),
                                   QStringLiteral("Is a socket, not a regular file"));
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return InInterfaceLanguage(QStringLiteral("是设备，不是普通文件。"),
                                   QStringLiteral("Is a device, not a regular file"));
    return InInterfaceLanguage(QStringLiteral("不是普通文件。"), QStringLiteral("Is not a regular file"));
}

// A name chosen in a file dialog reaches the program through Qt, which
// turns bytes that are not UTF-8 into U+FFFD: the file cannot be found by
// that name, and "No such file" would mislead.
QString OpenFailureReason(const QString &path, int error)
{
    if (error == ENOENT && path.contains(QChar::ReplacementCharacter))
        return InInterfaceLanguage(QStringLiteral("无法表示该文件名：其中含有不是 UTF-8 的字节。"),
                                   QStringLiteral("The file name cannot be represented: it holds bytes that are not UTF-8"));
    return SystemErrorReason(error);
}

[[noreturn]] void FailOpen(const QString &path, int error)
{
    throw EFOpenError(path, OpenFailureReason(path, error));
}

[[noreturn]] void FailCreate(const QString &path, int error)
{
    throw EFCreateError(path, SystemErrorReason(error));
}

TFileIdentity IdentityOf(const QString &path, bool isSymLink, const struct stat &status)
{
    return {path,
            isSymLink,
            quint64(status.st_dev),
            quint64(status.st_ino),
            qint64(status.st_size),
            qint64(status.st_mtim.tv_sec),
            qint64(status.st_mtim.tv_nsec),
            uint(status.st_uid),
            std::nullopt};
}

// Modification times go in ticks of the file system's clock: a few
// milliseconds on ext4, up to two seconds on FAT. Only a small file's bytes
// are checked, since they are read again whenever the file is looked at.
constexpr qint64 ClockTickNanoseconds = 2'000'000'000;
constexpr qint64 LargestContentChecked = 1 << 20;

// Whether another write could follow unseen by the identity's fields: the
// identity is taken within a tick of the last write (or the file's time is
// ahead of the clock).
bool NeedsContentCheck(const TFileIdentity &identity)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 age = (qint64(now.tv_sec) - identity.ModifiedSeconds) * 1'000'000'000 +
                       (qint64(now.tv_nsec) - identity.ModifiedNanoseconds);
    return identity.Size <= LargestContentChecked && age < ClockTickNanoseconds;
}

bool IsSymLink(const QByteArray &name)
{
    struct stat status {};
    return ::lstat(name.constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

QByteArray DirectoryOf(const QByteArray &name)
{
    const qsizetype slash = name.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : name.left(slash);
}

// The kernel's protected-symlinks rule: in a sticky folder that anyone can
// write to, a link is followed only for its owner or the folder's owner.
bool IsForeignLinkInSharedFolder(const QByteArray &name, const struct stat &link)
{
    struct stat folder {};
    if (::stat(DirectoryOf(name).constData(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return shared && link.st_uid != ::geteuid() && link.st_uid != folder.st_uid;
}

// The file a chain of symbolic links finally names, which may not exist
// yet. False with errno set when a link cannot be read, the chain loops, or
// a link is another user's in a shared sticky folder (EACCES, as the
// kernel's protected-symlinks rule refuses to follow it).
bool ResolveLinks(QByteArray name, QByteArray &target)
{
    for (int depth = 0; depth < 40; ++depth) {
        struct stat status {};
        if (::lstat(name.constData(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            target = name;
            return true;
        }
        if (IsForeignLinkInSharedFolder(name, status)) {
            errno = EACCES;
            return false;
        }
        QByteArray link(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(name.constData(), link.data(), size_t(link.size()));
        if (length < 0)
            return false;
        link.truncate(length);
        name = link.startsWith('/') ? link : DirectoryOf(name) + '/' + link;
    }
    errno = ELOOP;
    return false;
}

// Reads and writes go in pieces of this size, so that a long one reports
// its progress and can be cancelled.
constexpr qsizetype IoPieceLength = 16 << 20;

bool WriteAll(int fd, QByteArrayView bytes)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// The new content of a document before it is renamed over the old one:
// made without a name (O_TMPFILE) where the file system allows it, so that
// a killed save leaves nothing behind, and named only for the rename. Its
// name is short, so that a file name near the system's limit still leaves
// room, and the same for every save of the document, so that a name left
// by a killed save is found and removed by the next one. A save holds a lock
// on its file: an unlocked one of our own is a leftover.
class TTemporaryFile {
public:
    TTemporaryFile(const QByteArray &directory, const QByteArray &target);
    ~TTemporaryFile()
    {
        if (!FName.isEmpty())
            ::unlink(FName.constData());
    }
    TTemporaryFile(const TTemporaryFile &) = delete;
    TTemporaryFile &operator=(const TTemporaryFile &) = delete;
    TFileDescriptor &File() { return FFile; }
    // Gives an anonymous file its name; false with errno set.
    bool Link();
    const QByteArray &Name() const { return FName; }
    // Renamed into place: nothing to remove.
    void Keep() { FName.clear(); }

private:
    int CreateNamed(const QByteArray &name);
    TFileDescriptor FFile{-1};
    QByteArray FDirectory;
    QByteArray FWantedName;
    QByteArray FName; // empty while anonymous or once kept
};

constexpr char NameLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int NameLetterCount = int(sizeof NameLetters - 1);

QByteArray RandomLetters(int count)
{
    QByteArray result(count, Qt::Uninitialized);
    for (char &c : result)
        c = NameLetters[QRandomGenerator::system()->bounded(NameLetterCount)];
    return result;
}

// Eight letters from the document's name (FNV-1a), the same in every run.
QByteArray TemporaryNameOf(const QByteArray &directory, const QByteArray &target)
{
    quint64 hash = 14695981039346656037ull;
    for (char c : target.mid(target.lastIndexOf('/') + 1)) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    QByteArray suffix(8, Qt::Uninitialized);
    for (char &c : suffix) {
        c = NameLetters[hash % NameLetterCount];
        hash /= NameLetterCount;
    }
    return directory + "/.scrivane-" + suffix;
}

// A temporary file of ours that no save holds any more: a regular file of
// this user, not locked, and still the file of that name.
void RemoveLeftoverTemporaryFile(const QByteArray &name)
{
    TFileDescriptor fd(::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    struct stat named {};
    if (!fd.Valid() || ::fstat(fd.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid() ||
        ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
        return;
    if (::lstat(name.constData(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        ::unlink(name.constData());
}

TTemporaryFile::TTemporaryFile(const QByteArray &directory, const QByteArray &target)
    : FDirectory(directory), FWantedName(TemporaryNameOf(directory, target))
{
    // Created with the usual permissions (0666 less the umask).
    FFile = TFileDescriptor(::open(directory.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!FFile.Valid())
        FFile = TFileDescriptor(CreateNamed(FWantedName));
    if (FFile.Valid())
        ::flock(FFile.Get(), LOCK_EX | LOCK_NB);
}

// The document's own name first, after removing a leftover under it; a
// random one while another save holds it.
int TTemporaryFile::CreateNamed(const QByteArray &name)
{
    RemoveLeftoverTemporaryFile(name);
    QByteArray candidate = name;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0)
            FName = candidate;
        if (fd >= 0 || errno != EEXIST)
            return fd;
        candidate = FDirectory + "/.scrivane-" + RandomLetters(8);
    }
    return -1;
}

bool TTemporaryFile::Link()
{
    if (!FName.isEmpty())
        return true;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(FFile.Get());
    RemoveLeftoverTemporaryFile(FWantedName);
    QByteArray candidate = FWantedName;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, candidate.constData(), AT_SYMLINK_FOLLOW) == 0) {
            FName = candidate;
            return true;
        }
        if (errno != EEXIST)
            return false;
        candidate = FDirectory + "/.scrivane-" + RandomLetters(8);
    }
    return false;
}

// Gives the new file the old one's owner, group and permissions, setgid and
// sticky included where the system lets the owner set them. False when the
// system does not permit the owner or group.
bool TakeOwnerAndMode(const QString &path, int fd, const struct stat &old)
{
    struct stat created {};
    if (::fstat(fd, &created) != 0)
        FailCreate(path, errno);
    if ((created.st_uid != old.st_uid || created.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    if (::fchmod(fd, old.st_mode & 07777) != 0 && (errno != EPERM || ::fchmod(fd, old.st_mode & 0777) != 0))
        FailCreate(path, errno);
    return true;
}

// Extended attributes, ACLs (system.posix_acl_access) among them. One the
// system does not permit on the new file is left behind.
void CopyExtendedAttributes(const QByteArray &from, int to)
{
    const ssize_t listSize = ::listxattr(from.constData(), nullptr, 0);
    if (listSize <= 0)
        return;
    QByteArray names(listSize, Qt::Uninitialized);
    if (::listxattr(from.constData(), names.data(), size_t(names.size())) != listSize)
        return;
    for (const QByteArray &name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        const ssize_t size = ::getxattr(from.constData(), name.constData(), nullptr, 0);
        if (size < 0)
            continue;
        QByteArray value(size, Qt::Uninitialized);
        if (::getxattr(from.constData(), name.constData(), value.data(), size_t(value.size())) == size)
            ::fsetxattr(to, name.constData(), value.constData(), size_t(value.size()), 0);
    }
}

TFileIdentity IdentityOfOpenFile(const QString &path, int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        FailCreate(path, errno);
    return IdentityOf(path, false, status);
}

// Reserves the new size where the file system can. Where it cannot (NFS
// before 4.2, many FUSE file systems), the C library's fallback reads the
// file, which a descriptor opened for writing only refuses: the write goes
// on without the reservation there.
int ReserveSize(int fd, off_t size)
{
    int result;
    do
        result = ::fallocate(fd, 0, 0, size);
    while (result != 0 && errno == EINTR);
    return result == 0 || errno == EOPNOTSUPP || errno == ENOSYS ? 0 : errno;
}

// What a piecewise content has written so far: its size, and the checksum of
// its bytes while they are few enough for the identity to need it.
struct TWritten {
    qint64 Size = 0;
    TCrc32 Crc;
    // The bytes below are on their way to the disk.
    qint64 SentToDisk = 0;
};

// The disk is given the bytes written in steps of this size while the next
// are made, so that the sync at the end waits for the last few only: the
// kernel would otherwise start writing a large file only at the sync.
constexpr qint64 WritebackStep = 32 << 20;

// Writes the content to fd as it is made; a failed write raises.
TWritten WriteContent(const QString &path, int fd, const TPiecewiseContent &content, bool cancellable)
{
    TWritten written;
    content([&](QByteArrayView bytes) {
        if (!WriteAll(fd, bytes))
            FailCreate(path, errno);
        if (written.Size + bytes.size() <= LargestContentChecked)
            written.Crc.Add(bytes);
        written.Size += bytes.size();
        if (written.Size - written.SentToDisk >= WritebackStep) {
            // Only started here: the sync reports any failure.
            ::sync_file_range(fd, written.SentToDisk, written.Size - written.SentToDisk, SYNC_FILE_RANGE_WRITE);
            written.SentToDisk = written.Size;
        }
    }, cancellable);
    return written;
}

qint64 SizeOfContent(const TPiecewiseContent &content)
{
    qint64 size = 0;
    content([&size](QByteArrayView bytes) { size += bytes.size(); }, true);
    return size;
}

// For a file that can be written but not replaced. Reserving the new size
// first makes a full disk or a size limit fail before the old content is
// touched; once the first old byte is overwritten nothing may cancel.
TFileIdentity WriteInPlace(const QString &path, const QByteArray &target, const TPiecewiseContent &content,
                           TWritten &written)
{
    const off_t size = off_t(SizeOfContent(content));
    TInPlaceWriteGuard::BeforeWritingInPlace();
    TFileDescriptor fd(::open(target.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.Valid())
        FailCreate(path, errno);
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0)
        FailCreate(path, errno);
    if (!S_ISREG(status.st_mode))
        throw EFCreateError(path, NotRegularFileReason(status.st_mode));
    if (size > 0)
        if (const int error = ReserveSize(fd.Get(), size))
            FailCreate(path, error);
    written = WriteContent(path, fd.Get(), content, false);
    if (::ftruncate(fd.Get(), size) != 0 || ::fsync(fd.Get()) != 0)
        FailCreate(path, errno);
    TFileIdentity identity = IdentityOfOpenFile(path, fd.Get());
    if (!fd.Close())
        FailCreate(path, errno);
    return identity;
}

// The rename is on disk only once the folder is.
void SyncDirectory(const QString &path, const QByteArray &directory)
{
    TFileDescriptor fd(::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Valid() && ::fsync(fd.Get()) != 0 && errno != EINVAL)
        FailCreate(path, errno);
}

TFileIdentity ReplaceFile(const QString &path, const QByteArray &target, const struct stat *old,
                          const TPiecewiseContent &content, TWritten &written)
{
    const QByteArray directory = DirectoryOf(target);
    TTemporaryFile temporary(directory, target);
    TFileDescriptor &fd = temporary.File();
    if (!fd.Valid()) {
        if (old)
            return WriteInPlace(path, target, content, written);
        FailCreate(path, errno);
    }
    if (old) {
        if (!TakeOwnerAndMode(path, fd.Get(), *old)) {
            fd.Close();
            return WriteInPlace(path, target, content, written);
        }
        CopyExtendedAttributes(target, fd.Get());
    }
    written = WriteContent(path, fd.Get(), content, true);
    if (::fsync(fd.Get()) != 0)
        FailCreate(path, errno);
    TFileIdentity identity = IdentityOfOpenFile(path, fd.Get());
    if (!temporary.Link() || !fd.Close() || ::rename(temporary.Name().constData(), target.constData()) != 0)
        FailCreate(path, errno);
    temporary.Keep();
    SyncDirectory(path, directory);
    return identity;
}

} // namespace

TFileChange FileChangeSince(const TFileIdentity &known)
{
    const QByteArray name = NativeFileName(known.Path);
    struct stat link {};
    struct stat now {};
    if (::lstat(name.constData(), &link) != 0)
        return TFileChange::None;
    if (S_ISLNK(link.st_mode) && !known.IsSymLink)
        return IsForeignLinkInSharedFolder(name, link) ? TFileChange::BecameForeignLink : TFileChange::BecameLink;
    if (::stat(name.constData(), &now) != 0 || !S_ISREG(now.st_mode))
        return TFileChange::None;
    if (now.st_uid != known.Owner)
        return TFileChange::OwnerChanged;
    const TFileIdentity current = IdentityOf(known.Path, known.IsSymLink, now);
    const bool same = current.Device == known.Device && current.Inode == known.Inode && current.Size == known.Size &&
                      current.ModifiedSeconds == known.ModifiedSeconds &&
                      current.ModifiedNanoseconds == known.ModifiedNanoseconds;
    return same ? TFileChange::None : TFileChange::Modified;
}

std::optional<TFileIdentity> FileIdentityOf(const QString &path, bool withContent)
{
    const QByteArray name = NativeFileName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    TFileIdentity identity = IdentityOf(path, IsSymLink(name), status);
    if (withContent && identity.Size <= LargestContentChecked)
        try {
            identity.ContentCrc = Crc32(ReadFileBytes(path));
        } catch (const Exception &) { // gone meanwhile: the next look sees it
        }
    return identity;
}

qint64 MaxFileBytesForText(qint64 capacity)
{
    return std::max(4 * capacity, 3 * capacity + 3);
}

TFileReader::TFileReader(const QString &path, qint64 maxBytes)
{
    const QByteArray name = NativeFileName(path);
    // Looking before opening keeps a device from being opened at all; the
    // descriptor is checked again for a file swapped in between.
    struct stat status {};
    if (::stat(name.constData(), &status) != 0)
        FailOpen(path, errno);
    const auto check = [&] {
        if (!S_ISREG(status.st_mode))
            throw EFOpenError(path, NotRegularFileReason(status.st_mode));
        if (status.st_size > maxBytes)
            throw EOutOfResources(CapacityMessage);
    };
    check();
    TFileDescriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.Valid())
        FailOpen(path, errno);
    if (::fstat(fd.Get(), &status) != 0)
        FailOpen(path, errno);
    check();
    FIdentity = IdentityOf(path, IsSymLink(name), status);
    if (NeedsContentCheck(FIdentity))
        FContent.emplace();
    FFd = fd.Release();
}

TFileReader::~TFileReader()
{
    if (FFd >= 0)
        ::close(FFd);
}

qsizetype TFileReader::Read(char *buffer, qsizetype size)
{
    for (;;) {
        const ssize_t got = ::read(FFd, buffer, size_t(size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            FailOpen(FIdentity.Path, errno);
        if (FContent) {
            FContent->Add(QByteArrayView(buffer, got));
            if (got == 0)
                FIdentity.ContentCrc = FContent->Value();
        }
        return got;
    }
}

void TFileReader::Rewind()
{
    if (::lseek(FFd, 0, SEEK_SET) != 0)
        FailOpen(FIdentity.Path, errno);
    if (FContent) {
        FContent.emplace();
        FIdentity.ContentCrc.reset();
    }
}

TFileContent ReadFileContent(const QString &path, qint64 maxBytes)
{
    TFileReader file(path, maxBytes);
    TFileContent content;
    const qint64 size = file.Identity().Size;
    QByteArray &bytes = content.Bytes;
    // The size is a hint: a /proc file says 0, a growing file says too little.
    bytes.resize(qsizetype(std::min<qint64>(size, maxBytes)) + 1);
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > maxBytes)
                throw EOutOfResources(CapacityMessage);
            bytes.resize(qsizetype(std::min<qint64>(qint64(used) * 2 + 4096, maxBytes + 1)));
        }
        TProgress::Step(used, size);
        const qsizetype got = file.Read(bytes.data() + used, std::min(bytes.size() - used, IoPieceLength));
        if (got == 0)
            break;
        used += got;
    }
    if (used > maxBytes)
        throw EOutOfResources(CapacityMessage);
    bytes.truncate(used);
    content.Identity = file.Identity();
    return content;
}

QByteArray ReadFileBytes(const QString &path)
{
    return ReadFileContent(path, std::numeric_limits<qsizetype>::max() / 2).Bytes;
}

TFileIdentity WriteFileInPieces(const QString &path, const TPiecewiseContent &content)
{
    const QByteArray name = NativeFileName(path);
    QByteArray target;
    if (!ResolveLinks(name, target))
        FailCreate(path, errno);
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        FailCreate(path, errno);
    if (exists && !S_ISREG(old.st_mode))
        throw EFCreateError(path, NotRegularFileReason(old.st_mode));
    // A file the user may not write is not replaced either, even where the
    // folder would allow it.
    if (exists && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        FailCreate(path, errno);
    TWritten written;
    TFileIdentity identity = ReplaceFile(path, target, exists ? &old : nullptr, content, written);
    identity.IsSymLink = target != name;
    if (NeedsContentCheck(identity))
        identity.ContentCrc = written.Crc.Value();
    return identity;
}

TFileIdentity WriteFileAtomically(const QString &path, QByteArrayView prefix, QByteArrayView body)
{
    return WriteFileInPieces(path, [&](const TByteSink &write, bool cancellable) {
        write(prefix);
        // In pieces, so that a long write reports its progress and can be
        // cancelled where that leaves the old file as it was.
        for (qsizetype start = 0; start < body.size(); start += IoPieceLength) {
            if (cancellable)
                TProgress::Step(start, body.size());
            write(body.sliced(start, std::min(IoPieceLength, body.size() - start)));
        }
    });
}

TFileIdentity WriteFileAtomically(const QString &path, QByteArrayView bytes)
{
    return WriteFileAtomically(path, {}, bytes);
}
