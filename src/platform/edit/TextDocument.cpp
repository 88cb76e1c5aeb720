/*
 * Keeps the text buffer, its line index and the listeners in step. Each edit first tells the
 * listeners that the text is changing, then changes the buffer and the lines, and then sends them
 * the change. The removed and inserted texts are filled in only when some listener asks for them.
 * A count of lines by length, held in an ordered map, gives the longest line; it is built on the
 * first query, kept current by Replace, and dropped by ReplaceWhole.
 */
#include "platform/edit/TextDocument.h"

#include <algorithm>

TTextDocument::TTextDocument()
{
    FLines.Build(FBuffer.View());
}

void TTextDocument::AddListener(ITextListener *listener)
{
    FListeners.push_back(listener);
}

void TTextDocument::RemoveListener(ITextListener *listener)
{
    std::erase(FListeners, listener);
}

bool TTextDocument::ListenersWantTexts() const
{
    return std::any_of(FListeners.begin(), FListeners.end(), [](const ITextListener *l) { return l->WantsTexts(); });
}

void TTextDocument::TellChanging()
{
    for (ITextListener *listener : FListeners)
        listener->TextChanging();
}

void TTextDocument::TellChanged(const TTextChange &change)
{
    for (ITextListener *listener : FListeners)
        listener->TextChanged(change);
}

void TTextDocument::Replace(qsizetype offset, qsizetype removed, QStringView text)
{
    TellChanging();
    TTextChange change;
    change.Offset = offset;
    change.Removed = removed;
    change.Inserted = text;
    if (ListenersWantTexts())
        change.RemovedText = FBuffer.Read(offset, removed);
    // Only the lines from the one holding the offset to the end of the changed
    // text change: counting them out and in again keeps the line lengths
    // known without measuring every line.
    const int first = FLines.LineOf(offset);
    // The old lines, from first to the one holding the end of the removed range, are counted out
    // while their old lengths can still be measured. After the update, the lines from first to the
    // end of the inserted text are counted in. For example, inserting "a\nb" inside one line
    // counts one line out and two in.
    if (FLineLengthsKnown)
        CountLineLengths(first, FLines.LineOf(offset + removed), -1);
    FBuffer.Replace(offset, removed, text);
    FLines.Update(FBuffer, offset, removed, text.size());
    if (FLineLengthsKnown)
        CountLineLengths(first, FLines.LineOf(offset + text.size()), 1);
    TellChanged(change);
}

QString TTextDocument::ReplaceWhole(QString text, TLineIndex *lines, bool keepOld)
{
    TellChanging();
    TTextChange change;
    change.Removed = FBuffer.Length();
    const bool wantsTexts = ListenersWantTexts();
    // Release hands the old text over without copying it; when neither the caller nor any listener
    // needs it, Assign simply drops it.
    QString old = keepOld || wantsTexts ? FBuffer.Release() : QString();
    if (wantsTexts) {
        change.RemovedText = old;
        change.InsertedText = text;
    }
    FBuffer.Assign(std::move(text));
    if (lines)
        FLines = std::move(*lines);
    else
        FLines.Build(FBuffer.View());
    FLineLengthsKnown = false;
    // A view of the buffer, valid only until the next change.
    change.Inserted = FBuffer.View();
    TellChanged(change);
    return old;
}

QString TTextDocument::Exchange(qsizetype from, qsizetype to, QString text)
{
    // A whole-document exchange swaps the string and rebuilds the lines instead of copying units
    // through the gap.
    if (from == 0 && to == FBuffer.Length())
        return ReplaceWhole(std::move(text), nullptr, true);
    QString old = FBuffer.Read(from, to - from);
    Replace(from, to - from, text);
    return old;
}

void TTextDocument::CountLineLengths(int first, int last, int direction)
{
    for (int line = first; line <= last; ++line) {
        // Maps each length to how many lines have it. Entries that fall to zero are erased, so
        // every key is the length of some line.
        const auto counted = FLineLengths.try_emplace(FLines.Length(FBuffer, line), 0).first;
        counted->second += direction;
        if (counted->second == 0)
            FLineLengths.erase(counted);
    }
}

qsizetype TTextDocument::LongestLineLength()
{
    if (!FLineLengthsKnown) {
        FLineLengths.clear();
        CountLineLengths(0, FLines.Count() - 1, 1);
        FLineLengthsKnown = true;
    }
    // The largest key is the length of the longest line.
    return FLineLengths.rbegin()->first;
}
