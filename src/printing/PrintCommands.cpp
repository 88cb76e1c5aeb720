#include <QPageLayout>
#include <QPoint>

#include "app/Scrivane.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Printer.h"
#include "platform/progress/Progress.h"

namespace {

// The fixed page layout, in the printer canvas's units of 600 per inch.
constexpr int LineLeft = 500;
constexpr int FirstLineTop = 800;
constexpr int BottomReserve = 800;
// Texts are centred by counting 100 units per character, whatever the font.
constexpr int HalfCharacterWidth = 50;

QString FooterText(int pageNumber)
{
    return QStringLiteral("第 %1 页").arg(pageNumber);
}

int CentredLeft(int pageWidth, const QString &text)
{
    return pageWidth / 2 - HalfCharacterWidth * int(text.size());
}

// Where the title and the page footer go on every page of a job.
struct TPageFrame {
    QString Title;
    QPoint TitlePos;
    QPoint FooterPos;

    explicit TPageFrame(const TPrinterCanvas &canvas, const QString &title)
        : Title(title),
          TitlePos(CentredLeft(canvas.PageWidth(), title), canvas.PageHeight() * 6 / 100),
          // Every footer starts where page 1's does.
          FooterPos(CentredLeft(canvas.PageWidth(), FooterText(1)), canvas.PageHeight() * 92 / 100)
    {
    }

    void Draw(TPrinterCanvas &canvas) const
    {
        canvas.TextOut(TitlePos.x(), TitlePos.y(), Title);
        canvas.TextOut(FooterPos.x(), FooterPos.y(), FooterText(canvas.PageNumber()));
    }
};

void PrintLines(TPrinterCanvas &canvas, TMemo *memo, const QString &title)
{
    canvas.SetFont(memo->Font());
    const TPageFrame frame(canvas, title);
    const int lineStep = 10 * memo->Font().Size;
    const int pageEnd = canvas.PageHeight() - BottomReserve;
    int y = FirstLineTop;
    const int lineCount = memo->Lines.Count();
    for (int i = 0; i < lineCount; ++i) {
        TProgress::Step(i, lineCount);
        canvas.TextOut(LineLeft, y, memo->Lines[i]);
        y += lineStep;
        if (y > pageEnd) {
            frame.Draw(canvas);
            canvas.NewPage();
            y = FirstLineTop;
        }
    }
    frame.Draw(canvas);
}

} // namespace

void TScrivaneForm::mni_PrintClick(TObject *)
{
    PrintMemo(Memo1, QStringLiteral("无标题"));
}

void TScrivaneForm::PrintMemo(TMemo *Memo, const QString &Title)
{
    if (!Dialogs().PrintDialog(this, Printer().Device()))
        return;
    if (Memo1->GetTextLen() == 0)
        return;
    const TProgress progress(PrintingTitle());
    TPrinterCanvas &canvas = PrinterCanvas();
    canvas.BeginDoc();
    try {
        PrintLines(canvas, Memo, Title);
        canvas.EndDoc();
    } catch (...) {
        // Nothing of a job cut short is printed.
        canvas.Abort();
        throw;
    }
}

void TScrivaneForm::mni_PageSetupClick(TObject *)
{
    QPrinter &device = Printer().Device();
    // Printing has a fixed layout: only the paper and the orientation chosen
    // here are kept, the printer's margins stay as they were.
    const QPageLayout before = device.pageLayout();
    if (Dialogs().PageSetupDialog(nullptr, device))
        device.setPageMargins(before.margins(), before.units());
}
