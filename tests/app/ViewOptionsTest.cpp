// Word wrap, status bar, always-on-top and the font, and how the two
// switches from the settings are applied at start.
#include <gtest/gtest.h>
#include <ostream>

#include "ShellTest.h"

namespace {

using ViewOptionsTest = TShellTest;

// A snapshot of the view flags, compared as a whole through the defaulted ==, so one mismatch
// shows every flag.
struct TViewState {
    bool Wrap;          // also: vertical scroll bar only
    bool GoToEnabled;
    bool BarItemEnabled;
    bool BarItemChecked;
    bool BarShown;
    bool Wanted;        // StatusBarWanted
    bool operator==(const TViewState &) const = default;
};

// Lets gtest print a mismatching state as named flags instead of raw bytes.
std::ostream &operator<<(std::ostream &out, const TViewState &s)
{
    return out << "wrap " << s.Wrap << ", go to " << s.GoToEnabled << ", bar item enabled " << s.BarItemEnabled
               << " checked " << s.BarItemChecked << ", bar shown " << s.BarShown << ", wanted " << s.Wanted;
}

TViewState ViewStateOf(const TScrivaneForm &form)
{
    // The scroll bars and the menu tick must follow word wrap in every state, so they are checked
    // here rather than stored in the snapshot.
    const bool wrap = form.Memo1->WordWrap();
    EXPECT_EQ(form.Memo1->ScrollBars(), wrap ? ssVertical : ssBoth);
    EXPECT_EQ(form.mni_WordWrap->Checked(), wrap);
    return {wrap,
            form.mni_GoTo->Enabled(),
            form.mni_StatusBar->Enabled(),
            form.mni_StatusBar->Checked(),
            !form.StatusBar1->isHidden(),
            StatusBarWanted};
}

// With wrap on, Go To and the status bar item are disabled and the bar is hidden; WrapOnBarWanted
// differs only in remembering the bar for when wrap is turned off.
const TViewState WrapOn = {true, false, false, false, false, false};
const TViewState WrapOnBarWanted = {true, false, false, false, false, true};
const TViewState WrapOffBarShown = {false, true, true, true, true, true};
const TViewState WrapOffBarHidden = {false, true, true, false, false, false};

// The status bar value fills %1 and the wrap value %2, the reverse of the parameter order.
QByteArray Switches(bool wordWrap, bool statusBar)
{
    return QStringLiteral("[Other]\r\nStatueBarChecked=%1\r\nWordWrapChecked=%2\r\n")
        .arg(int(statusBar))
        .arg(int(wordWrap))
        .toUtf8();
}

// "No file" gives wrap on, and with wrap on a stored wish for the bar is not kept.
TEST_F(ViewOptionsTest, StartUpAppliesTheStoredSwitches)
{
    const struct {
        const char *What;
        QByteArray Settings; // null: no file
        TViewState Expected;
    } cases[] = {
        {"no file", QByteArray(), WrapOn},
        {"wrap off, bar on", Switches(false, true), WrapOffBarShown},
        {"wrap off, bar off", Switches(false, false), WrapOffBarHidden},
        {"wrap on, bar on: the wish for the bar is dropped", Switches(true, true), WrapOn},
        {"wrap on, bar off", Switches(true, false), WrapOn},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        // Each case starts a new form from its own file; a null value removes the file.
        RestartWithSettings(c.Settings);
        EXPECT_EQ(ViewStateOf(*Form), c.Expected);
    }
}

TEST_F(ViewOptionsTest, SwitchesFollowTheWordWrapTable)
{
    using TStep = TMenuItem *TScrivaneForm::*;
    const TStep wrap = &TScrivaneForm::mni_WordWrap;
    const TStep bar = &TScrivaneForm::mni_StatusBar;
    const struct {
        const char *What;
        QByteArray Settings; // null: no file
        std::vector<std::pair<TStep, TViewState>> Steps;
    } cases[] = {
        {"bar shown, wrap on and off again", Switches(false, true),
         {{wrap, WrapOnBarWanted}, {wrap, WrapOffBarShown}}},
        {"bar hidden by the user, wrap on and off", Switches(false, true),
         {{bar, WrapOffBarHidden}, {wrap, WrapOn}, {wrap, WrapOffBarHidden}}},
        {"first run: wrap off keeps the bar hidden until it is turned on", QByteArray(),
         {{wrap, WrapOffBarHidden}, {bar, WrapOffBarShown}, {bar, WrapOffBarHidden}}},
        {"the greyed bar item does nothing", Switches(true, false), {{bar, WrapOn}, {wrap, WrapOffBarHidden}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        RestartWithSettings(c.Settings);
        for (const auto &[item, expected] : c.Steps) {
            (Form.get()->*item)->Click();
            EXPECT_EQ(ViewStateOf(*Form), expected) << (Form.get()->*item)->objectName().toStdString();
        }
    }
}

TEST_F(ViewOptionsTest, TogglingWordWrapKeepsTextModifiedFlagSelectionAndUndo)
{
    Form->Memo1->SetText(QStringLiteral("one two three\r\nfour"));
    Form->Memo1->SetModified(false);
    Form->Memo1->SetSel(0, 0);
    // Inserting "zero " as an undoable edit lets the final Undo prove the undo history survived
    // the toggles.
    Form->Memo1->ReplaceSel(QStringLiteral("zero "), true);
    // Selects "one", at offset 5 with length 3, after the insertion.
    Form->Memo1->SetSel(5, 8);
    for (int i = 0; i < 2; ++i) {
        Form->mni_WordWrap->Click();
        EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("zero one two three\r\nfour"));
        EXPECT_TRUE(Form->Memo1->Modified());
        EXPECT_EQ(Form->Memo1->SelStart(), 5);
        EXPECT_EQ(Form->Memo1->SelLength(), 3);
    }
    // Undo still removes the insertion after two wrap toggles.
    Form->Memo1->Undo();
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("one two three\r\nfour"));
}

TEST_F(ViewOptionsTest, AlwaysOnTopKeepsPlacementAndDocumentThroughOtherSwitches)
{
    Form->Memo1->SetText(QStringLiteral("kept"));
    Form->show();
    Form->SetLeft(50);
    Form->SetTop(60);
    const QRect frame = Form->frameGeometry();
    // Always on top sets both the form style and Qt's stay-on-top flag; the window must stay
    // visible and in place through the other switches.
    Form->mni_SetTopMoset->Click();
    EXPECT_EQ(Form->FormStyle(), fsStayOnTop);
    EXPECT_TRUE(Form->windowFlags() & Qt::WindowStaysOnTopHint);
    for (int i = 0; i < 3; ++i) {
        Form->mni_WordWrap->Click();
        Form->mni_StatusBar->Click();
    }
    EXPECT_EQ(Form->FormStyle(), fsStayOnTop);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->frameGeometry(), frame);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("kept"));
    Form->mni_SetTopMoset->Click();
    EXPECT_EQ(Form->FormStyle(), fsNormal);
    EXPECT_FALSE(Form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Form->frameGeometry(), frame);

    // Always on top is not kept across a restart.
    Restart();
    EXPECT_EQ(Form->FormStyle(), fsNormal);
    EXPECT_FALSE(Form->mni_SetTopMoset->Checked());
}

TEST_F(ViewOptionsTest, TheFontDialogStartsFromTheEditorsFontAndCancelChangesNothing)
{
    TFont offered;
    // The first answer records the font offered, changes it and returns false as a cancel; the
    // second returns true and applies its changes.
    Dialogs.FontAnswers = {[&](TFont &font) {
                               offered = font;
                               font.Name = QStringLiteral("Courier New");
                               return false;
                           },
                           [](TFont &font) {
                               font.Name = QStringLiteral("Courier New");
                               font.Size = 16;
                               font.Bold = true;
                               return true;
                           }};
    const TFont before = Form->Memo1->Font();
    Form->mni_Font->Click();
    EXPECT_EQ(offered, before);
    EXPECT_EQ(Form->Memo1->Font(), before);
    Form->mni_Font->Click();
    EXPECT_EQ(Form->Memo1->Font().Name, QStringLiteral("Courier New"));
    EXPECT_EQ(Form->Memo1->Font().Size, 16);
    EXPECT_TRUE(Form->Memo1->Font().Bold);
    EXPECT_EQ(Dialogs.CallsOf("Font").size(), 2u);
    // The form is the owner of the dialog.
    EXPECT_EQ(Dialogs.CallsOf("Font")[0].Owner, Form.get());
}

} // namespace
