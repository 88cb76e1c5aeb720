#pragma once

#include <QByteArray>
#include <QString>

#include "platform/Exceptions.h"
#include "platform/files/DecodedText.h"

// Picks the encoding by signature (EF BB BF, FF FE, FE FF, else the code page
// ansiCodeset), decodes, and turns every CR LF, lone LF and lone CR into CR LF.
// In a UTF-8 code page, a file without signature that is not valid UTF-8 is
// read in legacyCodeset (the code page of the user's language) when fewer of
// its bytes are undecodable there; that code page is then its encoding.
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
