/*
 * Replaces the progress settings, while a TScriptedProgress lives, with zero delays and a factory
 * whose windows report to that object. The destructor restores the saved settings. Show counts
 * open windows and records titles, destruction counts them down, and Update stops the work at the
 * chosen count.
 */
#include "ScriptedProgress.h"

namespace {

class TScriptedWindow : public IProgressWindow {
public:
    explicit TScriptedWindow(TScriptedProgress &script) : FScript(script) {}
    ~TScriptedWindow() override { --FScript.OpenWindows; }
    void Show(const QString &title) override
    {
        FScript.Titles << title;
        ++FScript.OpenWindows;
    }
    // Updates counts from 1, so a CancelAtUpdate of 0 never matches and never cancels.
    bool Update(double) override { return ++FScript.Updates == FScript.CancelAtUpdate; }

private:
    TScriptedProgress &FScript;
};

} // namespace

TScriptedProgress::TScriptedProgress(int cancelAtUpdate) : CancelAtUpdate(cancelAtUpdate), FSaved(TProgress::Settings())
{
    TProgress::SetSettings({std::chrono::milliseconds(0), std::chrono::milliseconds(0),
                            [this] { return std::unique_ptr<IProgressWindow>(std::make_unique<TScriptedWindow>(*this)); }});
}

TScriptedProgress::~TScriptedProgress()
{
    TProgress::SetSettings(FSaved);
}
