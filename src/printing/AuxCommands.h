#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <functional>

// The text Time/Date inserts: the pattern "hh:mm yyyy/m/dd" (24-hour clock,
// month without a leading zero) with the locale's time and date separators
// in place of ":" and "/".
QString TimeDateText(const QDateTime &moment, const QLocale &locale);

// The About box's lines under the program's name: its version and a credit
// line, in the interface language.
QString AboutText();

// Where Time/Date reads the local time and the user's locale; tests install
// fixed ones.
extern std::function<QDateTime()> TimeDateClock;
extern std::function<QLocale()> TimeDateLocale;

// The help page shipped beside the executable.
extern const QString HelpPageName;
