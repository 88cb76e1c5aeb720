#pragma once

// What an encoding is, below everything that reads or writes with one: the
// decoders, the encoders and the file names all see this and nothing above
// it.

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

// The line breaks a file is written with: the file's dominant convention
// (a file read with more lone LFs than other breaks is written back with LF,
// so a Unix file with a stray CR stays a Unix file); any other file, and a
// new document, with CR LF. The text in memory always holds CR LF.
enum class TLineBreaks { CrLf, Lf };

// Whether the encoding stores text as UTF-8 (with or without a signature).
bool IsUtf8Encoding(const TEncoding &encoding);
// The signature written before text in the encoding; none for a code page.
QByteArray SignatureOf(const TEncoding &encoding);

// UTF-8 as a document saved in place of an encoding that cannot hold its
// text: without a signature where the code page is UTF-8 anyway, so that the
// file reads back the same.
TEncoding Utf8InsteadOf(const QString &ansiCodeset);
