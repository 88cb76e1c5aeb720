#pragma once

#include <QColor>
#include <QRect>
#include <QSize>
#include <compare>

#include "platform/edit/Layout.h"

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
    QColor Text, Base, Highlight, HighlightedText;
};

// The visible part of the text: the scroll position, painting and the
// mapping between offsets and points, all computed from the rows on the
// screen and their neighbours only. The vertical scroll position counts
// lines, like QPlainTextEdit; without word wrap the horizontal position
// counts columns (code units of each line), so a long line is laid out only
// where it is shown.
class TView {
public:
    explicit TView(TLayout &layout) : FLayout(layout) {}

    static constexpr int Margin = 2;

    void SetViewportSize(QSize size);
    QSize ViewportSize() const { return FSize; }
    void SetWordWrap(bool wrap);
    bool WordWrap() const { return FWordWrap; }

    const TRowPos &Top() const { return FTop; }
    qsizetype LeftColumn() const { return FLeft; }
    void SetTopLine(int line);
    void SetLeftColumn(qsizetype column);
    // Scrolls by rows, down for positive counts; stops at either end.
    void ScrollRows(int rows);
    int VisibleRows() const;
    // The line at the top when the view shows the end of the text.
    int LastTopLine();
    // Brings the position back into the text after a change.
    void Revalidate();

    void Paint(QPainter &painter, const QRect &exposed, const TPaintState &state);

    qsizetype OffsetAt(QPoint point);
    // Where the caret at `offset` is drawn, in viewport coordinates; null
    // when the offset is not on the screen.
    QRect CaretRect(qsizetype offset, int preeditCursor = 0);
    // Scrolls as little as needed to show the offset.
    void EnsureVisible(qsizetype offset);

    TRowPos RowOf(qsizetype offset);
    bool Next(TRowPos &pos);
    bool Previous(TRowPos &pos);
    // The row's text range in the document.
    qsizetype RowStart(const TRowPos &pos);
    qsizetype RowEnd(const TRowPos &pos);
    // The offset in the row nearest to viewport x.
    qsizetype OffsetInRow(const TRowPos &pos, qreal x);
    // The viewport x of an offset.
    qreal XOf(qsizetype offset);

private:
    int LineCount() const;
    TRowPos LastRow();
    // The top row that puts `pos` on the screen's last row.
    TRowPos TopShowingAtBottom(TRowPos pos);
    TRowPos LastTop();
    TRowPos Clamped(TRowPos pos);
    // Rows from the top to pos, or -1 when pos is not on the screen.
    int ScreenRowOf(const TRowPos &pos);
    // Without word wrap: the distance in pixels from column `from` to
    // column `to` of a line; far-apart columns are estimated.
    qreal Distance(int line, qsizetype from, qsizetype to);
    qsizetype ColumnAtDistance(int line, qsizetype from, qreal distance);
    void PaintRow(QPainter &painter, const TChunkLayout &chunk, QPointF origin, const QRectF &clip,
                  const TPaintState &state);

    TLayout &FLayout;
    QSize FSize;
    bool FWordWrap = false;
    TRowPos FTop;
    qsizetype FLeft = 0;
};
