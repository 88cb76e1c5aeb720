// Saving as a user who may write the file but not its folder, or not give
// the file its owner back: the file is written in place and keeps its
// identity; a full disk fails before the old content is touched.
#include <QFile>
#include <QScopeGuard>
#include <cstddef>
#include <cstring>
#include <iostream>
#include <iterator>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Reliability.h"

namespace {

// Set in the parent's environment only around the start of the child that must run without
// fallocate.
const char *const NoFallocateVariable = "SCRIVANE_TEST_NO_FALLOCATE";

// As on a file system without fallocate (NFS before 4.2, sshfs): the call
// fails with EOPNOTSUPP.
void RefuseFallocate()
{
    // Loads the system call number; fallocate gets EOPNOTSUPP as its error, every other call is
    // allowed.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fallocate, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    // PR_SET_NO_NEW_PRIVS must be set before an unprivileged process may install a seccomp filter;
    // a failure is printed as an error line in the child's report.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        std::cout << "error: no seccomp filter" << std::endl;
}

class PermissionsTest : public ReliabilityTest {
protected:
    // The unprivileged child's part: opens doc.txt in the parent's folder,
    // adds to it, saves, and tells what it saw.
    bool InChild()
    {
        // A non-empty folder means this process is the child; in the parent this returns false so
        // the test body goes on to start the child.
        const QString folder = UnprivilegedChildFolder();
        if (folder.isEmpty())
            return false;
        if (qEnvironmentVariableIsSet(NoFallocateVariable))
            RefuseFallocate();
        Open(folder + "/doc.txt");
        // 8000 more characters make the saved file larger than the one opened.
        Type(" edited" + QString(8000, u'x'));
        Choose(Form->FileSave);
        // Each error box and then the modified flag are printed as lines, which the parent
        // searches for in the report.
        for (const auto &box : ErrorBoxes())
            std::cout << "error: " << box.Text.toStdString() << "\n";
        std::cout << "modified: " << Form->Memo1->Modified() << std::endl;
        return true;
    }
    // Returns 0 when stat fails, as OwnerOf does.
    static ino_t InodeOf(const QString &path)
    {
        struct stat status {};
        return stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
    }
    static uid_t OwnerOf(const QString &path)
    {
        struct stat status {};
        return stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_uid : 0;
    }
    static void SetMode(const QString &path, mode_t mode) { ASSERT_EQ(chmod(QFile::encodeName(path).constData(), mode), 0); }
};

// The bytes the child's typing adds to the file.
const QByteArray Typed = " edited" + QByteArray(8000, 'x');

TEST_F(PermissionsTest, AFileThatCannotBeReplacedIsWrittenInPlace)
{
    // The body runs twice: as the child, InChild does the save and the body ends; as the parent,
    // it prepares each case and starts the child.
    if (InChild())
        return;
    const char *const refused = "error: Cannot create file \"%1\". Permission denied\nmodified: 1\n";
    struct Case {
        const char *name;
        mode_t folderMode;
        mode_t fileMode;
        uid_t owner;
        const char *expected; // the child's report
        QByteArray opened = "opened";
        bool noFallocate = false;
    } cases[] = {
        {"folder not writable", 0755, 0666, 0, "modified: 0\n"},
        {"owner cannot be kept", 0777, 0666, 0, "modified: 0\n"},
        {"another's file not writable", 0777, 0644, 0, refused},
        {"own file read-only", 0777, 0444, 65534, refused},
        // The C library's stand-in for fallocate reads the blocks the file
        // already has, so the old content is longer than a block.
        {"folder not writable, no fallocate", 0755, 0666, 0, "modified: 0\n", QByteArray(20000, 'o'), true},
    };
    const QString path = PathOf("doc.txt");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        WriteBytes(path, c.opened);
        SetMode(Folder.path(), c.folderMode);
        SetMode(path, c.fileMode);
        ASSERT_EQ(chown(QFile::encodeName(path).constData(), c.owner, c.owner), 0);
        const ino_t inode = InodeOf(path);
        if (c.noFallocate)
            qputenv(NoFallocateVariable, "1");
        const std::optional<QString> report = RunTestAsUnprivilegedChild(Folder.path());
        qunsetenv(NoFallocateVariable);
        if (!report)
            GTEST_SKIP() << "no child can run as the user 65534 here (setpriv needs root)";
        // Only the 0666 file is writable by user 65534; the 0644 file owned by root and the 0444
        // file owned by 65534 are both refused.
        const bool written = c.fileMode == 0666;
        EXPECT_TRUE(report->contains(QString::fromUtf8(c.expected).replace("%1", path))) << report->toStdString();
        EXPECT_EQ(report->contains("error: "), !written) << report->toStdString();
        EXPECT_EQ(ReadBytes(path), written ? c.opened + Typed : c.opened);
        // Same inode, same owner and no other entry in the folder: the file was written in place,
        // neither replaced nor left beside a temporary copy.
        EXPECT_EQ(InodeOf(path), inode);
        EXPECT_EQ(OwnerOf(path), c.owner);
        EXPECT_EQ(FolderEntries(), QStringList{"doc.txt"});
    }
}

TEST_F(PermissionsTest, AFullDiskFailsBeforeTheFileIsTouched)
{
    if (InChild())
        return;
    const QString disk = PathOf("disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    // A 64 KB tmpfs; mounting needs privileges, so elsewhere the test is skipped.
    if (mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=64k,mode=0755") != 0)
        GTEST_SKIP() << "a small tmpfs cannot be mounted here: " << strerror(errno);
    const auto unmount = qScopeGuard([&] { umount2(QFile::encodeName(disk).constData(), MNT_DETACH); });
    const QString path = disk + "/doc.txt";
    WriteBytes(path, "opened");
    SetMode(path, 0666);
    {
        QFile filler(disk + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        // Unbuffered 4 KB writes until one comes up short, leaving the tmpfs full.
        while (filler.write(block) == block.size()) {
        }
    }
    SetMode(Folder.path(), 0755);
    // The child opens disk/doc.txt, makes it larger and saves.
    const std::optional<QString> report = RunTestAsUnprivilegedChild(disk);
    if (!report)
        GTEST_SKIP() << "no child can run as the user 65534 here (setpriv needs root)";
    EXPECT_TRUE(report->contains(
        QStringLiteral("error: Cannot create file \"%1\". No space left on device\nmodified: 1\n").arg(path)))
        << report->toStdString();
    // The save fails with the full-disk message and leaves the document modified, while the file
    // still holds "opened".
    EXPECT_EQ(ReadBytes(path), QByteArray("opened"));
}

} // namespace
