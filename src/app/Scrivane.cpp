#include "app/Scrivane.h"
#include "app/Zoom.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QVBoxLayout>

#include "platform/Dispatch.h"
#include "platform/System.h"
#include "platform/files/TextFile.h"
#include "platform/widgets/WindowFit.h"
#include "platform/Translations.h"
#include "platform/recovery/Recovery.h"
#include "platform/watch/FileWatcher.h"
#include "printing/AuxCommands.h"
#include "search/FindDialog.h"

QString IniFileName;
const QString UntitledName = QStringLiteral("未命名");
const QString ProgramName = QStringLiteral("Scrivane");

namespace {

// The design: client area 742 x 406 at 96 pixels per inch.
constexpr int DesignClientWidth = 742;
constexpr int DesignClientHeight = 406;

} // namespace

TScrivaneForm::TScrivaneForm(QWidget *parent) : TForm(parent)
{
    CreateComponents();
    CreateMenus();
    SetClientSize(DesignClientWidth, DesignClientHeight);
    RunGuarded([this] { FormCreate(this); });
}

TScrivaneForm::~TScrivaneForm()
{
    // The record is finished while the document it describes is still whole.
    Recovery.reset();
}

void TScrivaneForm::CreateComponents()
{
    setObjectName(QStringLiteral("ScrivaneForm"));
    setWindowTitle(QStringLiteral("无标题 - Scrivane"));
    // The icon lives in the core library's resources, which the linker
    // leaves out unless something names them.
    Q_INIT_RESOURCE(scrivane);
    // Every window of the program, also a box or dialog without an owner,
    // carries the program's icon and fits its screen.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/scrivane.png")));
    setWindowIcon(QApplication::windowIcon());
    FitDialogsToScreen();
    setAcceptDrops(true);

    auto *client = new QWidget(this);
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Memo1 = new TMemo(client);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    TFont designFont;
    designFont.Name = QStringLiteral("Fixedsys");
    designFont.Size = 10;
    Memo1->SetFont(designFont);
    Memo1->OnKeyDown = [this](TObject *s, quint16 &key, TShiftState shift) { Memo1KeyDown(s, key, shift); };
    Memo1->OnKeyPress = [this](TObject *s, char16_t &key) { Memo1KeyPress(s, key); };
    Memo1->OnKeyUp = [this](TObject *s, quint16 &key, TShiftState shift) { Memo1KeyUp(s, key, shift); };
    Memo1->OnMouseUp = [this](TObject *s, Qt::MouseButton b, TShiftState shift, int x, int y) {
        Memo1MouseUp(s, b, shift, x, y);
    };
    Memo1->OnDropFiles = [this](const QStringList &files) { WMDropFiles(files); };
    layout->addWidget(Memo1, 1);
    new TZoom(this, Memo1);

    StatusBar1 = new TStatusBar(client);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->Panels() = {{QString(), 100, Qt::AlignLeft}, {QString(), 100, Qt::AlignRight}};
    layout->addWidget(StatusBar1);

    setCentralWidget(client);

    FindDialog1 = new TFindDialog(this);
    FindDialog1->OnFind = [this](TObject *s) { FindDialog1Find(s); };
    ReplaceDialog1 = new TReplaceDialog(this);
    ReplaceDialog1->OnFind = [this](TObject *s) { ReplaceDialog1Find(s); };
    ReplaceDialog1->OnReplace = [this](TObject *s) { ReplaceDialog1Replace(s); };
    StartFileWatch();
}

void TScrivaneForm::FormCreate(TObject *)
{
    IniFileName = SettingsFilePath(ProgramName, QStringLiteral("Scrivane.ini"), HelpPageName);
    SetFileName(UntitledName);
    // Dropped files are accepted from here on (setAcceptDrops in the design).
    Memo1->SetHideSelection(false);
    Memo1->SetScrollBars(ssVertical);
    act_SetCaretPosExecute(this);
    if (IsChineseInterface())
        ApplyChineseCaptions();
    else
        ApplyEnglishCaptions();
    LoadConfig(this);
    ApplyStartupViewSwitches();
    FormResize(this);
}

void TScrivaneForm::FormResize(TObject *)
{
    StatusBar1->SetPanelWidth(0, StatusBar1->Width() * 75 / 100);
}

void TScrivaneForm::FormClose(TObject *, TCloseAction &Action)
{
    // A settings file that cannot be written must not keep the user from
    // closing: the error is shown and the close goes on.
    RunGuarded([this] { SaveConfig(this); });
    Action = caFree;
    CheckSaveChanges();
    // A normal close leaves nothing to offer at the next start.
    if (Recovery)
        Recovery->Discard();
}

void TScrivaneForm::resizeEvent(QResizeEvent *event)
{
    TForm::resizeEvent(event);
    if (StatusBar1)
        RunGuarded([this] { FormResize(this); });
}

void TScrivaneForm::closeEvent(QCloseEvent *event)
{
    TCloseAction action = caHide;
    const bool closing = RunGuarded([&] { FormClose(this, action); }) && action != caNone;
    if (closing)
        event->accept();
    else
        event->ignore();
}

void TScrivaneForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TScrivaneForm::dropEvent(QDropEvent *event)
{
    const QStringList files = LocalFilesOfDrop(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    RunGuarded([&] { WMDropFiles(files); });
}
