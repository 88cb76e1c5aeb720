#pragma once

// What screen readers hear of the control's changes. Qt's AT-SPI bridge
// reads each event as the class its type names, so every text change is an
// insert, remove or update event with its real offset and texts; the texts
// are the callers' strings, shared rather than copied.
#include <QString>
#include <utility>

class TMemo;

void NotifyTextChanged(TMemo *memo, qsizetype offset, const QString &removed, const QString &inserted);
// The caret, and the selection when it differs from the one last reported.
void NotifySelectionChanged(TMemo *memo, qsizetype anchor, qsizetype caret,
                            std::pair<qsizetype, qsizetype> &reported);
