// Zoom: the keys and Ctrl with the wheel change the size the text is shown
// in, never the stored font; the menus keep their keys.
#include <QTest>
#include <QWheelEvent>

#include "ShellTest.h"

namespace {

// Sends keys and wheel turns straight to the memo and its viewport, as the user would.
class ZoomTest : public TShellTest {
protected:
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(Form->Memo1, Qt::Key(key), modifiers);
    }

    // Builds a vertical wheel event with the given angle delta and no pixel delta at (10, 10) on
    // the viewport.
    void Wheel(int delta, Qt::KeyboardModifiers modifiers)
    {
        QWidget *viewport = Form->Memo1->viewport();
        const QPointF at(10, 10);
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }
};

TEST_F(ZoomTest, KeysChangeTheShownSizeOnlyAndCtrl0GoesBack)
{
    ShowActive();
    Form->Memo1->SetText(QStringLiteral("abc"));
    const TFont font = Form->Memo1->Font();
    Key(Qt::Key_Equal);
    Key(Qt::Key_Plus);
    // Ctrl+= and Ctrl++ each add one step, giving font.Size + 2; the stored font stays the same
    // while the widget's point size follows the zoom.
    EXPECT_EQ(Form->Memo1->ShownSize(), font.Size + 2);
    EXPECT_EQ(Form->Memo1->Font(), font);
    EXPECT_EQ(Form->Memo1->font().pointSize(), font.Size + 2);
    Key(Qt::Key_Minus);
    EXPECT_EQ(Form->Memo1->ShownSize(), font.Size + 1);
    // Ctrl+0 goes back to the stored font size.
    Key(Qt::Key_0);
    EXPECT_EQ(Form->Memo1->ShownSize(), font.Size);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("abc"));

    // A menu key keeps its command: Ctrl+1 capitalises the first letters.
    Key(Qt::Key_1);
    EXPECT_TRUE(Form->Memo1->Text().startsWith(QStringLiteral("Abc")));
}

TEST_F(ZoomTest, CtrlWithTheWheelZoomsAndTheStoredFontStays)
{
    ShowActive();
    Form->Memo1->SetText(QString(QStringLiteral("line\r\n")).repeated(300));
    const int size = Form->Memo1->Font().Size;
    Wheel(120, Qt::ControlModifier);
    Wheel(60, Qt::ControlModifier);
    // 120 is one step: 120 + 60 makes 1.5 steps, which shows one and keeps the half; the next 60
    // completes a second step.
    EXPECT_EQ(Form->Memo1->ShownSize(), size + 1);
    Wheel(60, Qt::ControlModifier);
    EXPECT_EQ(Form->Memo1->ShownSize(), size + 2);
    // -240 takes both steps back.
    Wheel(-240, Qt::ControlModifier);
    EXPECT_EQ(Form->Memo1->ShownSize(), size);
    // Without Ctrl the wheel scrolls.
    Wheel(-120, Qt::NoModifier);
    EXPECT_EQ(Form->Memo1->ShownSize(), size);
    // 300 lines give room to scroll, so an unmodified wheel moves the first visible line.
    EXPECT_GT(Form->Memo1->FirstVisibleLine(), 0);

    Wheel(120 * 5, Qt::ControlModifier);
    Form->SaveConfig(Form.get());
    // Even while zoomed, saving writes the stored size, not the shown one.
    EXPECT_TRUE(ReadBytes(IniFileName).contains(QByteArray("Size=") + QByteArray::number(size) + "\r\n"));
    // A font chosen in the Font dialog is shown in its own size.
    TFont font = Form->Memo1->Font();
    font.Size = 20;
    // Setting a font drops the zoom and shows the new font's own size.
    Form->Memo1->SetFont(font);
    EXPECT_EQ(Form->Memo1->ShownSize(), 20);
}

TEST_F(ZoomTest, TheCaretStaysInViewAndSizesStayWithinTheFontDialogs)
{
    ShowActive();
    Form->Memo1->SetText(QString(QStringLiteral("line\r\n")).repeated(400));
    Form->Memo1->SetSelStart(Form->Memo1->LineIndex(200));
    Form->Memo1->SetSelLength(0);
    for (int i = 0; i < 8; ++i)
        Key(Qt::Key_Equal);
    const QRect caret = Form->Memo1->CharacterRect(Form->Memo1->CaretOffset());
    EXPECT_TRUE(Form->Memo1->viewport()->rect().contains(caret.center()));

    for (int i = 0; i < 100; ++i)
        Key(Qt::Key_Minus);
    // 100 steps either way clamp the shown size at TFont::MinSize and TFont::MaxSize.
    EXPECT_EQ(Form->Memo1->ShownSize(), TFont::MinSize);
    for (int i = 0; i < 100; ++i)
        Key(Qt::Key_Equal);
    EXPECT_EQ(Form->Memo1->ShownSize(), TFont::MaxSize);
}

} // namespace
