// The window's stored placement and stay-on-top style, and the Font dialog.
#include <QApplication>
#include <QCheckBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/Dialogs.h"
#include "platform/Form.h"

namespace {

// Width and Height set before the first show are the outer, framed size. After processEvents lets
// the window manager add its frame, the getters and frameGeometry both report 640 by 480, so the
// client area is smaller than the values given.
TEST(ShellFormTest, OuterSizeSetBeforeShowingComesBackOnceFramed)
{
    TForm form;
    form.SetWidth(640);
    form.SetHeight(480);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.Width(), 640);
    EXPECT_EQ(form.Height(), 480);
    EXPECT_EQ(form.frameGeometry().size(), QSize(640, 480));
}

// Changing the window flags to stay-on-top can make Qt hide and re-create the native window. So
// after the switch the window must still be visible, in the same frame, the focus window, and with
// focus on the edit.
TEST(ShellFormTest, StayOnTopKeepsPlacementStateAndActivation)
{
    TForm form;
    auto *edit = new QLineEdit(&form);
    form.setCentralWidget(edit);
    form.show();
    form.SetLeft(30);
    form.SetTop(40);
    form.SetWidth(500);
    form.SetHeight(300);
    form.activateWindow();
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(form.isActiveWindow());
    const QRect frame = form.frameGeometry();
    form.SetFormStyle(fsStayOnTop);
    QApplication::processEvents();
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.frameGeometry(), frame);
    EXPECT_EQ(QGuiApplication::focusWindow(), form.windowHandle());
    EXPECT_EQ(form.focusWidget(), edit);

    // Leaving stay-on-top while maximized must keep the maximized state. The normal frame recorded
    // earlier must come back once the window is restored.
    form.showMaximized();
    QApplication::processEvents();
    form.SetFormStyle(fsNormal);
    QApplication::processEvents();
    EXPECT_EQ(form.WindowState(), wsMaximized);
    form.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(form.frameGeometry(), frame);
}

// The zero-delay timer fires inside the dialog's modal loop. There the lambda finds the dialog as
// the active modal widget, checks that no check box (the effects choices) is visible and that the
// size 12 was passed in, then cancels.
TEST(ShellFormTest, FontDialogOffersNoEffectsAndCancelKeepsTheFont)
{
    TQtDialogs dialogs;
    TFont font;
    font.Name = QStringLiteral("Monospace");
    font.Size = 12;
    const TFont before = font;
    bool effectsShown = true;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // effectsShown starts true, so if the lambda never runs the later expectation fails.
        effectsShown = false;
        for (QCheckBox *box : dialog->findChildren<QCheckBox *>())
            effectsShown = effectsShown || box->isVisibleTo(dialog);
        EXPECT_EQ(dialog->currentFont().pointSize(), 12);
        dialog->reject();
    });
    EXPECT_FALSE(dialogs.FontDialog(nullptr, font));
    EXPECT_FALSE(effectsShown);
    EXPECT_EQ(font, before);
}

} // namespace
