#include "app/Scrivane.h"

void TScrivaneForm::mni_PrintClick(TObject *) {}
void TScrivaneForm::PrintMemo(TMemo *, const QString &) {}
void TScrivaneForm::mni_PageSetupClick(TObject *) {}
