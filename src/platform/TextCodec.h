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

struct TDecodedText {
    QString Text; // line breaks normalised to CR LF
    TEncoding Encoding;
    // Some bytes could not be read in the encoding and were replaced by
    // U+FFFD; saving will not give them back.
    bool HadSubstitutes = false;
};

// Picks the encoding by signature (EF BB BF, FF FE, FE FF, else the code page
// ansiCodeset), decodes, and turns every CR LF, lone LF and lone CR into CR LF.
TDecodedText DecodeText(const QByteArray &bytes, const QString &ansiCodeset);

// The bytes of a file holding text in the encoding, signature first. A
// character the code page cannot hold becomes its default character '?'.
QByteArray EncodeText(QStringView text, const TEncoding &encoding);

// Whether the encoding stores text as UTF-8 (with or without a signature).
bool IsUtf8Encoding(const TEncoding &encoding);
// The signature written before text in the encoding; none for a code page.
QByteArray SignatureOf(const TEncoding &encoding);

// Reads a whole file; raises EFOpenError with the system's reason.
QByteArray ReadFileBytes(const QString &path);
// Replaces a file's content atomically: a temporary file beside the target is
// written and renamed over it, keeping the target's permissions and writing
// through a symbolic link. Raises EFCreateError with the system's reason and
// leaves the old file as it was.
void WriteFileAtomically(const QString &path, QByteArrayView bytes);
// The same for a file made of a prefix (a signature) and a body.
void WriteFileAtomically(const QString &path, QByteArrayView prefix, QByteArrayView body);
