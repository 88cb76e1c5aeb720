#pragma once

#include <QtGlobal>
#include <qnamespace.h>
#include <optional>

class QKeyEvent;
class TTextBuffer;

// Shift state of key and mouse events: Shift, Ctrl and Alt only.
enum TShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = unsigned;

// The keys the control serves itself: caret movement (with Shift the same
// movement extends the selection) and editing. Every other key, above all
// the window's shortcuts, is left alone.
enum class TEditCommand {
    CharLeft, CharRight, WordLeft, WordRight, LineUp, LineDown, RowStart, RowEnd,
    PageUp, PageDown, DocumentStart, DocumentEnd,
    DeleteBack, DeleteForward, DeleteWordBack, DeleteWordForward,
    Newline, Tab, ToggleOvertype, Undo, Redo, Cut, Copy, Paste,
};

struct TKeyCommand {
    TEditCommand Command;
    bool Extend = false; // Shift held with a movement
};

std::optional<TKeyCommand> CommandOf(const QKeyEvent *event);
// Text typed with the key, when it is text to insert.
bool IsTypedText(const QKeyEvent *event);
// Shift, Ctrl, Alt and the like pressed on their own.
bool IsModifierKey(const QKeyEvent *event);
bool IsMovement(TEditCommand command);

// Key codes of the classic virtual-key set, which the window's key handler
// tests.
quint16 VirtualKeyOf(const QKeyEvent *event);
TShiftState ShiftOf(Qt::KeyboardModifiers modifiers);
// The character a key produces, as one UTF-16 code unit; Ctrl with a letter
// gives the control character 1 to 26. 0 when the key gives no single
// character.
char16_t CharacterOf(const QKeyEvent *event);

// The offset one code point on (direction 1) or back (-1), as Backspace
// takes it: a CR LF and a surrogate pair are one each. The caret itself
// moves by grapheme clusters (platform/edit/Boundaries.h).
qsizetype CharacterStep(const TTextBuffer &buffer, qsizetype offset, int direction);

// Word movement and word selection: a word is a run of letters, digits and
// '_', or a run of other visible characters; white space separates words.
// In Chinese, Japanese, Thai and the like the dictionary divides the runs
// of letters into words (platform/edit/Words.h).
qsizetype NextWordStart(const TTextBuffer &buffer, qsizetype offset);
qsizetype PreviousWordStart(const TTextBuffer &buffer, qsizetype offset);
// The word (or run of white space) around the offset, as [first, second).
std::pair<qsizetype, qsizetype> WordAt(const TTextBuffer &buffer, qsizetype offset);
// The word, run of white space or line break (CR LF whole) that holds the
// unit at the offset (less than the text's length), as [first, second),
// looked for within reach units on either side.
std::pair<qsizetype, qsizetype> WordUnitAt(const TTextBuffer &buffer, qsizetype offset, qsizetype reach);
