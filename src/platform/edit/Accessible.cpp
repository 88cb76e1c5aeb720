// Screen readers reach the control's text through QAccessibleTextInterface.
#include <QAccessibleWidget>

#include "platform/Memo.h"

namespace {

class TMemoAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TMemoAccessible(TMemo *memo) : QAccessibleWidget(memo, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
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
        return Memo()->TextUnits(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return Memo()->GetTextLen(); }
    QRect characterRect(int offset) const override
    {
        const QRect rect = Memo()->CharacterRect(offset);
        if (rect.isNull())
            return {};
        return QRect(Memo()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return int(Memo()->OffsetAt(Memo()->viewport()->mapFromGlobal(point)));
    }
    void scrollToSubstring(int startIndex, int endIndex) override { Memo()->SetSel(startIndex, endIndex); }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

    // Lines are read from the line index, not by scanning the text.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override
    {
        if (boundaryType != QAccessible::LineBoundary && boundaryType != QAccessible::ParagraphBoundary)
            return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
        const int line = Memo()->LineFromChar(offset);
        *startOffset = Memo()->LineIndex(line);
        const int next = Memo()->LineIndex(line + 1);
        *endOffset = next < 0 ? Memo()->GetTextLen() : next;
        return text(*startOffset, *endOffset);
    }

private:
    TMemo *Memo() const { return static_cast<TMemo *>(widget()); }
};

QAccessibleInterface *MemoAccessibleFactory(const QString &, QObject *object)
{
    if (auto *memo = qobject_cast<TMemo *>(object))
        return new TMemoAccessible(memo);
    return nullptr;
}

} // namespace

void InstallMemoAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(MemoAccessibleFactory);
        return true;
    }();
    (void)installed;
}
