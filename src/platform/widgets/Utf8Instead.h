#pragma once

#include "platform/files/Encoding.h"

class QWidget;

// The one question before text is written in an encoding that cannot hold it
// (a save, the HTML page): nothing is ever written as "?", the user chooses
// UTF-8 instead or nothing. Shared so that both ask in the same words.

// Asks in the interface language, naming the encoding. OK (the default)
// returns the UTF-8 encoding to write instead; Cancel raises the silent abort.
TEncoding ConfirmUtf8Instead(QWidget *owner, const TEncoding &encoding);
