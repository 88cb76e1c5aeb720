/*
 * Keeps a tree of menu items whose own fields hold the state, with a QAction, and a QMenu for
 * titles, mirroring those fields for Qt. Each setter stores its field and calls SyncAction. An
 * action trigger, a submenu opening and a window shortcut all reach Click through RunGuarded.
 * TMainMenu puts titles on the menu bar, which creates each title's submenu and installs shortcuts
 * for the whole tree below it.
 */
#include "platform/widgets/Menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <algorithm>

#include "platform/Dispatch.h"

TMenuItem::TMenuItem(QObject *owner, const QString &name, const QString &caption, const QKeySequence &shortcut,
                     TCommand command)
    : QObject(owner), FCaption(caption), FShortCut(shortcut), FCommand(std::move(command))
{
    // The item and its action share the name; TMainMenu::Find matches on the item's name.
    setObjectName(name);
    FAction = new QAction(this);
    FAction->setObjectName(name);
    // Shortcuts are served by a window-level QShortcut (see InstallShortcut),
    // so that hidden items keep theirs; the action only shows the key text.
    connect(FAction, &QAction::triggered, this, [this] { RunGuarded([this] { Click(); }); });
    SyncAction();
}

void TMenuItem::Click()
{
    // Checked here and not only through the action, because shortcuts and direct calls do not pass
    // through the action's disabled state.
    if (!FEnabled)
        return;
    // Toggled before the command runs, so the command sees the new check state.
    if (FAutoCheck)
        SetChecked(!FChecked);
    if (FCommand)
        FCommand(this);
}

void TMenuItem::SetCaption(const QString &caption)
{
    FCaption = caption;
    SyncAction();
}

void TMenuItem::SetAutoCheck(bool autoCheck)
{
    FAutoCheck = autoCheck;
    SyncAction();
}

void TMenuItem::SetChecked(bool checked)
{
    FChecked = checked;
    SyncAction();
}

void TMenuItem::SetEnabled(bool enabled)
{
    FEnabled = enabled;
    SyncAction();
}

void TMenuItem::SetVisible(bool visible)
{
    FVisible = visible;
    SyncAction();
}

void TMenuItem::SyncAction()
{
    // Qt toggles a checkable action itself when it is triggered; the check
    // mark is ours, so the action only mirrors it.
    QSignalBlocker block(FAction);
    // The key text follows a tab, which Qt menus draw as a separate shortcut column. Example:
    // '&Save' with Ctrl+S becomes '&Save\tCtrl+S'.
    const QString keyText = FShortCut.isEmpty() ? QString() : FShortCut.toString(QKeySequence::NativeText);
    FAction->setSeparator(IsSeparator());
    // Some styles draw a separator's text beside its line.
    if (IsSeparator())
        FAction->setText(QString());
    else
        FAction->setText(keyText.isEmpty() ? FCaption : FCaption + u'\t' + keyText);
    // An item is checkable only while it auto-checks or carries a mark, so a plain unchecked item
    // is not offered as checkable.
    FAction->setCheckable(FAutoCheck || FChecked);
    FAction->setChecked(FChecked);
    FAction->setEnabled(FEnabled);
    FAction->setVisible(FVisible);
    if (FMenu)
        FMenu->setTitle(FCaption);
}

void TMenuItem::CreateSubmenu()
{
    if (FMenu)
        return;
    // The popup has no Qt parent; the destroyed connection below deletes it when the item goes.
    FMenu = new QMenu;
    FMenu->setObjectName(objectName());
    // Adjacent and trailing separators stay visible, so the menu shows exactly as it was built.
    FMenu->setSeparatorsCollapsible(false);
    FMenu->setTitle(FCaption);
    FAction->setMenu(FMenu);
    connect(this, &QObject::destroyed, FMenu, &QObject::deleteLater);
    // Opening a submenu activates its title item first.
    connect(FMenu, &QMenu::aboutToShow, this, [this] { RunGuarded([this] { Click(); }); });
}

void TMenuItem::Add(TMenuItem *child)
{
    Insert(FItems.size(), child);
}

void TMenuItem::Insert(std::size_t index, TMenuItem *child)
{
    // Any item that receives a child becomes a submenu title on its first insert.
    CreateSubmenu();
    // Example: with 3 children, index 7 becomes 3 and before is null, so insertAction appends.
    index = std::min(index, FItems.size());
    QAction *before = index < FItems.size() ? FItems[index]->FAction : nullptr;
    child->FParent = this;
    FItems.insert(FItems.begin() + qsizetype(index), child);
    FMenu->insertAction(before, child->FAction);
}

void TMenuItem::Remove(TMenuItem *child)
{
    // A child that is not in this submenu is ignored.
    const auto found = std::find(FItems.begin(), FItems.end(), child);
    if (found == FItems.end())
        return;
    FItems.erase(found);
    child->FParent = nullptr;
    // FMenu exists here, because a child only enters FItems after Insert has created the submenu.
    FMenu->removeAction(child->FAction);
}

void TMenuItem::InstallShortcut(QWidget *window)
{
    // Each item gets at most one QShortcut, so a repeated install only reaches the children that
    // still lack one.
    if (!FShortCut.isEmpty() && !FShortcut) {
        FShortcut = new QShortcut(FShortCut, window);
        // The window context makes the key work wherever the focus sits in the window, whether or
        // not the action is visible.
        FShortcut->setContext(Qt::WindowShortcut);
        connect(FShortcut, &QShortcut::activated, this, [this] { RunGuarded([this] { Click(); }); });
        // When two shortcuts share a key, Qt reports ambiguity instead of activation; this still
        // runs the item.
        connect(FShortcut, &QShortcut::activatedAmbiguously, this, [this] { RunGuarded([this] { Click(); }); });
    }
    for (TMenuItem *child : FItems)
        child->InstallShortcut(window);
}

TMainMenu::TMainMenu(QWidget *window, QMenuBar *bar) : QObject(window), FWindow(window), FBar(bar) {}

void TMainMenu::Add(TMenuItem *title)
{
    // Every title gets a popup, even before it has any children.
    title->CreateSubmenu();
    FItems.push_back(title);
    FBar->addAction(title->Action());
    title->InstallShortcut(FWindow);
}

std::vector<TMenuItem *> TMainMenu::AllItems() const
{
    std::vector<TMenuItem *> all;
    // std::function lets the lambda call itself; each parent comes before its children, and titles
    // follow the bar order.
    std::function<void(TMenuItem *)> visit = [&](TMenuItem *item) {
        all.push_back(item);
        for (TMenuItem *child : item->Items())
            visit(child);
    };
    for (TMenuItem *title : FItems)
        visit(title);
    return all;
}

TMenuItem *TMainMenu::Find(const QString &name) const
{
    // When names repeat, the first match in depth-first order wins; null is returned when nothing
    // matches.
    for (TMenuItem *item : AllItems())
        if (item->objectName() == name)
            return item;
    return nullptr;
}
