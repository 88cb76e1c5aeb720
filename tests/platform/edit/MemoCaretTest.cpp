// Where the caret goes in the edit control as a user drives it: over whole
// clusters, to the ends of wrapped rows, up and down at the x it keeps, and
// how the scroll bars follow.
#include <QApplication>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <gtest/gtest.h>

#include "ShownMemo.h"
#include "platform/edit/Memo.h"

namespace {

// Builds a QString from a zero-terminated UTF-32 literal, so a case can name combining marks and
// code points outside the Basic Multilingual Plane directly. Such a code point takes two UTF-16
// units in the result, and the tests' offsets count those units.
QString U(const char32_t *text)
{
    return QString::fromUcs4(text);
}

class MemoCaretTest : public TShownMemoTest {
protected:
    // Clicks go to the memo in list order, so each key acts on the caret and selection that the
    // earlier keys left.
    void Keys(const QList<std::pair<Qt::Key, Qt::KeyboardModifiers>> &keys)
    {
        for (const auto &[key, modifiers] : keys)
            QTest::keyClick(&Memo, key, modifiers);
    }
    // The top of the row showing the caret, from the caret's own rectangle.
    int CaretRowTop()
    {
        const QWidget &widget = Memo;
        // The cursor rectangle comes in the memo's own coordinates. Taking away the viewport's y
        // puts it in viewport coordinates, the ones that CharacterRect and the tests' mouse
        // positions use, so the two can be compared directly.
        return widget.inputMethodQuery(Qt::ImCursorRectangle).toRect().top() - Memo.viewport()->y();
    }
};

// Short names that keep the key lists in the case tables readable.
constexpr Qt::KeyboardModifiers None = Qt::NoModifier;
constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;

TEST_F(MemoCaretTest, KeysStepOverWholeClustersAndBackspaceTakesOneCodePoint)
{
    struct Case {
        const char *what;
        QString text;
        int caret;
        QList<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
        // Typed only when not empty, so the Delete and Backspace cases check what the key alone
        // left.
        QString typed; // typed after the keys
        QString result;
    } cases[] = {
        {"Right then typing after an accented e", U(U"e\u0301"), 0, {{Qt::Key_Right, None}}, "#", U(U"e\u0301#")},
        {"Left before an accented e", U(U"ae\u0301"), 3, {{Qt::Key_Left, None}}, "#", U(U"a#e\u0301")},
        {"Delete takes the accent along", U(U"e\u0301x"), 0, {{Qt::Key_Delete, None}}, "", U(U"x")},
        {"Delete takes a whole flag", U(U"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7"), 0, {{Qt::Key_Delete, None}}, "",
         U(U"\U0001F1EB\U0001F1F7")},
        {"Right over a skin-tone emoji", U(U"\U0001F44D\U0001F3FDx"), 0, {{Qt::Key_Right, None}}, "#",
         U(U"\U0001F44D\U0001F3FD#x")},
        {"Right over a ZWJ family", U(U"\U0001F468\u200D\U0001F469\u200D\U0001F467x"), 0, {{Qt::Key_Right, None}},
         "#", U(U"\U0001F468\u200D\U0001F469\u200D\U0001F467#x")},
        {"Right over Thai", U(U"\u0E01\u0E34\u0E02"), 0, {{Qt::Key_Right, None}}, "#", U(U"\u0E01\u0E34#\u0E02")},
        {"Right over Hangul jamo", U(U"\u1100\u1161\u11A8x"), 0, {{Qt::Key_Right, None}}, "#",
         U(U"\u1100\u1161\u11A8#x")},
        {"Shift+Right selects the cluster", U(U"e\u0301x"), 0, {{Qt::Key_Right, Shift}}, "#", U(U"#x")},
        {"Backspace takes the accent only", U(U"e\u0301x"), 2, {{Qt::Key_Backspace, None}}, "", U(U"ex")},
        {"Backspace takes a whole CR LF", U(U"a\r\nb"), 3, {{Qt::Key_Backspace, None}}, "", U(U"ab")},
    };
    // Each case reloads the text and caret, so nothing carries over from the case before. Worked
    // example: "Backspace takes a whole CR LF" starts at offset 3, after the LF of "a\r\nb", and
    // one Backspace must remove both units, leaving "ab".
    for (const Case &c : cases) {
        Load(c.text, c.caret);
        Keys(c.keys);
        if (!c.typed.isEmpty())
            QTest::keyClicks(&Memo, c.typed);
        EXPECT_EQ(Memo.Text(), c.result) << c.what;
    }
}

TEST_F(MemoCaretTest, DoubleClickSelectsWholeClusters)
{
    struct Case {
        QString text;
        QString word;
    } cases[] = {
        {U(U"!\u0301 b"), U(U"!\u0301")},
        {U(U"\U0001F468\u200D\U0001F469\u200D\U0001F467 b"), U(U"\U0001F468\u200D\U0001F469\u200D\U0001F467")},
    };
    for (const Case &c : cases) {
        Load(c.text, 0);
        // A point a few pixels into the first row, which lands on the first cluster of the line.
        QTest::mouseDClick(Memo.viewport(), Qt::LeftButton, {}, QPoint(4, 5));
        EXPECT_EQ(Memo.SelText(), c.word);
        // Waiting past the double-click interval keeps the next case's double-click from being
        // read as a triple click that continues this one.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    }
}

// Under word wrap: the end of a row that wrapped inside a word is after its
// last character, on that row; one that wrapped at a space ends before it.
TEST_F(MemoCaretTest, RowEndsOfWrappedRows)
{
    Memo.SetWordWrap(true);
    struct Case {
        const char *what;
        QString text;
        // Whether the first row's wrap falls at a space, where the row end is before that space,
        // or inside a word or ideograph run.
        bool atSpace;
    } cases[] = {
        {"Chinese", QStringLiteral("中文测试编辑器文本").repeated(20), false},
        {"a long word", QString(400, u'w'), false},
        {"words", QStringLiteral("one two three four ").repeated(20), true},
    };
    enum class How { End, ShiftEnd, Click, Drag };
    for (const Case &c : cases) {
        for (const How how : {How::End, How::ShiftEnd, How::Click, How::Drag}) {
            Load(c.text, 0);
            // Measured with the caret at 0, so it is the top of the first row.
            const int firstRow = CaretRowTop();
            // Three pixels short of the viewport's right edge on the first row, which is past that
            // row's last glyph.
            const QPoint beyond(Memo.viewport()->width() - 3, firstRow + 3);
            switch (how) {
            case How::End: QTest::keyClick(&Memo, Qt::Key_End); break;
            case How::ShiftEnd: QTest::keyClick(&Memo, Qt::Key_End, Qt::ShiftModifier); break;
            case How::Click: QTest::mouseClick(Memo.viewport(), Qt::LeftButton, {}, beyond); break;
            case How::Drag:
                // The drag starts near the left of the first row and ends past its last glyph,
                // leaving the caret at the drag's end.
                QTest::mousePress(Memo.viewport(), Qt::LeftButton, {}, QPoint(2, firstRow + 3));
                QTest::mouseMove(Memo.viewport(), beyond);
                QTest::mouseRelease(Memo.viewport(), Qt::LeftButton, {}, beyond);
                break;
            }
            const int end = Memo.CaretOffset();
            // A caret before the end of the text shows that the first row really wrapped.
            ASSERT_LT(end, c.text.size()) << c.what;
            const QString what = QStringLiteral("%1, way %2").arg(c.what).arg(int(how));
            ASSERT_GT(end, 0) << what.toStdString();
            // After a wrap inside a word, the caret's offset is also where the next row starts.
            // The caret must still be drawn on the first row, after that row's last character.
            EXPECT_EQ(CaretRowTop(), firstRow) << what.toStdString();
            EXPECT_EQ(Memo.CharacterRect(end - 1).top(), firstRow) << what.toStdString();
            EXPECT_EQ(c.text.at(end) == u' ', c.atSpace) << what.toStdString();
            // Inside a word, the character at the end offset is the first one of the next row, so
            // it sits lower than the first row.
            if (!c.atSpace)
                EXPECT_GT(Memo.CharacterRect(end).top(), firstRow) << what.toStdString();
            // Home goes back to the start of the same row.
            QTest::keyClick(&Memo, Qt::Key_Home);
            EXPECT_EQ(Memo.CaretOffset(), 0) << what.toStdString();
        }
    }
}

// The offset that End reports must be where typing goes: the '#' is inserted exactly there and
// nowhere else.
TEST_F(MemoCaretTest, TypingAtTheEndOfAWrappedRowGoesAfterItsLastCharacter)
{
    Memo.SetWordWrap(true);
    const QString text = QStringLiteral("中文测试编辑器文本").repeated(20);
    Load(text, 0);
    QTest::keyClick(&Memo, Qt::Key_End);
    const int end = Memo.CaretOffset();
    QTest::keyClicks(&Memo, "#");
    EXPECT_EQ(Memo.Text(), QString(text).insert(end, u'#'));
}

// Without word wrap, in a control 400 pixels wide: lines of 150 characters
// scroll it.
TEST_F(MemoCaretTest, UpAndDownKeepTheColumnTheyStartedFrom)
{
    // 150 characters are wider than the 400-pixel control, so column 150 can only be reached by
    // scrolling horizontally.
    const QString wide(150, u'a');
    const QString ten = QStringLiteral("abcdefghij");
    struct Case {
        const char *what;
        QString text;
        int caret;
        QList<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
        int line;
        // Worked cases: in "short line in between keeps it" the caret starts at column 8. The
        // first Down lands on "abc" at column 3, its end, and the second Down returns to column 8.
        // In "typing resets it" the typed x moves the caret to column 4 of "abcx", so the next
        // Down goes to column 4.
        int column;
    } cases[] = {
        {"over an empty line to a scrolled column", wide + "\r\n\r\n" + wide, 0,
         {{Qt::Key_End, None}, {Qt::Key_Down, None}, {Qt::Key_Down, None}}, 2, 150},
        {"and back up", wide + "\r\n\r\n" + wide, 0,
         {{Qt::Key_End, None}, {Qt::Key_Down, None}, {Qt::Key_Down, None}, {Qt::Key_Up, None}, {Qt::Key_Up, None}},
         0, 150},
        {"Left after a selection resets it", ten + "\r\nabc\r\n" + ten, 2,
         {{Qt::Key_End, Shift}, {Qt::Key_Down, Shift}, {Qt::Key_Left, None}, {Qt::Key_Down, None}}, 1, 2},
        {"Left resets it", ten + "\r\nabc\r\n" + ten, 8,
         {{Qt::Key_Down, None}, {Qt::Key_Left, None}, {Qt::Key_Down, None}}, 2, 2},
        {"typing resets it", ten + "\r\nabc\r\n" + ten, 8,
         {{Qt::Key_Down, None}, {Qt::Key_X, None}, {Qt::Key_Down, None}}, 2, 4},
        {"short line in between keeps it", ten + "\r\nabc\r\n" + ten, 8,
         {{Qt::Key_Down, None}, {Qt::Key_Down, None}}, 2, 8},
        {"Up on the first line keeps it", ten + "\r\n" + ten, 3, {{Qt::Key_Up, None}, {Qt::Key_Down, None}}, 1, 3},
        {"Down on the last line keeps it", ten + "\r\n" + ten, 15, {{Qt::Key_Down, None}, {Qt::Key_Up, None}}, 0, 3},
    };
    // Without wrapping, each line is one row, so line and column describe the caret fully.
    Memo.SetWordWrap(false);
    for (const Case &c : cases) {
        Load(c.text, c.caret);
        Keys(c.keys);
        const int caret = int(Memo.CaretOffset());
        const int line = Memo.LineFromChar(caret);
        EXPECT_EQ(line, c.line) << c.what;
        // The column is the caret's offset minus the offset where its line starts.
        EXPECT_EQ(caret - Memo.LineIndex(line), c.column) << c.what;
    }
}

TEST_F(MemoCaretTest, HorizontalScrollIsInPixelsAndKeepsChineseAndAsciiAligned)
{
    Memo.SetWordWrap(false);
    Memo.SetScrollBars(ssBoth);
    const QString chinese = QStringLiteral("中文").repeated(40);
    const QString ascii = QString(160, u'a');
    Load(chinese + "\r\n" + ascii, 0);
    // Skips the 80 Chinese characters and the CR LF, so ASCII offsets start at 82 and the last two
    // probes are 142 and 162.
    const int asciiStart = chinese.size() + 2;
    const int offsets[] = {30, 40, asciiStart + 60, asciiStart + 80};
    QList<int> before;
    for (const int offset : offsets)
        before.append(Memo.CharacterRect(offset).left());
    // Moving the bar by 100 must shift every probe by exactly 100 pixels, on the Chinese line and
    // the ASCII line alike, which shows that the scroll value is in pixels, not characters.
    Memo.horizontalScrollBar()->setValue(100);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Memo.CharacterRect(offsets[i]).left(), before[i] - 100) << offsets[i];
}

TEST_F(MemoCaretTest, TheWheelStopsAtTheEndOfTheWidestLine)
{
    Memo.SetWordWrap(false);
    Memo.SetScrollBars(ssBoth);
    Load(QString(100, u'a') + "\r\n" + QStringLiteral("中").repeated(100) + "\r\nshort", 0);
    QScrollBar *bar = Memo.horizontalScrollBar();
    const int widest = bar->maximum();
    ASSERT_GT(widest, 0);
    for (int i = 0; i < 50; ++i) {
        // Fifty notches of a horizontal wheel delta, far more than the line's width needs, to
        // press against the end of the range.
        QWheelEvent wheel(QPointF(50, 50), Memo.viewport()->mapToGlobal(QPointF(50, 50)), {}, QPoint(-120, 0),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Memo.viewport(), &wheel);
    }
    // Scrolling past the end must neither grow the range nor leave the value beyond it.
    EXPECT_EQ(bar->maximum(), widest);
    EXPECT_EQ(bar->value(), widest);
    // The widest line's end is on the screen, nothing beyond it.
    const QRect end = Memo.CharacterRect(Memo.LineIndex(1) + 99);
    EXPECT_TRUE(Memo.viewport()->rect().contains(end.topLeft()));
    // Its right edge lies within 30 pixels of the viewport's right edge: the view stopped at the
    // line's end, with no blank stretch after it.
    EXPECT_GE(end.right(), Memo.viewport()->width() - 30);
}

TEST_F(MemoCaretTest, UnderWordWrapTheScrollBarCountsRowsOfALongLine)
{
    Memo.SetWordWrap(true);
    // One line of 20000 characters, which wraps into thousands of rows.
    const QString text = QStringLiteral("word ").repeated(4000) + "\r\nlast";
    Load(text, 0);
    QScrollBar *bar = Memo.verticalScrollBar();
    // Thousands of rows, not two lines.
    EXPECT_GT(bar->maximum(), 200);
    QTest::keyClick(&Memo, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), bar->maximum());
    // The caret in the middle of the line puts the bar near the middle.
    Memo.SetSelStart(text.size() / 2);
    Memo.SetSelLength(0);
    const double middle = double(bar->value()) / bar->maximum();
    EXPECT_GT(middle, 0.3);
    EXPECT_LT(middle, 0.7);
    // Stepping the bar from the top reaches the last row.
    QTest::keyClick(&Memo, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 0);
    int steps = 0;
    // The step cap stops the loop if the bar ever fails to advance.
    while (bar->value() < bar->maximum() && steps < 100000) {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        ++steps;
    }
    // A rectangle that is not null for the last character of the long line shows that its last row
    // came into view.
    EXPECT_FALSE(Memo.CharacterRect(text.size() - 1).isNull());
    // Dragging it to the middle shows the middle of the line.
    bar->setSliderDown(true);
    bar->setValue(bar->maximum() / 2);
    bar->setSliderDown(false);
    // The offset in the viewport's top-left corner tells which part of the line is shown.
    const int first = int(Memo.OffsetAt(QPoint(3, 3)));
    EXPECT_GT(first, text.size() / 4);
    EXPECT_LT(first, text.size() * 3 / 4);
}

} // namespace
