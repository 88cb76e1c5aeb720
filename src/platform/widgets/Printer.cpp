#include "platform/widgets/Printer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <utility>

#include "platform/Exceptions.h"
#include "platform/files/TextFile.h"
#include "platform/Translations.h"
#include "platform/progress/Progress.h"

TPrinter::TPrinter() : FDevice(QPrinter::HighResolution) {}

void TPrinter::CheckPrinting() const
{
    if (!FPrinting)
        throw Exception(QStringLiteral("Printer is not currently printing"));
}

void TPrinter::BeginDoc()
{
    if (FPrinting)
        throw Exception(QStringLiteral("Printing in progress"));
    FPages.assign(1, TPage());
    FPrinting = true;
}

void TPrinter::NewPage()
{
    CheckPrinting();
    FPages.emplace_back();
}

void TPrinter::TextOut(int x, int y, const QString &text)
{
    CheckPrinting();
    FPages.back().push_back({x, y, text, FFont});
}

void TPrinter::Abort()
{
    FPages.clear();
    FPrinting = false;
}

void TPrinter::EndDoc()
{
    CheckPrinting();
    // The job is over whether or not the printer takes it.
    FPrinting = false;
    PrintPages(ChosenPages(std::exchange(FPages, {})));
}

std::vector<TPrinter::TPage> TPrinter::ChosenPages(std::vector<TPage> pages) const
{
    if (FDevice.printRange() != QPrinter::PageRange)
        return pages;
    const QPageRanges ranges = FDevice.pageRanges();
    std::vector<TPage> chosen;
    for (size_t i = 0; i < pages.size(); ++i)
        if (ranges.contains(int(i) + 1))
            chosen.push_back(std::move(pages[i]));
    if (chosen.empty())
        throw Exception(InInterfaceLanguage(QStringLiteral("所选的页不在文档中：文档共 %1 页。"),
                                            QStringLiteral("The chosen pages are not in the document, which has "
                                                           "%1 pages."))
                            .arg(pages.size()));
    return chosen;
}

int TPrinter::PageWidth() const
{
    return FDevice.pageLayout().paintRectPixels(DotsPerInch).width();
}

int TPrinter::PageHeight() const
{
    return FDevice.pageLayout().paintRectPixels(DotsPerInch).height();
}

namespace {

QString DestinationOf(const QPrinter &device)
{
    return device.outputFileName().isEmpty() ? device.printerName() : device.outputFileName();
}

[[noreturn]] void RaisePrintError(const QPrinter &device)
{
    const QString destination = DestinationOf(device);
    if (destination.isEmpty())
        throw Exception(QStringLiteral("There is no default printer currently selected"));
    throw Exception(QStringLiteral("Cannot print to \"%1\"").arg(destination));
}

} // namespace

// The job is laid out at 600 dots per inch whatever the device's own
// resolution; fonts are sized in points of the device, so they are scaled back
// by the same factor.
bool TPrinter::DrawSheets(QPainter &painter, QPagedPaintDevice &device, int resolution,
                          const std::vector<TPage> &pages, int copies)
{
    const double scale = resolution / double(DotsPerInch);
    painter.scale(scale, scale);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);
    const size_t sheets = pages.size() * size_t(copies);
    for (size_t sheet = 0; sheet < sheets; ++sheet) {
        TProgress::Step(qint64(sheet), qint64(sheets));
        if (sheet > 0 && !device.newPage())
            return false;
        for (const TTextRun &run : pages[sheet % pages.size()]) {
            QFont font = run.Font.ToQFont();
            font.setPointSizeF(font.pointSizeF() / scale);
            painter.setFont(font);
            painter.setPen(run.Font.Color);
            painter.drawText(QPointF(run.X, run.Y + painter.fontMetrics().ascent()), run.Text);
        }
    }
    return true;
}

void TPrinter::PrintPages(const std::vector<TPage> &pages)
{
    if (FDevice.outputFormat() == QPrinter::PdfFormat && !FDevice.outputFileName().isEmpty()) {
        PrintToPdfFile(pages);
        return;
    }
    QPainter painter;
    if (!painter.begin(&FDevice))
        RaisePrintError(FDevice);
    // A printer that cannot make copies itself gets the job once per copy.
    const int copies = FDevice.supportsMultipleCopies() ? 1 : std::max(1, FDevice.copyCount());
    bool drawn = false;
    try {
        drawn = DrawSheets(painter, FDevice, FDevice.resolution(), pages, copies);
    } catch (...) {
        // A cancelled job is not sent half drawn.
        FDevice.abort();
        throw;
    }
    if (!drawn) {
        FDevice.abort();
        RaisePrintError(FDevice);
    }
    if (!painter.end() || FDevice.printerState() == QPrinter::Error)
        RaisePrintError(FDevice);
}

// Qt's PDF output ignores write errors: on a full disk it leaves an empty or
// cut-off file and reports success. The file is made in memory and then
// written as a save is, so that a failure is reported with the system's
// reason and an older file of the name stays as it was.
void TPrinter::PrintToPdfFile(const std::vector<TPage> &pages)
{
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QPdfWriter writer(&pdf);
    writer.setPageLayout(FDevice.pageLayout());
    writer.setResolution(FDevice.resolution());
    writer.setTitle(FDevice.docName());
    writer.setCreator(FDevice.creator());
    writer.setPdfVersion(FDevice.pdfVersion());
    // A file cannot make copies itself: it gets the job once per copy.
    QPainter painter(&writer);
    if (!DrawSheets(painter, writer, writer.resolution(), pages, std::max(1, FDevice.copyCount())) || !painter.end())
        RaisePrintError(FDevice);
    WriteFileAtomically(FDevice.outputFileName(), pdf.data());
}

namespace {

TPrinter *ApplicationPrinter = nullptr;
TPrinterCanvas *InstalledCanvas = nullptr;

} // namespace

TPrinter &Printer()
{
    if (!ApplicationPrinter) {
        ApplicationPrinter = new TPrinter;
        // Qt's printer must go while the application object still exists.
        qAddPostRoutine([] {
            delete ApplicationPrinter;
            ApplicationPrinter = nullptr;
        });
    }
    return *ApplicationPrinter;
}

TPrinterCanvas &PrinterCanvas()
{
    return InstalledCanvas ? *InstalledCanvas : Printer();
}

void SetPrinterCanvasForTesting(TPrinterCanvas *canvas)
{
    InstalledCanvas = canvas;
}
