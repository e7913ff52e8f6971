#include "ui/print/Reports.h"

#include "ui/print/PrintRequest.h"
#include "ui/print/ReportPage.h"

#include <algorithm>

namespace {

constexpr int kPrintedColumns = 11;  // the time of the last download is left out

QStringList RowCells(const GridSnapshot &grid, int row) {
    QStringList cells;
    for (int c = 0; c < std::min(grid.cols, kPrintedColumns); ++c)
        cells << grid.text(row, c);
    return cells;
}

}  // namespace

ReportLayout PrepareLastCalibration(const GridSnapshot &grid) {
    return [grid](ReportPage &page) {
        page.setColumns({0, 0.04, 0.15, 0.22, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0});
        page.setAlignments(0, ReportPage::kColumns - 1, CellCentred);
        page.BeginBody();
        page.Rule();
        page.PrintBlankRow();
        for (int r = 0; r < grid.rows; ++r) {
            page.PrintTableRow(RowCells(grid, r));
            // From the second page on the head row stands above a rule.
            if (page.BreakPage(r < grid.rows - 1)) {
                page.PrintTableRow(RowCells(grid, 0));
                page.Rule();
            }
        }
        page.Rule(4);
    };
}
