/*
 * Checks the form's Tools menu commands and Replace All on the main memo by clicking each menu
 * item, then reading back the memo text, its modified flag and the dialogs the fixture records.
 * Input boxes are answered by functions queued in Dialogs.InputAnswers, each given the box's
 * default text, and message boxes are read back through CallsOf. One test hooks the memo's grow,
 * move, change and built callbacks to check that the text handed out while a whole-text command
 * builds stays in place until a move is announced.
 */
#include "ChangeListener.h"
#include "Fixtures.h"
#include "ScriptedProgress.h"
#include "platform/Dispatch.h"
#include "search/Search.h"

namespace {

using ToolCommandsTest = TFormTest;

// An input answer that ignores the offered default and returns the typed string; std::bind_front
// supplies the typed text, and the dialog's default arrives as the second argument.
QString Answer(const QString &typed, const QString &)
{
    return typed;
}

TEST_F(ToolCommandsTest, EachToolsItemRunsItsTool)
{
    const std::tuple<TMenuItem *TScrivaneForm::*, const char16_t *, const char16_t *> cases[] = {
        {&TScrivaneForm::NoBank, u"a\r\n \r\nb", u"a\r\nb\r\n"},
        {&TScrivaneForm::NoSpace, u"a b\u3000c", u"abc"},
        {&TScrivaneForm::NoNumber, u"a1b2", u"ab"},
        {&TScrivaneForm::NoLetter, u"a1b2", u"12"},
        {&TScrivaneForm::upperCase, u"ab", u"AB"},
        {&TScrivaneForm::Lowercase, u"AB", u"ab"},
        {&TScrivaneForm::CombineOne, u"a\r\nb\r\n", u"ab"},
        {&TScrivaneForm::UpperFirstLatter, u"hello WORLD", u"Hello World\r\n"},
        {&TScrivaneForm::InsertNumber, u"a\r\nb", u"0    a\r\n1    b\r\n"},
    };
    for (const auto &[item, input, expected] : cases) {
        Form->Memo1->SetText(QString::fromUtf16(input));
        // RunGuarded must return true here, because the click ran to its end; the erroring and
        // cancelled runs below expect false.
        EXPECT_TRUE(RunGuarded([&] { (Form.get()->*item)->Click(); }));
        EXPECT_EQ(Form->Memo1->Text(), QString::fromUtf16(expected)) << (Form.get()->*item)->objectName().toStdString();
    }
}

// A command building a new whole text lends what it has built so far (the
// recovery record writes it meanwhile): those units must stay where they are,
// as they are, until the command says they move or its building ends, and
// begin the text placed. Every whole-text Tools command and Replace All, on
// a text told grown many times; a replacement longer than what it replaces
// outgrows the memory first set aside, so the text must say it moves; and
// commands cancelled part-way, whose text must not go before their end.
TEST_F(ToolCommandsTest, WhatAWholeTextCommandLendsStaysUntilItSaysItMoves)
{
    // The text has enough lines that building it is reported more than five times, which the loop
    // asserts. It mixes CJK, both cases, digits, U+3000 and blank lines, so every tool has
    // something to change.
    const QString large = NumberedLines(QStringLiteral("第%1行 some Text\u3000\r\n\r\n"), 3'500'000);
    TMemo &memo = *Form->Memo1;
    QStringView lent;
    QString lentUnits;
    int grown = 0;
    int moved = 0;
    // True when nothing is lent, or when the lent view still reads exactly the units copied at the
    // time it was lent.
    const auto stillLent = [&] { return lent.isNull() || lent == lentUnits; };
    // Unless OnTextMoving has cleared the lending, a growth must come from the same address as the
    // lent view. It must also begin with the units lent before, and it becomes the new lending.
    memo.OnTextGrown = [&](QStringView built) {
        ++grown;
        EXPECT_TRUE(lent.isNull() || built.utf16() == lent.utf16()) << "moved without saying so";
        EXPECT_TRUE(stillLent() && built.startsWith(lentUnits));
        lent = built;
        lentUnits = built.toString();
    };
    // Before a move, the old view must still be intact; clearing it lets the next growth start at
    // a new address.
    memo.OnTextMoving = [&] {
        ++moved;
        EXPECT_TRUE(stillLent());
        lent = {};
    };
    // A change made while still building must insert text that begins with what was lent; any
    // change ends the lending.
    const TChangeListener changes(memo, [&](qsizetype, qsizetype, QStringView inserted) {
        if (memo.BuildingText())
            EXPECT_TRUE(stillLent() && inserted.startsWith(lentUnits));
        lent = {};
        lentUnits.clear();
    });
    memo.OnTextBuilt = [&] {
        EXPECT_TRUE(stillLent());
        lent = {};
        lentUnits.clear();
    };
    const auto replaceAll = [&](const char *replacement) {
        return [&memo, replacement] {
            ReplaceAllInEdit(&memo, QStringLiteral("some"), QString::fromUtf8(replacement), frReplaceAll | frDown);
        };
    };
    // Runs the item under a scripted progress that cancels it part-way.
    const auto cancelled = [](TMenuItem *item) {
        return [item] {
            TScriptedProgress progress(20);
            item->Click();
        };
    };
    struct TCommand {
        const char *Name;
        std::function<void()> Run;
        bool Outgrows = false;
        bool Cancelled = false;
    };
    const auto click = [](TMenuItem *item) { return [item] { item->Click(); }; };
    // Only the longer replacement is marked Outgrows, because turning each "some" into "some
    // longer words" exceeds the memory first set aside. No other command may announce a move, and
    // the cancelled ones must leave the text as it was.
    const TCommand commands[] = {
        {"Replace All, longer", replaceAll("some longer words"), true},
        {"Replace All, shorter", replaceAll("s")},
        {"NoBank", click(Form->NoBank)},
        {"NoSpace", click(Form->NoSpace)},
        {"NoNumber", click(Form->NoNumber)},
        {"NoLetter", click(Form->NoLetter)},
        {"upperCase", click(Form->upperCase)},
        {"Lowercase", click(Form->Lowercase)},
        {"CombineOne", click(Form->CombineOne)},
        {"ReLine", click(Form->ReLine)},
        {"UpperFirstLatter", click(Form->UpperFirstLatter)},
        {"InsertNumber", click(Form->InsertNumber)},
        {"mni_InsertRightStr", click(Form->mni_InsertRightStr)},
        {"CombineOne, cancelled", cancelled(Form->CombineOne), false, true},
        {"NoSpace, cancelled", cancelled(Form->NoSpace), false, true},
    };
    for (const TCommand &command : commands) {
        memo.SetText(large);
        grown = moved = 0;
        // ReLine and mni_InsertRightStr take their default answers here, so they run with 8
        // characters per line and the default suffix.
        Dialogs.InputAnswers = {[](const QString &defaultText) { return defaultText; }};
        ASSERT_EQ(RunGuarded(command.Run), !command.Cancelled) << command.Name;
        Dialogs.InputAnswers.clear();
        EXPECT_EQ(memo.Text() == large, command.Cancelled) << command.Name;
        EXPECT_GT(grown, 5) << command.Name;
        EXPECT_EQ(moved > 0, command.Outgrows) << command.Name;
    }
}

TEST_F(ToolCommandsTest, ReLinePromptsForTheCharactersPerLine)
{
    Form->Memo1->SetText(QStringLiteral("abcdefghij"));
    Dialogs.InputAnswers.push_back([](const QString &) { return QStringLiteral("3"); });
    Form->ReLine->Click();
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("abc\r\ndef\r\nghi\r\nj\r\n"));

    // Extra holds the default that the box offers.
    const auto prompts = Dialogs.CallsOf("InputBox");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].Caption, QStringLiteral("重新分行"));
    EXPECT_EQ(prompts[0].Text, QStringLiteral("每行几个字符"));
    EXPECT_EQ(prompts[0].Extra, QStringLiteral("8"));
}

TEST_F(ToolCommandsTest, ReLineCancelledUsesTheDefaultOfEight)
{
    Form->Memo1->SetText(QStringLiteral("abcdefghij"));
    // Taking the offered "8" splits ten characters into 8 and 2, and each piece gets a CRLF.
    Dialogs.InputAnswers.push_back([](const QString &defaultText) { return defaultText; });
    Form->ReLine->Click();
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("abcdefgh\r\nij\r\n"));
}

TEST_F(ToolCommandsTest, ReLineWithTextThatIsNoNumberShowsTheConversionError)
{
    Form->Memo1->SetText(QStringLiteral("abcdefghij"));
    // Clearing the modified flag first shows that the failed conversion leaves it unchanged.
    Form->Memo1->SetModified(false);
    Dialogs.InputAnswers.push_back(std::bind_front(Answer, QStringLiteral("x")));

    EXPECT_FALSE(RunGuarded([&] { Form->ReLine->Click(); }));

    const auto boxes = Dialogs.CallsOf("MessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, QStringLiteral("'x' is not a valid integer value"));
    EXPECT_EQ(boxes[0].Caption, QStringLiteral("Scrivane"));
    EXPECT_EQ(boxes[0].Flags, unsigned(MB_ICONERROR));
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("abcdefghij"));
    EXPECT_FALSE(Form->Memo1->Modified());
}

TEST_F(ToolCommandsTest, InsertRightStringPromptsForTheString)
{
    Form->Memo1->SetText(QStringLiteral("a\r\nb"));
    Dialogs.InputAnswers.push_back(std::bind_front(Answer, QStringLiteral(" ;")));
    Form->mni_InsertRightStr->Click();
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("a ;\r\nb ;\r\n"));

    const auto prompts = Dialogs.CallsOf("InputBox");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].Caption, QStringLiteral("提示"));
    EXPECT_EQ(prompts[0].Text, QStringLiteral("放在每行的最右边的字符串"));
    EXPECT_EQ(prompts[0].Extra, QStringLiteral(" - Hello Tolvu"));
}

TEST_F(ToolCommandsTest, InsertRightStringCancelledAppendsTheDefault)
{
    Form->Memo1->SetText(QStringLiteral("x"));
    Dialogs.InputAnswers.push_back([](const QString &defaultText) { return defaultText; });
    Form->mni_InsertRightStr->Click();
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("x - Hello Tolvu\r\n"));
}

// Builds the expected statistics text. There are four labelled rows with fixed padding, and each
// count is followed by a space and a bare CR, except the last.
QString Statistics(int lines, int all, int en, int cn)
{
    return QStringLiteral("行") + QString(26, u' ') + QString::number(lines) + u' ' + u'\r' +
           QStringLiteral("字符(全部 包括空格)  ") + QString::number(all) + u' ' + u'\r' +
           QStringLiteral("字符(非汉字 无空格)  ") + QString::number(en) + u' ' + u'\r' +
           QStringLiteral("汉字(汉字字符)") + QString(9, u' ') + QString::number(cn);
}

TEST_F(ToolCommandsTest, StatisticsShowTheFourCounts)
{
    // Fields are text, lines, all units, non-CJK non-space, and the last count. "a\r\n" counts CR
    // and LF among all 3 units but gives one line. Tabs, spaces, CR and LF go into neither of the
    // last two counts. DEL, é, full-width forms and U+3000 go into the last count, and the emoji
    // counts as its 2 UTF-16 units.
    const std::tuple<const char16_t *, int, int, int, int> cases[] = {
        {u"", 0, 0, 0, 0},
        {u"ab c", 1, 4, 3, 0},
        {u"a\r\n", 1, 3, 1, 0},
        {u"\u4E2D\u6587\r\nab", 2, 6, 2, 2},
        {u"\t \r\n", 1, 4, 0, 0},
        {u"\uFF41\uFF11\uFF0C\u3000\u00E9\x7F", 1, 6, 0, 6},
        {u"\U0001F600", 1, 2, 0, 2},
        // Bytes of a file that did not decode, kept as escapes: one each.
        {u"a\xDCFF\xDC80", 1, 3, 1, 2},
    };
    for (const auto &[text, lines, all, en, cn] : cases) {
        // Clearing the recorded calls means each case sees only its own message box.
        Dialogs.Calls.clear();
        Form->Memo1->SetText(QString::fromUtf16(text));
        Form->Total1->Click();
        const auto boxes = Dialogs.CallsOf("MessageBox");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, Statistics(lines, all, en, cn));
        EXPECT_EQ(boxes[0].Caption, QStringLiteral("统计 - Scrivane"));
        EXPECT_EQ(boxes[0].Flags, unsigned(MB_ICONINFORMATION));
        EXPECT_EQ(boxes[0].Owner, Form.get());
    }
}

TEST_F(ToolCommandsTest, HtmlItemWrapsTheDocumentAndShowsIt)
{
    // The "<" is left unescaped and the blank line still gets its tag. Clearing the flag first
    // shows that the command marks the memo modified.
    Form->Memo1->SetText(QStringLiteral("a<b\r\n\r\nc"));
    Form->Memo1->SetModified(false);
    Form->HTMLTXT1->Click();

    const QString page = QStringLiteral("<html>\r\n<body>\r\na<b<br>\r\n<br>\r\nc<br>\r\n</body>\r\n</html>\r\n");
    EXPECT_EQ(Form->Memo1->Text(), page);
    EXPECT_TRUE(Form->Memo1->Modified());
    const auto shown = Dialogs.CallsOf("ShowMessage");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, page);
}

TEST_F(ToolCommandsTest, HtmlOfAnEmptyDocumentHasNoLineTags)
{
    // An empty memo yields only the page frame, which is still shown once.
    MemoToHtml(Form->Memo1);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("<html>\r\n<body>\r\n</body>\r\n</html>\r\n"));
    EXPECT_EQ(Dialogs.CallsOf("ShowMessage").size(), 1u);
}

} // namespace
