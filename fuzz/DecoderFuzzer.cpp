// The file decoder: line breaks come out as CR LF pairs, decoding is stable,
// and a file read without substitutes and without line breaks to normalise is
// written back byte for byte.
#include <cstdio>

#include "FuzzInput.h"
#include "platform/TextCodec.h"

namespace {

const char *const CodePages[] = {"UTF-8", "GBK", "CP1252", "SHIFT_JIS"};

bool HasBreakBytes(const QByteArray &bytes)
{
    return bytes.contains('\r') || bytes.contains('\n');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TFuzzInput input(data, size);
    const QString codePage = QString::fromLatin1(CodePages[input.Byte() % std::size(CodePages)]);
    const QByteArray file = input.Rest();

    const TDecodedText decoded = DecodeText(file, codePage);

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
    const QByteArray saved = EncodeText(text, decoded.Encoding);
    if (!HasBreakBytes(file))
        FUZZ_CHECK(saved == file);
    // What was saved reads back as the same text and saves as the same bytes.
    const TDecodedText reread = DecodeText(saved, codePage);
    FUZZ_CHECK(!reread.HadSubstitutes);
    FUZZ_CHECK(reread.Text == text);
    FUZZ_CHECK(reread.Encoding == decoded.Encoding);
    FUZZ_CHECK(EncodeText(reread.Text, reread.Encoding) == saved);
    return 0;
}
