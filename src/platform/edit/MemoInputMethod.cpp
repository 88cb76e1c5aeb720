// The widget's own input-method handlers (part of TMemo, kept apart for
// their size): the text being composed is shown inline at the caret, and
// every caret move, click, key the input method lets through, focus loss or
// change of the text ends the composition first, so that the preedit text
// is only ever shown where it is composed.
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QTextCharFormat>

#include "platform/edit/Memo.h"

bool TMemo::Composing() const
{
    return !FLayout.PreeditText().isEmpty();
}

void TMemo::ClearPreedit()
{
    FLayout.SetPreedit(-1, QString(), {});
    FPreeditCursor = 0;
    viewport()->update();
}

void TMemo::EndComposition()
{
    if (!Composing())
        return;
    // The input method commits its text through an event, which puts it
    // where the composition is shown: ibus when asked to commit, which
    // reaches it only while the control has the focus, fcitx5 when reset.
    // When none answers, the text shown is committed here; resetting after
    // that would have fcitx5 type it a second time.
    if (QGuiApplication::focusObject() == this)
        QGuiApplication::inputMethod()->commit();
    if (Composing())
        QGuiApplication::inputMethod()->reset();
    if (!Composing())
        return;
    const qsizetype at = Normalized(FLayout.PreeditOffset());
    const QString text = FLayout.PreeditText();
    ClearPreedit();
    if (!FReadOnly) {
        Select(at, at);
        TypeText(text);
    }
}

void TMemo::DropComposition()
{
    if (!Composing())
        return;
    ClearPreedit();
    // fcitx5 commits what it showed when reset: the text is dropped, and
    // its commit is not typed.
    FDroppingComposition = true;
    QGuiApplication::inputMethod()->reset();
    FDroppingComposition = false;
}

void TMemo::UpdateInputMethod()
{
    // The candidate window follows the caret: after moves, scrolling,
    // resizing and changes of font or word wrap alike.
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
}

bool TMemo::eventFilter(QObject *watched, QEvent *event)
{
    // The candidate window is placed on the screen: when the window moves,
    // the caret does too, though nothing in the window changed.
    if (event->type() == QEvent::Move && watched == window())
        UpdateInputMethod();
    return QAbstractScrollArea::eventFilter(watched, event);
}

void TMemo::inputMethodEvent(QInputMethodEvent *event)
{
    if (FReadOnly || FDroppingComposition) {
        event->ignore();
        return;
    }
    // The event replaces the composition: what it commits goes where the
    // composition was shown.
    if (Composing()) {
        const qsizetype at = Normalized(FLayout.PreeditOffset());
        ClearPreedit();
        if (FAnchor != at || FCaret != at)
            Select(at, at);
    }
    if (event->replacementLength() > 0) {
        const qsizetype from = Normalized(FCaret + event->replacementStart());
        Select(from, Normalized(from + event->replacementLength()));
    }
    if (!event->commitString().isEmpty() || event->replacementLength() > 0)
        TypeText(event->commitString());
    QList<QTextLayout::FormatRange> formats;
    const int preeditSize = int(event->preeditString().size());
    int preeditCursor = preeditSize;
    for (const QInputMethodEvent::Attribute &attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            preeditCursor = attribute.start;
        } else if (attribute.type == QInputMethodEvent::TextFormat) {
            // Qt's layout reads past the text for a range reaching outside
            // it, and the ranges are the input method's to choose.
            const QTextCharFormat format = qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
            const int start = std::clamp(attribute.start, 0, preeditSize);
            const int end = int(std::clamp<qint64>(qint64(attribute.start) + attribute.length, start, preeditSize));
            if (format.isValid() && end > start)
                formats.append({start, end - start, format});
        }
    }
    if (!event->preeditString().isEmpty()) {
        if (FAnchor != FCaret)
            ReplaceSelectionByUser(QString(), TEditKind::Other);
        FLayout.SetPreedit(FCaret, event->preeditString(), formats);
        FPreeditCursor = std::clamp(preeditCursor, 0, preeditSize);
    }
    ScrollCaretIntoView();
    event->accept();
}

QVariant TMemo::inputMethodQuery(Qt::InputMethodQuery query) const
{
    auto *self = const_cast<TMemo *>(this);
    // Around the caret only: a line may be millions of characters long.
    constexpr qsizetype Around = 512;
    const int line = FLines.LineOf(FCaret);
    const qsizetype lineStart = FLines.Start(line);
    const qsizetype from = std::max(lineStart, FCaret - Around);
    const qsizetype to = std::min(lineStart + FLayout.LineLength(line), FCaret + Around);
    auto onViewport = [&](QRect rect) {
        if (rect.isNull())
            rect = QRect(0, 0, 1, FLayout.RowHeight());
        return rect.translated(viewport()->geometry().topLeft());
    };
    switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImHints: return int(Qt::ImhMultiLine);
    case Qt::ImFont: return font();
    case Qt::ImCursorRectangle: return onViewport(self->FView.CaretRect(FCaret, FPreeditCursor, FCaretAtRowEnd));
    case Qt::ImAnchorRectangle:
        return onViewport(self->FView.CaretRect(FAnchor, FAnchor == FCaret ? FPreeditCursor : 0));
    case Qt::ImSurroundingText: return FBuffer.Read(from, to - from);
    case Qt::ImCursorPosition: return int(FCaret - from);
    case Qt::ImAnchorPosition: return int(std::clamp(FAnchor, from, to) - from);
    case Qt::ImCurrentSelection: return FBuffer.Read(SelStart(), std::min<qsizetype>(SelLength(), 2 * Around));
    case Qt::ImAbsolutePosition: return int(FCaret);
    default: return QAbstractScrollArea::inputMethodQuery(query);
    }
}
