// The hand-painted status bar as a screen reader reads it: one label per
// panel with the panel's text and place, read anew as the text changes.
// (The name change it announces needs an active accessibility bridge: the
// window test status_bar_screen_reader hears it over AT-SPI.)
#include <QAccessible>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "platform/widgets/StatusBar.h"

namespace {

class StatusBarAccessibilityTest : public testing::Test {
protected:
    QWidget Window;
    TStatusBar *Bar = new TStatusBar(&Window);
    QAccessibleInterface *Accessible = nullptr;

    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&Window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch();
        layout->addWidget(Bar);
        Bar->Panels() = {{QStringLiteral("UTF-8 | Unix 换行 (LF)"), 120, Qt::AlignLeft},
                         {QStringLiteral("  行 1 列,行 1 列 "), 100, Qt::AlignRight}};
        Window.resize(400, 100);
        Window.show();
        Accessible = QAccessible::queryAccessibleInterface(Bar);
    }
    QRect OnScreen(int x, int width) const { return QRect(Bar->mapToGlobal(QPoint(x, 0)), QSize(width, 19)); }
};

TEST_F(StatusBarAccessibilityTest, EveryPanelIsALabelWithItsTextAndPlace)
{
    ASSERT_NE(Accessible, nullptr);
    EXPECT_EQ(Accessible->role(), QAccessible::StatusBar);
    ASSERT_EQ(Accessible->childCount(), 2);
    const QRect places[] = {OnScreen(0, 120), OnScreen(120, 280)};
    for (int i = 0; i < 2; ++i) {
        QAccessibleInterface *panel = Accessible->child(i);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->role(), QAccessible::StaticText);
        EXPECT_EQ(panel->text(QAccessible::Name), Bar->Panels()[std::size_t(i)].Text);
        EXPECT_EQ(panel->rect(), places[i]);
        EXPECT_EQ(panel->parent(), Accessible);
        // A screen reader holding a panel finds the same one again.
        EXPECT_EQ(Accessible->child(i), panel);
        EXPECT_EQ(Accessible->indexOfChild(panel), i);
        EXPECT_EQ(Accessible->childAt(places[i].center().x(), places[i].center().y()), panel);
    }
    EXPECT_EQ(Accessible->child(2), nullptr);
}

TEST_F(StatusBarAccessibilityTest, APanelReadsItsNewTextAndAHiddenBarNoPlace)
{
    QAccessibleInterface *caretPanel = Accessible->child(1);
    Bar->SetPanelText(1, QStringLiteral("  行 2 列,行 5 列 "));
    EXPECT_EQ(caretPanel->text(QAccessible::Name), QStringLiteral("  行 2 列,行 5 列 "));
    EXPECT_FALSE(caretPanel->state().invisible);
    Bar->hide();
    EXPECT_TRUE(caretPanel->state().invisible);
    EXPECT_TRUE(caretPanel->rect().isEmpty());
    EXPECT_EQ(caretPanel->text(QAccessible::Name), QStringLiteral("  行 2 列,行 5 列 "));
}

} // namespace
