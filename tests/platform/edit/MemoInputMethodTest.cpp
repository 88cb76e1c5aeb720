// The edit control with an input method: a composition ends consistently
// whatever happens while it is shown, and the input method hears of every
// change of the caret's place.
#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCharFormat>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

#include "platform/edit/Memo.h"

namespace {

const QString Text = QStringLiteral("first line\r\nsecond\r\nthird");

class MemoInputMethodTest : public testing::Test {
public:
    TMemo Memo;

    void SetUp() override
    {
        Memo.resize(400, 200);
        Memo.show();
        Memo.activateWindow();
        Memo.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Memo));
    }

    void Send(QInputMethodEvent &event) { QApplication::sendEvent(&Memo, &event); }

    // A composition as ibus shows it: underlined, its cursor at its end.
    void Compose(const QString &preedit)
    {
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        QInputMethodEvent event(preedit, {{QInputMethodEvent::Cursor, int(preedit.size()), 1, {}},
                                          {QInputMethodEvent::TextFormat, 0, int(preedit.size()), underline}});
        Send(event);
    }

    void Commit(const QString &text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        Send(event);
    }

    int RowHeight() const
    {
        const QFontMetricsF metrics(Memo.font());
        return int(std::ceil(metrics.ascent() + metrics.descent()));
    }
};

// Whatever happens during a composition, the control paints without fault
// and the next commit lands either where the composition was (when it goes
// on) or at the caret after the composition's text was committed where it
// was shown (when it ended); a change of the whole text drops it.
TEST_F(MemoInputMethodTest, AnythingDuringACompositionLeavesAConsistentState)
{
    struct Case {
        const char *what;
        std::function<void(MemoInputMethodTest &)> action;
        QString result;
    } cases[] = {
        {"click on another line",
         [](MemoInputMethodTest &t) {
             QTest::mouseClick(t.Memo.viewport(), Qt::LeftButton, {}, QPoint(390, t.RowHeight() * 5 / 2));
         },
         "first nihaoline\r\nsecond\r\nthird你好"},
        {"click on the same line",
         [](MemoInputMethodTest &t) {
             QTest::mouseClick(t.Memo.viewport(), Qt::LeftButton, {}, QPoint(390, t.RowHeight() / 2));
         },
         "first nihaoline你好\r\nsecond\r\nthird"},
        {"Ctrl+End", [](MemoInputMethodTest &t) { QTest::keyClick(&t.Memo, Qt::Key_End, Qt::ControlModifier); },
         "first nihaoline\r\nsecond\r\nthird你好"},
        {"a window shortcut", [](MemoInputMethodTest &t) { QTest::keyClick(&t.Memo, Qt::Key_U, Qt::ControlModifier); },
         "first nihao你好line\r\nsecond\r\nthird"},
        {"caret set by a command", [](MemoInputMethodTest &t) { t.Memo.SetSelStart(0); },
         "你好first nihaoline\r\nsecond\r\nthird"},
        {"focus lost", [](MemoInputMethodTest &t) { t.Memo.clearFocus(); },
         "first nihao你好line\r\nsecond\r\nthird"},
        {"scrolled", [](MemoInputMethodTest &t) { t.Memo.verticalScrollBar()->setValue(2); },
         "first 你好line\r\nsecond\r\nthird"},
        {"resized", [](MemoInputMethodTest &t) { t.Memo.resize(60, 100); }, "first 你好line\r\nsecond\r\nthird"},
        {"word wrap", [](MemoInputMethodTest &t) { t.Memo.SetWordWrap(!t.Memo.WordWrap()); },
         "first 你好line\r\nsecond\r\nthird"},
        {"font", [](MemoInputMethodTest &t) { t.Memo.SetFont(TFont{QStringLiteral("Monospace"), 20}); },
         "first 你好line\r\nsecond\r\nthird"},
        {"new text", [](MemoInputMethodTest &t) { t.Memo.SetText(QStringLiteral("new")); }, "你好new"},
        {"text inserted by a command", [](MemoInputMethodTest &t) { t.Memo.ReplaceSel(QStringLiteral("T"), false); },
         "first T你好line\r\nsecond\r\nthird"},
    };
    for (const Case &c : cases) {
        Memo.SetWordWrap(false);
        Memo.resize(400, 200);
        Memo.setFocus();
        Memo.SetText(Text);
        Memo.SetSelStart(6);
        Compose(QStringLiteral("nihao"));
        Memo.grab();
        c.action(*this);
        Memo.grab();
        Commit(QStringLiteral("你好"));
        Memo.grab();
        EXPECT_EQ(Memo.Text(), c.result) << c.what;
    }
}

TEST_F(MemoInputMethodTest, ACompositionReplacesTheSelectionAndCommitsAtTheCaret)
{
    Memo.SetText(Text);
    Memo.SetSel(0, 5);
    Compose(QStringLiteral("ni"));
    EXPECT_EQ(Memo.Text(), QStringLiteral(" line\r\nsecond\r\nthird"));
    Compose(QStringLiteral("nihao"));
    Commit(QStringLiteral("你好"));
    EXPECT_EQ(Memo.Text(), QStringLiteral("你好 line\r\nsecond\r\nthird"));
    EXPECT_EQ(Memo.SelStart(), 2);
}

// The candidate window follows the caret: the input method is told of
// every change of the caret's rectangle.
TEST_F(MemoInputMethodTest, TheInputMethodHearsOfEveryMoveOfTheCaret)
{
    struct Case {
        const char *what;
        std::function<void(MemoInputMethodTest &)> action;
    } cases[] = {
        {"key", [](MemoInputMethodTest &t) { QTest::keyClick(&t.Memo, Qt::Key_Down); }},
        {"typing", [](MemoInputMethodTest &t) { QTest::keyClicks(&t.Memo, QStringLiteral("x")); }},
        {"composition", [](MemoInputMethodTest &t) { t.Compose(QStringLiteral("ni")); }},
        {"wheel", [](MemoInputMethodTest &t) {
             QWheelEvent wheel(QPointF(10, 10), t.Memo.mapToGlobal(QPointF(10, 10)), {}, QPoint(0, -120),
                               Qt::NoButton, {}, Qt::NoScrollPhase, false);
             QApplication::sendEvent(t.Memo.viewport(), &wheel);
         }},
        {"scroll bar", [](MemoInputMethodTest &t) { t.Memo.verticalScrollBar()->setValue(3); }},
        {"resize", [](MemoInputMethodTest &t) { t.Memo.resize(300, 150); }},
        {"font", [](MemoInputMethodTest &t) { t.Memo.SetFont(TFont{QStringLiteral("Monospace"), 16}); }},
        {"word wrap", [](MemoInputMethodTest &t) { t.Memo.SetWordWrap(!t.Memo.WordWrap()); }},
        {"window moved", [](MemoInputMethodTest &t) {
             t.Memo.move(t.Memo.pos() + QPoint(40, 30));
             QApplication::processEvents();
         }},
    };
    QString many;
    for (int i = 0; i < 50; ++i)
        many += QStringLiteral("line %1\r\n").arg(i);
    for (const Case &c : cases) {
        Memo.SetText(many);
        Memo.SetSelStart(40);
        QSignalSpy moved(QGuiApplication::inputMethod(), &QInputMethod::cursorRectangleChanged);
        c.action(*this);
        EXPECT_GT(moved.count(), 0) << c.what;
    }
}

// Ranges come from the input method, another process: a cursor, formats
// and replacements outside the composition or the text are painted and
// applied within them, and the composition itself never enters the text.
TEST_F(MemoInputMethodTest, RangesOutsideTheCompositionOrTheTextAreKeptWithin)
{
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    for (const bool wrap : {false, true}) {
        Memo.SetWordWrap(wrap);
        Memo.SetText(Text);
        Memo.SetSelStart(6);
        for (const int v : {INT_MIN, -1000, -3, 3, 7, 1000, INT_MAX}) {
            QInputMethodEvent composition(QStringLiteral("ab"), {{QInputMethodEvent::Cursor, v, 1, {}},
                                                                 {QInputMethodEvent::TextFormat, v, 5, underline},
                                                                 {QInputMethodEvent::TextFormat, 1, v, underline},
                                                                 {QInputMethodEvent::Selection, v, v, {}}});
            Send(composition);
            Memo.grab();
            QInputMethodEvent replacement;
            replacement.setCommitString(QStringLiteral("x"), v, 3);
            Send(replacement);
            Memo.grab();
            QInputMethodEvent replacingUnder(QStringLiteral("cd"), {});
            replacingUnder.setCommitString(QStringLiteral("y"), 2, v);
            Send(replacingUnder);
            Memo.grab();
        }
        Commit(QStringLiteral("Z"));
        EXPECT_TRUE(Memo.Text().contains(u'Z'));
        EXPECT_FALSE(Memo.Text().contains(QStringLiteral("ab")) || Memo.Text().contains(QStringLiteral("cd")));
    }
}

// A screen reader may ask where a point is, or for the row of an offset,
// while a composition is shown inside a wrapped line: the answers are
// places in the text, the composed text not counted.
TEST_F(MemoInputMethodTest, QuestionsDuringACompositionInAWrappedLineAnswerPlacesInTheText)
{
    Memo.SetWordWrap(true);
    Memo.resize(120, 200);
    const QString text = QStringLiteral("word ").repeated(12) + QStringLiteral("\r\nend");
    Memo.SetText(text);
    Memo.SetSelStart(7);
    Compose(QStringLiteral("zhongwen").repeated(5));
    Memo.grab();
    QAccessibleTextInterface *reader = QAccessible::queryAccessibleInterface(&Memo)->textInterface();
    for (int y = 0; y < 8 * RowHeight(); y += RowHeight() / 2) {
        for (int x = 0; x < 120; x += 7) {
            const int offset = reader->offsetAtPoint(Memo.viewport()->mapToGlobal(QPoint(x, y)));
            ASSERT_GE(offset, 0);
            ASSERT_LE(offset, text.size());
            int start = -1;
            int end = -1;
            reader->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
            EXPECT_TRUE(start >= 0 && start <= end && end <= text.size()) << x << "," << y << ": " << start << "-" << end;
        }
    }
    Commit(QStringLiteral("中文"));
    EXPECT_EQ(Memo.Text(), text.left(7) + QStringLiteral("中文") + text.mid(7));
}

} // namespace
