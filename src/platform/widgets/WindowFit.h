#pragma once

#include <QMargins>
#include <QPoint>

class QWidget;

// Where the program's windows go and how large they get. A window manager
// frames a window only after it is shown, so a window placed before its
// first showing is given the frame of a window it has already framed (one
// window manager draws the same title bar on all of them); and no dialog is
// larger than the screen it opens on, so that its buttons can be reached.

// The frame around the window's client area: its own once the window
// manager has framed it, else that of its owner or another shown window;
// none without a window manager.
QMargins ExpectedFrameMargins(const QWidget *window);

// Puts the window's outer frame at the point, moved onto the available area
// of the screen there where it would stick out.
void MoveFrameTo(QWidget *window, QPoint frameTopLeft);

// From now on every dialog fits the available area of its screen when it is
// shown: it is made smaller and moved onto the screen where needed, and one
// whose contents need more room shows them in a scroll area above its
// buttons.
void FitDialogsToScreen();
