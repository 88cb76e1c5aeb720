// Dialogs fit the screen they open on, and windows are placed by their
// outer frame.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "platform/widgets/WindowFit.h"

namespace {

// The primary screen's available area, which leaves out space taken by panels and docks.
QRect Available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

TEST(WindowFit, ADialogTallerThanTheScreenScrollsItsContentsAboveItsButtons)
{
    // Called before the dialog is shown, so that showing it is fitted to the screen.
    FitDialogsToScreen();
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *tall = new QLabel(QStringLiteral("tall"));
    // A minimum height of twice the available height means the dialog can never fit, so its
    // contents must be moved into a scroll area.
    tall->setMinimumSize(300, Available().height() * 2);
    layout->addWidget(tall);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    dialog.show();
    EXPECT_TRUE(Available().contains(dialog.frameGeometry()));
    auto *scroll = dialog.findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->widget()->isAncestorOf(tall));
    // The buttons stay outside the scroll area, inside the dialog.
    EXPECT_FALSE(scroll->isAncestorOf(buttons));
    // The OK button's rectangle in dialog coordinates; lying inside the dialog's rect means it can
    // be reached without scrolling.
    const QRect okButton(buttons->button(QDialogButtonBox::Ok)->mapTo(&dialog, QPoint(0, 0)),
                         buttons->button(QDialogButtonBox::Ok)->size());
    EXPECT_TRUE(dialog.rect().contains(okButton));
}

TEST(WindowFit, ADialogThatFitsIsLeftAsItIs)
{
    FitDialogsToScreen();
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("small")));
    dialog.show();
    // A dialog that fits gets no scroll area.
    EXPECT_EQ(dialog.findChild<QScrollArea *>(), nullptr);
}

TEST(WindowFit, AFrameIsPlacedBeforeTheFirstShowingAndMovedOntoTheScreen)
{
    // The owner is framed already: the dialog's frame is taken to be alike.
    QWidget owner;
    owner.show();
    QDialog dialog(&owner);
    dialog.resize(200, 100);
    // Placed before the first showing, while the dialog has no frame yet; the frame's top-left
    // must still land exactly at (40, 30).
    MoveFrameTo(&dialog, QPoint(40, 30));
    dialog.show();
    EXPECT_EQ(dialog.frameGeometry().topLeft(), QPoint(40, 30));
    dialog.hide();
    // A target ten pixels in from the bottom-right corner would leave most of the 200 x 100 dialog
    // off screen, so showing it must pull the whole frame back inside the available area.
    MoveFrameTo(&dialog, Available().bottomRight() - QPoint(10, 10));
    dialog.show();
    EXPECT_TRUE(Available().contains(dialog.frameGeometry()));
}

} // namespace
