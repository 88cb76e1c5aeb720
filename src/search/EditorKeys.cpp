#include "app/Scrivane.h"

void TScrivaneForm::Memo1KeyDown(TObject *, quint16 &, TShiftState) {}
void TScrivaneForm::Memo1KeyPress(TObject *, char16_t &) {}
void TScrivaneForm::Memo1KeyUp(TObject *, quint16 &, TShiftState) {}
void TScrivaneForm::Memo1MouseUp(TObject *, Qt::MouseButton, TShiftState, int, int) {}
void TScrivaneForm::mni_EditClick(TObject *) {}
void TScrivaneForm::mni_UndoClick(TObject *) {}
void TScrivaneForm::mni_CutClick(TObject *) {}
void TScrivaneForm::mni_CopyClick(TObject *) {}
void TScrivaneForm::mni_PasteClick(TObject *) {}
void TScrivaneForm::mni_DeleteClick(TObject *) {}
void TScrivaneForm::mni_SelectAllClick(TObject *) {}
