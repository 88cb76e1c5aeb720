/*
 * Maps the POSIX environment onto Windows notions: locale variables to Windows language
 * identifiers through a name table, identifiers to legacy code pages through a primary-language
 * table with special cases, and the LC_CTYPE codeset to the ANSI code page. It also locates the
 * program's folders: the executable directory, which a file-scope string can override, the XDG
 * configuration folder, and the installed data folder at ../share/scrivane/. Together these decide
 * where shipped files and settings are looked up.
 */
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

// Empty means no override; once set, it always ends in '/' and replaces the real directory.
QString ExecutableDirectoryOverride;

const QHash<QString, unsigned short> &LanguageIds()
{
    // Keys are a language with a territory, or a bare language that catches any territory not
    // listed; the table is built once, on first use.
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
        {"bg", 1026}, {"be", 1059}, {"mk", 1071}, {"kk", 1087}, {"sr", 3098}, {"hr", 1050}, {"sk", 1051},
        {"sl", 1060}, {"ro", 1048}, {"sq", 1052}, {"et", 1061}, {"lv", 1062}, {"lt", 1063}, {"fa", 1065},
        {"ur", 1056}, {"az", 1068},
    };
    return ids;
}

// Code pages by primary language (the low ten bits of a language identifier).
const QHash<unsigned short, QString> &LegacyCodesets()
{
    static const QHash<unsigned short, QString> codesets = {
        {0x11, "CP932"},  {0x12, "CP949"},  {0x1E, "CP874"},  {0x2A, "CP1258"}, {0x08, "CP1253"},
        {0x0D, "CP1255"}, {0x01, "CP1256"}, {0x29, "CP1256"}, {0x20, "CP1256"}, {0x25, "CP1257"},
        {0x26, "CP1257"}, {0x27, "CP1257"}, {0x1F, "CP1254"}, {0x2C, "CP1254"}, {0x19, "CP1251"},
        {0x22, "CP1251"}, {0x23, "CP1251"}, {0x02, "CP1251"}, {0x2F, "CP1251"}, {0x3F, "CP1251"},
        {0x05, "CP1250"}, {0x15, "CP1250"}, {0x0E, "CP1250"}, {0x1B, "CP1250"}, {0x24, "CP1250"},
        {0x18, "CP1250"}, {0x1C, "CP1250"},
    };
    return codesets;
}

} // namespace

QString LegacyCodesetOfLanguage(unsigned short languageId)
{
    // For example 2052 is 0x804: primary 4, sublanguage 2, so GB18030; 1028 is 0x404, sublanguage
    // 1, so BIG5-HKSCS.
    const unsigned short primary = languageId & 0x3FF;
    const unsigned short sublanguage = languageId >> 10;
    switch (primary) {
    case 0x04: // Chinese: the PRC and Singapore write simplified, the others traditional, read as
               // Big5-HKSCS, which holds Big5 and the Hong Kong characters besides
        return sublanguage == 2 || sublanguage == 4 ? QStringLiteral("GB18030") : QStringLiteral("BIG5-HKSCS");
    case 0x1A: { // Croatian, Serbian and Bosnian: Cyrillic or Latin letters by sublanguage
        const bool cyrillic = QList<unsigned short>{3, 7, 8, 10, 12}.contains(sublanguage);
        return cyrillic ? QStringLiteral("CP1251") : QStringLiteral("CP1250");
    }
    // Languages in neither the switch nor the table fall back to CP1252.
    default: return LegacyCodesets().value(primary, QStringLiteral("CP1252"));
    }
}

QString LegacyCodeset()
{
    return LegacyCodesetOfLanguage(GetUserDefaultUILanguage());
}

unsigned short LanguageIdOfLocale(const QString &localeName)
{
    // "zh_CN.UTF-8@variant" -> "zh_CN"
    QString name = localeName.section(u'.', 0, 0).section(u'@', 0, 0);
    // Hyphenated tags such as "de-AT" are matched in the table's underscore form.
    name.replace(u'-', u'_');
    const auto &ids = LanguageIds();
    if (auto it = ids.find(name); it != ids.end())
        return *it;
    // An unlisted territory falls back to its language: "de_LU" misses, then "de" gives 1031.
    if (auto it = ids.find(name.section(u'_', 0, 0)); it != ids.end())
        return *it;
    return 1033;
}

unsigned short GetUserDefaultUILanguage()
{
    // The first variable that is set and non-empty decides alone, even when its name is unknown:
    // LANGUAGE="xx:fr" gives 1033, not French. An unset variable reads as empty and is skipped.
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
    // glibc reports "ANSI_X3.4-1968" for the C locale; that name, plain "ASCII" and an empty
    // answer all become UTF-8.
    if (name.isEmpty() || name == QLatin1String("ANSI_X3.4-1968") || name == QLatin1String("ASCII"))
        return QStringLiteral("UTF-8");
    return name;
}

QString ExecutableDirectory()
{
    if (!ExecutableDirectoryOverride.isEmpty())
        return ExecutableDirectoryOverride;
    // applicationDirPath has no trailing separator, so one is added before the conversion.
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + u'/');
}

void SetExecutableDirectoryForTesting(const QString &directory)
{
    // The separator is added only when missing, so callers can join file names by plain
    // concatenation.
    ExecutableDirectoryOverride = directory.endsWith(u'/') ? directory : directory + u'/';
}

bool IsWritableDirectory(const QString &directory)
{
    // access checks the real user's permission; a missing directory also gives false.
    return ::access(QFile::encodeName(directory).constData(), W_OK) == 0;
}

QString UserConfigDirectory()
{
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString directory =
        QDir::isAbsolutePath(configHome) ? configHome : QDir::homePath() + QStringLiteral("/.config");
    // Only a missing trailing '/' is added, so "/home/u/cfg/" stays as it is.
    return directory.endsWith(u'/') ? directory : directory + u'/';
}

namespace {

QString InstalledDataPath(const QString &fileName)
{
    // cleanPath folds the "..": with the executable in /usr/bin/, "x.ini" becomes
    // /usr/share/scrivane/x.ini.
    return QDir::cleanPath(ExecutableDirectory() + QStringLiteral("../share/scrivane/") + fileName);
}

} // namespace

QString SettingsFilePath(const QString &folderName, const QString &fileName, const QString &markerFile)
{
    // The two paths are equal only when the marker is missing beside the executable and present in
    // the installed folder; a marker found nowhere counts as not installed.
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
    // When the file exists in both places, the copy beside the executable wins.
    return !QFileInfo::exists(beside) && QFileInfo::exists(installed) ? installed : beside;
}
