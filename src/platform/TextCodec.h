#pragma once

#include <QByteArray>
#include <QString>

// The encoding of a text file: chosen on load by its signature, kept for
// saving. Ansi is the system code page (Codeset, an iconv name), written
// without a signature.
struct TEncoding {
    enum Kind { Ansi, UTF8, UTF16LE, UTF16BE };
    Kind kind = Ansi;
    QString Codeset; // only for Ansi

    static TEncoding AnsiOf(const QString &codeset) { return {Ansi, codeset}; }
    QString DisplayName() const;
    bool operator==(const TEncoding &) const = default;
};

// The line breaks a file is written with. A file read whose every break was
// a lone LF is written back with LF; any other file, and a new document, with
// CR LF. The text in memory always holds CR LF.
enum class TLineBreaks { CrLf, Lf };

struct TDecodedText {
    QString Text; // line breaks normalised to CR LF
    TEncoding Encoding;
    TLineBreaks LineBreaks = TLineBreaks::CrLf;
    // Some bytes could not be read in the encoding and were replaced by
    // U+FFFD; saving will not give them back.
    bool HadSubstitutes = false;
};

// Picks the encoding by signature (EF BB BF, FF FE, FE FF, else the code page
// ansiCodeset), decodes, and turns every CR LF, lone LF and lone CR into CR LF.
// In a UTF-8 code page, a file without signature that is not valid UTF-8 is
// read in legacyCodeset (the code page of the user's language) when the whole
// file decodes in it without error; that code page is then its encoding.
TDecodedText DecodeText(const QByteArray &bytes, const QString &ansiCodeset, const QString &legacyCodeset = {});

// The bytes of a file holding text in the encoding, signature first, every
// CR LF written as the line breaks ask. A character the code page cannot hold
// becomes its default character '?'.
QByteArray EncodeText(QStringView text, const TEncoding &encoding, TLineBreaks lineBreaks = TLineBreaks::CrLf);
// Length of the valid UTF-8 sequence at p (at most n bytes), or 0. Overlong
// forms and encoded surrogates are invalid.
int ValidUtf8SequenceLength(const unsigned char *p, qsizetype n);

// Line breaks between the document and the desktop: every CR LF becomes LF,
// in one pass in place; and every CR LF, lone CR and lone LF becomes CR LF.
QString WithLfBreaks(QString text);
QString WithCrLfBreaks(const QString &text);

// Whether the encoding stores text as UTF-8 (with or without a signature).
bool IsUtf8Encoding(const TEncoding &encoding);
// The signature written before text in the encoding; none for a code page.
QByteArray SignatureOf(const TEncoding &encoding);

// Reading and writing whole files comes with the codec: every reader of text
// files uses both.
#include "platform/TextFile.h"
