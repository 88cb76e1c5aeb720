#pragma once

// What the files wing hands to the edit control and takes back: a decoded
// text with what is needed to write it again the same way. The edit control
// includes nothing else of the files wing.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/files/Encoding.h"

// Which version of a file a document holds: the file read or last written,
// as it was then. Another program's write or replacement changes it.
struct TFileIdentity {
    QString Path;           // the name it was read or written under; empty for none
    bool IsSymLink = false; // that name was a symbolic link
    quint64 Device = 0;
    quint64 Inode = 0;
    qint64 Size = 0;
    qint64 ModifiedSeconds = 0;
    qint64 ModifiedNanoseconds = 0;
    uint Owner = 0;
    // The CRC-32 of the bytes, for a small file whose identity was taken in
    // the same tick of the file system's clock as its last write: another
    // write in that tick leaves every field above as it was.
    std::optional<quint32> ContentCrc;
};

struct TDecodedText {
    QString Text; // line breaks normalised to CR LF
    TEncoding Encoding;
    TLineBreaks LineBreaks = TLineBreaks::CrLf;
    // Bytes that do not decode in the encoding, kept in the text as escapes
    // (platform/files/codec/ByteEscapes.h) and written back as the same bytes.
    qsizetype UndecodableBytes = 0;
    // CRC-32 of the text's units (platform/files/Checksum.h), taken while each
    // piece of a large text was still in the cache.
    quint32 TextCrc = 0;
};

// A text file read for editing: its text, where its lines start (after
// the first) and which version of the file it was.
struct TDecodedFile {
    TDecodedText Decoded;
    std::vector<std::uint32_t> LineStarts;
    TFileIdentity Identity;
};
