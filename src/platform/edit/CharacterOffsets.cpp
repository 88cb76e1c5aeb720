/*
 * Maps unit offsets to character offsets through an ascending list of checkpoints, each holding a
 * unit offset and the characters that start before it, built lazily from {0, 0} in steps of
 * FSpacing units. ToCharacters and ToUnits start from the nearest checkpoint or from FLast and
 * count unit by unit with Continues. TextChanged must run after the buffer holds the new text; it
 * recounts from the last checkpoint still valid and shifts the rest. Describe then widens a change
 * that cuts a CR LF or surrogate pair.
 */
#include "platform/edit/CharacterOffsets.h"

#include <algorithm>

bool TCharacterOffsets::Continues(QChar previous, QChar unit)
{
    return (unit == u'\n' && previous == u'\r') || (unit.isLowSurrogate() && previous.isHighSurrogate());
}

bool TCharacterOffsets::Continues(qsizetype offset) const
{
    return offset > 0 && Continues(FBuffer.At(offset - 1), FBuffer.At(offset));
}

qsizetype TCharacterOffsets::CountCharacters(qsizetype from, qsizetype to) const
{
    qsizetype characters = 0;
    // Seeding previous with the unit before `from` lets a stretch that begins on an LF after a CR,
    // or on a low surrogate, treat it as a continuation; a null QChar continues nothing.
    QChar previous = from > 0 ? FBuffer.At(from - 1) : QChar();
    for (qsizetype i = from; i < to; ++i) {
        const QChar unit = FBuffer.At(i);
        characters += !Continues(previous, unit);
        previous = unit;
    }
    return characters;
}

qsizetype TCharacterOffsets::PlaceCheckpoints(TCheckpoint from, qsizetype to, std::vector<TCheckpoint> &into) const
{
    qsizetype characters = from.Characters;
    for (qsizetype start = from.Units; start < to;) {
        // Example with spacing 4096, from {0, 0} and to 10000: checkpoints go at 4096 and 8192,
        // none at 10000 itself, and the return counts all 10000 units.
        const qsizetype end = std::min(start + FSpacing, to);
        characters += CountCharacters(start, end);
        if (end < to)
            into.push_back({end, characters});
        start = end;
    }
    return characters;
}

void TCharacterOffsets::EnsureBuilt()
{
    if (!FCheckpoints.empty())
        return;
    FCheckpoints.push_back({0, 0});
    PlaceCheckpoints(FCheckpoints.front(), FBuffer.Length(), FCheckpoints);
}

std::vector<TCharacterOffsets::TCheckpoint>::const_iterator TCharacterOffsets::CheckpointBefore(qsizetype units) const
{
    const auto after = std::upper_bound(FCheckpoints.begin(), FCheckpoints.end(), units,
                                        [](qsizetype value, const TCheckpoint &point) { return value < point.Units; });
    // Units must be at least 0; the {0, 0} checkpoint then keeps the result at or after begin.
    return after - 1;
}

TCharacterOffsets::TCheckpoint TCharacterOffsets::NearestBefore(TCheckpoint checkpoint, qsizetype units,
                                                              qsizetype characters) const
{
    // Each caller passes the text's length as the other bound, which no offset exceeds, so in
    // effect only its own offset is tested.
    const bool lastIsNearer = FLast.Units > checkpoint.Units && FLast.Units <= units && FLast.Characters <= characters;
    return lastIsNearer ? FLast : checkpoint;
}

qsizetype TCharacterOffsets::ToCharacters(qsizetype units)
{
    EnsureBuilt();
    const TCheckpoint from = NearestBefore(*CheckpointBefore(units), units, FBuffer.Length());
    FLast = {units, from.Characters + CountCharacters(from.Units, units)};
    return FLast.Characters;
}

qsizetype TCharacterOffsets::ToUnits(qsizetype characters)
{
    EnsureBuilt();
    const auto after = std::upper_bound(FCheckpoints.begin(), FCheckpoints.end(), characters,
                                        [](qsizetype value, const TCheckpoint &point) { return value < point.Characters; });
    const TCheckpoint from = NearestBefore(*(after - 1), FBuffer.Length(), characters);
    const qsizetype length = FBuffer.Length();
    qsizetype counted = from.Characters;
    qsizetype units = from.Units;
    // Continuation units are skipped before the comparison, so the result always starts a
    // character. Example on "a\r\nb" for 2: 'a' and CR are counted, LF skipped, and the loop stops
    // at 'b', unit 3.
    for (; units < length; ++units) {
        if (Continues(units))
            continue;
        if (counted == characters)
            break;
        ++counted;
    }
    FLast = {units, counted};
    return units;
}

void TCharacterOffsets::TextChanged(const TTextChange &change)
{
    // FLast describes the old text, so it is dropped even with no checkpoints built.
    FLast = {};
    if (FCheckpoints.empty())
        return;
    // A checkpoint counts the units before it, so those at or before the
    // change hold. One after the removed units holds too once moved, if a
    // unit past them lies before it: the first unit after a change may
    // start a character or not according to the unit the change put
    // before it. Those between are placed anew while counting.
    const qsizetype removedEnd = change.Offset + change.Removed;
    const qsizetype growth = change.Inserted.size() - change.Removed;
    const auto unitsAbove = [](qsizetype value, const TCheckpoint &point) { return value < point.Units; };
    const auto firstChanged = std::upper_bound(FCheckpoints.begin(), FCheckpoints.end(), change.Offset, unitsAbove);
    const auto firstMoved = std::upper_bound(firstChanged, FCheckpoints.end(), removedEnd, unitsAbove);
    const TCheckpoint held = *(firstChanged - 1);
    std::vector<TCheckpoint> placed;
    // Example with checkpoints 0, 4096, 8192 and 12288 and 10 units inserted at 5000: held is
    // 4096, firstChanged and firstMoved are both 8192, a new checkpoint goes at 8192, gained is
    // the count to 8202 less the old count at 8192, and the old 8192 and 12288 become 8202 and
    // 12298.
    if (firstMoved == FCheckpoints.end()) {
        PlaceCheckpoints(held, FBuffer.Length(), placed);
    } else {
        const qsizetype movedTo = firstMoved->Units + growth;
        const qsizetype gained = PlaceCheckpoints(held, movedTo, placed) - firstMoved->Characters;
        for (auto point = firstMoved; point != FCheckpoints.end(); ++point) {
            point->Units += growth;
            point->Characters += gained;
        }
    }
    // The shifting loop changes elements in place, so both iterators still hold here.
    const auto erased = FCheckpoints.erase(firstChanged, firstMoved);
    FCheckpoints.insert(erased, placed.begin(), placed.end());
}

TCharacterChange TCharacterOffsets::Describe(const TTextChange &change)
{
    const QString inserted = change.InsertedText.isNull() ? change.Inserted.toString() : change.InsertedText;
    const QString &removed = change.RemovedText;
    const qsizetype insertedEnd = change.Offset + inserted.size();
    const QChar before = change.Offset > 0 ? FBuffer.At(change.Offset - 1) : QChar();
    const QChar after = insertedEnd < FBuffer.Length() ? FBuffer.At(insertedEnd) : QChar();
    // A change that splits or joins a CR LF or a surrogate pair, before or
    // after it, is told of with the whole pair, so that both texts are
    // whole characters.
    const auto first = [&](const QString &units) { return units.isEmpty() ? after : units.front(); };
    // With nothing removed, first(removed) gives after, so an insertion that now separates a CR
    // from its LF counts as splitting it. Example: inserting "x" into "\r\n" at 1 widens both ways
    // and reports, at character 0, "\n" replaced by "\nx\n".
    const auto last = [&](const QString &units) { return units.isEmpty() ? before : units.back(); };
    const bool widenBefore = Continues(before, first(removed)) || Continues(before, first(inserted));
    const bool widenAfter = Continues(last(removed), after) || Continues(last(inserted), after);
    if (!widenBefore && !widenAfter)
        return {ToCharacters(change.Offset), ForScreenReaders(removed), ForScreenReaders(inserted)};
    const QString left = widenBefore ? QString(before) : QString();
    const QString right = widenAfter ? QString(after) : QString();
    // The offset steps back over the prepended unit and is counted in the new text.
    return {ToCharacters(change.Offset - left.size()), ForScreenReaders(left + removed + right),
            ForScreenReaders(left + inserted + right)};
}

QString ForScreenReaders(const QString &units)
{
    if (!units.contains(u'\r'))
        return units;
    QString text;
    // The result is never longer than the input.
    text.reserve(units.size());
    for (qsizetype i = 0; i < units.size(); ++i) {
        if (units[i] != u'\r') {
            text += units[i];
        } else {
            text += u'\n';
            if (i + 1 < units.size() && units[i + 1] == u'\n')
                ++i;
        }
    }
    return text;
}
