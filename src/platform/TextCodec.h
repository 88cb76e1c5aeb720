#pragma once

#include <QByteArray>
#include <QString>

#include "platform/Exceptions.h"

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
// so a Unix file with a stray CR stays a Unix file); any other file, and a
// new document, with CR LF. The text in memory always holds CR LF.
enum class TLineBreaks { CrLf, Lf };

struct TDecodedText {
    QString Text; // line breaks normalised to CR LF
    TEncoding Encoding;
    TLineBreaks LineBreaks = TLineBreaks::CrLf;
    // Bytes that do not decode in the encoding, kept in the text as escapes
    // (platform/codec/ByteEscapes.h) and written back as the same bytes.
    qsizetype UndecodableBytes = 0;
    // CRC-32 of the text's units (platform/Checksum.h), taken while each
    // piece of a large text was still in the cache.
    quint32 TextCrc = 0;
};

// Picks the encoding by signature (EF BB BF, FF FE, FE FF, else the code page
// ansiCodeset), decodes, and turns every CR LF, lone LF and lone CR into CR LF.
// Given legacyCodeset (the code page of the user's language), a file without
// signature is guessed (platform/codec/Detect.h): UTF-16 by its zero bytes;
// in a UTF-8 code page, one that is not valid UTF-8 is read in legacyCodeset
// when fewer of its bytes are undecodable there; that code page is then its
// encoding. Without legacyCodeset nothing is guessed.
TDecodedText DecodeText(const QByteArray &bytes, const QString &ansiCodeset, const QString &legacyCodeset = {});

// The bytes of a file holding text in the encoding, signature first, every
// CR LF written as the line breaks ask, escaped bytes as themselves. Raises
// EUnencodableText when the encoding cannot hold a character of the text:
// nothing is ever written as '?' or a default character.
QByteArray EncodeText(QStringView text, const TEncoding &encoding, TLineBreaks lineBreaks = TLineBreaks::CrLf);
// Whether the encoding holds every character of the text.
bool CanEncode(QStringView text, const TEncoding &encoding);

// "The text holds characters that <encoding> cannot hold", raised before
// anything is written; callers that can ask offer UTF-8 instead.
class EUnencodableText : public Exception {
public:
    explicit EUnencodableText(const TEncoding &encoding);
};
// UTF-8 as a document saved in place of an encoding that cannot hold its
// text: without a signature where the code page is UTF-8 anyway, so that the
// file reads back the same.
TEncoding Utf8InsteadOf(const QString &ansiCodeset);
// Length of the valid UTF-8 sequence at p (at most n bytes), or 0. Overlong
// forms and encoded surrogates are invalid.
int ValidUtf8SequenceLength(const unsigned char *p, qsizetype n);

// Line breaks between the document and the desktop: every CR LF becomes LF,
// in one pass in place; and every CR LF, lone CR and lone LF becomes CR LF.
QString WithLfBreaks(QString text);
QString WithCrLfBreaks(const QString &text);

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

// Reading and writing whole files comes with the codec: every reader of text
// files uses both.
#include "platform/TextFile.h"
