#include "app/Scrivane.h"

void TScrivaneForm::LoadConfig(TObject *) {}
void TScrivaneForm::SaveConfig(TObject *) {}
