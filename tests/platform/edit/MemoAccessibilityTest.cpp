// The edit control as a screen reader reads it: characters, words,
// sentences and lines are found around an offset in any text. (The events
// of changes need an active accessibility bridge: the window test
// screen_reader_events hears them over AT-SPI.)
#include <QAccessible>
#include <functional>
#include <gtest/gtest.h>

#include "platform/edit/Memo.h"

namespace {

class MemoAccessibilityTest : public testing::Test {
protected:
    TMemo Memo;
    QAccessibleTextInterface *TextInterface = nullptr;

    void SetUp() override
    {
        Memo.resize(400, 200);
        Memo.show();
        Memo.setFocus();
        TextInterface = QAccessible::queryAccessibleInterface(&Memo)->textInterface();
    }
    void Load(const QString &text) { Memo.SetText(text); }
};

TEST_F(MemoAccessibilityTest, ItemsAroundAnOffset)
{
    // Chinese text to its very end, where the default search of Qt never
    // returned; its words are the dictionary's.
    Load(QStringLiteral("中文的文本。第二句话\r\nHello big world. Yes\r\n最后一行中文"));
    using A = QAccessible;
    struct Case {
        int offset;
        A::TextBoundaryType type;
        int before, at, after; // starts of the items; -1 for none
        QString text;          // the item at the offset
    } cases[] = {
        {0, A::CharBoundary, -1, 0, 1, "中"},
        {0, A::WordBoundary, -1, 0, 2, "中文"},
        {2, A::WordBoundary, 0, 2, 3, "的"},
        {0, A::SentenceBoundary, -1, 0, 6, "中文的文本。"},
        {3, A::LineBoundary, -1, 0, 11, "中文的文本。第二句话\n"},
        {10, A::CharBoundary, 9, 10, 11, "\n"},
        {13, A::WordBoundary, 10, 11, 16, "Hello"},
        {16, A::WordBoundary, 11, 16, 17, " "},
        {19, A::SentenceBoundary, 6, 11, 28, "Hello big world. "},
        {29, A::LineBoundary, 0, 11, 32, "Hello big world. Yes\n"},
        {37, A::WordBoundary, 34, 36, -1, "中文"},
        {38, A::WordBoundary, 34, 36, -1, "中文"},
        {38, A::CharBoundary, 37, -1, -1, ""},
        {-1, A::LineBoundary, 11, 32, -1, "最后一行中文"},
    };
    for (const Case &c : cases) {
        int start = -2;
        int end = -2;
        const QString text = TextInterface->textAtOffset(c.offset, c.type, &start, &end);
        EXPECT_EQ(text, c.text) << c.offset << " " << c.type;
        EXPECT_EQ(start, c.at) << c.offset << " " << c.type;
        TextInterface->textBeforeOffset(c.offset, c.type, &start, &end);
        EXPECT_EQ(start, c.before) << "before " << c.offset << " " << c.type;
        TextInterface->textAfterOffset(c.offset, c.type, &start, &end);
        EXPECT_EQ(start, c.after) << "after " << c.offset << " " << c.type;
    }
}

// Screen readers count code points, and a line break as one "\n": in
// texts, counts, the caret, the selection and the items around an offset.
TEST_F(MemoAccessibilityTest, CharactersAndLineBreaksCountAsScreenReadersCountThem)
{
    Load(QStringLiteral("a\U0001F600b\r\n\U00020000c\r\nend"));
    EXPECT_EQ(TextInterface->characterCount(), 10);
    EXPECT_EQ(TextInterface->text(0, 3), QStringLiteral("a\U0001F600b"));
    EXPECT_EQ(TextInterface->text(2, 7), QStringLiteral("b\n\U00020000c\n"));
    EXPECT_EQ(TextInterface->text(0, -1), QString());
    Memo.SetSel(4, 8); // from the first line break to after the ideograph
    int start = 0;
    int end = 0;
    TextInterface->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(3, 5));
    EXPECT_EQ(TextInterface->cursorPosition(), 5);
    TextInterface->setCursorPosition(4);
    EXPECT_EQ(Memo.SelStart(), 6);
    EXPECT_EQ(TextInterface->textAtOffset(4, QAccessible::CharBoundary, &start, &end), QStringLiteral("\U00020000"));
    EXPECT_EQ(std::pair(start, end), std::pair(4, 5));
    EXPECT_EQ(TextInterface->textAtOffset(7, QAccessible::LineBoundary, &start, &end), QStringLiteral("end"));
    EXPECT_EQ(std::pair(start, end), std::pair(7, 10));
    EXPECT_EQ(TextInterface->characterRect(4).topLeft(), Memo.Viewport()->mapToGlobal(Memo.CharacterRect(6).topLeft()));
}

TEST_F(MemoAccessibilityTest, ItemsAreFoundNearTheOffsetInAHugeLine)
{
    Load(QString(4 << 20, QChar(0x4E2D)));
    for (const auto type : {QAccessible::WordBoundary, QAccessible::SentenceBoundary, QAccessible::LineBoundary,
                            QAccessible::CharBoundary}) {
        int start = 0;
        int end = 0;
        const QString text = TextInterface->textAtOffset(2 << 20, type, &start, &end);
        EXPECT_LE(start, 2 << 20) << type;
        EXPECT_GT(end, 2 << 20) << type;
        EXPECT_LE(text.size(), 2 * 4096) << type;
        EXPECT_EQ(text.size(), end - start) << type;
    }
}

TEST_F(MemoAccessibilityTest, UnderWordWrapALineIsARowOnTheScreen)
{
    Memo.SetWordWrap(true);
    QString words;
    for (int i = 0; i < 100; ++i)
        words += QStringLiteral("word ");
    Load(words + QStringLiteral("\r\nnext"));
    int start = 0;
    int end = 0;
    const QString first = TextInterface->textAtOffset(0, QAccessible::LineBoundary, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_GT(end, 5);
    EXPECT_LT(end, 200);
    EXPECT_TRUE(first.endsWith(QStringLiteral("word "))) << first.toStdString();
    const QString last = TextInterface->textAtOffset(499, QAccessible::LineBoundary, &start, &end);
    EXPECT_TRUE(last.endsWith(QStringLiteral("word \n"))) << last.toStdString();
    EXPECT_EQ(end, 501);
}

// A character's box is its glyph's, also where a row wrapped inside
// Chinese text right after it.
TEST_F(MemoAccessibilityTest, EveryIdeographOfAWrappedLineHasItsGlyphsBox)
{
    Memo.SetWordWrap(true);
    Load(QString(300, QChar(0x4E2D)));
    const int width = TextInterface->characterRect(0).width();
    EXPECT_GT(width, 4);
    int rows = 1;
    for (int offset = 1; offset < 300; ++offset) {
        const QRect box = TextInterface->characterRect(offset);
        if (box.isNull())
            break;
        rows += box.top() > TextInterface->characterRect(offset - 1).top();
        EXPECT_NEAR(box.width(), width, 1) << offset;
    }
    EXPECT_GT(rows, 1);
}

// The text has no attributes: one run covers it all, whatever the offset.
TEST_F(MemoAccessibilityTest, OneAttributeRunCoversTheWholeText)
{
    Load(QStringLiteral("first line\r\n第二行"));
    for (const int offset : {0, 3, 12, 15, -1, INT_MAX}) {
        int start = -2;
        int end = -2;
        EXPECT_EQ(TextInterface->attributes(offset, &start, &end), QString()) << offset;
        EXPECT_EQ(start, 0) << offset;
        EXPECT_EQ(end, 14) << offset;
    }
}

// Offsets come from another process: any value, under word wrap or not,
// is answered within the text and changes nothing but the selection.
TEST_F(MemoAccessibilityTest, OffsetsOutsideTheTextAreAnsweredSafely)
{
    const QString text = QStringLiteral("ab\r\n中文\r\nend");
    for (const bool wrap : {false, true}) {
        Memo.SetWordWrap(wrap);
        Load(text);
        for (const int offset : {INT_MIN, -1000, -3, 12, 13, 1000, INT_MAX}) {
            int start = 0;
            int end = 0;
            for (const auto type : {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
                                    QAccessible::LineBoundary, QAccessible::ParagraphBoundary}) {
                EXPECT_TRUE(TextInterface->textAtOffset(offset, type, &start, &end).size() <= text.size());
                TextInterface->textBeforeOffset(offset, type, &start, &end);
                TextInterface->textAfterOffset(offset, type, &start, &end);
            }
            TextInterface->characterRect(offset);
            TextInterface->offsetAtPoint(QPoint(offset, offset));
            EXPECT_TRUE(TextInterface->text(offset, 5).size() <= 5);
            EXPECT_TRUE(TextInterface->text(2, offset).size() <= text.size());
            TextInterface->setSelection(0, offset, 3);
            TextInterface->scrollToSubstring(4, offset);
            TextInterface->setCursorPosition(offset);
            EXPECT_GE(TextInterface->cursorPosition(), 0);
            EXPECT_LE(TextInterface->cursorPosition(), text.size());
        }
        EXPECT_EQ(Memo.Text(), text);
    }
}

// Assistive tools (dictation, a screen reader's commands) edit as the user
// does: undoably, with the program's line breaks, never in a read-only
// document; a negative end reaches the end of the text.
TEST_F(MemoAccessibilityTest, AssistiveToolsEditAsTheUserDoes)
{
    auto *editable = QAccessible::queryAccessibleInterface(&Memo)->editableTextInterface();
    ASSERT_NE(editable, nullptr);
    struct Case {
        const char *what;
        std::function<void()> edit;
        QString result;
    } cases[] = {
        {"insert", [&] { editable->insertText(2, QStringLiteral("X\nY")); }, QStringLiteral("中文X\r\nY的文本\r\nend")},
        {"delete", [&] { editable->deleteText(1, 3); }, QStringLiteral("中文本\r\nend")},
        {"delete to the end", [&] { editable->deleteText(5, -1); }, QStringLiteral("中文的文本")},
        {"replace", [&] { editable->replaceText(0, 2, QStringLiteral("英文")); }, QStringLiteral("英文的文本\r\nend")},
        {"outside the text", [&] { editable->insertText(1000, QStringLiteral("!")); },
         QStringLiteral("中文的文本\r\nend!")},
    };
    const QString text = QStringLiteral("中文的文本\r\nend");
    for (const Case &c : cases) {
        Load(text);
        Memo.SetModified(false);
        c.edit();
        EXPECT_EQ(Memo.Text(), c.result) << c.what;
        EXPECT_TRUE(Memo.Modified()) << c.what;
        Memo.Undo();
        EXPECT_EQ(Memo.Text(), text) << c.what;
    }
    Memo.SetReadOnly(true);
    editable->insertText(0, QStringLiteral("no"));
    editable->deleteText(0, -1);
    EXPECT_EQ(Memo.Text(), text);
}

} // namespace
