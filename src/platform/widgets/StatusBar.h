#pragma once

#include <QString>
#include <QWidget>
#include <vector>

// A status bar of panels laid out left to right; the last panel runs to the
// right edge of the bar. It is painted by hand, so screen readers see its
// panels through accessible objects of their own (StatusBarAccessible.h).
struct TStatusPanel {
    QString Text;
    int Width = 100;
    Qt::Alignment Alignment = Qt::AlignLeft;
};

class TStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget *parent = nullptr);

    std::vector<TStatusPanel> &Panels() { return FPanels; }
    const std::vector<TStatusPanel> &Panels() const { return FPanels; }
    void SetPanelText(std::size_t index, const QString &text);
    void SetPanelWidth(std::size_t index, int width);
    // Where a panel lies in the bar.
    QRect PanelRect(std::size_t index) const;
    // The bar's width, also while it is hidden: the width of the window's
    // client area that it spans.
    int Width() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<TStatusPanel> FPanels;
};
