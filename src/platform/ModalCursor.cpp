/*
 * Pops every override cursor off the application's stack on construction and pushes them back,
 * oldest first, on destruction.
 */
#include "platform/ModalCursor.h"

#include <QGuiApplication>

TModalCursor::TModalCursor()
{
    while (const QCursor *cursor = QGuiApplication::overrideCursor()) {
        FLifted.push_back(*cursor);
        QGuiApplication::restoreOverrideCursor();
    }
}

TModalCursor::~TModalCursor()
{
    for (auto cursor = FLifted.rbegin(); cursor != FLifted.rend(); ++cursor)
        QGuiApplication::setOverrideCursor(*cursor);
}
