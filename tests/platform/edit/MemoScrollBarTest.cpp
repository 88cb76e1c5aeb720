// The vertical scroll bar under word wrap, where its rows are estimated:
// its ends are the text's ends whatever lines the estimate missed, and a
// step of it always moves the text.
#include <QScrollBar>
#include <gtest/gtest.h>

#include "ShownMemo.h"
#include "platform/edit/Memo.h"

namespace {

class MemoScrollBarTest : public TShownMemoTest {
protected:
    // Drags the handle to `value` through the middle, as a hand does.
    void DragTo(int value)
    {
        QScrollBar *bar = Memo.verticalScrollBar();
        bar->setSliderDown(true);
        bar->setValue(bar->maximum() / 2);
        bar->setValue(value < 0 ? bar->maximum() : value);
        bar->setSliderDown(false);
    }
};

TEST_F(MemoScrollBarTest, DraggingOrSteppingTheHandleToAnEndShowsThatEndOfTheText)
{
    // Many short lines and a few long lines of wide characters: an even
    // sample of lines misses the long ones.
    QStringList shortLines;
    for (int i = 0; i < 2000; ++i)
        shortLines << QStringLiteral("line %1").arg(i);
    const QStringList longLines(3, QString(9000, QChar(0x6625)));
    const struct {
        const char *what;
        QStringList lines;
    } cases[] = {
        {"short lines, then long ones", shortLines + longLines},
        {"long lines, then short ones", longLines + shortLines},
        {"long lines among short ones", shortLines.mid(0, 1000) + longLines + shortLines.mid(1000)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Memo.SetWordWrap(true);
        const QString text = c.lines.join("\r\n");
        Load(text, 0);
        QScrollBar *bar = Memo.verticalScrollBar();
        for (int round = 0; round < 2; ++round) {
            DragTo(-1);
            EXPECT_FALSE(Memo.CharacterRect(text.size() - 1).isNull());
            EXPECT_EQ(bar->value(), bar->maximum());
            DragTo(0);
            EXPECT_FALSE(Memo.CharacterRect(0).isNull());
            EXPECT_EQ(bar->value(), 0);
        }
        // A row away from an end, a step of the bar goes back to it.
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        EXPECT_FALSE(Memo.CharacterRect(0).isNull());
        EXPECT_EQ(bar->value(), 0);
        DragTo(-1);
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        EXPECT_LT(bar->value(), bar->maximum());
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_FALSE(Memo.CharacterRect(text.size() - 1).isNull());
        EXPECT_EQ(bar->value(), bar->maximum());
    }
}

} // namespace
