/*
 * Drives the Go To menu command and the status-bar caret readout of the main form through a test
 * fixture. The fixture switches word wrap off after the base setup. Each test sets the memo's text
 * and selection and queues a function on Dialogs.InputAnswers that answers the input prompt. It
 * then triggers the command and reads the selection, the Dialogs calls recorded by the stub, or
 * panel 1 of the status bar. Offsets are in UTF-16 code units, and each CR LF counts as two.
 */
#include <QTest>
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "platform/Dispatch.h"

namespace {

class TGoToTest : public TFormTest {
protected:
    void SetUp() override
    {
        TFormTest::SetUp();
        TurnWordWrapOff();
    }

    // Runs Go To as the menu does, answering the prompt with answer.
    void GoTo(const QString &answer)
    {
        // The queued function ignores the default text the prompt offers and returns answer. The
        // menu click runs inside RunGuarded.
        Dialogs.InputAnswers.push_back([answer](const QString &) { return answer; });
        RunGuarded([this] { Form->mni_GoTo->Click(); });
    }

    QString CaretText() const { return Form->StatusBar1->Panels()[1].Text; }
};

TEST_F(TGoToTest, MovesToTheStartOfTheLineOrReportsItOutOfRange)
{
    struct TCase {
        const char16_t *Text;
        const char *Answer;
        int Caret;
        bool OutOfRange;
    } cases[] = {
        {u"", "1", 0, false},
        {u"", "2", 0, true},
        {u"a\r\nb", "1", 0, false},
        {u"a\r\nb", "2", 3, false},
        {u"a\r\nb", "3", 4, false},
        {u"a\r\nb", "4", 0, true},
        {u"a\r\nb\r\n", "3", 6, false},
        {u"a\r\nb\r\n", "4", 0, true},
        {u"a\r\nb", "0", 0, true},
        {u"a\r\nb", "-5", 0, true},
        {u"a\r\nb", "-2147483648", 0, true},
        {u"ab\r\n\r\nc中\U0001F600d\r\nxyz", "4", 13, false},
    };
    for (const TCase &c : cases) {
        Dialogs.Calls.clear();
        const QString text = QString::fromUtf16(c.Text);
        Form->Memo1->SetText(text);
        // Anchor at the end and caret at 1 make a non-empty selection, so the length check below
        // shows that Go To collapses it.
        Form->Memo1->SetSel(int(text.size()), 1);
        GoTo(QString::fromLatin1(c.Answer));
        EXPECT_EQ(Form->Memo1->SelStart(), c.Caret) << c.Answer;
        EXPECT_EQ(Form->Memo1->SelLength(), 0);
        const auto boxes = Dialogs.CallsOf(QStringLiteral("MessageBox"));
        // The calls are cleared for each case, so one box means this answer alone raised it.
        ASSERT_EQ(boxes.size(), c.OutOfRange ? 1u : 0u) << c.Answer;
        if (c.OutOfRange) {
            EXPECT_EQ(boxes[0].Text, QStringLiteral("行数超出了总行数"));
            EXPECT_EQ(boxes[0].Caption, QStringLiteral("Scrivane - 跳行"));
            EXPECT_EQ(boxes[0].Flags, unsigned(MB_OK));
            EXPECT_EQ(boxes[0].Owner, Form.get());
        }
    }
}

TEST_F(TGoToTest, PromptOffersTheCaretLineAndCancelGoesToItsStart)
{
    Form->Memo1->SetText(QStringLiteral("ab\r\ncd\r\nef"));
    Form->Memo1->SetSel(9, 5);
    Dialogs.InputAnswers.push_back([](const QString &defaultText) { return defaultText; });
    Form->mni_GoToClick(Form->mni_GoTo);
    const auto prompts = Dialogs.CallsOf(QStringLiteral("InputBox"));
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].Caption, QStringLiteral("转到指定行"));
    EXPECT_EQ(prompts[0].Text, QStringLiteral("行号(&L):"));
    EXPECT_EQ(prompts[0].Extra, QStringLiteral("2"));
    EXPECT_EQ(Form->Memo1->SelStart(), 4);
    EXPECT_EQ(Form->Memo1->SelLength(), 0);
}

TEST_F(TGoToTest, ANumberThatDoesNotConvertShowsTheErrorAndMovesNothing)
{
    for (const char *answer : {"x", ""}) {
        Dialogs.Calls.clear();
        Form->Memo1->SetText(QStringLiteral("ab\r\ncd"));
        Form->Memo1->SetSel(1, 5);
        GoTo(QString::fromLatin1(answer));
        const auto boxes = Dialogs.CallsOf(QStringLiteral("MessageBox"));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(answer)));
        // Only the icon bits of the MB_ flags, mask 0xF0, are checked.
        EXPECT_EQ(boxes[0].Flags & 0xF0, unsigned(MB_ICONERROR));
        // SetSel(1, 5) made start 1 and length 4, and a failed conversion leaves both as they
        // were.
        EXPECT_EQ(Form->Memo1->SelStart(), 1);
        EXPECT_EQ(Form->Memo1->SelLength(), 4);
    }
}

TEST_F(TGoToTest, CaretTextShowsTheSelectionStartInTheInterfaceLanguage)
{
    Form->Memo1->SetText(QStringLiteral("a\r\nb\r\nabcdefg"));
    {
        TScopedLanguage language("zh_CN.UTF-8");
        Form->act_SetCaretPosExecute(Form.get());
        EXPECT_EQ(CaretText(), QStringLiteral("  行 1 列,行 1 列 "));
        Form->Memo1->SetSel(10, 12);
        Form->act_SetCaretPosExecute(Form.get());
        EXPECT_EQ(CaretText(), QStringLiteral("  行 3 列,行 5 列 "));
    }
    TScopedLanguage language("en_US.UTF-8");
    // Both orders of anchor and caret give the same text, so the readout uses the lower end of the
    // selection.
    for (auto [anchor, caret] : {std::pair{10, 12}, std::pair{12, 10}}) {
        Form->Memo1->SetSel(anchor, caret);
        Form->act_SetCaretPosExecute(Form.get());
        EXPECT_EQ(CaretText(), QStringLiteral("  行 3 ,列 5 "));
    }
}

TEST_F(TGoToTest, CaretTextChangesOnlyWhenAKeyOrButtonIsReleased)
{
    TScopedLanguage language("en_US.UTF-8");
    Form->show();
    Form->Memo1->setFocus();
    Form->Memo1->SetText(QStringLiteral("ab\r\ncd"));
    Form->act_SetCaretPosExecute(Form.get());
    const QString before = CaretText();
    Dialogs.InputAnswers.push_back([](const QString &) { return QStringLiteral("2"); });
    Form->mni_GoToClick(Form->mni_GoTo);
    Form->Memo1->SetSel(5, 6);
    // Neither Go To nor SetSel refreshes the readout by itself, so it still shows the earlier
    // text.
    EXPECT_EQ(CaretText(), before);
    QTest::keyRelease(Form->Memo1, Qt::Key_Shift);
    EXPECT_EQ(CaretText(), QStringLiteral("  行 2 ,列 2 "));
    Form->Memo1->SetSelStart(0);
    QTest::mouseRelease(Form->Memo1->viewport(), Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(CaretText(), QStringLiteral("  行 1 ,列 1 "));
}

} // namespace
