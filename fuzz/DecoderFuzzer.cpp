// The file decoder: line breaks come out as CR LF pairs, the line-break
// convention and the legacy code page tried for a file that is not UTF-8 are
// kept, decoding is stable, and a file read without substitutes whose line
// breaks were all LF, or which had none, is written back byte for byte.
#include <cstdio>

#include "FuzzInput.h"
#include "platform/TextCodec.h"

namespace {

const char *const CodePages[] = {"UTF-8", "GBK", "CP1252", "SHIFT_JIS"};
// None, and legacy code pages whose every character has one form (CP950
// and CP932 have characters with two codes, written back in one of them).
const char *const LegacyCodePages[] = {"", "GB18030", "CP1251", "CP1252"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TFuzzInput input(data, size);
    const uint8_t choice = input.Byte();
    const QString codePage = QString::fromLatin1(CodePages[choice % std::size(CodePages)]);
    const QString legacy = QString::fromLatin1(LegacyCodePages[choice / std::size(CodePages) % std::size(LegacyCodePages)]);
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

    if (decoded.HadSubstitutes)
        return 0;
    const QByteArray saved = EncodeText(text, decoded.Encoding, decoded.LineBreaks);
    if (decoded.LineBreaks == TLineBreaks::Lf || !text.contains(u'\n'))
        FUZZ_CHECK(saved == file);
    // What was saved reads back as the same text and saves as the same bytes.
    const TDecodedText reread = DecodeText(saved, codePage, legacy);
    FUZZ_CHECK(!reread.HadSubstitutes);
    FUZZ_CHECK(reread.Text == text);
    FUZZ_CHECK(reread.Encoding == decoded.Encoding);
    FUZZ_CHECK(reread.LineBreaks == decoded.LineBreaks);
    FUZZ_CHECK(EncodeText(reread.Text, reread.Encoding, reread.LineBreaks) == saved);
    return 0;
}
