// The Tools menu's handlers: each asks for a value where it needs one and
// hands the edit control to the text tool object.
#include "app/Scrivane.h"
#include "platform/widgets/Dialogs.h"
#include "platform/Exceptions.h"
#include "texttools/StringFunctions.h"

namespace {

// Total1Click fills the placeholders in order: the control's line count, the text length in UTF-16
// code units, ENWordsCount and CNWordsCount. Each row ends in a bare CR.
const QString StatisticsFormat = QStringLiteral("行                          %1 \r"
                                                "字符(全部 包括空格)  %2 \r"
                                                "字符(非汉字 无空格)  %3 \r"
                                                "汉字(汉字字符)         %4");

} // namespace

void TScrivaneForm::NoBankClick(TObject *)
{
    StringFunction->ClearBlankLine(Memo1);
}

void TScrivaneForm::NoSpaceClick(TObject *)
{
    StringFunction->ClearBlankSpace(Memo1);
}

void TScrivaneForm::NoNumberClick(TObject *)
{
    StringFunction->ClearNum(Memo1);
}

void TScrivaneForm::NoLetterClick(TObject *)
{
    StringFunction->ClearLetter(Memo1);
}

void TScrivaneForm::upperCaseClick(TObject *)
{
    StringFunction->UpperSelText(Memo1);
}

void TScrivaneForm::LowercaseClick(TObject *)
{
    StringFunction->LowerSelText(Memo1);
}

void TScrivaneForm::CombineOneClick(TObject *)
{
    StringFunction->JustOneLine(Memo1);
}

void TScrivaneForm::ReLineClick(TObject *)
{
    // The entry goes to StrToInt as typed. With the default of 8, ReLine cuts the joined text into
    // lines of eight characters.
    const QString count =
        Dialogs().InputBox(QStringLiteral("重新分行"), QStringLiteral("每行几个字符"), QStringLiteral("8"));
    StringFunction->ReLine(Memo1, StrToInt(count));
}

void TScrivaneForm::UpperFirstLatterClick(TObject *)
{
    StringFunction->UpperFistLetter(Memo1);
}

void TScrivaneForm::InsertNumberClick(TObject *)
{
    StringFunction->InsertNumber(Memo1);
}

void TScrivaneForm::mni_InsertRightStrClick(TObject *)
{
    // The returned string is appended to every line as it stands, leading space included.
    const QString str = Dialogs().InputBox(QStringLiteral("提示"), QStringLiteral("放在每行的最右边的字符串"),
                                           QStringLiteral(" - Hello Tolvu"));
    StringFunction->InsertString(Memo1, str);
}

void TScrivaneForm::Total1Click(TObject *)
{
    // One read of the text serves the three counts that need it.
    const QString text = Memo1->Text();
    // For "ab 中", the figures after the line count are 4, 2 and 1. The space is counted only in
    // the total, because ENWordsCount starts at U+0021 and CNWordsCount at U+007F. A surrogate
    // pair adds two to the total.
    const QString message = StatisticsFormat.arg(Memo1->Lines.Count())
                                .arg(text.size())
                                .arg(StringFunction->ENWordsCount(text))
                                .arg(StringFunction->CNWordsCount(text));
    Dialogs().MessageBox(this, message, QStringLiteral("统计 - Scrivane"), MB_ICONINFORMATION);
}

void TScrivaneForm::HTMLTXT1Click(TObject *)
{
    MemoToHtml(Memo1);
}

// The page replaces the control's whole text, and the same string is then shown in a message. The
// lines are not escaped, so for "a<b" the body row reads "a<b<br>" followed by CR LF.
void MemoToHtml(TMemo *Memo)
{
    const QString page = HtmlPage(Memo->Text());
    Memo->SetText(page);
    Dialogs().ShowMessage(page);
}
