/*
 * Builds the messages of the error classes, provides the silent abort, and parses integers
 * strictly. StrToInt throws EConvertError on malformed or out-of-range text rather than returning
 * a partial value.
 */
#include "platform/Exceptions.h"

#include <limits>

// FUtf8 is built from FMessage, which works because FMessage is declared first; what() returns a
// pointer into this stored copy.
Exception::Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}

EFOpenError::EFOpenError(const QString &path, const QString &reason)
    : Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason))
{
}

EFCreateError::EFCreateError(const QString &path, const QString &reason)
    : Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason))
{
}

void Abort()
{
    throw EAbort();
}

int StrToInt(const QString &text)
{
    const QString s = text.trimmed();
    bool negative = false;
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < s.size() && s[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // An empty string, a lone sign, or a prefix with no digits ("$", "0x") fails here.
    bool ok = i < s.size();
    qint64 value = 0;
    for (; ok && i < s.size(); ++i) {
        const int digit = s[i].isDigit() && s[i].unicode() < 128 ? s[i].unicode() - '0'
                          : base == 16 && s[i].toLower() >= u'a' && s[i].toLower() <= u'f'
                              ? s[i].toLower().unicode() - 'a' + 10
                              : -1;
        ok = digit >= 0 && digit < base;
        value = value * base + digit;
        // The bound is INT_MAX + 1 so that "-2147483648" parses before negation, and stopping
        // there keeps value far from qint64 overflow.
        ok = ok && value <= qint64(std::numeric_limits<int>::max()) + 1;
    }
    if (negative)
        value = -value;
    if (!ok || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return int(value);
}
