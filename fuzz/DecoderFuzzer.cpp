// The file decoder: line breaks come out as CR LF pairs; every file of every
// encoding read, with bytes that do not decode kept, is written back byte
// for byte when its line breaks follow one convention (but for the few
// documented codes a code page has two of); typing in one place leaves every
// other byte as it was; and what was written reads back as the same text.
#include <cstdio>

#include "FuzzInput.h"
#include "platform/files/TextCodec.h"
#include "platform/files/codec/CodePage.h"

namespace {

const char *const CodePages[] = {"UTF-8",  "GB18030", "BIG5-HKSCS", "CP950",  "CP932",  "CP949",
                                 "GBK",    "CP874",   "CP1250",     "CP1251", "CP1252", "CP1253",
                                 "CP1254", "CP1255",  "CP1256",     "CP1257", "CP1258"};

// Whether every line break of the file is CR LF, or every one a lone LF, in
// the code units of its encoding (CR and LF bytes are never part of a
// character in the code pages read).
bool FollowsOneConvention(const QByteArray &file, const TEncoding &encoding)
{
    const bool utf16 = encoding.kind == TEncoding::UTF16LE || encoding.kind == TEncoding::UTF16BE;
    const qsizetype start = SignatureOf(encoding).size();
    const qsizetype unit = utf16 ? 2 : 1;
    const auto at = [&](qsizetype i) {
        if (!utf16)
            return char16_t(uchar(file[i]));
        return encoding.kind == TEncoding::UTF16LE ? char16_t(uchar(file[i]) | uchar(file[i + 1]) << 8)
                                                   : char16_t(uchar(file[i]) << 8 | uchar(file[i + 1]));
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
