#include "platform/widgets/Form.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>
#include <utility>

namespace {

// An outer width or height less the frame: at least 1, and without overflow
// for a stored value near the least integer.
int InnerExtent(int outer, int frame)
{
    return int(std::max<qint64>(1, qint64(outer) - frame));
}

// Qt keeps a window's edges as integers: a position far beyond any screen
// would overflow the right or bottom edge, so it is held within the range of
// window sizes.
int HoldablePosition(int position)
{
    return std::clamp(position, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// How much of a span lies within an area's span, without overflow for
// stored values near the integer limits.
qint64 Overlap(qint64 start, qint64 extent, qint64 areaStart, qint64 areaExtent)
{
    return std::max<qint64>(0, std::min(start + extent, areaStart + areaExtent) - std::max(start, areaStart));
}

QRect AvailableAreaMostUnder(const TBounds &bounds)
{
    QRect best = QGuiApplication::primaryScreen()->availableGeometry();
    qint64 bestOverlap = 0;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        const qint64 overlap = Overlap(bounds.Left, bounds.Width, area.x(), area.width()) *
                               Overlap(bounds.Top, bounds.Height, area.y(), area.height());
        if (overlap > bestOverlap) {
            best = area;
            bestOverlap = overlap;
        }
    }
    return best;
}

// A span of the window across or down, fitted into the screen's span.
std::pair<int, int> SpanWithin(int start, int extent, int areaStart, int areaExtent)
{
    const int fitted = std::min(extent, areaExtent);
    return {std::clamp(start, areaStart, areaStart + areaExtent - fitted), fitted};
}

TBounds OnScreen(const TBounds &bounds)
{
    if (!QGuiApplication::primaryScreen())
        return bounds;
    const QRect area = AvailableAreaMostUnder(bounds);
    const auto [left, width] = SpanWithin(bounds.Left, bounds.Width, area.x(), area.width());
    const auto [top, height] = SpanWithin(bounds.Top, bounds.Height, area.y(), area.height());
    return {left, top, width, height};
}

} // namespace

TForm::TForm(QWidget *parent) : QMainWindow(parent) {}

QSize TForm::FrameExtra() const
{
    // The frame is known only once the window system has framed the window.
    if (!isVisible())
        return QSize(0, 0);
    return frameGeometry().size() - geometry().size();
}

// A window's pos() is that of its outer frame.
int TForm::Left() const
{
    return x();
}

int TForm::Top() const
{
    return y();
}

int TForm::Width() const
{
    return width() + FrameExtra().width();
}

int TForm::Height() const
{
    return height() + FrameExtra().height();
}

void TForm::SetLeft(int left)
{
    move(HoldablePosition(left), Top());
}

void TForm::SetTop(int top)
{
    move(Left(), HoldablePosition(top));
}

void TForm::SetWidth(int width)
{
    if (FrameExtra().isNull())
        FPendingWidth = width;
    resize(InnerExtent(width, FrameExtra().width()), height());
}

void TForm::SetHeight(int height)
{
    if (FrameExtra().isNull())
        FPendingHeight = height;
    resize(width(), InnerExtent(height, FrameExtra().height()));
}

void TForm::SetClientSize(int width, int height)
{
    // The menu bar lies outside the client area.
    const int menuHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    resize(width, height + menuHeight);
}

TBounds TForm::Bounds() const
{
    return {Left(), Top(), Width(), Height()};
}

void TForm::KeepOnScreen()
{
    FKeepOnScreenWhenShown = !isVisible();
    const TBounds shown = OnScreen(Bounds());
    if (shown == Bounds())
        return;
    SetLeft(shown.Left);
    SetTop(shown.Top);
    SetHeight(shown.Height);
    SetWidth(shown.Width);
}

TWindowState TForm::WindowState() const
{
    if (isMinimized())
        return wsMinimized;
    if (isMaximized())
        return wsMaximized;
    return wsNormal;
}

void TForm::SetFormStyle(TFormStyle style)
{
    if (style == FFormStyle)
        return;
    FFormStyle = style;
    // Qt re-creates the native window when its flags change, hidden and
    // inactive; put it back where it was, as it was.
    const QRect placement = geometry();
    const bool wasVisible = isVisible();
    const bool wasActive = isActiveWindow();
    setWindowFlag(Qt::WindowStaysOnTopHint, style == fsStayOnTop);
    setGeometry(placement);
    if (wasVisible)
        show();
    if (wasActive)
        activateWindow();
}

void TForm::FitPendingOuterSize()
{
    const QSize extra = FrameExtra();
    if (extra.isNull() || (!FPendingWidth && !FPendingHeight))
        return;
    const int newWidth = FPendingWidth ? InnerExtent(*FPendingWidth, extra.width()) : width();
    const int newHeight = FPendingHeight ? InnerExtent(*FPendingHeight, extra.height()) : height();
    FPendingWidth.reset();
    FPendingHeight.reset();
    resize(newWidth, newHeight);
}

// The window system may frame the window after it is shown; a move or a
// resize follows then.
void TForm::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    FitPendingOuterSize();
}

void TForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FitPendingOuterSize();
}

void TForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    FitPendingOuterSize();
    if (FPlaced || event->spontaneous())
        return;
    FPlaced = true;
    if (std::exchange(FKeepOnScreenWhenShown, false))
        KeepOnScreen();
    if (FPosition == poDesktopCenter) {
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
}
