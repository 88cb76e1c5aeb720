// The progress window of long commands: when it shows, what cancels, and
// that a cancel unwinds silently.
#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "ScriptedProgress.h"
#include "platform/Dispatch.h"
#include "platform/Translations.h"
#include "platform/progress/Progress.h"

namespace {

// With no TProgress alive, Step has no command to report to, so it must neither throw nor open a
// window, whatever the scripted progress was built with.
TEST(ProgressTest, StepsOutsideAnyCommandDoNothing)
{
    TScriptedProgress progress(1);
    EXPECT_NO_THROW(TProgress::Step(1, 2));
    EXPECT_TRUE(progress.Titles.isEmpty());
}

TEST(ProgressTest, TheWindowWaitsForTheDelay)
{
    TScriptedProgress progress;
    TProgress::TSettings slow = TProgress::Settings();
    // An hour is far longer than the loop takes, so none of the thousand steps reaches the delay
    // and Titles stays empty.
    slow.Delay = std::chrono::hours(1);
    TProgress::SetSettings(slow);
    const TProgress command(QStringLiteral("slow"));
    for (int i = 0; i < 1000; ++i)
        TProgress::Step(i, 1000);
    EXPECT_TRUE(progress.Titles.isEmpty());
}

TEST(ProgressTest, TheInnermostCommandOwnsTheWindowUntilItEnds)
{
    TScriptedProgress progress;
    const TProgress outer(QStringLiteral("outer"));
    {
        const TProgress inner(QStringLiteral("inner"));
        TProgress::Step(1, 2);
        // Only the inner command's window is open while both commands are alive.
        EXPECT_EQ(progress.OpenWindows, 1);
    }
    // Ending the inner command closes its window rather than handing it to the outer one; the next
    // step under the outer opens a fresh window, so Titles records inner, then outer.
    EXPECT_EQ(progress.OpenWindows, 0);
    TProgress::Step(1, 2);
    EXPECT_EQ(progress.Titles, (QStringList{QStringLiteral("inner"), QStringLiteral("outer")}));
}

TEST(ProgressTest, ACancelIsASilentAbortOfTheGuardedCommand)
{
    TScriptedProgress progress(2);
    ScriptedDialogs().Reset();
    int steps = 0;
    // The loop only ends through the cancel raised inside Step: Step(0, 10) runs, steps becomes 1,
    // and Step(1, 10) cancels, so RunGuarded returns false with steps at 1.
    EXPECT_FALSE(RunGuarded([&] {
        for (;; ++steps)
            TProgress::Step(steps, 10);
    }));
    EXPECT_EQ(steps, 1);
    // The cancel is silent: the guard reports it through no dialog.
    EXPECT_TRUE(ScriptedDialogs().Calls.empty());
    EXPECT_EQ(progress.Titles, QStringList{InInterfaceLanguage(QStringLiteral("正在处理文本…"), QStringLiteral("Working on the text…"))});
}

// The program's own window: Escape, the Cancel button and closing it cancel.
TEST(ProgressTest, EscapeCancelAndCloseCancelTheWindow)
{
    // Each of the three ways is tried on a new window.
    const std::function<void(QWidget *)> cancels[] = {
        [](QWidget *window) { QTest::keyClick(window, Qt::Key_Escape); },
        [](QWidget *window) {
            // Every button in the window is clicked, the Cancel button among them.
            for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
                button->click();
        },
        [](QWidget *window) { window->close(); },
    };
    for (const auto &cancel : cancels) {
        const auto window = TProgress::Settings().MakeWindow();
        window->Show(QStringLiteral("Opening a.txt…"));
        QWidget *shown = QApplication::activeModalWidget();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible());
        // Update returns false until a cancel, and true afterwards.
        EXPECT_FALSE(window->Update(0.25));
        cancel(shown);
        EXPECT_TRUE(window->Update(0.5));
    }
    // Each window is gone once its loop pass ends, so no modal widget is left.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
