/*
 * Exercises the Find and Replace dialogs against the main window's editor. The tests set a
 * dialog's text and options and then fire its OnFind or OnReplace handler as its buttons would.
 * They check the resulting selection and text, the not-found box and its owner, and which searches
 * update the shared last find text that Find Next repeats. Other tests drive the real widgets with
 * keys and clicks, check dialog placement and presetting, the conversion of line breaks to CR LF,
 * and the labels in each interface language.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "search/FindDialog.h"

namespace {

class TFindReplaceTest : public TFormTest {
protected:
    void SetUp() override
    {
        TFormTest::SetUp();
        // The shared last find text is cleared so that Find Next and the remembered-text checks
        // start empty in each test.
        LastFindText.clear();
    }

    void SetDocument(const QString &text, int selStart, int selLength = 0)
    {
        Form->Memo1->SetText(text);
        Form->Memo1->SetSel(selStart, selStart + selLength);
    }

    void ExpectSelection(int start, int length)
    {
        EXPECT_EQ(Form->Memo1->SelStart(), start);
        EXPECT_EQ(Form->Memo1->SelLength(), length);
    }

    // The not-found message quotes the search text and uses the program's caption, an information
    // icon and one OK button. Its owner is the window that searched: a dialog, or the main window
    // for Find Next.
    void ExpectNotFound(const QString &shownText, QWidget *owner)
    {
        const auto boxes = Dialogs.CallsOf(QStringLiteral("MessageBox"));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, QStringLiteral("找不到\"") + shownText + QStringLiteral("\""));
        EXPECT_EQ(boxes[0].Caption, QStringLiteral("Scrivane"));
        EXPECT_EQ(boxes[0].Flags, unsigned(MB_ICONINFORMATION | MB_OK));
        EXPECT_EQ(boxes[0].Owner, owner);
    }

    void Find(const QString &text, TFindOptions options)
    {
        Form->FindDialog1->SetFindText(text);
        // frFindNext is always added because that is the kind the Find Next button reports. Only
        // the direction and matching flags come from the caller.
        Form->FindDialog1->SetOptions(options | frFindNext);
        Form->FindDialog1->OnFind(Form->FindDialog1);
    }

    void Replace(const QString &find, const QString &replace, TFindOptions options)
    {
        Form->ReplaceDialog1->SetFindText(find);
        Form->ReplaceDialog1->SetReplaceText(replace);
        // Options are passed unchanged, so each caller picks frReplace or frReplaceAll itself.
        Form->ReplaceDialog1->SetOptions(options);
        Form->ReplaceDialog1->OnReplace(Form->ReplaceDialog1);
    }
};

TEST_F(TFindReplaceTest, FindFromTheDialogRemembersTheTextAndSelectsTheMatch)
{
    SetDocument(QStringLiteral("one two one"), 0);
    Find(QStringLiteral("one"), frDown);
    ExpectSelection(0, 3);
    // The second search starts after the selected match, so it reaches the "one" at 8 rather than
    // finding 0 again.
    Find(QStringLiteral("one"), frDown);
    ExpectSelection(8, 3);
    EXPECT_EQ(LastFindText, QStringLiteral("one"));
    EXPECT_TRUE(Dialogs.Calls.empty());
}

TEST_F(TFindReplaceTest, FailedFindIsReportedOwnedByTheDialogThatSearched)
{
    SetDocument(QStringLiteral("abc"), 1, 1);
    Find(QStringLiteral("zz"), frDown);
    // A failed search keeps the selection but still stores "zz" as the last find text.
    ExpectNotFound(QStringLiteral("zz"), Form->FindDialog1->Window());
    EXPECT_EQ(LastFindText, QStringLiteral("zz"));
    ExpectSelection(1, 1);

    Dialogs.Calls.clear();
    Form->ReplaceDialog1->SetFindText(QStringLiteral("yy"));
    // Searches from the Replace dialog never touch the last find text, which stays "zz".
    Form->ReplaceDialog1->OnFind(Form->ReplaceDialog1);
    ExpectNotFound(QStringLiteral("yy"), Form->ReplaceDialog1->Window());
    EXPECT_EQ(LastFindText, QStringLiteral("zz"));
    ExpectSelection(1, 1);
}

TEST_F(TFindReplaceTest, FindNextBeforeAnySearchReportsEmptyQuotesOwnedByTheWindow)
{
    SetDocument(QStringLiteral("abc"), 0);
    Form->mni_FindNextClick(Form->mni_FindNext);
    ExpectNotFound(QString(), Form.get());
}

TEST_F(TFindReplaceTest, FindNextRepeatsTheFindDialogSearchUpwardAfterClosing)
{
    SetDocument(QStringLiteral("ab ab ab"), 8);
    Form->mni_FindClick(Form->mni_Find);
    // Options without frDown search upward from the caret at 8, finding the "ab" at 6.
    Find(QStringLiteral("ab"), 0);
    ExpectSelection(6, 2);
    Form->FindDialog1->Window()->close();
    // Find Next after closing repeats the upward search from 6 and selects 3.
    Form->mni_FindNextClick(Form->mni_FindNext);
    ExpectSelection(3, 2);
    Form->ReplaceDialog1->SetFindText(QStringLiteral("a"));
    // The Replace dialog searches down from the end of the selection at 5, finding the "a" at 6.
    // Find Next then repeats the Find dialog's upward "ab", not this "a".
    Form->ReplaceDialog1->OnFind(Form->ReplaceDialog1);
    ExpectSelection(6, 1);
    Form->mni_FindNextClick(Form->mni_FindNext);
    ExpectSelection(3, 2);
    EXPECT_EQ(LastFindText, QStringLiteral("ab"));
    EXPECT_TRUE(Dialogs.Calls.empty());
}

TEST_F(TFindReplaceTest, ReplaceSkipsADifferentlyCasedOccurrenceThenReplacesTheNext)
{
    SetDocument(QStringLiteral("Cat cat"), 0, 3);
    // The selected "Cat" differs in case from "cat", so it is left as it is and the search selects
    // the "cat" at 4.
    Replace(QStringLiteral("cat"), QStringLiteral("dog"), frDown | frReplace);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("Cat cat"));
    ExpectSelection(4, 3);
    // The selection now equals "cat", so it becomes "dog". The caret then sits at 7, no other
    // match remains, and the box reports it.
    Replace(QStringLiteral("cat"), QStringLiteral("dog"), frDown | frReplace);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("Cat dog"));
    ExpectSelection(7, 0);
    ExpectNotFound(QStringLiteral("cat"), Form->ReplaceDialog1->Window());
    EXPECT_TRUE(LastFindText.isEmpty());
}

TEST_F(TFindReplaceTest, ReplaceWithACaretOnlySelectsFirstAndReplacesOnTheNextClick)
{
    SetDocument(QStringLiteral("cats cat"), 0);
    // With only a caret, the first click just selects the whole-word match at 5, skipping "cats".
    Replace(QStringLiteral("cat"), QStringLiteral("dog"), frDown | frReplace | frWholeWord);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("cats cat"));
    ExpectSelection(5, 3);
    Replace(QStringLiteral("cat"), QStringLiteral("dog"), frDown | frReplace | frWholeWord);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("cats dog"));
    // A selection equal to the find text is replaced even inside a word.
    Dialogs.Calls.clear();
    Form->Memo1->SetSel(0, 3);
    // Whole Word does not stop the replacement of a selection equal to the find text, even inside
    // "cats".
    Replace(QStringLiteral("cat"), QStringLiteral("dog"), frDown | frReplace | frWholeWord);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("dogs dog"));
    ExpectNotFound(QStringLiteral("cat"), Form->ReplaceDialog1->Window());
}

TEST_F(TFindReplaceTest, ReplaceAllReplacesFromTheStartWithoutAMessage)
{
    struct TCase {
        const char16_t *Text, *Find, *Replace;
        TFindOptions Options;
        const char16_t *Result;
        int SelStart, SelLength;
    } cases[] = {
        {u"aaa", u"a", u"aa", 0, u"aaaaaa", 6, 0},
        {u"a cat. cat", u"cat", u"dog", 0, u"a dog. dog", 10, 0},
        {u"Cat cat CAT", u"cat", u"dog", 0, u"Cat dog CAT", 8, 3},
        {u"abc", u"x", u"y", 0, u"abc", 0, 0},
        {u"", u"x", u"y", 0, u"", 0, 0},
    };
    for (const TCase &c : cases) {
        Dialogs.Calls.clear();
        const QString text = QString::fromUtf16(c.Text);
        // The caret starts at the end of each document, so every replacement shows that Replace
        // All starts from the beginning.
        SetDocument(text, int(text.size()));
        Replace(QString::fromUtf16(c.Find), QString::fromUtf16(c.Replace), frDown | frReplaceAll | c.Options);
        EXPECT_EQ(Form->Memo1->Text(), QString::fromUtf16(c.Result));
        // The expected selection is where the last step leaves it: the end of the final "dog" at
        // 10, the unreplaced "CAT" at 8 in the third case, or offset 0 when nothing matched.
        ExpectSelection(c.SelStart, c.SelLength);
        EXPECT_TRUE(Dialogs.Calls.empty());
    }
}

TEST_F(TFindReplaceTest, ShowingADialogPlacesItAndPresetsTheSelection)
{
    Form->show();
    Form->move(40, 60);
    SetDocument(QStringLiteral("abc ") + QString(300, u'x'), 1, 2);
    Form->mni_FindClick(Form->mni_Find);
    QWidget *window = Form->FindDialog1->Window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->parentWidget(), Form.get());
    // Each dialog is placed 100 pixels right of and 150 below the main window's corner, and its
    // text is preset from the selection "bc".
    EXPECT_EQ(Form->FindDialog1->Left(), Form->Left() + 100);
    EXPECT_EQ(Form->FindDialog1->Top(), Form->Top() + 150);
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(Form->Left() + 100, Form->Top() + 150));
    EXPECT_EQ(Form->FindDialog1->FindText(), QStringLiteral("bc"));

    // Opening it again while open moves the same window; the text is cut.
    Form->move(80, 90);
    Form->Memo1->SetSel(4, 304);
    Form->mni_FindClick(Form->mni_Find);
    EXPECT_EQ(Form->FindDialog1->Window(), window);
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(Form->Left() + 100, Form->Top() + 150));
    // A 300-character selection is cut to the first 255 characters, the field's maximum length.
    EXPECT_EQ(Form->FindDialog1->FindText(), QString(255, u'x'));

    // Choices persist after closing; the text follows the new selection.
    Form->FindDialog1->SetOptions(frMatchCase | frWholeWord);
    window->close();
    Form->Memo1->SetSelStart(0);
    Form->mni_FindClick(Form->mni_Find);
    EXPECT_TRUE(window->isVisible());
    // frDown was not among the set options, so the check shows that the options themselves, not
    // defaults, survive closing.
    EXPECT_EQ(Form->FindDialog1->Options() & (frDown | frMatchCase | frWholeWord), frMatchCase | frWholeWord);
    EXPECT_TRUE(Form->FindDialog1->FindText().isEmpty());

    Form->Memo1->SetSel(0, 3);
    Form->mni_ReplaceClick(Form->mni_Replace);
    EXPECT_TRUE(Form->ReplaceDialog1->Window()->isVisible());
    EXPECT_EQ(Form->ReplaceDialog1->FindText(), QStringLiteral("abc"));
}

// Returns the first push button whose caption matches exactly, mnemonic ampersand included, or
// null when none does.
QPushButton *ButtonOf(const TFindDialog &dialog, const QString &caption)
{
    for (QPushButton *button : dialog.Window()->findChildren<QPushButton *>())
        if (button->text() == caption)
            return button;
    return nullptr;
}

TEST_F(TFindReplaceTest, EnterAndTheButtonsReportTheirKind)
{
    Form->show();
    SetDocument(QStringLiteral("one one one"), 0);
    Form->mni_FindClick(Form->mni_Find);
    auto *edit = Form->FindDialog1->Window()->findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->maxLength(), 255);
    edit->setText(QStringLiteral("one"));
    // Return in the field acts as Find Next and reports frDown with frFindNext, searching down
    // from the caret.
    QTest::keyClick(edit, Qt::Key_Return);
    ExpectSelection(0, 3);
    EXPECT_EQ(Form->FindDialog1->Options(), frDown | frFindNext);
    EXPECT_EQ(LastFindText, QStringLiteral("one"));

    Form->mni_ReplaceClick(Form->mni_Replace);
    Form->ReplaceDialog1->SetFindText(QStringLiteral("one"));
    Form->ReplaceDialog1->SetReplaceText(QStringLiteral("1"));
    // The Replace dialog has no direction: it always reports frDown.
    Form->ReplaceDialog1->SetOptions(0);
    // The first "one" is already selected by the earlier search, so one Replace click replaces it
    // at once.
    QTest::mouseClick(ButtonOf(*Form->ReplaceDialog1, QStringLiteral("&Replace")), Qt::LeftButton);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("1 one one"));
    EXPECT_EQ(Form->ReplaceDialog1->Options(), frDown | frReplace);
    QTest::mouseClick(ButtonOf(*Form->ReplaceDialog1, QStringLiteral("Replace &All")), Qt::LeftButton);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("1 1 1"));
    EXPECT_EQ(Form->ReplaceDialog1->Options(), frDown | frReplaceAll);
    EXPECT_TRUE(Dialogs.Calls.empty());
}

TEST_F(TFindReplaceTest, EnterPressesTheFocusedButtonAndFindNextElsewhere)
{
    Form->show();
    SetDocument(QStringLiteral("one one one"), 0);
    Form->mni_ReplaceClick(Form->mni_Replace);
    Form->ReplaceDialog1->SetFindText(QStringLiteral("one"));
    Form->ReplaceDialog1->SetReplaceText(QStringLiteral("1"));
    QWidget *window = Form->ReplaceDialog1->Window();

    // On a check box Enter still means Find Next.
    auto *matchCase = window->findChildren<QCheckBox *>().constFirst();
    matchCase->setFocus();
    // Return on a check box reports Find Next, not Replace All, and selects the first "one" from
    // the caret at 0.
    QTest::keyClick(matchCase, Qt::Key_Return);
    EXPECT_EQ(Form->ReplaceDialog1->Options() & (frFindNext | frReplaceAll), unsigned(frFindNext));
    ExpectSelection(0, 3);

    QPushButton *replaceAll = ButtonOf(*Form->ReplaceDialog1, QStringLiteral("Replace &All"));
    replaceAll->setFocus();
    QTest::keyClick(replaceAll, Qt::Key_Return);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("1 1 1"));
    EXPECT_EQ(Form->ReplaceDialog1->Options(), frDown | frReplaceAll);

    QPushButton *cancel = ButtonOf(*Form->ReplaceDialog1, QStringLiteral("Cancel"));
    cancel->setFocus();
    // The keypad Enter on a focused Cancel closes the dialog.
    QTest::keyClick(cancel, Qt::Key_Enter);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(Dialogs.Calls.empty());
}

TEST_F(TFindReplaceTest, LineBreaksInTheFieldsAreTheDocumentsCrLf)
{
    SetDocument(QStringLiteral("ab\r\ncd ab\r\ncd"), 0);
    const auto fields = Form->ReplaceDialog1->Window()->findChildren<QLineEdit *>();
    ASSERT_EQ(fields.size(), 2);
    // Pasted text keeps the clipboard's line breaks in the fields: LF, or
    // CR alone.
    fields[0]->setText(QStringLiteral("ab\ncd"));
    fields[1]->setText(QStringLiteral("X\rY"));
    // Fields give back their text with each LF or lone CR turned into the document's CR LF.
    EXPECT_EQ(Form->ReplaceDialog1->FindText(), QStringLiteral("ab\r\ncd"));
    EXPECT_EQ(Form->ReplaceDialog1->ReplaceText(), QStringLiteral("X\r\nY"));
    Form->ReplaceDialog1->SetOptions(frReplaceAll);
    Form->ReplaceDialog1->OnReplace(Form->ReplaceDialog1);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("X\r\nY X\r\nY"));

    auto *findField = Form->FindDialog1->Window()->findChild<QLineEdit *>();
    findField->setText(QStringLiteral("Y X\nY"));
    Form->FindDialog1->SetOptions(frDown | frFindNext);
    Form->Memo1->SetSelStart(0);
    Form->FindDialog1->OnFind(Form->FindDialog1);
    // In "X\r\nY X\r\nY", the converted "Y X\r\nY" starts at 3 and spans six characters.
    ExpectSelection(3, 6);
    // The last find text keeps the converted CR LF form.
    EXPECT_EQ(LastFindText, QStringLiteral("Y X\r\nY"));
    EXPECT_TRUE(Dialogs.Calls.empty());
}

TEST(FindDialogLanguageTest, LabelsFollowTheInterfaceLanguage)
{
    QWidget owner;
    {
        // Labels are fixed when a dialog is built, so each dialog is created inside the scope of
        // its language.
        TScopedLanguage language("zh_CN.UTF-8");
        TReplaceDialog dialog(&owner);
        EXPECT_NE(ButtonOf(dialog, QStringLiteral("查找下一个(&F)")), nullptr);
        EXPECT_NE(ButtonOf(dialog, QStringLiteral("全部替换(&A)")), nullptr);
        EXPECT_EQ(dialog.Window()->windowTitle(), QStringLiteral("替换"));
    }
    {
        TScopedLanguage language("en_US.UTF-8");
        TFindDialog dialog(&owner);
        EXPECT_NE(ButtonOf(dialog, QStringLiteral("&Find Next")), nullptr);
        EXPECT_EQ(dialog.Window()->windowTitle(), QStringLiteral("Find"));
    }
}

} // namespace
