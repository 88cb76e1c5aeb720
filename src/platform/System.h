#pragma once

#include <QString>

// The user's interface language as a Windows language identifier (2052 for
// Simplified Chinese, 1033 for US English, ...), read from the POSIX locale
// variables LANGUAGE, LC_ALL, LC_MESSAGES and LANG in that order. The C and
// POSIX locales, and an unset locale, give 1033.
unsigned short GetUserDefaultUILanguage();
// The identifier of one locale name such as "zh_CN.UTF-8"; 1033 when unknown.
unsigned short LanguageIdOfLocale(const QString &localeName);

// The system's "ANSI code page": the codeset of the LC_CTYPE locale, as an
// iconv name. The C and POSIX locales count as UTF-8.
QString AnsiCodeset();

// The code page a Windows system of the language uses for text without
// signature ("the ANSI code page"), as an iconv name: GB18030 for Simplified
// Chinese, BIG5-HKSCS (a superset of CP950's Big5) for Traditional Chinese,
// CP932 for Japanese, CP1251 for
// Cyrillic languages, CP1252 for Western European ones, and so on.
QString LegacyCodesetOfLanguage(unsigned short languageId);
// The legacy code page of the user's interface language, tried for a file
// that is not UTF-8 when the locale's code page is.
QString LegacyCodeset();

// The directory of the running executable, ending in a path separator.
QString ExecutableDirectory();
// Tests run the program's code from their own folders.
void SetExecutableDirectoryForTesting(const QString &directory);

// Whether files can be created in the directory.
bool IsWritableDirectory(const QString &directory);
// The user's configuration folder, ending in a path separator:
// $XDG_CONFIG_HOME when it is an absolute path, otherwise ~/.config.
QString UserConfigDirectory();
// Where the program keeps its settings file. An installed copy, one whose
// shipped file markerFile is found in the installed data folder (see
// ProgramFilePath), keeps it in folderName under the user's configuration
// folder, which is created when missing. A portable copy or a build tree
// keeps it beside the executable, unless that folder cannot be written: then
// it goes to the configuration folder too.
QString SettingsFilePath(const QString &folderName, const QString &fileName, const QString &markerFile);
// A file shipped with the program: beside the executable (a build tree or a
// portable copy), else in the installed data folder "../share/scrivane/"
// when it is there; a file found in neither place is named beside the
// executable.
QString ProgramFilePath(const QString &fileName);
