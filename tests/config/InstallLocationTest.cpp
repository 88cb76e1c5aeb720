// Where the program keeps its settings and finds its help page, as a portable
// copy in a writable folder and as an installed one in a system folder.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

#include "Fixtures.h"
#include "platform/System.h"

namespace {

// The program runs from the test's folder "bin", beside an empty installed
// data folder "share/scrivane".
class InstallLocationTest : public testing::Test {
protected:
    InstallLocationTest()
    {
        SetExecutableDirectoryForTesting(PathOf("bin"));
        QDir().mkpath(PathOf("bin"));
        QDir().mkpath(PathOf("share/scrivane"));
    }
    ~InstallLocationTest() override { SetExecutableDirectoryForTesting(FSavedDirectory); }
    QString PathOf(const QString &name) const { return Folder.filePath(name); }
    static QString SettingsPath() { return SettingsFilePath("Scrivane", "Scrivane.ini", "ScrivaneHelp.html"); }

    QTemporaryDir Folder;

private:
    QString FSavedDirectory = ExecutableDirectory();
};

TEST_F(InstallLocationTest, APortableCopyKeepsItsSettingsBesideItself)
{
    const TScopedVariable configHome("XDG_CONFIG_HOME", PathOf("config").toUtf8());
    EXPECT_EQ(SettingsPath(), PathOf("bin/Scrivane.ini"));
    WriteBytes(PathOf("bin/ScrivaneHelp.html"), "<html/>");
    WriteBytes(PathOf("share/scrivane/ScrivaneHelp.html"), "<html/>");
    EXPECT_EQ(SettingsPath(), PathOf("bin/Scrivane.ini")) << "the build tree has its help page beside the program";
    EXPECT_FALSE(QFileInfo::exists(PathOf("config")));
}

// An installed copy finds its help page in the installed data folder; its
// settings never land in the program's folder, even one the user may write
// (a prefix in the home folder, or root running a copy in /usr/bin).
TEST_F(InstallLocationTest, AnInstalledCopyKeepsItsSettingsInTheConfigurationFolder)
{
    WriteBytes(PathOf("share/scrivane/ScrivaneHelp.html"), "<html/>");
    const TScopedVariable configHome("XDG_CONFIG_HOME", PathOf("config").toUtf8());
    ASSERT_TRUE(IsWritableDirectory(PathOf("bin")));
    EXPECT_EQ(SettingsPath(), PathOf("config/Scrivane/Scrivane.ini"));
    EXPECT_TRUE(QFileInfo(PathOf("config/Scrivane")).isDir()) << "the folder is made, so the first close can write";
}

// Everything runs as root, who may write into any folder: a folder under a
// regular file stands for one the user cannot write.
TEST_F(InstallLocationTest, AnUnwritableFolderMovesTheSettingsToTheConfigurationFolder)
{
    WriteBytes(PathOf("file"), "x");
    SetExecutableDirectoryForTesting(PathOf("file/bin/"));
    ASSERT_FALSE(IsWritableDirectory(ExecutableDirectory()));

    const TScopedVariable home("HOME", PathOf("home").toUtf8());
    const QString homeConfig = PathOf("home/.config/Scrivane/Scrivane.ini");
    const struct {
        std::optional<QByteArray> ConfigHome;
        QString Expected;
    } cases[] = {
        {PathOf("made").toUtf8(), PathOf("made/Scrivane/Scrivane.ini")},
        {std::nullopt, homeConfig},
        {"", homeConfig},
        {"relative/config", homeConfig},
    };
    for (const auto &c : cases) {
        const TScopedVariable variable("XDG_CONFIG_HOME", c.ConfigHome ? c.ConfigHome->constData() : nullptr);
        const QString path = SettingsPath();
        EXPECT_EQ(path, c.Expected) << c.ConfigHome.value_or("(unset)").constData();
        EXPECT_TRUE(QFileInfo(path).absoluteDir().exists()) << "the folder is made, so the first close can write";
    }
}

TEST_F(InstallLocationTest, TheHelpPageIsFoundBesideTheExecutableOrInTheInstalledDataFolder)
{
    const QString beside = PathOf("bin/ScrivaneHelp.html");
    const QString installed = PathOf("share/scrivane/ScrivaneHelp.html");

    EXPECT_EQ(ProgramFilePath("ScrivaneHelp.html"), beside) << "found nowhere: named beside the executable";
    WriteBytes(installed, "<html/>");
    EXPECT_EQ(ProgramFilePath("ScrivaneHelp.html"), installed);
    WriteBytes(beside, "<html/>");
    EXPECT_EQ(ProgramFilePath("ScrivaneHelp.html"), beside);
}

} // namespace
