#pragma once

#include <QMainWindow>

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

private:
    QSize FrameExtra() const;

    TPosition FPosition = poDesigned;
    TFormStyle FFormStyle = fsNormal;
    bool FPlaced = false;
};
