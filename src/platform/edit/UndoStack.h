#pragma once

#include <QString>
#include <vector>

// One edit as undo sees it. At Offset the text holds Length units that the
// edit put there; Text is what they replaced. Undoing puts Text back and
// keeps the units it takes out in Text for redoing, so a step holds only the
// text that is not in the document (a whole-document replacement keeps the
// old document, never a second copy of the new one).
struct TEditStep {
    qsizetype Offset = 0;
    qsizetype Length = 0;
    QString Text;
    // The selection before the edit, restored by undoing it.
    qsizetype AnchorBefore = 0;
    qsizetype CaretBefore = 0;
};

// What kind of user edit a step was, for merging typing into words and runs
// of deletions into one step.
enum class TEditKind { Other, Typing, DeleteBack, DeleteForward };

class TUndoStack {
public:
    void Clear();
    bool CanUndo() const { return FDone > 0; }
    bool CanRedo() const { return FDone < FSteps.size(); }
    // Records an edit that inserted `inserted`, merged into the last step
    // when both are typing, or deletions in a row; drops the steps that were
    // undone.
    void Record(TEditStep step, TEditKind kind, QStringView inserted);
    // The next step in each direction; the caller swaps its text with the
    // document's.
    TEditStep &TakeUndo();
    TEditStep &TakeRedo();
    // The next edit starts a step of its own.
    void Seal() { FLastKind = TEditKind::Other; }
    // The text is now the saved one; whether undoing or redoing brought it
    // back there, through the same steps.
    void MarkSaved();
    bool AtSaved() const { return FSavedKnown && FDone == FSaved; }

private:
    bool Merges(const TEditStep &step, TEditKind kind, QStringView inserted) const;

    std::vector<TEditStep> FSteps;
    size_t FDone = 0;
    TEditKind FLastKind = TEditKind::Other;
    char16_t FLastTyped = 0;
    // The steps done when the text was saved, while those steps are kept
    // as they were then. An empty control counts as saved.
    size_t FSaved = 0;
    bool FSavedKnown = true;
};
