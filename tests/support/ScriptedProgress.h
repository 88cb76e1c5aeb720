#pragma once

#include <QString>
#include <QStringList>

#include "platform/progress/Progress.h"

// While it lives, long commands show their progress at once and on every
// step, in a window that records its titles and cancels at the update the
// test chose, so that a cancel can be tested on a small document without
// any real window or clock.
class TScriptedProgress {
public:
    // cancelAtUpdate counts the window's updates from 1; 0 never cancels.
    explicit TScriptedProgress(int cancelAtUpdate = 0);
    ~TScriptedProgress();
    TScriptedProgress(const TScriptedProgress &) = delete;
    TScriptedProgress &operator=(const TScriptedProgress &) = delete;

    QStringList Titles;  // every window shown, in order
    int Updates = 0;
    int CancelAtUpdate;
    int OpenWindows = 0; // windows shown and not yet closed

private:
    TProgress::TSettings FSaved;
};
