#pragma once

// What screen readers hear of the control's changes. Qt's AT-SPI bridge
// reads each event as the class its type names, so every text change is an
// insert, remove or update event with its offset and texts as screen readers
// count them (see CharacterOffsets.h); texts without a line break are the
// callers' strings, shared rather than copied.
#include <QString>
#include <memory>
#include <utility>

#include "platform/edit/TextDocument.h"

class QObject;
class TCharacterOffsets;

// Tells screen readers of every change of the control's text, with its
// texts, read only while a screen reader listens. The offsets must be told
// of each change before these events are.
std::unique_ptr<ITextListener> MakeAccessibleTextEvents(QObject *memo, TCharacterOffsets &offsets);
// The caret, and the selection when it differs from the one last reported,
// in characters.
void NotifySelectionChanged(QObject *memo, qsizetype anchor, qsizetype caret,
                            std::pair<qsizetype, qsizetype> &reported);
// Makes screen readers see every control that offers IAccessibleText.
void InstallMemoAccessibility();
