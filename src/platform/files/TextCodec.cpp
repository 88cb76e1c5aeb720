#include "platform/files/TextCodec.h"

#include <QStringEncoder>
#include <cstring>
#include <limits>

#include "platform/Exceptions.h"
#include "platform/LineBreaks.h"
#include "platform/Translations.h"
#include "platform/files/codec/ByteEscapes.h"
#include "platform/files/codec/CodePage.h"
#include "platform/files/codec/PieceDecoding.h"
#include "platform/progress/Progress.h"

namespace {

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
    if (IsUtf8Encoding(encoding)) {
        AppendUtf8(bytes, text);
        return true;
    }
    if (IsUtf16Encoding(encoding)) {
        AppendUtf16(bytes, text, IsBigEndianUtf16(encoding));
        return true;
    }
    return AppendInCodePage(bytes, text, encoding.Codeset) < 0;
}

// Text is encoded in pieces of this many code units.
constexpr qsizetype EncodePieceLength = 1 << 20;

// A piece of the document as its file holds it, where that differs from the
// document's own units: other line breaks, or kept bytes given up.
QString AsWritten(QStringView piece, TLineBreaks lineBreaks, TKeptBytes keptBytes)
{
    QString text = piece.toString();
    if (keptBytes == TKeptBytes::AsReplacement)
        for (qsizetype i = 0; i < text.size(); ++i)
            if (IsEscapedByte(text, i))
                text[i] = QChar::ReplacementCharacter;
    switch (lineBreaks) {
    case TLineBreaks::Lf: return WithLfBreaks(std::move(text));
    case TLineBreaks::Cr: return WithCrBreaks(std::move(text));
    case TLineBreaks::CrLf: break;
    }
    return text;
}

// The piece as its file holds it, encoded; copied first only where the file
// holds it otherwise than the document.
bool AppendAsWritten(QByteArray &bytes, QStringView piece, const TEncoding &encoding, TLineBreaks lineBreaks,
                     TKeptBytes keptBytes)
{
    const bool asHeld = lineBreaks == TLineBreaks::CrLf && keptBytes == TKeptBytes::AsBytes;
    return asHeld ? AppendEncoded(bytes, piece, encoding)
                  : AppendEncoded(bytes, AsWritten(piece, lineBreaks, keptBytes), encoding);
}

} // namespace

TDecodedText DecodeText(const QByteArray &bytes, const QString &ansiCodeset, const QString &legacyCodeset)
{
    qsizetype at = 0;
    const TByteSource source{[&](char *buffer, qsizetype size) {
                                 const qsizetype got = std::min(size, bytes.size() - at);
                                 std::memcpy(buffer, bytes.constData() + at, size_t(got));
                                 at += got;
                                 return got;
                             },
                             [&] { at = 0; }, bytes.size()};
    return DecodeTextInPieces(source, ansiCodeset, legacyCodeset, std::numeric_limits<qint64>::max() / 4);
}

QByteArray EncodeText(QStringView text, const TEncoding &encoding, TLineBreaks lineBreaks, TKeptBytes keptBytes)
{
    QByteArray result;
    EncodeTextInPieces(text, encoding, lineBreaks, keptBytes, [&result](QByteArrayView bytes) { result += bytes; });
    return result;
}

void EncodeTextInPieces(QStringView text, const TEncoding &encoding, TLineBreaks lineBreaks, TKeptBytes keptBytes,
                        const TByteSink &write, bool cancellable)
{
    if (const QByteArray signature = SignatureOf(encoding); !signature.isEmpty())
        write(signature);
    // A piece at a time, so that a long save can be cancelled, and a copy
    // as the file holds it (AsWritten) stays small. A piece never ends inside
    // a surrogate pair or between the CR and the LF of a line break, nor
    // before a combining mark (Big5-HKSCS has codes for a letter with its
    // mark). One buffer serves every piece.
    QByteArray bytes;
    for (qsizetype start = 0; start < text.size();) {
        if (cancellable)
            TProgress::Step(start, text.size());
        qsizetype end = std::min(start + EncodePieceLength, text.size());
        while (end < text.size() && end > start + 1 && (text[end - 1].isHighSurrogate() || text[end - 1] == u'\r' ||
                                                         text[end].isMark()))
            --end;
        const QStringView piece = text.sliced(start, end - start);
        bytes.truncate(0);
        if (!AppendAsWritten(bytes, piece, encoding, lineBreaks, keptBytes))
            throw EUnencodableText(encoding);
        write(bytes);
        start = end;
    }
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

