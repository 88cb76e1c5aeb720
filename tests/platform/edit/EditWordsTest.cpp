// Word steps and the word at an offset, as Ctrl+Left/Right, Ctrl+Backspace,
// Ctrl+Delete and a double-click take them: Chinese, Japanese and Thai by
// the dictionary, Latin text, digits, '_' and punctuation by runs.
#include <gtest/gtest.h>

#include "platform/edit/Input.h"
#include "platform/edit/TextBuffer.h"

namespace {

struct TBufferOf : TTextBuffer {
    explicit TBufferOf(const QString &text) { Assign(text); }
};

// Where Ctrl+Right stops from the start, step by step to the end.
std::vector<qsizetype> StopsRight(const TTextBuffer &buffer)
{
    std::vector<qsizetype> stops;
    for (qsizetype at = 0; at < buffer.Length();)
        stops.push_back(at = NextWordStart(buffer, at));
    return stops;
}

// Where Ctrl+Left stops from the end, step by step to the start.
std::vector<qsizetype> StopsLeft(const TTextBuffer &buffer)
{
    std::vector<qsizetype> stops;
    for (qsizetype at = buffer.Length(); at > 0;)
        stops.push_back(at = PreviousWordStart(buffer, at));
    return stops;
}

TEST(EditWordsTest, StepsGoByDictionaryWordsInChineseJapaneseAndThaiAndByRunsElsewhere)
{
    struct Case {
        const char *what;
        QString text;
        std::vector<qsizetype> right;
        std::vector<qsizetype> left;
    } cases[] = {
        {"a Chinese line of verse", QStringLiteral("春眠不觉晓"), {2, 4, 5}, {4, 2, 0}},
        {"Chinese greeting", QStringLiteral("你好世界"), {2, 4}, {2, 0}},
        {"Chinese with punctuation", QStringLiteral("你好，世界。"), {2, 3, 5, 6}, {5, 3, 2, 0}},
        {"Japanese", QStringLiteral("私は学生です"), {1, 2, 4, 6}, {4, 2, 1, 0}},
        {"Thai", QStringLiteral("สวัสดีครับ"), {6, 10}, {6, 0}},
        {"Latin after Chinese", QStringLiteral("你好world"), {2, 7}, {2, 0}},
        {"Latin, digits, '_' and punctuation", QStringLiteral("foo_bar baz, 42x"), {8, 11, 13, 16}, {13, 11, 8, 0}},
        {"an apostrophe divides as before", QStringLiteral("can't"), {3, 4, 5}, {4, 3, 0}},
    };
    for (const Case &c : cases) {
        const TBufferOf buffer(c.text);
        EXPECT_EQ(StopsRight(buffer), c.right) << c.what;
        EXPECT_EQ(StopsLeft(buffer), c.left) << c.what;
    }
}

// A double-click selects the word under the pointer, a run of spaces on a
// space, and the word before the pointer at a word's end.
TEST(EditWordsTest, TheWordAtAnOffsetIsTheDictionarysInChineseAndTheRunElsewhere)
{
    struct Case {
        QString text;
        qsizetype offset;
        qsizetype first;
        qsizetype last;
    } cases[] = {
        {QStringLiteral("春眠不觉晓"), 0, 0, 2},   {QStringLiteral("春眠不觉晓"), 3, 2, 4},
        {QStringLiteral("春眠不觉晓"), 4, 4, 5},   {QStringLiteral("春眠不觉晓"), 5, 4, 5},
        {QStringLiteral("ab   cd"), 3, 2, 5},      {QStringLiteral("foo_bar baz"), 7, 0, 7},
        {QStringLiteral("你好world"), 3, 2, 7},    {QStringLiteral("x 私は学生です"), 4, 4, 6},
    };
    for (const Case &c : cases) {
        const TBufferOf buffer(c.text);
        EXPECT_EQ(WordAt(buffer, c.offset), std::make_pair(c.first, c.last)) << c.text.toStdString() << " " << c.offset;
    }
}

// Deep in a line of Chinese many times longer than the window the
// dictionary sees, a step still stops at a word and never past the window.
TEST(EditWordsTest, AStepInALongChineseLineStaysNearTheCaret)
{
    QString line;
    for (int i = 0; i < 20000; ++i)
        line += QStringLiteral("春眠不觉晓");
    const TBufferOf buffer(line);
    const qsizetype middle = 50000;
    EXPECT_EQ(NextWordStart(buffer, middle), middle + 2);
    EXPECT_EQ(PreviousWordStart(buffer, middle), middle - 1);
}

} // namespace
