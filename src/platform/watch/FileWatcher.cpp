#include "platform/watch/FileWatcher.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QWidget>

namespace {

// Long enough for a writer to finish what it writes at once, short enough
// to feel immediate.
constexpr int SettleMs = 100;

} // namespace

TFileWatcher::TFileWatcher(QWidget *window) : FWindow(window)
{
    connect(&FWatcher, &QFileSystemWatcher::fileChanged, this, [this] { Changed(); });
    connect(&FWatcher, &QFileSystemWatcher::directoryChanged, this, [this] { Changed(); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { ApplicationStateChanged(state); });
    window->installEventFilter(this);
}

void TFileWatcher::Watch(const QString &fileName)
{
    if (!FWatcher.files().isEmpty())
        FWatcher.removePaths(FWatcher.files());
    if (!FWatcher.directories().isEmpty())
        FWatcher.removePaths(FWatcher.directories());
    FFileName = fileName;
    if (fileName.isEmpty())
        return;
    const QString folder = QFileInfo(fileName).absolutePath();
    if (QFileInfo(folder).isDir())
        FWatcher.addPath(folder);
    WatchFileIfThere();
}

// The watch on a file ends when it is removed or renamed away; a file of
// that name made again, or renamed into place, is watched anew.
void TFileWatcher::WatchFileIfThere()
{
    if (!FFileName.isEmpty() && !FWatcher.files().contains(FFileName) && QFileInfo::exists(FFileName))
        FWatcher.addPath(FFileName);
}

void TFileWatcher::Changed()
{
    WatchFileIfThere();
    if (!FSettle.isActive())
        FSettle.start(SettleMs, this);
}

void TFileWatcher::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != FSettle.timerId())
        return QObject::timerEvent(event);
    FSettle.stop();
    // Another program in front: coming back looks anyway.
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        return;
    FLookPending = true;
    LookWhenFree();
}

void TFileWatcher::ApplicationStateChanged(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive)
        return;
    FLookPending = true;
    FActivationPending = true;
    LookWhenFree();
}

bool TFileWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FWindow && event->type() == QEvent::WindowActivate && FLookPending)
        LookWhenFree();
    return QObject::eventFilter(watched, event);
}

// The look waits while a modal dialog, a progress window or a menu is up,
// and for an inactive window until it is activated.
void TFileWatcher::LookWhenFree()
{
    if (!FWindow || !FWindow->isActiveWindow() || !OnLook)
        return;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        FSettle.start(SettleMs, this);
        return;
    }
    const bool activated = FActivationPending;
    FLookPending = false;
    FActivationPending = false;
    OnLook(activated);
}
