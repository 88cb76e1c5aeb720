#pragma once

// What the user is told when another program changed or removed the
// document's file: the decision alone, apart from the window, so that its
// rules can be followed case by case. The rules keep the user from being
// asked twice about one thing: a version of the file answered No is not
// asked about again, a removed file is told once, and at most one question
// comes each time the user comes back to the window, so a file that keeps
// changing (a growing log) never reloads in a loop.

#include <QtGlobal>
#include <optional>

#include "platform/files/TextFile.h"

// The file at the document's name beside the version the document holds.
enum class TFileState { Same, Changed, Gone };
TFileState FileStateSince(const TFileIdentity &known, const std::optional<TFileIdentity> &now);

enum class TFileNotice { None, AskReload, AskReloadLosingChanges, TellGone };

class TFileNotices {
public:
    // The user came back to the window: one more question may come.
    void Activated() { FAskedThisActivation = false; }
    // What to tell about the file's state; now is the file's version, if
    // there is a file.
    TFileNotice Notice(TFileState state, const std::optional<TFileIdentity> &now, bool modified);

private:
    bool FAskedThisActivation = false;
    bool FToldGone = false;
    std::optional<TFileIdentity> FAskedAbout;
};

// Whether a reload keeps the text it replaces as an undo step: the old text
// stays in memory beside the new one, so a huge document is replaced as Open
// replaces it, with the undo history emptied.
bool ReloadKeepsUndo(qsizetype oldUnits);
