// The edit control's contract, against the real widget.
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/edit/Memo.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");
// U+1F600, outside the BMP: two UTF-16 code units.
const QString Smile = QString::fromUcs4(U"\U0001F600");

// gtest builds a new fixture for each test, so every test starts from its own empty TMemo.
class MemoTest : public testing::Test {
protected:
    TMemo Memo;

    void Load(const QString &text)
    {
        Memo.SetText(text);
        // Comes after SetText because SetText with different text sets the modified flag, so tests
        // that check Modified start from an unmodified state.
        Memo.SetModified(false);
    }
};

TEST_F(MemoTest, TextRoundTripsCrLfCjkNonBmpAndNul)
{
    const QString text = QStringLiteral("ab") + CRLF + QStringLiteral("中文") + Smile + QChar(0) + QStringLiteral("z");
    Memo.SetText(text);
    EXPECT_EQ(Memo.Text(), text);
    // Length counts UTF-16 units: 2 + 2 for CR LF + 2 + 2 for the smile + 1 for NUL + 1 = 10.
    EXPECT_EQ(Memo.GetTextLen(), text.size());
    EXPECT_EQ(Memo.Lines.Text(), text);
}

TEST_F(MemoTest, LineCountLeavesOutAnEmptyLastLine)
{
    struct Case {
        QString text;
        int count;
    } cases[] = {
        {"", 0}, {"a", 1}, {"a\r\n", 1}, {"a\r\nb", 2}, {"a\r\nb\r\n", 2}, {"\r\n", 1}, {"\r\n\r\n", 2},
    };
    for (const Case &c : cases) {
        Memo.SetText(c.text);
        EXPECT_EQ(Memo.Lines.Count(), c.count) << c.text.toStdString();
    }
}

TEST_F(MemoTest, LinesAreWholeLogicalLinesEvenUnderWordWrap)
{
    const QString longLine(10000, u'x');
    Memo.SetText(longLine + CRLF + QStringLiteral("中文") + Smile);
    Memo.resize(200, 200);
    Memo.SetWordWrap(true);
    EXPECT_EQ(Memo.Lines.Count(), 2);
    EXPECT_EQ(Memo.Lines[0], longLine);
    EXPECT_EQ(Memo.Lines[1], QStringLiteral("中文") + Smile);
    // An index past the last line gives an empty string.
    EXPECT_EQ(Memo.Lines[2], QString());
}

TEST_F(MemoTest, SelectionOffsetsCountUtf16UnitsAndCrLfAsTwo)
{
    Memo.SetText(QStringLiteral("中") + Smile + QStringLiteral("a") + CRLF + QStringLiteral("bc"));
    // 中 = 1, the smile = 2, a = 1, CR LF = 2: 'b' is at offset 6.
    Memo.SetSelStart(6);
    Memo.SetSelLength(2);
    EXPECT_EQ(Memo.SelStart(), 6);
    EXPECT_EQ(Memo.SelLength(), 2);
    EXPECT_EQ(Memo.SelText(), QStringLiteral("bc"));
    EXPECT_EQ(Memo.CaretPos(), QPoint(0, 1));

    Memo.SetSelStart(1);
    Memo.SetSelLength(3);
    EXPECT_EQ(Memo.SelText(), Smile + QStringLiteral("a"));
    // Columns count UTF-16 units, so the smile starts at column 1 after 中.
    EXPECT_EQ(Memo.CaretPos(), QPoint(1, 0));
}

TEST_F(MemoTest, OffsetInsideASurrogatePairMeansThePairsStart)
{
    Memo.SetText(QStringLiteral("a") + Smile + QStringLiteral("b"));
    Memo.SetSelStart(2);
    EXPECT_EQ(Memo.SelStart(), 1);
    Memo.SetSel(0, 2);
    // The second argument is an end offset, so 2, inside the pair, moves back to 1 and only "a" is
    // selected.
    EXPECT_EQ(Memo.SelText(), QStringLiteral("a"));
}

TEST_F(MemoTest, SetSelStartCollapsesAndSetSelLengthExtendsFromIt)
{
    Memo.SetText(QStringLiteral("hello world"));
    Memo.SetSel(2, 8);
    Memo.SetSelStart(4);
    EXPECT_EQ(Memo.SelLength(), 0);
    Memo.SetSelLength(3);
    EXPECT_EQ(Memo.SelText(), QStringLiteral("o w"));
    // An end of -1 reaches the text's end: 3..11 is "lo world".
    Memo.SetSel(3, -1);
    EXPECT_EQ(Memo.SelText(), QStringLiteral("lo world"));
    Memo.SelectAll();
    EXPECT_EQ(Memo.SelLength(), 11);
}

TEST_F(MemoTest, SelectionStartIsTheLowerEndWhateverTheDirection)
{
    Memo.SetText(QStringLiteral("abc\r\ndef"));
    // Start 7 and end 1 give a selection of 1..7, so its length is 6.
    Memo.SetSel(7, 1); // made backwards
    EXPECT_EQ(Memo.SelStart(), 1);
    EXPECT_EQ(Memo.SelLength(), 6);
    EXPECT_EQ(Memo.CaretPos(), QPoint(1, 0));
}

TEST_F(MemoTest, ReplaceSelWithUndoFlagIsOneUndoStep)
{
    Load(QStringLiteral("abcdef"));
    Memo.SetSel(1, 4);
    Memo.ReplaceSel(QStringLiteral("XY中"), true);
    EXPECT_EQ(Memo.Text(), QStringLiteral("aXY中ef"));
    // The caret lands after the inserted text, at 1 + 3 = 4, with nothing selected.
    EXPECT_EQ(Memo.SelStart(), 4);
    EXPECT_EQ(Memo.SelLength(), 0);
    EXPECT_TRUE(Memo.Modified());
    Memo.Undo();
    EXPECT_EQ(Memo.Text(), QStringLiteral("abcdef"));
}

TEST_F(MemoTest, ReplacementsWithoutUndoEmptyTheUndoHistory)
{
    Load(QStringLiteral("abc"));
    Memo.SetSel(0, 1);
    Memo.ReplaceSel(QStringLiteral("X"), true); // undoable
    Memo.SetSel(1, 2);
    Memo.SetSelText(QStringLiteral("Y")); // not undoable
    EXPECT_EQ(Memo.Text(), QStringLiteral("XYc"));
    EXPECT_EQ(Memo.SelStart(), 2);
    Memo.Undo();
    // The earlier undoable X stays, so SetSelText emptied the whole history, not just its own
    // step.
    EXPECT_EQ(Memo.Text(), QStringLiteral("XYc"));

    Memo.SetText(QStringLiteral("new"));
    Memo.Undo();
    // SetText also empties the history.
    EXPECT_EQ(Memo.Text(), QStringLiteral("new"));
}

TEST_F(MemoTest, UndoIsMultiLevel)
{
    Load(QStringLiteral("a"));
    // Start and end both at 1 put the caret after "a".
    Memo.SetSel(1, 1);
    Memo.ReplaceSel(QStringLiteral("b"), true);
    Memo.ReplaceSel(QStringLiteral("c"), true);
    Memo.Undo();
    EXPECT_EQ(Memo.Text(), QStringLiteral("ab"));
    Memo.Undo();
    EXPECT_EQ(Memo.Text(), QStringLiteral("a"));
}

TEST_F(MemoTest, UndoAndRedoKeysTakeBackWholeDocumentChangesUnderWordWrap)
{
    Load(QStringLiteral("one\r\ntwo"));
    Memo.SetWordWrap(true);
    Memo.SelectAll();
    Memo.ReplaceSel(QString(100000, u'x') + QStringLiteral("\r\nend"), true);
    QTest::keyClick(&Memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Memo.Text(), QStringLiteral("one\r\ntwo"));
    EXPECT_EQ(Memo.Lines.Count(), 2);
    QTest::keyClick(&Memo, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Memo.Lines[1], QStringLiteral("end"));
    EXPECT_EQ(Memo.LineIndex(1), 100002);
    // Undo and redo leave word wrap on.
    EXPECT_TRUE(Memo.WordWrap());
}

TEST_F(MemoTest, SetTextMarksModifiedOnlyWhenTheTextChanged)
{
    Load(QStringLiteral("same"));
    Memo.SetText(QStringLiteral("same"));
    EXPECT_FALSE(Memo.Modified());
    Memo.SetText(QStringLiteral("other"));
    EXPECT_TRUE(Memo.Modified());
    Memo.SetModified(false);
    EXPECT_FALSE(Memo.Modified());
}

TEST_F(MemoTest, ProgrammaticEditsWorkWhileReadOnly)
{
    Load(QStringLiteral("abc"));
    Memo.SetReadOnly(true);
    Memo.SetSel(0, 1);
    Memo.SetSelText(QStringLiteral("X"));
    Memo.SetText(Memo.Text() + QStringLiteral("!"));
    EXPECT_EQ(Memo.Text(), QStringLiteral("Xbc!"));
    // SetSelText and SetText change the text while ReadOnly stays true.
    EXPECT_TRUE(Memo.ReadOnly());
}

TEST_F(MemoTest, LineRequests)
{
    Memo.SetText(QStringLiteral("ab\r\n中文字\r\n") + Smile);
    EXPECT_EQ(Memo.LineIndex(0), 0);
    EXPECT_EQ(Memo.LineIndex(1), 4);
    EXPECT_EQ(Memo.LineIndex(2), 9);
    EXPECT_EQ(Memo.LineIndex(3), -1);
    EXPECT_EQ(Memo.LineLength(0), 2);
    EXPECT_EQ(Memo.LineLength(5), 3);
    EXPECT_EQ(Memo.LineLength(9), 2);
    EXPECT_EQ(Memo.LineFromChar(5), 1);
}

TEST_F(MemoTest, ClipboardRequests)
{
    Load(QStringLiteral("one two"));
    Memo.SetSel(0, 4);
    Memo.CutToClipboard();
    EXPECT_EQ(Memo.Text(), QStringLiteral("two"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("one "));
    // Start and end at 3 put the caret at the end of "two".
    Memo.SetSel(3, 3);
    Memo.PasteFromClipboard();
    EXPECT_EQ(Memo.Text(), QStringLiteral("twoone "));
    Memo.SetSel(0, 3);
    Memo.CopyToClipboard();
    Memo.ClearSelection();
    // ClearSelection deletes "two" without touching the clipboard, which still holds the copy.
    EXPECT_EQ(Memo.Text(), QStringLiteral("one "));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("two"));
}

TEST_F(MemoTest, PastedLineBreaksBecomeCrLf)
{
    QApplication::clipboard()->setText(QStringLiteral("x\ny"));
    Memo.PasteFromClipboard();
    // The control starts empty, so the paste lands at offset 0 and the bare LF becomes CR LF.
    EXPECT_EQ(Memo.Text(), QStringLiteral("x\r\ny"));
}

TEST_F(MemoTest, WordWrapKeepsTextSelectionModifiedFlagAndUndo)
{
    Load(QStringLiteral("abc def"));
    // Puts the caret at the start so "1" makes "1abc def", which Undo later takes back.
    Memo.SetSel(0, 0);
    Memo.ReplaceSel(QStringLiteral("1"), true);
    Memo.SetSel(2, 5);
    Memo.SetWordWrap(true);
    Memo.SetScrollBars(ssVertical);
    Memo.SetWordWrap(false);
    Memo.SetScrollBars(ssBoth);
    EXPECT_EQ(Memo.SelStart(), 2);
    EXPECT_EQ(Memo.SelLength(), 3);
    EXPECT_TRUE(Memo.Modified());
    Memo.Undo();
    EXPECT_EQ(Memo.Text(), QStringLiteral("abc def"));
}

} // namespace
