#pragma once

#include <gtest/gtest.h>

#include "platform/edit/Memo.h"

// An edit control shown and focused, 400 by 200 pixels, as a user meets it:
// the tests that drive it with keys and the mouse start from a text loaded
// with the caret placed.
class TShownMemoTest : public testing::Test {
protected:
    TMemo Memo;

    void SetUp() override
    {
        Memo.resize(400, 200);
        Memo.show();
        Memo.setFocus();
    }
    void Load(const QString &text, int caret)
    {
        Memo.SetText(text);
        Memo.SetSelStart(caret);
    }
};
