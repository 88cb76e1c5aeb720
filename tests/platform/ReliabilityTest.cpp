// A write that fails part-way is reported with the system's reason.
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <sys/resource.h>

#include "Fixtures.h"
#include "platform/Exceptions.h"
#include "platform/widgets/Form.h"
#include "platform/files/IniFile.h"
#include "platform/edit/Memo.h"
#include "platform/files/TextFile.h"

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

// A UTF-16 settings file of odd length whose last bytes look like CR LF one
// byte off the unit boundary: entries added after it must still be readable.
TEST(IniFileOddUtf16, EntriesAddedAfterAnOddLengthLineReadBack)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("odd.ini");
    WriteBytes(path, QByteArray("\xFF\xFE[\0M\0]\0\r\0\0i\0=\0\r\0\n\0", 19));
    TIniFile ini(path);
    ini.WriteString("Other", "Size", "12");
    ini.UpdateFile();
    EXPECT_EQ(TIniFile(path).ReadString("Other", "Size", "none"), QStringLiteral("12"));
}

// A lone CR inside a line is part of the line: writing another entry after
// it must not split the line and change the value it belongs to.
TEST(IniFileLoneCr, AValueWithALoneCrKeepsItWhenAnotherEntryIsWritten)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("cr.ini");
    WriteBytes(path, "[Memo]\r\nSize=5\rX");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Memo", "Size", "none"), QStringLiteral("5\rX"));
    ini.WriteString("Other", "Size", "12");
    ini.UpdateFile();
    EXPECT_EQ(TIniFile(path).ReadString("Memo", "Size", "none"), QStringLiteral("5\rX"));
    EXPECT_TRUE(ReadBytes(path).startsWith("[Memo]\r\nSize=5\rX\r\n"));
}

// Extreme stored placement values: the least integer as outer size gives the
// smallest window (not, through an overflow, the largest), and positions far
// off any screen are held where Qt can still compute the window's edges.
TEST(FormPlacement, ExtremeValuesGiveAWindowQtCanHold)
{
    constexpr int least = std::numeric_limits<int>::min(), greatest = std::numeric_limits<int>::max();
    for (bool shownFirst : {false, true}) {
        TForm form;
        if (shownFirst)
            form.show();
        form.SetWidth(least);
        form.SetHeight(least);
        form.SetLeft(greatest);
        form.SetTop(least);
        form.show();
        EXPECT_LT(form.width(), 1000) << shownFirst;
        EXPECT_LT(form.height(), 1000) << shownFirst;
        EXPECT_EQ(form.Left(), QWIDGETSIZE_MAX);
        EXPECT_EQ(form.Top(), -QWIDGETSIZE_MAX);
    }
}

} // namespace
