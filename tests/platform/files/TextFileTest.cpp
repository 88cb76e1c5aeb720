// Reading and writing whole files: what is not a regular file, capacity,
// ownership, extended attributes, durability and file names.
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "Fixtures.h"
#include "platform/Exceptions.h"
#include "platform/files/Checksum.h"
#include "platform/files/IniFile.h"
#include "platform/files/TextFile.h"

namespace {

// The file calls a save makes, in order, while a test records them.
std::vector<std::string> *RecordedCalls = nullptr;

std::string PathOfDescriptor(int fd)
{
    char path[4096] = {};
    const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string("?");
}

} // namespace

// The program's calls to fsync and rename come here first.
extern "C" int fsync(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    if (RecordedCalls)
        RecordedCalls->push_back("fsync " + PathOfDescriptor(fd));
    return real(fd);
}

extern "C" int rename(const char *from, const char *to) noexcept
{
    static const auto real = reinterpret_cast<int (*)(const char *, const char *)>(dlsym(RTLD_NEXT, "rename"));
    if (RecordedCalls)
        RecordedCalls->push_back(std::string("rename ") + from + " " + to);
    return real(from, to);
}

namespace {

class TextFileTest : public testing::Test {
protected:
    QTemporaryDir Folder;
    QString PathOf(const QString &name) const { return Folder.filePath(name); }
    QByteArray NativePathOf(const QByteArray &name) const { return QFile::encodeName(Folder.path()) + '/' + name; }
    // Special files of every kind the tests need; a device is borrowed.
    QString MakeFifo(const QString &name) const
    {
        const QString path = PathOf(name);
        EXPECT_EQ(mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        return path;
    }
};

template <typename Error>
QString MessageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Error &error) {
        return error.Message();
    }
    return QStringLiteral("<no error>");
}

TEST_F(TextFileTest, WhatIsNotARegularFileIsRefusedWithoutBlocking)
{
    const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(PathOf("socket")).constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    const auto closeSocket = qScopeGuard([&] { close(socketFd); });
    QDir(Folder.path()).mkdir("folder");
    const QString fifo = MakeFifo("fifo");
    ASSERT_TRUE(QFile::link(fifo, PathOf("link-to-fifo")));
    const struct {
        QString path;
        const char *reason;
    } cases[] = {
        {fifo, "Is a named pipe, not a regular file"},
        {PathOf("link-to-fifo"), "Is a named pipe, not a regular file"},
        {PathOf("socket"), "Is a socket, not a regular file"},
        {PathOf("folder"), "Is a directory"},
        {"/dev/zero", "Is a device, not a regular file"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MessageOf<EFOpenError>([&] { ReadFileContent(c.path, 1 << 20); }),
                  QStringLiteral("Cannot open file \"%1\". %2").arg(c.path, c.reason));
        if (c.path == "/dev/zero")
            continue; // never written, whatever the code does
        EXPECT_EQ(MessageOf<EFCreateError>([&] { WriteFileAtomically(c.path, "text"); }),
                  QStringLiteral("Cannot create file \"%1\". %2").arg(c.path, c.reason));
    }
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_TRUE(QFileInfo(PathOf("link-to-fifo")).isSymLink());
    EXPECT_TRUE(QFileInfo(PathOf("socket")).exists() && !QFileInfo(PathOf("socket")).isFile());
}

TEST_F(TextFileTest, AFileBeyondTheCapacityIsRefusedUnreadAndReadingStopsAtIt)
{
    const qint64 capacity = 1000;
    const qint64 limit = MaxFileBytesForText(capacity);
    // The densest file that fits: GB18030 sequences of four bytes, one code
    // unit each. One byte more cannot fit.
    EXPECT_EQ(limit, 4 * capacity);
    const QString path = PathOf("sparse.txt");
    WriteBytes(path, {});
    ASSERT_EQ(truncate(QFile::encodeName(path).constData(), limit), 0);
    EXPECT_EQ(ReadFileContent(path, limit).Bytes.size(), limit);
    ASSERT_EQ(truncate(QFile::encodeName(path).constData(), limit + 1), 0);
    EXPECT_EQ(MessageOf<EOutOfResources>([&] { ReadFileContent(path, limit); }), "Text exceeds memo capacity");
    // 64 GB that are never read: the size alone refuses it.
    ASSERT_EQ(truncate(QFile::encodeName(path).constData(), 64LL << 30), 0);
    EXPECT_EQ(MessageOf<EOutOfResources>([&] { ReadFileContent(path, MaxFileBytesForText(0x7FFFFFF0)); }),
              "Text exceeds memo capacity");
    // A /proc file says it is empty; what it yields counts.
    EXPECT_GT(ReadFileContent("/proc/self/maps", 1 << 24).Bytes.size(), 100);
    EXPECT_EQ(MessageOf<EOutOfResources>([] { ReadFileContent("/proc/self/maps", 100); }),
              "Text exceeds memo capacity");
}

TEST_F(TextFileTest, OwnerGroupModeAndExtendedAttributesAreKept)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    const QString path = PathOf("doc.txt");
    const QByteArray name = QFile::encodeName(path);
    WriteBytes(path, "old");
    ASSERT_EQ(chown(name.constData(), 65534, 65534), 0);
    ASSERT_EQ(chmod(name.constData(), 0640), 0);
    if (setxattr(name.constData(), "user.origin", "mail", 4, 0) != 0)
        GTEST_SKIP() << "the file system of " << Folder.path().toStdString() << " has no user attributes";
    // An access list granting user 1000 read and write: a header and the
    // entries owner, user 1000, group, mask, others.
    const QByteArray acl = Bytes({2, 0, 0, 0,                           //
                                  1, 0, 6, 0, 0xFF, 0xFF, 0xFF, 0xFF,  //
                                  2, 0, 6, 0, 0xE8, 0x03, 0, 0,        //
                                  4, 0, 4, 0, 0xFF, 0xFF, 0xFF, 0xFF,  //
                                  0x10, 0, 6, 0, 0xFF, 0xFF, 0xFF, 0xFF, //
                                  0x20, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    const bool withAcl = setxattr(name.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) == 0;
    struct stat before {};
    ASSERT_EQ(stat(name.constData(), &before), 0);

    WriteFileAtomically(path, "new");

    struct stat after {};
    ASSERT_EQ(stat(name.constData(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino); // replaced, not written in place
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65534u);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    char value[64] = {};
    EXPECT_EQ(getxattr(name.constData(), "user.origin", value, sizeof value), 4);
    EXPECT_STREQ(value, "mail");
    if (withAcl) {
        QByteArray copied(256, '\0');
        const ssize_t size = getxattr(name.constData(), "system.posix_acl_access", copied.data(), size_t(copied.size()));
        EXPECT_EQ(copied.left(std::max<ssize_t>(size, 0)), acl);
    }
    EXPECT_EQ(ReadBytes(path), QByteArray("new"));
}

TEST_F(TextFileTest, DataIsSyncedBeforeTheRenameAndTheFolderAfterIt)
{
    const QString path = PathOf("doc.txt");
    WriteBytes(path, "old");
    std::vector<std::string> calls;
    RecordedCalls = &calls;
    WriteFileAtomically(path, "new");
    RecordedCalls = nullptr;
    ASSERT_EQ(calls.size(), 3u);
    // The new content is synced while it has no name yet (O_TMPFILE), then
    // named for the rename.
    EXPECT_EQ(calls[0].rfind("fsync " + Folder.path().toStdString() + "/", 0), 0u) << calls[0];
    EXPECT_EQ(calls[1].rfind("rename " + Folder.path().toStdString() + "/.scrivane-", 0), 0u) << calls[1];
    EXPECT_TRUE(calls[1].ends_with(" " + path.toStdString())) << calls[1];
    EXPECT_EQ(calls[2], "fsync " + Folder.path().toStdString());
}

TEST_F(TextFileTest, NamesOfUpTo255BytesSaveAndFailuresGiveTheSystemsReason)
{
    for (int length : {249, 255}) {
        const QString path = PathOf(QString(length - 4, u'n') + ".txt");
        WriteFileAtomically(path, "text");
        EXPECT_EQ(ReadBytes(path), QByteArray("text")) << length;
        WriteFileAtomically(path, "again");
        EXPECT_EQ(ReadBytes(path), QByteArray("again")) << length;
    }
    const QString tooLong = PathOf(QString(256, u'n'));
    EXPECT_EQ(MessageOf<EFCreateError>([&] { WriteFileAtomically(tooLong, "text"); }),
              QStringLiteral("Cannot create file \"%1\". File name too long").arg(tooLong));
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(TextFileTest, NamesThatAreNotUtf8OpenAndSaveUnderTheirOwnBytes)
{
    const QByteArray nativeName = NativePathOf("caf\xE9.txt");
    const QString name = FileNameFromNative(nativeName);
    EXPECT_EQ(NativeFileName(name), nativeName);
    EXPECT_EQ(FileNameFromNative("/tmp/中文.txt"), QStringLiteral("/tmp/中文.txt"));
    EXPECT_EQ(NativeFileName(QStringLiteral("/tmp/中文") + QString::fromUcs4(U"\U0001F600")),
              QStringLiteral("/tmp/中文\U0001F600").toUtf8());
    QUrl url = QUrl::fromLocalFile(Folder.path());
    url.setPath(url.path(QUrl::FullyEncoded) + "/caf%E9.txt", QUrl::StrictMode);
    EXPECT_EQ(LocalFileOfUrl(url), name);

    WriteFileAtomically(name, "saved");
    EXPECT_EQ(ReadFileContent(name, 100).Bytes, QByteArray("saved"));
    EXPECT_TRUE(FileExists(name));
    struct stat status {};
    EXPECT_EQ(stat(nativeName.constData(), &status), 0);
    // What Qt makes of that name cannot name the file, and the error says so.
    const QString lossy = QFile::decodeName(nativeName);
    EXPECT_EQ(MessageOf<EFOpenError>([&] { ReadFileContent(lossy, 100); }),
              QStringLiteral("Cannot open file \"%1\". The file name cannot be represented: it holds bytes that are "
                             "not UTF-8")
                  .arg(lossy));
}

} // namespace

namespace {

TEST_F(TextFileTest, SetgidAndStickyBitsAreKept)
{
    const QString path = PathOf("shared.txt");
    const QByteArray name = QFile::encodeName(path);
    for (mode_t mode : {02644, 01644, 06755}) {
        WriteBytes(path, "old");
        ASSERT_EQ(chmod(name.constData(), mode), 0);
        WriteFileAtomically(path, "new");
        struct stat after {};
        ASSERT_EQ(stat(name.constData(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(ReadBytes(path), QByteArray("new"));
    }
}

// A save killed between naming its temporary file and the rename leaves it
// under the document's own temporary name: the next save removes it, but
// never one that a running save holds.
TEST_F(TextFileTest, TheNextSaveRemovesATemporaryFileLeftByAKilledOne)
{
    const QString path = PathOf("doc.txt");
    WriteBytes(path, "old");
    std::vector<std::string> calls;
    RecordedCalls = &calls;
    WriteFileAtomically(path, "first");
    RecordedCalls = nullptr;
    ASSERT_EQ(calls.size(), 3u);
    const std::string renamed = calls[1].substr(std::string("rename ").size());
    const QByteArray leftover = QByteArray::fromStdString(renamed.substr(0, renamed.find(' ')));
    const auto leftovers = [&] {
        return QDir(Folder.path()).entryList({QStringLiteral(".scrivane-*")}, QDir::Files | QDir::Hidden).size();
    };

    WriteBytes(QFile::decodeName(leftover), QByteArray(4096, 'x'));
    WriteFileAtomically(path, "second");
    EXPECT_EQ(leftovers(), 0);
    EXPECT_EQ(ReadBytes(path), QByteArray("second"));

    // Another save holds it: it stays, and this save goes on under another name.
    WriteBytes(QFile::decodeName(leftover), "busy");
    const int held = open(leftover.constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    WriteFileAtomically(path, "third");
    EXPECT_EQ(ReadBytes(QFile::decodeName(leftover)), QByteArray("busy"));
    EXPECT_EQ(ReadBytes(path), QByteArray("third"));
    close(held);
}

// A content made while it is written (a text encoded a piece at a time)
// that fails after its first pieces leaves the old file as it was and no
// temporary file; one that succeeds is the file, its checksum taken from
// the pieces as they went.
TEST_F(TextFileTest, AContentFailingAfterItsFirstPiecesLeavesTheOldFile)
{
    const QString path = PathOf("doc.txt");
    WriteBytes(path, "old");
    struct TFailed {};
    const auto failing = [](const TByteSink &write, bool) {
        write("new ");
        write("pieces");
        throw TFailed();
    };
    EXPECT_THROW(WriteFileInPieces(path, failing), TFailed);
    EXPECT_EQ(ReadBytes(path), QByteArray("old"));
    EXPECT_EQ(QDir(Folder.path()).entryList({QStringLiteral(".scrivane-*")}, QDir::Files | QDir::Hidden).size(), 0);

    const TFileIdentity identity = WriteFileInPieces(path, [](const TByteSink &write, bool) {
        write("new ");
        write("pieces");
    });
    EXPECT_EQ(ReadBytes(path), QByteArray("new pieces"));
    EXPECT_EQ(identity.ContentCrc, Crc32(QByteArray("new pieces")));
}

// The kernel's protected-symlinks rule, kept also where our own code reads
// the link: another user's link in a sticky folder anyone can write to is
// never written through, by a save or by the settings file.
TEST_F(TextFileTest, AnotherUsersLinkInASharedStickyFolderIsNeverWrittenThrough)
{
    const QString shared = PathOf("shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString target = PathOf("victim.txt");
    WriteBytes(target, "precious");
    const QString link = shared + QStringLiteral("/Scrivane.ini");
    const QByteArray linkName = QFile::encodeName(link);
    ASSERT_EQ(symlink(QFile::encodeName(target).constData(), linkName.constData()), 0);
    if (lchown(linkName.constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "the link cannot be given to another user here (not root)";

    EXPECT_EQ(MessageOf<EFCreateError>([&] { WriteFileAtomically(link, "new"); }),
              QStringLiteral("Cannot create file \"%1\". Permission denied").arg(link));
    TIniFile settings(link);
    settings.WriteString(QStringLiteral("Other"), QStringLiteral("Key"), QStringLiteral("1"));
    EXPECT_THROW(settings.UpdateFile(), EIniFileException);
    EXPECT_EQ(ReadBytes(target), QByteArray("precious"));
}

} // namespace
