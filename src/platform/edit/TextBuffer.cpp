/*
 * Implements the gap buffer's reads and edits. The units live in one QString with an unused gap
 * between FGapStart and FGapEnd, and reads skip over that gap. An edit moves the gap to its
 * offset, shifting only the units between the old and new place, and then writes into the gap,
 * growing it first when it is too small. Every change first calls Changing, which runs and clears
 * a pending loan callback, so that another thread stops reading before any unit moves.
 */
#include "platform/edit/TextBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The gap grows with the text, so that a long run of edits reallocates only
// now and then.
constexpr qsizetype MinimumGap = 4096;

void MoveUnits(char16_t *to, const char16_t *from, qsizetype count)
{
    std::memmove(to, from, size_t(count) * sizeof(char16_t));
}

} // namespace

QString TTextBuffer::Read(qsizetype offset, qsizetype length) const
{
    QString result;
    Read(offset, length, result);
    return result;
}

void TTextBuffer::Read(qsizetype offset, qsizetype length, QString &units) const
{
    units.resize(length);
    char16_t *out = reinterpret_cast<char16_t *>(units.data());
    // The units that lie ahead of the gap, or 0 when offset is already past it; with the gap at
    // 10, offset 6 and length 8, four units come from before the gap and four from after it.
    const qsizetype before = std::clamp(FGapStart - offset, qsizetype(0), length);
    std::copy_n(Units() + offset, before, out);
    std::copy_n(Units() + offset + before + GapLength(), length - before, out + before);
}

QStringView TTextBuffer::View()
{
    MoveGapTo(Length());
    return QStringView(Units(), Length());
}

QStringView TTextBuffer::Lend(std::function<void()> beforeChange)
{
    const QStringView text = View();
    FBeforeChange = std::move(beforeChange);
    return text;
}

void TTextBuffer::MoveGapTo(qsizetype offset)
{
    if (offset != FGapStart)
        Changing();
    // Moving left shifts the units from offset up to the gap start so they end just before the gap
    // end; moving right shifts the units after the gap end down to the gap start. memmove allows
    // the overlap.
    if (offset < FGapStart)
        MoveUnits(MutableUnits() + FGapEnd - (FGapStart - offset), MutableUnits() + offset, FGapStart - offset);
    else if (offset > FGapStart)
        MoveUnits(MutableUnits() + FGapStart, MutableUnits() + FGapEnd, offset - FGapStart);
    FGapEnd += offset - FGapStart;
    FGapStart = offset;
}

void TTextBuffer::EnsureGap(qsizetype length)
{
    if (GapLength() >= length)
        return;
    const qsizetype oldSize = FData.size();
    const qsizetype tail = oldSize - FGapEnd;
    // The new gap holds the text to be written plus a spare of MinimumGap units or an eighth of
    // the text, whichever is larger; after the resize the tail is moved back to the end.
    const qsizetype newGap = length + std::max(MinimumGap, Length() / 8);
    FData.resize(FGapStart + newGap + tail);
    char16_t *units = MutableUnits();
    MoveUnits(units + FGapStart + newGap, units + FGapEnd, tail);
    FGapEnd = FGapStart + newGap;
}

void TTextBuffer::Replace(qsizetype offset, qsizetype removeLength, QStringView text)
{
    Changing();
    MoveGapTo(offset);
    // Widening the gap over the removeLength units after it removes them without moving any unit.
    FGapEnd += removeLength;
    EnsureGap(text.size());
    std::copy_n(text.utf16(), text.size(), MutableUnits() + FGapStart);
    FGapStart += text.size();
}

void TTextBuffer::Assign(QString text)
{
    Changing();
    FData = std::move(text);
    FGapStart = FGapEnd = FData.size();
}

QString TTextBuffer::Release()
{
    Changing();
    MoveGapTo(Length());
    FData.truncate(Length());
    FGapStart = FGapEnd = 0;
    return std::exchange(FData, QString());
}
