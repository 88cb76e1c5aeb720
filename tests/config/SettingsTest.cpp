// The settings the main window keeps between runs: placement, editor font and
// the two view switches.
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>
#include <limits>

#include "../app/ShellTest.h"
#include "platform/files/IniFile.h"

namespace {

using SettingsTest = TShellTest;

struct TPlacement {
    // Fields are in the order the file stores them: Left, Top, Height, Width.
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

QByteArray PlacementFile(const TPlacement &p)
{
    // The key "width" is lowercase because that is how a fresh close writes it, and the full-file
    // comparisons rely on this.
    return QStringLiteral("[MainForm]\r\nLeft=%1\r\nTop=%2\r\nHeight=%3\r\nwidth=%4\r\n")
        .arg(p.Left)
        .arg(p.Top)
        .arg(p.Height)
        .arg(p.Width)
        .toUtf8();
}

// The whole file a close writes: sections separated by a blank line, with CRLF line ends
// throughout.
QByteArray SettingsFile(const TPlacement &p, const char16_t *fontName, int size, bool statusBar, bool wordWrap)
{
    const QString rest = QStringLiteral("\r\n[Memo]\r\nFontName=%1\r\nSize=%2\r\n\r\n"
                                        "[Other]\r\nStatueBarChecked=%3\r\nWordWrapChecked=%4\r\n")
                             .arg(QString::fromUtf16(fontName))
                             .arg(size)
                             .arg(int(statusBar))
                             .arg(int(wordWrap));
    return PlacementFile(p) + rest.toUtf8();
}

TEST_F(SettingsTest, FirstRunCentresTheWindowAndCloseWritesEveryKey)
{
    // With no settings file the window is centred, with the default font, wrap on and the bar off.
    EXPECT_EQ(Form->Position(), poDesktopCenter);
    EXPECT_EQ(Form->Memo1->Font().Name, QStringLiteral("宋体"));
    EXPECT_EQ(Form->Memo1->Font().Size, 10);
    EXPECT_TRUE(Form->mni_WordWrap->Checked());
    EXPECT_FALSE(Form->mni_StatusBar->Checked());
    Form->show();
    const QRect frame = Form->frameGeometry();
    // Up to 2 pixels off centre is allowed for rounding.
    EXPECT_LE((frame.center() - QGuiApplication::primaryScreen()->availableGeometry().center()).manhattanLength(), 2);
    EXPECT_EQ(Form->centralWidget()->size(), QSize(742, 406));
    const TPlacement placement = PlacementOf(*Form);
    ASSERT_TRUE(Form->close());
    EXPECT_EQ(ReadBytes(IniFileName), SettingsFile(placement, u"宋体", 10, false, true));
}

TEST_F(SettingsTest, TheNextStartRestoresWhatTheCloseStored)
{
    Form->show();
    // Wrap goes off first so that the status bar item is enabled before it is clicked.
    Form->mni_WordWrap->Click();
    Form->mni_StatusBar->Click();
    // A face name that does not exist is still stored as given.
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
    // A stored placement replaces centring with the designed position.
    EXPECT_EQ(Form->Position(), poDesigned);
    EXPECT_EQ(PlacementOf(*Form), placement);
    EXPECT_EQ(Form->Memo1->Font().Name, QStringLiteral("No Such Face"));
    EXPECT_EQ(Form->Memo1->Font().Size, 14);
    EXPECT_FALSE(Form->Memo1->WordWrap());
    EXPECT_TRUE(Form->StatusBar1->isVisible());
}

TEST_F(SettingsTest, AnEmptyFileGivesTheDefaultPlacementNotCentred)
{
    // An empty file is enough to skip centring; the missing keys give 0,0 and 1000 x 500.
    RestartWithSettings("");
    Form->show();
    EXPECT_EQ(Form->Position(), poDesigned);
    EXPECT_EQ(PlacementOf(*Form), (TPlacement{0, 0, 500, 1000}));
}

TEST_F(SettingsTest, UnparsableValuesReadAsTheirDefaults)
{
    // Each value that cannot be parsed reads as its default: size 10, wrap on, height 500 and
    // width 1000.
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
    // The comment line and the capitalised Width key survive the close; only the value changes,
    // and the next section follows a blank line.
    RestartWithSettings("; placement\r\n[MainForm]\r\nLeft=10\r\nTop=20\r\nHeight=300\r\nWidth=800\r\n");
    Form->show();
    EXPECT_EQ(Form->Width(), 800);
    Form->SetWidth(820);
    ASSERT_TRUE(Form->close());
    EXPECT_TRUE(ReadBytes(IniFileName)
                    .startsWith("; placement\r\n[MainForm]\r\nLeft=10\r\nTop=20\r\nHeight=300\r\nWidth=820\r\n\r\n[Memo]"));
}

TEST_F(SettingsTest, AMaximisedCloseKeepsTheStoredLeftEdgeInTheFile)
{
    RestartWithSettings("[MainForm]\r\nLeft=33\r\nTop=44\r\nHeight=300\r\nwidth=400\r\n");
    Form->show();
    Form->showMaximized();
    QApplication::processEvents();
    ASSERT_EQ(Form->WindowState(), wsMaximized);
    const TPlacement maximised = PlacementOf(*Form);
    ASSERT_TRUE(Form->close());
    // After a maximised close, Top and the size are the maximised ones, but Left stays at the
    // stored 33.
    EXPECT_TRUE(ReadBytes(IniFileName)
                    .startsWith(QStringLiteral("[MainForm]\r\nLeft=33\r\nTop=%1\r\nHeight=%2\r\nwidth=%3\r\n")
                                    .arg(maximised.Top)
                                    .arg(maximised.Height)
                                    .arg(maximised.Width)
                                    .toUtf8()));

    // The stored left edge would push a screen-wide window off the screen:
    // it starts at the screen's left edge instead.
    Restart();
    Form->show();
    EXPECT_EQ(Form->WindowState(), wsNormal);
    EXPECT_EQ(PlacementOf(*Form), (TPlacement{0, maximised.Top, maximised.Height, maximised.Width}));
}

// Two screens side by side: 1280 x 1024 at 0,0 (primary) and 1024 x 768 at
// 1280,0. The close stores what was shown.
TEST_F(SettingsTest, TheWindowStartsFullyOnAScreen)
{
    // Values at the top of the int range must not overflow; they end up filling the primary
    // screen.
    constexpr int greatest = std::numeric_limits<int>::max();
    const struct {
        const char *What;
        TPlacement Stored, Shown;
    } cases[] = {
        {"on the second screen: kept", {1400, 100, 500, 600}, {1400, 100, 500, 600}},
        {"closed maximised", {300, 0, 1024, 1280}, {0, 0, 1024, 1280}},
        {"past the bottom right corner", {1000, 900, 400, 500}, {780, 624, 400, 500}},
        {"on no screen: on the primary one", {-5000, -5000, 400, 300}, {0, 0, 400, 300}},
        {"mostly on the second screen", {1200, 100, 400, 600}, {1280, 100, 400, 600}},
        {"larger than its screen", {1500, 0, 1000, 1200}, {1280, 0, 768, 1024}},
        {"the largest values", {greatest, greatest, greatest, greatest}, {0, 0, 1024, 1280}},
    };
    // Past the corner: 1280 - 500 = 780 and 1024 - 400 = 624. Mostly on the second screen: 80
    // pixels fall on the first and 520 on the second, so the window moves to x = 1280. A window
    // too large for its screen shrinks to 1024 x 768 at that screen's origin.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        RestartWithSettings(PlacementFile(c.Stored));
        Form->show();
        EXPECT_EQ(PlacementOf(*Form), c.Shown);
        ASSERT_TRUE(Form->close());
        // The close writes the corrected placement, not the one that was read.
        EXPECT_TRUE(ReadBytes(IniFileName).startsWith(PlacementFile(c.Shown)));
    }
}

// A window smaller than its minimum size, which grows when the menu bar
// wraps, in the screen's bottom right corner.
TEST_F(SettingsTest, ATinyWindowInTheCornerStartsOnTheScreen)
{
    // A 1 x 1 window at 1270,1020 lies within ten pixels of the primary screen's bottom right
    // corner.
    RestartWithSettings(PlacementFile({1270, 1020, 1, 1}));
    Form->show();
    const QRect frame = Form->frameGeometry();
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
}

// The Font dialog offers 1 to 512 points; a size of 100000 would draw
// nothing but boxes.
TEST_F(SettingsTest, AFontSizeBeyondWhatTheFontDialogOffersIsShownAndStoredAsTheNearestItOffers)
{
    const struct {
        const char *Stored;
        int Shown;
    } cases[] = {{"100000", 512}, {"513", 512}, {"512", 512}, {"1", 1}, {"0", 1}, {"-12", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Stored);
        RestartWithSettings(QByteArray("[Memo]\r\nSize=") + c.Stored + "\r\n");
        EXPECT_EQ(Form->Memo1->Font().Size, c.Shown);
        ASSERT_TRUE(Form->close());
        // The key is read back as a string, so the comparison is with the clamped number exactly
        // as written.
        EXPECT_EQ(TIniFile(IniFileName).ReadString("Memo", "Size", QString()), QString::number(c.Shown));
    }
}

TEST_F(SettingsTest, ACancelledCloseHasStillWrittenTheSettings)
{
    Form->Memo1->SetText(QStringLiteral("unsaved"));
    Form->mni_WordWrap->Click();
    Dialogs.MessageBoxAnswers = {IDCANCEL};
    EXPECT_FALSE(Form->close());
    // The settings are written before the prompt, so a cancelled close has already stored wrap
    // off.
    EXPECT_TRUE(ReadBytes(IniFileName).endsWith("WordWrapChecked=0\r\n"));
}

TEST_F(SettingsTest, AnUnwritableFileIsReportedAndTheCloseGoesOn)
{
    // The executable's folder and the user's configuration folder lie under
    // a regular file: nothing can be written.
    WriteBytes(PathOf(QStringLiteral("plain")), "x");
    SetExecutableDirectoryForTesting(PathOf(QStringLiteral("plain")));
    const QByteArray savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    // The configuration folder also lies under the file, so no location can be written.
    qputenv("XDG_CONFIG_HOME", PathOf(QStringLiteral("plain/config")).toUtf8());
    Restart();
    // The variable is restored right after Restart, so the change reaches only the new form's
    // start.
    qputenv("XDG_CONFIG_HOME", savedConfigHome);
    // No file could be read, so the window starts centred.
    EXPECT_EQ(Form->Position(), poDesktopCenter);
    EXPECT_TRUE(Form->close());
    ASSERT_EQ(Dialogs.CallsOf("MessageBox").size(), 1u);
    EXPECT_EQ(Dialogs.CallsOf("MessageBox")[0].Text, QStringLiteral("Unable to write to %1").arg(IniFileName));
    // The error is shown with an error icon and only an OK button.
    EXPECT_EQ(Dialogs.CallsOf("MessageBox")[0].Flags, unsigned(MB_ICONERROR | MB_OK));
}

} // namespace
