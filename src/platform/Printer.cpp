#include "platform/Printer.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "platform/Exceptions.h"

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
    PrintPages(std::exchange(FPages, {}));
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

void TPrinter::PrintPages(const std::vector<TPage> &pages)
{
    QPainter painter;
    if (!painter.begin(&FDevice))
        RaisePrintError(FDevice);
    // The job is laid out at 600 dots per inch whatever the printer's own
    // resolution; fonts are sized in points of the device, so they are
    // scaled back by the same factor.
    const double scale = FDevice.resolution() / double(DotsPerInch);
    painter.scale(scale, scale);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);
    // A printer that cannot make copies itself (a PDF file) gets the job
    // once per copy.
    const int copies = FDevice.supportsMultipleCopies() ? 1 : std::max(1, FDevice.copyCount());
    const size_t sheets = pages.size() * size_t(copies);
    for (size_t sheet = 0; sheet < sheets; ++sheet) {
        if (sheet > 0 && !FDevice.newPage()) {
            FDevice.abort();
            RaisePrintError(FDevice);
        }
        for (const TTextRun &run : pages[sheet % pages.size()]) {
            QFont font = run.Font.ToQFont();
            font.setPointSizeF(font.pointSizeF() / scale);
            painter.setFont(font);
            painter.setPen(run.Font.Color);
            painter.drawText(QPointF(run.X, run.Y + painter.fontMetrics().ascent()), run.Text);
        }
    }
    if (!painter.end() || FDevice.printerState() == QPrinter::Error)
        RaisePrintError(FDevice);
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
