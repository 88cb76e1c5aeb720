#include "app/Scrivane.h"

void TScrivaneForm::NoBankClick(TObject *) {}
void TScrivaneForm::NoSpaceClick(TObject *) {}
void TScrivaneForm::NoNumberClick(TObject *) {}
void TScrivaneForm::NoLetterClick(TObject *) {}
void TScrivaneForm::upperCaseClick(TObject *) {}
void TScrivaneForm::LowercaseClick(TObject *) {}
void TScrivaneForm::CombineOneClick(TObject *) {}
void TScrivaneForm::ReLineClick(TObject *) {}
void TScrivaneForm::UpperFirstLatterClick(TObject *) {}
void TScrivaneForm::InsertNumberClick(TObject *) {}
void TScrivaneForm::mni_InsertRightStrClick(TObject *) {}
void TScrivaneForm::Total1Click(TObject *) {}
void TScrivaneForm::HTMLTXT1Click(TObject *) {}
void MemoToHtml(TMemo *) {}
