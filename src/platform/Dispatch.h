#pragma once

#include <QString>
#include <functional>

#include "platform/ModalCursor.h"
#include "platform/Translations.h"

// The one guarded dispatch of every event handler: an exception becomes the
// standard error box (error icon, its message, caption "Scrivane"), the
// silent abort shows nothing, and the program goes on. Returns true when the
// handler ran to its end. While the handler runs the busy cursor shows, so
// that a long command (a large file, Replace All, a tool) does not leave
// the normal cursor over a window that does not respond; a command that
// reports its progress can be cancelled (platform/progress).
bool RunGuarded(const std::function<void()> &handler);

// The standard error box for a message.
void ShowErrorBox(const QString &message);
