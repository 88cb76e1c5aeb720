#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QShortcut;
class QWidget;

// A menu item: caption ("&" marks the access key, "-" makes a separator),
// shortcut, auto-check flag, check mark, enabled and visible flags, and a
// command. An item with children is a submenu title.
class TMenuItem : public QObject {
    Q_OBJECT
public:
    using TCommand = std::function<void(QObject *sender)>;

    TMenuItem(QObject *owner, const QString &name, const QString &caption, const QKeySequence &shortcut = {},
              TCommand command = {});

    // Activation, the same from code, the mouse, an access key or a shortcut:
    // a disabled item does nothing; an auto-check item inverts its check mark
    // first; then the command runs. Errors of the command propagate.
    void Click();

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &caption);
    QKeySequence ShortCut() const { return FShortCut; }
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool autoCheck);
    bool Checked() const { return FChecked; }
    void SetChecked(bool checked);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);
    bool IsSeparator() const { return FCaption == QLatin1String("-"); }
    bool HasCommand() const { return bool(FCommand); }

    void Add(TMenuItem *child);
    // Puts the child before the child at index, or last past the end.
    void Insert(std::size_t index, TMenuItem *child);
    // Takes the child out of this submenu; the caller owns it then.
    void Remove(TMenuItem *child);
    const std::vector<TMenuItem *> &Items() const { return FItems; }
    TMenuItem *Parent() const { return FParent; }

    // The Qt objects that show the item: its action in the parent menu, and
    // the popup when it is a submenu title.
    QAction *Action() const { return FAction; }
    QMenu *Menu() const { return FMenu; }

private:
    friend class TMainMenu;
    void SyncAction();
    void CreateSubmenu();
    void InstallShortcut(QWidget *window);

    QString FCaption;
    QKeySequence FShortCut;
    TCommand FCommand;
    bool FAutoCheck = false;
    bool FChecked = false;
    bool FEnabled = true;
    bool FVisible = true;
    std::vector<TMenuItem *> FItems;
    TMenuItem *FParent = nullptr;
    QAction *FAction = nullptr;
    QMenu *FMenu = nullptr;
    QShortcut *FShortcut = nullptr;
};

// The window's main menu. Shortcuts act at window level, also while the edit
// control has the focus and also for hidden items; captions are shown as
// they stand, and no separator is collapsed.
class TMainMenu : public QObject {
    Q_OBJECT
public:
    TMainMenu(QWidget *window, QMenuBar *bar);

    // Adds a title to the bar and installs the shortcuts of its whole tree.
    void Add(TMenuItem *title);
    const std::vector<TMenuItem *> &Items() const { return FItems; }
    // Every item of the tree, depth first.
    std::vector<TMenuItem *> AllItems() const;
    TMenuItem *Find(const QString &name) const;

private:
    QWidget *FWindow;
    QMenuBar *FBar;
    std::vector<TMenuItem *> FItems;
};
