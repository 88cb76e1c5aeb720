#pragma once

// What an encoding is, below everything that reads or writes with one: the
// decoders, the encoders and the file names all see this and nothing above
// it.

#include <QByteArray>
#include <QString>

// The encoding of a text file: chosen on load by its signature, kept for
// saving. Ansi is text without a signature in Codeset, an iconv name: the
// system code page, the code page guessed for a file that is not UTF-8, or
// UTF-16 recognised by its zero bytes ("UTF-16LE", "UTF-16BE").
struct TEncoding {
    enum Kind { Ansi, UTF8, UTF16LE, UTF16BE };
    Kind kind = Ansi;
    QString Codeset; // only for Ansi

    static TEncoding AnsiOf(const QString &codeset) { return {Ansi, codeset}; }
    QString DisplayName() const;
    bool operator==(const TEncoding &) const = default;
};

// The line breaks a file is written with: the file's dominant convention
// (a file read with more lone LFs than other breaks is written back with LF,
// so a Unix file with a stray CR stays a Unix file; one with more lone CRs,
// an old Mac file, with CR); any other file, and a new document, with CR LF.
// The text in memory always holds CR LF.
enum class TLineBreaks { CrLf, Lf, Cr };

// How bytes kept from an undecodable original are written: as themselves,
// in the encoding they were read in, or as U+FFFD, which is what the
// document shows, in any other, where they would be other characters.
enum class TKeptBytes { AsBytes, AsReplacement };

// Whether the encoding stores text as UTF-8 (with or without a signature).
bool IsUtf8Encoding(const TEncoding &encoding);
// UTF-16 without a signature, as a file recognised by its zero bytes has it.
TEncoding Utf16WithoutSignature(bool bigEndian);
// Whether the encoding stores text as UTF-16 (with or without a signature),
// and whether big-endian.
bool IsUtf16Encoding(const TEncoding &encoding);
bool IsBigEndianUtf16(const TEncoding &encoding);
// The signature written before text in the encoding; none for a code page.
QByteArray SignatureOf(const TEncoding &encoding);
// Whether bytes kept from a file read in `original` are the same bytes of
// the same text in `encoding`: the same encoding, a signature aside.
bool WritesKeptBytesOf(const TEncoding &encoding, const TEncoding &original);

// UTF-8 as a document saved in place of an encoding that cannot hold its
// text: without a signature where the code page is UTF-8 anyway, so that the
// file reads back the same.
TEncoding Utf8InsteadOf(const QString &ansiCodeset);
