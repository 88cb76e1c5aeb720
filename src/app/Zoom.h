#pragma once

#include <QObject>
#include <QPoint>

class QWidget;
class TMemo;

// Zoom, an addition to the menu design: Ctrl with the mouse wheel, Ctrl+=
// (also Ctrl++) and Ctrl+- show the text larger or smaller, Ctrl+0 in the
// font's own size. Only the size shown changes (TMemo::SetShownSize), never
// the font that the settings keep and printing uses. The keys are window
// shortcuts that no menu item has, so every menu key keeps its meaning.
class TZoom : public QObject {
public:
    TZoom(QWidget *window, TMemo *memo);

    // One step larger (steps > 0) or smaller, within the sizes the Font
    // dialog offers: a tenth of the size, at least one point.
    void Step(int steps);
    void Reset();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TMemo *FMemo;
    // Wheel turns smaller than one notch, kept until they add up to one.
    int FWheelRest = 0;
};
