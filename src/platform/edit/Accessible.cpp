// Screen readers reach the control's text through QAccessibleTextInterface.
#include "platform/edit/Accessible.h"

#include <QAccessibleWidget>
#include <QTextBoundaryFinder>
#include <QWidget>
#include <algorithm>

#include "platform/edit/AccessibleText.h"

namespace {

// Characters, words, sentences and lines are looked for within this many
// code units on either side of the offset, so that a question costs the
// same in any document; an item reaching further is answered in part.
constexpr qsizetype ReadingReach = 4096;

// A range of the text; Start -1 when there is none.
struct TSpan {
    qsizetype Start = -1;
    qsizetype End = -1;
};

class TMemoAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    explicit TMemoAccessible(IAccessibleText *text)
        : QAccessibleWidget(text->AccessibleWidget(), QAccessible::EditableText), FText(text)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.multiLine = true;
        state.editable = true;
        state.readOnly = Memo()->ReadOnly();
        return state;
    }

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && Memo()->SelLength() > 0) {
            *startOffset = Memo()->SelStart();
            *endOffset = Memo()->SelStart() + Memo()->SelLength();
        }
    }
    int selectionCount() const override { return Memo()->SelLength() > 0 ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override { Memo()->Select(Memo()->CaretOffset(), Memo()->CaretOffset()); }
    void setSelection(int, int startOffset, int endOffset) override { Memo()->SetSel(startOffset, endOffset); }
    int cursorPosition() const override { return int(Memo()->CaretOffset()); }
    void setCursorPosition(int position) override { Memo()->SetSelStart(position); }
    QString text(int startOffset, int endOffset) const override
    {
        // Any two offsets: their difference may not fit an int.
        const qsizetype length = Memo()->GetTextLen();
        const qsizetype start = std::clamp<qsizetype>(startOffset, 0, length);
        const qsizetype end = std::clamp<qsizetype>(endOffset, start, length);
        return Memo()->TextUnits(int(start), int(end - start));
    }
    int characterCount() const override { return Memo()->GetTextLen(); }
    QRect characterRect(int offset) const override
    {
        const QRect rect = Memo()->CharacterRect(offset);
        if (rect.isNull())
            return {};
        return QRect(Memo()->Viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return int(Memo()->OffsetAt(Memo()->Viewport()->mapFromGlobal(point)));
    }
    void scrollToSubstring(int startIndex, int endIndex) override { Memo()->SetSel(startIndex, endIndex); }
    // The text has no attributes of its own: one run covers all of it, so a
    // screen reader asks once rather than once per character.
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = Memo()->GetTextLen();
        return {};
    }

    void deleteText(int startOffset, int endOffset) override
    {
        Memo()->ReplaceForAssistant(startOffset, EndOfRange(endOffset), QString());
    }
    void insertText(int offset, const QString &text) override { Memo()->ReplaceForAssistant(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        Memo()->ReplaceForAssistant(startOffset, EndOfRange(endOffset), text);
    }

    // Screen readers ask for the item at, before or after an offset.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override
    {
        if (boundaryType == QAccessible::NoBoundary)
            return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
        return Answer(ItemAt(Resolved(offset), boundaryType), startOffset, endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override
    {
        TSpan item;
        const qsizetype resolved = Resolved(offset);
        if (boundaryType != QAccessible::NoBoundary && resolved >= 0) {
            // At the end of the text there is no character, but one before it.
            const TSpan at = ItemAt(resolved, boundaryType);
            const qsizetype start = at.Start >= 0 ? at.Start : resolved;
            if (start > 0)
                item = ItemAt(start - 1, boundaryType);
        }
        return Answer(item, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override
    {
        TSpan item;
        if (boundaryType != QAccessible::NoBoundary) {
            const TSpan at = ItemAt(Resolved(offset), boundaryType);
            if (at.Start >= 0 && at.End < Memo()->GetTextLen())
                item = ItemAt(at.End, boundaryType);
        }
        return Answer(item, startOffset, endOffset);
    }

private:
    // -1 stands for the end of the text and -2 for the caret; any other
    // offset outside the text for none (-1).
    qsizetype Resolved(int offset) const
    {
        if (offset == -1)
            return Memo()->GetTextLen();
        if (offset == -2)
            return Memo()->CaretOffset();
        return offset >= 0 && offset <= Memo()->GetTextLen() ? offset : -1;
    }

    // A negative end stands for the end of the text, as in GTK's editable
    // text, which assistive tools are written against.
    qsizetype EndOfRange(int offset) const { return offset < 0 ? Memo()->GetTextLen() : offset; }

    QString Answer(TSpan item, int *startOffset, int *endOffset) const
    {
        *startOffset = int(item.Start);
        *endOffset = int(item.End);
        return item.Start < 0 ? QString() : text(*startOffset, *endOffset);
    }

    TSpan ItemAt(qsizetype offset, QAccessible::TextBoundaryType boundaryType) const
    {
        if (offset < 0)
            return {};
        switch (boundaryType) {
        case QAccessible::CharBoundary: return UnitAt(offset, QTextBoundaryFinder::Grapheme);
        case QAccessible::WordBoundary: return WordAround(offset);
        case QAccessible::SentenceBoundary: return UnitAt(offset, QTextBoundaryFinder::Sentence);
        case QAccessible::LineBoundary: return RowAround(offset);
        case QAccessible::ParagraphBoundary: return LineAround(offset);
        default: return {};
        }
    }

    // The line holding the offset with its line break, within reach.
    TSpan LineAround(qsizetype offset) const
    {
        const int line = Memo()->LineFromChar(int(offset));
        const int next = Memo()->LineIndex(line + 1);
        const qsizetype lineEnd = next < 0 ? Memo()->GetTextLen() : next;
        return {std::max<qsizetype>(Memo()->LineIndex(line), offset - ReadingReach),
                std::min(lineEnd, offset + ReadingReach)};
    }

    // The row on the screen holding the offset, as screen readers read a
    // line: under word wrap a part of a long line. The line break belongs
    // to the line's last row.
    TSpan RowAround(qsizetype offset) const
    {
        const int line = Memo()->LineFromChar(int(offset));
        const qsizetype lineEnd = Memo()->LineIndex(line) + Memo()->LineLength(int(offset));
        const auto [start, end] = Memo()->RowAt(std::min(offset, lineEnd));
        qsizetype stop = end;
        if (end >= lineEnd) {
            const int next = Memo()->LineIndex(line + 1);
            stop = next < 0 ? Memo()->GetTextLen() : next;
        }
        return {std::max(start, offset - ReadingReach), std::min(stop, offset + ReadingReach)};
    }

    // The word the caret moves by (in Chinese and the like by the
    // dictionary), within reach. At the end of the text, the last one.
    TSpan WordAround(qsizetype offset) const
    {
        const qsizetype length = Memo()->GetTextLen();
        if (length == 0)
            return {};
        const auto [start, end] = Memo()->WordAround(std::min(offset, length - 1), ReadingReach);
        return {start, end};
    }

    // A character (grapheme cluster), word or sentence by Unicode's rules,
    // found in the text around the offset only. At the end of the text, a
    // word or sentence is the last one.
    TSpan UnitAt(qsizetype offset, QTextBoundaryFinder::BoundaryType type) const
    {
        const qsizetype length = Memo()->GetTextLen();
        if (offset >= length) {
            if (type == QTextBoundaryFinder::Grapheme || length == 0)
                return {};
            offset = length - 1;
        }
        const TSpan around = LineAround(offset);
        const QString text = Memo()->TextUnits(int(around.Start), int(around.End - around.Start));
        QTextBoundaryFinder finder(type, text);
        const qsizetype at = offset - around.Start;
        finder.setPosition(at);
        const qsizetype start = finder.isAtBoundary() ? at : finder.toPreviousBoundary();
        finder.setPosition(at);
        const qsizetype end = finder.toNextBoundary();
        return {around.Start + std::max<qsizetype>(start, 0), around.Start + (end < 0 ? text.size() : end)};
    }

    IAccessibleText *Memo() const { return FText; }

    IAccessibleText *FText;
};

QAccessibleInterface *MemoAccessibleFactory(const QString &, QObject *object)
{
    if (auto *text = dynamic_cast<IAccessibleText *>(object))
        return new TMemoAccessible(text);
    return nullptr;
}

void NotifyTextChanged(QObject *memo, qsizetype offset, const QString &removed, const QString &inserted)
{
    if (removed.isEmpty() && inserted.isEmpty())
        return;
    if (removed.isEmpty()) {
        QAccessibleTextInsertEvent event(memo, int(offset), inserted);
        QAccessible::updateAccessibility(&event);
    } else if (inserted.isEmpty()) {
        QAccessibleTextRemoveEvent event(memo, int(offset), removed);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(memo, int(offset), removed, inserted);
        QAccessible::updateAccessibility(&event);
    }
}


class TAccessibleTextEvents : public ITextListener {
public:
    explicit TAccessibleTextEvents(QObject *memo) : FMemo(memo) {}
    bool WantsTexts() const override { return QAccessible::isActive(); }
    void TextChanged(const TTextChange &change) override
    {
        if (!QAccessible::isActive())
            return;
        // A whole new text comes shared; a small edit's units are copied.
        const QString inserted = change.InsertedText.isNull() ? change.Inserted.toString() : change.InsertedText;
        NotifyTextChanged(FMemo, change.Offset, change.RemovedText, inserted);
    }

private:
    QObject *FMemo;
};

} // namespace

std::unique_ptr<ITextListener> MakeAccessibleTextEvents(QObject *memo)
{
    return std::make_unique<TAccessibleTextEvents>(memo);
}

void NotifySelectionChanged(QObject *memo, qsizetype anchor, qsizetype caret, std::pair<qsizetype, qsizetype> &reported)
{
    QAccessibleTextCursorEvent caretEvent(memo, int(caret));
    QAccessible::updateAccessibility(&caretEvent);
    const std::pair<qsizetype, qsizetype> selection{anchor, caret};
    const bool selected = anchor != caret;
    const bool wasSelected = reported.first != reported.second;
    if (selection != reported && (selected || wasSelected)) {
        QAccessibleTextSelectionEvent event(memo, int(std::min(anchor, caret)), int(std::max(anchor, caret)));
        event.setCursorPosition(int(caret));
        QAccessible::updateAccessibility(&event);
    }
    reported = selection;
}

void InstallMemoAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(MemoAccessibleFactory);
        return true;
    }();
    (void)installed;
}
