#include "app/Scrivane.h"

void TScrivaneForm::mni_DateTimeClick(TObject *) {}
void TScrivaneForm::mni_AboutClick(TObject *) {}
void TScrivaneForm::mni_ViewHelpClick(TObject *) {}

void TScrivaneForm::mni_ExitClick(TObject *)
{
    close();
}
