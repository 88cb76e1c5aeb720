// The printer object on Qt's printer, printing to PDF files, and Page Setup.
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "Fixtures.h"
#include "platform/Dispatch.h"
#include "platform/Exceptions.h"
#include "platform/widgets/Printer.h"

namespace {

// 72 points per inch over 600 printer units per inch gives 0.12 points per unit.
constexpr double PointsPerUnit = 72.0 / 600.0;
// A 10 mm margin is about 28.35 points.
constexpr double MarginPoints = 10 / 25.4 * 72;

// Millimetres in the printer's units, give or take Qt's rounding of page sizes.
double Units(double millimetres)
{
    // 190 mm is about 4488 units and 277 mm about 6543 at 600 units per inch.
    return millimetres / 25.4 * 600;
}

// A4 with margins of 10 mm, printed to a PDF file.
std::function<bool(QPrinter &)> PrintToPdf(const QString &path)
{
    // Sets up the printer handed to it by the print dialog's answer and returns true, as an
    // accepted dialog would.
    return [path](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                          QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        return true;
    };
}

struct TWord {
    double Left, Top, Bottom;
    QString Text;
};

// The words of a PDF file by page, with their boxes in points from the
// top-left corner of the sheet.
std::vector<std::vector<TWord>> PdfWords(const QString &path)
{
    // Without pdftotext the test fails instead of being skipped.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) {
        ADD_FAILURE() << "pdftotext (poppler-utils) is needed to read the printed file";
        return {};
    }
    QProcess process;
    // With -bbox pdftotext writes HTML with a <page> element per page and a <word> element per
    // word that carries its box; "-" sends that to standard output.
    process.start(pdftotext, {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    process.waitForFinished();
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    std::vector<std::vector<TWord>> pages;
    // A single pattern matches either the start of a page or a word, and captures xMin, yMin, yMax
    // and the word's text.
    static const QRegularExpression item(
        QStringLiteral(R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto match = item.globalMatch(html); match.hasNext();) {
        const auto m = match.next();
        // A page start opens a new list; a word seen before any page is dropped.
        if (m.captured(0) == QLatin1String("<page "))
            pages.emplace_back();
        else if (!pages.empty())
            pages.back().push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                                    m.captured(4)});
    }
    return pages;
}

// Returns a pointer into words for the first exact match, or nullptr.
const TWord *FindWord(const std::vector<TWord> &words, const QString &text)
{
    for (const TWord &word : words)
        if (word.Text == text)
            return &word;
    return nullptr;
}

// Produces line1 to lineN joined by CR LF, with no break after the last.
QString Lines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("line%1").arg(i);
    return lines.join(QStringLiteral("\r\n"));
}

class TPrinterTest : public TFormTest {};

TEST_F(TPrinterTest, PrintsTheDocumentToAPdfFile)
{
    const QString pdf = PathOf("out.pdf");
    Form->Memo1->SetText(Lines(120));
    Dialogs.PrintAnswers.push_back(PrintToPdf(pdf));
    Form->mni_Print->Click();
    // A printable area of 190 x 277 mm holds 50 lines of 10 points a page.
    EXPECT_NEAR(Printer().PageWidth(), Units(190), 15);
    EXPECT_NEAR(Printer().PageHeight(), Units(277), 15);

    const auto pages = PdfWords(pdf);
    // 120 lines at 50 a page split 50, 50, 20, so line100 ends page 2 and line120 is on page 3.
    ASSERT_EQ(pages.size(), 3u);
    for (int page = 1; page <= 3; ++page) {
        const auto &words = pages[page - 1];
        // "第 1 页" reads as three words.
        EXPECT_TRUE(FindWord(words, QStringLiteral("第")) && FindWord(words, QStringLiteral("页")) &&
                    FindWord(words, QString::number(page)))
            << page;
        EXPECT_TRUE(FindWord(words, QStringLiteral("无标题"))) << page;
    }
    EXPECT_TRUE(FindWord(pages[2], QStringLiteral("line120")));
    EXPECT_FALSE(FindWord(pages[2], QStringLiteral("line100")));

    // The layout in 600 units an inch lands where it should on the sheet.
    const TWord *first = FindWord(pages[0], QStringLiteral("line1"));
    const TWord *second = FindWord(pages[0], QStringLiteral("line2"));
    const TWord *footer = FindWord(pages[0], QStringLiteral("第"));
    ASSERT_TRUE(first && second && footer);
    // The left margin plus 500 units is about 28.35 + 60 = 88.35 points from the sheet's left
    // edge.
    EXPECT_NEAR(first->Left, MarginPoints + 500 * PointsPerUnit, 1.0);
    // A step of 100 units is 12 points.
    EXPECT_NEAR(second->Top - first->Top, 100 * PointsPerUnit, 0.5);
    EXPECT_NEAR(footer->Left, MarginPoints + (Printer().PageWidth() / 2 - 250) * PointsPerUnit, 1.0);
    // A 10-point font: its box is about 10 points high.
    EXPECT_GT(first->Bottom - first->Top, 8.0);
    EXPECT_LT(first->Bottom - first->Top, 16.0);
}

TEST_F(TPrinterTest, OnlyThePagesOfTheChosenRangeArePrinted)
{
    const QString pdf = PathOf("range.pdf");
    Form->Memo1->SetText(Lines(120));
    // Each answer prints to the same PDF but restricts the job to pages from..to.
    const auto chooseRange = [&](int from, int to) {
        Dialogs.PrintAnswers.push_back([pdf, from, to](QPrinter &printer) {
            PrintToPdf(pdf)(printer);
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(from, to);
            return true;
        });
    };
    chooseRange(2, 3);
    Form->mni_Print->Click();
    auto pages = PdfWords(pdf);
    // Pages 2 and 3 of three are printed: the first printed page starts at line51 and carries page
    // number 2.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(FindWord(pages[0], QStringLiteral("line51")));
    EXPECT_TRUE(FindWord(pages[0], QStringLiteral("2")));
    EXPECT_TRUE(FindWord(pages[1], QStringLiteral("line120")));

    // A range past the document prints nothing and says why.
    QFile::remove(pdf);
    chooseRange(4, 9);
    EXPECT_FALSE(RunGuarded([this] { Form->mni_Print->Click(); }));
    ASSERT_EQ(Dialogs.CallsOf("MessageBox").size(), 1u);
    // The message must name 3, the document's page count.
    EXPECT_TRUE(Dialogs.CallsOf("MessageBox")[0].Text.contains(QStringLiteral("3")));
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(TPrinterTest, PrinterThatCannotBeOpenedShowsTheErrorAndKeepsNoJob)
{
    // A regular file named "file" makes "file/out.pdf" impossible to create, which gives the "Not
    // a directory" text.
    WriteBytes(PathOf("file"), "x");
    const QString unwritable = PathOf("file/out.pdf");
    Form->Memo1->SetText(QStringLiteral("text"));
    Dialogs.PrintAnswers.push_back(PrintToPdf(unwritable));
    EXPECT_FALSE(RunGuarded([this] { Form->mni_Print->Click(); }));
    ASSERT_EQ(Dialogs.CallsOf("MessageBox").size(), 1u);
    EXPECT_EQ(Dialogs.CallsOf("MessageBox")[0].Text,
              QStringLiteral("Cannot create file \"%1\". Not a directory").arg(unwritable));

    // The printer is free for the next job.
    const QString pdf = PathOf("next.pdf");
    Dialogs.PrintAnswers.push_back(PrintToPdf(pdf));
    // The same printer object prints the next job to a valid path as a one-page PDF.
    Form->mni_Print->Click();
    EXPECT_EQ(PdfWords(pdf).size(), 1u);
}

// A full disk, or a file-size limit, cuts the file short: the error is shown
// and a file printed earlier under the name stays as it was.
TEST_F(TPrinterTest, APdfFileThatCannotBeWrittenInFullShowsTheErrorAndKeepsTheOldFile)
{
    const QString pdf = PathOf("out.pdf");
    WriteBytes(pdf, "an earlier printout");
    Form->Memo1->SetText(Lines(120));
    Dialogs.PrintAnswers.push_back(PrintToPdf(pdf));
    {
        // The limit lasts only for this block, so the files read below are not affected by it.
        const TFileSizeLimit limit(1000);
        EXPECT_FALSE(RunGuarded([this] { Form->mni_Print->Click(); }));
    }
    ASSERT_EQ(Dialogs.CallsOf("MessageBox").size(), 1u);
    EXPECT_EQ(Dialogs.CallsOf("MessageBox")[0].Text,
              QStringLiteral("Cannot create file \"%1\". File too large").arg(pdf));
    EXPECT_EQ(Dialogs.CallsOf("MessageBox")[0].Flags, unsigned(MB_ICONERROR | MB_OK));
    EXPECT_EQ(ReadBytes(pdf), "an earlier printout");
    // Hidden files are listed too, so any temporary file left by the failed write would also show
    // up.
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.pdf"});
}

TEST_F(TPrinterTest, PdfFileHoldsOneRunOfPagesPerCopy)
{
    const QString pdf = PathOf("copies.pdf");
    Form->Memo1->SetText(Lines(60));
    Dialogs.PrintAnswers.push_back([pdf](QPrinter &printer) {
        PrintToPdf(pdf)(printer);
        printer.setCopyCount(2);
        return true;
    });
    // Two copies of 60 lines give two runs of two pages, so pages[2] starts the second copy at
    // line1.
    Form->mni_Print->Click();
    // The copy count is reset so that jobs printed later on the same printer print one copy.
    Printer().Device().setCopyCount(1);
    const auto pages = PdfWords(pdf);
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_TRUE(FindWord(pages[2], QStringLiteral("line1")));
    EXPECT_TRUE(FindWord(pages[3], QStringLiteral("line60")));
}

TEST_F(TPrinterTest, AbortedJobPrintsNothing)
{
    const QString pdf = PathOf("aborted.pdf");
    // Drives the printer directly: after BeginDoc and one NewPage the page number is 2, Abort
    // leaves no file behind, and EndDoc after Abort throws.
    PrintToPdf(pdf)(Printer().Device());
    Printer().BeginDoc();
    Printer().TextOut(500, 800, QStringLiteral("half"));
    Printer().NewPage();
    EXPECT_EQ(Printer().PageNumber(), 2);
    Printer().Abort();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_THROW(Printer().EndDoc(), Exception);
}

TEST_F(TPrinterTest, PageSetupKeepsPaperAndOrientationButNotMargins)
{
    QPrinter &device = Printer().Device();
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                     QPageLayout::Millimeter));
    // The answer changes paper, orientation and margins, as the Page Setup dialog would.
    Dialogs.PageSetupAnswers.push_back([](QPrinter &printer) {
        printer.setPageSize(QPageSize(QPageSize::A5));
        printer.setPageOrientation(QPageLayout::Landscape);
        printer.setPageMargins(QMarginsF(30, 30, 30, 30), QPageLayout::Millimeter);
        return true;
    });
    Form->mni_PageSetup->Click();
    ASSERT_EQ(Dialogs.CallsOf("PageSetup").size(), 1u);
    // Page Setup is shown with no owner.
    EXPECT_EQ(Dialogs.CallsOf("PageSetup")[0].Owner, nullptr);
    EXPECT_EQ(device.pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(device.pageLayout().orientation(), QPageLayout::Landscape);
    // Paper and orientation are kept, but the margins return to the 10 mm they were before.
    EXPECT_EQ(device.pageLayout().margins(QPageLayout::Millimeter), QMarginsF(10, 10, 10, 10));
    // A5 across, less 20 mm each way: 190 x 128 mm.
    EXPECT_NEAR(Printer().PageWidth(), Units(190), 15);
    EXPECT_NEAR(Printer().PageHeight(), Units(128), 15);
}

} // namespace
