#pragma once

#include <QCursor>
#include <QString>
#include <functional>
#include <vector>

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

// The application title used as the caption of the program's own boxes.
extern const char16_t *const ApplicationTitle;

// Lifts every busy cursor while a modal dialog is up, so the user sees the
// dialog's own cursors, and puts them back afterwards.
class TModalCursor {
public:
    TModalCursor();
    ~TModalCursor();
    TModalCursor(const TModalCursor &) = delete;
    TModalCursor &operator=(const TModalCursor &) = delete;

private:
    std::vector<QCursor> FLifted;
};
