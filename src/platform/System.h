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

// The directory of the running executable, ending in a path separator.
QString ExecutableDirectory();
// Tests run the program's code from their own folders.
void SetExecutableDirectoryForTesting(const QString &directory);
