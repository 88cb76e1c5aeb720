#pragma once

#include <QPrinter>
#include <QString>
#include <vector>

#include "platform/widgets/Font.h"

class QPainter;

// What a print job draws through: pages of text placed in device units of
// 600 per inch, the origin at the top-left corner of the printable area.
class TPrinterCanvas {
public:
    virtual ~TPrinterCanvas() = default;

    // Starts a job on page 1.
    virtual void BeginDoc() = 0;
    // Sends the finished job on.
    virtual void EndDoc() = 0;
    // Drops the job in progress; nothing of it is printed.
    virtual void Abort() = 0;
    virtual void NewPage() = 0;
    virtual int PageNumber() const = 0;
    // The printable area.
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;
    // Face, point size, style and colour of the text drawn from now on.
    virtual void SetFont(const TFont &font) = 0;
    // Draws text with its top-left corner at (x, y) on an opaque white
    // background, as one run without wrapping; a tab moves what follows it
    // to the next tab stop, as readers of a printout expect.
    virtual void TextOut(int x, int y, const QString &text) = 0;
};

// The application's printer object over Qt's printer. It keeps the printer,
// paper, orientation and copies chosen in the print and page-setup dialogs
// for every later job of the run, and prints the range of pages chosen in
// the print dialog (page 1 being the job's first). A job is held until
// EndDoc and only then handed to the printer, so that a job cut short by an
// error sends nothing.
class TPrinter : public TPrinterCanvas {
public:
    static constexpr int DotsPerInch = 600;

    TPrinter();

    // The Qt printer the dialogs configure.
    QPrinter &Device() { return FDevice; }

    void BeginDoc() override;
    void EndDoc() override;
    void Abort() override;
    void NewPage() override;
    int PageNumber() const override { return int(FPages.size()); }
    int PageWidth() const override;
    int PageHeight() const override;
    void SetFont(const TFont &font) override { FFont = font; }
    void TextOut(int x, int y, const QString &text) override;

private:
    struct TTextRun {
        int X, Y;
        QString Text;
        TFont Font;
    };
    using TPage = std::vector<TTextRun>;

    void CheckPrinting() const;
    // The pages of the range chosen in the print dialog, in order; raises an
    // error when the range holds none of them.
    std::vector<TPage> ChosenPages(std::vector<TPage> pages) const;
    // Raise the platform's error when the job cannot be printed; a PDF file
    // that cannot be written raises EFCreateError with the system's reason.
    void PrintPages(const std::vector<TPage> &pages);
    void PrintToPdfFile(const std::vector<TPage> &pages);
    // Draws the job's pages, once per copy, from the device's first page on;
    // false when the device refuses a further page.
    static bool DrawSheets(QPainter &painter, QPagedPaintDevice &device, int resolution,
                           const std::vector<TPage> &pages, int copies);

    QPrinter FDevice;
    bool FPrinting = false;
    std::vector<TPage> FPages;
    TFont FFont;
};

// The one printer object of the application, created on first use.
TPrinter &Printer();

// The canvas print jobs draw on: the printer object, unless a test installs
// another one (null restores the printer object).
TPrinterCanvas &PrinterCanvas();
void SetPrinterCanvasForTesting(TPrinterCanvas *canvas);
