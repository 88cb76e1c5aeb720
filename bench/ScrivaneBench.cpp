// Measures the editor on large generated documents through the real main
// window on the offscreen platform, and prints one table: operation, size,
// median time, and the peak resident memory of the process so far. Baseline
// rows (reading the file and decoding it with Qt; writing it plainly; writing
// it durably) are measured in the same run.
//
// Usage: scrivane-bench [--quick] [folder for the generated files]
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/Scrivane.h"
#include "platform/widgets/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/System.h"
#include "search/FindDialog.h"
#include "texttools/StringFunctions.h"

namespace {

// Answers every dialog at once: OK and No to boxes, a preset text to prompts.
class TBenchDialogs : public IDialogs {
public:
    QString InputAnswer;
    int MessageBox(QWidget *, const QString &, const QString &, unsigned flags) override
    {
        return (flags & 0xF) == MB_YESNOCANCEL || (flags & 0xF) == MB_YESNO ? IDNO : IDOK;
    }
    QString InputBox(const QString &, const QString &, const QString &defaultText) override
    {
        return InputAnswer.isEmpty() ? defaultText : InputAnswer;
    }
    bool OpenDialog(QWidget *, const QString &, const QString &, QString &, std::optional<TEncoding> &) override
    {
        return false;
    }
    bool SaveDialog(QWidget *, const QString &, const QString &, QString &, TSaveFormat &) override { return false; }
    bool FontDialog(QWidget *, TFont &) override { return false; }
    void ShowMessage(const QString &) override {}
    void AboutBox(QWidget *, const QString &, const QString &, const QIcon &) override {}
    bool OpenUrl(const QUrl &) override { return false; }
    bool PrintDialog(QWidget *, QPrinter &) override { return false; }
    bool PageSetupDialog(QWidget *, QPrinter &) override { return false; }
};

long PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// One line of mixed Chinese and ASCII text, about 64 bytes in UTF-8; every
// line holds "行" once, so Replace All of it makes one replacement per line.
QString SampleLine(int i)
{
    static const QString words[] = {QStringLiteral("编辑器"), QStringLiteral("quick"), QStringLiteral("文本"),
                                    QStringLiteral("brown"),  QStringLiteral("测试"),  QStringLiteral("fox 42")};
    return QStringLiteral("第%1行 %2 jumps over %3 lazy dogs %4 and %5.")
        .arg(i, 7, 10, QChar(u'0'))
        .arg(words[i % 6], words[(i + 1) % 6], words[(i + 2) % 6], words[(i + 3) % 6]);
}

QString Document(qsizetype targetBytes)
{
    QString text;
    text.reserve(targetBytes);
    qsizetype bytes = 0;
    for (int i = 0; bytes < targetBytes; ++i) {
        const QString line = SampleLine(i) + QStringLiteral("\r\n");
        bytes += line.toUtf8().size();
        text += line;
    }
    return text;
}

struct TSample {
    QString Name;
    QString Path;
    qsizetype Megabytes;
    // A single-line document is only opened, scrolled to its end and saved.
    bool SingleLine = false;
};

// An ASCII file whose text cannot fit the edit control: opening it is only
// refused.
TSample TooLargeSample(const QString &folder)
{
    return {QStringLiteral("2.3 GB ASCII (refused)"), folder + QStringLiteral("/too-large-2300mb.txt"), 2300};
}

// Lines of ASCII, written a block at a time.
void WriteAsciiFile(const TSample &sample)
{
    QByteArray block;
    while (block.size() < (1 << 20))
        block += "The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs.\n";
    QFile file(sample.Path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(sample.Path));
    for (qint64 written = 0; written < qint64(sample.Megabytes) << 20; written += block.size())
        file.write(block);
}

class TBench {
public:
    TBench(int runs) : FRuns(runs) {}

    // runs: 0 for the bench's own number of runs.
    void Row(const QString &operation, const TSample &sample, const std::function<void()> &prepare,
             const std::function<void()> &work, int runs = 0)
    {
        std::vector<double> times;
        for (int run = 0; run < (runs > 0 ? runs : FRuns); ++run) {
            if (prepare)
                prepare();
            QElapsedTimer timer;
            timer.start();
            work();
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::sort(times.begin(), times.end());
        std::printf("| %-28s | %-22s | %10.1f | %8ld |\n", qPrintable(operation), qPrintable(sample.Name),
                    times[times.size() / 2], PeakResidentMegabytes());
        std::fflush(stdout);
    }

private:
    int FRuns;
};

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

void SyncOrFail(int descriptor, const char *what)
{
    if (descriptor < 0 || fsync(descriptor) != 0 || close(descriptor) != 0)
        qFatal("cannot sync %s", what);
}

// What a save costs at the least when it survives a power cut: the bytes
// written, then the file and its folder flushed to the disk.
void WriteDurably(const QString &path, const QByteArray &bytes)
{
    WriteFile(path, bytes);
    SyncOrFail(open(QFile::encodeName(path).constData(), O_WRONLY), "the file");
    SyncOrFail(open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY),
               "the folder");
}

// The documents: each UTF-8 size also in UTF-16 LE with signature, and one
// 16 MB single line.
std::vector<TSample> SampleFiles(const QString &folder, bool quick)
{
    std::vector<TSample> samples;
    for (int megabytes : {1, 16, 64}) {
        if (quick && megabytes > 1)
            continue;
        for (const char *encoding : {"UTF-8", "UTF-16"})
            samples.push_back({QStringLiteral("%1 MB %2").arg(megabytes).arg(encoding),
                               folder + QStringLiteral("/doc-%1mb-%2.txt").arg(megabytes).arg(encoding), megabytes});
    }
    if (!quick)
        samples.push_back({QStringLiteral("16 MB one line"), folder + QStringLiteral("/single-line-16mb.txt"), 16, true});
    return samples;
}

void WriteSample(const TSample &sample)
{
    QString text = Document(sample.Megabytes << 20);
    if (sample.SingleLine)
        text.remove(QStringLiteral("\r\n"));
    if (sample.Name.endsWith(QLatin1String("UTF-16"))) {
        QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        WriteFile(sample.Path, encoder.encode(text));
    } else {
        WriteFile(sample.Path, text.toUtf8());
    }
}

// A settings file of the sample's size: a long block of comments before the
// program's keys.
void WriteSettingsFile(const TSample &sample)
{
    const QByteArray comment = "; " + QByteArray(76, '-') + "\r\n";
    QByteArray bytes;
    bytes.reserve(sample.Megabytes << 20);
    while (bytes.size() < (sample.Megabytes << 20))
        bytes += comment;
    WriteFile(sample.Path, bytes + "[MainForm]\r\nLeft=10\r\nTop=10\r\nHeight=500\r\nwidth=700\r\n");
}

// The documents are written by a child process, so that the memory that
// takes does not count in the editor's peak.
void WriteSamplesApart(const std::vector<TSample> &samples, const std::optional<TSample> &tooLarge)
{
    const pid_t child = fork();
    if (child == 0) {
        for (const TSample &sample : samples)
            WriteSample(sample);
        if (tooLarge)
            WriteAsciiFile(*tooLarge);
        std::_Exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("could not write the documents");
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const bool quick = arguments.removeAll(QStringLiteral("--quick")) > 0;
    QTemporaryDir temporary;
    const QString folder = arguments.isEmpty() ? temporary.path() : arguments.first();
    QDir().mkpath(folder);
    const std::vector<TSample> samples = SampleFiles(folder, quick);
    const std::optional<TSample> tooLarge = quick ? std::nullopt : std::optional(TooLargeSample(folder));
    WriteSamplesApart(samples, tooLarge);

    CreateStringFunction();
    QApplication application(argc, argv);
    SetExecutableDirectoryForTesting(folder);
    TBenchDialogs dialogs;
    SetDialogs(&dialogs);

    TBench bench(quick ? 1 : 3);
    std::printf("| %-28s | %-22s | %10s | %8s |\n", "operation", "document", "median ms", "peak MB");
    std::printf("|------------------------------|------------------------|------------|----------|\n");

    // First, while the process is small, so that its peak is the refusal's:
    // the text is counted and nothing of it kept.
    if (tooLarge) {
        TScrivaneForm form;
        bench.Row(QStringLiteral("open (refused: too large)"), *tooLarge, {},
                  [&] { RunGuarded([&] { form.OpenFile(tooLarge->Path); }); });
        QFile::remove(tooLarge->Path);
    }

    // The settings are read once at start-up and written once at a close,
    // however large the file.
    const TSample settings{QStringLiteral("21 MB settings file"), folder + QStringLiteral("/Scrivane.ini"), 21};
    std::unique_ptr<TScrivaneForm> settingsForm;
    bench.Row(QStringLiteral("start-up"), settings, [&] {
        settingsForm.reset();
        WriteSettingsFile(settings);
    }, [&] { settingsForm = std::make_unique<TScrivaneForm>(); });
    bench.Row(QStringLiteral("close (writes the settings)"), settings, {}, [&] { settingsForm->close(); });
    settingsForm.reset();
    QFile::remove(settings.Path);

    for (const TSample &sample : samples) {
        bench.Row(QStringLiteral("baseline: read + decode"), sample, {}, [&] {
            QFile file(sample.Path);
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            const bool utf16 = bytes.startsWith("\xFF\xFE");
            QStringDecoder decoder(utf16 ? QStringConverter::Utf16LE : QStringConverter::Utf8);
            const QString text = decoder.decode(utf16 ? bytes.mid(2) : bytes);
            Q_UNUSED(text);
        });
        const QString copy = folder + QStringLiteral("/copy.txt");
        QByteArray bytes;
        auto readSample = [&] {
            QFile in(sample.Path);
            in.open(QIODevice::ReadOnly);
            bytes = in.readAll();
        };
        bench.Row(QStringLiteral("baseline: plain write"), sample, readSample, [&] { WriteFile(copy, bytes); });
        bench.Row(QStringLiteral("baseline: durable write"), sample, readSample, [&] { WriteDurably(copy, bytes); });
        bytes.clear();

        auto form = std::make_unique<TScrivaneForm>();
        form->show();
        auto open = [&] {
            RunGuarded([&] { form->OpenFile(sample.Path); });
            form->repaint();
        };
        auto openCopy = [&] {
            QFile::remove(copy);
            QFile::copy(sample.Path, copy);
            RunGuarded([&] { form->OpenFile(copy); });
        };
        auto click = [&](TMenuItem *item) { RunGuarded([item] { item->Click(); }); };
        auto ensureWrap = [&](bool wrap) {
            if (form->mni_WordWrap->Checked() != wrap)
                click(form->mni_WordWrap);
        };

        bench.Row(QStringLiteral("open"), sample, {}, open);
        bench.Row(QStringLiteral("save"), sample, openCopy, [&] { click(form->FileSave); });
        if (sample.SingleLine) {
            bench.Row(QStringLiteral("scroll to the end"), sample, open, [&] {
                form->Memo1->SetSelStart(form->Memo1->GetTextLen());
                form->Memo1->SetSelLength(0);
                form->repaint();
            });
            form->Memo1->SetModified(false);
            continue;
        }
        bench.Row(QStringLiteral("word wrap on + off"), sample, open, [&] {
            click(form->mni_WordWrap);
            form->repaint();
            click(form->mni_WordWrap);
            form->repaint();
        });
        bench.Row(QStringLiteral("go to last line"), sample, [&] {
            open();
            ensureWrap(false);
            dialogs.InputAnswer = QString::number(form->Memo1->Lines.Count());
        }, [&] { click(form->mni_GoTo); });
        dialogs.InputAnswer.clear();
        bench.Row(QStringLiteral("statistics"), sample, {}, [&] { click(form->Total1); });

        LastFindText = QStringLiteral("jumps");
        form->FindDialog1->SetOptions(frDown);
        bench.Row(QStringLiteral("find next (near)"), sample, [&] { form->Memo1->SetSelStart(0); },
                  [&] { click(form->mni_FindNext); });
        LastFindText = SampleLine(form->Memo1->Lines.Count() - 1).left(12);
        bench.Row(QStringLiteral("find next (far)"), sample, [&] { form->Memo1->SetSelStart(0); },
                  [&] { click(form->mni_FindNext); });
        LastFindText = QStringLiteral("not in the document");
        bench.Row(QStringLiteral("find next (not found)"), sample, [&] { form->Memo1->SetSelStart(0); },
                  [&] { click(form->mni_FindNext); });

        form->ReplaceDialog1->SetFindText(QStringLiteral("行"));
        form->ReplaceDialog1->SetReplaceText(QStringLiteral("line"));
        form->ReplaceDialog1->SetOptions(frDown | frReplaceAll);
        bench.Row(QStringLiteral("replace all (one per line)"), sample, open,
                  [&] { RunGuarded([&] { form->ReplaceDialog1Replace(form->ReplaceDialog1); }); });

        const std::pair<const char *, TMenuItem *> tools[] = {
            {"tool: blank lines", form->NoBank},         {"tool: spaces", form->NoSpace},
            {"tool: digits", form->NoNumber},            {"tool: letters", form->NoLetter},
            {"tool: upper case", form->upperCase},       {"tool: lower case", form->Lowercase},
            {"tool: join into one line", form->CombineOne}, {"tool: re-break lines", form->ReLine},
            {"tool: capital first letters", form->UpperFirstLatter}, {"tool: number lines", form->InsertNumber},
            {"tool: append string", form->mni_InsertRightStr},
        };
        // Joining makes one line as long as the document, which the component
        // takes about a second per megabyte to lay out: measured once.
        for (const auto &[name, item] : tools)
            bench.Row(QString::fromLatin1(name), sample, open, [&, item = item] { click(item); },
                      item == form->CombineOne ? 1 : 0);

        form->Memo1->SetModified(false);
        form.reset();
    }
    FreeStringFunction();
    return 0;
}
