#include "app/Scrivane.h"

void TScrivaneForm::mni_GoToClick(TObject *) {}
void TScrivaneForm::GoToLine(TMemo *) {}
void TScrivaneForm::act_SetCaretPosExecute(TObject *) {}
