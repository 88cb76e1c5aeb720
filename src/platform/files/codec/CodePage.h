#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

// A legacy code page decoded and encoded exactly: a byte sequence becomes
// characters only when those characters are written back as the same bytes;
// any other byte is kept as an escape (ByteEscapes.h). Most code pages are
// two lookup tables built once from the system's converter (iconv), so that
// nothing composes, decomposes or waits for a next character; GB18030, whose
// four-byte forms are too many for a table and partly missing from glibc,
// goes through ICU, its one- and two-byte codes through a table taken from
// ICU's converter.
class TCodePageDecoder;

class TCodePage {
public:
    virtual ~TCodePage() = default;
    // Appends the text of bytes; returns how many bytes were kept as escapes.
    virtual qsizetype Decode(QByteArrayView bytes, QString &text) const;
    // A decoder for a file read a piece at a time, which gives exactly the
    // text Decode gives for the whole.
    virtual std::unique_ptr<TCodePageDecoder> PieceDecoder() const = 0;
    // Appends the bytes of text, escapes as their bytes. Returns the index of
    // the first character the code page cannot hold (bytes then holds what
    // came before it), or -1 when all of text was written.
    virtual qsizetype Encode(QStringView text, QByteArray &bytes) const = 0;
};

// Decodes one file's bytes in order, a piece at a time: a code whose bytes
// are split between two pieces is decoded whole.
class TCodePageDecoder {
public:
    virtual ~TCodePageDecoder() = default;
    // Appends the text of the piece, but for its last bytes where they may be
    // the start of a code the next piece ends (never so for the last piece);
    // returns how many bytes of the piece were decoded.
    virtual qsizetype Decode(QByteArrayView piece, bool last, QString &text) = 0;
    // Bytes kept as escapes so far.
    qsizetype Escaped = 0;
};

// The code page of an iconv name (made once, kept); null when the system
// knows no such code page.
const TCodePage *CodePageOf(const QString &codeset);

// The codes that decode to a character written back in another code (CP950's
// two codes of the same character): decoded as the character, so that the
// text reads right, and written in the code page's usual code. For the record
// and the tests; 1-byte codes are below 0x100, 2-byte codes lead << 8 | trail.
QList<uint> AliasCodesOf(const QString &codeset);
