#pragma once

// Drives the edit control as a user, an input method and a screen reader
// would, one operation at a time chosen by numbers, and says what no longer
// holds after it: the text told to a change listener (which recovery records and
// screen readers follow) is the text, and the selection lies inside it
// without splitting a surrogate pair. Numbers come from a seeded generator in
// the tests and from the fuzzer's input in the fuzz target.
#include <QString>

#include "ChangeListener.h"

class TEditStorm {
public:
    // Listens to the control's changes; the control should be shown.
    explicit TEditStorm(TMemo &memo);
    TEditStorm(const TEditStorm &) = delete;
    TEditStorm &operator=(const TEditStorm &) = delete;

    // One operation: `code` chooses what, `detail` where and how.
    void Apply(quint8 code, quint32 detail);
    // What no longer holds, empty while everything does.
    QString Inconsistency() const;

private:
    void Key(quint32 detail);
    void Type(quint32 detail);
    void Compose(quint32 detail);
    void Commit(quint32 detail);
    void Mouse(quint8 code, quint32 detail);
    void View(quint32 detail);
    void Ask(quint32 detail);
    void AssistiveEdit(quint32 detail);

    TMemo &FMemo;
    QString FTold;
    TChangeListener FListener;
};
