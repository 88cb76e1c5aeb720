#include "platform/System.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <unistd.h>

namespace {

QString ExecutableDirectoryOverride;

const QHash<QString, unsigned short> &LanguageIds()
{
    static const QHash<QString, unsigned short> ids = {
        {"zh_CN", 2052}, {"zh_TW", 1028}, {"zh_HK", 3076}, {"zh_SG", 4100}, {"zh_MO", 5124}, {"zh", 2052},
        {"en_US", 1033}, {"en_GB", 2057}, {"en_AU", 3081}, {"en_CA", 4105}, {"en_NZ", 5129}, {"en_IE", 6153},
        {"en", 1033}, {"ja_JP", 1041}, {"ja", 1041}, {"ko_KR", 1042}, {"ko", 1042}, {"de_DE", 1031},
        {"de_AT", 3079}, {"de_CH", 2055}, {"de", 1031}, {"fr_FR", 1036}, {"fr_CA", 3084}, {"fr_BE", 2060},
        {"fr_CH", 4108}, {"fr", 1036}, {"es_ES", 3082}, {"es_MX", 2058}, {"es", 3082}, {"it_IT", 1040},
        {"it", 1040}, {"pt_BR", 1046}, {"pt_PT", 2070}, {"pt", 2070}, {"ru_RU", 1049}, {"ru", 1049},
        {"nl_NL", 1043}, {"nl", 1043}, {"sv_SE", 1053}, {"sv", 1053}, {"pl_PL", 1045}, {"pl", 1045},
        {"tr_TR", 1055}, {"tr", 1055}, {"uk_UA", 1058}, {"uk", 1058}, {"cs_CZ", 1029}, {"cs", 1029},
        {"ar_SA", 1025}, {"ar", 1025}, {"he_IL", 1037}, {"he", 1037}, {"vi_VN", 1066}, {"vi", 1066},
        {"th_TH", 1054}, {"th", 1054}, {"el_GR", 1032}, {"el", 1032}, {"hu_HU", 1038}, {"hu", 1038},
        {"fi_FI", 1035}, {"fi", 1035}, {"da_DK", 1030}, {"da", 1030}, {"nb_NO", 1044}, {"nb", 1044},
    };
    return ids;
}

} // namespace

unsigned short LanguageIdOfLocale(const QString &localeName)
{
    // "zh_CN.UTF-8@variant" -> "zh_CN"
    QString name = localeName.section(u'.', 0, 0).section(u'@', 0, 0);
    name.replace(u'-', u'_');
    const auto &ids = LanguageIds();
    if (auto it = ids.find(name); it != ids.end())
        return *it;
    if (auto it = ids.find(name.section(u'_', 0, 0)); it != ids.end())
        return *it;
    return 1033;
}

unsigned short GetUserDefaultUILanguage()
{
    for (const char *variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        // LANGUAGE may hold a colon-separated list; its first entry counts.
        const QString value = QString::fromLocal8Bit(std::getenv(variable)).section(u':', 0, 0);
        if (!value.isEmpty())
            return LanguageIdOfLocale(value);
    }
    return 1033;
}

QString AnsiCodeset()
{
    const char *codeset = nl_langinfo(CODESET);
    const QString name = QString::fromLatin1(codeset ? codeset : "");
    if (name.isEmpty() || name == QLatin1String("ANSI_X3.4-1968") || name == QLatin1String("ASCII"))
        return QStringLiteral("UTF-8");
    return name;
}

QString ExecutableDirectory()
{
    if (!ExecutableDirectoryOverride.isEmpty())
        return ExecutableDirectoryOverride;
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + u'/');
}

void SetExecutableDirectoryForTesting(const QString &directory)
{
    ExecutableDirectoryOverride = directory.endsWith(u'/') ? directory : directory + u'/';
}

bool IsWritableDirectory(const QString &directory)
{
    return ::access(QFile::encodeName(directory).constData(), W_OK) == 0;
}

QString UserConfigDirectory()
{
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString directory =
        QDir::isAbsolutePath(configHome) ? configHome : QDir::homePath() + QStringLiteral("/.config");
    return directory.endsWith(u'/') ? directory : directory + u'/';
}

namespace {

QString InstalledDataPath(const QString &fileName)
{
    return QDir::cleanPath(ExecutableDirectory() + QStringLiteral("../share/scrivane/") + fileName);
}

} // namespace

QString SettingsFilePath(const QString &folderName, const QString &fileName, const QString &markerFile)
{
    const bool installed = ProgramFilePath(markerFile) == InstalledDataPath(markerFile);
    if (!installed && IsWritableDirectory(ExecutableDirectory()))
        return ExecutableDirectory() + fileName;
    const QString folder = UserConfigDirectory() + folderName;
    // A folder that cannot be made shows up as the settings write error.
    QDir().mkpath(folder);
    return QDir(folder).filePath(fileName);
}

QString ProgramFilePath(const QString &fileName)
{
    const QString beside = ExecutableDirectory() + fileName;
    const QString installed = InstalledDataPath(fileName);
    return !QFileInfo::exists(beside) && QFileInfo::exists(installed) ? installed : beside;
}
