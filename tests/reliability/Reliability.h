#pragma once

#include <QDir>
#include <QStringList>
#include <optional>
#include <vector>

#include "Fixtures.h"
#include "platform/Dispatch.h"

// A window driven through its menu items; errors end in the error box as they
// do for the user.
class ReliabilityTest : public TFormTest {
protected:
    void Choose(TMenuItem *item) { RunGuarded([item] { item->Click(); }); }
    void Open(const QString &path)
    {
        Dialogs.OpenAnswers = {path};
        Choose(Form->FileOpen);
    }
    void Type(const QString &text)
    {
        Form->Memo1->SetSel(Form->Memo1->GetTextLen(), -1);
        Form->Memo1->ReplaceSel(text, true);
    }
    std::vector<TScriptedDialogs::TCall> BoxesWith(unsigned icon) const
    {
        std::vector<TScriptedDialogs::TCall> boxes;
        for (const auto &call : Dialogs.CallsOf("MessageBox"))
            if ((call.Flags & 0xF0) == icon)
                boxes.push_back(call);
        return boxes;
    }
    std::vector<TScriptedDialogs::TCall> ErrorBoxes() const { return BoxesWith(MB_ICONERROR); }
    std::vector<TScriptedDialogs::TCall> Notices() const { return BoxesWith(MB_ICONWARNING); }
    // Every name in the test's folder, hidden ones (temporary files) included.
    QStringList FolderEntries() const
    {
        return QDir(Folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

// A permission failure needs a user without root's rights: the test program
// runs the current test again as the user 65534 through setpriv, with
// SCRIVANE_TEST_FOLDER naming the parent's folder. The child takes the branch
// where UnprivilegedChildFolder() is not empty. Returns the child's output,
// or nothing when no such child can be run here (not root, no setpriv).
QString UnprivilegedChildFolder();
std::optional<QString> RunTestAsUnprivilegedChild(const QString &folder);

