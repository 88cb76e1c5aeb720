// The window's stored placement and stay-on-top style, menu separators, and
// the Font dialog.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/widgets/Dialogs.h"
#include "platform/widgets/FontDialog.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/Menu.h"

namespace {

// Width and height are set before the window is first shown, so no frame exists yet; after showing
// and processing events, Width, Height and frameGeometry all read 640 x 480, which means the set
// size is held as the outer frame's size and not the client area's.
TEST(ShellPlatformTest, OuterSizeSetBeforeShowingComesBackOnceFramed)
{
    TForm form;
    form.SetWidth(640);
    form.SetHeight(480);
    form.show();
    // Lets the window system deliver the show, frame and geometry events before any size is read
    // back.
    QApplication::processEvents();
    EXPECT_EQ(form.Width(), 640);
    EXPECT_EQ(form.Height(), 480);
    EXPECT_EQ(form.frameGeometry().size(), QSize(640, 480));
}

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
    // The frame is captured after placement and activation so that the checks below can require
    // that switching the style neither moves nor resizes the window.
    const QRect frame = form.frameGeometry();
    // A window flag change in Qt hides the window, so these checks require SetFormStyle to bring
    // back visibility, the exact frame, the active window and the focused edit.
    form.SetFormStyle(fsStayOnTop);
    QApplication::processEvents();
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.frameGeometry(), frame);
    EXPECT_EQ(QGuiApplication::focusWindow(), form.windowHandle());
    EXPECT_EQ(form.focusWidget(), edit);

    // The style is changed while the window is maximized: the maximized state must survive, and
    // showNormal must then restore the frame captured before the first style change.
    form.showMaximized();
    QApplication::processEvents();
    form.SetFormStyle(fsNormal);
    QApplication::processEvents();
    EXPECT_EQ(form.WindowState(), wsMaximized);
    form.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(form.frameGeometry(), frame);
}

TEST(ShellPlatformTest, SeparatorsShowNoCaptionText)
{
    QObject owner;
    // A caption of "-" makes the item a separator whose action has empty text; setting a real
    // caption later turns it back into a plain action, keeping the "&" access-key marker in the
    // text.
    TMenuItem separator(&owner, QStringLiteral("N1"), QStringLiteral("-"));
    EXPECT_TRUE(separator.Action()->isSeparator());
    EXPECT_EQ(separator.Action()->text(), QString());
    separator.SetCaption(QStringLiteral("&Item"));
    EXPECT_FALSE(separator.Action()->isSeparator());
    EXPECT_EQ(separator.Action()->text(), QStringLiteral("&Item"));
}

// Runs the Font dialog on font; choose acts on the dialog once it is up and
// returns whether to confirm it.
bool RunFontDialog(TFont &font, const std::function<bool(TFontChooser &)> &choose)
{
    // A zero-time single shot fires only once the event loop runs, which happens inside the modal
    // Font dialog, so the lambda finds that dialog as the active modal widget and then accepts or
    // rejects it.
    QTimer::singleShot(0, [choose] {
        auto *dialog = dynamic_cast<TFontChooser *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (choose(*dialog))
            dialog->accept();
        else
            dialog->reject();
    });
    TQtDialogs dialogs;
    // The result is whether the dialog was accepted: the tests expect false after a reject, with
    // the font left as it was, and true after an accept.
    return dialogs.FontDialog(nullptr, font);
}

TEST(ShellPlatformTest, FontDialogOpensOnTheFontInUseWithASampleAndNoEffects)
{
    TFont font;
    font.Name = QStringLiteral("WenQuanYi Zen Hei Mono");
    font.Size = 14;
    font.Bold = true;
    const TFont before = font;
    // Opens on a bold 14-point face, looks at the loaded state, clicks Apply, changes the size and
    // then cancels.
    EXPECT_FALSE(RunFontDialog(font, [](TFontChooser &dialog) {
        EXPECT_EQ(dialog.FaceBox->currentFont().family(), QStringLiteral("WenQuanYi Zen Hei Mono"));
        EXPECT_EQ(dialog.SizeBox->currentText(), QStringLiteral("14"));
        EXPECT_EQ(dialog.Sample->text(), TFontChooser::SampleText);
        EXPECT_EQ(dialog.Sample->font().family(), QStringLiteral("WenQuanYi Zen Hei Mono"));
        EXPECT_EQ(dialog.Sample->font().pointSize(), 14);
        EXPECT_TRUE(dialog.Sample->font().bold());
        // The sample must be at least one line of its own font high so that the chosen size is
        // visible.
        EXPECT_GE(dialog.Sample->height(), dialog.Sample->fontMetrics().height());
        // No check boxes means no effect options such as underline or strikeout are offered.
        EXPECT_TRUE(dialog.findChildren<QCheckBox *>().isEmpty());
        // Apply is offered and does nothing.
        QPushButton *apply = dialog.Buttons->button(QDialogButtonBox::Apply);
        EXPECT_NE(apply, nullptr);
        if (apply)
            apply->click();
        // The sample follows the size box at once, before the dialog is confirmed.
        dialog.SizeBox->setCurrentText(QStringLiteral("20"));
        EXPECT_EQ(dialog.Sample->font().pointSize(), 20);
        return false;
    }));
    // Cancelling discards both the Apply click and the size change.
    EXPECT_EQ(font, before);
}

TEST(ShellPlatformTest, FontDialogKeepsAMissingFaceUnlessAnotherIsPicked)
{
    TFont font;
    font.Name = QStringLiteral("No Such Face");
    // The face is not installed, so the face box shows some other family; confirming without
    // touching the face must still keep "No Such Face", while style index 2 gives italic and not
    // bold.
    ASSERT_TRUE(RunFontDialog(font, [](TFontChooser &dialog) {
        dialog.SizeBox->setCurrentText(QStringLiteral("20"));
        dialog.StyleBox->setCurrentIndex(2);
        return true;
    }));
    EXPECT_EQ(font.Name, QStringLiteral("No Such Face"));
    EXPECT_EQ(font.Size, 20);
    EXPECT_TRUE(font.Italic);
    EXPECT_FALSE(font.Bold);

    QString other;
    // The second run picks the first installed family that differs from what the face box shows;
    // the isEmpty test stops at the first match. Confirming stores that family.
    ASSERT_TRUE(RunFontDialog(font, [&](TFontChooser &dialog) {
        for (const QString &family : QFontDatabase::families())
            if (family != dialog.FaceBox->currentFont().family() && other.isEmpty())
                other = family;
        dialog.FaceBox->setCurrentFont(QFont(other));
        return true;
    }));
    EXPECT_EQ(font.Name, other);
}

// A size typed beyond what the settings keep is taken as the nearest they do.
TEST(ShellPlatformTest, FontDialogTakesOnlySizesTheSettingsKeep)
{
    TFont font;
    // The size is typed key by key into the cleared edit: "512" is kept as it is, while "513" and
    // "5130" are both taken as 512, the nearest size the settings keep.
    for (const auto &[typed, taken] : {std::pair{"512", 512}, {"513", 512}, {"5130", 512}}) {
        ASSERT_TRUE(RunFontDialog(font, [typed](TFontChooser &dialog) {
            dialog.SizeBox->lineEdit()->clear();
            QTest::keyClicks(dialog.SizeBox->lineEdit(), QString::fromLatin1(typed));
            return true;
        }));
        EXPECT_EQ(font.Size, taken) << typed;
    }
}

} // namespace
