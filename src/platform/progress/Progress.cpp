/*
 * Keeps a stack of running long commands and shows a cancellable progress window for the innermost
 * one. Each TProgress pushes itself on construction and pops on destruction. Step throttles by a
 * per-command clock: nothing before the delay, then at most one window update per interval. Each
 * update processes pending events, and a cancel request raises ECancelled. CloseWindows drops
 * every window in the stack and restarts the delay for each command.
 */
#include "platform/progress/Progress.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ModalCursor.h"
#include "platform/Translations.h"

namespace {

// A small modal window: the title, a bar and Cancel. Escape, the close
// button and Cancel all ask to cancel; the command decides when it stops.
class TProgressDialog : public QDialog {
public:
    explicit TProgressDialog(const QString &title) : QDialog(QApplication::activeWindow())
    {
        setWindowTitle(QString::fromUtf16(ApplicationTitle));
        setWindowModality(Qt::ApplicationModal);
        auto *layout = new QVBoxLayout(this);
        auto *label = new QLabel(title, this);
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
        FBar = new QProgressBar(this);
        // SetDone scales the 0-to-1 fraction by 1000, so 0.25 becomes 250 on this range.
        FBar->setRange(0, 1000);
        FBar->setMinimumWidth(360);
        layout->addWidget(FBar);
        auto *cancel = new QPushButton(InInterfaceLanguage(QStringLiteral("取消"), QStringLiteral("Cancel")), this);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        layout->addWidget(cancel, 0, Qt::AlignRight);
        cancel->setDefault(true);
        cancel->setFocus();
    }
    // Escape, the close button and Cancel all end up here; the dialog only records the request and
    // stays open, and Update reports the flag to Step.
    void reject() override { FCancelled = true; }
    bool Cancelled() const { return FCancelled; }
    void SetDone(double done) { FBar->setValue(int(done * 1000)); }

private:
    QProgressBar *FBar;
    bool FCancelled = false;
};

class TQtProgressWindow : public IProgressWindow {
public:
    void Show(const QString &title) override
    {
        FDialog = std::make_unique<TProgressDialog>(title);
        // The busy cursor would hide that the window takes the mouse.
        FNormalCursor = std::make_unique<TModalCursor>();
        FDialog->show();
        FDialog->raise();
        FDialog->activateWindow();
    }
    bool Update(double done) override
    {
        FDialog->SetDone(done);
        // Without this the dialog would neither paint nor see clicks, because the command's loop
        // holds the GUI thread.
        QCoreApplication::processEvents();
        return FDialog->Cancelled();
    }

private:
    std::unique_ptr<TProgressDialog> FDialog;
    std::unique_ptr<TModalCursor> FNormalCursor;
};

TProgress::TSettings &CurrentSettings()
{
    // Shared by every TProgress; SetSettings replaces it, for instance to install a scripted
    // window.
    static TProgress::TSettings settings{
        std::chrono::milliseconds(500), std::chrono::milliseconds(50),
        [] { return std::unique_ptr<IProgressWindow>(std::make_unique<TQtProgressWindow>()); }};
    return settings;
}

// Top of the stack linked through FOuter; commands must be destroyed in reverse order of creation
// or this points at a dead object.
TProgress *Innermost = nullptr;

} // namespace

struct TProgress::TState {
    QString Title;
    QElapsedTimer Clock;     // from the first step
    qint64 NextCheck = 0;    // when the window is next shown or updated, in ms of Clock
    std::unique_ptr<IProgressWindow> Window;
};

TProgress::TProgress(QString title) : FState(std::make_unique<TState>()), FOuter(Innermost)
{
    FState->Title = std::move(title);
    Innermost = this;
}

TProgress::~TProgress()
{
    Innermost = FOuter;
}

void TProgress::Step(qint64 done, qint64 total)
{
    if (!Innermost)
        return;
    // The caller's own TProgress is not consulted; the innermost command's state always takes the
    // step.
    TState &state = *Innermost->FState;
    const TSettings &settings = CurrentSettings();
    if (!state.Clock.isValid()) {
        state.Clock.start();
        // With the default delay, the first window appears at the first step at or after 500 ms of
        // that clock.
        state.NextCheck = settings.Delay.count();
    }
    if (state.Clock.elapsed() < state.NextCheck)
        return;
    // Measured from this check, so with an elapsed time of 520 ms the next update comes no earlier
    // than 570 ms.
    state.NextCheck = state.Clock.elapsed() + settings.Interval.count();
    if (!state.Window) {
        state.Window = settings.MakeWindow();
        state.Window->Show(state.Title.isEmpty() ? WorkingTitle() : state.Title);
    }
    // For example, done 3 of total 4 gives 0.75; a total of zero or less shows 0, and overshoot is
    // clamped to 1.
    if (state.Window->Update(total > 0 ? std::clamp(double(done) / double(total), 0.0, 1.0) : 0.0))
        throw ECancelled();
}

void TProgress::CloseWindows()
{
    for (TProgress *progress = Innermost; progress; progress = progress->FOuter) {
        TState &state = *progress->FState;
        if (!state.Window)
            continue;
        state.Window.reset();
        // The clock keeps running, so a command that goes on waits a full delay again before its
        // window reappears.
        state.NextCheck = state.Clock.elapsed() + CurrentSettings().Delay.count();
    }
}

TProgress::TSettings TProgress::Settings()
{
    return CurrentSettings();
}

void TProgress::SetSettings(TSettings settings)
{
    CurrentSettings() = std::move(settings);
}

QString OpeningTitle(const QString &fileName)
{
    return InInterfaceLanguage(QStringLiteral("正在打开 %1…"), QStringLiteral("Opening %1…")).arg(fileName);
}

QString SavingTitle(const QString &fileName)
{
    return InInterfaceLanguage(QStringLiteral("正在保存 %1…"), QStringLiteral("Saving %1…")).arg(fileName);
}

QString ReplacingTitle()
{
    return InInterfaceLanguage(QStringLiteral("正在全部替换…"), QStringLiteral("Replacing all…"));
}

QString WorkingTitle()
{
    return InInterfaceLanguage(QStringLiteral("正在处理文本…"), QStringLiteral("Working on the text…"));
}

QString PrintingTitle()
{
    return InInterfaceLanguage(QStringLiteral("正在打印…"), QStringLiteral("Printing…"));
}
