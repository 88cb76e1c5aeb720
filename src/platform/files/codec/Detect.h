#pragma once

// The encoding of a file without a signature, guessed from its first bytes
// only, so that a file of any size is decoded once, in the encoding guessed.
// UTF-16 is recognised by its own rule (where its zero bytes fall), since a
// misread UTF-16 file is destroyed by its first save; a file that only looks
// a little like UTF-16 must never be taken for it, so the rule asks for
// evidence no other text gives. A legacy code page is what uchardet (a
// well-kept detector of language statistics, in every desktop's packages)
// finds: it read a corpus in 19 code pages more often right than ICU's
// detector, which knows no Baltic, Vietnamese or Thai code page
// (docs/ENCODING-DETECTION.md). It gives one answer and no confidence, so a
// close call is told by the evidence: a sample with few bytes beyond ASCII
// is read in the interface language's code page when that reads it as well
// and writes the same languages, or is an East Asian one.

#include <QByteArrayView>
#include <optional>

#include "platform/files/Encoding.h"

// How many of a file's first bytes the guess looks at.
constexpr qsizetype DetectionSampleLength = 256 << 10;

// UTF-16 without a signature, little- or big-endian, when the sample's zero
// bytes say so: in that byte order the sample reads as text (no control
// character but tab, line breaks and form feed, no surrogate out of a pair,
// no noncharacter, few NULs), at least four of its units are characters below
// U+0100 and more of them than of characters U+xx00 (the same bytes in the
// other order), and either half of its units are such characters or it is
// not UTF-8 and its line breaks are UTF-16 line breaks (more of its bytes 0A
// and 0D in those than elsewhere).
std::optional<TEncoding> Utf16ByZeroBytes(QByteArrayView sample);

// The legacy code page (an iconv name) of a sample that is not UTF-8, or
// empty for UTF-8: a sample that is valid UTF-8 or holds more valid
// characters of several bytes than stray bytes (a UTF-8 file with a stray
// byte stays UTF-8, where a code page that reads every byte would turn it
// into nonsense), and one that UTF-8 reads with no more undecodable bytes
// than the code page found. That is the one uchardet finds, or
// preferredCodeset (the code page of the interface language) for a sample
// too short for the detector (a few words, fewer than ShortestDetected
// bytes), when the detector finds none the decoder knows, when the
// preferred one reads the sample with fewer undecodable bytes, or on a
// close call: fewer than CloseCallBytes bytes beyond ASCII in the sample, no
// more undecodable bytes in the preferred one, and either both code pages
// write the languages of one Windows code page (GB18030 and Big5-HKSCS,
// CP1251 and KOI8-R) or the preferred one is Chinese, Japanese or Korean (a
// few such characters amid ASCII, as in a program's comments, are what the
// detector reads worst). The detector's code page is not beaten by the
// preferred one's fewer undecodable bytes when it has only a few stray ones
// (at most one in StrayBytesShare bytes beyond ASCII: a damaged or cut
// file). A character the sample's end cuts short counts for nothing.
QString LegacyCodesetOf(QByteArrayView sample, const QString &preferredCodeset);
constexpr qsizetype ShortestDetected = 32;
constexpr qsizetype CloseCallBytes = 16;
constexpr qsizetype StrayBytesShare = 16;
