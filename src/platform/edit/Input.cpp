/*
 * Turns Qt key events into the editor's commands and codes, and moves offsets through a
 * TTextBuffer by character and by word. CommandOf checks a few keys by hand, then the platform's
 * standard sequences in Bindings order, first match winning. Character steps take a CR LF or
 * surrogate pair as one step; word steps class each unit as space, word or other, keep each line
 * break a stop of its own, and end word runs at dictionary breaks.
 */
#include "platform/edit/Input.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <array>

#include "platform/edit/TextBuffer.h"
#include "platform/edit/Words.h"

namespace {

struct TBinding {
    QKeySequence::StandardKey Key;
    TEditCommand Command;
    // Set for the Select variants of a movement.
    bool Extend;
};

// The platform's standard keys for each command; Undo and Redo come first
// as their keys are tested before the others.
const std::array<TBinding, 34> &Bindings()
{
    using K = QKeySequence;
    using C = TEditCommand;
    // The count must match the entries, here and in the return type.
    static const std::array<TBinding, 34> bindings = {{
        {K::Undo, C::Undo, false},
        {K::Redo, C::Redo, false},
        {K::Cut, C::Cut, false},
        {K::Copy, C::Copy, false},
        {K::Paste, C::Paste, false},
        {K::MoveToPreviousChar, C::CharLeft, false},
        {K::SelectPreviousChar, C::CharLeft, true},
        {K::MoveToNextChar, C::CharRight, false},
        {K::SelectNextChar, C::CharRight, true},
        {K::MoveToPreviousWord, C::WordLeft, false},
        {K::SelectPreviousWord, C::WordLeft, true},
        {K::MoveToNextWord, C::WordRight, false},
        {K::SelectNextWord, C::WordRight, true},
        {K::MoveToPreviousLine, C::LineUp, false},
        {K::SelectPreviousLine, C::LineUp, true},
        {K::MoveToNextLine, C::LineDown, false},
        {K::SelectNextLine, C::LineDown, true},
        {K::MoveToStartOfLine, C::RowStart, false},
        {K::SelectStartOfLine, C::RowStart, true},
        {K::MoveToEndOfLine, C::RowEnd, false},
        {K::SelectEndOfLine, C::RowEnd, true},
        {K::MoveToPreviousPage, C::PageUp, false},
        {K::SelectPreviousPage, C::PageUp, true},
        {K::MoveToNextPage, C::PageDown, false},
        {K::SelectNextPage, C::PageDown, true},
        {K::MoveToStartOfDocument, C::DocumentStart, false},
        {K::SelectStartOfDocument, C::DocumentStart, true},
        {K::MoveToEndOfDocument, C::DocumentEnd, false},
        {K::SelectEndOfDocument, C::DocumentEnd, true},
        {K::Backspace, C::DeleteBack, false},
        {K::Delete, C::DeleteForward, false},
        {K::DeleteStartOfWord, C::DeleteWordBack, false},
        {K::DeleteEndOfWord, C::DeleteWordForward, false},
        {K::InsertParagraphSeparator, C::Newline, false},
    }};
    return bindings;
}

enum class TUnitClass { Space, Word, Other };

TUnitClass ClassOf(char16_t unit)
{
    const QChar c(unit);
    // Units below U+0020 are Space, CR and LF included, so the word loops test IsLineBreak apart.
    if (c.isSpace() || unit < u' ')
        return TUnitClass::Space;
    // Surrogate halves and combining marks are word units, so an emoji or an accented letter stays
    // inside its word.
    if (c.isLetterOrNumber() || unit == u'_' || c.isSurrogate() || c.isMark())
        return TUnitClass::Word;
    return TUnitClass::Other;
}

bool IsLineBreak(char16_t unit)
{
    return unit == u'\r' || unit == u'\n';
}

bool CrLfAt(const TTextBuffer &buffer, qsizetype offset)
{
    return offset + 1 < buffer.Length() && buffer.At(offset) == u'\r' && buffer.At(offset + 1) == u'\n';
}

} // namespace

std::optional<TKeyCommand> CommandOf(const QKeyEvent *event)
{
    // Removing the keypad flag lets the keypad's Enter pass the plain-key test below.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    // Return, Enter and Backspace act with or without Shift; Shift+Tab gives no command at all,
    // while Shift+Insert falls through to the standard keys.
    if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier) {
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return TKeyCommand{TEditCommand::Newline};
        case Qt::Key_Tab: return modifiers == Qt::NoModifier ? std::optional(TKeyCommand{TEditCommand::Tab}) : std::nullopt;
        case Qt::Key_Insert:
            if (modifiers == Qt::NoModifier)
                return TKeyCommand{TEditCommand::ToggleOvertype};
            break;
        case Qt::Key_Backspace: return TKeyCommand{TEditCommand::DeleteBack};
        default: break;
        }
    }
    for (const TBinding &binding : Bindings())
        if (event->matches(binding.Key))
            return TKeyCommand{binding.Command, binding.Extend};
    return std::nullopt;
}

bool IsTypedText(const QKeyEvent *event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    // Text holding any control character is refused, leaving such keys to CommandOf.
    return !text.isEmpty() && std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Other_Control;
    });
}

bool IsModifierKey(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    // A key Qt cannot name is treated like a modifier.
    case Qt::Key_unknown: return true;
    default: return false;
    }
}

bool IsMovement(TEditCommand command)
{
    // Relies on enum order: movements are declared at or before DocumentEnd, all other commands
    // after.
    return command <= TEditCommand::DocumentEnd;
}

quint16 VirtualKeyOf(const QKeyEvent *event)
{
    const int key = event->key();
    // Qt's codes for A to Z and 0 to 9 equal their ASCII values; F keys count from 0x70, so F12 is
    // 0x70 + 11 = 0x7B. Unlisted keys give 0.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return quint16(key);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return quint16(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return quint16(0x70 + key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    default: return 0;
    }
}

TShiftState ShiftOf(Qt::KeyboardModifiers modifiers)
{
    // Meta has no flag and is dropped.
    TShiftState state = 0;
    if (modifiers & Qt::ShiftModifier)
        state |= ssShift;
    if (modifiers & Qt::ControlModifier)
        state |= ssCtrl;
    if (modifiers & Qt::AltModifier)
        state |= ssAlt;
    return state;
}

char16_t CharacterOf(const QKeyEvent *event)
{
    const auto modifiers = event->modifiers();
    // Ctrl+A gives 1 and Ctrl+Z gives 26, Shift or not; otherwise only a one-unit text counts, so
    // a surrogate pair gives 0.
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier) && event->key() >= Qt::Key_A &&
        event->key() <= Qt::Key_Z)
        return char16_t(event->key() - Qt::Key_A + 1);
    const QString text = event->text();
    return text.size() == 1 ? text[0].unicode() : 0;
}

qsizetype CharacterStep(const TTextBuffer &buffer, qsizetype offset, int direction)
{
    if (direction > 0) {
        if (offset >= buffer.Length())
            return buffer.Length();
        // Example on "a\r\nb": from 1 the step goes to 3, and back from 3 it returns to 1.
        const bool pair = CrLfAt(buffer, offset) || buffer.SplitsPair(offset + 1);
        return offset + (pair ? 2 : 1);
    }
    if (offset <= 0)
        return 0;
    const bool pair = (offset >= 2 && CrLfAt(buffer, offset - 2)) || buffer.SplitsPair(offset - 1);
    return offset - (pair ? 2 : 1);
}

qsizetype NextWordStart(const TTextBuffer &buffer, qsizetype offset)
{
    const qsizetype length = buffer.Length();
    if (offset >= length)
        return length;
    // The caret stops right after a break, a CR LF taken whole.
    if (IsLineBreak(buffer.At(offset)))
        return CharacterStep(buffer, offset, 1);
    const TUnitClass first = ClassOf(buffer.At(offset));
    if (first != TUnitClass::Space) {
        // A stop of -1 never equals an offset, so non-word runs end only where the class changes.
        const qsizetype stop = first == TUnitClass::Word ? DictionaryBreakAfter(buffer, offset) : -1;
        while (offset < length && offset != stop && ClassOf(buffer.At(offset)) == first)
            ++offset;
    }
    // Example on "foo  bar": from 0 the word ends at 3 and the spaces at 5; a line break ends the
    // spaces.
    while (offset < length && ClassOf(buffer.At(offset)) == TUnitClass::Space && !IsLineBreak(buffer.At(offset)))
        ++offset;
    return offset;
}

qsizetype PreviousWordStart(const TTextBuffer &buffer, qsizetype offset)
{
    if (offset <= 0)
        return 0;
    if (IsLineBreak(buffer.At(offset - 1)))
        return CharacterStep(buffer, offset, -1);
    // Example on "foo  bar": from 5 the spaces lead back to 3 and the word to 0.
    while (offset > 0 && ClassOf(buffer.At(offset - 1)) == TUnitClass::Space && !IsLineBreak(buffer.At(offset - 1)))
        --offset;
    // Only spaces lay between the offset and a line's start, so their start is the result.
    if (offset == 0 || IsLineBreak(buffer.At(offset - 1)))
        return offset;
    const TUnitClass word = ClassOf(buffer.At(offset - 1));
    const qsizetype stop = word == TUnitClass::Word ? DictionaryBreakBefore(buffer, offset) : -1;
    while (offset > 0 && offset != stop && ClassOf(buffer.At(offset - 1)) == word)
        --offset;
    return offset;
}

std::pair<qsizetype, qsizetype> WordUnitAt(const TTextBuffer &buffer, qsizetype offset, qsizetype reach)
{
    // The offset must lie within the text; a CR LF is returned whole, from its CR or its LF.
    if (IsLineBreak(buffer.At(offset))) {
        const qsizetype start = offset > 0 && CrLfAt(buffer, offset - 1) ? offset - 1 : offset;
        return {start, CharacterStep(buffer, start, 1)};
    }
    const TUnitClass word = ClassOf(buffer.At(offset));
    const bool letters = word == TUnitClass::Word;
    const qsizetype firstStop = letters ? DictionaryBreakBefore(buffer, offset + 1) : -1;
    const qsizetype lastStop = letters ? DictionaryBreakAfter(buffer, offset) : -1;
    // The range spans at most 2 * reach units; WordAt passes the text's length, lifting the bound.
    const qsizetype firstLimit = std::max<qsizetype>(0, offset - reach);
    const qsizetype lastLimit = std::min(buffer.Length(), offset + reach);
    // Line breaks never join a run, so spaces on either side of one stay apart.
    auto same = [&](qsizetype i) { return !IsLineBreak(buffer.At(i)) && ClassOf(buffer.At(i)) == word; };
    qsizetype first = offset;
    qsizetype last = offset + 1;
    while (first > firstLimit && first != firstStop && same(first - 1))
        --first;
    while (last < lastLimit && last != lastStop && same(last))
        ++last;
    return {first, last};
}

std::pair<qsizetype, qsizetype> WordAt(const TTextBuffer &buffer, qsizetype offset)
{
    const qsizetype length = buffer.Length();
    if (length == 0)
        return {0, 0};
    // At the end of a word, the word before the offset.
    qsizetype probe = std::min(offset, length - 1);
    if (probe > 0 && (IsLineBreak(buffer.At(probe)) || ClassOf(buffer.At(probe)) == TUnitClass::Space) &&
        ClassOf(buffer.At(probe - 1)) != TUnitClass::Space)
        --probe;
    // Example on "foo bar": offset 3 probes 2 and gives [0, 3); offset 7 probes 6 and gives [4,
    // 7).
    if (IsLineBreak(buffer.At(probe)))
        return {offset, offset};
    return WordUnitAt(buffer, probe, length);
}
