// The window's stored placement and stay-on-top style, menu separators, and
// the Font dialog.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/Menu.h"

namespace {

// The sizes given before showing are outer sizes. Once the frame exists after processEvents,
// Width, Height and frameGeometry all give back 640 by 480.
TEST(ShellPlatformTest, OuterSizeSetBeforeShowingComesBackOnceFramed)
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

// Setting the stay-on-top style changes window flags, which Qt may apply by hiding and re-creating
// the native window. Visibility, frame, window activation and the focused edit must all come
// through unchanged.
TEST(ShellPlatformTest, StayOnTopKeepsPlacementStateAndActivation)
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

    // Switching the style back while maximized keeps the window maximized, and showNormal restores
    // the frame captured before the first switch.
    form.showMaximized();
    QApplication::processEvents();
    form.SetFormStyle(fsNormal);
    QApplication::processEvents();
    EXPECT_EQ(form.WindowState(), wsMaximized);
    form.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(form.frameGeometry(), frame);
}

// A caption of "-" makes the item a separator with empty action text. Setting a real caption later
// turns it back into an ordinary action showing that caption.
TEST(ShellPlatformTest, SeparatorsShowNoCaptionText)
{
    QObject owner;
    TMenuItem separator(&owner, QStringLiteral("N1"), QStringLiteral("-"));
    EXPECT_TRUE(separator.Action()->isSeparator());
    EXPECT_EQ(separator.Action()->text(), QString());
    separator.SetCaption(QStringLiteral("&Item"));
    EXPECT_FALSE(separator.Action()->isSeparator());
    EXPECT_EQ(separator.Action()->text(), QStringLiteral("&Item"));
}

// The timer runs within the modal loop of FontDialog. It verifies no effects check box is visible
// and that the dialog opened at size 12, then rejects; a cancelled dialog returns false and leaves
// the font as it was.
TEST(ShellPlatformTest, FontDialogOffersNoEffectsAndCancelKeepsTheFont)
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

// For a face that is not installed, the dialog shows some available family instead. Accepting
// after changing only the size must keep the stored name "No Such Face" while taking size 20; only
// choosing a different family replaces the name.
TEST(ShellPlatformTest, FontDialogKeepsAMissingFaceUnlessAnotherIsPicked)
{
    TQtDialogs dialogs;
    TFont font;
    font.Name = QStringLiteral("No Such Face");
    // Each singleShot fires once, so confirm must be called before every FontDialog call. Its
    // callback lets choose adjust the open dialog, then accepts it.
    auto confirm = [](std::function<void(QFontDialog *)> choose) {
        QTimer::singleShot(0, [choose] {
            auto *dialog = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            choose(dialog);
            dialog->accept();
        });
    };
    confirm([](QFontDialog *dialog) {
        QFont bigger = dialog->currentFont();
        bigger.setPointSize(20);
        dialog->setCurrentFont(bigger);
    });
    ASSERT_TRUE(dialogs.FontDialog(nullptr, font));
    EXPECT_EQ(font.Name, QStringLiteral("No Such Face"));
    EXPECT_EQ(font.Size, 20);

    QString other;
    confirm([&](QFontDialog *dialog) {
        // The first installed family differing from the dialog's current one is chosen, so the
        // pick is a real change of face that the stored name must follow.
        for (const QString &family : QFontDatabase::families())
            if (family != dialog->currentFont().family() && other.isEmpty())
                other = family;
        dialog->setCurrentFont(QFont(other, 20));
    });
    ASSERT_TRUE(dialogs.FontDialog(nullptr, font));
    EXPECT_EQ(font.Name, other);
}

} // namespace
