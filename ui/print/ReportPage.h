#pragma once
// The page frame every printed report follows: the page header, table rows over column
// boundaries with alignment codes, rules, and the page break that repeats the header.
#include <QStringList>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>

class GraphSurface;

// The report kinds (PrintRequest::DataType); 1, 2, 3, 5, 6 and 7 equal the stored log's Types.
enum ReportKind : int32_t {
    IntervalTrendReport = 1,
    AlarmTrendReport = 2,
    CalibrationHistoryReport = 3,
    LastCalibrationReport = 4,
    AlarmEventReport = 5,
    TroubleEventReport = 6,
    PowerEventReport = 7,
};

// " (Interval Trend)" ... " (Power Event)" for the kinds 1 to 7, empty for any other.
QString ReportTitleSuffix(int32_t dataType);
// The last calibration prints across the sheet, every other report along it.
bool ReportIsLandscape(int32_t dataType);

// A report's log has gone from the database since it was opened: nothing is printed.
class LogNotStored : public std::runtime_error {
public:
    LogNotStored() : std::runtime_error("the log is no longer stored") {}
};

// Alignment codes of a table column: left, centred, ending at 80 % of the column, a number as
// 2 and a text as 1, and "---" or a number as 1 and a text as 0.
enum ColumnAlignment : int32_t { CellLeft = 0, CellCentred = 1, CellAt80 = 2, CellNumberAt80 = 3, CellDashOrNumberCentred = 4 };

class ReportPage {
public:
    static constexpr int kColumns = 16;

    ReportPage(GraphSurface &surface, int32_t dataType);

    GraphSurface &surface() { return surface_; }

    // Column boundaries in twips, and the columns' alignment codes.
    std::array<float, kColumns> ColumnX{};
    std::array<int32_t, kColumns> ColumnAlign{};
    // ColumnX(0), ColumnX(1) ... as these fractions of the printable width.
    void setColumns(std::initializer_list<double> fractions);
    void setAlignments(int first, int last, int32_t code);

    // Black "Data Sample" and the kind's title in 12 point bold at (10, 10), the print date and
    // time in 9 points ending 300 twips inside the right edge on the same line; the pen then on
    // the next line at 9 points, not bold.
    void PrintPageHeader();
    // The body of the first page begins a twentieth of the printable height down, in black.
    void BeginBody();
    // One row of cells at the pen's height, cell i in column i by ColumnAlign(i); the pen then
    // one row (1.1 x the height of "W") lower. VbError 9 for a cell beyond the columns.
    void PrintTableRow(const QStringList &cells);
    // A row of one empty cell: one row height of space.
    void PrintBlankRow();
    // The head "Property" / "Value" centred over columns 0 to 2 with a rule and a blank row,
    // then the serial number, station, user and date rows left-aligned, then two blank rows.
    void PrintIdentityBlock(const QString &serialNo, const QString &stationId, const QString &userId,
                            const QString &date);
    // A line across the printable width `below` twips below the pen (30, under a head row), of
    // the given width; the pen then at its right end. The line width goes back to 1 afterwards.
    void Rule(float drawWidth = 1, float below = 30);
    // After a data row: when more rows follow and the pen is past 95 % of the printable height,
    // a new page with its header and the pen a tenth of the printable width down. True when the
    // page broke, so the layout prints its heads again.
    bool BreakPage(bool rowsFollow);

private:
    float textX(int column, const QString &text) const;

    GraphSurface &surface_;
    int32_t dataType_;
};
