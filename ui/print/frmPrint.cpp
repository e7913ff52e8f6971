/*
 * Turns one PrintRequest into one printed document. GoPrinter stores the request in request_,
 * loads the hidden zelPrint_ for a graph report, and then fires cmdPrint_. cmdPrint_Click picks a
 * print queue or a PDF file, sets up a QPrinter and gets a ReportLayout from PrepareReport.
 * PrintDocument then runs that layout between the page header and endDoc. A graph layout lends the
 * printer surface to zelPrint_ for a single Refresh. Every failure ends in cmdPrint_Click's
 * handlers as a message box.
 */
#include "ui/print/frmPrint.h"

#include "core/FileReplacement.h"
#include "core/Messages.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "core/VbError.h"
#include "platform/Dialogs.h"
#include "platform/Twips.h"
#include "ui/graph/uclZelGraph.h"
#include "ui/print/PrinterSurface.h"
#include "ui/print/ReportPage.h"
#include "ui/print/frmSetPrinter.h"

#include <QPrinter>
#include <QPushButton>

#include <memory>

namespace {

bool IsTrend(int32_t dataType) { return dataType == IntervalTrendReport || dataType == AlarmTrendReport; }

// Nothing was printed: the box says why.
void ReportFailure(const std::exception &error) {
    // The failure text is message 5790 with the error's own text filled in, under the title of
    // message 5161.
    MsgBox(LoadMessage(5790, {ErrorText(error)}), MsgButtons::OK, MsgIcon::Exclamation, LoadMessage(5161));
}

}  // namespace

frmPrint::frmPrint(QWidget *parent)
    : QWidget(parent, Qt::Window), zelPrint_(new uclZelGraph(this)), cmdPrint_(new QPushButton(QStringLiteral("Print"), this)) {
    setObjectName(QStringLiteral("frmPrint"));
    zelPrint_->setObjectName(QStringLiteral("zelPrint"));
    cmdPrint_->setObjectName(QStringLiteral("cmdPrint"));
    QFont uiFont = font();
    CopyFont(uiFont, Settings().UiFont);
    setFont(uiFont);
    connect(cmdPrint_, &QPushButton::clicked, this, &frmPrint::cmdPrint_Click);
}

frmPrint::~frmPrint() = default;

void frmPrint::GoPrinter(const PrintRequest &request) {
    request_ = request;
    zelPrint_->hide();
    // PrintType 0 is the table print, which needs no graph; only the graph prints of kinds 1 and 2
    // load zelPrint_ here.
    if (IsTrend(request_.DataType) && request_.PrintType != 0) {
        // A trend that cannot be loaded is reported like any failed print, before a printer is
        // asked for, and leaves the graph empty.
        try {
            SetupPrintGraph(*zelPrint_, request_);
        } catch (const std::exception &error) {
            zelPrint_->Clear();
            ReportFailure(error);
            return;
        }
    }
    // click() emits clicked, and the direct connection runs cmdPrint_Click at once, so GoPrinter
    // returns only after the print is done or dropped.
    cmdPrint_->click();
}

void frmPrint::cmdPrint_Click() {
    try {
        const PrintQueues queues = AvailablePrintQueues();
        // With no queues at all, the list offers the single PDF entry, and that entry is
        // preselected.
        const bool toPdf = queues.names.isEmpty();
        const QStringList printers = toPdf ? QStringList{QLatin1String(kPdfFileEntry)} : queues.names;
        int16_t chosen = -1;
        {
            // The dialog sits in its own block, so it is gone before printing starts; its choice
            // is read out in SelNo first.
            frmSetPrinter list(printers, toPdf ? QLatin1String(kPdfFileEntry) : queues.defaultName, this);
            ShowModal(list);
            chosen = list.SelNo();
        }
        // A choice of -1 (Cancel, Esc or the close box) or an index outside the list ends the
        // command quietly.
        if (chosen < 0 || chosen >= printers.size())
            return;

        QPrinter printer(QPrinter::HighResolution);
        // The PDF is written beside the chosen file and takes its place only when it is whole.
        std::unique_ptr<FileReplacement> pdf;
        if (toPdf) {
            const QString title = QStringLiteral("Data Sample") + ReportTitleSuffix(request_.DataType);
            const FileAnswer file = Dialogs().saveFile(
                {QLatin1String(kPdfFileEntry), ProgramFile(title + QStringLiteral(".pdf")), QStringLiteral("PDF file (*.pdf)|*.pdf"), 1});
            // A cancelled save dialog or a declined replacement also ends the command without a
            // message.
            if (!file.accepted || !ReplaceConfirmed(file.fileName))
                return;
            pdf = std::make_unique<FileReplacement>(file.fileName);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf->partialName());
        } else {
            printer.setPrinterName(printers[chosen]);
        }
        printer.setDocName(QStringLiteral("Data Sample") + ReportTitleSuffix(request_.DataType));
        printer.setPageOrientation(ReportIsLandscape(request_.DataType) ? QPageLayout::Landscape : QPageLayout::Portrait);

        // PrepareReport runs before any PrinterSurface exists, so a missing log or a database
        // error is thrown before a page is started.
        const ReportLayout layout = PrepareReport(request_);
        try {
            PrinterSurface surface(printer);
            PrintDocument(surface, request_, layout);
        } catch (const PrintError &) {
            // The PDF writer's failure is told of with the chosen file, not the partial one.
            if (pdf)
                pdf->writerFailed();
            throw;
        }
        if (pdf) {
            // The PDF writer drops a failed write silently: a document cut short lacks its trailer.
            pdf->expectEnding("%%EOF");
            pdf->commit();
        }
    } catch (const LogNotStored &) {
        MsgBox(LoadMessage(5791), MsgButtons::OK, MsgIcon::Exclamation, LoadMessage(5161));
    } catch (const std::exception &error) {
        ReportFailure(error);
    }
}

ReportLayout frmPrint::PrepareReport(const PrintRequest &request) {
    // CheckTrendRecord throws VbError 91 here for a trend request whose log pointer is unset,
    // rather than in the middle of a page.
    if (IsTrend(request.DataType)) {
        CheckTrendRecord(request);
        if (request.PrintType != 0)
            return [this, request](ReportPage &page) { PrintTrendGraph(page, request); };
        return [request](ReportPage &page) {
            PrintTrendHeader(page, request);
            PrintTrendRows(page, request);
        };
    }
    // Any kind that is not a trend or a calibration report is printed as an event log of its
    // DataType and SeqNo.
    switch (request.DataType) {
    case CalibrationHistoryReport: return PrepareCalibrationHistory(request.SeqNo);
    case LastCalibrationReport: return PrepareLastCalibration(request.grid);
    default: return PrepareEventLog(request.DataType, request.SeqNo);
    }
}

void frmPrint::PrintDocument(GraphSurface &surface, const PrintRequest &request, const ReportLayout &layout) {
    ReportPage page(surface, request.DataType);
    page.PrintPageHeader();
    // endDoc runs only when the layout returns; if the layout throws, the exception passes on
    // before endDoc.
    layout(page);
    surface.endDoc();
}

void frmPrint::PrintTrendGraph(ReportPage &page, const PrintRequest &request) {
    PrintTrendHeader(page, request);
    GraphSurface &surface = page.surface();
    // The widget is placed in twips from the page size, while its drawing area uses the surface's
    // scale units. For example, a scale width of 1000 gives a drawing left of 20 and a width of
    // 950.
    const float width = surface.scaleWidth(), height = surface.scaleHeight();
    PlaceInTwips(*zelPrint_, 0.02 * width, 0.4 * height, 0.95 * int(surface.pageWidth()), 0.45 * int(surface.pageHeight()));
    zelPrint_->setSetDrawLeft(0.02f * width);
    zelPrint_->setSetDrawTop(0.4f * height);
    zelPrint_->setSetDrawWidth(0.95f * width);
    zelPrint_->setSetDrawHeight(0.45f * height);
    // The surface lives only inside cmdPrint_Click's try block, so zelPrint_ drops its pointer to
    // it on both the normal and the throwing path.
    zelPrint_->setDrawObj(&surface);
    try {
        zelPrint_->Refresh();
    } catch (...) {
        zelPrint_->setDrawObj(nullptr);
        throw;
    }
    zelPrint_->setDrawObj(nullptr);
}


#include "moc_frmPrint.cpp"
