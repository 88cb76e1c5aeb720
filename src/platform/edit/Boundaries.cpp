#include "platform/edit/Boundaries.h"

#include <QTextBoundaryFinder>
#include <algorithm>

#include "platform/edit/TextBuffer.h"

namespace {

// Units read on either side of the offset; far longer than any cluster of
// real text (a family emoji is 11 units).
constexpr qsizetype ClusterReach = 128;
// Units read before a place whose line-break rules look back.
constexpr qsizetype BreakContext = 16;

// The text from `from` to `to` (clipped) and a finder over it.
struct TWindow {
    qsizetype Start;
    qsizetype End;
    QString Text;
    QTextBoundaryFinder Finder;

    TWindow(const TTextBuffer &buffer, QTextBoundaryFinder::BoundaryType type, qsizetype from, qsizetype to)
        : Start(std::max<qsizetype>(0, from)), End(std::min(buffer.Length(), to)),
          Text(buffer.Read(Start, End - Start)), Finder(type, Text)
    {
    }
    void SetPosition(qsizetype offset) { Finder.setPosition(int(offset - Start)); }
    // A boundary found only because the window ends there is none, nor is
    // one between the halves of a surrogate pair, where Qt's rules put them
    // in a joined emoji behind Thai and a joiner.
    qsizetype Found(int position, const TTextBuffer &buffer) const
    {
        if (position < 0)
            return -1;
        const qsizetype offset = Start + position;
        if ((offset == Start && Start > 0) || (offset == End && End < buffer.Length()) || buffer.SplitsPair(offset))
            return -1;
        return offset;
    }
    bool AtBoundary(qsizetype offset, const TTextBuffer &buffer)
    {
        SetPosition(offset);
        return Finder.isAtBoundary() && !buffer.SplitsPair(offset);
    }
};

TWindow ClusterWindow(const TTextBuffer &buffer, qsizetype offset)
{
    return TWindow(buffer, QTextBoundaryFinder::Grapheme, offset - ClusterReach, offset + ClusterReach);
}

qsizetype CodePointStep(const TTextBuffer &buffer, qsizetype offset, int direction)
{
    const qsizetype step = direction > 0 ? offset + 1 : offset - 1;
    return buffer.SplitsPair(step) ? step + direction : step;
}

} // namespace

qsizetype NextCluster(const TTextBuffer &buffer, qsizetype offset)
{
    if (offset >= buffer.Length())
        return buffer.Length();
    TWindow window = ClusterWindow(buffer, offset);
    window.SetPosition(offset);
    const qsizetype next = window.Found(window.Finder.toNextBoundary(), buffer);
    return next >= 0 ? next : CodePointStep(buffer, offset, 1);
}

qsizetype PreviousCluster(const TTextBuffer &buffer, qsizetype offset)
{
    if (offset <= 0)
        return 0;
    TWindow window = ClusterWindow(buffer, offset);
    window.SetPosition(offset);
    const qsizetype previous = window.Found(window.Finder.toPreviousBoundary(), buffer);
    return previous >= 0 ? previous : CodePointStep(buffer, offset, -1);
}

qsizetype ClusterStart(const TTextBuffer &buffer, qsizetype offset)
{
    offset = std::clamp<qsizetype>(offset, 0, buffer.Length());
    TWindow window = ClusterWindow(buffer, offset);
    if (window.AtBoundary(offset, buffer))
        return offset;
    const qsizetype start = window.Found(window.Finder.toPreviousBoundary(), buffer);
    return start >= 0 ? start : (buffer.SplitsPair(offset) ? offset - 1 : offset);
}

qsizetype ClusterEnd(const TTextBuffer &buffer, qsizetype offset)
{
    const qsizetype start = ClusterStart(buffer, offset);
    return start == offset ? offset : NextCluster(buffer, start);
}

qsizetype LastBreakOpportunity(const TTextBuffer &buffer, qsizetype limit, qsizetype offset)
{
    TWindow window(buffer, QTextBoundaryFinder::Line, limit - BreakContext, offset + BreakContext);
    const qsizetype at =
        window.AtBoundary(offset, buffer) ? offset : window.Found(window.Finder.toPreviousBoundary(), buffer);
    return at > limit ? at : -1;
}
