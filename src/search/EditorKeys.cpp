/*
 * Handles the editor's keyboard shortcuts and its Edit menu. Shortcut keys are sent to the menu
 * items' Click, so a key and its menu entry run the same handler. The control characters those
 * keys would type are swallowed. Each key release or mouse release refreshes the caret position in
 * the status bar, and opening the Edit menu enables each item from the current text, selection,
 * clipboard and LastFindText.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "app/Scrivane.h"

namespace {

enum : quint16 { VK_A = 0x41, VK_F = 0x46, VK_G = 0x47, VK_H = 0x48, VK_F3 = 0x72, VK_F5 = 0x74 };

// The control characters of Ctrl+A, Ctrl+F and Ctrl+G, whose keys are commands.
bool IsCommandCharacter(char16_t character)
{
    return character == 1 || character == 6 || character == 7;
}

bool ClipboardHasText()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

} // namespace

void TScrivaneForm::Memo1KeyDown(TObject *, quint16 &Key, TShiftState Shift)
{
    // The comparison is exact, so Ctrl held together with Shift or Alt is not ctrlOnly, and
    // Ctrl+Shift+F opens nothing.
    const bool ctrlOnly = Shift == ssCtrl;
    if (Key == VK_F && ctrlOnly)
        mni_Find->Click();
    // F3 and F5 fire whatever modifiers are held; F3 runs Find Next only while its menu item is
    // enabled, a state that mni_EditClick sets.
    if (Key == VK_F3 && mni_FindNext->Enabled())
        mni_FindNext->Click();
    if (Key == VK_H && ctrlOnly)
        mni_Replace->Click();
    // Go To is refused under word wrap, matching mni_EditClick, which disables the item in that
    // case.
    if (Key == VK_G && ctrlOnly && !Memo1->WordWrap())
        mni_GoTo->Click();
    if (Key == VK_A && ctrlOnly)
        mni_SelectAll->Click();
    if (Key == VK_F5)
        mni_DateTime->Click();
}

void TScrivaneForm::Memo1KeyPress(TObject *, char16_t &Key)
{
    // KeyDown has already run the command; zeroing the key keeps the control from also inserting
    // the character.
    if (IsCommandCharacter(Key))
        Key = 0;
}

void TScrivaneForm::Memo1KeyUp(TObject *, quint16 &, TShiftState)
{
    act_SetCaretPosExecute(this);
}

void TScrivaneForm::Memo1MouseUp(TObject *, Qt::MouseButton, TShiftState, int, int)
{
    act_SetCaretPosExecute(this);
}

void TScrivaneForm::mni_EditClick(TObject *)
{
    const bool hasText = Memo1->GetTextLen() > 0;
    const bool hasSelection = Memo1->SelLength() > 0;
    mni_Find->SetEnabled(hasText);
    // Find Next needs a remembered search text as well as some text to search in.
    mni_FindNext->SetEnabled(hasText && !LastFindText.isEmpty());
    mni_Replace->SetEnabled(hasText);
    mni_GoTo->SetEnabled(!Memo1->WordWrap());
    mni_Undo->SetEnabled(Memo1->Modified());
    mni_Cut->SetEnabled(hasSelection);
    mni_Copy->SetEnabled(hasSelection);
    mni_Paste->SetEnabled(ClipboardHasText());
    mni_Delete->SetEnabled(hasText);
}

void TScrivaneForm::mni_UndoClick(TObject *)
{
    Memo1->Undo();
}

void TScrivaneForm::mni_CutClick(TObject *)
{
    Memo1->CutToClipboard();
}

void TScrivaneForm::mni_CopyClick(TObject *)
{
    Memo1->CopyToClipboard();
}

void TScrivaneForm::mni_PasteClick(TObject *)
{
    Memo1->PasteFromClipboard();
}

void TScrivaneForm::mni_DeleteClick(TObject *)
{
    Memo1->ClearSelection();
}

void TScrivaneForm::mni_SelectAllClick(TObject *)
{
    Memo1->SetSel(0, -1);
}
