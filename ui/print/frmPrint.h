#pragma once
#include "ui/print/PrintRequest.h"
#include "ui/print/Reports.h"

#include <QWidget>

class GraphSurface;
class QPushButton;
class ReportPage;
class uclZelGraph;

// The print form: every report goes through it. It is never shown; it hosts the graph that a
// graph report draws on the printer page and the print command. GoPrinter asks for a printer in
// the printer list, prints the report the request names as one document and returns when it is
// printed or abandoned; a graph report (kinds 1 and 2 with a PrintType other than 0) has its
// trend loaded into zelPrint first. A report that fails part way, or a trend that cannot be
// loaded, is abandoned whole: nothing reaches the printer, no PDF file is left, and the user is
// told why.
class frmPrint : public QWidget {
    Q_OBJECT
public:
    explicit frmPrint(QWidget *parent = nullptr);
    ~frmPrint() override;

    void GoPrinter(const PrintRequest &request);

    // What the request's report prints, read now; throws LogNotStored or DatabaseError (VbError
    // 91 for a trend report without its trend) before anything is printed.
    ReportLayout PrepareReport(const PrintRequest &request);
    // The page header, the report's layout and the end of the document, on any surface.
    void PrintDocument(GraphSurface &surface, const PrintRequest &request, const ReportLayout &layout);

    uclZelGraph *zelPrint() const { return zelPrint_; }

private:
    // The print command: printer list, output, orientation, the document, clean-up.
    void cmdPrint_Click();

    // A graph report draws zelPrint on the page below the trend's header.
    void PrintTrendGraph(ReportPage &page, const PrintRequest &request);

    uclZelGraph *zelPrint_;
    QPushButton *cmdPrint_;
    PrintRequest request_;
};
