#pragma once

// The document holds CR LF; the desktop (the clipboard, single-line edits)
// and a Unix file hold LF.

#include <QString>

// Line breaks between the document and the desktop: every CR LF becomes LF
// (or CR, as an old Mac file has it), in one pass in place; and every
// CR LF, lone CR and lone LF becomes CR LF.
QString WithLfBreaks(QString text);
QString WithCrBreaks(QString text);
QString WithCrLfBreaks(const QString &text);
