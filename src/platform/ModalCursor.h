#pragma once

#include <QCursor>
#include <vector>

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
