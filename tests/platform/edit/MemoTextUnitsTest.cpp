/*
 * Checks TextUnits against a plain slice of the same string for every offset from one before the
 * text to one past it, and every length up to two past it. Also checks that ClearSelection deletes
 * text only when the selection is not empty.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "platform/edit/Memo.h"

namespace {

TEST(MemoTextUnitsTest, GivesExactlyTheCodeUnitsOfARange)
{
    TMemo memo;
    const QString text = QStringLiteral("a\r\n中\U0001F600b\U0001F600");
    memo.SetText(text);
    const int size = int(text.size());
    for (int offset = -1; offset <= size + 1; ++offset)
        for (int length = 0; length <= size + 2; ++length) {
            // The expected slice clamps the offset into [0, size] and the end into [start, size].
            // For example, offset -1 with length 3 gives start 0 and end 2, so the slice is "a\r".
            const int start = std::clamp(offset, 0, size);
            const int end = std::clamp(offset + length, start, size);
            // Unlike selection offsets, the expected slice is not moved to a pair's start: offset
            // 5 with length 1 gives the lone low surrogate of the first smile.
            EXPECT_EQ(memo.TextUnits(offset, length), text.mid(start, end - start)) << offset << "+" << length;
        }
}

TEST(MemoClearSelectionTest, DeletesTheSelectionOnlyWhenThereIsOne)
{
    TMemo memo;
    memo.SetText(QStringLiteral("abc"));
    memo.SetSelStart(1);
    // With the caret collapsed at 1, nothing is deleted.
    memo.ClearSelection();
    EXPECT_EQ(memo.Text(), QStringLiteral("abc"));
    memo.SetSel(1, 2);
    memo.ClearSelection();
    EXPECT_EQ(memo.Text(), QStringLiteral("ac"));
}

} // namespace
