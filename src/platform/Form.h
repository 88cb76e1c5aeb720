#pragma once

#include <QMainWindow>
#include <optional>

enum TPosition { poDesigned, poDesktopCenter };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TFormStyle { fsNormal, fsStayOnTop };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

// A top-level window with the placement the program stores: outer frame
// position and size, window state, placement mode and stay-on-top style.
class TForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm(QWidget *parent = nullptr);

    int Left() const;
    int Top() const;
    int Width() const;  // outer frame
    int Height() const; // outer frame
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    // Sets the client area's size.
    void SetClientSize(int width, int height);

    TWindowState WindowState() const;
    TPosition Position() const { return FPosition; }
    // poDesktopCenter centres the window on the desktop when it is shown.
    void SetPosition(TPosition position) { FPosition = position; }
    TFormStyle FormStyle() const { return FFormStyle; }
    // Changing the style keeps position, size and contents.
    void SetFormStyle(TFormStyle style);

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QSize FrameExtra() const;
    void FitPendingOuterSize();

    TPosition FPosition = poDesigned;
    TFormStyle FFormStyle = fsNormal;
    bool FPlaced = false;
    // Outer sizes set before the window system framed the window: the frame
    // is taken off once it is known, so that a stored size comes back as it
    // was.
    std::optional<int> FPendingWidth;
    std::optional<int> FPendingHeight;
};
