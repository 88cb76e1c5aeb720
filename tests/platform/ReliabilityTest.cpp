// A write that fails part-way is reported with the system's reason.
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "Fixtures.h"
#include "platform/Exceptions.h"
#include "platform/Memo.h"
#include "platform/TextCodec.h"

namespace {

TEST(AtomicWriteFailure, AFileSizeLimitIsReportedAsFileTooLarge)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("big.txt");
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    limit.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    QString message;
    try {
        WriteFileAtomically(path, QByteArray("\xEF\xBB\xBF"), QByteArray(100000, 'x'));
    } catch (const EFCreateError &error) {
        message = error.Message();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(message.toStdString(), QStringLiteral("Cannot create file \"%1\". File too large").arg(path).toStdString());
    EXPECT_TRUE(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// Loading lays the text out without wrapping it all at once, and leaves
// word wrap as it was.
TEST(MemoLoad, KeepsWordWrap)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("doc.txt");
    WriteBytes(path, "one\r\ntwo");
    for (bool wrap : {true, false}) {
        TMemo memo;
        memo.SetWordWrap(wrap);
        memo.Lines.LoadFromFile(path);
        EXPECT_EQ(memo.WordWrap(), wrap);
        EXPECT_EQ(memo.Text(), QStringLiteral("one\r\ntwo"));
    }
}

} // namespace
