// The page layout of the Print command, recorded on a canvas that keeps a
// transcript of every call instead of printing.
#include <QStringList>

#include "Fixtures.h"
#include "platform/Dispatch.h"
#include "platform/Exceptions.h"
#include "platform/widgets/Printer.h"

namespace {

// A printer canvas that writes each call into Transcript as one line instead of drawing; BeginDoc
// starts page counting at 1 and each successful NewPage adds one.
class TRecordingCanvas : public TPrinterCanvas {
public:
    TRecordingCanvas(int width, int height) : FWidth(width), FHeight(height) {}

    QStringList Transcript;
    // The call on which NewPage fails, counting from 1; 0 never.
    int FailingNewPage = 0;

    void BeginDoc() override
    {
        FPage = 1;
        Transcript << QStringLiteral("BeginDoc");
    }
    void EndDoc() override { Transcript << QStringLiteral("EndDoc"); }
    void Abort() override { Transcript << QStringLiteral("Abort"); }
    void NewPage() override
    {
        // The check comes before the increment: with FailingNewPage = 2, the first NewPage moves
        // from page 1 to 2 and the second one throws while still on page 2.
        if (FPage == FailingNewPage)
            throw Exception(QStringLiteral("The printer went away"));
        ++FPage;
        Transcript << QStringLiteral("NewPage");
    }
    int PageNumber() const override { return FPage; }
    int PageWidth() const override { return FWidth; }
    int PageHeight() const override { return FHeight; }
    void SetFont(const TFont &font) override
    {
        // Produces lines such as "Font 宋体 10", with " bold" appended for bold fonts.
        Transcript << QStringLiteral("Font %1 %2%3").arg(font.Name).arg(font.Size).arg(font.Bold ? " bold" : "");
    }
    void TextOut(int x, int y, const QString &text) override
    {
        Transcript << QStringLiteral("Text %1,%2 %3").arg(x).arg(y).arg(text);
    }

private:
    int FWidth, FHeight;
    int FPage = 0;
};

struct TPageSize {
    int Width, Height;
    int LinesPerPage; // at a line step of 100
};

// googletest finds this overload by argument-dependent lookup and uses it to name a page size in
// failure messages, for example "2400 x 2000".
void PrintTo(const TPageSize &page, std::ostream *out)
{
    *out << page.Width << " x " << page.Height;
}

// An A4 page at 600 dots per inch, and a page that takes five lines.
const TPageSize A4Page{4960, 7016, 55};
// On this page the title falls at (1200 - 150, 120) and the footer at (1200 - 250, 1840).
const TPageSize SmallPage{2400, 2000, 5};

QString Text(int x, int y, const QString &text)
{
    return QStringLiteral("Text %1,%2 %3").arg(x).arg(y).arg(text);
}

QString Title(const TPageSize &page)
{
    // The title's x is half the page width less 150 and its y is 6% of the page height; "无标题" has
    // three characters, and "Report 7" has eight and lands at 1200 - 400, so each character moves
    // it 50 units left.
    return Text(page.Width / 2 - 150, page.Height * 6 / 100, QStringLiteral("无标题"));
}

QString Footer(const TPageSize &page, int number)
{
    // The footer's x is half the width less 250 whatever the page number, so "第 10 页" starts where
    // "第 1 页" does; its y is 92% of the page height.
    return Text(page.Width / 2 - 250, page.Height * 92 / 100, QStringLiteral("第 %1 页").arg(number));
}

// The transcript of a job with the first-run font: each page's lines from
// (500, 800) on, then its title, then its footer.
QStringList Job(const TPageSize &page, const std::vector<QStringList> &pages, int step = 100)
{
    // The font is set once after BeginDoc; NewPage comes only between pages, never before the
    // first or after the last.
    QStringList transcript{QStringLiteral("BeginDoc"), QStringLiteral("Font 宋体 10")};
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            transcript << QStringLiteral("NewPage");
        int y = 800;
        for (const QString &line : pages[i]) {
            transcript << Text(500, y, line);
            y += step;
        }
        transcript << Title(page) << Footer(page, int(i) + 1);
    }
    return transcript << QStringLiteral("EndDoc");
}

QStringList Numbered(int first, int count)
{
    QStringList lines;
    for (int i = first; i < first + count; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines;
}

QString Document(const QStringList &lines)
{
    // Lines are joined by CR LF with no break after the last one.
    return lines.join(QStringLiteral("\r\n"));
}

class TPrintLayoutTest : public TFormTest {
protected:
    void UsePage(const TPageSize &page)
    {
        // Each call makes a fresh canvas and routes printing to it; TearDown routes printing away
        // from it before the base teardown runs.
        Canvas = std::make_unique<TRecordingCanvas>(page.Width, page.Height);
        SetPrinterCanvasForTesting(Canvas.get());
    }
    void TearDown() override
    {
        SetPrinterCanvasForTesting(nullptr);
        TFormTest::TearDown();
    }
    void Print(const QString &text)
    {
        Form->Memo1->SetText(text);
        // Queues an answer that accepts the print dialog without changing the printer.
        Dialogs.PrintAnswers.push_back([](QPrinter &) { return true; });
        Form->mni_Print->Click();
    }

    std::unique_ptr<TRecordingCanvas> Canvas;
};

class TPrintOnPageTest : public TPrintLayoutTest, public testing::WithParamInterface<TPageSize> {
protected:
    void SetUp() override
    {
        TPrintLayoutTest::SetUp();
        UsePage(GetParam());
    }
};

TEST_P(TPrintOnPageTest, OneLinePrintsOnePageWithTitleAndFooter)
{
    Print(QStringLiteral("a\tb"));
    EXPECT_EQ(Canvas->Transcript, Job(GetParam(), {{QStringLiteral("a\tb")}}));
}

TEST_P(TPrintOnPageTest, SingleLineBreakPrintsOneEmptyLine)
{
    // A single line break prints exactly one empty line.
    Print(QStringLiteral("\r\n"));
    EXPECT_EQ(Canvas->Transcript, Job(GetParam(), {{QString()}}));
}

TEST_P(TPrintOnPageTest, FullPageWithoutExtraPage)
{
    const int perPage = GetParam().LinesPerPage;
    // One line short of LinesPerPage stays on a single page.
    Print(Document(Numbered(1, perPage - 1)));
    EXPECT_EQ(Canvas->Transcript, Job(GetParam(), {Numbered(1, perPage - 1)}));
}

TEST_P(TPrintOnPageTest, LastLineCrossingTheLimitAddsPageWithTitleAndFooterOnly)
{
    const int perPage = GetParam().LinesPerPage;
    // A final line break adds no line.
    Print(Document(Numbered(1, perPage)) + QStringLiteral("\r\n"));
    EXPECT_EQ(Canvas->Transcript, Job(GetParam(), {Numbered(1, perPage), {}}));
}

TEST_P(TPrintOnPageTest, ThreePagesCarryTheirOwnFooters)
{
    const int perPage = GetParam().LinesPerPage;
    // On the small page 12 lines split 5, 5, 2, and each of the three footers appears exactly
    // once.
    Print(Document(Numbered(1, 2 * perPage + 2)));
    EXPECT_EQ(Canvas->Transcript,
              Job(GetParam(), {Numbered(1, perPage), Numbered(perPage + 1, perPage), Numbered(2 * perPage + 1, 2)}));
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(Canvas->Transcript.count(Footer(GetParam(), page)), 1) << page;
}

// The instances are named after the page height, as Height7016 and Height2000.
INSTANTIATE_TEST_SUITE_P(PageHeights, TPrintOnPageTest, testing::Values(A4Page, SmallPage),
                         [](const testing::TestParamInfo<TPageSize> &info) {
                             return "Height" + std::to_string(info.param.Height);
                         });

TEST_F(TPrintLayoutTest, LineStepIsTenTimesTheFontSizeInPoints)
{
    // At 10 points the lines fall at y 800, 900 and 1000; at 7 points at 800, 870 and 940. mid(1,
    // 4) skips BeginDoc and takes the font line and three text lines.
    for (int size : {10, 7, 12}) {
        UsePage(A4Page);
        TFont font = Form->Memo1->Font();
        font.Size = size;
        font.Bold = true;
        Form->Memo1->SetFont(font);
        Print(QStringLiteral("a\r\nb\r\nc"));
        EXPECT_EQ(Canvas->Transcript.mid(1, 4),
                  QStringList({QStringLiteral("Font 宋体 %1 bold").arg(size), Text(500, 800, "a"),
                               Text(500, 800 + 10 * size, "b"), Text(500, 800 + 20 * size, "c")}));
    }
}

TEST_F(TPrintLayoutTest, PageTenFooterStartsWhereThePageOneFooterDoes)
{
    UsePage(SmallPage);
    Print(Document(Numbered(1, 9 * SmallPage.LinesPerPage + 1)));
    EXPECT_EQ(Canvas->Transcript.count(QStringLiteral("NewPage")), 9);
    EXPECT_TRUE(Canvas->Transcript.contains(Text(SmallPage.Width / 2 - 250, 1840, QStringLiteral("第 10 页"))));
    EXPECT_TRUE(Canvas->Transcript.contains(Text(SmallPage.Width / 2 - 250, 1840, QStringLiteral("第 1 页"))));
}

TEST_F(TPrintLayoutTest, TitleIsCentredByItsLength)
{
    UsePage(SmallPage);
    Form->Memo1->SetText(QStringLiteral("x"));
    Dialogs.PrintAnswers.push_back([](QPrinter &) { return true; });
    // PrintMemo takes its title as given, so "Report 7" is centred at x = 1200 - 8 × 50 = 800, y =
    // 120.
    Form->PrintMemo(Form->Memo1, QStringLiteral("Report 7"));
    EXPECT_TRUE(Canvas->Transcript.contains(Text(1200 - 400, 120, QStringLiteral("Report 7"))));
}

TEST_F(TPrintLayoutTest, EmptyDocumentStartsNoJobAfterTheDialog)
{
    UsePage(SmallPage);
    // With no text, the print dialog is still shown but nothing reaches the canvas.
    Print(QString());
    EXPECT_EQ(Dialogs.CallsOf("Print").size(), 1u);
    EXPECT_TRUE(Canvas->Transcript.isEmpty());
}

TEST_F(TPrintLayoutTest, CancelStartsNoJob)
{
    UsePage(SmallPage);
    Form->Memo1->SetText(QStringLiteral("text"));
    // A declined print dialog, owned by the form, leaves the canvas untouched and shows no
    // message.
    Dialogs.PrintAnswers.push_back([](QPrinter &) { return false; });
    Form->mni_Print->Click();
    EXPECT_EQ(Dialogs.CallsOf("Print").size(), 1u);
    EXPECT_EQ(Dialogs.CallsOf("Print")[0].Owner, Form.get());
    EXPECT_TRUE(Canvas->Transcript.isEmpty());
    EXPECT_TRUE(Dialogs.CallsOf("MessageBox").empty());
}

TEST_F(TPrintLayoutTest, JobCutShortByAnErrorIsAbortedAndTheErrorShown)
{
    UsePage(SmallPage);
    Canvas->FailingNewPage = 2;
    Form->Memo1->SetText(Document(Numbered(1, 12)));
    Dialogs.PrintAnswers.push_back([](QPrinter &) { return true; });
    EXPECT_FALSE(RunGuarded([this] { Form->mni_Print->Click(); }));
    EXPECT_EQ(Canvas->Transcript.last(), QStringLiteral("Abort"));
    EXPECT_FALSE(Canvas->Transcript.contains(QStringLiteral("EndDoc")));
    ASSERT_EQ(Dialogs.CallsOf("MessageBox").size(), 1u);
    EXPECT_EQ(Dialogs.CallsOf("MessageBox")[0].Text, QStringLiteral("The printer went away"));
    EXPECT_EQ(Dialogs.CallsOf("MessageBox")[0].Flags, MB_ICONERROR | MB_OK);
}

} // namespace
