/*
 * Connects the Find, Replace and Find Next commands to the search functions. The dialogs are
 * placed beside the main window and preset with the selection, and their reports run FindInEdit or
 * ReplaceAllInEdit on Memo1. A failed search is reported in a message box owned by the dialog that
 * asked.
 */
#include <algorithm>

#include "app/Scrivane.h"
#include "platform/widgets/Dialogs.h"
#include "platform/progress/Progress.h"
#include "search/FindDialog.h"
#include "search/Search.h"

// Set only by the Find dialog's Find Next; the F3 key, the Find Next menu item and its enabling in
// the Edit menu all read it.
QString LastFindText;

namespace {

// Offsets from the main window's left and top edges.
constexpr int DialogOffsetX = 100;
constexpr int DialogOffsetY = 150;
constexpr int MaxPresetLength = 255;

void ShowNotFound(QWidget *owner, const QString &searchText)
{
    Dialogs().MessageBox(owner, QStringLiteral("找不到\"") + searchText + u'"', ProgramName,
                         MB_ICONINFORMATION | MB_OK);
}

// Only the first characters of a selection are needed as the preset text.
QString PresetFindText(const TMemo &memo)
{
    // With no selection the length is 0, so the preset text is empty.
    return memo.TextUnits(memo.SelStart(), std::min(memo.SelLength(), MaxPresetLength));
}

// Places the dialog relative to the window, presets it with the selection
// and shows it.
void ShowPreset(TFindDialog &dialog, const TForm &form, const TMemo &memo)
{
    dialog.SetLeft(form.Left() + DialogOffsetX);
    dialog.SetTop(form.Top() + DialogOffsetY);
    dialog.SetFindText(PresetFindText(memo));
    dialog.Execute();
}

bool SelectionEquals(const TMemo &memo, const QString &text)
{
    // The lengths are compared first, so SelText is not read when they differ.
    return memo.SelLength() == text.size() && memo.SelText() == text;
}

} // namespace

void TScrivaneForm::mni_FindClick(TObject *)
{
    ShowPreset(*FindDialog1, *this, *Memo1);
}

void TScrivaneForm::mni_ReplaceClick(TObject *)
{
    ShowPreset(*ReplaceDialog1, *this, *Memo1);
}

void TScrivaneForm::FindDialog1Find(TObject *)
{
    LastFindText = FindDialog1->FindText();
    if (!FindInEdit(Memo1, FindDialog1->FindText(), FindDialog1->Options()))
        ShowNotFound(FindDialog1->Window(), FindDialog1->FindText());
}

void TScrivaneForm::ReplaceDialog1Find(TObject *)
{
    if (!FindInEdit(Memo1, ReplaceDialog1->FindText(), ReplaceDialog1->Options()))
        ShowNotFound(ReplaceDialog1->Window(), ReplaceDialog1->FindText());
}

void TScrivaneForm::ReplaceDialog1Replace(TObject *)
{
    const QString findText = ReplaceDialog1->FindText();
    const QString replaceText = ReplaceDialog1->ReplaceText();
    const TFindOptions options = ReplaceDialog1->Options();
    // The progress gets a title only for Replace All.
    const TProgress progress(options & frReplaceAll ? ReplacingTitle() : QString());
    // The replacement is made first, so the search that follows starts after the inserted text and
    // selects the next occurrence.
    if ((options & frReplace) && SelectionEquals(*Memo1, findText))
        Memo1->SetSelText(replaceText);
    bool found = FindInEdit(Memo1, findText, options);
    if (options & frReplaceAll) {
        ReplaceAllInEdit(Memo1, findText, replaceText, options);
        // ReplaceAllInEdit starts again from the top and reports nothing, so no message follows
        // it.
        found = false;
    }
    // Report keeps only one kind bit, so this message appears only after Replace.
    if (!found && (options & frReplace))
        ShowNotFound(ReplaceDialog1->Window(), findText);
}

void TScrivaneForm::mni_FindNextClick(TObject *)
{
    // The search reuses the Find dialog's current direction and case choices.
    if (!FindInEdit(Memo1, LastFindText, FindDialog1->Options()))
        ShowNotFound(this, LastFindText);
}
