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

// Sets an environment variable for one test, or unsets it for a null value.
class TScopedVariable {
public:
    TScopedVariable(const char *name, const char *value)
        : FName(name), FSaved(qgetenv(name)), FWasSet(qEnvironmentVariableIsSet(name))
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~TScopedVariable()
    {
        if (FWasSet)
            qputenv(FName, FSaved);
        else
            qunsetenv(FName);
    }

private:
    const char *FName;
    QByteArray FSaved;
    bool FWasSet;
};

class InstallLocationTest : public testing::Test {
protected:
    QString PathOf(const QString &name) const { return Folder.filePath(name); }
    QTemporaryDir Folder;
};

TEST_F(InstallLocationTest, APortableCopyKeepsItsSettingsBesideItself)
{
    const TScopedVariable configHome("XDG_CONFIG_HOME", PathOf("config").toUtf8());
    EXPECT_EQ(SettingsFilePath(Folder.path() + u'/', "Scrivane", "Scrivane.ini"), PathOf("Scrivane.ini"));
    EXPECT_FALSE(QFileInfo::exists(PathOf("config")));
}

// Everything runs as root, who may write into any folder: a folder under a
// regular file stands for one the user cannot write.
TEST_F(InstallLocationTest, AnUnwritableFolderMovesTheSettingsToTheConfigurationFolder)
{
    WriteBytes(PathOf("file"), "x");
    const QString unwritable = PathOf("file/bin/");
    ASSERT_FALSE(IsWritableDirectory(unwritable));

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
        const QString path = SettingsFilePath(unwritable, "Scrivane", "Scrivane.ini");
        EXPECT_EQ(path, c.Expected) << c.ConfigHome.value_or("(unset)").constData();
        EXPECT_TRUE(QFileInfo(path).absoluteDir().exists()) << "the folder is made, so the first close can write";
    }
}

TEST_F(InstallLocationTest, TheHelpPageIsFoundBesideTheExecutableOrInTheInstalledDataFolder)
{
    const QString saved = ExecutableDirectory();
    SetExecutableDirectoryForTesting(PathOf("bin"));
    QDir().mkpath(PathOf("bin"));
    QDir().mkpath(PathOf("share/scrivane"));
    const QString beside = PathOf("bin/ScrivaneHelp.html");
    const QString installed = PathOf("share/scrivane/ScrivaneHelp.html");

    EXPECT_EQ(ProgramFilePath("ScrivaneHelp.html"), beside) << "found nowhere: named beside the executable";
    WriteBytes(installed, "<html/>");
    EXPECT_EQ(ProgramFilePath("ScrivaneHelp.html"), installed);
    WriteBytes(beside, "<html/>");
    EXPECT_EQ(ProgramFilePath("ScrivaneHelp.html"), beside);

    SetExecutableDirectoryForTesting(saved);
}

} // namespace
