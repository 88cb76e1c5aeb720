/*
 * Classifies TEncoding values by kind, or for Ansi by comparing the codeset, ignoring case,
 * against the UTF-8 and UTF-16 names. A code page named as UTF-8 or UTF-16 therefore counts as
 * that encoding without a signature, and the signature and kept-bytes decisions build on these
 * tests.
 */
#include "platform/files/Encoding.h"

namespace {

const QByteArray Utf8Signature("\xEF\xBB\xBF");

// Accepts both "UTF-8" and "UTF8", in any case.
bool IsUtf8Name(const QString &codeset)
{
    return codeset.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0 ||
           codeset.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
}

const QString Utf16LeName = QStringLiteral("UTF-16LE");
const QString Utf16BeName = QStringLiteral("UTF-16BE");

} // namespace

QString TEncoding::DisplayName() const
{
    switch (kind) {
    case UTF8: return QStringLiteral("UTF-8");
    case UTF16LE: return QStringLiteral("UTF-16 LE");
    case UTF16BE: return QStringLiteral("UTF-16 BE");
    case Ansi: break;
    }
    // An Ansi encoding shows its codeset exactly as stored.
    return Codeset;
}

bool IsUtf8Encoding(const TEncoding &encoding)
{
    return encoding.kind == TEncoding::UTF8 || (encoding.kind == TEncoding::Ansi && IsUtf8Name(encoding.Codeset));
}

TEncoding Utf16WithoutSignature(bool bigEndian)
{
    // These names are the ones IsUtf16Encoding and IsBigEndianUtf16 compare against, so the result
    // is recognised as UTF-16.
    return TEncoding::AnsiOf(bigEndian ? Utf16BeName : Utf16LeName);
}

bool IsUtf16Encoding(const TEncoding &encoding)
{
    return encoding.kind == TEncoding::UTF16LE || encoding.kind == TEncoding::UTF16BE ||
           (encoding.kind == TEncoding::Ansi && (encoding.Codeset.compare(Utf16LeName, Qt::CaseInsensitive) == 0 ||
                                                 encoding.Codeset.compare(Utf16BeName, Qt::CaseInsensitive) == 0));
}

bool IsBigEndianUtf16(const TEncoding &encoding)
{
    return encoding.kind == TEncoding::UTF16BE ||
           (encoding.kind == TEncoding::Ansi && encoding.Codeset.compare(Utf16BeName, Qt::CaseInsensitive) == 0);
}

QByteArray SignatureOf(const TEncoding &encoding)
{
    switch (encoding.kind) {
    case TEncoding::UTF8: return Utf8Signature;
    case TEncoding::UTF16LE: return QByteArrayLiteral("\xFF\xFE");
    case TEncoding::UTF16BE: return QByteArrayLiteral("\xFE\xFF");
    case TEncoding::Ansi: break;
    }
    return {};
}

// The family decides first: if either side is UTF-8, both must be, so kind UTF8 against Ansi
// "utf-8" is true. UTF-16 needs both sides UTF-16 with the same byte order. Any other pair
// compares code page names, so "CP1252" against "cp1252" is true.
bool WritesKeptBytesOf(const TEncoding &encoding, const TEncoding &original)
{
    if (IsUtf8Encoding(encoding) || IsUtf8Encoding(original))
        return IsUtf8Encoding(encoding) && IsUtf8Encoding(original);
    if (IsUtf16Encoding(encoding) || IsUtf16Encoding(original))
        return IsUtf16Encoding(encoding) && IsUtf16Encoding(original) &&
               IsBigEndianUtf16(encoding) == IsBigEndianUtf16(original);
    return encoding.Codeset.compare(original.Codeset, Qt::CaseInsensitive) == 0;
}

TEncoding Utf8InsteadOf(const QString &ansiCodeset)
{
    // Ansi gets no signature from SignatureOf, so a UTF-8 codeset keeps its name; any other
    // codeset becomes kind UTF8, which does get one.
    return IsUtf8Name(ansiCodeset) ? TEncoding::AnsiOf(ansiCodeset) : TEncoding{TEncoding::UTF8, {}};
}
