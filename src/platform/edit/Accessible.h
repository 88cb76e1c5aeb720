#pragma once

// What screen readers hear of the control's changes. Qt's AT-SPI bridge
// reads each event as the class its type names, so every text change is an
// insert, remove or update event with its real offset and texts; the texts
// are the callers' strings, shared rather than copied.
#include <QString>
#include <memory>
#include <utility>

#include "platform/edit/TextDocument.h"

class QObject;

// Tells screen readers of every change of the control's text, with its
// texts, read only while a screen reader listens.
std::unique_ptr<ITextListener> MakeAccessibleTextEvents(QObject *memo);
// The caret, and the selection when it differs from the one last reported.
void NotifySelectionChanged(QObject *memo, qsizetype anchor, qsizetype caret,
                            std::pair<qsizetype, qsizetype> &reported);
// Makes screen readers see every control that offers IAccessibleText.
void InstallMemoAccessibility();
