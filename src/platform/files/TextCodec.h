#pragma once

#include <QByteArray>
#include <QString>

#include "platform/Exceptions.h"
#include "platform/files/DecodedText.h"
#include "platform/files/TextFile.h"

// Picks the encoding by signature (EF BB BF, FF FE, FE FF, else the code page
// ansiCodeset), decodes, and turns every CR LF, lone LF and lone CR into CR LF.
// Given legacyCodeset (the code page of the user's language), a file without
// signature is guessed (platform/files/codec/Detect.h): UTF-16 by its zero
// bytes; in a UTF-8 code page, one that is not valid UTF-8 is read in the
// code page that fits it best, the user's language deciding a close call;
// that code page is then its encoding. Without legacyCodeset nothing is
// guessed.
TDecodedText DecodeText(const QByteArray &bytes, const QString &ansiCodeset, const QString &legacyCodeset = {});

// The bytes of a file holding text in the encoding, signature first, every
// CR LF written as the line breaks ask, escaped bytes as keptBytes asks.
// Raises EUnencodableText when the encoding cannot hold a character of the
// text: nothing is ever written as '?' or a default character.
QByteArray EncodeText(QStringView text, const TEncoding &encoding, TLineBreaks lineBreaks = TLineBreaks::CrLf,
                      TKeptBytes keptBytes = TKeptBytes::AsBytes);
// The same bytes handed to write a piece at a time as each is encoded, so
// that a large text is never held encoded whole. Takes a progress step
// before each piece where cancellable. EUnencodableText may then come after
// the first pieces were handed over.
void EncodeTextInPieces(QStringView text, const TEncoding &encoding, TLineBreaks lineBreaks, TKeptBytes keptBytes,
                        const TByteSink &write, bool cancellable = true);
// Whether the encoding holds every character of the text.
bool CanEncode(QStringView text, const TEncoding &encoding);

// "The text holds characters that <encoding> cannot hold", raised before
// anything is written; callers that can ask offer UTF-8 instead.
class EUnencodableText : public Exception {
public:
    explicit EUnencodableText(const TEncoding &encoding);
};
