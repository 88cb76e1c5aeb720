#include "app/Scrivane.h"

bool StatusBarWanted = false;

void TScrivaneForm::mni_WordWrapClick(TObject *) {}
void TScrivaneForm::mni_StatusBarClick(TObject *) {}
void TScrivaneForm::mni_SetTopMosetClick(TObject *) {}
void TScrivaneForm::mni_FontClick(TObject *) {}
void TScrivaneForm::ApplyStartupViewSwitches() {}
