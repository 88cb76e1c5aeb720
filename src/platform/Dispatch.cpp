/*
 * Runs each handler under a wait cursor and a progress object, reports whether it finished, and
 * turns anything it throws into an error box. The silent abort is the exception and shows nothing.
 */
#include "platform/Dispatch.h"

#include <QGuiApplication>
#include <QScopeGuard>

#include "platform/widgets/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/progress/Progress.h"

void ShowErrorBox(const QString &message)
{
    Dialogs().MessageBox(nullptr, message, QString::fromUtf16(ApplicationTitle), MB_ICONERROR | MB_OK);
}

bool RunGuarded(const std::function<void()> &handler)
{
    // Catch order matters: EAbort derives from Exception and bad_alloc from std::exception, so
    // each must come before its base.
    try {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard lives inside the try, so the cursor is restored before any catch runs and the
        // error box appears with the normal cursor.
        const auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        const TProgress progress;
        handler();
        return true;
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        ShowErrorBox(e.Message());
    } catch (const std::bad_alloc &) {
        ShowErrorBox(QStringLiteral("Out of memory"));
    } catch (const std::exception &e) {
        ShowErrorBox(QString::fromLocal8Bit(e.what()));
    }
    return false;
}
