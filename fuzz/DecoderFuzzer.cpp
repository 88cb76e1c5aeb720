// The file decoder: line breaks come out as CR LF pairs; every file of every
// encoding read, with bytes that do not decode kept, is written back byte
// for byte when its line breaks follow one convention (but for the few
// documented codes a code page has two of); typing in one place leaves every
// other byte as it was; and what was written reads back as the same text.
// The guess of the encoding names UTF-16 without a signature or a code page
// the decoder knows, gives the same answer for the same bytes, and is what
// the file is read in.
#include <cstdio>

#include "FuzzInput.h"
#include "platform/files/TextCodec.h"
#include "platform/files/codec/CodePage.h"
#include "platform/files/codec/Detect.h"

namespace {

const char *const CodePages[] = {"UTF-8",  "GB18030", "BIG5-HKSCS", "CP950",  "CP932",  "CP949",
                                 "GBK",    "CP874",   "CP1250",     "CP1251", "CP1252", "CP1253",
                                 "CP1254", "CP1255",  "CP1256",     "CP1257", "CP1258"};

// Whether every line break of the file is CR LF, or every one a lone LF, in
// the code units of its encoding (CR and LF bytes are never part of a
// character in the code pages read).
bool FollowsOneConvention(const QByteArray &file, const TEncoding &encoding)
{
    const bool utf16 = IsUtf16Encoding(encoding);
    const qsizetype start = SignatureOf(encoding).size();
    const qsizetype unit = utf16 ? 2 : 1;
    const auto at = [&](qsizetype i) {
        if (!utf16)
            return char16_t(uchar(file[i]));
        return IsBigEndianUtf16(encoding) ? char16_t(uchar(file[i]) << 8 | uchar(file[i + 1]))
                                          : char16_t(uchar(file[i]) | uchar(file[i + 1]) << 8);
    };
    qsizetype crLfs = 0;
    qsizetype loneLfs = 0;
    for (qsizetype i = start; i + unit <= file.size(); i += unit) {
        const char16_t c = at(i);
        const bool nextIsLf = i + 2 * unit <= file.size() && at(i + unit) == u'\n';
        if (c == u'\r' && !nextIsLf)
            return false;
        if (c == u'\r') {
            ++crLfs;
            i += unit;
        } else if (c == u'\n') {
            ++loneLfs;
        }
    }
    return crLfs == 0 || loneLfs == 0;
}

// The guess for a file read in a UTF-8 code page with a legacy code page:
// a file without a signature is read in what it names.
void CheckGuess(const QByteArray &file, const QString &legacy, const TDecodedText &decoded)
{
    const bool hasSignature =
        file.startsWith("\xEF\xBB\xBF") || file.startsWith("\xFF\xFE") || file.startsWith("\xFE\xFF");
    const QByteArrayView sample = QByteArrayView(file).first(std::min(file.size(), DetectionSampleLength));
    const std::optional<TEncoding> utf16 = Utf16ByZeroBytes(sample);
    if (utf16) {
        FUZZ_CHECK(utf16->kind == TEncoding::Ansi && IsUtf16Encoding(*utf16));
        FUZZ_CHECK(hasSignature || decoded.Encoding == *utf16);
        return;
    }
    const QString codeset = LegacyCodesetOf(sample, legacy);
    FUZZ_CHECK(LegacyCodesetOf(sample, legacy) == codeset);
    if (codeset.isEmpty())
        return;
    FUZZ_CHECK(CodePageOf(codeset) != nullptr);
    FUZZ_CHECK(hasSignature || decoded.Encoding == TEncoding::AnsiOf(codeset));
}

qsizetype EditPlace(const QString &text, qsizetype at)
{
    at = text.isEmpty() ? 0 : at % (text.size() + 1);
    while (at > 0 && at < text.size() &&
           ((text[at - 1].isHighSurrogate() && text[at].isLowSurrogate()) ||
            (text[at - 1] == u'\r' && text[at] == u'\n') || text[at].isMark()))
        --at;
    return at;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TFuzzInput input(data, size);
    const uint8_t choice = input.Byte();
    const QString codePage = QString::fromLatin1(CodePages[choice % std::size(CodePages)]);
    const QString legacy = choice / std::size(CodePages) % 2 == 0
                               ? QString()
                               : QString::fromLatin1(CodePages[input.Byte() % std::size(CodePages)]);
    const qsizetype editAt = input.Unit();
    const QByteArray file = input.Rest();

    const TDecodedText decoded = DecodeText(file, codePage, legacy);
    if (codePage == QLatin1String("UTF-8") && !legacy.isEmpty() && !IsUtf8Encoding(TEncoding::AnsiOf(legacy)))
        CheckGuess(file, legacy, decoded);

    // Line breaks are CR LF pairs only.
    const QString &text = decoded.Text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r')
            FUZZ_CHECK(i + 1 < text.size() && text[i + 1] == u'\n');
        if (text[i] == u'\n')
            FUZZ_CHECK(i > 0 && text[i - 1] == u'\r');
    }

    // Whatever was read can be written: no character is refused.
    FUZZ_CHECK(CanEncode(text, decoded.Encoding));
    const QByteArray saved = EncodeText(text, decoded.Encoding, decoded.LineBreaks);
    const bool hasAliases = decoded.Encoding.kind == TEncoding::Ansi && !AliasCodesOf(decoded.Encoding.Codeset).isEmpty();
    if (FollowsOneConvention(file, decoded.Encoding) && !hasAliases)
        FUZZ_CHECK(saved == file);

    // Typing in one place leaves the bytes before and after it as they were.
    const qsizetype at = EditPlace(text, editAt);
    const QByteArray head = EncodeText(text.left(at), decoded.Encoding, decoded.LineBreaks);
    const QByteArray tail =
        EncodeText(text.mid(at), decoded.Encoding, decoded.LineBreaks).mid(SignatureOf(decoded.Encoding).size());
    FUZZ_CHECK(head + tail == saved);
    const QByteArray typed = EncodeText(QStringLiteral("Ab"), decoded.Encoding).mid(SignatureOf(decoded.Encoding).size());
    FUZZ_CHECK(EncodeText(text.left(at) + QStringLiteral("Ab") + text.mid(at), decoded.Encoding, decoded.LineBreaks) ==
               head + typed + tail);

    // What was saved reads back as the same text and saves as the same bytes
    // (a code written in its usual form may pair up with an undecodable byte
    // before it, so not where a code page has two codes for a character).
    const TDecodedText reread = DecodeText(saved, codePage, legacy);
    if (reread.Encoding == decoded.Encoding && !hasAliases) {
        FUZZ_CHECK(reread.Text == text);
        FUZZ_CHECK(EncodeText(reread.Text, reread.Encoding, reread.LineBreaks) == saved);
    }
    return 0;
}
