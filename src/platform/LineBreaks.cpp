#include "platform/LineBreaks.h"

// QString::replace moves the rest of the text for every batch of matches,
// which takes seconds on millions of lines.
QString WithLfBreaks(QString text)
{
    char16_t *units = reinterpret_cast<char16_t *>(text.data());
    qsizetype kept = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (units[i] != u'\r' || i + 1 == text.size() || units[i + 1] != u'\n')
            units[kept++] = units[i];
    text.truncate(kept);
    return text;
}

QString WithCrLfBreaks(const QString &text)
{
    QString result;
    result.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            result += QLatin1String("\r\n");
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            result += c;
        }
    }
    return result;
}
