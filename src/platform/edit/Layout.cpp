/*
 * Lays out each line of the text in pieces of about ChunkLength code units and caches one
 * QTextLayout per piece, keyed by line and piece number. Chunk finds a piece's bounds through
 * ChunkStart and ChunkCount, reads its text from the buffer, adds the input method's preedit area
 * when the preedit offset falls inside the piece, and places its rows at the wrap width. Piece
 * starts have their own mutable cache, so const queries such as ChunkOf can fill it. SetFont,
 * SetPreedit and a changed wrap width empty both caches through Invalidate. The wrap statistics
 * behind RowsPerUnit are reset only when the font or the width changes.
 */
#include "platform/edit/Layout.h"

#include <QFontMetricsF>
#include <QTextOption>
#include <algorithm>
#include <cmath>

#include "platform/edit/Boundaries.h"
#include "platform/edit/LineIndex.h"
#include "platform/edit/TextBuffer.h"

namespace {

// A lone surrogate, such as a byte kept from a file that did not decode, is
// shown as the replacement mark U+FFFD: one code unit for one, so offsets
// stay the same.
QString ShownText(QString text)
{
    // The text comes in by value, so writing through data() changes only this copy, and each
    // replacement keeps the length.
    char16_t *units = reinterpret_cast<char16_t *>(text.data());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!QChar::isSurrogate(units[i]))
            continue;
        // A high surrogate followed by a low one is a valid pair: skip the low unit so it is not
        // taken for a lone one.
        if (QChar::isHighSurrogate(units[i]) && i + 1 < n && QChar::isLowSurrogate(units[i + 1]))
            ++i;
        else
            units[i] = QChar::ReplacementCharacter;
    }
    return text;
}

// Layouts kept at most, and code units in them; the screen never needs
// nearly as many, and a layout takes far more memory than its text.
constexpr size_t CacheLimit = 4096;
// 1 << 19 is 524288 code units over all kept pieces together.
constexpr qsizetype CachedUnitsLimit = 1 << 19;

quint64 KeyOf(int line, int chunk)
{
    return (quint64(quint32(line)) << 32) | quint32(chunk);
}

} // namespace

void TLayout::SetFont(const QFont &font)
{
    FFont = font;
    // Measure runs before Invalidate, and it also clears the wrap statistics, because those were
    // counted at the old font.
    Measure();
    Invalidate();
}

void TLayout::Measure()
{
    FWrappedUnits = FWrappedRows = 0;
    const QFontMetricsF metrics(FFont);
    // Kept at no less than one pixel, so estimates built on the average width never become zero.
    FAverageCharWidth = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('x')));
    // Tab stops fall every eight space widths.
    FTabDistance = 8 * std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char(' ')));
    // Rows sit at whole multiples of this height, so it is rounded up to whole pixels and kept at
    // least 1.
    FRowHeight = std::max(1, int(std::ceil(metrics.ascent() + metrics.descent())));
}

void TLayout::SetWrapWidth(qreal width)
{
    // Setting the same width again keeps every cached layout.
    if (width == FWrapWidth)
        return;
    FWrapWidth = width;
    // The rows-per-unit statistics were counted at the old width, so they start over.
    FWrappedUnits = FWrappedRows = 0;
    Invalidate();
}

void TLayout::SetPreedit(qsizetype offset, const QString &text, const QList<QTextLayout::FormatRange> &formats)
{
    // Empty preedit text sets the offset to -1, which never falls inside a piece, so Chunk adds no
    // preedit area.
    FPreeditOffset = text.isEmpty() ? -1 : offset;
    FPreedit = text;
    FPreeditFormats = formats;
    Invalidate();
}

qreal TLayout::RowsPerUnit() const
{
    // Measured ratio: 300 wrapped rows over 24000 units gives 0.0125 rows per unit. With nothing
    // measured yet, an 8-pixel average width on an 800-pixel wrap width estimates 0.01. Without
    // wrap the result is 0.
    if (FWrappedUnits > 0)
        return FWrappedRows / FWrappedUnits;
    return Wraps() ? FAverageCharWidth / FWrapWidth : 0;
}

void TLayout::Invalidate()
{
    // The wrap statistics survive this, since they depend only on the font and the width, not on
    // the text.
    FCache.clear();
    FChunkStarts.clear();
    FCachedUnits = 0;
}

int TLayout::LineCount() const
{
    return FLines.Count();
}

qsizetype TLayout::TextLength() const
{
    return FBuffer.Length();
}

int TLayout::LineOf(qsizetype offset) const
{
    return FLines.LineOf(offset);
}

qsizetype TLayout::LineStart(int line) const
{
    return FLines.Start(line);
}

qsizetype TLayout::LineLength(int line) const
{
    return FLines.Length(FBuffer, line);
}

qsizetype TLayout::ChunkStart(int line, int chunk) const
{
    // Piece 0 always starts at the line start and needs no cache entry.
    if (chunk == 0)
        return 0;
    const quint64 key = KeyOf(line, chunk);
    if (const auto found = FChunkStarts.find(key); found != FChunkStarts.end())
        return found->second;
    // Pieces end where a row may wrap, so that their ends never wrap inside
    // a word; a piece with no such place in its second half ends between
    // clusters.
    const qsizetype lineStart = LineStart(line);
    // The search window is the half piece before the nominal start. For a line starting at 100,
    // piece 2 has its nominal start at 8292 and the window is 6244 to 8292.
    const qsizetype nominal = lineStart + qsizetype(chunk) * ChunkLength;
    // A negative result means the window has no break opportunity; the start then goes back to the
    // start of the cluster at the nominal offset.
    qsizetype start = LastBreakOpportunity(FBuffer, nominal - ChunkLength / 2, nominal);
    if (start < 0)
        start = ClusterStart(FBuffer, nominal);
    // When the start found is at or below the window's low end, as happens with a cluster longer
    // than half a piece, the nominal offset is used instead, one unit earlier if it would split a
    // surrogate pair.
    if (start <= nominal - ChunkLength / 2)
        start = FBuffer.SplitsPair(nominal) ? nominal - 1 : nominal;
    // Stored relative to the line start, so the same number serves both ChunkOf and Chunk.
    return FChunkStarts[key] = start - lineStart;
}

int TLayout::ChunkCount(int line) const
{
    const qsizetype length = LineLength(line);
    // Ceiling division: 4097 units make 2 pieces, and an empty line still has 1.
    return int(std::max<qsizetype>(1, (length + ChunkLength - 1) / ChunkLength));
}

int TLayout::ChunkOf(int line, qsizetype column) const
{
    // Pieces start at most half a piece before their nominal place.
    int chunk = int(std::min<qsizetype>(column / ChunkLength, ChunkCount(line) - 1));
    // A piece can start up to half a piece before its nominal place, so the column may belong to
    // the next piece. For example, column 4000 is in piece 1 when piece 1 starts at 3900.
    if (chunk + 1 < ChunkCount(line) && column >= ChunkStart(line, chunk + 1))
        ++chunk;
    return chunk;
}

const TChunkLayout &TLayout::Chunk(int line, int chunk)
{
    const quint64 key = KeyOf(line, chunk);
    if (const auto found = FCache.find(key); found != FCache.end())
        return *found->second;
    // The whole cache is dropped once either limit is reached, so a reference returned by an
    // earlier call does not outlive a call that misses the cache.
    if (FCache.size() >= CacheLimit || FCachedUnits >= CachedUnitsLimit)
        Invalidate();

    auto piece = std::make_unique<TChunkLayout>();
    const qsizetype begin = ChunkStart(line, chunk);
    // The last piece ends at the line's length, which leaves out the line break.
    const qsizetype end = chunk + 1 < ChunkCount(line) ? ChunkStart(line, chunk + 1) : LineLength(line);
    piece->Start = LineStart(line) + begin;
    piece->Length = end - begin;

    QTextOption option;
    option.setTabStopDistance(FTabDistance);
    option.setWrapMode(Wraps() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    QTextLayout &layout = piece->Layout;
    // ShownText keeps the length, so positions in the layout equal offsets from the piece's start.
    layout.setText(ShownText(FBuffer.Read(piece->Start, piece->Length)));
    layout.setFont(FFont);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    // A preedit at the very end of a piece is shown there only when that piece ends the line;
    // otherwise it goes at the start of the next piece, so it is never shown twice.
    if (FPreeditOffset >= piece->Start && FPreeditOffset <= piece->Start + piece->Length &&
        (FPreeditOffset < piece->Start + piece->Length || end == LineLength(line))) {
        const int at = int(FPreeditOffset - piece->Start);
        layout.setPreeditArea(at, FPreedit);
        QList<QTextLayout::FormatRange> formats = FPreeditFormats;
        // The input method gives format ranges relative to the preedit text; they are moved to
        // where that text sits in the piece.
        for (QTextLayout::FormatRange &range : formats)
            range.start += at;
        layout.setFormats(formats);
    }
    layout.beginLayout();
    int rows = 0;
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        // Without wrap, a width of 1e9 keeps the whole piece on one row.
        row.setLineWidth(Wraps() ? FWrapWidth : 1e9);
        row.setPosition(QPointF(0, rows * FRowHeight));
        ++rows;
    }
    layout.endLayout();
    piece->Rows = std::max(1, rows);
    // Only rows that wrapped are counted, meaning all but the last one; the last row ends at the
    // piece's end, not at a wrap. A piece of 3 rows adds the units of its first 2.
    for (int row = 0; row + 1 < rows; ++row) {
        FWrappedUnits += layout.lineAt(row).textLength();
        FWrappedRows += 1;
    }
    // The x of the piece's end on its first row. Without wrap that is its only row, so this is
    // where the next piece starts.
    piece->Width = layout.lineAt(0).cursorToX(int(piece->Length));
    FCachedUnits += piece->Length;
    return *FCache.emplace(key, std::move(piece)).first->second;
}
