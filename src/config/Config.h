#pragma once

#include <QString>

class TForm;
class TIniFile;

// The window placement kept in a settings file: left, top, outer height and
// outer width. The routines take the settings object of the caller, so that
// the file is read once at start-up and written once at a close.

// Applies the stored placement to the window, moved and shrunk where needed
// so that the window starts fully on a screen; or centres the window at its
// own size when there is no file at the path.
void LoadFormPlacement(const QString &section, const TIniFile &ini, TForm *form);
// Writes the placement into the settings object; the left edge only while
// the window is in its normal state.
void SaveFormPlacement(const QString &section, TIniFile &ini, TForm *form);
