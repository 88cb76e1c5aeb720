#include "printing/AuxCommands.h"

#include <QUrl>

#include "app/Scrivane.h"
#include "platform/Dialogs.h"
#include "platform/System.h"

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

// The separator between the first two fields of a Qt date or time format,
// such as "." in "dd.MM.yy"; fallback when the format has none.
QString FieldSeparator(const QString &format, const QString &fallback)
{
    qsizetype i = 0;
    while (i < format.size() && IsFormatField(format[i]))
        ++i;
    QString separator;
    for (; i < format.size() && !IsFormatField(format[i]) && format[i] != u'\''; ++i)
        separator += format[i];
    // "d. M. yy" separates by ".", not by ". ".
    const QString trimmed = separator.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    return separator.isEmpty() ? fallback : separator;
}

} // namespace

QString TimeDateText(const QDateTime &moment, const QLocale &locale)
{
    const QString timeSeparator = FieldSeparator(locale.timeFormat(QLocale::ShortFormat), QStringLiteral(":"));
    const QString dateSeparator = FieldSeparator(locale.dateFormat(QLocale::ShortFormat), QStringLiteral("/"));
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
    Dialogs().AboutBox(this, QStringLiteral("Scrivane"),
                       QStringLiteral("作者：Scrivane 开发者 <scrivane@example.org>  2026-12-13 08:30"), windowIcon());
}

void TScrivaneForm::mni_ViewHelpClick(TObject *)
{
    Dialogs().OpenUrl(QUrl::fromLocalFile(ProgramFilePath(HelpPageName)));
}

void TScrivaneForm::mni_ExitClick(TObject *)
{
    close();
}
