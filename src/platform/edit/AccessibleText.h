#pragma once

// What screen readers and dictation need of the edit control, and no more:
// the accessibility part sees the widget only through this, so it never
// depends on the widget's header and the widget can change behind it.
// Offsets are the control's own (UTF-16 code units, CR LF counting two);
// Characters() maps them to what screen readers count.

#include <QPoint>
#include <QRect>
#include <QString>
#include <utility>

class QWidget;
class TCharacterOffsets;

class IAccessibleText {
public:
    // The control, and the part of it the text is shown in.
    virtual QWidget *AccessibleWidget() = 0;
    virtual QWidget *Viewport() = 0;
    virtual bool ReadOnly() const = 0;

    virtual int GetTextLen() const = 0;
    virtual QString TextUnits(int offset, int length) const = 0;
    virtual int LineIndex(int line) const = 0;
    virtual int LineLength(int offset) const = 0;
    virtual int LineFromChar(int offset) const = 0;
    virtual TCharacterOffsets &Characters() = 0;

    virtual int SelStart() const = 0;
    virtual int SelLength() const = 0;
    virtual qsizetype CaretOffset() const = 0;
    virtual void Select(qsizetype anchor, qsizetype caret) = 0;
    virtual void SetSel(int start, int end) = 0;
    virtual void SetSelStart(int offset) = 0;
    // An edit asked for by an assistive tool: the user's own, as a paste is.
    virtual void ReplaceForAssistant(qsizetype from, qsizetype to, const QString &text) = 0;

    // The word, run of white space or line break holding the character at
    // the offset (within the text), looked for within reach units on either
    // side, as [start, end): the words the caret moves by.
    virtual std::pair<qsizetype, qsizetype> WordAround(qsizetype offset, qsizetype reach) const = 0;

    // Geometry, in the viewport's coordinates.
    virtual QRect CharacterRect(qsizetype offset) = 0;
    virtual qsizetype OffsetAt(QPoint viewportPoint) = 0;
    // The row on the screen that holds the offset, as [start, end).
    virtual std::pair<qsizetype, qsizetype> RowAt(qsizetype offset) = 0;

protected:
    ~IAccessibleText() = default;
};
