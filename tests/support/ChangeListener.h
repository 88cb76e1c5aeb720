#pragma once

#include <functional>

#include "platform/edit/Memo.h"

// Hears every change of an edit control's text for as long as it lives, as
// the recovery record does.
class TChangeListener : public ITextListener {
public:
    using TTold = std::function<void(qsizetype offset, qsizetype removed, QStringView inserted)>;
    TChangeListener(TMemo &memo, TTold told) : FMemo(memo), FTold(std::move(told)) { FMemo.AddTextListener(this); }
    ~TChangeListener() { FMemo.RemoveTextListener(this); }
    TChangeListener(const TChangeListener &) = delete;
    TChangeListener &operator=(const TChangeListener &) = delete;
    void TextChanged(const TTextChange &change) override { FTold(change.Offset, change.Removed, change.Inserted); }

private:
    TMemo &FMemo;
    TTold FTold;
};
