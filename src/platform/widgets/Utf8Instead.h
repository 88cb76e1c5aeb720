#pragma once

#include "platform/files/Encoding.h"

class QWidget;

// The questions before text is written in an encoding that cannot hold it
// (a save, the HTML page): nothing is ever written as "?" or unasked as
// U+FFFD, the user chooses what is written instead or nothing. Shared so
// that every writer asks in the same words; both ask in the same manner.

// Asks in the interface language, naming the encoding. OK (the default)
// returns the UTF-8 encoding to write instead; Cancel raises the silent abort.
TEncoding ConfirmUtf8Instead(QWidget *owner, const TEncoding &encoding);

// Asks before bytes kept from a file read in `original` are written in
// another encoding, where they would be other characters: OK (the default)
// lets them be written as U+FFFD, as the document shows them; Cancel raises
// the silent abort.
void ConfirmKeptBytesAsReplacement(QWidget *owner, const TEncoding &original, const TEncoding &encoding);
