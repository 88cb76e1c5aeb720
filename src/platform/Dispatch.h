#pragma once

#include <QString>
#include <functional>

// The one guarded dispatch of every event handler: an exception becomes the
// standard error box (error icon, its message, caption "Scrivane"), the
// silent abort shows nothing, and the program goes on. Returns true when the
// handler ran to its end.
bool RunGuarded(const std::function<void()> &handler);

// The standard error box for a message.
void ShowErrorBox(const QString &message);

// The application title used as the caption of the program's own boxes.
extern const char16_t *const ApplicationTitle;
