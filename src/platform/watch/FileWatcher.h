#pragma once

// Tells the window when to look at its document's file again: when the user
// comes back to the program, and when the file or its folder changes while
// the window is active. The folder is watched as well as the file, because
// an editor or a version-control checkout replaces a file by renaming a new
// one over it, and a watch on the old file ends there. A change seen while
// another program is in front is not told: coming back tells it. A change
// seen while a modal dialog, a long command's progress or a menu is up
// waits until it is gone, so that no question ever opens inside another
// command.

#include <QBasicTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

class TFileWatcher : public QObject {
public:
    explicit TFileWatcher(QWidget *window);

    // Watches this file from now on; an empty name watches nothing.
    void Watch(const QString &fileName);
    // Called with activated true for the first look after the user came
    // back to the program, false for a change seen while it was in front.
    std::function<void(bool activated)> OnLook;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void Changed();
    void ApplicationStateChanged(Qt::ApplicationState state);
    void WatchFileIfThere();
    void LookWhenFree();

    QPointer<QWidget> FWindow;
    QFileSystemWatcher FWatcher;
    QString FFileName;
    // Changes come in bursts (a write in several pieces, a replace as a
    // new file and a rename): they are looked at together.
    QBasicTimer FSettle;
    bool FLookPending = false;
    bool FActivationPending = false;
};
