// The settings the main window keeps between runs: placement, editor font and
// the two view switches.
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include "../app/ShellTest.h"

namespace {

using SettingsTest = TShellTest;

struct TPlacement {
    int Left, Top, Height, Width;
    bool operator==(const TPlacement &) const = default;
};

TPlacement PlacementOf(const TForm &form)
{
    return {form.Left(), form.Top(), form.Height(), form.Width()};
}

std::ostream &operator<<(std::ostream &out, const TPlacement &p)
{
    return out << p.Left << "," << p.Top << " " << p.Width << "x" << p.Height;
}

QByteArray SettingsFile(const TPlacement &p, const char16_t *fontName, int size, bool statusBar, bool wordWrap)
{
    return QStringLiteral("[MainForm]\r\nLeft=%1\r\nTop=%2\r\nHeight=%3\r\nwidth=%4\r\n\r\n"
                          "[Memo]\r\nFontName=%5\r\nSize=%6\r\n\r\n"
                          "[Other]\r\nStatueBarChecked=%7\r\nWordWrapChecked=%8\r\n")
        .arg(p.Left)
        .arg(p.Top)
        .arg(p.Height)
        .arg(p.Width)
        .arg(QString::fromUtf16(fontName))
        .arg(size)
        .arg(int(statusBar))
        .arg(int(wordWrap))
        .toUtf8();
}

TEST_F(SettingsTest, FirstRunCentresTheWindowAndCloseWritesEveryKey)
{
    EXPECT_EQ(Form->Position(), poDesktopCenter);
    EXPECT_EQ(Form->Memo1->Font().Name, QStringLiteral("宋体"));
    EXPECT_EQ(Form->Memo1->Font().Size, 10);
    EXPECT_TRUE(Form->mni_WordWrap->Checked());
    EXPECT_FALSE(Form->mni_StatusBar->Checked());
    Form->show();
    const QRect frame = Form->frameGeometry();
    EXPECT_LE((frame.center() - QGuiApplication::primaryScreen()->availableGeometry().center()).manhattanLength(), 2);
    EXPECT_EQ(Form->centralWidget()->size(), QSize(742, 406));
    const TPlacement placement = PlacementOf(*Form);
    ASSERT_TRUE(Form->close());
    EXPECT_EQ(ReadBytes(IniFileName), SettingsFile(placement, u"宋体", 10, false, true));
}

TEST_F(SettingsTest, TheNextStartRestoresWhatTheCloseStored)
{
    Form->show();
    Form->mni_WordWrap->Click();
    Form->mni_StatusBar->Click();
    Dialogs.FontAnswers = {[](TFont &font) {
        font.Name = QStringLiteral("No Such Face");
        font.Size = 14;
        return true;
    }};
    Form->mni_Font->Click();
    Form->SetLeft(40);
    Form->SetTop(30);
    Form->SetWidth(640);
    Form->SetHeight(480);
    const TPlacement placement = PlacementOf(*Form);
    EXPECT_EQ(placement, (TPlacement{40, 30, 480, 640}));
    ASSERT_TRUE(Form->close());
    EXPECT_EQ(ReadBytes(IniFileName), SettingsFile(placement, u"No Such Face", 14, true, false));

    Restart();
    Form->show();
    EXPECT_EQ(Form->Position(), poDesigned);
    EXPECT_EQ(PlacementOf(*Form), placement);
    EXPECT_EQ(Form->Memo1->Font().Name, QStringLiteral("No Such Face"));
    EXPECT_EQ(Form->Memo1->Font().Size, 14);
    EXPECT_FALSE(Form->Memo1->WordWrap());
    EXPECT_TRUE(Form->StatusBar1->isVisible());
}

TEST_F(SettingsTest, AnEmptyFileGivesTheDefaultPlacementNotCentred)
{
    RestartWithSettings("");
    Form->show();
    EXPECT_EQ(Form->Position(), poDesigned);
    EXPECT_EQ(PlacementOf(*Form), (TPlacement{0, 0, 500, 1000}));
}

TEST_F(SettingsTest, UnparsableValuesReadAsTheirDefaults)
{
    RestartWithSettings("[MainForm]\r\nHeight=0x1F4\r\nWidth=abc\r\n[Memo]\r\nSize=abc\r\n"
                        "[Other]\r\nStatueBarChecked=2\r\nWordWrapChecked=abc\r\n");
    EXPECT_EQ(Form->Memo1->Font().Size, 10);
    EXPECT_TRUE(Form->mni_WordWrap->Checked());
    // Word wrap on clears the status bar's tick whatever the file says.
    EXPECT_FALSE(Form->mni_StatusBar->Checked());
    Form->show();
    EXPECT_EQ(Form->Height(), 500);
    EXPECT_EQ(Form->Width(), 1000);
}

TEST_F(SettingsTest, AHandWrittenWidthEntryIsReadAndWrittenBack)
{
    RestartWithSettings("; placement\r\n[MainForm]\r\nLeft=10\r\nTop=20\r\nHeight=300\r\nWidth=800\r\n");
    Form->show();
    EXPECT_EQ(Form->Width(), 800);
    Form->SetWidth(820);
    ASSERT_TRUE(Form->close());
    EXPECT_TRUE(ReadBytes(IniFileName)
                    .startsWith("; placement\r\n[MainForm]\r\nLeft=10\r\nTop=20\r\nHeight=300\r\nWidth=820\r\n\r\n[Memo]"));
}

TEST_F(SettingsTest, AMaximisedCloseKeepsTheStoredLeftEdge)
{
    RestartWithSettings("[MainForm]\r\nLeft=33\r\nTop=44\r\nHeight=300\r\nwidth=400\r\n");
    Form->show();
    Form->showMaximized();
    QApplication::processEvents();
    ASSERT_EQ(Form->WindowState(), wsMaximized);
    const TPlacement maximised = PlacementOf(*Form);
    ASSERT_TRUE(Form->close());
    EXPECT_TRUE(ReadBytes(IniFileName)
                    .startsWith(QStringLiteral("[MainForm]\r\nLeft=33\r\nTop=%1\r\nHeight=%2\r\nwidth=%3\r\n")
                                    .arg(maximised.Top)
                                    .arg(maximised.Height)
                                    .arg(maximised.Width)
                                    .toUtf8()));

    Restart();
    Form->show();
    EXPECT_EQ(Form->WindowState(), wsNormal);
    EXPECT_EQ(PlacementOf(*Form), (TPlacement{33, maximised.Top, maximised.Height, maximised.Width}));
}

TEST_F(SettingsTest, ACancelledCloseHasStillWrittenTheSettings)
{
    Form->Memo1->SetText(QStringLiteral("unsaved"));
    Form->mni_WordWrap->Click();
    Dialogs.MessageBoxAnswers = {IDCANCEL};
    EXPECT_FALSE(Form->close());
    EXPECT_TRUE(ReadBytes(IniFileName).endsWith("WordWrapChecked=0\r\n"));
}

TEST_F(SettingsTest, AnUnwritableFileIsReportedAndTheCloseGoesOn)
{
    // The executable's folder and the user's configuration folder lie under
    // a regular file: nothing can be written.
    WriteBytes(PathOf(QStringLiteral("plain")), "x");
    SetExecutableDirectoryForTesting(PathOf(QStringLiteral("plain")));
    const QByteArray savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", PathOf(QStringLiteral("plain/config")).toUtf8());
    Restart();
    qputenv("XDG_CONFIG_HOME", savedConfigHome);
    EXPECT_EQ(Form->Position(), poDesktopCenter);
    EXPECT_TRUE(Form->close());
    ASSERT_EQ(Dialogs.CallsOf("MessageBox").size(), 1u);
    EXPECT_EQ(Dialogs.CallsOf("MessageBox")[0].Text, QStringLiteral("Unable to write to %1").arg(IniFileName));
    EXPECT_EQ(Dialogs.CallsOf("MessageBox")[0].Flags, unsigned(MB_ICONERROR | MB_OK));
}

} // namespace
