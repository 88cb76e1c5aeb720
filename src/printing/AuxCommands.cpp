#include "printing/AuxCommands.h"

#include <QUrl>
#include <algorithm>

#include "app/Scrivane.h"
#include "platform/widgets/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/System.h"
#include "platform/Translations.h"

std::function<QDateTime()> TimeDateClock = [] { return QDateTime::currentDateTime(); };
std::function<QLocale()> TimeDateLocale = [] { return QLocale::system(); };

const QString HelpPageName = QStringLiteral("ScrivaneHelp.html");

namespace {

bool IsFormatField(QChar c)
{
    return c.isLetter() && c.unicode() < 0x80;
}

QString TwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The text after the first field of format made of one of the letters in
// fields, up to the next field: "." in "dd.MM.yy" for the date fields, ":"
// in "a h:mm" for the hour. A separator that is only white space, holds
// letters or a quoted literal ("H 'h' mm"), or ends the format gives
// fallback, the POSIX locale's own.
QString FieldSeparator(const QString &format, QStringView fields, const QString &fallback)
{
    qsizetype i = 0;
    while (i < format.size() && !fields.contains(format[i])) {
        if (format[i] == u'\'') {
            const qsizetype closing = format.indexOf(u'\'', i + 1);
            i = closing < 0 ? format.size() : closing;
        }
        ++i;
    }
    const QChar field = i < format.size() ? format[i] : QChar();
    while (i < format.size() && format[i] == field)
        ++i;
    QString separator;
    for (; i < format.size() && !IsFormatField(format[i]) && format[i] != u'\''; ++i)
        separator += format[i];
    // "d. M. yy" separates by ".", not by ". ".
    separator = separator.trimmed();
    const bool usable = !separator.isEmpty() && i < format.size() && format[i] != u'\'' &&
                        std::none_of(separator.cbegin(), separator.cend(), [](QChar c) { return c.isLetter(); });
    return usable ? separator : fallback;
}

} // namespace

QString AboutText()
{
    const QString version = QStringLiteral(SCRIVANE_VERSION);
    return InInterfaceLanguage(QStringLiteral("版本 %1\n作者：Scrivane 开发者  2026-12-13 08:30"),
                               QStringLiteral("Version %1\nBy the Scrivane developers  2026-12-13 08:30"))
        .arg(version);
}

QString TimeDateText(const QDateTime &moment, const QLocale &locale)
{
    const QString timeSeparator =
        FieldSeparator(locale.timeFormat(QLocale::ShortFormat), u"hH", QStringLiteral(":"));
    const QString dateSeparator =
        FieldSeparator(locale.dateFormat(QLocale::ShortFormat), u"dMy", QStringLiteral("/"));
    const QTime time = moment.time();
    const QDate date = moment.date();
    return TwoDigits(time.hour()) + timeSeparator + TwoDigits(time.minute()) + u' ' +
           QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')) + dateSeparator +
           QString::number(date.month()) + dateSeparator + TwoDigits(date.day());
}

void TScrivaneForm::mni_DateTimeClick(TObject *)
{
    Memo1->SetSelText(TimeDateText(TimeDateClock(), TimeDateLocale()));
}

void TScrivaneForm::mni_AboutClick(TObject *)
{
    Dialogs().AboutBox(this, ProgramName, AboutText(), windowIcon());
}

void TScrivaneForm::mni_ViewHelpClick(TObject *)
{
    const QString page = ProgramFilePath(HelpPageName);
    // Without a browser, or without xdg-open to find one, nothing would
    // show at all: the user is told where the page is.
    if (!Dialogs().OpenUrl(QUrl::fromLocalFile(page)))
        throw Exception(InInterfaceLanguage(QStringLiteral("无法打开帮助页面。请在网页浏览器中打开：\n%1"),
                                            QStringLiteral("The help page could not be opened. Open it in a "
                                                           "web browser:\n%1"))
                            .arg(page));
}

void TScrivaneForm::mni_ExitClick(TObject *)
{
    close();
}
