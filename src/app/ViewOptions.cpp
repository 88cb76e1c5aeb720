#include "app/Scrivane.h"
#include "platform/widgets/Dialogs.h"

bool StatusBarWanted = false;

namespace {

// The window's state while word wrap is on: wrapping, no horizontal scroll
// bar, no Go To, and the status bar hidden with its item greyed.
void ShowWordWrapOn(TScrivaneForm &form)
{
    form.Memo1->SetScrollBars(ssVertical);
    form.Memo1->SetWordWrap(true);
    form.mni_GoTo->SetEnabled(false);
    form.mni_StatusBar->SetEnabled(false);
    form.mni_StatusBar->SetChecked(false);
    form.StatusBar1->setVisible(false);
}

// The window's state while word wrap is off; the status bar is shown as the
// user last wanted it.
void ShowWordWrapOff(TScrivaneForm &form)
{
    form.Memo1->SetScrollBars(ssBoth);
    form.Memo1->SetWordWrap(false);
    form.mni_GoTo->SetEnabled(true);
    form.mni_StatusBar->SetEnabled(true);
    form.mni_StatusBar->SetChecked(StatusBarWanted);
    form.StatusBar1->setVisible(StatusBarWanted);
}

} // namespace

void TScrivaneForm::mni_WordWrapClick(TObject *)
{
    if (mni_WordWrap->Checked())
        ShowWordWrapOn(*this);
    else
        ShowWordWrapOff(*this);
}

void TScrivaneForm::mni_StatusBarClick(TObject *)
{
    if (mni_StatusBar->Checked()) {
        StatusBarWanted = true;
        StatusBar1->setVisible(true);
    } else {
        StatusBar1->setVisible(false);
        StatusBarWanted = false;
    }
}

void TScrivaneForm::mni_SetTopMosetClick(TObject *)
{
    SetFormStyle(mni_SetTopMoset->Checked() ? fsStayOnTop : fsNormal);
}

void TScrivaneForm::mni_FontClick(TObject *)
{
    TFont font = Memo1->Font();
    if (Dialogs().FontDialog(this, font))
        Memo1->SetFont(font);
}

void TScrivaneForm::ApplyStartupViewSwitches()
{
    StatusBarWanted = mni_StatusBar->Checked();
    if (mni_WordWrap->Checked())
        ShowWordWrapOn(*this);
    else
        ShowWordWrapOff(*this);
    // With word wrap on at start the item's tick is gone, and the status bar
    // stays hidden when word wrap is later turned off.
    StatusBarWanted = mni_StatusBar->Checked();
}
