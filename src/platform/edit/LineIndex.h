#pragma once

#include <QStringView>
#include <cstdint>
#include <vector>

class TTextBuffer;

// The offsets where lines start. A line ends at CR LF, a lone CR or a lone LF;
// line 0 starts at 0 and a text ending with a line break has an empty last
// line. The starts live in a gap array like the text: those before the gap
// are offsets from the text's start, those after it are distances from the
// text's end, so an edit touches only the starts of the lines it changes.
// Both fit 32 bits below the edit control's capacity, which halves the index
// of a large file.
class TLineIndex {
public:
    // Rebuilds the index in one pass.
    void Build(QStringView text);
    // Takes over the starts after line 0, in order, of a text of textLength
    // units, counted by whoever made the text.
    void Adopt(std::vector<std::uint32_t> starts, qsizetype textLength);
    // Brings the index up to date after `buffer` had `removed` units at
    // `offset` replaced by `inserted` units.
    void Update(const TTextBuffer &buffer, qsizetype offset, qsizetype removed, qsizetype inserted);

    // The number of lines, counting an empty last line.
    int Count() const { return int(FStarts.size() - GapLength()) + 1; }
    qsizetype Start(int line) const;
    // The line holding the offset; an offset inside a line break belongs to
    // the line it ends.
    int LineOf(qsizetype offset) const;
    // The line's length in `buffer`, its line break not counted.
    qsizetype Length(const TTextBuffer &buffer, int line) const;

private:
    qsizetype GapLength() const { return FGapEnd - FGapStart; }
    // Starts after line 0, i.e. line i + 1 starts at StartAt(i).
    qsizetype StartAt(qsizetype i) const
    {
        return i < FGapStart ? qsizetype(FStarts[size_t(i)]) : FTextLength - qsizetype(FStarts[size_t(i + GapLength())]);
    }
    void MoveGapTo(qsizetype index);
    void Insert(qsizetype start);

    std::vector<std::uint32_t> FStarts;
    qsizetype FGapStart = 0;
    qsizetype FGapEnd = 0;
    qsizetype FTextLength = 0;
};
