// Start-up state of the main window and its close path.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <gtest/gtest.h>

#include "Fixtures.h"

namespace {

using StartupCloseTest = TFormTest;

TEST_F(StartupCloseTest, WindowHasItsCaptionComponentsAndDesignClientArea)
{
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("未命名 - Scrivane"));
    Form->show();
    // The client area has the design size of 742 x 406 once the window is shown.
    EXPECT_EQ(Form->centralWidget()->width(), 742);
    EXPECT_EQ(Form->centralWidget()->height(), 406);
    EXPECT_EQ(Form->StatusBar1->Panels().size(), 2u);
    EXPECT_TRUE(IniFileName.endsWith(QStringLiteral("/Scrivane.ini")));
}

TEST_F(StartupCloseTest, FirstStatusPanelTakesThreeQuartersOfTheBar)
{
    struct Case {
        int width;
        int panel;
    } cases[] = {{742, 556}, {3, 2}, {1, 0}, {1000, 750}};
    for (const Case &c : cases) {
        Form->centralWidget()->resize(c.width, 100);
        // FormResize is called by hand after the resize so that the panel width is recomputed from
        // the new width.
        Form->FormResize(Form.get());
        EXPECT_EQ(Form->StatusBar1->Panels()[0].Width, c.panel) << c.width;
    }
}

TEST_F(StartupCloseTest, CloseWithoutChangesAsksNothing)
{
    // With nothing modified, close succeeds without showing any dialog.
    EXPECT_TRUE(Form->close());
    EXPECT_TRUE(Dialogs.Calls.empty());
}

TEST_F(StartupCloseTest, CancelAtCloseKeepsTheWindowAndTheDocument)
{
    Form->Memo1->SetText(QStringLiteral("unsaved"));
    Dialogs.MessageBoxAnswers = {IDCANCEL};
    // Cancel at the prompt refuses the close and leaves both the text and the modified flag as
    // they were.
    EXPECT_FALSE(Form->close());
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("unsaved"));
    EXPECT_TRUE(Form->Memo1->Modified());
}

// Closing the window commits a word still being composed: the question
// comes after it, so the word is not lost unasked.
TEST_F(StartupCloseTest, ACompositionAtCloseIsAskedAbout)
{
    Form->show();
    Form->activateWindow();
    Form->Memo1->setFocus();
    // A preedit string with no commit string stands for a word still being composed.
    QInputMethodEvent composing(QStringLiteral("nihao"), {});
    QApplication::sendEvent(Form->Memo1, &composing);
    Dialogs.MessageBoxAnswers = {IDCANCEL};
    EXPECT_FALSE(Form->close());
    EXPECT_EQ(Dialogs.CallsOf("MessageBox").size(), 1u);
    // The composed word has become real text that marks the memo modified, and only one prompt was
    // shown.
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("nihao"));
    EXPECT_TRUE(Form->Memo1->Modified());
}

TEST_F(StartupCloseTest, ExitTakesTheSameClosePath)
{
    Form->show();
    Form->Memo1->SetText(QStringLiteral("unsaved"));
    Dialogs.MessageBoxAnswers = {IDCANCEL};
    // Cancel keeps the window visible; the second Exit, answered No, hides it.
    Form->mni_Exit->Click();
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Dialogs.CallsOf("MessageBox").size(), 1u);
    Dialogs.MessageBoxAnswers = {IDNO};
    Form->mni_Exit->Click();
    EXPECT_FALSE(Form->isVisible());
}

TEST_F(StartupCloseTest, UnwritableSettingsDoNotKeepTheUserFromClosing)
{
    // A folder in place of the settings file makes every write fail.
    QFile::remove(IniFileName);
    // A directory at the settings path makes every write to that path fail.
    ASSERT_TRUE(QDir().mkpath(IniFileName));
    Form->Memo1->SetText(QStringLiteral("unsaved"));
    // The error box first, then the unsaved-changes prompt.
    Dialogs.MessageBoxAnswers = {IDOK, IDNO};
    const bool closed = Form->close();
    // The folder is removed before the checks, so a failing assertion cannot leave it behind.
    QDir(IniFileName).removeRecursively();
    EXPECT_TRUE(closed);
    ASSERT_EQ(Dialogs.CallsOf("MessageBox").size(), 2u);
    EXPECT_EQ(Dialogs.CallsOf("MessageBox")[0].Text, QStringLiteral("Unable to write to %1").arg(IniFileName));
}

} // namespace
