/*
 * Drives the main window's editor with real key presses and direct menu handler calls. It checks
 * that command shortcuts open dialogs or move the selection without typing control characters. It
 * also checks that each shortcut obeys the Edit menu's enabled flags, and that those flags only
 * change when the Edit menu is opened. The fixture gives each test a visible, focused editor with
 * word wrap off and an empty last find text.
 */
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "search/FindDialog.h"

namespace {

class TEditorKeysTest : public TFormTest {
protected:
    void SetUp() override
    {
        TFormTest::SetUp();
        // Word wrap is switched off first because Go To and the Go To menu item are disabled under
        // word wrap.
        TurnWordWrapOff();
        // The last find text is shared by the Find dialog and Find Next, so it is cleared to keep
        // one test's search from leaking into the next.
        LastFindText.clear();
        // The window is shown and focused so that key clicks reach the editor as they would for a
        // user.
        Form->show();
        Form->activateWindow();
        Form->Memo1->setFocus();
    }

    void SetDocument(const QString &text, int selStart, int selLength = 0)
    {
        Form->Memo1->SetText(text);
        // SetSel takes a start and an end, so the length is added to the start.
        Form->Memo1->SetSel(selStart, selStart + selLength);
    }

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Form->Memo1, key, modifiers);
    }

    // Opening the Edit menu is what recomputes the enabled flags that the shortcuts later obey.
    void OpenEditMenu() { Form->mni_Edit->Click(); }
};

TEST_F(TEditorKeysTest, CommandKeysPutNoControlCharacterIntoTheDocument)
{
    SetDocument(QStringLiteral("abc"), 1, 1);
    // Ctrl+F with "b" selected opens the Find dialog with the selection as its text.
    Press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(Form->FindDialog1->Window()->isVisible());
    EXPECT_EQ(Form->FindDialog1->FindText(), QStringLiteral("b"));
    Form->FindDialog1->Window()->close();

    Form->Memo1->setFocus();
    Dialogs.InputAnswers.push_back([](const QString &) { return QStringLiteral("1"); });
    Press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(Dialogs.CallsOf(QStringLiteral("InputBox")).size(), 1u);
    EXPECT_EQ(Form->Memo1->SelStart(), 0);

    // Ctrl+A selects all three characters, and the text is still "abc", so no shortcut inserted a
    // character.
    Press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Form->Memo1->SelLength(), 3);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("abc"));
}

TEST_F(TEditorKeysTest, CtrlHOpensReplaceAndOtherShiftStatesDoNothingOfTheirOwn)
{
    SetDocument(QStringLiteral("abc"), 3);
    // Ctrl+Shift+F and Ctrl+Shift+A are not the Find and Select All shortcuts: no dialog opens and
    // the caret stays put.
    Press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    Press(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(Form->FindDialog1->Window()->isVisible());
    EXPECT_EQ(Form->Memo1->SelLength(), 0);
    Press(Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(Form->ReplaceDialog1->Window()->isVisible());
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("abc"));
}

TEST_F(TEditorKeysTest, CtrlGDoesNothingUnderWordWrap)
{
    SetDocument(QStringLiteral("a\r\nb"), 3);
    Form->Memo1->SetWordWrap(true);
    // With word wrap on, Ctrl+G shows no input box and leaves the caret at 3.
    Press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(Dialogs.Calls.empty());
    EXPECT_EQ(Form->Memo1->SelStart(), 3);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("a\r\nb"));
}

TEST_F(TEditorKeysTest, F3ObeysTheFlagLastComputedWhenTheEditMenuOpened)
{
    SetDocument(QStringLiteral("abab"), 0);
    // Enabled from the start: Find Next runs with the empty last find text.
    Press(Qt::Key_F3);
    ASSERT_EQ(Dialogs.CallsOf(QStringLiteral("MessageBox")).size(), 1u);
    EXPECT_EQ(Dialogs.Calls[0].Owner, Form.get());

    OpenEditMenu();
    // Opened with no last find text, the menu disables Find Next. F3 stays disabled even after the
    // dialog search below sets the text to "b".
    EXPECT_FALSE(Form->mni_FindNext->Enabled());
    Form->FindDialog1->SetFindText(QStringLiteral("b"));
    Form->FindDialog1->OnFind(Form->FindDialog1);
    EXPECT_EQ(Form->Memo1->SelStart(), 1);
    Press(Qt::Key_F3);
    EXPECT_EQ(Form->Memo1->SelStart(), 1);

    OpenEditMenu();
    // Reopening the menu enables Find Next. Shift+F3 still repeats the search and finds the "b" at
    // 3, and no second box appears.
    Press(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(Form->Memo1->SelStart(), 3);
    EXPECT_EQ(Form->Memo1->SelLength(), 1);
    EXPECT_EQ(Dialogs.Calls.size(), 1u);
}

TEST_F(TEditorKeysTest, CtrlFDoesNothingAfterTheMenuWasOpenedOnAnEmptyDocument)
{
    // An empty document disables Find when the menu opens, so Ctrl+F does nothing.
    OpenEditMenu();
    Press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(Form->FindDialog1->Window()->isVisible());
}

TEST_F(TEditorKeysTest, BackspaceStillDeletes)
{
    SetDocument(QStringLiteral("abc"), 3);
    Press(Qt::Key_Backspace);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("ab"));
}

TEST_F(TEditorKeysTest, EditMenuStateFollowsTheDocument)
{
    struct TState {
        bool Find, FindNext, Replace, GoTo, Undo, Cut, Copy, Paste, Delete;
        bool operator==(const TState &) const = default;
    };
    auto state = [this] {
        return TState{Form->mni_Find->Enabled(),   Form->mni_FindNext->Enabled(), Form->mni_Replace->Enabled(),
                      Form->mni_GoTo->Enabled(),   Form->mni_Undo->Enabled(),     Form->mni_Cut->Enabled(),
                      Form->mni_Copy->Enabled(),   Form->mni_Paste->Enabled(),    Form->mni_Delete->Enabled()};
    };
    QApplication::clipboard()->clear();
    // Empty document, empty clipboard, unmodified: only Go To stays enabled.
    SetDocument(QString(), 0);
    Form->Memo1->SetModified(false);
    OpenEditMenu();
    EXPECT_TRUE((state() == TState{false, false, false, true, false, false, false, false, false}));

    QApplication::clipboard()->setText(QStringLiteral("x"));
    SetDocument(QStringLiteral("ab"), 0);
    OpenEditMenu();
    // Text and a clipboard enable Find, Replace, Undo, Paste and Delete. Find Next stays off with
    // no last find text, and Cut and Copy stay off with only a caret.
    EXPECT_TRUE((state() == TState{true, false, true, true, true, false, false, true, true}));

    LastFindText = QStringLiteral("a");
    Form->Memo1->SetSel(0, 1);
    Form->Memo1->SetModified(false);
    Form->Memo1->SetWordWrap(true);
    OpenEditMenu();
    // With a selection, a last find text and word wrap on, Go To turns off. Undo also turns off
    // once the document is unmodified.
    EXPECT_TRUE((state() == TState{true, true, true, false, false, true, true, true, true}));
    EXPECT_TRUE(Form->mni_SelectAll->Enabled());
    EXPECT_TRUE(Form->mni_DateTime->Enabled());
}

TEST_F(TEditorKeysTest, EditingCommandsActOnTheEditControl)
{
    SetDocument(QStringLiteral("abc"), 1);
    // Delete with only a caret removes nothing. With "b" selected, it removes the selection.
    Form->mni_DeleteClick(Form->mni_Delete);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("abc"));
    Form->Memo1->SetSel(1, 2);
    Form->mni_DeleteClick(Form->mni_Delete);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("ac"));
    Form->mni_UndoClick(Form->mni_Undo);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("abc"));

    Form->Memo1->SetSel(0, 1);
    Form->mni_CutClick(Form->mni_Cut);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("bc"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a"));
    Form->Memo1->SetSel(0, 1);
    Form->mni_CopyClick(Form->mni_Copy);
    Form->Memo1->SetSelStart(2);
    // Copy takes "b", and pasting at the end gives "bcb".
    Form->mni_PasteClick(Form->mni_Paste);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("bcb"));
    Form->mni_SelectAllClick(Form->mni_SelectAll);
    EXPECT_EQ(Form->Memo1->SelStart(), 0);
    EXPECT_EQ(Form->Memo1->SelLength(), 3);
}

} // namespace
