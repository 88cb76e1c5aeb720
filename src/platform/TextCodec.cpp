#include "platform/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include "platform/Exceptions.h"
#include "platform/Translations.h"
#include "platform/codec/ByteEscapes.h"
#include "platform/codec/CodePage.h"
#include "platform/progress/Progress.h"

namespace {

const QByteArray Utf8Signature("\xEF\xBB\xBF");

bool IsUtf8Name(const QString &codeset)
{
    return codeset.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0 ||
           codeset.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------------------
// Decoding: every byte that does not decode becomes its escape.

// A run of valid UTF-8; a signature inside the text is text and stays.
void AppendValidUtf8(QString &text, QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    text += decoder.decode(bytes);
}

// Also counts the valid sequences of more than one byte, which tell a UTF-8
// file with a few stray bytes from a code-page file.
qsizetype DecodeUtf8(const char *data, qsizetype size, QString &text, qsizetype *multiByteSequences = nullptr)
{
    // Most files are valid: one pass through Qt.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    text = decoder.decode(QByteArrayView(data, size));
    if (!decoder.hasError())
        return 0;
    text.clear();
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    qsizetype escaped = 0;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < size;) {
        const int length = ValidUtf8SequenceLength(p + i, size - i);
        if (length > 0) {
            if (multiByteSequences && length > 1)
                ++*multiByteSequences;
            i += length;
            continue;
        }
        AppendValidUtf8(text, QByteArrayView(data + runStart, i - runStart));
        text += QChar(EscapeOfByte(p[i]));
        ++escaped;
        runStart = ++i;
    }
    AppendValidUtf8(text, QByteArrayView(data + runStart, size - runStart));
    return escaped;
}

// A lone surrogate is kept as its two bytes, a last odd byte as itself.
qsizetype DecodeUtf16(const char *data, qsizetype size, bool bigEndian, QString &text)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const qsizetype units = size / 2;
    const auto unitAt = [&](qsizetype i) {
        return bigEndian ? char16_t(p[2 * i] << 8 | p[2 * i + 1]) : char16_t(p[2 * i + 1] << 8 | p[2 * i]);
    };
    text.resize(size); // at most one code unit per byte
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const char16_t *start = out;
    qsizetype escaped = 0;
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t unit = unitAt(i);
        if (QChar::isHighSurrogate(unit) && i + 1 < units && QChar::isLowSurrogate(unitAt(i + 1))) {
            *out++ = unit;
            *out++ = unitAt(++i);
        } else if (QChar::isSurrogate(unit)) {
            *out++ = EscapeOfByte(p[2 * i]);
            *out++ = EscapeOfByte(p[2 * i + 1]);
            escaped += 2;
        } else {
            *out++ = unit;
        }
    }
    if (size % 2 != 0) {
        *out++ = EscapeOfByte(p[size - 1]);
        ++escaped;
    }
    text.truncate(out - start);
    return escaped;
}

// A code page the system does not know keeps ASCII and escapes the rest.
qsizetype DecodeInCodePage(const char *data, qsizetype size, const QString &codeset, QString &text)
{
    text.clear();
    if (const TCodePage *page = CodePageOf(codeset))
        return page->Decode(QByteArrayView(data, size), text);
    qsizetype escaped = 0;
    text.reserve(size);
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        escaped += byte >= 0x80;
        text += QChar(byte >= 0x80 ? EscapeOfByte(byte) : char16_t(byte));
    }
    return escaped;
}

// A file without signature in a UTF-8 code page: UTF-8, or the user's
// legacy code page when fewer of its bytes are undecodable there. A file
// with more valid UTF-8 characters of several bytes than stray bytes stays
// UTF-8: a code page that reads every byte (CP1252) would otherwise turn a
// UTF-8 file with one stray byte into nonsense.
qsizetype DecodeUnsigned(const char *data, qsizetype size, const QString &legacyCodeset, QString &text,
                         TEncoding &encoding)
{
    qsizetype multiByteSequences = 0;
    const qsizetype undecodable = DecodeUtf8(data, size, text, &multiByteSequences);
    if (undecodable == 0 || legacyCodeset.isEmpty() || multiByteSequences > undecodable)
        return undecodable;
    QString legacyText;
    const qsizetype legacyUndecodable = DecodeInCodePage(data, size, legacyCodeset, legacyText);
    if (legacyUndecodable >= undecodable)
        return undecodable;
    text = std::move(legacyText);
    encoding = TEncoding::AnsiOf(legacyCodeset);
    return legacyUndecodable;
}

// One pass: CR LF, lone LF and lone CR become CR LF. The convention is the
// dominant one: LF when lone LFs outnumber the other breaks.
QString NormaliseText(QString text, TLineBreaks &lineBreaks)
{
    const qsizetype n = text.size();
    const char16_t *src = reinterpret_cast<const char16_t *>(text.constData());
    qsizetype crLfs = 0;
    qsizetype loneCrs = 0;
    qsizetype loneLfs = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (src[i] == u'\r') {
            if (i + 1 < n && src[i + 1] == u'\n') {
                ++crLfs;
                ++i;
            } else {
                ++loneCrs;
            }
        } else if (src[i] == u'\n') {
            ++loneLfs;
        }
    }
    lineBreaks = loneLfs > crLfs + loneCrs ? TLineBreaks::Lf : TLineBreaks::CrLf;
    if (loneCrs + loneLfs == 0)
        return text;
    QString result(n + loneCrs + loneLfs, Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(result.data());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = src[i];
        if (c == u'\r' || c == u'\n') {
            *dst++ = u'\r';
            *dst++ = u'\n';
            if (c == u'\r' && i + 1 < n && src[i + 1] == u'\n')
                ++i;
        } else {
            *dst++ = c;
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// Encoding: every escape becomes its byte again.

// Qt writes a lone surrogate as '?': a text holding escapes is written in
// runs between them. Another lone surrogate (never read from a file) is
// written as U+FFFD, which is what it shows.
void AppendUtf8(QByteArray &bytes, QStringView text)
{
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const qsizetype used = bytes.size();
    bytes.resize(used + encoder.requiredSpace(text.size()));
    bytes.truncate(encoder.appendToBuffer(bytes.data() + used, text) - bytes.constData());
    if (!encoder.hasError())
        return;
    bytes.truncate(used);
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate() || (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ||
            (c.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
            continue;
        bytes += text.sliced(runStart, i - runStart).toUtf8();
        bytes += IsEscapedByte(text, i) ? QByteArray(1, ByteOfEscape(c.unicode())) : QByteArray("\xEF\xBF\xBD");
        runStart = i + 1;
    }
    bytes += text.sliced(runStart).toUtf8();
}

void AppendUtf16(QByteArray &bytes, QStringView text, bool bigEndian)
{
    const qsizetype used = bytes.size();
    bytes.resize(used + 2 * text.size());
    char *out = bytes.data() + used;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (IsEscapeUnit(unit) && IsEscapedByte(text, i)) {
            *out++ = ByteOfEscape(unit);
            continue;
        }
        *out++ = char(bigEndian ? unit >> 8 : unit & 0xFF);
        *out++ = char(bigEndian ? unit & 0xFF : unit >> 8);
    }
    bytes.truncate(out - bytes.constData());
}

// The index of the first character the code page cannot hold, or -1.
qsizetype AppendInCodePage(QByteArray &bytes, QStringView text, const QString &codeset)
{
    if (const TCodePage *page = CodePageOf(codeset))
        return page->Encode(text, bytes);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit >= 0x80 && !IsEscapedByte(text, i))
            return i;
        bytes += unit < 0x80 ? char(unit) : ByteOfEscape(unit);
    }
    return -1;
}

// Appends the text in the encoding, without a signature; false when the
// encoding cannot hold all of it.
bool AppendEncoded(QByteArray &bytes, QStringView text, const TEncoding &encoding)
{
    switch (encoding.kind) {
    case TEncoding::UTF8: AppendUtf8(bytes, text); return true;
    case TEncoding::UTF16LE: AppendUtf16(bytes, text, false); return true;
    case TEncoding::UTF16BE: AppendUtf16(bytes, text, true); return true;
    case TEncoding::Ansi: break;
    }
    if (IsUtf8Name(encoding.Codeset)) {
        AppendUtf8(bytes, text);
        return true;
    }
    return AppendInCodePage(bytes, text, encoding.Codeset) < 0;
}

// Text written with LF line breaks is encoded in pieces of this many code
// units.
constexpr qsizetype LfPieceLength = 1 << 20;

} // namespace

int ValidUtf8SequenceLength(const unsigned char *p, qsizetype n)
{
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return 1;
    auto continuation = [&](qsizetype i) { return i < n && (p[i] & 0xC0) == 0x80; };
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(1) || !continuation(2))
            return 0;
        if ((lead == 0xE0 && p[1] < 0xA0) || (lead == 0xED && p[1] >= 0xA0))
            return 0;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3))
            return 0;
        if ((lead == 0xF0 && p[1] < 0x90) || (lead == 0xF4 && p[1] >= 0x90))
            return 0;
        return 4;
    }
    return 0;
}

QString TEncoding::DisplayName() const
{
    switch (kind) {
    case UTF8: return QStringLiteral("UTF-8");
    case UTF16LE: return QStringLiteral("UTF-16 LE");
    case UTF16BE: return QStringLiteral("UTF-16 BE");
    case Ansi: break;
    }
    return Codeset;
}

TDecodedText DecodeText(const QByteArray &bytes, const QString &ansiCodeset, const QString &legacyCodeset)
{
    TDecodedText result;
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    const auto startsWith = [&](std::initializer_list<unsigned char> signature) {
        if (size < qsizetype(signature.size()))
            return false;
        qsizetype i = 0;
        for (unsigned char b : signature)
            if (static_cast<unsigned char>(data[i++]) != b)
                return false;
        return true;
    };
    QString text;
    qsizetype &undecodable = result.UndecodableBytes;
    if (startsWith({0xEF, 0xBB, 0xBF})) {
        result.Encoding = {TEncoding::UTF8, {}};
        undecodable = DecodeUtf8(data + 3, size - 3, text);
    } else if (startsWith({0xFF, 0xFE})) {
        result.Encoding = {TEncoding::UTF16LE, {}};
        undecodable = DecodeUtf16(data + 2, size - 2, false, text);
    } else if (startsWith({0xFE, 0xFF})) {
        result.Encoding = {TEncoding::UTF16BE, {}};
        undecodable = DecodeUtf16(data + 2, size - 2, true, text);
    } else {
        result.Encoding = TEncoding::AnsiOf(ansiCodeset);
        undecodable = IsUtf8Name(ansiCodeset) ? DecodeUnsigned(data, size, legacyCodeset, text, result.Encoding)
                                              : DecodeInCodePage(data, size, ansiCodeset, text);
    }
    result.Text = NormaliseText(std::move(text), result.LineBreaks);
    return result;
}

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

QByteArray EncodeText(QStringView text, const TEncoding &encoding, TLineBreaks lineBreaks)
{
    QByteArray result = SignatureOf(encoding);
    if (lineBreaks == TLineBreaks::CrLf) {
        if (!AppendEncoded(result, text, encoding))
            throw EUnencodableText(encoding);
        return result;
    }
    // Every CR LF is written as LF, a piece at a time, so that the copy
    // stays small. A piece never ends inside a surrogate pair or between the
    // CR and the LF of a line break, nor before a combining mark (Big5-HKSCS
    // has codes for a letter with its mark).
    for (qsizetype start = 0; start < text.size();) {
        TProgress::Step(start, text.size());
        qsizetype end = std::min(start + LfPieceLength, text.size());
        while (end < text.size() && end > start + 1 && (text[end - 1].isHighSurrogate() || text[end - 1] == u'\r' ||
                                                         text[end].isMark()))
            --end;
        if (!AppendEncoded(result, WithLfBreaks(text.sliced(start, end - start).toString()), encoding))
            throw EUnencodableText(encoding);
        start = end;
    }
    return result;
}

bool IsUtf8Encoding(const TEncoding &encoding)
{
    return encoding.kind == TEncoding::UTF8 || (encoding.kind == TEncoding::Ansi && IsUtf8Name(encoding.Codeset));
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

bool CanEncode(QStringView text, const TEncoding &encoding)
{
    QByteArray bytes;
    return AppendEncoded(bytes, text, encoding);
}

EUnencodableText::EUnencodableText(const TEncoding &encoding)
    : Exception(InInterfaceLanguage(QStringLiteral("文本中有 %1 编码无法保存的字符。"),
                                    QStringLiteral("The text holds characters that %1 cannot hold"))
                    .arg(encoding.DisplayName()))
{
}

TEncoding Utf8InsteadOf(const QString &ansiCodeset)
{
    return IsUtf8Name(ansiCodeset) ? TEncoding::AnsiOf(ansiCodeset) : TEncoding{TEncoding::UTF8, {}};
}
