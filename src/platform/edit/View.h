#pragma once

#include <QColor>
#include <QRect>
#include <QSize>
#include <compare>

#include "platform/edit/Layout.h"
#include "platform/edit/RowScale.h"

class QPainter;

// A row on the screen: under word wrap, row `Row` of piece `Chunk` of a line;
// without word wrap, a whole line (Chunk and Row 0).
struct TRowPos {
    int Line = 0;
    int Chunk = 0;
    int Row = 0;
    auto operator<=>(const TRowPos &) const = default;
};

// What to paint besides the text.
struct TPaintState {
    qsizetype SelStart = 0;
    qsizetype SelEnd = 0;
    qsizetype Caret = 0;
    int PreeditCursor = 0;
    bool ShowSelection = true;
    bool ShowCaret = false;
    bool Overtype = false;
    // The caret is after the last character of a row that wrapped inside a
    // word, not at the start of the next row.
    bool CaretAtRowEnd = false;
    QColor Text, Base, Highlight, HighlightedText;
};

// The visible part of the text: the scroll position, painting and the
// mapping between offsets and points, all computed from the rows on the
// screen and their neighbours only. The top is a row; the scroll bar's
// position counts rows (estimated by TRowScale under word wrap). Without word
// wrap the horizontal position is in pixels from the lines' start, measured
// in a line of one piece and estimated by the average character width in a
// longer one, which is then laid out only where it is shown.
class TView {
public:
    explicit TView(TLayout &layout) : FLayout(layout), FScale(layout) {}

    static constexpr int Margin = 2;

    void SetViewportSize(QSize size);
    QSize ViewportSize() const { return FSize; }
    void SetWordWrap(bool wrap);
    bool WordWrap() const { return FWordWrap; }

    const TRowPos &Top() const { return FTop; }
    qreal LeftX() const { return FLeftX; }
    void SetTopLine(int line);
    void SetLeftX(qreal x);
    // The vertical scroll bar: the top's position and the last top's.
    int ScrollPosition();
    int ScrollRange();
    // Puts the row about `position` rows from the start at the top.
    void ScrollToPosition(int position);
    // Without word wrap: the width of the widest line on the screen.
    qreal WidestVisibleLine();
    // Scrolls by rows, down for positive counts; stops at either end.
    void ScrollRows(int rows);
    int VisibleRows() const;
    // Brings the position back into the text after a change.
    void Revalidate();

    void Paint(QPainter &painter, const QRect &exposed, const TPaintState &state);

    // `atRowEnd`, when given, tells whether the offset is at the end of a
    // row that wrapped inside a word (see TPaintState::CaretAtRowEnd).
    qsizetype OffsetAt(QPoint point, bool *atRowEnd = nullptr);
    // Where the caret at `offset` is drawn, in viewport coordinates; null
    // when the offset is not on the screen.
    QRect CaretRect(qsizetype offset, int preeditCursor = 0, bool atRowEnd = false);
    // Scrolls as little as needed to show the offset.
    void EnsureVisible(qsizetype offset, bool atRowEnd = false);

    TRowPos RowOf(qsizetype offset, bool atRowEnd = false);
    bool Next(TRowPos &pos);
    bool Previous(TRowPos &pos);
    // The row's text range in the document.
    qsizetype RowStart(const TRowPos &pos);
    qsizetype RowEnd(const TRowPos &pos);
    // The offset in the row nearest to viewport x.
    qsizetype OffsetInRow(const TRowPos &pos, qreal x, bool *atRowEnd = nullptr);
    // The viewport x of an offset.
    qreal XOf(qsizetype offset, bool atRowEnd = false);
    // The x of an offset from the text's left edge, whatever the horizontal
    // scroll position, and back: what the caret keeps moving up and down.
    qreal DocumentX(qsizetype offset, bool atRowEnd = false) { return XOf(offset, atRowEnd) - Margin + FLeftX; }
    qreal ViewportX(qreal documentX) const { return documentX + Margin - FLeftX; }

private:
    int LineCount() const;
    TRowPos LastRow();
    // The top row that puts `pos` on the screen's last row.
    TRowPos TopShowingAtBottom(TRowPos pos);
    TRowPos LastTop();
    TRowPos Clamped(TRowPos pos);
    // The scroll bar's estimate of the rows before the row.
    int EstimatedPosition(const TRowPos &pos);
    // Rows from the top to pos, or -1 when pos is not on the screen.
    int ScreenRowOf(const TRowPos &pos);
    // Without word wrap: the distance in pixels from column `from` to
    // column `to` of a line; far-apart columns are estimated.
    qreal Distance(int line, qsizetype from, qsizetype to);
    qsizetype ColumnAtDistance(int line, qsizetype from, qreal distance);
    // Without word wrap: the distance of a column from the line's start
    // (see the class comment), the column at a distance, and the viewport x
    // of the column shown first, under the left edge.
    qreal LineX(int line, qsizetype column);
    qsizetype ColumnAtLineX(int line, qreal x, QTextLine::CursorPosition rounding);
    qsizetype FirstShownColumn(int line);
    qreal ViewportXOfColumn(int line, qsizetype shown);
    void PaintRow(QPainter &painter, const TChunkLayout &chunk, QPointF origin, const QRectF &clip,
                  const TPaintState &state);

    TLayout &FLayout;
    QSize FSize;
    bool FWordWrap = false;
    TRowPos FTop;
    qreal FLeftX = 0;
    TRowScale FScale;
};
