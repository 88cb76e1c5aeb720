// The panels are no widgets, so each is an accessible object of its own,
// kept by the bar's for as long as the bar lives (the way Qt's item views
// keep their cells'), so that a screen reader holding one finds it again.
#include "platform/widgets/StatusBarAccessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <vector>

#include "platform/widgets/StatusBar.h"

namespace {

// A panel is described only by its bar and its index, so its text and position are read from the
// bar on every call. It is valid only while the bar exists and still has a panel at that index.
class TStatusPanelAccessible : public QAccessibleInterface {
public:
    TStatusPanelAccessible(TStatusBar *bar, int index) : FBar(bar), FIndex(index) {}

    bool isValid() const override { return FBar && std::size_t(FIndex) < FBar->Panels().size(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return FBar ? FBar->window()->windowHandle() : nullptr; }
    // The parent is the bar's own interface, which StatusBarAccessibleFactory makes.
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(FBar); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QString text(QAccessible::Text type) const override
    {
        return type == QAccessible::Name && isValid() ? FBar->Panels()[FIndex].Text : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        // A hidden bar or a panel that no longer exists gives an empty rectangle, matching the
        // invisible state below. Otherwise the PanelRect in bar coordinates is mapped to screen
        // coordinates.
        if (!isValid() || !FBar->isVisible())
            return {};
        const QRect panel = FBar->PanelRect(std::size_t(FIndex));
        return QRect(FBar->mapToGlobal(panel.topLeft()), panel.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !isValid() || !FBar->isVisible();
        state.readOnly = true;
        return state;
    }

private:
    QPointer<TStatusBar> FBar;
    int FIndex;
};

class TStatusBarAccessible : public QAccessibleWidget {
public:
    explicit TStatusBarAccessible(TStatusBar *bar) : QAccessibleWidget(bar, QAccessible::StatusBar) {}
    // Unregisters every panel interface this object registered, so those interfaces live exactly
    // as long as the bar's own interface.
    ~TStatusBarAccessible() override
    {
        for (const QAccessible::Id id : FPanels)
            QAccessible::deleteAccessibleInterface(id);
    }

    // The count follows the bar's panels live, while FPanels only ever grows.
    int childCount() const override { return int(Bar()->Panels().size()); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Interfaces are created lazily and in order. For example, child(2) on a fresh bar
        // registers panels 0, 1 and 2, so FPanels[i] always describes panel i.
        while (FPanels.size() <= std::size_t(index))
            FPanels.push_back(QAccessible::registerAccessibleInterface(
                new TStatusPanelAccessible(Bar(), int(FPanels.size()))));
        // Each index keeps the same registered id, so repeated calls return the same interface a
        // screen reader already holds.
        return QAccessible::accessibleInterface(FPanels[std::size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Only interfaces already created can be found; any other interface gives -1.
        for (std::size_t i = 0; i < FPanels.size(); ++i)
            if (QAccessible::accessibleInterface(FPanels[i]) == child)
                return int(i);
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Scanning through child creates an interface for every panel, and the first panel whose
        // screen rectangle contains the point is returned.
        for (int i = 0; i < childCount(); ++i)
            if (child(i)->rect().contains(x, y))
                return child(i);
        return nullptr;
    }

private:
    TStatusBar *Bar() const { return static_cast<TStatusBar *>(widget()); }

    // It is mutable because the const method child adds entries to it.
    mutable std::vector<QAccessible::Id> FPanels;
};

QAccessibleInterface *StatusBarAccessibleFactory(const QString &, QObject *object)
{
    // Answers only for a TStatusBar and returns null for every other object.
    if (auto *bar = qobject_cast<TStatusBar *>(object))
        return new TStatusBarAccessible(bar);
    return nullptr;
}

} // namespace

void InstallStatusBarAccessibility()
{
    // The static initialiser runs once, so every TStatusBar constructor can call this while the
    // factory is installed only on the first call.
    static const bool installed = [] {
        QAccessible::installFactory(StatusBarAccessibleFactory);
        return true;
    }();
    (void)installed;
}

void AnnouncePanelText(TStatusBar *bar, std::size_t index)
{
    // When accessibility is not active, no event is sent and no panel interface is created.
    if (!QAccessible::isActive())
        return;
    // Going through the bar's interface creates the panel's interface if it does not exist yet.
    // The event therefore names the same object a screen reader reaches through child.
    if (QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(bar)->child(int(index))) {
        QAccessibleEvent event(panel, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}
