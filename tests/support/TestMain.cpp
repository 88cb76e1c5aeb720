#include <QApplication>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "platform/System.h"
#include "texttools/StringFunctions.h"

namespace {

// Fresh scripted dialogs for every test, and a check that each test used the
// answers it queued.
class TDialogsListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override { ScriptedDialogs().Reset(); }
    void OnTestEnd(const testing::TestInfo &) override
    {
        auto &d = ScriptedDialogs();
        EXPECT_TRUE(d.MessageBoxAnswers.empty() && d.InputAnswers.empty() && d.OpenAnswers.empty() &&
                    d.SaveAnswers.empty() && d.FontAnswers.empty())
            << "a queued dialog answer was not used";
    }
};

} // namespace

int main(int argc, char **argv)
{
    // A test program may have chosen the offscreen platform's screens.
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen:")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::signal(SIGXFSZ, SIG_IGN);
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Scrivane"));
    // The program keeps its settings beside the executable; each test
    // program gets a folder of its own.
    QTemporaryDir executableDirectory;
    SetExecutableDirectoryForTesting(executableDirectory.path());
    SetDialogs(&ScriptedDialogs());
    CreateStringFunction();
    testing::UnitTest::GetInstance()->listeners().Append(new TDialogsListener);
    const int result = RUN_ALL_TESTS();
    FreeStringFunction();
    return result;
}
