// Screen readers reach the control's text through QAccessibleTextInterface.
#include "platform/edit/Accessible.h"

#include <QAccessibleWidget>
#include <QTextBoundaryFinder>
#include <QWidget>
#include <algorithm>

#include "platform/edit/AccessibleText.h"
#include "platform/edit/CharacterOffsets.h"

namespace {

// Offsets and texts given to screen readers count characters with each line
// break one "\n" (see CharacterOffsets.h); within, the control's own units are
// used, and mapped at the edge.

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
            *startOffset = Characters(Memo()->SelStart());
            *endOffset = Characters(Memo()->SelStart() + Memo()->SelLength());
        }
    }
    int selectionCount() const override { return Memo()->SelLength() > 0 ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override { Memo()->Select(Memo()->CaretOffset(), Memo()->CaretOffset()); }
    void setSelection(int, int startOffset, int endOffset) override
    {
        Memo()->SetSel(int(Units(startOffset)), int(Units(endOffset)));
    }
    int cursorPosition() const override { return Characters(Memo()->CaretOffset()); }
    void setCursorPosition(int position) override { Memo()->SetSelStart(int(Units(position))); }
    QString text(int startOffset, int endOffset) const override
    {
        // Any two offsets: their difference may not fit an int.
        const qsizetype count = characterCount();
        const qsizetype start = std::clamp<qsizetype>(startOffset, 0, count);
        const qsizetype end = std::clamp<qsizetype>(endOffset, start, count);
        return TextOf({Units(start), Units(end)});
    }
    int characterCount() const override { return int(Memo()->Characters().CharacterCount()); }
    QRect characterRect(int offset) const override
    {
        const QRect rect = Memo()->CharacterRect(Units(offset));
        if (rect.isNull())
            return {};
        return QRect(Memo()->Viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const qsizetype offset = Memo()->OffsetAt(Memo()->Viewport()->mapFromGlobal(point));
        return offset < 0 ? int(offset) : Characters(offset);
    }
    void scrollToSubstring(int startIndex, int endIndex) override { setSelection(0, startIndex, endIndex); }
    // The text has no attributes of its own: one run covers all of it, so a
    // screen reader asks once rather than once per character.
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    void deleteText(int startOffset, int endOffset) override
    {
        Memo()->ReplaceForAssistant(Units(startOffset), EndOfRange(endOffset), QString());
    }
    void insertText(int offset, const QString &text) override
    {
        Memo()->ReplaceForAssistant(Units(offset), Units(offset), text);
    }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        Memo()->ReplaceForAssistant(Units(startOffset), EndOfRange(endOffset), text);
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
    // The control's offset of a character offset; a negative one is left
    // for the caller to read.
    qsizetype Units(qsizetype characters) const
    {
        return characters < 0 ? characters : Memo()->Characters().ToUnits(characters);
    }
    int Characters(qsizetype units) const { return int(Memo()->Characters().ToCharacters(units)); }
    QString TextOf(TSpan units) const
    {
        return ForScreenReaders(Memo()->TextUnits(int(units.Start), int(units.End - units.Start)));
    }

    // -1 stands for the end of the text and -2 for the caret; any other
    // offset outside the text for none (-1). In the control's units.
    qsizetype Resolved(int offset) const
    {
        if (offset == -1)
            return Memo()->GetTextLen();
        if (offset == -2)
            return Memo()->CaretOffset();
        return offset >= 0 && offset <= characterCount() ? Units(offset) : -1;
    }

    // A negative end stands for the end of the text, as in GTK's editable
    // text, which assistive tools are written against.
    qsizetype EndOfRange(int offset) const { return offset < 0 ? Memo()->GetTextLen() : Units(offset); }

    QString Answer(TSpan item, int *startOffset, int *endOffset) const
    {
        if (item.Start < 0) {
            *startOffset = *endOffset = -1;
            return {};
        }
        *startOffset = Characters(item.Start);
        *endOffset = Characters(item.End);
        return TextOf(item);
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
    TAccessibleTextEvents(QObject *memo, TCharacterOffsets &offsets) : FMemo(memo), FOffsets(offsets) {}
    bool WantsTexts() const override { return QAccessible::isActive(); }
    void TextChanged(const TTextChange &change) override
    {
        if (!QAccessible::isActive()) {
            FOffsets.Forget();
            return;
        }
        const TCharacterChange told = FOffsets.Describe(change);
        if (told.Removed != told.Inserted)
            NotifyTextChanged(FMemo, told.Offset, told.Removed, told.Inserted);
    }

private:
    QObject *FMemo;
    TCharacterOffsets &FOffsets;
};

} // namespace

std::unique_ptr<ITextListener> MakeAccessibleTextEvents(QObject *memo, TCharacterOffsets &offsets)
{
    return std::make_unique<TAccessibleTextEvents>(memo, offsets);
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
