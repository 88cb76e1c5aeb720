#include "platform/TextCodec.h"

#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <iconv.h>

#include "platform/Exceptions.h"
#include "platform/progress/Progress.h"

namespace {

const QByteArray Utf8Signature("\xEF\xBB\xBF");

bool IsUtf8Name(const QString &codeset)
{
    return codeset.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0 ||
           codeset.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
}

class TIconv {
public:
    TIconv(const QString &to, const QString &from)
        : FHandle(iconv_open(to.toLatin1().constData(), from.toLatin1().constData()))
    {
    }
    ~TIconv()
    {
        if (Valid())
            iconv_close(FHandle);
    }
    TIconv(const TIconv &) = delete;
    TIconv &operator=(const TIconv &) = delete;
    bool Valid() const { return FHandle != iconv_t(-1); }
    iconv_t Handle() const { return FHandle; }
    void Reset() { iconv(FHandle, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t FHandle;
};

// Code page bytes to UTF-16; an undecodable byte becomes U+FFFD.
QString DecodeCodePage(const char *data, qsizetype size, const QString &codeset, bool &substituted)
{
    TIconv converter(QStringLiteral("UTF-16LE"), codeset);
    if (!converter.Valid()) {
        substituted = true;
        return QString::fromLatin1(data, size);
    }
    QString result(size + 1, Qt::Uninitialized); // at most one unit per byte, and pairs from 4 bytes
    char *in = const_cast<char *>(data);
    size_t inLeft = size_t(size);
    char *outStart = reinterpret_cast<char *>(result.data());
    char *out = outStart;
    size_t outLeft = size_t(result.size()) * 2;
    while (inLeft > 0) {
        if (iconv(converter.Handle(), &in, &inLeft, &out, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG) {
            const qsizetype used = out - outStart;
            result.resize(result.size() * 2);
            outStart = reinterpret_cast<char *>(result.data());
            out = outStart + used;
            outLeft = size_t(result.size()) * 2 - size_t(used);
            continue;
        }
        // EILSEQ or EINVAL: one byte that does not decode.
        if (outLeft < 2) {
            const qsizetype used = out - outStart;
            result.resize(result.size() + 16);
            outStart = reinterpret_cast<char *>(result.data());
            out = outStart + used;
            outLeft = size_t(result.size()) * 2 - size_t(used);
        }
        const char16_t replacement = QChar::ReplacementCharacter;
        std::memcpy(out, &replacement, 2);
        out += 2;
        outLeft -= 2;
        ++in;
        --inLeft;
        substituted = true;
        converter.Reset();
    }
    result.truncate((out - outStart) / 2);
    return result;
}

QString DecodeWithQt(QStringConverter::Encoding encoding, const char *data, qsizetype size, bool &substituted)
{
    // A second signature after the first is text and must stay.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(QByteArrayView(data, size));
    // A trailing odd byte of UTF-16 is not reported as an error by Qt.
    const bool oddUtf16 = encoding != QStringConverter::Utf8 && size % 2 != 0;
    substituted = substituted || decoder.hasError() || oddUtf16;
    return text;
}

// One pass: CR LF, lone LF and lone CR become CR LF; a lone surrogate, which
// the edit control cannot hold, becomes U+FFFD.
QString NormaliseText(QString text, bool &substituted)
{
    const qsizetype n = text.size();
    const char16_t *src = reinterpret_cast<const char16_t *>(text.constData());
    qsizetype extra = 0;
    bool badSurrogate = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = src[i];
        if (c == u'\r') {
            if (i + 1 < n && src[i + 1] == u'\n')
                ++i;
            else
                ++extra;
        } else if (c == u'\n') {
            ++extra;
        } else if (QChar::isHighSurrogate(c)) {
            if (i + 1 < n && QChar::isLowSurrogate(src[i + 1]))
                ++i;
            else
                badSurrogate = true;
        } else if (QChar::isLowSurrogate(c)) {
            badSurrogate = true;
        }
    }
    if (extra == 0 && !badSurrogate)
        return text;
    substituted = substituted || badSurrogate;
    QString result(n + extra, Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(result.data());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = src[i];
        if (c == u'\r' || c == u'\n') {
            *dst++ = u'\r';
            *dst++ = u'\n';
            if (c == u'\r' && i + 1 < n && src[i + 1] == u'\n')
                ++i;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(src[i + 1])) {
            *dst++ = c;
            *dst++ = src[++i];
        } else if (QChar::isSurrogate(c)) {
            *dst++ = QChar::ReplacementCharacter;
        } else {
            *dst++ = c;
        }
    }
    return result;
}

QByteArray EncodeCodePage(QStringView text, const QString &codeset)
{
    TIconv converter(codeset, QStringLiteral("UTF-16LE"));
    if (!converter.Valid())
        return text.toLatin1();
    QByteArray result(text.size() * 2 + 16, Qt::Uninitialized);
    char *in = reinterpret_cast<char *>(const_cast<char16_t *>(text.utf16()));
    size_t inLeft = size_t(text.size()) * 2;
    char *out = result.data();
    size_t outLeft = size_t(result.size());
    auto grow = [&] {
        const qsizetype used = out - result.data();
        result.resize(result.size() * 2);
        out = result.data() + used;
        outLeft = size_t(result.size() - used);
    };
    while (inLeft > 0) {
        if (iconv(converter.Handle(), &in, &inLeft, &out, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG) {
            grow();
            continue;
        }
        // A character the code page cannot hold: its default character.
        if (outLeft < 1)
            grow();
        *out++ = '?';
        --outLeft;
        const char16_t c = *reinterpret_cast<const char16_t *>(in);
        const size_t skip = QChar::isHighSurrogate(c) && inLeft >= 4 ? 4 : 2;
        in += skip;
        inLeft -= skip;
        converter.Reset();
    }
    // Flush any shift state.
    while (iconv(converter.Handle(), nullptr, nullptr, &out, &outLeft) == size_t(-1) && errno == E2BIG)
        grow();
    result.truncate(out - result.data());
    return result;
}

// LF when the text has a line break and every one is a lone LF.
TLineBreaks LineBreaksOf(QStringView text)
{
    return text.contains(u'\n') && !text.contains(u'\r') ? TLineBreaks::Lf : TLineBreaks::CrLf;
}

// A file that is not UTF-8 in a UTF-8 code page, read in the user's legacy
// code page when every byte decodes in it.
bool DecodeLegacy(const char *data, qsizetype size, const QString &legacyCodeset, QString &text)
{
    if (legacyCodeset.isEmpty())
        return false;
    bool substituted = false;
    QString decoded = DecodeCodePage(data, size, legacyCodeset, substituted);
    if (substituted)
        return false;
    text = std::move(decoded);
    return true;
}

// Encodes straight into the end of bytes, so that a whole document is not
// copied once more to put it after its signature. False when a character
// could not be encoded (a lone surrogate in UTF-8).
bool AppendWithQt(QByteArray &bytes, QStringConverter::Encoding encoding, QStringView text)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
    const qsizetype used = bytes.size();
    bytes.resize(used + encoder.requiredSpace(text.size()));
    bytes.truncate(encoder.appendToBuffer(bytes.data() + used, text) - bytes.constData());
    return !encoder.hasError();
}

// Qt's encoder writes U+FFFD for a lone surrogate, which UTF-8 files have
// always had as '?': such a text is encoded again the other way.
void AppendUtf8(QByteArray &bytes, QStringView text)
{
    const qsizetype used = bytes.size();
    if (!AppendWithQt(bytes, QStringConverter::Utf8, text)) {
        bytes.truncate(used);
        bytes.append(text.toUtf8());
    }
}

// Appends the text in the encoding, without a signature.
void AppendEncoded(QByteArray &bytes, QStringView text, const TEncoding &encoding)
{
    switch (encoding.kind) {
    case TEncoding::UTF8: return AppendUtf8(bytes, text);
    case TEncoding::UTF16LE: AppendWithQt(bytes, QStringConverter::Utf16LE, text); return;
    case TEncoding::UTF16BE: AppendWithQt(bytes, QStringConverter::Utf16BE, text); return;
    case TEncoding::Ansi: break;
    }
    if (IsUtf8Name(encoding.Codeset))
        AppendUtf8(bytes, text);
    else
        bytes.append(EncodeCodePage(text, encoding.Codeset)); // taken over, not copied, when bytes is empty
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
    if (startsWith({0xEF, 0xBB, 0xBF})) {
        result.Encoding = {TEncoding::UTF8, {}};
        text = DecodeWithQt(QStringConverter::Utf8, data + 3, size - 3, result.HadSubstitutes);
    } else if (startsWith({0xFF, 0xFE})) {
        result.Encoding = {TEncoding::UTF16LE, {}};
        text = DecodeWithQt(QStringConverter::Utf16LE, data + 2, size - 2, result.HadSubstitutes);
    } else if (startsWith({0xFE, 0xFF})) {
        result.Encoding = {TEncoding::UTF16BE, {}};
        text = DecodeWithQt(QStringConverter::Utf16BE, data + 2, size - 2, result.HadSubstitutes);
    } else {
        result.Encoding = TEncoding::AnsiOf(ansiCodeset);
        if (!IsUtf8Name(ansiCodeset)) {
            text = DecodeCodePage(data, size, ansiCodeset, result.HadSubstitutes);
        } else {
            text = DecodeWithQt(QStringConverter::Utf8, data, size, result.HadSubstitutes);
            if (result.HadSubstitutes && DecodeLegacy(data, size, legacyCodeset, text)) {
                result.Encoding = TEncoding::AnsiOf(legacyCodeset);
                result.HadSubstitutes = false;
            }
        }
    }
    result.LineBreaks = LineBreaksOf(text);
    result.Text = NormaliseText(std::move(text), result.HadSubstitutes);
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
        AppendEncoded(result, text, encoding);
        return result;
    }
    // Every CR LF is written as LF, a piece at a time, so that the copy
    // stays small. A piece never ends inside a surrogate pair or between the
    // CR and the LF of a line break.
    for (qsizetype start = 0; start < text.size();) {
        TProgress::Step(start, text.size());
        qsizetype end = std::min(start + LfPieceLength, text.size());
        while (end < text.size() && end > start + 1 && (text[end - 1].isHighSurrogate() || text[end - 1] == u'\r'))
            --end;
        AppendEncoded(result, WithLfBreaks(text.sliced(start, end - start).toString()), encoding);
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
