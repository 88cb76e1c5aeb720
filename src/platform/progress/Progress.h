#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "platform/Exceptions.h"

// Long commands run on the GUI thread and report from their loops through
// TProgress::Step. Only after half a second does a small window with a Cancel
// button appear; from then on pending events are processed at a bounded rate,
// so the window paints and sees Cancel or Escape. A cancel unwinds the
// command with ECancelled, a silent abort: a command that changes nothing
// before its work is done is left as it was, and its buffers are freed.

// The user cancelled a long command; shows nothing.
class ECancelled : public EAbort {};

// What the user sees of a long command. The program shows a small modal
// window; tests install a scripted one.
class IProgressWindow {
public:
    virtual ~IProgressWindow() = default;
    virtual void Show(const QString &title) = 0;
    // Shows how much is done (0 to 1) and processes pending events; true
    // once the user asked to cancel.
    virtual bool Update(double done) = 0;
};

// One long command, named in the interface language (a general title when
// none is given); the window belongs to the innermost running command. Its
// clock starts at its first step, so a dialog the command shows first does
// not count. The guarded dispatch runs every command inside one.
class TProgress {
public:
    explicit TProgress(QString title = {});
    ~TProgress();
    TProgress(const TProgress &) = delete;
    TProgress &operator=(const TProgress &) = delete;

    // Called by a loop of the innermost command with how much of its work is
    // done; cheap enough to call every few thousand units of work. Raises
    // ECancelled when the user cancelled. Does nothing outside any command.
    static void Step(qint64 done, qint64 total);
    // Closes the windows of the running commands before a question or a
    // message is shown, so that none stays frozen beside it; a command that
    // goes on after it shows its window again after the usual delay.
    static void CloseWindows();

    // How the progress is shown: after how long, how often the window is
    // updated, and the window itself.
    struct TSettings {
        std::chrono::milliseconds Delay{500};
        std::chrono::milliseconds Interval{50};
        std::function<std::unique_ptr<IProgressWindow>()> MakeWindow;
    };
    static TSettings Settings();
    static void SetSettings(TSettings settings);

private:
    struct TState;
    std::unique_ptr<TState> FState;
    TProgress *FOuter;
};

// The titles of the long commands, in the interface language.
QString OpeningTitle(const QString &fileName);
QString SavingTitle(const QString &fileName);
QString ReplacingTitle();
QString WorkingTitle();
QString PrintingTitle();
