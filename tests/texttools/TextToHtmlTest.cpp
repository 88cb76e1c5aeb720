#include <QDir>
#include <QFile>
#include <QProcess>
#include <clocale>
#include <cstdlib>

#include "Fixtures.h"
#include "platform/Exceptions.h"
#include "platform/System.h"
#include "texttools/StringFunctions.h"

namespace {

QByteArray Page(const QByteArray &lines)
{
    return "<html>\r\n<body>\r\n" + lines + "</body>\r\n</html>\r\n";
}

class TextToHtmlTest : public testing::Test {
protected:
    QString PathOf(const QString &name) const { return Folder.filePath(name); }

    // The page written for a source file of the given bytes.
    QByteArray PageOf(const QByteArray &source)
    {
        WriteBytes(PathOf("in.txt"), source);
        StringFunction->TextToHtml(PathOf("in.txt"), PathOf("out.html"));
        return ReadBytes(PathOf("out.html"));
    }

    QTemporaryDir Folder;
};

TEST_F(TextToHtmlTest, WrapsEveryLineInALineBreakTag)
{
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"", Page("")},
        {"a<b&c>\r\n\r\nlast\r\n", Page("a<b&c><br>\r\n<br>\r\nlast<br>\r\n")},
        {"x\ry\nz", Page("x<br>\r\ny<br>\r\nz<br>\r\n")},
        // A NUL is text like any other and does not cut the file short.
        {QByteArray("a\0b", 3), Page(QByteArray("a\0b<br>\r\n", 9))},
    };
    for (const auto &[source, page] : cases)
        EXPECT_EQ(PageOf(source), page) << source.toStdString();
}

TEST_F(TextToHtmlTest, OverwritesAnExistingPage)
{
    WriteBytes(PathOf("out.html"), QByteArray(1000, 'x'));
    EXPECT_EQ(PageOf("a"), Page("a<br>\r\n"));
}

TEST_F(TextToHtmlTest, MissingSourceRaisesTheOpenErrorAndWritesNothing)
{
    const QString source = PathOf("missing.txt");
    try {
        StringFunction->TextToHtml(source, PathOf("out.html"));
        FAIL() << "no error";
    } catch (const EFOpenError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot open file \"%1\". ").arg(source)))
            << e.Message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(PathOf("out.html")));
}

TEST_F(TextToHtmlTest, UncreatablePageRaisesTheCreateError)
{
    WriteBytes(PathOf("in.txt"), "a");
    WriteBytes(PathOf("file"), "not a folder");
    const QString target = PathOf("file/out.html");
    try {
        StringFunction->TextToHtml(PathOf("in.txt"), target);
        FAIL() << "no error";
    } catch (const EFCreateError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(target)))
            << e.Message().toStdString();
    }
}

// Runs the test body under a single-byte "ANSI" code page, built for the
// test with the system's locale compiler.
class TextToHtmlLatin1Test : public TextToHtmlTest {
protected:
    void SetUp() override
    {
        const QString locales = PathOf("locales");
        QDir().mkpath(locales);
        if (QProcess::execute(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("en_US"),
                                                            QStringLiteral("-f"), QStringLiteral("ISO-8859-1"),
                                                            locales + QStringLiteral("/en_US.ISO-8859-1")}) != 0)
            GTEST_SKIP() << "localedef cannot build en_US.ISO-8859-1 here";
        PreviousLocale = std::setlocale(LC_CTYPE, nullptr);
        setenv("LOCPATH", locales.toLocal8Bit().constData(), 1);
        if (!std::setlocale(LC_CTYPE, "en_US.ISO-8859-1"))
            GTEST_SKIP() << "the built locale does not load";
    }
    void TearDown() override
    {
        if (!PreviousLocale.empty())
            std::setlocale(LC_CTYPE, PreviousLocale.c_str());
        unsetenv("LOCPATH");
    }

    std::string PreviousLocale;
};

TEST_F(TextToHtmlLatin1Test, PageIsWrittenInTheCodePageWithoutSignature)
{
    ASSERT_EQ(AnsiCodeset(), QStringLiteral("ISO-8859-1"));
    // UTF-8 with its signature; the code page has no 中: the user is asked,
    // and the page is written as UTF-8 on the default answer, not at all on
    // Cancel; never with "?".
    TScriptedDialogs &dialogs = ScriptedDialogs();
    dialogs.Reset();
    dialogs.MessageBoxAnswers = {IDOK};
    // With its signature: a file without one would be read in the code page.
    EXPECT_EQ(PageOf("\xEF\xBB\xBF" "caf\xC3\xA9 \xE4\xB8\xAD\r\n"),
              "\xEF\xBB\xBF" + Page("caf\xC3\xA9 \xE4\xB8\xAD<br>\r\n"));
    ASSERT_EQ(dialogs.CallsOf("MessageBox").size(), 1u);
    EXPECT_TRUE(dialogs.CallsOf("MessageBox")[0].Text.contains(QStringLiteral("ISO-8859-1")));
    EXPECT_EQ(dialogs.CallsOf("MessageBox")[0].Flags, unsigned(MB_OKCANCEL | MB_ICONWARNING));
    dialogs.MessageBoxAnswers = {IDCANCEL};
    QFile::remove(PathOf("out.html"));
    EXPECT_THROW(PageOf("\xEF\xBB\xBF" "\xE4\xB8\xAD"), EAbort);
    EXPECT_FALSE(QFile::exists(PathOf("out.html")));
    dialogs.Reset();
    // No signature: read in the code page.
    EXPECT_EQ(PageOf("\xE9"), Page("\xE9<br>\r\n"));
}

} // namespace
