// The edit control as a user drives it: keys, undo steps, the clipboard, the
// window's shortcuts and the palette.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "ShownMemo.h"
#include "platform/edit/Memo.h"

namespace {

// Uses the shown memo and Load, which sets text and caret, from TShownMemoTest.
class MemoEditingTest : public TShownMemoTest {};

TEST_F(MemoEditingTest, KeysDeleteCharactersAndWords)
{
    struct Case {
        QString text;
        int caret;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString result;
        int caretAfter;
    } cases[] = {
        {"one two three", 7, Qt::Key_Backspace, Qt::ControlModifier, "one  three", 4},
        {"one two three", 4, Qt::Key_Delete, Qt::ControlModifier, "one three", 4},
        {"one two  ", 9, Qt::Key_Backspace, Qt::ControlModifier, "one ", 4},
        {"ab\r\ncd", 4, Qt::Key_Backspace, Qt::NoModifier, "abcd", 2},
        {"ab\r\ncd", 2, Qt::Key_Delete, Qt::NoModifier, "abcd", 2},
        {"a\U0001F600b", 3, Qt::Key_Backspace, Qt::NoModifier, "ab", 1},
        {"ab", 1, Qt::Key_Return, Qt::NoModifier, "a\r\nb", 3},
        {"ab", 1, Qt::Key_Tab, Qt::NoModifier, "a\tb", 2},
    };
    for (const Case &c : cases) {
        Load(c.text, c.caret);
        QTest::keyClick(&Memo, c.key, c.modifiers);
        EXPECT_EQ(Memo.Text(), c.result) << c.text.toStdString() << " " << c.key;
        EXPECT_EQ(Memo.SelStart(), c.caretAfter) << c.text.toStdString() << " " << c.key;
    }
}

TEST_F(MemoEditingTest, CaretMovesByCharactersWordsAndLinesAndShiftExtends)
{
    // Ctrl+Right from 0 stops at 3, the start of "cd". Shift+End then selects up to 5. The first
    // Right leaves the caret at 5, and the second steps over both units of the CR LF to 7.
    Load("ab cd\r\nxyz", 0);
    QTest::keyClick(&Memo, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(Memo.SelStart(), 3);
    QTest::keyClick(&Memo, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(Memo.SelText(), QStringLiteral("cd"));
    QTest::keyClick(&Memo, Qt::Key_Right);
    QTest::keyClick(&Memo, Qt::Key_Right);
    EXPECT_EQ(Memo.SelStart(), 7); // over CR LF at once
    QTest::keyClick(&Memo, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Memo.SelText(), QStringLiteral("xyz"));
    QTest::keyClick(&Memo, Qt::Key_Up);
    // A y of 0 means the caret went back to the first line.
    EXPECT_EQ(Memo.CaretPos().y(), 0);
}

TEST_F(MemoEditingTest, EndReachesTheEndOfTheLineWithWordWrapOnOrOff)
{
    for (const bool wrap : {true, false}) {
        Memo.SetWordWrap(wrap);
        for (const QString &text : {QStringLiteral("one two "), QStringLiteral("ab cd"), QStringLiteral("中文 ")}) {
            Load(text + QStringLiteral("\r\nnext"), 0);
            QTest::keyClick(&Memo, Qt::Key_End);
            // End must land after a trailing space too. These lines are short enough that they do
            // not wrap, so the row end is the line end.
            EXPECT_EQ(Memo.SelStart(), text.size()) << text.toStdString() << " wrap " << wrap;
        }
    }
}

TEST_F(MemoEditingTest, TypingIsUndoneWordByWordAndDeletionsInOneStep)
{
    Load("", 0);
    // Typing "ab cd" is undone in two steps: first "cd", then "ab ". The space stays with the word
    // before it.
    QTest::keyClicks(&Memo, QStringLiteral("ab cd"));
    EXPECT_EQ(Memo.Text(), QStringLiteral("ab cd"));
    Memo.Undo();
    EXPECT_EQ(Memo.Text(), QStringLiteral("ab "));
    Memo.Undo();
    EXPECT_EQ(Memo.Text(), QString());
    Memo.Redo();
    Memo.Redo();
    EXPECT_EQ(Memo.Text(), QStringLiteral("ab cd"));

    // Two Backspaces make one undo step, and undoing it restores the caret at 5 with nothing
    // selected.
    QTest::keyClick(&Memo, Qt::Key_Backspace);
    QTest::keyClick(&Memo, Qt::Key_Backspace);
    EXPECT_EQ(Memo.Text(), QStringLiteral("ab "));
    Memo.Undo();
    EXPECT_EQ(Memo.Text(), QStringLiteral("ab cd"));
    EXPECT_EQ(Memo.SelStart(), 5);
    EXPECT_EQ(Memo.SelLength(), 0);
}

TEST_F(MemoEditingTest, InsertTogglesOvertype)
{
    Load("abc\r\nd", 2);
    QTest::keyClick(&Memo, Qt::Key_Insert);
    // In overtype mode X replaces the "c", but Y and Z are inserted before the line break instead
    // of overwriting it. One Undo reverts all three.
    QTest::keyClicks(&Memo, QStringLiteral("XYZ"));
    EXPECT_EQ(Memo.Text(), QStringLiteral("abXYZ\r\nd"));
    Memo.Undo();
    EXPECT_EQ(Memo.Text(), QStringLiteral("abc\r\nd"));
}

TEST_F(MemoEditingTest, ReadOnlyKeepsTheUserFromEditing)
{
    Load("abc", 1);
    Memo.SetReadOnly(true);
    QTest::keyClicks(&Memo, QStringLiteral("x"));
    QTest::keyClick(&Memo, Qt::Key_Backspace);
    // The paste must be refused just as the typed character and the Backspace are.
    QApplication::clipboard()->setText(QStringLiteral("p"));
    Memo.PasteFromClipboard();
    EXPECT_EQ(Memo.Text(), QStringLiteral("abc"));
}

TEST_F(MemoEditingTest, ClipboardGetsLfLineBreaks)
{
    Load("a\r\nb", 0);
    Memo.SelectAll();
    Memo.CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a\nb"));
    // The paste replaces the whole text, still selected by SelectAll. Its lone CR and its CR LF
    // both become CR LF.
    QApplication::clipboard()->setText(QStringLiteral("1\r2\r\n3"));
    Memo.PasteFromClipboard();
    EXPECT_EQ(Memo.Text(), QStringLiteral("1\r\n2\r\n3"));
}

// An undecodable byte is kept in the text as a lone surrogate and shown as
// U+FFFD; other programs get what is shown, never "?", and so does a paste.
TEST_F(MemoEditingTest, ClipboardGetsTheMarkShownForAnUndecodableByte)
{
    const QString escaped = QStringLiteral("a") + QChar(char16_t(0xDCE9)) + QStringLiteral("\r\n\U0001F600") +
                            QChar(char16_t(0xD800));
    Load(escaped, 0);
    Memo.SelectAll();
    Memo.CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a\uFFFD\n\U0001F600\uFFFD"));
    // Places the selection at the end of the text, so the paste appends instead of replacing the
    // selection that SelectAll left.
    Memo.SetSel(Memo.GetTextLen(), -1);
    Memo.PasteFromClipboard();
    // The pasted copy keeps U+FFFD and does not turn back into the original surrogates. Its LF
    // becomes CR LF.
    EXPECT_EQ(Memo.Text(), escaped + QStringLiteral("a\uFFFD\r\n\U0001F600\uFFFD"));
}

// Accepting ShortcutOverride claims a key for the control and keeps it from the window's
// shortcuts. Only keys the control acts on itself are claimed, even when a key carries text such
// as the control character of Ctrl+U.
TEST_F(MemoEditingTest, WindowShortcutsAreNotTakenByTheControl)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool taken;
    } cases[] = {
        {Qt::Key_U, Qt::ControlModifier, "\x15", false},
        {Qt::Key_L, Qt::ControlModifier, "\x0c", false},
        {Qt::Key_1, Qt::AltModifier, "1", false},
        {Qt::Key_Slash, Qt::ControlModifier | Qt::KeypadModifier, "/", false},
        {Qt::Key_F2, Qt::NoModifier, "", false},
        {Qt::Key_S, Qt::ControlModifier, "\x13", false},
        {Qt::Key_A, Qt::NoModifier, "a", true},
        {Qt::Key_Z, Qt::ControlModifier, "\x1a", true},
        {Qt::Key_Backspace, Qt::ControlModifier, "", true},
        {Qt::Key_Left, Qt::ShiftModifier, "", true},
    };
    for (const Case &c : cases) {
        QKeyEvent event(QEvent::ShortcutOverride, c.key, c.modifiers, c.text);
        // A QKeyEvent is constructed accepted, so it is cleared first: isAccepted then reports
        // only the control's own decision.
        event.ignore();
        QApplication::sendEvent(&Memo, &event);
        EXPECT_EQ(event.isAccepted(), c.taken) << c.key;
    }
}

TEST_F(MemoEditingTest, PaintsWithThePalettesColoursAndFollowsChanges)
{
    // Selected spaces show the selection colour, the unselected blocks the
    // text colour.
    Load("   ███", 0);
    Memo.SetHideSelection(false);
    Memo.SetSel(0, 3);
    // A light base and a dark base, both applied after loading, check that painting follows a
    // palette change.
    for (const QColor base : {QColor(Qt::white), QColor(20, 30, 40)}) {
        QPalette palette = Memo.palette();
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Text, QColor(200, 0, 0));
        palette.setColor(QPalette::Highlight, QColor(0, 0, 200));
        Memo.setPalette(palette);
        const QImage image = Memo.viewport()->grab().toImage();
        // A corner far from the text shows the base colour.
        EXPECT_EQ(image.pixelColor(image.width() - 5, image.height() - 5), base);
        bool highlight = false;
        bool text = false;
        // Row 8 runs through the first line of text. Its left half holds the selected spaces and
        // the blocks, which must appear in the highlight colour and the text colour.
        for (int x = 0; x < image.width() / 2; ++x) {
            highlight = highlight || image.pixelColor(x, 8) == QColor(0, 0, 200);
            text = text || image.pixelColor(x, 8) == QColor(200, 0, 0);
        }
        EXPECT_TRUE(highlight);
        EXPECT_TRUE(text);
    }
}

TEST_F(MemoEditingTest, DoubleClickSelectsAWordAndTripleClickALine)
{
    Load("word other\r\nnext", 0);
    const QPoint first(6, 5);
    QTest::mouseDClick(Memo.viewport(), Qt::LeftButton, {}, first);
    EXPECT_EQ(Memo.SelText(), QStringLiteral("word"));
    // A third press at the same point soon after the double-click counts as a triple click and
    // selects the whole line, CR LF included.
    QTest::mousePress(Memo.viewport(), Qt::LeftButton, {}, first);
    EXPECT_EQ(Memo.SelText(), QStringLiteral("word other\r\n"));
}

TEST_F(MemoEditingTest, HorizontalScrollRangeFollowsTheLongestLineThroughEdits)
{
    const QString a(300, u'a');
    const QString b(200, u'b');
    const QString c(100, u'c');
    struct Edit {
        QString text;
        int from;
        int to;
        QString replacement;
    } edits[] = {
        {a + "\r\n" + b, 10, 60, ""},                 // the longest line gets shorter
        {a + "\r\n" + b, 0, 150, ""},                 // ... shorter than another one
        {a + "\r\n" + a, 10, 60, ""},                 // one of two longest lines gets shorter
        {a + "\r\n" + b, 310, 360, ""},               // a shorter line gets shorter
        {b + "\r\n" + b, 200, 202, ""},               // two lines joined
        {a + "\r\n" + b + "\r\n" + c, 100, 520, ""},   // across lines and the longest
        {c + "\r\n" + a, 50, 60, QString(400, u'x')}, // a shorter line becomes the longest
        {a + "\r\n" + b, 150, 150, "\r\n"},           // the longest line split
    };
    // A memo of the same size that gets each result as fresh text, so its range is measured from
    // scratch.
    TMemo fresh;
    fresh.resize(Memo.size());
    fresh.show();
    fresh.SetScrollBars(ssBoth);
    Memo.SetScrollBars(ssBoth);
    auto rangeOf = [](TMemo &memo) { return memo.horizontalScrollBar()->maximum(); };
    for (const Edit &edit : edits) {
        Load(edit.text, 0);
        Memo.SetSel(edit.from, edit.to);
        Memo.ReplaceSel(edit.replacement, true);
        // Both memos are read with the caret at the start, so the caret's place plays no part in
        // the comparison.
        Memo.SetSelStart(0);
        fresh.SetText(Memo.Text());
        EXPECT_EQ(rangeOf(Memo), rangeOf(fresh)) << edit.from << " " << edit.to;
        // Undo must also bring the range back to what the original text gives when loaded fresh.
        Memo.Undo();
        Memo.SetSelStart(0);
        fresh.SetText(edit.text);
        EXPECT_EQ(rangeOf(Memo), rangeOf(fresh)) << "undone " << edit.from << " " << edit.to;
    }
}

TEST_F(MemoEditingTest, ScreenReadersReadTheTextCaretAndLines)
{
    Load("ab\r\ncd", 3);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&Memo);
    ASSERT_NE(accessible, nullptr);
    QAccessibleTextInterface *text = accessible->textInterface();
    ASSERT_NE(text, nullptr);
    // A line break is one "\n" to a screen reader.
    EXPECT_EQ(text->characterCount(), 5);
    EXPECT_EQ(text->text(1, 4), QStringLiteral("b\nc"));
    EXPECT_EQ(text->cursorPosition(), 3);
    int start = 0;
    int end = 0;
    EXPECT_EQ(text->textAtOffset(4, QAccessible::LineBoundary, &start, &end), QStringLiteral("cd"));
    EXPECT_EQ(start, 3);
    // Offsets before the line break are the same for the screen reader and the memo, so 0 to 2
    // selects "ab".
    text->setSelection(0, 0, 2);
    EXPECT_EQ(Memo.SelText(), QStringLiteral("ab"));
}

} // namespace
