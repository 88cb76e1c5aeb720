/*
 * Converts between the document's CR LF breaks and single-unit breaks. The LF and CR forms compact
 * the string in place in one pass; the CR LF form builds a new string.
 */
#include "platform/LineBreaks.h"

namespace {

bool IsCrLfAt(const char16_t *units, qsizetype size, qsizetype i)
{
    return units[i] == u'\r' && i + 1 < size && units[i + 1] == u'\n';
}

// QString::replace moves the rest of the text for every batch of matches,
// which takes seconds on millions of lines.
QString WithOneUnitBreaks(QString text, bool keepCr)
{
    char16_t *units = reinterpret_cast<char16_t *>(text.data());
    const qsizetype size = text.size();
    qsizetype kept = 0;
    for (qsizetype i = 0; i < size; ++i) {
        // The write index never passes the read index, so compacting in place never overwrites
        // unread units; "a\r\nb" becomes "a\nb" with size 3.
        if (IsCrLfAt(units, size, i)) {
            units[kept++] = keepCr ? u'\r' : u'\n';
            ++i;
        } else {
            units[kept++] = units[i];
        }
    }
    text.truncate(kept);
    return text;
}

} // namespace

QString WithLfBreaks(QString text)
{
    return WithOneUnitBreaks(std::move(text), false);
}

QString WithCrBreaks(QString text)
{
    return WithOneUnitBreaks(std::move(text), true);
}

QString WithCrLfBreaks(const QString &text)
{
    QString result;
    result.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            result += QLatin1String("\r\n");
            // A CR directly followed by LF is one break: "a\r\nb" stays as it is, while "a\rb" and
            // "a\nb" both become "a\r\nb".
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            result += c;
        }
    }
    return result;
}
