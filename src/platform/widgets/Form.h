#pragma once

#include <QMainWindow>
#include <optional>

enum TPosition { poDesigned, poDesktopCenter };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TFormStyle { fsNormal, fsStayOnTop };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

// A window's outer frame in screen pixels.
struct TBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TBounds &) const = default;
};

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

    // Moves the window, and makes it smaller where it exceeds the screen, so
    // that it lies fully on the available area of the screen it is most on
    // (the primary screen when it is on none); a window that already does is
    // left alone. Before the window is shown this is done with the size set,
    // and done again when the window is first shown, once its frame and its
    // minimum size (the menu bar wraps in a narrow window) are known.
    void KeepOnScreen();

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
    TBounds Bounds() const;
    void FitPendingOuterSize();

    TPosition FPosition = poDesigned;
    TFormStyle FFormStyle = fsNormal;
    bool FPlaced = false;
    bool FKeepOnScreenWhenShown = false;
    // Outer sizes set before the window system framed the window: the frame
    // is taken off once it is known, so that a stored size comes back as it
    // was.
    std::optional<int> FPendingWidth;
    std::optional<int> FPendingHeight;
};
