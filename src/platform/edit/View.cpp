#include "platform/edit/View.h"

#include <QPainter>
#include <algorithm>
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
    FLeft = 0;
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

int TView::LastTopLine()
{
    return LastTop().Line;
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

void TView::SetLeftColumn(qsizetype column)
{
    FLeft = FWordWrap ? 0 : std::max<qsizetype>(0, column);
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

TRowPos TView::RowOf(qsizetype offset)
{
    const int line = FLayout.LineOf(offset);
    if (!FWordWrap)
        return {line, 0, 0};
    const int chunk = FLayout.ChunkOf(line, offset - FLayout.LineStart(line));
    const TChunkLayout &piece = FLayout.Chunk(line, chunk);
    const int row = piece.Layout.lineForTextPosition(int(offset - piece.Start)).lineNumber();
    return {line, chunk, std::max(0, row)};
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
    return piece.Start + piece.Layout.lineAt(pos.Row).textStart();
}

qsizetype TView::RowEnd(const TRowPos &pos)
{
    if (!FWordWrap)
        return FLayout.LineStart(pos.Line) + FLayout.LineLength(pos.Line);
    const TChunkLayout &piece = FLayout.Chunk(pos.Line, pos.Chunk);
    const QTextLine row = piece.Layout.lineAt(pos.Row);
    return piece.Start + std::min<qsizetype>(row.textStart() + row.textLength(), piece.Length);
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

qreal TView::XOf(qsizetype offset)
{
    const TRowPos pos = RowOf(offset);
    if (!FWordWrap)
        return Margin + Distance(pos.Line, FLeft, offset - FLayout.LineStart(pos.Line));
    const TChunkLayout &piece = FLayout.Chunk(pos.Line, pos.Chunk);
    return Margin + piece.Layout.lineAt(pos.Row).cursorToX(int(offset - piece.Start));
}

qsizetype TView::OffsetInRow(const TRowPos &pos, qreal x)
{
    if (!FWordWrap) {
        const qsizetype column = x < Margin ? FLeft - qsizetype((Margin - x) / FLayout.AverageCharWidth())
                                            : ColumnAtDistance(pos.Line, FLeft, x - Margin);
        return FLayout.LineStart(pos.Line) + std::clamp<qsizetype>(column, 0, FLayout.LineLength(pos.Line));
    }
    const TChunkLayout &piece = FLayout.Chunk(pos.Line, pos.Chunk);
    const QTextLine row = piece.Layout.lineAt(pos.Row);
    qsizetype at = row.xToCursor(x - Margin);
    // The end of a row that wraps is the start of the next one: stay on this
    // row, before the space it wrapped at.
    const qsizetype rowEnd = row.textStart() + row.textLength();
    if (at >= rowEnd && pos.Row + 1 < piece.Rows && rowEnd > row.textStart())
        at = rowEnd - 1;
    return piece.Start + std::clamp<qsizetype>(at, 0, piece.Length);
}

qsizetype TView::OffsetAt(QPoint point)
{
    TRowPos pos = FTop;
    for (int rows = std::max(0, point.y()) / FLayout.RowHeight(); rows > 0 && Next(pos); --rows) {
    }
    if (point.y() < 0)
        Previous(pos);
    return OffsetInRow(pos, point.x());
}

QRect TView::CaretRect(qsizetype offset, int preeditCursor)
{
    const TRowPos pos = RowOf(offset);
    const int screenRow = ScreenRowOf(pos);
    if (screenRow < 0)
        return {};
    qreal x = 0;
    if (FWordWrap) {
        const TChunkLayout &piece = FLayout.Chunk(pos.Line, pos.Chunk);
        x = Margin + piece.Layout.lineAt(pos.Row).cursorToX(CaretInPiece(piece, offset, preeditCursor));
    } else {
        x = XOf(offset);
        if (preeditCursor > 0) {
            const TChunkLayout &piece = FLayout.Chunk(pos.Line, FLayout.ChunkOf(pos.Line, offset - FLayout.LineStart(pos.Line)));
            const QTextLine row = piece.Layout.lineAt(0);
            x += row.cursorToX(CaretInPiece(piece, offset, preeditCursor)) - row.cursorToX(int(offset - piece.Start));
        }
    }
    return QRect(int(std::floor(x)), screenRow * FLayout.RowHeight(), 1, FLayout.RowHeight());
}

void TView::EnsureVisible(qsizetype offset)
{
    const TRowPos pos = RowOf(offset);
    if (pos < FTop) {
        FTop = Clamped(pos);
    } else if (const int row = ScreenRowOf(pos); row < 0 || row >= VisibleRows()) {
        FTop = Clamped(TopShowingAtBottom(pos));
    }
    if (FWordWrap)
        return;
    const qsizetype column = offset - FLayout.LineStart(pos.Line);
    const qreal room = std::max<qreal>(FLayout.AverageCharWidth(), FSize.width() - 2 * Margin - 1);
    if (column < FLeft) {
        FLeft = std::max<qsizetype>(0, column - qsizetype(room / 4 / FLayout.AverageCharWidth()));
    } else if (Distance(pos.Line, FLeft, column) > room) {
        // Back from the caret by three quarters of the width.
        const qsizetype back = qsizetype(room * 3 / 4 / FLayout.AverageCharWidth());
        FLeft = std::max<qsizetype>(0, column - back);
        while (FLeft < column && Distance(pos.Line, FLeft, column) > room)
            ++FLeft;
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
    const bool caretHere = state.Caret >= chunk.Start &&
                           (state.Caret < lineEnd || (state.Caret == lineEnd && lastPiece));
    if (state.ShowCaret && caretHere) {
        const int at = CaretInPiece(chunk, state.Caret, state.PreeditCursor);
        const QTextLine row = chunk.Layout.lineForTextPosition(at);
        if (!row.isValid())
            return;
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
            const qsizetype length = FLayout.LineLength(pos.Line);
            if (FLeft <= length) {
                const int first = FLayout.ChunkOf(pos.Line, FLeft);
                qreal x = Margin - Distance(pos.Line, FLayout.ChunkStart(pos.Line, first), FLeft);
                for (int chunk = first, count = FLayout.ChunkCount(pos.Line); chunk < count && x < FSize.width();
                     ++chunk) {
                    const TChunkLayout &piece = FLayout.Chunk(pos.Line, chunk);
                    const QPointF origin(x, y);
                    PaintRow(painter, piece, origin, clip, state);
                    x += piece.Width;
                }
            }
            y += rowHeight;
        }
        if (!Next(pos))
            break;
    }
}
