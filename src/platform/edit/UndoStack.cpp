/*
 * Keeps edits as a vector of steps, FDone counting those done; steps past FDone are undone ones,
 * dropped when a new step is recorded. Record grows the last step instead when Merges allows it,
 * and Seal, run by Clear, MarkSaved and both Take calls, stops the next edit merging. FSaved and
 * FSavedKnown tell whether the done count still matches the saved text.
 */
#include "platform/edit/UndoStack.h"

namespace {

bool IsWordUnit(char16_t unit)
{
    return QChar(unit).isLetterOrNumber() || unit == u'_';
}

} // namespace

void TUndoStack::Clear()
{
    FSteps.clear();
    FDone = 0;
    FSavedKnown = false;
    Seal();
}

void TUndoStack::MarkSaved()
{
    FSaved = FDone;
    FSavedKnown = true;
    Seal();
}

TEditStep &TUndoStack::TakeUndo()
{
    Seal();
    return FSteps[--FDone];
}

TEditStep &TUndoStack::TakeRedo()
{
    Seal();
    return FSteps[FDone++];
}

bool TUndoStack::Merges(const TEditStep &step, TEditKind kind, QStringView inserted) const
{
    // Merging needs the same kind again and no undone steps, so the last entry is the step just
    // done.
    if (kind == TEditKind::Other || kind != FLastKind || FDone == 0 || FDone != FSteps.size())
        return false;
    const TEditStep &last = FSteps.back();
    switch (kind) {
    case TEditKind::Typing:
        // A word typed after a space or punctuation starts a new step.
        return step.Offset == last.Offset + last.Length && !inserted.isEmpty() &&
               !(IsWordUnit(inserted.front().unicode()) && !IsWordUnit(FLastTyped));
    // E.g. last step at offset 5; deleting one unit at 4 ends at 5, merges, and the step then
    // starts at 4.
    case TEditKind::DeleteBack: return step.Offset + step.Text.size() == last.Offset;
    case TEditKind::DeleteForward: return step.Offset == last.Offset;
    case TEditKind::Other: break;
    }
    return false;
}

void TUndoStack::Record(TEditStep step, TEditKind kind, QStringView inserted)
{
    if (Merges(step, kind, inserted)) {
        // A step done before the save would no longer lead back to it.
        if (FDone <= FSaved)
            FSavedKnown = false;
        TEditStep &last = FSteps.back();
        if (kind == TEditKind::DeleteBack) {
            last.Text.prepend(step.Text);
            last.Offset = step.Offset;
        } else {
            last.Text += step.Text;
        }
        last.Length += step.Length;
    } else {
        // The saved point lay among the undone steps about to be dropped.
        if (FSaved > FDone)
            FSavedKnown = false;
        FSteps.resize(FDone);
        FSteps.push_back(std::move(step));
        FDone = FSteps.size();
    }
    FLastKind = kind;
    if (!inserted.isEmpty())
        FLastTyped = inserted.back().unicode();
}
