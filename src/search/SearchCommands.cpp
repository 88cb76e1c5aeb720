#include "app/Scrivane.h"

QString LastFindText;

void TScrivaneForm::mni_FindClick(TObject *) {}
void TScrivaneForm::mni_FindNextClick(TObject *) {}
void TScrivaneForm::mni_ReplaceClick(TObject *) {}
void TScrivaneForm::FindDialog1Find(TObject *) {}
void TScrivaneForm::ReplaceDialog1Find(TObject *) {}
void TScrivaneForm::ReplaceDialog1Replace(TObject *) {}
