#include "platform/widgets/WindowFit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <algorithm>

namespace {

QMargins FrameOf(const QWidget *window)
{
    if (!window->isVisible())
        return {};
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

QRect AvailableAreaAt(const QWidget *window, QPoint point)
{
    const QScreen *screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = window->screen();
    return screen ? screen->availableGeometry() : QRect();
}

// The outer rectangle moved onto the area; where it is larger, its top or
// left edge stays on the area.
QRect MovedOnto(QRect outer, const QRect &area)
{
    outer.moveLeft(std::max(area.left(), std::min(outer.left(), area.right() + 1 - outer.width())));
    outer.moveTop(std::max(area.top(), std::min(outer.top(), area.bottom() + 1 - outer.height())));
    return outer;
}

// Places the client area so that the frame lies at outer's corner. Before
// the window is shown Qt would take a position as the client's, as long as
// the window manager has not told it the frame.
void PlaceOuter(QWidget *window, const QRect &outer, const QMargins &frame)
{
    const QSize client = outer.marginsRemoved(frame).size();
    if (window->isVisible()) {
        window->resize(client);
        window->move(outer.topLeft());
    } else {
        window->setGeometry(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), client));
    }
}

bool HoldsButtons(QLayoutItem *item)
{
    if (!item)
        return false;
    if (qobject_cast<QDialogButtonBox *>(item->widget()))
        return true;
    if (QLayout *layout = item->layout())
        for (int i = 0; i < layout->count(); ++i)
            if (HoldsButtons(layout->itemAt(i)))
                return true;
    return false;
}

// Moves everything of the dialog's box layout but its row of buttons into a
// scroll area in their place; false for a dialog laid out otherwise.
bool ScrollContents(QDialog *dialog)
{
    auto *box = qobject_cast<QBoxLayout *>(dialog->layout());
    if (!box || box->count() == 0)
        return false;
    const int kept = HoldsButtons(box->itemAt(box->count() - 1)) ? 1 : 0;
    auto *content = new QWidget;
    auto *inner = new QBoxLayout(box->direction(), content);
    inner->setContentsMargins(0, 0, 0, 0);
    while (box->count() > kept) {
        QLayoutItem *item = box->takeAt(0);
        if (QWidget *widget = item->widget()) {
            inner->addWidget(widget);
            delete item;
        } else if (QLayout *layout = item->layout()) {
            layout->setParent(nullptr);
            inner->addLayout(layout);
        } else {
            inner->addItem(item);
        }
    }
    auto *scroll = new QScrollArea(dialog);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    box->insertWidget(0, scroll, 1);
    box->setSizeConstraint(QLayout::SetDefaultConstraint);
    return true;
}

// The area of the screen the dialog opens on: where it was placed, or, for
// one that Qt centres over its owner when it is shown, the owner's.
QRect AreaOfDialog(const QDialog *dialog)
{
    if (dialog->testAttribute(Qt::WA_Moved))
        return AvailableAreaAt(dialog, dialog->geometry().center());
    const QWidget *owner = dialog->parentWidget() ? dialog->parentWidget()->window() : dialog;
    const QScreen *screen = owner->screen();
    return screen ? screen->availableGeometry() : QRect();
}

// Runs before the dialog's own show handling, which centres a dialog not
// placed by the program over its owner, on the screen.
void FitToScreen(QDialog *dialog)
{
    const QMargins frame = ExpectedFrameMargins(dialog);
    const QRect area = AreaOfDialog(dialog);
    const bool placed = dialog->testAttribute(Qt::WA_Moved);
    const QRect outer = dialog->geometry().marginsAdded(frame);
    if (area.isEmpty() || (outer.width() <= area.width() && outer.height() <= area.height() &&
                           (!placed || area.contains(outer))))
        return;
    const QSize room = area.marginsRemoved(frame).size();
    QSize size = dialog->size();
    const QSize least = dialog->minimumSizeHint().expandedTo(dialog->minimumSize());
    if ((least.width() > room.width() || least.height() > room.height()) && ScrollContents(dialog)) {
        dialog->setMinimumSize(0, 0);
        // As large as before where there is room, with space for a scroll bar.
        size += QSize(dialog->style()->pixelMetric(QStyle::PM_ScrollBarExtent), 0);
    }
    size = size.boundedTo(room);
    if (placed)
        PlaceOuter(dialog, MovedOnto(QRect(outer.topLeft(), size.grownBy(frame)), area), frame);
    else
        dialog->resize(size);
}

class TDialogScreenFit : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *dialog = qobject_cast<QDialog *>(watched); dialog && dialog->isWindow())
                FitToScreen(dialog);
        return false;
    }
};

} // namespace

QMargins ExpectedFrameMargins(const QWidget *window)
{
    if (const QMargins own = FrameOf(window); !own.isNull())
        return own;
    QWidgetList others = QApplication::topLevelWidgets();
    if (const QWidget *owner = window->parentWidget())
        others.prepend(owner->window());
    for (const QWidget *other : others)
        if (other != window)
            if (const QMargins margins = FrameOf(other); !margins.isNull())
                return margins;
    return {};
}

void MoveFrameTo(QWidget *window, QPoint frameTopLeft)
{
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    const QMargins frame = ExpectedFrameMargins(window);
    const QRect outer(frameTopLeft, window->size().grownBy(frame));
    const QRect area = AvailableAreaAt(window, frameTopLeft);
    PlaceOuter(window, area.isEmpty() ? outer : MovedOnto(outer, area), frame);
}

void FitDialogsToScreen()
{
    static QPointer<TDialogScreenFit> filter;
    if (filter)
        return;
    filter = new TDialogScreenFit;
    filter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}
