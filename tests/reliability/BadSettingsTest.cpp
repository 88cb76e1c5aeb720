// Settings files that are damaged or hostile: the window starts with the
// defaults for what cannot be read, never crashes, and the close still writes
// the settings without destroying what it did not understand.
#include <QGuiApplication>
#include <QScreen>

#include "../app/ShellTest.h"
#include "platform/files/IniFile.h"

namespace {

using BadSettingsTest = TShellTest;

struct TSettingsSeen {
    QString FontName;
    int Size;
    bool WordWrap;
};

TEST_F(BadSettingsTest, UnreadableContentGivesTheDefaults)
{
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(char(i * 7919 % 256));
    struct Case {
        const char *name;
        QByteArray file;
        TSettingsSeen seen;
        QByteArray kept; // the start of the file that the close leaves alone
    } cases[] = {
        {"garbage", "not a settings file\n=\n[[]]]\n[Memo]]=x\nSize\n==12\n", {"宋体", 10, true},
         "not a settings file\n=\n[[]]]\n[Memo]]=x\nSize\n==12\n"},
        {"binary", binary, {"宋体", 10, true}, binary.left(binary.lastIndexOf('\n') + 1)},
        {"a 1 MB value", "[Memo]\r\nFontName=" + QByteArray(1 << 20, 'F') + "\r\nSize=12\r\n",
         {QString(2047, u'F'), 12, true}, "[Memo]\r\n"},
        {"duplicate sections and keys",
         "[Memo]\r\nSize=12\r\nsize=14\r\n[Other]\r\nWordWrapChecked=0\r\n[MEMO]\r\nFontName=Second\r\n",
         {"宋体", 12, false}, "[Memo]\r\nSize=12\r\nsize=14\r\n"},
        {"a section without its closing bracket", "[Memo\r\nSize=12\r\n[Other]\r\nWordWrapChecked=0\r\n",
         {"宋体", 12, false}, "[Memo\r\nSize=12\r\n"},
        {"UTF-16 signature and an odd byte", QByteArray("\xFF\xFE[\0M\0", 6) + '\x01', {"宋体", 10, true}, "\xFF\xFE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RestartWithSettings(c.file);
        EXPECT_EQ(Form->Position(), poDesigned);
        EXPECT_EQ(Form->Memo1->Font().Name, c.seen.FontName);
        EXPECT_EQ(Form->Memo1->Font().Size, c.seen.Size);
        EXPECT_EQ(Form->mni_WordWrap->Checked(), c.seen.WordWrap);
        Dialogs.Reset();
        EXPECT_TRUE(Form->close());
        EXPECT_TRUE(Dialogs.Calls.empty());
        // What the reader did not understand is kept.
        EXPECT_TRUE(ReadBytes(IniFileName).startsWith(c.kept));
        EXPECT_EQ(TIniFile(IniFileName).ReadString("Other", "WordWrapChecked", "none"), c.seen.WordWrap ? "1" : "0");
    }
}

// The window starts fully on the screen with a font the Font dialog offers.
TEST_F(BadSettingsTest, ExtremePlacementAndFontSizeValuesDoNotCrash)
{
    const char *files[] = {
        "[MainForm]\r\nLeft=-2147483648\r\nTop=-2147483648\r\nHeight=-2147483648\r\nWidth=-2147483648\r\n"
        "[Memo]\r\nSize=-2147483648\r\n",
        "[MainForm]\r\nLeft=2147483647\r\nTop=2147483647\r\nHeight=2147483647\r\nWidth=2147483647\r\n"
        "[Memo]\r\nSize=2147483647\r\n",
        "[MainForm]\r\nLeft=99999999999\r\nHeight=0x7FFFFFFF\r\nWidth=$FFFFFFFF\r\n[Memo]\r\nSize=0\r\n",
    };
    for (const char *file : files) {
        SCOPED_TRACE(file);
        RestartWithSettings(file);
        Form->show();
        Form->Memo1->SetText(QStringLiteral("text"));
        QApplication::processEvents();
        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(Form->frameGeometry()));
        EXPECT_GE(Form->Memo1->Font().Size, TFont::MinSize);
        EXPECT_LE(Form->Memo1->Font().Size, TFont::MaxSize);
        Form->Memo1->SetModified(false);
        EXPECT_TRUE(Form->close());
        EXPECT_TRUE(Dialogs.Calls.empty());
    }
}

} // namespace
