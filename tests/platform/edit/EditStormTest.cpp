// The edit control under a storm of keys, typing in every script, input
// method compositions, clicks, drags, zooms, resizes, word wrap and a screen
// reader's questions and edits: after every step the changes it told add up
// to its text and the selection lies whole inside it.
#include <gtest/gtest.h>
#include <random>

#include "EditStorm.h"
#include "ShownMemo.h"

namespace {

class EditStormTest : public TShownMemoTest {};

TEST_F(EditStormTest, EveryStepLeavesTheToldTextAndTheSelectionConsistent)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        Memo.SetWordWrap(seed % 2 == 0);
        Memo.resize(400, 200);
        Load(QStringLiteral("first line 中文\r\n\r\nsecond \U0001F600 line\r\nthird"), 3);
        TEditStorm storm(Memo);
        std::mt19937 random(seed);
        for (int step = 0; step < 300; ++step) {
            const auto code = quint8(random());
            const auto detail = quint32(random());
            storm.Apply(code, detail);
            ASSERT_EQ(storm.Inconsistency(), QString()) << "seed " << seed << " step " << step << " code "
                                                        << int(code) << " detail " << detail;
        }
        Memo.grab();
    }
}

} // namespace
