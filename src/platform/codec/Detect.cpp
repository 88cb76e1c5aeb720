#include "platform/codec/Detect.h"

namespace {

// ---------------------------------------------------------------------------
// UTF-8

struct TUtf8Counts {
    qsizetype MultiByte = 0; // valid characters of more than one byte
    qsizetype Stray = 0;     // bytes that are no part of a valid character
};

// Whether the bytes at p, the last `left` of the sample, begin a character
// that the sample's end cuts short.
bool IsCutCharacter(const unsigned char *p, qsizetype left)
{
    const qsizetype length = p[0] >= 0xF0 ? 4 : p[0] >= 0xE0 ? 3 : 2;
    if (p[0] < 0xC2 || p[0] > 0xF4 || left >= length)
        return false;
    for (qsizetype i = 1; i < left; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return false;
    return true;
}

TUtf8Counts Utf8CountsOf(QByteArrayView sample)
{
    const auto *p = reinterpret_cast<const unsigned char *>(sample.data());
    const qsizetype n = sample.size();
    TUtf8Counts counts;
    for (qsizetype i = 0; i < n;) {
        if (p[i] < 0x80) {
            ++i;
        } else if (const int length = ValidUtf8SequenceLength(p + i, n - i)) {
            ++counts.MultiByte;
            i += length;
        } else if (IsCutCharacter(p + i, n - i)) {
            break;
        } else {
            ++counts.Stray;
            ++i;
        }
    }
    return counts;
}

// ---------------------------------------------------------------------------
// UTF-16 by its zero bytes

struct TUtf16Reading {
    bool Text = true;          // reads as text in this byte order
    qsizetype Units = 0;       // units read
    qsizetype Latin = 0;       // U+0001..U+00FF: a zero byte where the high byte is
    qsizetype LowZero = 0;     // U+xx00: a zero byte where the low byte is
    qsizetype Nul = 0;         // U+0000
    qsizetype LineBreaks = 0;  // U+000A and U+000D
    qsizetype BreakBytes = 0;  // bytes 0A and 0D in other units
};

bool IsTextControl(char16_t unit)
{
    return unit == u'\t' || unit == u'\n' || unit == u'\v' || unit == u'\f' || unit == u'\r';
}

TUtf16Reading ReadAsUtf16(QByteArrayView sample, bool bigEndian)
{
    const auto *p = reinterpret_cast<const unsigned char *>(sample.data());
    TUtf16Reading reading;
    reading.Units = sample.size() / 2;
    const auto unitAt = [&](qsizetype i) {
        return bigEndian ? char16_t(p[2 * i] << 8 | p[2 * i + 1]) : char16_t(p[2 * i + 1] << 8 | p[2 * i]);
    };
    for (qsizetype i = 0; i < reading.Units; ++i) {
        const char16_t unit = unitAt(i);
        if (unit == 0) {
            ++reading.Nul;
        } else if (unit < 0x100) {
            ++reading.Latin;
            reading.LineBreaks += unit == u'\n' || unit == u'\r';
            if ((unit < 0x20 && !IsTextControl(unit)) || (unit >= 0x7F && unit < 0xA0))
                reading.Text = false;
        } else {
            reading.LowZero += (unit & 0xFF) == 0;
            const auto isBreak = [](unsigned char byte) { return byte == '\n' || byte == '\r'; };
            reading.BreakBytes += isBreak(unit & 0xFF) + isBreak(unit >> 8);
        }
        if (QChar::isHighSurrogate(unit) && i + 1 < reading.Units && QChar::isLowSurrogate(unitAt(i + 1)))
            ++i;
        else if (QChar::isSurrogate(unit) && !(QChar::isHighSurrogate(unit) && i + 1 == reading.Units))
            reading.Text = false;
        if (unit >= 0xFFFE)
            reading.Text = false;
    }
    return reading;
}

// Another text's bytes read as UTF-16 have their zero bytes wherever its NULs
// happen to be; the rule asks for the signs of real UTF-16 text instead.
bool LooksLikeUtf16(const TUtf16Reading &reading, QByteArrayView sample)
{
    if (!reading.Text || reading.Latin < 2 || reading.Latin <= reading.LowZero || 8 * reading.Nul > reading.Latin)
        return false;
    // Mostly characters below U+0100: ASCII-heavy text, never another
    // encoding's text with a few NULs.
    if (2 * reading.Latin >= reading.Units)
        return true;
    // Mostly other characters (Chinese): not UTF-8, and the sample's line
    // breaks are UTF-16 line breaks rather than bytes amid other characters.
    return reading.LineBreaks > 0 && reading.LineBreaks >= reading.BreakBytes && Utf8CountsOf(sample).Stray > 0;
}

} // namespace

std::optional<TEncoding> Utf16ByZeroBytes(QByteArrayView sample)
{
    for (const bool bigEndian : {false, true})
        if (LooksLikeUtf16(ReadAsUtf16(sample, bigEndian), sample))
            return Utf16WithoutSignature(bigEndian);
    return std::nullopt;
}
