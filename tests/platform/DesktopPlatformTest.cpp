// What the platform layer does to be at home on a Linux desktop: Qt's own
// texts in the interface language, system error reasons, plain-text boxes,
// file dialogs that never read a file to show it, the busy cursor, and the
// command line kept apart from Qt's options.
#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QHeaderView>
#include <QTreeView>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Fixtures.h"
#include "platform/CommandLine.h"
#include "platform/widgets/Dialogs.h"
#include "platform/files/TextFile.h"
#include "platform/Dispatch.h"
#include "platform/Exceptions.h"
#include "platform/Translations.h"

namespace {

// Reads the buttons in Yes, No, Cancel order. It is only called on boxes made with MB_YESNOCANCEL,
// so all three buttons exist.
QStringList ButtonTexts(QMessageBox &box)
{
    QStringList texts;
    for (auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
        texts << box.button(button)->text();
    return texts;
}

// The inner block scopes the Chinese language and its translator. The translator is deleted before
// the English half runs, so Chinese texts cannot leak into it.
TEST(QtTranslations, TheChineseInterfaceGetsQtTextsInChineseTheEnglishOneKeepsEnglish)
{
    {
        TScopedLanguage chinese("zh_CN");
        // The unique_ptr owns the translator that is returned. Deleting a QTranslator removes it
        // from the application.
        std::unique_ptr<QTranslator> translator(InstallQtTranslations(nullptr));
        ASSERT_NE(translator, nullptr) << "qtbase_zh_CN.qm was not found";
        auto box = CreateMessageBox(nullptr, QStringLiteral("?"), QStringLiteral("Scrivane"), MB_YESNOCANCEL);
        EXPECT_EQ(ButtonTexts(*box), QStringList({"是(&Y)", "否(&N)", "取消"}));
    }
    TScopedLanguage english("en");
    // An English interface gets no translator, so Qt's built-in English button texts stay in use.
    EXPECT_EQ(InstallQtTranslations(nullptr), nullptr);
    auto box = CreateMessageBox(nullptr, QStringLiteral("?"), QStringLiteral("Scrivane"), MB_YESNOCANCEL);
    EXPECT_EQ(ButtonTexts(*box), QStringList({"&Yes", "&No", "Cancel"}));
}

TEST(SystemErrorReason, ReadsAsASentenceInTheInterfaceLanguage)
{
    struct TCase {
        const char *Language;
        int Error;
        QString Expected;
    };
    // The English cases expect the C library's wording without a full stop. The Chinese cases
    // expect a sentence that ends with the Chinese full stop.
    const TCase cases[] = {
        {"en", ENOENT, "No such file or directory"},
        {"en", EFBIG, "File too large"},
        {"zh_CN", ENOENT, "没有那个文件或目录。"},
        {"zh_CN", EACCES, "权限不够。"},
        {"zh_CN", EISDIR, "是一个目录。"},
        {"zh_CN", ENOSPC, "设备上没有空间。"},
    };
    // Each case sets its own language, and the scoped language ends with the iteration.
    for (const TCase &c : cases) {
        TScopedLanguage language(c.Language);
        EXPECT_EQ(SystemErrorReason(c.Error), c.Expected) << c.Language << ' ' << c.Error;
    }
    // An error without a Chinese wording of ours reads as the C library's
    // text, never as a bare number.
    TScopedLanguage chinese("zh_CN");
    // The text is not allowed to contain the error's number and must be longer than three
    // characters. Together these checks rule out a bare number such as a printed code.
    for (int error : {EPROTO, ESPIPE}) {
        const QString reason = SystemErrorReason(error);
        EXPECT_FALSE(reason.contains(QString::number(error))) << reason.toStdString();
        EXPECT_GT(reason.size(), 3) << error;
    }
}

// Three failures are checked: reading a missing file, creating a file whose parent is a plain
// file, and creating over a folder. Each message keeps its English frame and only the reason is in
// Chinese.
TEST(SystemErrorReason, OpenAndCreateErrorsKeepTheirFormatWithTheReasonInChinese)
{
    TScopedLanguage chinese("zh_CN");
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("missing.txt"));
    const QString underFile = folder.filePath(QStringLiteral("plain/x.txt"));
    // The empty file "plain" makes "plain/x.txt" a path whose folder part is a file, so creating
    // it fails with the not-a-directory reason.
    QFile plain(folder.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // If no exception is thrown, ADD_FAILURE marks the test. An exception of another type escapes
    // the test and fails it too.
    try {
        ReadFileBytes(missing);
        ADD_FAILURE() << "no error";
    } catch (const EFOpenError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot open file \"%1\". 没有那个文件或目录。").arg(missing));
    }
    try {
        WriteFileAtomically(underFile, QByteArrayView("x"));
        ADD_FAILURE() << "no error";
    } catch (const EFCreateError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot create file \"%1\". 不是目录。").arg(underFile));
    }
    try {
        WriteFileAtomically(folder.path(), QByteArrayView("x"));
        ADD_FAILURE() << "no error";
    } catch (const EFCreateError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot create file \"%1\". 是一个目录。").arg(folder.path()));
    }
}

// The texts hold tags and an entity. They must come back unchanged and marked plain, so they are
// never shown as rich text.
TEST(MessageBoxes, ShowTheirTextAsPlainText)
{
    for (const QString &text : {QStringLiteral("是否将未更改保存到 /tmp/<i>note.txt?"),
                                QStringLiteral("找不到\"<b>zz</b> &amp;\"")}) {
        auto box = CreateMessageBox(nullptr, text, QStringLiteral("Scrivane"), MB_OK | MB_ICONINFORMATION);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->text(), text);
    }
}

TEST(MessageBoxes, AreWideEnoughForTheirWholeCaption)
{
    for (const QString &caption : {QStringLiteral("Scrivane"), QStringLiteral("Scrivane - 跳行")}) {
        auto box = CreateMessageBox(nullptr, QStringLiteral("找不到\"x\""), caption, MB_OK | MB_ICONINFORMATION);
        box->show();
        // The box is shown before it is measured, so its width is read after layout.
        EXPECT_GE(box->width(), CaptionWidth(*box)) << caption.toStdString();
        QFont bold = box->font();
        bold.setBold(true);
        // The caption width must cover the caption in bold plus 150 pixels.
        EXPECT_GE(CaptionWidth(*box), QFontMetrics(bold).horizontalAdvance(caption) + 150);
    }
}

TEST(AboutBox, ShowsNameAndLinesAsPlainTextAndIsWideEnoughForItsCaption)
{
    for (const char *language : {"zh_CN", "en"}) {
        TScopedLanguage interfaceLanguage(language);
        auto box = CreateAboutBox(nullptr, QStringLiteral("Scrivane"), QStringLiteral("<b>1.0</b>\nline"), QIcon());
        // Only the title is translated, and the name inside it is kept as is.
        EXPECT_EQ(box->windowTitle(),
                  QString::fromUtf8(language == QByteArray("en") ? "About Scrivane" : "关于 Scrivane"));
        QStringList texts;
        // Labels with empty text, such as the one holding the icon, are skipped.
        for (QLabel *label : box->findChildren<QLabel *>())
            if (!label->text().isEmpty()) {
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
                texts << label->text();
            }
        // Exactly two text labels are expected, the name first and then the lines, with their
        // markup kept literal.
        EXPECT_EQ(texts, QStringList({"Scrivane", "<b>1.0</b>\nline"}));
        EXPECT_GE(box->minimumWidth(), box->fontMetrics().horizontalAdvance(box->windowTitle()) + 150);
    }
}

TEST(FileDialogs, FilterShowsTheDisplayTextsAndAllFilesMeansEveryFile)
{
    // Each "display|patterns" pair becomes Qt's "display (patterns)", and the pairs are joined by
    // ";;". The pattern "*.*" becomes "*" so that names without a dot still show.
    EXPECT_EQ(QtFileFilter(QStringLiteral("文本文档(*.txt)|*.txt|所有文件(*.*)|*.*")),
              QStringLiteral("文本文档(*.txt) (*.txt);;所有文件(*.*) (*)"));
    // A ";" between patterns turns into a space inside the parentheses.
    EXPECT_EQ(QtFileFilter(QStringLiteral("Text|*.txt;*.text")), QStringLiteral("Text (*.txt *.text)"));
}

// A folder with a file whose type only its contents could tell, and a pipe
// that nothing writes to: opening it for reading would block.
class FileDialogFolder : public testing::Test {
protected:
    // "kmsg" has no extension, and its contents begin like a PDF, so only reading the file could
    // type it.
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        QFile mystery(Folder.filePath(QStringLiteral("kmsg")));
        ASSERT_TRUE(mystery.open(QIODevice::WriteOnly));
        mystery.write("%PDF-1.4\n");
        mystery.close();
        // Opening this FIFO for reading blocks while no writer exists, so any read made just to
        // show the entry would hang the test.
        ASSERT_EQ(mkfifo(QFile::encodeName(Folder.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    }
    // A non-blocking write-open of a FIFO only succeeds when a reader is waiting. Opening and
    // closing it then gives that reader end of file.
    void TearDown() override
    {
        // Frees a reader blocked on the pipe, should there be one.
        const int writer = ::open(QFile::encodeName(Folder.filePath(QStringLiteral("pipe"))).constData(),
                                  O_WRONLY | O_NONBLOCK);
        // A negative result means no reader was waiting, so there is nothing to free.
        if (writer >= 0)
            ::close(writer);
    }

    // The temporary folder is removed with the fixture.
    QTemporaryDir Folder;
};

TEST_F(FileDialogFolder, DialogStartsInTheFolderOfTheInitialNameAndNeverOpensAFileToShowIt)
{
    // The inotify queue is non-blocking, so the read loop below ends once every event has been
    // taken.
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // IN_OPEN on the folder reports each open of an entry inside it. The watch starts before the
    // dialog exists, so opens made while configuring are caught as well.
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(Folder.path()).constData(), IN_OPEN), 0);

    TPlainFileIconProvider provider;
    QFileDialog dialog;
    ConfigureFileDialog(dialog, provider, QStringLiteral("文本文档(*.txt)|*.txt|所有文件(*.*)|*.*"),
                        Folder.filePath(QStringLiteral("draft.txt")));
    // The all-files filter "*" lets "kmsg" and "pipe" pass. With "*.txt" neither would be listed
    // or queried.
    dialog.selectNameFilter(QStringLiteral("所有文件(*.*) (*)"));
    EXPECT_EQ(dialog.directory().absolutePath(), Folder.path());
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog.iconProvider(), &provider);
    // A dialog that is not native builds a QFileSystemModel as its child.
    auto *model = dialog.findChild<QFileSystemModel *>();
    ASSERT_NE(model, nullptr);
    // What the list and the name field's completer ask for each entry.
    for (const QString name : {"kmsg", "pipe"}) {
        const QModelIndex index = model->index(Folder.filePath(name));
        ASSERT_TRUE(index.isValid()) << name.toStdString();
        // These calls are made only for their side effects, and their results are discarded. Any
        // file opened here appears as an inotify event.
        model->data(index, Qt::DecorationRole);
        model->type(index);
        provider.icon(QFileInfo(Folder.filePath(name)));
        provider.type(QFileInfo(Folder.filePath(name)));
    }
    // A name that tells no type gives a plain file, whatever its contents.
    EXPECT_EQ(provider.type(QFileInfo(Folder.filePath(QStringLiteral("kmsg")))), QStringLiteral("File"));
    // The model's own thread gathers the same details.
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    // setRootPath starts the model's gathering thread. The wait allows up to 5 seconds for
    // directoryLoaded, and processEvents then delivers the queued results.
    model->setRootPath(Folder.path());
    loaded.wait(5000);
    QCoreApplication::processEvents();

    // read returns whole records. Each record is an inotify_event header followed by len bytes of
    // name.
    char events[4096];
    QStringList opened;
    for (ssize_t size; (size = read(watch, events, sizeof events)) > 0;)
        for (char *at = events; at < events + size;) {
            const auto *event = reinterpret_cast<inotify_event *>(at);
            // A len of 0 is an event on the watched folder itself. Only named entries inside it
            // count as opened files.
            if (event->len > 0)
                opened << QString::fromLocal8Bit(event->name);
            // The next record starts after the header and its name bytes.
            at += sizeof(inotify_event) + event->len;
        }
    close(watch);
    EXPECT_TRUE(opened.isEmpty()) << opened.join(u' ').toStdString();
}

// The size, the type ("纯文本文档", "PowerPoint 2007 演示文稿") and the
// date of every entry read whole in both interface languages.
TEST(FileDialogs, TheTypeAndDateColumnsHoldTheirTextsInBothLanguages)
{
    // Two files and one folder give the three rows checked below.
    QTemporaryDir folder;
    for (const char *name : {"春晓.txt", "slides.pptx"})
        WriteBytes(folder.filePath(QString::fromUtf8(name)), "text");
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("notes")));
    // The default locale is saved so it can be put back after both languages have run.
    const QLocale saved;
    for (const char *language : {"zh_CN", "en_US"}) {
        SCOPED_TRACE(language);
        // Type names follow the program's locale.
        QLocale::setDefault(QLocale(QString::fromLatin1(language)));
        // The provider is created after the locale is set, because type names follow the locale.
        TPlainFileIconProvider provider;
        QFileDialog dialog;
        auto *model = dialog.findChild<QFileSystemModel *>();
        auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_TRUE(model && list);
        // The widths Qt gives for English texts, which a dialog closed
        // earlier may also have left.
        const QFontMetrics metrics(dialog.font());
        // Sections 1 to 3 hold the size, type and date. They start at English-sized widths, and
        // ConfigureFileDialog must widen them to fit.
        list->header()->resizeSection(1, metrics.horizontalAdvance(QStringLiteral("128.88 GB")));
        list->header()->resizeSection(2, metrics.horizontalAdvance(QStringLiteral("mp3Folder")));
        list->header()->resizeSection(3, metrics.horizontalAdvance(QStringLiteral("10/29/81 02:02PM")));
        ConfigureFileDialog(dialog, provider, QStringLiteral("所有文件(*.*)|*.*"),
                            folder.filePath(QStringLiteral("*.txt")));
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        dialog.show();
        loaded.wait(5000);
        QCoreApplication::processEvents();
        // Three rows confirm that the folder was fully loaded before the widths are compared.
        ASSERT_EQ(model->rowCount(model->index(folder.path())), 3);
        const QAbstractItemView &view = *list;
        // Each column is at least as wide as the size hint of its content, so no text is cut.
        for (const int column : {1, 2, 3})
            EXPECT_GE(list->header()->sectionSize(column), view.sizeHintForColumn(column)) << column;
        // Every column is in view, the names in what is left.
        EXPECT_LE(list->header()->length(), list->viewport()->width());
    }
    QLocale::setDefault(saved);
}

TEST(FileDialogs, FileDialogsQtShowsByItselfGetThePlainProvider)
{
    // While this object exists, a dialog made without ConfigureFileDialog should still get the
    // plain provider when it is shown.
    TPlainFileDialogs plain;
    QFileDialog dialog;
    // Only a dialog that is not native has an icon provider to check.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    EXPECT_NE(dynamic_cast<const TPlainFileIconProvider *>(dialog.iconProvider()), nullptr);
}

TEST(BusyCursor, ShowsWhileAGuardedHandlerRunsAndGivesWayToModalDialogs)
{
    // seen records the override cursor at three points. The two throwing handlers never call look,
    // so exactly three entries are expected.
    std::vector<const QCursor *> seen;
    auto look = [&] { seen.push_back(QGuiApplication::overrideCursor()); };
    RunGuarded([&] {
        look();
        {
            // Inside this scope, which stands for a modal dialog, the wait cursor is taken away.
            // After the scope it is back.
            TModalCursor modal;
            look();
        }
        look();
    });
    RunGuarded([] { throw EAbort(); });
    RunGuarded([] { throw std::runtime_error("x"); });
    ASSERT_EQ(seen.size(), 3u);
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0]->shape(), Qt::WaitCursor);
    EXPECT_EQ(seen[1], nullptr);
    ASSERT_NE(seen[2], nullptr);
    EXPECT_EQ(seen[2]->shape(), Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A command line split from arguments; its Qt arguments point into Bytes.
struct TSplitArguments {
    // Bytes owns the encoded arguments that the Qt arguments point into, so it must outlive every
    // use of Line.
    std::vector<QByteArray> Bytes;
    TCommandLine Line;
};

TSplitArguments Split(const QStringList &arguments)
{
    TSplitArguments split;
    for (const QString &argument : arguments)
        split.Bytes.push_back(QFile::encodeName(argument));
    // Pointers into Bytes are taken in a second loop, once Bytes has stopped growing.
    // argument.data() gives the writable char pointer that a real argv would hold.
    std::vector<char *> argv;
    for (QByteArray &argument : split.Bytes)
        argv.push_back(argument.data());
    split.Line = SplitCommandLine(int(argv.size()), argv.data());
    return split;
}

TEST(CommandLine, ExistingPathsAndEverythingAfterTheSeparatorAreFilesNotQtOptions)
{
    QTemporaryDir folder;
    // This file is named like Qt's "-reverse" option, so only its existence decides that it is a
    // file.
    const QString reverse = folder.filePath(QStringLiteral("-reverse"));
    QFile(reverse).open(QIODevice::WriteOnly);
    struct TCase {
        QStringList Arguments;
        QStringList QtArguments;
        QString FileName;
    };
    // In order, the cases show that a missing name stays with Qt, that only the first file counts,
    // and that the value after "-stylesheet" stays with it. Unknown options and a lone "-" also
    // stay with Qt.
    const TCase cases[] = {
        {{"scrivane"}, {"scrivane"}, {}},
        {{"scrivane", reverse}, {"scrivane"}, reverse},
        {{"scrivane", "-reverse"}, {"scrivane", "-reverse"}, {}},
        {{"scrivane", "--", "-platform"}, {"scrivane"}, "-platform"},
        {{"scrivane", "-style", "fusion", "--", "--", "b"}, {"scrivane", "-style", "fusion"}, "--"},
        {{"scrivane", "missing.txt"}, {"scrivane", "missing.txt"}, {}},
        {{"scrivane", reverse, folder.path()}, {"scrivane"}, reverse},
        // A Qt option's value stays with it, also when it names a file.
        {{"scrivane", "-stylesheet", reverse, reverse}, {"scrivane", "-stylesheet", reverse}, reverse},
        {{"scrivane", "--qwindowtitle", "-x", "-style=fusion"}, {"scrivane", "--qwindowtitle", "-x", "-style=fusion"}, {}},
        {{"scrivane", "-platform"}, {"scrivane", "-platform"}, {}},
        {{"scrivane", "-"}, {"scrivane", "-"}, {}},
    };
    for (const TCase &c : cases) {
        const TSplitArguments split = Split(c.Arguments);
        const TCommandLine &line = split.Line;
        QStringList qt;
        for (int i = 0; i < line.QtArgumentCount(); ++i)
            qt << QString::fromLocal8Bit(line.QtArguments[i]);
        // QtArguments ends in a null pointer, as argv does. QtArgumentCount does not count that
        // null.
        EXPECT_EQ(line.QtArguments.back(), nullptr);
        EXPECT_EQ(qt, c.QtArguments) << c.Arguments.join(u' ').toStdString();
        // The expected file name is made absolute against the current folder, and it stays empty
        // when no file was given.
        const QString fullName = c.FileName.isEmpty() ? QString() : QDir::current().absoluteFilePath(c.FileName);
        EXPECT_EQ(line.FileName, fullName) << c.Arguments.join(u' ').toStdString();
    }
}

// As the system opens it: ".." after a symbolic link to a folder leads to
// the folder above the link's target.
TEST(CommandLine, AFileNameWithDotDotNamesTheFileTheSystemOpens)
{
    QTemporaryDir folder;
    // The canonical root keeps any symbolic links in the temporary path out of the comparison.
    const QString root = QFileInfo(folder.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("real/inner")));
    // "link" points to "real/inner", so "link/.." leads to "real", not to the root. A missing
    // folder before ".." is simply removed.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/real/inner"), root + QStringLiteral("/link")));
    const struct {
        QString Argument;
        QString FileName;
    } cases[] = {
        {root + QStringLiteral("/link/../x.txt"), root + QStringLiteral("/real/x.txt")},
        {root + QStringLiteral("/real/inner/../x.txt"), root + QStringLiteral("/real/x.txt")},
        {root + QStringLiteral("/link/./y.txt"), root + QStringLiteral("/link/y.txt")},
        {root + QStringLiteral("/missing/../z.txt"), root + QStringLiteral("/z.txt")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileNameOfArgument(QFile::encodeName(c.Argument).constData()), c.FileName) << c.Argument.toStdString();
}

TEST(CommandLine, TheProgramsOwnOptionsAndUnknownOnesAreRecognisedBeforeQtStarts)
{
    QTemporaryDir folder;
    // This file is named "--version" but is passed as a full path, so it is a file and not the
    // option.
    const QString version = folder.filePath(QStringLiteral("--version"));
    QFile(version).open(QIODevice::WriteOnly);
    struct TCase {
        QStringList Arguments;
        TCommandLine::TRequest Request;
        QString RejectedOption;
    };
    // The first program option wins: "--version" comes before "--help", and the unknown "-x" comes
    // before "--help". A "--help" that is the value of "-stylesheet", or that comes after "--", is
    // not an option.
    const TCase cases[] = {
        {{"scrivane", "--help"}, TCommandLine::ShowHelp, {}},
        {{"scrivane", "-h", "notes.txt"}, TCommandLine::ShowHelp, {}},
        {{"scrivane", "-reverse", "--version", "--help"}, TCommandLine::ShowVersion, {}},
        {{"scrivane", "-x", "--help", "-y"}, TCommandLine::RejectOption, "-x"},
        {{"scrivane", "--helpme"}, TCommandLine::RejectOption, "--helpme"},
        {{"scrivane", "-stylesheet", "--help"}, TCommandLine::Run, {}},
        {{"scrivane", "--", "--help", "-x"}, TCommandLine::Run, {}},
        {{"scrivane", version}, TCommandLine::Run, {}},
    };
    for (const TCase &c : cases) {
        const TSplitArguments split = Split(c.Arguments);
        const TCommandLine &line = split.Line;
        EXPECT_EQ(line.Request, c.Request) << c.Arguments.join(u' ').toStdString();
        EXPECT_EQ(line.RejectedOption, c.RejectedOption) << c.Arguments.join(u' ').toStdString();
    }
}

} // namespace
