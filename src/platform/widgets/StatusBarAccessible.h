#pragma once

// Screen readers read the hand-painted status bar as they read a status bar
// of Qt's labels: one label per panel, named by the panel's text, which
// announces its new text as a QLabel does (a name change).
#include <cstddef>

class TStatusBar;

// Makes screen readers see every TStatusBar with its panels.
void InstallStatusBarAccessibility();
// Tells screen readers that a panel's text has changed.
void AnnouncePanelText(TStatusBar *bar, std::size_t index);
