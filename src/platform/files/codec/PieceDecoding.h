#pragma once

// A large file is opened without its bytes beside its text and without a
// second copy of the text: the bytes are read a piece at a time and every
// piece is decoded straight onto the end of the text, its line breaks made
// CR LF on the way. A piece may end inside a character or between CR and
// LF; those last units wait for the next piece, so the text is exactly the
// one DecodeText gives for the whole.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/files/DecodedText.h"

// Where the bytes come from.
struct TByteSource {
    // Up to size of the next bytes into buffer; 0 at the end.
    std::function<qsizetype(char *buffer, qsizetype size)> Read;
    // Back to the first byte, for a second reading in another code page.
    std::function<void()> Rewind;
    // How many bytes are expected, for the progress shown.
    qint64 Size = 0;
};

// The bytes read at once while opening a file.
constexpr qsizetype TextPieceLength = 1 << 20;

// What DecodeText gives for all of the source's bytes, decoded in pieces of
// pieceLength. Reports its progress through TProgress::Step (so it can be
// cancelled), and raises EOutOfResources "Text exceeds memo capacity" as
// soon as the text certainly holds more than capacity code units: a UTF-16
// file by its size, before it is read. Given lineStarts, fills it with the
// offsets where the text's lines after the first start (capacity must then
// be below 2^32).
TDecodedText DecodeTextInPieces(const TByteSource &source, const QString &ansiCodeset, const QString &legacyCodeset,
                                qint64 capacity, qsizetype pieceLength = TextPieceLength,
                                std::vector<std::uint32_t> *lineStarts = nullptr);

// Reads a text file for editing, with its line starts, refusing what
// ReadFileContent refuses and a text of more than capacity code units.
TDecodedFile ReadTextFile(const QString &path, qint64 capacity, const QString &ansiCodeset,
                          const QString &legacyCodeset);
// The same for a file read again into its document: in the document's
// encoding, without guessing again, unless the file now starts with a
// signature, which names its encoding.
TDecodedFile ReadTextFileIn(const QString &path, qint64 capacity, const TEncoding &encoding);
