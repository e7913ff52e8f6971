#pragma once
#include "ui/graph/PainterSurface.h"

#include <QPainter>
#include <stdexcept>

class QPrinter;

// A printer's document failed: it would not start, take a new page or end.
class PrintError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The printer page as a drawing surface in twips: the printer's painter scaled by its
// resolution / 1440, its origin at the top left corner of the printable area. ScaleWidth and
// ScaleHeight are the printable area, the page width and height the whole sheet. The graph
// draws on it like on any painter surface; the reports add new pages and end the document.
class PrinterSurface : public PainterSurface {
public:
    // Starts the document with the printer's settings as they stand (name or output file,
    // orientation). Throws PrintError when the printer refuses it.
    explicit PrinterSurface(QPrinter &printer);
    // A document not ended is abandoned: nothing of it is printed.
    ~PrinterSurface() override;
    PrinterSurface(const PrinterSurface &) = delete;
    PrinterSurface &operator=(const PrinterSurface &) = delete;

    bool isPrinter() const override;
    float pageWidth() const override { return pageWidth_; }
    float pageHeight() const override { return pageHeight_; }
    // Both throw PrintError when the printer fails.
    void newPage() override;
    void endDoc() override;
    // Abandons the document: the printer discards what it was given.
    void abort();

private:
    QPrinter &printer_;
    QPainter painter_;
    float pageWidth_ = 0;
    float pageHeight_ = 0;
    bool open_ = false;
};
