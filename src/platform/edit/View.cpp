#include "platform/edit/View.h"

#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Without word wrap, columns further apart than this many pieces are
// measured by the average character width instead of laying out the text
// between them.
constexpr int MeasuredChunks = 3;

// The caret's position in a piece's layout: behind the input method's
// cursor only in the piece that shows the preedit text at the caret, since
// every other piece's layout knows nothing of it.
int CaretInPiece(const TChunkLayout &piece, qsizetype caret, int preeditCursor)
{
    const int at = int(caret - piece.Start);
    return piece.Layout.preeditAreaPosition() == at ? at + preeditCursor : at;
}

// Positions in the layout of the piece that shows the composition count the
// composed text too; positions in the text do not.
int TextPosition(const QTextLayout &layout, int position)
{
    const int composedAt = layout.preeditAreaPosition();
    if (composedAt < 0 || position <= composedAt)
        return position;
    return std::max(composedAt, position - int(layout.preeditAreaText().size()));
}

// The row of a laid-out piece holding the position. Where a row wrapped
// inside a word, its end is the next row's start: Qt answers the row that
// ends there, this answers the row that starts there.
QTextLine RowAt(const QTextLayout &layout, int position)
{
    int row = std::max(0, layout.lineForTextPosition(position).lineNumber());
    while (row + 1 < layout.lineCount() && layout.lineAt(row + 1).textStart() <= position)
        ++row;
    return layout.lineAt(row);
}

} // namespace

void TView::SetViewportSize(QSize size)
{
    FSize = size;
    FLayout.SetWrapWidth(FWordWrap ? std::max(1, size.width() - 2 * Margin) : 0);
    Revalidate();
}

void TView::SetWordWrap(bool wrap)
{
    FWordWrap = wrap;
    FTop.Chunk = FTop.Row = 0;
    FLeftX = 0;
    SetViewportSize(FSize);
}

int TView::LineCount() const
{
    return FLayout.LineCount();
}

int TView::VisibleRows() const
{
    return std::max(1, FSize.height() / FLayout.RowHeight());
}

bool TView::Next(TRowPos &pos)
{
    if (FWordWrap) {
        if (pos.Row + 1 < FLayout.Chunk(pos.Line, pos.Chunk).Rows) {
            ++pos.Row;
            return true;
        }
        if (pos.Chunk + 1 < FLayout.ChunkCount(pos.Line)) {
            ++pos.Chunk;
            pos.Row = 0;
            return true;
        }
    }
    if (pos.Line + 1 >= LineCount())
        return false;
    pos = {pos.Line + 1, 0, 0};
    return true;
}

bool TView::Previous(TRowPos &pos)
{
    if (pos.Row > 0) {
        --pos.Row;
        return true;
    }
    if (pos.Chunk > 0) {
        --pos.Chunk;
    } else if (pos.Line > 0) {
        --pos.Line;
        pos.Chunk = FWordWrap ? FLayout.ChunkCount(pos.Line) - 1 : 0;
    } else {
        return false;
    }
    pos.Row = FWordWrap ? FLayout.Chunk(pos.Line, pos.Chunk).Rows - 1 : 0;
    return true;
}

TRowPos TView::LastRow()
{
    TRowPos last{LineCount() - 1, 0, 0};
    if (FWordWrap) {
        last.Chunk = FLayout.ChunkCount(last.Line) - 1;
        last.Row = FLayout.Chunk(last.Line, last.Chunk).Rows - 1;
    }
    return last;
}

TRowPos TView::TopShowingAtBottom(TRowPos pos)
{
    for (int i = 1; i < VisibleRows() && Previous(pos); ++i) {
    }
    return pos;
}

TRowPos TView::LastTop()
{
    return TopShowingAtBottom(LastRow());
}

TRowPos TView::Clamped(TRowPos pos)
{
    pos.Line = std::clamp(pos.Line, 0, LineCount() - 1);
    if (!FWordWrap)
        return {std::min(pos.Line, LastTop().Line), 0, 0};
    pos.Chunk = std::clamp(pos.Chunk, 0, FLayout.ChunkCount(pos.Line) - 1);
    pos.Row = std::clamp(pos.Row, 0, FLayout.Chunk(pos.Line, pos.Chunk).Rows - 1);
    return std::min(pos, LastTop());
}

void TView::Revalidate()
{
    FTop = Clamped(FTop);
}

void TView::SetTopLine(int line)
{
    FTop = Clamped({line, 0, 0});
}

void TView::SetLeftX(qreal x)
{
    FLeftX = FWordWrap ? 0 : std::max<qreal>(0, std::round(x));
}

// The bar's ends belong to the first row and the last top alone, and every
// top between them has a place between them: its rows are estimated and
// truncated to whole ones, and a top estimated at an end could not be left
// by a step of the bar or the wheel towards that end.
int TView::ScrollPosition()
{
    const int range = ScrollRange();
    if (FTop == TRowPos{})
        return 0;
    if (FTop >= LastTop())
        return range;
    return std::clamp(EstimatedPosition(FTop), 1, range - 1);
}

int TView::ScrollRange()
{
    const TRowPos last = LastTop();
    if (last == TRowPos{})
        return 0;
    TRowPos second;
    Next(second);
    return std::max(EstimatedPosition(last), last == second ? 1 : 2);
}

void TView::ScrollToPosition(int position)
{
    const int range = ScrollRange();
    if (position <= 0 || position >= range) {
        FTop = position <= 0 ? TRowPos{} : LastTop();
        return;
    }
    FTop = Clamped(RowOf(FScale.OffsetAfter(position)));
    if (FTop == TRowPos{})
        Next(FTop);
    else if (FTop == LastTop())
        Previous(FTop);
}

int TView::EstimatedPosition(const TRowPos &pos)
{
    // Calibrated after the row is laid out, so that the rows it showed count.
    const qsizetype start = RowStart(pos);
    FScale.Calibrate();
    return int(std::min<qreal>(FScale.RowsBefore(start), INT_MAX));
}

qreal TView::WidestVisibleLine()
{
    qreal widest = 0;
    TRowPos pos = FTop;
    for (int row = 0; row < VisibleRows(); ++row) {
        widest = std::max(widest, LineX(pos.Line, FLayout.LineLength(pos.Line)));
        if (!Next(pos))
            break;
    }
    return widest;
}

void TView::ScrollRows(int rows)
{
    TRowPos pos = FTop;
    for (; rows > 0 && Next(pos); --rows) {
    }
    for (; rows < 0 && Previous(pos); ++rows) {
    }
    FTop = Clamped(pos);
}

TRowPos TView::RowOf(qsizetype offset, bool atRowEnd)
{
    const int line = FLayout.LineOf(offset);
    if (!FWordWrap)
        return {line, 0, 0};
    const int chunk = FLayout.ChunkOf(line, offset - FLayout.LineStart(line));
    const TChunkLayout &piece = FLayout.Chunk(line, chunk);
    TRowPos pos{line, chunk, RowAt(piece.Layout, int(offset - piece.Start)).lineNumber()};
    if (atRowEnd && offset > FLayout.LineStart(line) && offset == RowStart(pos))
        Previous(pos);
    return pos;
}

int TView::ScreenRowOf(const TRowPos &pos)
{
    if (pos < FTop)
        return -1;
    TRowPos at = FTop;
    for (int row = 0; row <= VisibleRows(); ++row) {
        if (at == pos)
            return row;
        if (at > pos || !Next(at))
            return -1;
    }
    return -1;
}

qsizetype TView::RowStart(const TRowPos &pos)
{
    if (!FWordWrap)
        return FLayout.LineStart(pos.Line);
    const TChunkLayout &piece = FLayout.Chunk(pos.Line, pos.Chunk);
    return piece.Start + TextPosition(piece.Layout, piece.Layout.lineAt(pos.Row).textStart());
}

qsizetype TView::RowEnd(const TRowPos &pos)
{
    if (!FWordWrap)
        return FLayout.LineStart(pos.Line) + FLayout.LineLength(pos.Line);
    const TChunkLayout &piece = FLayout.Chunk(pos.Line, pos.Chunk);
    const QTextLine row = piece.Layout.lineAt(pos.Row);
    return piece.Start + std::min<qsizetype>(TextPosition(piece.Layout, row.textStart() + row.textLength()), piece.Length);
}

qreal TView::Distance(int line, qsizetype from, qsizetype to)
{
    if (to < from)
        return -Distance(line, to, from);
    const int first = FLayout.ChunkOf(line, from);
    const int last = FLayout.ChunkOf(line, to);
    if (last - first > MeasuredChunks)
        return qreal(to - from) * FLayout.AverageCharWidth();
    const qsizetype lineStart = FLayout.LineStart(line);
    qreal distance = 0;
    for (int chunk = first; chunk <= last; ++chunk) {
        const TChunkLayout &piece = FLayout.Chunk(line, chunk);
        const QTextLine row = piece.Layout.lineAt(0);
        const int begin = chunk == first ? int(lineStart + from - piece.Start) : 0;
        const int end = chunk == last ? int(lineStart + to - piece.Start) : int(piece.Length);
        distance += row.cursorToX(end) - row.cursorToX(begin);
    }
    return distance;
}

qsizetype TView::ColumnAtDistance(int line, qsizetype from, qreal distance)
{
    const qsizetype length = FLayout.LineLength(line);
    if (from >= length)
        return length;
    const qsizetype lineStart = FLayout.LineStart(line);
    for (int chunk = FLayout.ChunkOf(line, from), count = FLayout.ChunkCount(line); chunk < count; ++chunk) {
        const TChunkLayout &piece = FLayout.Chunk(line, chunk);
        const QTextLine row = piece.Layout.lineAt(0);
        const qreal origin = row.cursorToX(int(std::max(lineStart + from, piece.Start) - piece.Start));
        const qreal end = row.cursorToX(int(piece.Length));
        if (distance < end - origin || chunk + 1 == count)
            return piece.Start - lineStart + row.xToCursor(origin + distance);
        distance -= end - origin;
    }
    return length;
}

qreal TView::LineX(int line, qsizetype column)
{
    if (FLayout.ChunkCount(line) > 1)
        return qreal(column) * FLayout.AverageCharWidth();
    return FLayout.Chunk(line, 0).Layout.lineAt(0).cursorToX(int(column));
}

qsizetype TView::ColumnAtLineX(int line, qreal x, QTextLine::CursorPosition rounding)
{
    const qsizetype length = FLayout.LineLength(line);
    if (FLayout.ChunkCount(line) > 1) {
        const qreal columns = std::max<qreal>(0, x / FLayout.AverageCharWidth());
        return std::min(length, qsizetype(rounding == QTextLine::CursorOnCharacter ? columns : std::round(columns)));
    }
    return std::clamp<qsizetype>(FLayout.Chunk(line, 0).Layout.lineAt(0).xToCursor(x, rounding), 0, length);
}

qsizetype TView::FirstShownColumn(int line)
{
    return ColumnAtLineX(line, FLeftX, QTextLine::CursorOnCharacter);
}

qreal TView::ViewportXOfColumn(int line, qsizetype shown)
{
    return Margin + LineX(line, shown) - FLeftX;
}

qreal TView::XOf(qsizetype offset, bool atRowEnd)
{
    const TRowPos pos = RowOf(offset, atRowEnd);
    if (!FWordWrap) {
        const qsizetype shown = FirstShownColumn(pos.Line);
        return ViewportXOfColumn(pos.Line, shown) + Distance(pos.Line, shown, offset - FLayout.LineStart(pos.Line));
    }
    const TChunkLayout &piece = FLayout.Chunk(pos.Line, pos.Chunk);
    return Margin + piece.Layout.lineAt(pos.Row).cursorToX(int(offset - piece.Start));
}

qsizetype TView::OffsetInRow(const TRowPos &pos, qreal x, bool *atRowEnd)
{
    if (atRowEnd)
        *atRowEnd = false;
    if (!FWordWrap) {
        const qsizetype shown = FirstShownColumn(pos.Line);
        const qreal fromShown = x - ViewportXOfColumn(pos.Line, shown);
        const qsizetype column =
            fromShown >= 0 ? ColumnAtDistance(pos.Line, shown, fromShown)
                           : ColumnAtLineX(pos.Line, FLeftX + x - Margin, QTextLine::CursorBetweenCharacters);
        return FLayout.LineStart(pos.Line) + std::clamp<qsizetype>(column, 0, FLayout.LineLength(pos.Line));
    }
    const TChunkLayout &piece = FLayout.Chunk(pos.Line, pos.Chunk);
    const QTextLine row = piece.Layout.lineAt(pos.Row);
    qsizetype at = row.xToCursor(x - Margin);
    if (piece.Layout.preeditAreaPosition() >= 0)
        return piece.Start + std::clamp<qsizetype>(TextPosition(piece.Layout, int(at)), 0, piece.Length);
    // The end of a row that wraps is also the start of the next one. A row
    // that wrapped at a space ends before it; one that wrapped inside a word
    // ends after its last character, shown on this row.
    // Qt puts a point right of such a row before its last character.
    const int rowEnd = row.textStart() + row.textLength();
    const bool wraps = pos.Row + 1 < piece.Rows || pos.Chunk + 1 < FLayout.ChunkCount(pos.Line);
    if (wraps && rowEnd > row.textStart()) {
        const int last = piece.Layout.previousCursorPosition(rowEnd);
        if (at >= last && x - Margin > (row.cursorToX(last) + row.cursorToX(rowEnd)) / 2)
            at = rowEnd;
        if (at >= rowEnd && piece.Layout.text().at(rowEnd - 1).isSpace())
            at = rowEnd - 1;
        else if (at >= rowEnd && atRowEnd)
            *atRowEnd = true;
    }
    return piece.Start + std::clamp<qsizetype>(at, 0, piece.Length);
}

qsizetype TView::OffsetAt(QPoint point, bool *atRowEnd)
{
    TRowPos pos = FTop;
    for (int rows = std::max(0, point.y()) / FLayout.RowHeight(); rows > 0 && Next(pos); --rows) {
    }
    if (point.y() < 0)
        Previous(pos);
    return OffsetInRow(pos, point.x(), atRowEnd);
}

QRect TView::CaretRect(qsizetype offset, int preeditCursor, bool atRowEnd)
{
    // Every line takes a row at least: a line that many lines away from the
    // top is off the screen without laying it out (screen readers ask for
    // the boxes of whole ranges).
    const int line = FLayout.LineOf(offset);
    if (line < FTop.Line || line - FTop.Line > VisibleRows())
        return {};
    const TRowPos pos = RowOf(offset, atRowEnd);
    const int screenRow = ScreenRowOf(pos);
    if (screenRow < 0)
        return {};
    qreal x = 0;
    if (FWordWrap) {
        const TChunkLayout &piece = FLayout.Chunk(pos.Line, pos.Chunk);
        x = Margin + piece.Layout.lineAt(pos.Row).cursorToX(CaretInPiece(piece, offset, preeditCursor));
    } else {
        x = XOf(offset, atRowEnd);
        if (preeditCursor > 0) {
            const TChunkLayout &piece = FLayout.Chunk(pos.Line, FLayout.ChunkOf(pos.Line, offset - FLayout.LineStart(pos.Line)));
            const QTextLine row = piece.Layout.lineAt(0);
            x += row.cursorToX(CaretInPiece(piece, offset, preeditCursor)) - row.cursorToX(int(offset - piece.Start));
        }
    }
    return QRect(int(std::floor(x)), screenRow * FLayout.RowHeight(), 1, FLayout.RowHeight());
}

void TView::EnsureVisible(qsizetype offset, bool atRowEnd)
{
    const TRowPos pos = RowOf(offset, atRowEnd);
    if (pos < FTop) {
        FTop = Clamped(pos);
    } else if (const int row = ScreenRowOf(pos); row < 0 || row >= VisibleRows()) {
        FTop = Clamped(TopShowingAtBottom(pos));
    }
    if (FWordWrap)
        return;
    // A quarter of the width left of the caret when scrolling left, three
    // quarters when scrolling right. In a long line positions off the screen
    // are estimated, so the caret's x is taken again after each step.
    const qreal room = std::max<qreal>(FLayout.AverageCharWidth(), FSize.width() - 2 * Margin - 1);
    for (int step = 0; step < 8; ++step) {
        const qreal x = XOf(offset) - Margin;
        if (x < 0 && FLeftX > 0)
            SetLeftX(FLeftX + x - room / 4);
        else if (x > room)
            SetLeftX(FLeftX + x - room * 3 / 4);
        else
            break;
    }
}

void TView::PaintRow(QPainter &painter, const TChunkLayout &chunk, QPointF origin, const QRectF &clip,
                     const TPaintState &state)
{
    QList<QTextLayout::FormatRange> selections;
    const qsizetype start = std::max(state.SelStart, chunk.Start);
    const qsizetype end = std::min(state.SelEnd, chunk.Start + chunk.Length);
    if (state.ShowSelection && start < end) {
        QTextLayout::FormatRange range;
        range.start = int(start - chunk.Start);
        range.length = int(end - start);
        range.format.setBackground(state.Highlight);
        range.format.setForeground(state.HighlightedText);
        selections.append(range);
    }
    chunk.Layout.draw(&painter, origin, selections, clip);
    // A selected line break shows as a selected space behind the line.
    const qsizetype lineEnd = chunk.Start + chunk.Length;
    const int line = FLayout.LineOf(chunk.Start);
    const bool lastPiece = lineEnd == FLayout.LineStart(line) + FLayout.LineLength(line);
    if (state.ShowSelection && lastPiece && state.SelStart <= lineEnd && state.SelEnd > lineEnd) {
        const QTextLine row = chunk.Layout.lineAt(chunk.Rows - 1);
        const qreal x = origin.x() + row.cursorToX(int(chunk.Length));
        painter.fillRect(QRectF(x, origin.y() + row.y(), FLayout.AverageCharWidth(), FLayout.RowHeight()),
                         state.Highlight);
    }
    // A caret at the end of a row that wrapped inside a word shows there,
    // also when the row ends the piece.
    const bool rowEndCaret = state.CaretAtRowEnd && FWordWrap;
    const bool caretHere =
        state.Caret >= chunk.Start &&
        (state.Caret < lineEnd || (state.Caret == lineEnd && (lastPiece || rowEndCaret))) &&
        !(rowEndCaret && state.Caret == chunk.Start && chunk.Start > FLayout.LineStart(line));
    if (state.ShowCaret && caretHere) {
        const int at = CaretInPiece(chunk, state.Caret, state.PreeditCursor);
        QTextLine row = RowAt(chunk.Layout, at);
        if (!row.isValid())
            return;
        if (rowEndCaret && row.lineNumber() > 0 && at == row.textStart())
            row = chunk.Layout.lineAt(row.lineNumber() - 1);
        const qreal x = origin.x() + row.cursorToX(at);
        const qreal width = state.Overtype ? FLayout.AverageCharWidth() : 1;
        QColor color = state.Text;
        if (state.Overtype)
            color.setAlpha(96);
        painter.fillRect(QRectF(std::floor(x), origin.y() + row.y(), width, FLayout.RowHeight()), color);
    }
}

void TView::Paint(QPainter &painter, const QRect &exposed, const TPaintState &state)
{
    painter.fillRect(exposed, state.Base);
    painter.setPen(state.Text);
    const QRectF clip(exposed);
    const int rowHeight = FLayout.RowHeight();
    TRowPos pos = FTop;
    for (int y = 0; y < FSize.height();) {
        if (FWordWrap) {
            const TChunkLayout &chunk = FLayout.Chunk(pos.Line, pos.Chunk);
            const QPointF origin(Margin, y - pos.Row * rowHeight);
            PaintRow(painter, chunk, origin, clip, state);
            y += (chunk.Rows - pos.Row) * rowHeight;
            pos.Row = chunk.Rows - 1;
        } else {
            const qsizetype shown = FirstShownColumn(pos.Line);
            const int first = FLayout.ChunkOf(pos.Line, shown);
            qreal x = ViewportXOfColumn(pos.Line, shown) -
                      Distance(pos.Line, FLayout.ChunkStart(pos.Line, first), shown);
            for (int chunk = first, count = FLayout.ChunkCount(pos.Line); chunk < count && x < FSize.width();
                 ++chunk) {
                const TChunkLayout &piece = FLayout.Chunk(pos.Line, chunk);
                const QPointF origin(x, y);
                PaintRow(painter, piece, origin, clip, state);
                x += piece.Width;
            }
            y += rowHeight;
        }
        if (!Next(pos))
            break;
    }
}
