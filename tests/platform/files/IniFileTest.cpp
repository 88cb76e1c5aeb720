// The settings file object: reading and writing by the private-profile rules.
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

#include "Fixtures.h"
#include "platform/Exceptions.h"
#include "platform/files/IniFile.h"

namespace {

// Each test gets its own temporary folder, and Path() names settings.ini inside it, so files never
// carry over between tests; QTemporaryDir deletes the folder and its contents when the fixture is
// destroyed.
class IniFileTest : public testing::Test {
protected:
    QString Path() const { return Folder.filePath(QStringLiteral("settings.ini")); }
    QTemporaryDir Folder;
};

// Spells non-ASCII values as the UTF-8 bytes expected in a file.
QByteArray Utf8(const char16_t *text)
{
    return QString::fromUtf16(text).toUtf8();
}

QByteArray Utf16LE(const char16_t *text)
{
    // WriteBom makes the result start with the FF FE signature, so these fixtures are UTF-16 LE
    // files with a signature.
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder.encode(QString::fromUtf16(text));
}

// A null Before means no file exists, while a literal "" gives an empty but non-null array, so the
// "empty file" case writes a zero-length file. Codeset is the code page handed to TIniFile and
// defaults to UTF-8.
struct TWriteCase {
    const char *What;
    QByteArray Before; // null: no file
    QString Section, Ident, Value;
    QByteArray After;
    QString Codeset = QStringLiteral("UTF-8");
};

TEST_F(IniFileTest, WritingChangesOnlyTheEntryConcerned)
{
    // In the ISO-8859-1 case, "宋体" has no code in that page, so the whole file is rewritten as
    // UTF-8 with a signature and the existing byte E9 becomes é's UTF-8 bytes C3 A9. In the GBK
    // case the value fits the code page and is written as CB CE CC E5.
    const TWriteCase cases[] = {
        {"file created", QByteArray(), "Memo", "Size", "10", "[Memo]\r\nSize=10\r\n"},
        {"empty file", "", "Memo", "Size", "10", "[Memo]\r\nSize=10\r\n"},
        {"in place", "[MainForm]\r\nLeft=5\r\nTop=7\r\n", "MainForm", "Top", "9", "[MainForm]\r\nLeft=5\r\nTop=9\r\n"},
        {"names without case, the file's spelling kept", "[mainform]\r\nWidth = 800\r\n", "MainForm", "width", "900",
         "[mainform]\r\nWidth=900\r\n"},
        {"key appended at the end of its section", "[Memo]\r\nFontName=Arial\r\n\r\n[Other]\r\nA=1\r\n", "MEMO", "Size",
         "12", "[Memo]\r\nFontName=Arial\r\nSize=12\r\n\r\n[Other]\r\nA=1\r\n"},
        {"section appended", "; my settings\r\n[Memo]\r\nSize=10\r\n", "Other", "X", "1",
         "; my settings\r\n[Memo]\r\nSize=10\r\n\r\n[Other]\r\nX=1\r\n"},
        {"comments, unknown keys and line ends untouched", "; c\n[MainForm]\n;Left=3\n Unknown = keep me \nLeft=1\n",
         "MainForm", "Left", "2", "; c\n[MainForm]\n;Left=3\n Unknown = keep me \nLeft=2\n"},
        {"a same-named key of another section untouched", "[A]\r\nK=1\r\n[B]\r\nK=2\r\n", "B", "k", "3",
         "[A]\r\nK=1\r\n[B]\r\nK=3\r\n"},
        {"last line without a break", "[Memo]\r\nSize=10", "Memo", "FontName", "Arial",
         "[Memo]\r\nSize=10\r\nFontName=Arial\r\n"},
        {"last line without a break keeps bytes the encoding cannot read", "[Memo]\r\nNote=\xFF\xFE", "Other", "X",
         "1", "[Memo]\r\nNote=\xFF\xFE\r\n\r\n[Other]\r\nX=1\r\n"},
        {"UTF-8 signature kept", "\xEF\xBB\xBF[Memo]\r\nFontName=Arial\r\n", "Memo", "FontName",
         QStringLiteral("宋体"), "\xEF\xBB\xBF[Memo]\r\nFontName=" + Utf8(u"宋体") + "\r\n"},
        {"UTF-16 LE signature kept", Utf16LE(u"[Memo]\r\nSize=10\r\n"), "Memo", "FontName", QStringLiteral("宋体"),
         Utf16LE(u"[Memo]\r\nSize=10\r\nFontName=宋体\r\n")},
        {"value in the code page", "[Memo]\r\nFontName=Arial\r\n", "Memo", "FontName", QStringLiteral("宋体"),
         "[Memo]\r\nFontName=\xCB\xCE\xCC\xE5\r\n", "GBK"},
        {"value outside the code page: UTF-8 with signature", "[Memo]\r\nNote=caf\xE9\r\n", "Memo", "FontName",
         QStringLiteral("宋体"), "\xEF\xBB\xBF[Memo]\r\nNote=" + Utf8(u"café") + "\r\nFontName=" + Utf8(u"宋体") + "\r\n",
         "ISO-8859-1"},
    };
    for (const TWriteCase &c : cases) {
        SCOPED_TRACE(c.What);
        // Without this removal, a case whose Before is null would start from the previous case's
        // file.
        QFile::remove(Path());
        if (!c.Before.isNull())
            WriteBytes(Path(), c.Before);
        TIniFile ini(Path(), c.Codeset);
        ini.WriteString(c.Section, c.Ident, c.Value);
        ini.UpdateFile();
        EXPECT_EQ(ReadBytes(Path()), c.After);
        // A fresh object reads the value back from disk, not from the writer's memory; the "?"
        // default would show a miss.
        EXPECT_EQ(TIniFile(Path(), c.Codeset).ReadString(c.Section, c.Ident, QStringLiteral("?")), c.Value);
    }
}

struct TReadCase {
    const char *What;
    QByteArray Content; // null: no file
    QString Section, Ident;
    QString Expected; // the default is "default"
    QString Codeset = QStringLiteral("UTF-8");
};

TEST_F(IniFileTest, ReadingFindsTheValueOrGivesTheDefault)
{
    // Quotes are stripped as one matching outer pair only: ""x"" reads as "x" with its inner
    // quotes, and an unbalanced opening quote is kept as it is.
    const TReadCase cases[] = {
        {"no file", QByteArray(), "Memo", "Size", "default"},
        {"no section", "[Other]\r\nSize=1\r\n", "Memo", "Size", "default"},
        {"no key", "[Memo]\r\nFontName=A\r\n", "Memo", "Size", "default"},
        {"key of the next section", "[Memo]\r\n[Other]\r\nSize=1\r\n", "Memo", "Size", "default"},
        {"commented out", "[Memo]\r\n;Size=1\r\n", "Memo", "Size", "default"},
        {"names without case", "[mainform]\r\nWidth=800\r\n", "MainForm", "WIDTH", "800"},
        {"blanks around name and value", " [ Memo ] \r\n  Size  =  12 \t\r\n", "Memo", "Size", "12"},
        {"double quotes", "[Memo]\r\nFontName= \"Courier New\" \r\n", "Memo", "FontName", "Courier New"},
        {"single quotes", "[Memo]\r\nFontName='x'\r\n", "Memo", "FontName", "x"},
        {"one pair only", "[Memo]\r\nFontName=\"\"x\"\"\r\n", "Memo", "FontName", "\"x\""},
        {"unbalanced quote", "[Memo]\r\nFontName=\"x\r\n", "Memo", "FontName", "\"x"},
        {"empty value", "[Memo]\r\nFontName=\r\n", "Memo", "FontName", ""},
        {"code page", "[Memo]\r\nFontName=\xCB\xCE\xCC\xE5\r\n", "Memo", "FontName", QStringLiteral("宋体"), "GBK"},
        {"UTF-16 LE", Utf16LE(u"[Memo]\r\nFontName=宋体\r\n"), "Memo", "FontName", QStringLiteral("宋体")},
    };
    for (const TReadCase &c : cases) {
        SCOPED_TRACE(c.What);
        QFile::remove(Path());
        if (!c.Content.isNull())
            WriteBytes(Path(), c.Content);
        EXPECT_EQ(TIniFile(Path(), c.Codeset).ReadString(c.Section, c.Ident, QStringLiteral("default")), c.Expected);
    }
}

TEST_F(IniFileTest, AtMost2047CharactersOfAValueAreRead)
{
    // 3000 characters are longer than the 2047 that can be read back.
    const QString value(3000, u'x');
    TIniFile ini(Path());
    ini.WriteString(QStringLiteral("Memo"), QStringLiteral("FontName"), value);
    ini.UpdateFile();
    // The file holds the full value; only reading is limited.
    EXPECT_EQ(ReadBytes(Path()), "[Memo]\r\nFontName=" + value.toLatin1() + "\r\n");
    // This read goes through the same object after UpdateFile and still gets only the first 2047
    // characters.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Memo"), QStringLiteral("FontName"), QString()), value.left(2047));
}

TEST_F(IniFileTest, IntegersAreDecimalOrHexadecimalAndAnythingElseIsTheDefault)
{
    // 0x, 0X and $ mark hexadecimal, and quotes are stripped before parsing. Bare prefixes,
    // trailing letters, fractions and values beyond 32-bit int (2147483648, 0x100000000) give the
    // default -1, while -2147483648 is still in range.
    const struct {
        const char *Value;
        int Expected;
    } cases[] = {
        {"12", 12},       {"-12", -12},     {"+7", 7},           {"0x1F4", 500},       {"0X1f4", 500},
        {"$1F4", 500},    {"\"42\"", 42},   {"0x", -1},          {"$", -1},            {"abc", -1},
        {"12abc", -1},    {"1.5", -1},      {"", -1},            {"2147483647", 2147483647},
        {"2147483648", -1}, {"-2147483648", std::numeric_limits<int>::min()}, {"0x100000000", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Value);
        WriteBytes(Path(), QByteArray("[Memo]\r\nSize=") + c.Value + "\r\n");
        EXPECT_EQ(TIniFile(Path()).ReadInteger(QStringLiteral("Memo"), QStringLiteral("Size"), -1), c.Expected);
    }
}

TEST_F(IniFileTest, BooleansAreIntegersAndNonZeroIsTrue)
{
    // Any integer other than 0 reads as true; text that is not an integer, including an empty
    // value, gives the default unchanged.
    const struct {
        const char *Value;
        bool Default;
        bool Expected;
    } cases[] = {{"1", false, true}, {"2", false, true}, {"-1", false, true}, {"0", true, false},
                 {"abc", true, true}, {"abc", false, false}, {"", true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Value);
        WriteBytes(Path(), QByteArray("[Other]\r\nOn=") + c.Value + "\r\n");
        EXPECT_EQ(TIniFile(Path()).ReadBool(QStringLiteral("Other"), QStringLiteral("On"), c.Default), c.Expected);
    }
    // The file still holds the last case's "On=" line, so WriteBool replaces that entry in place
    // and N is appended after it.
    TIniFile ini(Path());
    ini.WriteBool(QStringLiteral("Other"), QStringLiteral("On"), false);
    ini.WriteInteger(QStringLiteral("Other"), QStringLiteral("N"), -5);
    ini.UpdateFile();
    // false is written as 0, and keys appear in the order they were written.
    EXPECT_EQ(ReadBytes(Path()), "[Other]\r\nOn=0\r\nN=-5\r\n");
}

// Several writes reach the file together, in one replace of it: nothing
// before UpdateFile, everything after it.
TEST_F(IniFileTest, WritesReachTheFileTogetherAtUpdateFile)
{
    WriteBytes(Path(), "; kept\r\n[MainForm]\r\nLeft=1\r\n");
    TIniFile ini(Path());
    ini.WriteInteger(QStringLiteral("MainForm"), QStringLiteral("Left"), 2);
    ini.WriteInteger(QStringLiteral("MainForm"), QStringLiteral("Top"), 3);
    ini.WriteString(QStringLiteral("Memo"), QStringLiteral("FontName"), QStringLiteral("Arial"));
    // A pending write is visible to reads on the same object before it reaches the file.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("MainForm"), QStringLiteral("Top"), 0), 3);
    // The file on disk is still untouched here.
    EXPECT_EQ(ReadBytes(Path()), "; kept\r\n[MainForm]\r\nLeft=1\r\n");
    ini.UpdateFile();
    // One UpdateFile applies all three writes: Left is replaced, Top is appended to its section,
    // and the new section follows a blank line.
    EXPECT_EQ(ReadBytes(Path()), "; kept\r\n[MainForm]\r\nLeft=2\r\nTop=3\r\n\r\n[Memo]\r\nFontName=Arial\r\n");
}

TEST_F(IniFileTest, AFailedWriteRaisesAndLeavesTheFileAsItWas)
{
    // A regular file where the folder should be, and a folder where the file
    // should be.
    WriteBytes(Folder.filePath(QStringLiteral("plain")), "x");
    // The first path cannot be written because its parent is a regular file; the second is itself
    // a folder, so it cannot be replaced by a file.
    ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("folder.ini")));
    for (const QString &path : {Folder.filePath(QStringLiteral("plain/settings.ini")),
                                Folder.filePath(QStringLiteral("folder.ini"))}) {
        SCOPED_TRACE(path.toStdString());
        // Reaching ADD_FAILURE means UpdateFile returned normally; only EIniFileException is
        // caught, so any other exception type fails the test.
        try {
            TIniFile ini(path);
            ini.WriteInteger(QStringLiteral("MainForm"), QStringLiteral("Left"), 1);
            ini.UpdateFile();
            ADD_FAILURE() << "no error raised";
        } catch (const EIniFileException &e) {
            // The message names the exact path that was given.
            EXPECT_EQ(e.Message(), QStringLiteral("Unable to write to %1").arg(path));
        }
        // The default 7 shows that nothing readable was left at the path.
        EXPECT_EQ(TIniFile(path).ReadInteger(QStringLiteral("MainForm"), QStringLiteral("Left"), 7), 7);
    }
    // The regular file in the way is left byte for byte as it was.
    EXPECT_EQ(ReadBytes(Folder.filePath(QStringLiteral("plain"))), "x");
}

} // namespace
