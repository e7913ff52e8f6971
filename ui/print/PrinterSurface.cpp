/*
 * Turns a QPrinter into a painter surface measured in twips. The constructor takes the scale area
 * from the printable rectangle and the page size from the whole sheet, begins the document, sets
 * the twips transform and attaches the painter. newPage and endDoc report printer failures as
 * PrintError; abort, also run by the destructor, discards a document not yet ended, and open_
 * makes it do nothing once the document has ended or never began.
 */
#include "ui/print/PrinterSurface.h"

#include "platform/RgbValue.h"
#include "platform/Twips.h"

#include <QPrinter>

namespace {

// The output file when printing to a file, otherwise the printer's name; used only in error
// messages.
QString printerName(const QPrinter &printer) {
    return printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
}

}  // namespace

PrinterSurface::PrinterSurface(QPrinter &printer)
    : PainterSurface(0, 0, RgbValue(255, 255, 255)), printer_(printer) {
    // Points are exact twentieths: 20 twips each.
    constexpr double kTwipsPerPoint = kTwipsPerInch / 72.0;
    // A sheet 612 points wide comes to 612 × 20 = 12240 twips.
    const QRectF printable = printer.pageRect(QPrinter::Point);
    const QRectF sheet = printer.paperRect(QPrinter::Point);
    setScaleSize(float(printable.width() * kTwipsPerPoint), float(printable.height() * kTwipsPerPoint));
    pageWidth_ = float(sheet.width() * kTwipsPerPoint);
    pageHeight_ = float(sheet.height() * kTwipsPerPoint);
    // open_ is still false when begin fails, so the destructor's abort leaves the printer alone.
    if (!painter_.begin(&printer))
        throw PrintError(QStringLiteral("The printer %1 did not start the document.").arg(printerName(printer)).toStdString());
    open_ = true;
    painter_.setTransform(TwipsTransform(printer));
    attach(&painter_, &printer);
}

PrinterSurface::~PrinterSurface() { abort(); }

bool PrinterSurface::isPrinter() const { return true; }

void PrinterSurface::newPage() {
    if (!printer_.newPage() || printer_.printerState() == QPrinter::Error)
        throw PrintError(QStringLiteral("The printer %1 did not start a new page.").arg(printerName(printer_)).toStdString());
}

void PrinterSurface::endDoc() {
    // open_ is cleared and the painter detached before end, so a failing end leaves nothing for
    // abort to undo.
    open_ = false;
    attach(nullptr, &printer_);
    if (!painter_.end() || printer_.printerState() == QPrinter::Error)
        throw PrintError(QStringLiteral("The printer %1 did not take the document.").arg(printerName(printer_)).toStdString());
}

void PrinterSurface::abort() {
    if (!open_)
        return;
    open_ = false;
    attach(nullptr, &printer_);
    // The printer is told to abort before the painter ends, so the pages given so far are
    // discarded.
    printer_.abort();
    painter_.end();
}
