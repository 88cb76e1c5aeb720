#pragma once

#include <QString>

class TForm;

// The window placement kept in a settings file: left, top, outer height and
// outer width.

// Applies the stored placement to the window, or centres the window at its
// own size when there is no file at the path.
void LoadFormPlacement(const QString &section, const QString &fileName, TForm *form);
// Writes the placement; the left edge only while the window is in its normal
// state. Raises EIniFileException when the file cannot be written.
void SaveFormPlacement(const QString &section, const QString &fileName, TForm *form);
