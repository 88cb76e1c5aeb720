#include "platform/widgets/Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ModalCursor.h"
#include "platform/widgets/FontDialog.h"
#include "platform/Translations.h"
#include "platform/progress/Progress.h"

namespace {

TQtDialogs &DefaultDialogs()
{
    static TQtDialogs dialogs;
    return dialogs;
}

IDialogs *CurrentDialogs = nullptr;

QMessageBox::Icon IconOf(unsigned flags)
{
    switch (flags & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButtons ButtonsOf(unsigned flags)
{
    switch (flags & 0xF) {
    case MB_OKCANCEL: return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_YESNOCANCEL: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO: return QMessageBox::Yes | QMessageBox::No;
    default: return QMessageBox::Ok;
    }
}

QMessageBox::StandardButton SecondButtonOf(unsigned flags)
{
    switch (flags & 0xF) {
    case MB_OKCANCEL: return QMessageBox::Cancel;
    case MB_YESNOCANCEL:
    case MB_YESNO: return QMessageBox::No;
    default: return QMessageBox::Ok;
    }
}

} // namespace

IDialogs &Dialogs()
{
    // Whatever is asked or shown now is asked or shown while no progress
    // window stands frozen beside it.
    TProgress::CloseWindows();
    return CurrentDialogs ? *CurrentDialogs : DefaultDialogs();
}

void SetDialogs(IDialogs *dialogs)
{
    CurrentDialogs = dialogs;
}

QString DisplayLines(const QString &text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

QString QtFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        std::replace(masks.begin(), masks.end(), QStringLiteral("*.*"), QStringLiteral("*"));
        entries << QStringLiteral("%1 (%2)").arg(parts[i], masks.join(u' '));
    }
    return entries.join(QStringLiteral(";;"));
}

// A window manager cuts a caption that does not fit beside its buttons,
// often in a bold face: a box is wide enough for its whole caption in bold
// and a title bar's icon and buttons.
int CaptionWidth(const QWidget &window)
{
    constexpr int TitleBarExtras = 200;
    QFont bold = window.font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + TitleBarExtras;
}

std::unique_ptr<QMessageBox> CreateMessageBox(QWidget *owner, const QString &text, const QString &caption,
                                              unsigned flags)
{
    auto box = std::make_unique<QMessageBox>(IconOf(flags), caption, DisplayLines(text), ButtonsOf(flags), owner);
    box->setTextFormat(Qt::PlainText);
    if (flags & MB_DEFBUTTON2)
        box->setDefaultButton(SecondButtonOf(flags));
    // A path in a message, such as the help page's, can be copied.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The box sizes itself to its contents when shown; a spacer below them
    // makes the caption's width one of them.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(CaptionWidth(*box), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

int TQtDialogs::MessageBox(QWidget *owner, const QString &text, const QString &caption, unsigned flags)
{
    TModalCursor modal;
    switch (CreateMessageBox(owner, text, caption, flags)->exec()) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Ok: return IDOK;
    default: return (flags & 0xF) == MB_OK ? IDOK : IDCANCEL;
    }
}

QString TQtDialogs::InputBox(const QString &caption, const QString &prompt, const QString &defaultText)
{
    TModalCursor modal;
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    if (auto *edit = dialog.findChild<QLineEdit *>())
        edit->setMaxLength(255);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : defaultText;
}

TPlainFileIconProvider::TPlainFileIconProvider()
{
    setOptions(DontUseCustomDirectoryIcons);
}

QIcon TPlainFileIconProvider::icon(const QFileInfo &info) const
{
    return icon(info.isDir() ? Folder : File);
}

QString TPlainFileIconProvider::type(const QFileInfo &info) const
{
    if (info.isDir())
        return QCoreApplication::translate("QFileDialog", "Folder");
    // The type a file's name gives, such as "plain text document" for
    // ".txt", in the interface language.
    const QMimeType byName = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    return byName.isDefault() ? QCoreApplication::translate("QFileDialog", "File") : byName.comment();
}

TPlainFileDialogs::TPlainFileDialogs()
{
    QCoreApplication::instance()->installEventFilter(this);
}

TPlainFileDialogs::~TPlainFileDialogs()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool TPlainFileDialogs::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish)
        if (auto *dialog = qobject_cast<QFileDialog *>(watched); dialog && dialog->iconProvider() != &FProvider)
            dialog->setIconProvider(&FProvider);
    return false;
}

namespace {

// The width a column of the file list needs for the widest of the texts.
int ColumnWidthFor(const QTreeView &list, const QStringList &texts)
{
    const QFontMetrics metrics(list.font());
    int widest = 0;
    for (const QString &text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    // The item's margins on both sides, and room to spare.
    const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    return widest + 2 * margin + metrics.averageCharWidth();
}

// The dates as the list shows them, in the interface's locale: the 28th of
// every month, late in the day, so that the widest form is among them.
QStringList SampleDates()
{
    QStringList dates;
    for (int month = 1; month <= 12; ++month)
        dates << QLocale::system().toString(QDateTime(QDate(2026, month, 28), QTime(23, 58, 58)),
                                             QLocale::ShortFormat);
    return dates;
}

// Sizes as the list shows them, the widest of each unit ("1023.99 KB").
QStringList SampleSizes()
{
    QStringList sizes = {QLocale::system().formattedDataSize(1023)};
    for (qint64 bytes = 1023 * 1024 + 1013; bytes < (qint64(1) << 40); bytes <<= 10)
        sizes << QLocale::system().formattedDataSize(bytes);
    return sizes;
}

enum { NameColumn, SizeColumn, TypeColumn, DateColumn };

// Widens a column to the texts of the entries listed, never narrows it.
void WidenToEntries(QTreeView &list, int column)
{
    const QAbstractItemView &view = list;
    list.header()->resizeSection(column, std::max(list.header()->sectionSize(column), view.sizeHintForColumn(column)));
}

// Qt gives the size, type and date columns widths made for English, and
// the names the most: Chinese type names and the locale's dates and sizes
// would be cut ("纯…档"). Those columns get the widths of their usual texts,
// the names what is left, and the dialog opens wide enough for all of them;
// a wider text of a folder's entries (an office document's type) widens its
// column when the entries are known.
void SizeFileListColumns(QFileDialog &dialog, const QFileIconProvider &provider)
{
    auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    auto *model = dialog.findChild<QFileSystemModel *>();
    if (!list || !model || !dialog.layout())
        return;
    QHeaderView *header = list->header();
    const QStringList types = {provider.type(QFileInfo(QStringLiteral("/"))),
                               provider.type(QFileInfo(QStringLiteral("a.txt"))),
                               provider.type(QFileInfo(QStringLiteral("a")))};
    int detailsWidth = 0;
    for (const auto &[column, texts] :
         {std::pair(SizeColumn, SampleSizes()), std::pair(TypeColumn, types), std::pair(DateColumn, SampleDates())}) {
        const QString heading = model->headerData(column, Qt::Horizontal).toString();
        const int width = std::max(ColumnWidthFor(*list, texts + QStringList{heading}), header->sectionSize(column));
        header->resizeSection(column, width);
        detailsWidth += width;
    }
    header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    const int nameWidth = 24 * list->fontMetrics().averageCharWidth();
    const int listWidth = nameWidth + detailsWidth + list->verticalScrollBar()->sizeHint().width() +
                          2 * list->frameWidth();
    dialog.resize(dialog.sizeHint());
    dialog.layout()->activate();
    dialog.resize(dialog.width() + std::max(0, listWidth - list->width()), dialog.height());
    QObject::connect(model, &QFileSystemModel::directoryLoaded, list, [list] {
        for (const int column : {SizeColumn, TypeColumn, DateColumn})
            WidenToEntries(*list, column);
    });
}

} // namespace

void ConfigureFileDialog(QFileDialog &dialog, QFileIconProvider &provider, const QString &filter,
                         const QString &initialName)
{
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontUseCustomDirectoryIcons |
                      QFileDialog::DontConfirmOverwrite | QFileDialog::HideNameFilterDetails);
    dialog.setIconProvider(&provider);
    dialog.setNameFilter(QtFileFilter(filter));
    const QFileInfo initial(initialName);
    dialog.setDirectory(initial.absolutePath());
    // A wildcard as the initial name only chooses the filter, which the
    // first entry already does.
    if (!initial.fileName().contains(u'*'))
        dialog.selectFile(initial.fileName());
    SizeFileListColumns(dialog, provider);
}

namespace {

// Save As offers the format, Open the encoding to read in.
bool RunFileDialog(QWidget *owner, QFileDialog::AcceptMode mode, const QString &filter, const QString &initialName,
                   QString &fileName, TSaveFormat *format, std::optional<TEncoding> *encoding)
{
    TModalCursor modal;
    TPlainFileIconProvider provider;
    QFileDialog dialog(owner);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    ConfigureFileDialog(dialog, provider, filter, initialName);
    if (format)
        AddSaveFormatChoices(dialog, *format);
    if (encoding)
        AddOpenEncodingChoice(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().constFirst();
    if (format)
        *format = ChosenSaveFormat(dialog);
    if (encoding)
        *encoding = ChosenOpenEncoding(dialog);
    return true;
}

} // namespace

bool TQtDialogs::OpenDialog(QWidget *owner, const QString &filter, const QString &initialName, QString &fileName,
                            std::optional<TEncoding> &encoding)
{
    return RunFileDialog(owner, QFileDialog::AcceptOpen, filter, initialName, fileName, nullptr, &encoding);
}

bool TQtDialogs::SaveDialog(QWidget *owner, const QString &filter, const QString &initialName, QString &fileName,
                            TSaveFormat &format)
{
    return RunFileDialog(owner, QFileDialog::AcceptSave, filter, initialName, fileName, &format, nullptr);
}

bool TQtDialogs::FontDialog(QWidget *owner, TFont &font)
{
    TModalCursor modal;
    TFontChooser dialog(font, owner);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.AssignTo(font);
    return true;
}

void TQtDialogs::ShowMessage(const QString &text)
{
    MessageBox(QApplication::activeWindow(), text, QApplication::applicationName(), MB_OK | MB_ICONINFORMATION);
}

std::unique_ptr<QDialog> CreateAboutBox(QWidget *owner, const QString &appName, const QString &text,
                                        const QIcon &icon)
{
    auto box = std::make_unique<QDialog>(owner);
    box->setWindowTitle(InInterfaceLanguage(QStringLiteral("关于 %1"), QStringLiteral("About %1")).arg(appName));
    auto *picture = new QLabel;
    picture->setPixmap(icon.pixmap(72, 72));
    picture->setAlignment(Qt::AlignTop);
    auto *name = new QLabel(appName);
    QFont nameFont = name->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.5);
    name->setFont(nameFont);
    auto *lines = new QLabel(DisplayLines(text));
    for (QLabel *label : {name, lines}) {
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    auto *words = new QVBoxLayout;
    words->addWidget(name);
    words->addWidget(lines);
    words->addStretch();
    auto *content = new QHBoxLayout;
    content->setSpacing(18);
    content->addWidget(picture);
    content->addLayout(words, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    QObject::connect(buttons, &QDialogButtonBox::accepted, box.get(), &QDialog::accept);
    auto *layout = new QVBoxLayout(box.get());
    layout->addLayout(content);
    layout->addWidget(buttons);
    box->setMinimumWidth(std::max(360, CaptionWidth(*box)));
    return box;
}

void TQtDialogs::AboutBox(QWidget *owner, const QString &appName, const QString &text, const QIcon &icon)
{
    TModalCursor modal;
    CreateAboutBox(owner, appName, text, icon)->exec();
}

bool TQtDialogs::OpenUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool TQtDialogs::PrintDialog(QWidget *owner, QPrinter &printer)
{
    TModalCursor modal;
    TPlainFileDialogs printToFile;
    // Every print starts from the whole document, as a new dialog would.
    printer.setPrintRange(QPrinter::AllPages);
    QPrintDialog dialog(&printer, owner);
    // A range of pages, which the printer object prints itself (no
    // selection, no current page). A PDF file counts as one more printer.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize |
                      QAbstractPrintDialog::PrintPageRange);
    return dialog.exec() == QDialog::Accepted;
}

bool TQtDialogs::PageSetupDialog(QWidget *owner, QPrinter &printer)
{
    TModalCursor modal;
    QPageSetupDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}
