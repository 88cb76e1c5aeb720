// The buffer search against a plain reference: every candidate in order,
// compared one code unit at a time.
#include <QChar>
#include <cstdio>
#include <optional>
#include <vector>

#include "FuzzInput.h"
#include "search/Search.h"

namespace {

// Folds one unit to upper case with Qt's mapping, but keeps the unit unchanged when its upper case
// lies beyond the Basic Multilingual Plane, so a folded unit is always exactly one code unit.
char16_t UpperOf(char16_t unit)
{
    const char32_t upper = QChar::toUpper(char32_t(unit));
    return upper < 0x10000 ? char16_t(upper) : unit;
}

// Letters of every category and decimal digits form words; spaces, CR, LF, the buffer's
// terminating zero and a lone surrogate such as 0xD800 all fall outside them.
bool IsWordUnit(char16_t unit)
{
    switch (QChar::category(char32_t(unit))) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit: return true;
    default: return false;
    }
}

// A brute-force reference that tries each candidate position in turn. It returns nothing for an
// empty text, an empty search, or a search longer than the text.
std::optional<int> ReferenceFind(const std::u16string &buffer, int selStart, int selLength, const QString &search,
                                 bool down, bool matchCase, bool wholeWord)
{
    // n is the text length without the terminating zero that the caller appends.
    const qint64 n = qint64(buffer.size()) - 1, length = search.size();
    if (n <= 0 || length == 0 || length > n)
        return std::nullopt;
    // Without matchCase, both sides are folded, so for example 'ı', 'i' and 'I' all compare as
    // 'I'.
    auto fold = [&](char16_t unit) { return matchCase ? unit : UpperOf(unit); };
    auto matchesAt = [&](qint64 p) {
        for (qint64 i = 0; i < length; ++i)
            if (fold(buffer[p + i]) != fold(search[i].unicode()))
                return false;
        // Since p never exceeds n - length, buffer[p + length] is at most the terminating zero,
        // which is no word unit, so a match at the text's end passes on the right.
        return !wholeWord || (!IsWordUnit(buffer[p + length]) && (p == 0 || !IsWordUnit(buffer[p - 1])));
    };
    if (down) {
        // Downward search starts at the selection's end, computed in 64 bits so that extreme ints
        // cannot overflow, and clamped to 0: selStart 5 with selLength 3 starts at 8.
        for (qint64 p = std::max<qint64>(qint64(selStart) + selLength, 0); p <= n - length; ++p)
            if (matchesAt(p))
                return int(p);
    } else {
        // Upward search only takes a match that ends at or before selStart: selStart 4 with a
        // search of length 2 tries 2, 1, 0, and a negative first position tries nothing.
        const qint64 first = qint64(selStart) - length;
        for (qint64 p = first < 0 ? -1 : std::min(first, n - length); p >= 0; --p)
            if (matchesAt(p))
                return int(p);
    }
    return std::nullopt;
}

// Small alphabets find matches; the rest keeps every code unit possible.
char16_t UnitOf(uint16_t raw)
{
    // A unit with its top bit set passes through unchanged. Any other unit picks from the
    // alphabet, which mixes case pairs, separators, line breaks, case-folding specials, a digit
    // and a lone surrogate.
    static const char16_t alphabet[] = {u'a', u'A', u' ', u'\r', u'\n', u'ß', u'ǅ', u'中', u'İ', u'ı', 0xD800, u'1'};
    return raw & 0x8000 ? char16_t(raw) : alphabet[raw % std::size(alphabet)];
}

int Int32Of(TFuzzInput &input)
{
    // The first unit fills the low half and the second the high half, so any 32-bit value,
    // negatives included, can come out.
    return int(uint32_t(input.Unit()) | uint32_t(input.Unit()) << 16);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TFuzzInput input(data, size);
    const uint8_t flags = input.Byte();
    const bool down = flags & 1, matchCase = flags & 2, wholeWord = flags & 4;
    // Mostly offsets inside the text, sometimes anything at all.
    const int selStart = flags & 8 ? Int32Of(input) : input.Byte() % 32;
    // Bit 16 allows any selection length, negatives included; otherwise the length is 0 to 7.
    const int selLength = flags & 16 ? Int32Of(input) : input.Byte() % 8;
    QString search;
    // Zero to five units, so the empty search is covered too.
    for (int n = input.Byte() % 6; n > 0; --n)
        search += QChar(UnitOf(input.Unit()));
    std::u16string buffer;
    while (!input.AtEnd() && buffer.size() < 4096)
        buffer += UnitOf(input.Unit());
    // The terminating zero is part of the buffer but not of the length n. The whole-word check at
    // the text's end reads it.
    buffer += u'\0';
    const int n = int(buffer.size()) - 1;
    const auto found = FindInBuffer(buffer.data(), n, selStart, selLength, search, down, matchCase, wholeWord);
    // Both the position and the absence of a match must agree.
    FUZZ_CHECK(found == ReferenceFind(buffer, selStart, selLength, search, down, matchCase, wholeWord));
    return 0;
}
