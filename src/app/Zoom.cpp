/*
 * Changes only the size the edit control shows: the four window shortcuts and Ctrl with the wheel
 * step it through NextSize, and Reset returns it to the font's own size.
 */
#include "app/Zoom.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWheelEvent>
#include <algorithm>

#include "platform/Dispatch.h"
#include "platform/edit/Memo.h"

namespace {

constexpr int WheelNotch = 120;

int NextSize(int size, int direction)
{
    // A tenth of the size, at least one point: size 10 gives 11, size 40 gives 44, then clamped to
    // the font range.
    const int step = std::max(1, size / 10);
    return std::clamp(size + direction * step, TFont::MinSize, TFont::MaxSize);
}

} // namespace

TZoom::TZoom(QWidget *window, TMemo *memo) : QObject(window), FMemo(memo)
{
    const auto bind = [this, window](QKeyCombination keys, auto run) {
        auto *shortcut = new QShortcut(QKeySequence(keys), window);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [run] { RunGuarded(run); });
    };
    bind(Qt::CTRL | Qt::Key_Equal, [this] { Step(1); });
    bind(Qt::CTRL | Qt::Key_Plus, [this] { Step(1); });
    bind(Qt::CTRL | Qt::Key_Minus, [this] { Step(-1); });
    bind(Qt::CTRL | Qt::Key_0, [this] { Reset(); });
    // The wheel reaches the edit control through its viewport.
    memo->viewport()->installEventFilter(this);
}

void TZoom::Step(int steps)
{
    int size = FMemo->ShownSize();
    for (int i = 0; i < std::abs(steps); ++i)
        size = NextSize(size, steps > 0 ? 1 : -1);
    // At a limit the clamp keeps the size, so nothing is set.
    if (size != FMemo->ShownSize())
        FMemo->SetShownSize(size);
}

void TZoom::Reset()
{
    FMemo->SetShownSize(FMemo->Font().Size);
}

bool TZoom::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    auto *wheel = static_cast<QWheelEvent *>(event);
    // Without Ctrl the wheel stays with the viewport for scrolling.
    if (!(wheel->modifiers() & Qt::ControlModifier))
        return false;
    FWheelRest += wheel->angleDelta().y();
    // Partial turns carry over: 60 plus 60 makes one notch, and -130 gives -1 with -10 kept.
    const int notches = FWheelRest / WheelNotch;
    FWheelRest %= WheelNotch;
    if (notches != 0)
        RunGuarded([&] { Step(notches); });
    // Accepted even without a full notch, so a Ctrl turn never scrolls.
    wheel->accept();
    return true;
}
