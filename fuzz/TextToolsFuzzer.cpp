// The text tools' string functions against what they promise.
#include <QStringList>
#include <cstdio>

#include "FuzzInput.h"
#include "texttools/StringFunctions.h"

namespace {

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The lines as the edit control counts them: CR LF, lone CR and lone LF end
// a line, and a last empty line is no line.
QStringList LinesOf(const QString &text)
{
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = unified.split(u'\n');
    if (lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TFuzzInput input(data, size);
    QString text;
    while (!input.AtEnd() && text.size() < 4096) {
        // Mostly ASCII, where the rules are.
        const uint16_t raw = input.Unit();
        text += QChar(raw & 0x8000 ? raw : char16_t(raw % 0x80));
    }
    const TStringFunction tools;

    const QString proper = tools.Proper(text);
    FUZZ_CHECK(proper.size() == text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t in = text[i].unicode(), out = proper[i].unicode();
        if (!IsAsciiLetter(in)) {
            FUZZ_CHECK(out == in);
            continue;
        }
        const bool wordStart = i == 0 || text[i - 1] == u' ';
        FUZZ_CHECK(out == (wordStart ? (in & ~0x20) : (in | 0x20)));
    }

    qsizetype controlsAndSpaces = 0;
    for (QChar c : text)
        controlsAndSpaces += c.unicode() <= 0x20;
    FUZZ_CHECK(tools.CNWordsCount(text) + tools.ENWordsCount(text) + controlsAndSpaces == text.size());

    QString page = QStringLiteral("<html>\r\n<body>\r\n");
    for (const QString &line : LinesOf(text))
        page += line + QStringLiteral("<br>\r\n");
    page += QStringLiteral("</body>\r\n</html>\r\n");
    FUZZ_CHECK(HtmlPage(text) == page);
    return 0;
}
