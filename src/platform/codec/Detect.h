#pragma once

// The encoding of a file without a signature, guessed from its first bytes
// only, so that a file of any size is decoded once, in the encoding guessed.
// UTF-16 is recognised by its own rule (where its zero bytes fall), since a
// misread UTF-16 file is destroyed by its first save; a file that only looks
// a little like UTF-16 must never be taken for it, so the rule asks for
// evidence no other text gives.

#include <QByteArrayView>
#include <optional>

#include "platform/TextCodec.h"

// How many of a file's first bytes the guess looks at.
constexpr qsizetype DetectionSampleLength = 256 << 10;

// UTF-16 without a signature, little- or big-endian, when the sample's zero
// bytes say so: in that byte order the sample reads as text (no control
// character but tab, line breaks and form feed, no surrogate out of a pair,
// no noncharacter, few NULs), at least two of its units are characters below
// U+0100 and more of them than of characters U+xx00 (the same bytes in the
// other order), and either half of its units are such characters or it is
// not UTF-8 and its line breaks are UTF-16 line breaks (more of its bytes 0A
// and 0D in those than elsewhere).
std::optional<TEncoding> Utf16ByZeroBytes(QByteArrayView sample);
