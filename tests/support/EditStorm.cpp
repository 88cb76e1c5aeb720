/*
 * Turns pairs of numbers into user, input-method and screen-reader actions on a TMemo, then
 * reports when its state stops agreeing with what was told about it. The constructor copies the
 * text into FTold, and a TChangeListener replays each reported change on that copy. Apply chooses
 * an operation from code modulo 12. Each operation reads its parameters from differently shifted
 * readings of detail, so one pair of numbers fixes the whole action. Events go through
 * QApplication::sendEvent, which delivers them before it returns, so Inconsistency can run right
 * after Apply.
 */
#include "EditStorm.h"

#include <QAccessible>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QWheelEvent>
#include <iterator>

#include "platform/edit/Memo.h"

namespace {

// Text of every kind the caret must step over whole: surrogate pairs,
// combining marks, joined emoji, scripts that reorder or join, line breaks.
const QString Pieces[] = {
    QStringLiteral("a"),
    QStringLiteral(" "),
    QStringLiteral("中文"),
    QStringLiteral("\U0001F600"),
    QStringLiteral("e\u0301"),
    QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"),
    QStringLiteral("\u0E01\u0E34\u0E4A"),
    QStringLiteral("\u0645\u0631\u062D\u0628\u0627 abc"),
    QStringLiteral("\u0915\u094D\u0937\u093F"),
    QStringLiteral("\r\n"),
    QStringLiteral("\t"),
    QStringLiteral("word word word word word word word word "),
};

const int Keys[] = {Qt::Key_Left,     Qt::Key_Right,  Qt::Key_Up,     Qt::Key_Down,   Qt::Key_Home,
                    Qt::Key_End,      Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Backspace, Qt::Key_Delete,
                    Qt::Key_Return,   Qt::Key_Tab,    Qt::Key_Insert, Qt::Key_Z,      Qt::Key_Y,
                    Qt::Key_A,        Qt::Key_X,      Qt::Key_C,      Qt::Key_V};

const Qt::KeyboardModifiers Modifiers[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier,
                                           Qt::ControlModifier | Qt::ShiftModifier};

// Wraps any number into the table by modulo, so every 32-bit value is a valid choice; for example
// 14 picks Pieces[2] of the twelve pieces.
template <typename T, std::size_t N> const T &Pick(const T (&items)[N], quint32 number)
{
    return items[number % N];
}

// A small signed number from the detail's bits, for ranges near the caret.
int Near(quint32 bits)
{
    // bits % 9 gives 0 to 8, and subtracting 4 gives -4 to 4; for example 13 gives 4 - 4 = 0.
    return int(bits % 9) - 4;
}

// x is detail modulo the width, and y is detail shifted by 12 modulo the height; max(1, ...) keeps
// the divisor nonzero for an empty viewport. With 400 by 200 pixels, detail 5000 gives x = 200 and
// y = 1.
QPoint PointOf(const TMemo &memo, quint32 detail)
{
    const QSize size = memo.viewport()->size();
    return {int(detail % quint32(std::max(1, size.width()))),
            int((detail >> 12) % quint32(std::max(1, size.height())))};
}

void Send(QObject *receiver, QEvent &event)
{
    QApplication::sendEvent(receiver, &event);
}

} // namespace

// FTold is declared before FListener, so it is built before the listener whose callback writes to
// it.
TEditStorm::TEditStorm(TMemo &memo)
    : FMemo(memo), FTold(memo.Text()),
      FListener(memo, [this](qsizetype offset, qsizetype removed, QStringView inserted) {
          // With FTold "abc", offset 1, removed 1 and inserted "XY", the copy becomes "aXYc".
          FTold.replace(offset, removed, inserted.toString());
      })
{
}

void TEditStorm::Apply(quint8 code, quint32 detail)
{
    // Codes 0 to 2 all send keys, so keys come three times as often as any single other action.
    switch (code % 12) {
    case 0:
    case 1:
    case 2: return Key(detail);
    case 3: return Type(detail);
    case 4: return Compose(detail);
    case 5: return Commit(detail);
    case 6:
    case 7: return Mouse(code, detail);
    case 8: return View(detail);
    case 9: return Ask(detail);
    case 10: return AssistiveEdit(detail);
    // Code 11 renders the control with grab, running its painting on the current state.
    default: FMemo.grab(); return;
    }
}

void TEditStorm::Key(quint32 detail)
{
    const int key = Pick(Keys, detail);
    Qt::KeyboardModifiers modifiers = Pick(Modifiers, detail >> 5);
    // Letters go with Ctrl only: undo, redo, select all and the clipboard.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        modifiers = Qt::ControlModifier;
    // Only Return and Tab carry text; with Ctrl held it is dropped, so Ctrl+Return or Ctrl+Tab
    // arrives without typed text.
    const QString text = key == Qt::Key_Return ? QStringLiteral("\r") : key == Qt::Key_Tab ? QStringLiteral("\t") : QString();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, modifiers & Qt::ControlModifier ? QString() : text);
    Send(&FMemo, press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    Send(&FMemo, release);
}

void TEditStorm::Type(quint32 detail)
{
    // Key code 0 with only the piece's text names no key to act on; no release follows.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, Pick(Pieces, detail));
    Send(&FMemo, press);
}

void TEditStorm::Compose(quint32 detail)
{
    const QString preedit = Pick(Pieces, detail);
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    // The cursor lands at the piece's size plus -4 to 4, and the underline may start before the
    // piece or run past it; a two-unit piece puts the cursor anywhere from -2 to 6.
    const int size = int(preedit.size());
    QInputMethodEvent event(preedit, {{QInputMethodEvent::Cursor, Near(detail >> 4) + size, 1, {}},
                                      {QInputMethodEvent::TextFormat, Near(detail >> 8), size + Near(detail >> 12),
                                       underline}});
    Send(&FMemo, event);
}

void TEditStorm::Commit(quint32 detail)
{
    QInputMethodEvent event;
    // The commit replaces 0 to 3 units from -4 to 4 around the caret; detail shifted by 8 fits in
    // 24 bits, so the int stays non-negative.
    event.setCommitString(Pick(Pieces, detail), Near(detail >> 4), int(detail >> 8) % 4);
    Send(&FMemo, event);
}

void TEditStorm::Mouse(quint8 code, quint32 detail)
{
    QWidget *viewport = FMemo.viewport();
    const QPoint at = PointOf(FMemo, detail);
    const Qt::KeyboardModifiers modifiers = (detail >> 30) & 1 ? Qt::ShiftModifier : Qt::NoModifier;
    // Code 6 is a click, or a lone double-click when bit 31 is set; code 7 is a drag, or a wheel
    // turn when bit 31 is set.
    if (code % 12 == 6) {
        const QEvent::Type press = (detail >> 31) ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress;
        QMouseEvent down(press, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, modifiers);
        Send(viewport, down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       modifiers);
        Send(viewport, up);
        return;
    }
    // A drag from here to a point taken from the detail's other bits, or a
    // turn of the wheel (with Ctrl a zoom).
    if ((detail >> 31) == 0) {
        // The move reports no button of its own but the left button held.
        const QPoint to = PointOf(FMemo, detail >> 7);
        QMouseEvent down(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         modifiers);
        Send(viewport, down);
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, modifiers);
        Send(viewport, move);
        QMouseEvent up(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                       modifiers);
        Send(viewport, up);
        return;
    }
    // 120 is one notch in Qt's eighth-of-a-degree angle delta; bit 29 sets the direction and bit
    // 28 adds Ctrl.
    const int delta = (detail >> 29) & 1 ? 120 : -120;
    QWheelEvent wheel(at, viewport->mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton,
                      (detail >> 28) & 1 ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
    Send(viewport, wheel);
}

void TEditStorm::View(quint32 detail)
{
    // Toggles wrap, resizes to 20–619 by 20–319, calls SetShownSize with 4 to 43, scrolls a bar,
    // or sets a selection.
    switch (detail % 5) {
    case 0: FMemo.SetWordWrap(!FMemo.WordWrap()); break;
    case 1: FMemo.resize(20 + int((detail >> 3) % 600), 20 + int((detail >> 13) % 300)); break;
    case 2: FMemo.SetShownSize(4 + int((detail >> 3) % 40)); break;
    case 3: {
        QScrollBar *bar = (detail >> 3) & 1 ? FMemo.verticalScrollBar() : FMemo.horizontalScrollBar();
        // The divisor is the bar's range plus one; with range 0 to 99 the value lands on 0 to 99.
        bar->setValue(bar->minimum() + int((detail >> 4) % quint32(bar->maximum() - bar->minimum() + 1)));
        break;
    }
    // Both ends run from -2 to 61, so ends before the start or past a short text are tried.
    default: FMemo.SetSel(int((detail >> 3) % 64) - 2, int((detail >> 10) % 64) - 2); break;
    }
}

void TEditStorm::Ask(quint32 detail)
{
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(&FMemo)->textInterface();
    // detail modulo (length + 4) minus 2 gives offsets from -2 to length + 1, two past each end.
    const int offset = int(detail % quint32(FMemo.GetTextLen() + 4)) - 2;
    const auto type = QAccessible::TextBoundaryType((detail >> 16) % 6);
    int start = 0;
    int end = 0;
    // The results are discarded, and start and end are overwritten by each call.
    text->textAtOffset(offset, type, &start, &end);
    text->textBeforeOffset(offset, type, &start, &end);
    text->textAfterOffset(offset, type, &start, &end);
    text->characterRect(offset);
    text->offsetAtPoint(FMemo.viewport()->mapToGlobal(PointOf(FMemo, detail >> 3)));
}

void TEditStorm::AssistiveEdit(quint32 detail)
{
    QAccessibleEditableTextInterface *editable =
        QAccessible::queryAccessibleInterface(&FMemo)->editableTextInterface();
    const int length = FMemo.GetTextLen();
    // start runs from -1 to length + 1 and end from start - 2 to start + 6, so ranges may be
    // reversed, empty or past either end.
    const int start = int(detail % quint32(length + 3)) - 1;
    const int end = start + Near(detail >> 20) + 2;
    switch ((detail >> 24) % 3) {
    case 0: editable->insertText(start, Pick(Pieces, detail >> 26)); break;
    case 1: editable->deleteText(start, end); break;
    default: editable->replaceText(start, end, Pick(Pieces, detail >> 26)); break;
    }
}

QString TEditStorm::Inconsistency() const
{
    const QString text = FMemo.Text();
    if (text != FTold)
        return QStringLiteral("the changes told make \"%1\", the text is \"%2\"").arg(FTold, text);
    const qsizetype length = text.size();
    for (const qsizetype offset : {FMemo.CaretOffset(), FMemo.AnchorOffset()}) {
        if (offset < 0 || offset > length)
            return QStringLiteral("a selection end %1 outside the text of %2").arg(offset).arg(length);
        // Only an offset strictly inside the text can split a pair; in "a" followed by one emoji
        // (length 3), offset 2 does.
        if (offset > 0 && offset < length && text[offset].isLowSurrogate() && text[offset - 1].isHighSurrogate())
            return QStringLiteral("a selection end %1 inside a surrogate pair").arg(offset);
    }
    if (FMemo.SelStart() + FMemo.SelLength() > length)
        return QStringLiteral("the selection reaches past the text");
    return {};
}
