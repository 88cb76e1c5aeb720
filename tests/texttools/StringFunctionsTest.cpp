/*
 * Checks the TStringFunction tools on a real TMemo, through the StringFunction object the test
 * program's main creates before any test runs. Table tests fix what each tool keeps or removes,
 * how rebuilt lines end and how surrogate pairs survive. The remaining tests fix each tool's
 * effect on the undo history and the modified flag, and the message ReLine shows when it refuses.
 */
#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "platform/edit/Memo.h"
#include "texttools/StringFunctions.h"

namespace {

using TTool = void (TStringFunction::*)(TMemo *) const;

// UTF-16 literals, so surrogate pairs, combining and wide characters appear as written.
struct TCase {
    const char16_t *Input;
    const char16_t *Expected;
};

// The tools run on a real edit control, so that the lines and the text are
// read the way the commands read them.
class StringFunctionsTest : public testing::Test {
protected:
    QString Apply(TTool tool, const QString &input)
    {
        Memo.SetText(input);
        (StringFunction->*tool)(&Memo);
        return Memo.Text();
    }

    void ExpectTable(TTool tool, std::initializer_list<TCase> cases)
    {
        for (const TCase &c : cases) {
            // The trace names the input row of a failing case.
            SCOPED_TRACE(QString::fromUtf16(c.Input).toStdString());
            EXPECT_EQ(Apply(tool, QString::fromUtf16(c.Input)), QString::fromUtf16(c.Expected));
        }
    }

    // An undoable edit, so that a tool's effect on the history shows.
    void TypeInto(const QString &typed)
    {
        // Set at the end after SetText, the caret makes the typed text one undoable step for the
        // tests to undo.
        Memo.SetSelStart(Memo.GetTextLen());
        Memo.ReplaceSel(typed, true);
    }

    TMemo Memo;
};

TEST_F(StringFunctionsTest, ClearBlankLineDropsLinesOfBlanksOnly)
{
    // Lines of spaces, tabs and control characters go, while a line holding U+3000 stays. Lone CR
    // and LF count as breaks, and every kept line ends in CRLF.
    ExpectTable(&TStringFunction::ClearBlankLine, {
                                                      {u"a\r\n\r\n  \t\r\nb", u"a\r\nb\r\n"},
                                                      {u"a\r\n\u3000\r\n", u"a\r\n\u3000\r\n"},
                                                      {u" a\t\r\n\x01\x1F\r\n", u" a\t\r\n"},
                                                      {u" \r\n\t\r\n", u""},
                                                      {u"x\ry\nz", u"x\r\ny\r\nz\r\n"},
                                                      {u"\U0001F600\r\n \r\n", u"\U0001F600\r\n"},
                                                  });
}

TEST_F(StringFunctionsTest, ClearBlankSpaceRemovesSpaceAndIdeographicSpaceOnly)
{
    // Only space and U+3000 are removed; tabs and line breaks stay.
    ExpectTable(&TStringFunction::ClearBlankSpace, {
                                                       {u"a b\u3000c\r\n d\t", u"abc\r\nd\t"},
                                                       {u"\u3000\r\n", u"\r\n"},
                                                       {u"  ", u""},
                                                       {u"\U0001F600 x", u"\U0001F600x"},
                                                   });
}

TEST_F(StringFunctionsTest, ClearNumAndClearLetterRemoveAsciiOnly)
{
    // Fullwidth digits, accented, fullwidth and mathematical letters all survive.
    ExpectTable(&TStringFunction::ClearNum, {
                                                {u"a1b2\r\n3\uFF10\uFF19", u"ab\r\n\uFF10\uFF19"},
                                                {u"0123456789", u""},
                                                {u"no digits\r\n", u"no digits\r\n"},
                                            });
    ExpectTable(&TStringFunction::ClearLetter, {
                                                   {u"caf\u00E9 \uFF58 Zz9\r\nAb", u"\u00E9 \uFF58 9\r\n"},
                                                   {u"\U0001D400x\U0001F600", u"\U0001D400\U0001F600"},
                                               });
}

TEST_F(StringFunctionsTest, CaseConversionsChangeAsciiLettersOnly)
{
    ExpectTable(&TStringFunction::UpperSelText, {
                                                    {u"caf\u00E9 \uFF58", u"CAF\u00E9 \uFF58"},
                                                    {u"a\r\nb", u"A\r\nB"},
                                                    {u"\U0001F600z", u"\U0001F600Z"},
                                                });
    ExpectTable(&TStringFunction::LowerSelText, {
                                                    {u"\u00C0BC \uFF38", u"\u00C0bc \uFF38"},
                                                    {u"A\rB", u"a\rb"},
                                                });
}

TEST_F(StringFunctionsTest, ProperUpperCasesTheFirstLetterOfEveryWord)
{
    // A letter is raised only at the start or after a space, and the rest of the word is lowered.
    // Tab, "(", "-" and U+3000 start no word, so "x\ty" keeps its "y" and "(abc" stays.
    const std::pair<const char16_t *, const char16_t *> cases[] = {
        {u"hello   big WORLD", u"Hello   Big World"},
        {u"1st place", u"1st Place"},
        {u"x\ty", u"X\ty"},
        {u"(abc a-b", u"(abc A-b"},
        {u"\u3000abc \u00E9x", u"\u3000abc \u00E9x"},
        {u"  a", u"  A"},
        {u"", u""},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(StringFunction->Proper(QString::fromUtf16(input)), QString::fromUtf16(expected));
}

TEST_F(StringFunctionsTest, LineRebuildingToolsEndEveryLineWithCrLf)
{
    // Numbering counts from 0 with four spaces after the number. JustOneLine joins lines with
    // nothing between them, so the leading space of " b" is all that separates "a" and "b".
    ExpectTable(&TStringFunction::UpperFistLetter, {
                                                       {u"HELLO wORLD\r\n1st place", u"Hello World\r\n1st Place\r\n"},
                                                       {u"a\r\n\r\n", u"A\r\n\r\n"},
                                                       {u"", u""},
                                                   });
    ExpectTable(&TStringFunction::InsertNumber, {
                                                    {u"a\r\nb\r\nc", u"0    a\r\n1    b\r\n2    c\r\n"},
                                                    {u"\r\nx\r\n", u"0    \r\n1    x\r\n"},
                                                    {u"", u""},
                                                });
    ExpectTable(&TStringFunction::JustOneLine, {
                                                   {u"ab\r\ncd\r\n", u"abcd"},
                                                   {u"a\r\n\r\n b\r\n", u"a b"},
                                                   {u"", u""},
                                               });
}

TEST_F(StringFunctionsTest, InsertStringAppendsToEveryLine)
{
    // Even empty lines get the string, while an empty document stays empty.
    const std::tuple<const char16_t *, const char16_t *, const char16_t *> cases[] = {
        {u"x", u" - Hello Tolvu", u"x - Hello Tolvu\r\n"},
        {u"a\r\n\r\nb\r\n", u"!", u"a!\r\n!\r\nb!\r\n"},
        {u"", u"!", u""},
    };
    for (const auto &[input, str, expected] : cases) {
        Memo.SetText(QString::fromUtf16(input));
        StringFunction->InsertString(&Memo, QString::fromUtf16(str));
        EXPECT_EQ(Memo.Text(), QString::fromUtf16(expected));
    }
}

TEST_F(StringFunctionsTest, ReLineCutsTheJoinedTextIntoPiecesOfN)
{
    // Lines are joined, whitespace-only lines dropped, then cut every n UTF-16 units; leading
    // spaces count toward the first piece.
    const std::tuple<const char16_t *, int, const char16_t *> cases[] = {
        {u"abcdefghijklmnopqrst", 8, u"abcdefgh\r\nijklmnop\r\nqrst\r\n"},
        {u"abcdefghijklmnop", 8, u"abcdefgh\r\nijklmnop\r\n"},
        {u"abcde", 8, u"abcde\r\n"},
        {u" \t\r\n \r\n\t", 8, u""},
        {u"abcd\r\nefghij\r\n", 8, u"abcdefgh\r\nij\r\n"},
        {u"  abcdefgh", 8, u"  abcdef\r\ngh\r\n"},
        {u"\u4E2D\u6587ab", 1, u"\u4E2D\r\n\u6587\r\na\r\nb\r\n"},
        // A cut that would fall inside a surrogate pair leaves the pair whole.
        {u"aaaaaaa\U0001F600bc", 8, u"aaaaaaa\U0001F600\r\nbc\r\n"},
        {u"\U0001F600\U0001F600", 1, u"\U0001F600\r\n\U0001F600\r\n"},
        {u"ab\U0001F600", 2, u"ab\r\n\U0001F600\r\n"},
    };
    for (const auto &[input, n, expected] : cases) {
        SCOPED_TRACE(n);
        Memo.SetText(QString::fromUtf16(input));
        StringFunction->ReLine(&Memo, n);
        EXPECT_EQ(Memo.Text(), QString::fromUtf16(expected));
    }
}

TEST_F(StringFunctionsTest, ReLineRefusesFewerThanOneCharacterPerLine)
{
    // Calls is cleared so only this round's box is counted. The text, modified flag and history
    // stay as they were, shown by the undo that still removes "d".
    for (int n : {0, -3}) {
        Memo.SetText(QStringLiteral("abc"));
        TypeInto(QStringLiteral("d"));
        Memo.SetModified(false);
        ScriptedDialogs().Calls.clear();

        StringFunction->ReLine(&Memo, n);

        const auto boxes = ScriptedDialogs().CallsOf("MessageBox");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, QStringLiteral("每行的字符数必须至少为 1。"));
        EXPECT_EQ(boxes[0].Caption, QStringLiteral("Scrivane"));
        EXPECT_EQ(boxes[0].Flags, unsigned(MB_ICONINFORMATION));
        EXPECT_EQ(Memo.Text(), QStringLiteral("abcd"));
        EXPECT_FALSE(Memo.Modified());
        Memo.Undo();
        EXPECT_EQ(Memo.Text(), QStringLiteral("abc"));
    }
}

TEST_F(StringFunctionsTest, WholeReplacementIsOneUndoStepAndMarksModified)
{
    const QString original = QStringLiteral("Hello 12 wORLD\r\n\r\n \u3000x");
    // chopped(1) drops the final "x", and typing it back makes the original one undo step. One
    // undo after the tool restores the original and a second removes the "x", so each tool adds
    // exactly one step.
    for (TTool tool : {&TStringFunction::ClearBlankLine, &TStringFunction::ClearBlankSpace,
                       &TStringFunction::UpperSelText, &TStringFunction::LowerSelText,
                       &TStringFunction::UpperFistLetter, &TStringFunction::InsertNumber,
                       &TStringFunction::JustOneLine}) {
        Memo.SetText(original.chopped(1));
        TypeInto(QStringLiteral("x"));
        Memo.SetSelStart(3);
        Memo.SetModified(false);

        (StringFunction->*tool)(&Memo);
        EXPECT_NE(Memo.Text(), original);
        EXPECT_TRUE(Memo.Modified());

        Memo.Undo();
        EXPECT_EQ(Memo.Text(), original);
        Memo.Undo();
        EXPECT_EQ(Memo.Text(), original.chopped(1)) << "the earlier history is kept";
    }
}

TEST_F(StringFunctionsTest, WholeReplacementIsMadeEvenWhenNothingChanges)
{
    // The replacement counts as an edit even when the text comes out the same.
    Memo.SetText(QStringLiteral("abc"));
    Memo.SetModified(false);
    StringFunction->ClearBlankSpace(&Memo);
    EXPECT_EQ(Memo.Text(), QStringLiteral("abc"));
    EXPECT_TRUE(Memo.Modified());
    Memo.Undo();
    EXPECT_EQ(Memo.Text(), QStringLiteral("abc"));
}

TEST_F(StringFunctionsTest, SelectionReplacementIsOneUndoStepAndKeepsTheSelection)
{
    // Positions 1 to 8 hold "bcd\r\nef", 7 units, and the selection keeps them after each tool.
    Memo.SetText(QStringLiteral("abcd\r\nefgh"));
    Memo.SetSel(1, 8);
    StringFunction->UpperSelText(&Memo);
    EXPECT_EQ(Memo.Text(), QStringLiteral("aBCD\r\nEFgh"));
    EXPECT_EQ(Memo.SelStart(), 1);
    EXPECT_EQ(Memo.SelLength(), 7);
    StringFunction->LowerSelText(&Memo);
    EXPECT_EQ(Memo.Text(), QStringLiteral("abcd\r\nefgh"));
    EXPECT_EQ(Memo.SelText(), QStringLiteral("bcd\r\nef"));
    Memo.Undo();
    EXPECT_EQ(Memo.Text(), QStringLiteral("aBCD\r\nEFgh"));
}

TEST_F(StringFunctionsTest, SettingTheTextIsSkippedWhenNothingIsRemoved)
{
    // Without a digit the text is not set, so the typed "!" stays undoable.
    Memo.SetText(QStringLiteral("no digits"));
    TypeInto(QStringLiteral("!"));
    Memo.SetModified(false);
    StringFunction->ClearNum(&Memo);
    EXPECT_FALSE(Memo.Modified());
    Memo.Undo();
    EXPECT_EQ(Memo.Text(), QStringLiteral("no digits"));
}

TEST_F(StringFunctionsTest, RemovingDigitsSetsTheTextWithoutUndo)
{
    // Here the removal goes through setting the text, which the undo cannot reach.
    Memo.SetText(QStringLiteral("a1"));
    TypeInto(QStringLiteral("2"));
    Memo.SetModified(false);
    StringFunction->ClearNum(&Memo);
    EXPECT_EQ(Memo.Text(), QStringLiteral("a"));
    EXPECT_TRUE(Memo.Modified());
    Memo.Undo();
    EXPECT_EQ(Memo.Text(), QStringLiteral("a")) << "setting the text empties the history";
}

TEST_F(StringFunctionsTest, ClearBlankLineLeavesAnEmptyDocumentUntouched)
{
    // The typed "x" is deleted again, so the document is empty with a history; the tool leaves
    // both, and undo brings "x" back.
    TypeInto(QStringLiteral("x"));
    Memo.SelectAll();
    Memo.ReplaceSel(QString(), true);
    Memo.SetModified(false);
    StringFunction->ClearBlankLine(&Memo);
    EXPECT_FALSE(Memo.Modified());
    Memo.Undo();
    EXPECT_EQ(Memo.Text(), QStringLiteral("x"));
}

TEST_F(StringFunctionsTest, InsertCommentPrefixesAndSelectsTheCommentedText)
{
    // "//" goes before the selection, which grows to include it; with no selection nothing is
    // inserted.
    Memo.SetText(QStringLiteral("abcd"));
    Memo.SetSel(1, 3);
    StringFunction->InsertComment(&Memo);
    EXPECT_EQ(Memo.Text(), QStringLiteral("a//bcd"));
    EXPECT_EQ(Memo.SelText(), QStringLiteral("//bc"));

    Memo.SetSelStart(2);
    StringFunction->InsertComment(&Memo);
    EXPECT_EQ(Memo.Text(), QStringLiteral("a//bcd"));
}

TEST_F(StringFunctionsTest, BatchReplaceStringRemovesEachLineAsTheTextStands)
{
    // In the first case removing "ab" turns "xaby" into "xy", and the second line, read from the
    // current text, is then "xy" and is removed.
    ExpectTable(&TStringFunction::BatchReplaceString, {
                                                          {u"ab\r\nxaby\r\n", u"\r\n\r\n"},
                                                          // Emptying "a" joins CR and LF into one break, so
                                                          // "b" moves up to a line that was already visited.
                                                          {u"\ra\nb\r\n", u"\r\nb\r\n"},
                                                          {u"a b\r\n", u"\r\n"},
                                                      });
}

TEST_F(StringFunctionsTest, CountsSplitAsciiFromEverythingAbove)
{
    // The text mixes ASCII letters, blanks and controls with CJK, fullwidth, ideographic-space,
    // accented, DEL and surrogate-pair characters; empty text counts 0 on both counts.
    const QString text = QStringLiteral("ab c\t\r\n\u4E2D\uFF41\u3000\u00E9\x7F~!\U0001F600");
    EXPECT_EQ(StringFunction->ENWordsCount(text), 5);
    EXPECT_EQ(StringFunction->CNWordsCount(text), 7);
    EXPECT_EQ(StringFunction->ENWordsCount(QString()), 0);
    EXPECT_EQ(StringFunction->CNWordsCount(QString()), 0);
}

} // namespace
