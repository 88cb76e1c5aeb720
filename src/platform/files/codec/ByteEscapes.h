#pragma once

#include <QStringView>

// A byte that does not decode is kept in the text as the lone low surrogate
// U+DC00 + the byte (file names use the same escapes), so that every decoder
// can hand it to every encoder unchanged. Bytes below 0x80 always decode
// except in UTF-16 (a lone surrogate's or a last odd byte), so U+DC80..U+DCFF
// serves all but UTF-16; a low surrogate after a high one is half of a
// character, never an escape.

constexpr char16_t EscapeOfByte(unsigned char byte)
{
    return char16_t(0xDC00 + byte);
}

constexpr bool IsEscapeUnit(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDCFF;
}

// Whether text[i] is an escaped byte.
inline bool IsEscapedByte(QStringView text, qsizetype i)
{
    return IsEscapeUnit(text[i].unicode()) && !(i > 0 && text[i - 1].isHighSurrogate());
}

// Whether the text holds any escaped byte.
inline bool HoldsEscapedBytes(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (IsEscapedByte(text, i))
            return true;
    return false;
}

constexpr char ByteOfEscape(char16_t unit)
{
    return char(unit - 0xDC00);
}
