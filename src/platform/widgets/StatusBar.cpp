/*
 * Keeps a list of panels and paints each one as a framed text box, left to right, with the last
 * one stretched to the bar's right edge. SetPanelText and SetPanelWidth change one panel and
 * repaint only when the value really changes; a text change is also announced to screen readers.
 * PanelRect is the one geometry used both by painting and by the accessible panels.
 */
#include "platform/widgets/StatusBar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "platform/widgets/StatusBarAccessible.h"

TStatusBar::TStatusBar(QWidget *parent) : QWidget(parent)
{
    // The fixed 19-pixel height is the same as the height sizeHint reports.
    setFixedHeight(19);
    setAutoFillBackground(true);
    InstallStatusBarAccessibility();
}

void TStatusBar::SetPanelText(std::size_t index, const QString &text)
{
    // An index out of range and text equal to the old text are both ignored, so neither causes a
    // repaint or an announcement.
    if (index < FPanels.size() && FPanels[index].Text != text) {
        FPanels[index].Text = text;
        update();
        AnnouncePanelText(this, index);
    }
}

void TStatusBar::SetPanelWidth(std::size_t index, int width)
{
    if (index < FPanels.size() && FPanels[index].Width != width) {
        FPanels[index].Width = width;
        update();
    }
}

int TStatusBar::Width() const
{
    return parentWidget() ? parentWidget()->width() : width();
}

QSize TStatusBar::sizeHint() const
{
    return QSize(200, 19);
}

QRect TStatusBar::PanelRect(std::size_t index) const
{
    int left = 0;
    for (std::size_t i = 0; i < index && i < FPanels.size(); ++i)
        left += FPanels[i].Width;
    // An index at or past the end counts as last. Its left edge is the sum of all earlier widths
    // and it takes what remains, never less than zero. For example, widths 100 and 150 in a
    // 400-wide bar put the last panel at x 100 with width 300.
    const bool last = index + 1 >= FPanels.size();
    return QRect(left, 0, last ? std::max(0, width() - left) : FPanels[index].Width, height());
}

void TStatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (std::size_t i = 0; i < FPanels.size(); ++i) {
        const QRect panel = PanelRect(i);
        painter.setPen(palette().color(QPalette::Mid));
        // The frame is inset so that two pixels stay free on the right between panels, and the
        // text sits further in.
        painter.drawRect(panel.adjusted(0, 1, -2, -1));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(panel.adjusted(3, 1, -5, -1), int(FPanels[i].Alignment | Qt::AlignVCenter),
                         FPanels[i].Text);
    }
}
