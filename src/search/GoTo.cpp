/*
 * Moves the caret to a line typed into an input box, and writes the caret's one-based line and
 * column to the status bar.
 */
#include "app/Scrivane.h"
#include "platform/widgets/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Translations.h"

namespace {

// The string table's texts.
const QString LineWord = QStringLiteral("行");
const QString ColumnWord = QStringLiteral("列");
const QString GoToCaption = QStringLiteral("转到指定行");
const QString GoToPrompt = QStringLiteral("行号(&L):");

} // namespace

void TScrivaneForm::mni_GoToClick(TObject *)
{
    GoToLine(Memo1);
}

void TScrivaneForm::GoToLine(TMemo *Memo)
{
    const int caretLine = Memo->CaretPos().y();
    const QString answer = Dialogs().InputBox(GoToCaption, GoToPrompt, QString::number(caretLine + 1));
    // Converting to 64 bits first keeps the minus one from overflowing an int.
    const qint64 target = qint64(StrToInt(answer)) - 1;
    if (target >= 1 && target <= Memo->Lines.Count()) {
        // The target line starts after the line break of the line before it.
        const int previousLine = Memo->LineIndex(int(target) - 1);
        Memo->SetSelStart(previousLine + Memo->LineLength(previousLine) + 2);
    } else if (target == 0) {
        Memo->SetSelStart(0);
    } else {
        Dialogs().MessageBox(this, QStringLiteral("行数超出了总行数"), QStringLiteral("Scrivane - 跳行"), MB_OK);
        Memo->SetSelStart(0);
    }
}

void TScrivaneForm::act_SetCaretPosExecute(TObject *)
{
    const QPoint caret = Memo1->CaretPos();
    const QString line = QString::number(caret.y() + 1);
    const QString column = QString::number(caret.x() + 1);
    // Both layouts use the same words from the string table; only their order differs.
    const QString text =
        IsChineseInterface()
            ? QStringLiteral("  %1 %2 %3,%4 %5 %6 ").arg(LineWord, line, ColumnWord, LineWord, column, ColumnWord)
            : QStringLiteral("  %1 %2 ,%3 %4 ").arg(LineWord, line, ColumnWord, column);
    StatusBar1->SetPanelText(1, text);
}
