#include "platform/edit/LineIndex.h"

#include <algorithm>

#include "platform/edit/TextBuffer.h"

namespace {

// Whether a line starts at `offset`: behind an LF, or behind a CR that no LF
// follows.
template <typename UnitAt>
bool StartsLine(qsizetype offset, qsizetype length, UnitAt unitAt)
{
    if (offset <= 0 || offset > length)
        return false;
    const char16_t before = unitAt(offset - 1);
    return before == u'\n' || (before == u'\r' && (offset == length || unitAt(offset) != u'\n'));
}

// The length of the line break that ends just before `start`, the start of a
// line after the first.
int LineBreakLengthBefore(const TTextBuffer &buffer, qsizetype start)
{
    return start >= 2 && buffer.At(start - 1) == u'\n' && buffer.At(start - 2) == u'\r' ? 2 : 1;
}

} // namespace

void TLineIndex::Build(QStringView text)
{
    FStarts.clear();
    FTextLength = text.size();
    const char16_t *units = text.utf16();
    auto unitAt = [units](qsizetype i) { return units[i]; };
    for (qsizetype i = 0; i < FTextLength; ++i)
        if ((units[i] == u'\n' || units[i] == u'\r') && StartsLine(i + 1, FTextLength, unitAt))
            FStarts.push_back(std::uint32_t(i + 1));
    FGapStart = FGapEnd = qsizetype(FStarts.size());
}

void TLineIndex::Adopt(std::vector<std::uint32_t> starts, qsizetype textLength)
{
    FStarts = std::move(starts);
    FTextLength = textLength;
    FGapStart = FGapEnd = qsizetype(FStarts.size());
}

qsizetype TLineIndex::Start(int line) const
{
    return line <= 0 ? 0 : StartAt(line - 1);
}

int TLineIndex::LineOf(qsizetype offset) const
{
    // The number of starts at or before the offset.
    qsizetype low = 0;
    qsizetype high = qsizetype(FStarts.size()) - GapLength();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (StartAt(middle) <= offset)
            low = middle + 1;
        else
            high = middle;
    }
    return int(low);
}

void TLineIndex::MoveGapTo(qsizetype index)
{
    while (FGapStart > index) {
        --FGapStart;
        --FGapEnd;
        FStarts[size_t(FGapEnd)] = std::uint32_t(FTextLength - FStarts[size_t(FGapStart)]);
    }
    while (FGapStart < index) {
        FStarts[size_t(FGapStart)] = std::uint32_t(FTextLength - FStarts[size_t(FGapEnd)]);
        ++FGapStart;
        ++FGapEnd;
    }
}

void TLineIndex::Insert(qsizetype start)
{
    if (FGapStart == FGapEnd) {
        const qsizetype tail = qsizetype(FStarts.size()) - FGapEnd;
        const qsizetype grow = std::max<qsizetype>(64, qsizetype(FStarts.size()) / 8);
        FStarts.insert(FStarts.begin() + FGapStart, size_t(grow), 0);
        FGapEnd = qsizetype(FStarts.size()) - tail;
    }
    FStarts[size_t(FGapStart++)] = std::uint32_t(start);
}

void TLineIndex::Update(const TTextBuffer &buffer, qsizetype offset, qsizetype removed, qsizetype inserted)
{
    // Whether a line starts at x depends on the units at x - 1 and x, so only
    // starts from offset to the end of the changed range can change.
    MoveGapTo(LineOf(offset - 1));
    while (FGapEnd < qsizetype(FStarts.size()) && FTextLength - qsizetype(FStarts[size_t(FGapEnd)]) <= offset + removed)
        ++FGapEnd;
    FTextLength = buffer.Length();
    auto unitAt = [&buffer](qsizetype i) { return buffer.At(i); };
    for (qsizetype x = std::max<qsizetype>(offset, 1); x <= offset + inserted; ++x)
        if (StartsLine(x, FTextLength, unitAt))
            Insert(x);
}

qsizetype TLineIndex::Length(const TTextBuffer &buffer, int line) const
{
    const qsizetype start = Start(line);
    if (line + 1 >= Count())
        return buffer.Length() - start;
    const qsizetype next = Start(line + 1);
    return next - LineBreakLengthBefore(buffer, next) - start;
}
