#pragma once
// The report layouts of the stored logs and of the Calibration History page's list. A report
// reads everything it prints first, so a log that cannot be read fails before anything reaches
// the printer; the layout it gives back then runs after the first page header, starts further
// pages itself and leaves the end of the document to its caller.
#include <cstdint>
#include <functional>

class ReportPage;
class uclZelGraph;
struct GridSnapshot;
struct PrintRequest;

using ReportLayout = std::function<void(ReportPage &)>;

// The alarm, trouble or power events of a stored log (kinds 5 to 7), newest first, under the
// instrument's identity; any other kind only sets the columns. Throws LogNotStored when the
// log has no head row any more, DatabaseError when the database cannot be read.
ReportLayout PrepareEventLog(int32_t dataType, int32_t seqNo);
// A stored calibration history: per calibration, newest first, the readings of the seven gases
// before and after it, the two lines of an entry always on one page. Throws LogNotStored,
// DatabaseError.
ReportLayout PrepareCalibrationHistory(int32_t seqNo);
// The Calibration History page's list as it was shown, columns 0 to 10 of every row.
ReportLayout PrepareLastCalibration(const GridSnapshot &grid);

// The trend reports (kinds 1 and 2) read the request's trend record, IntervalData for kind 1 and
// AlarmData otherwise; an unset record is VbError 91. CheckTrendRecord fails as they would.
void CheckTrendRecord(const PrintRequest &request);
// The block that opens a trend report below the first page header: the log's properties and,
// for an interval trend, its gases' summaries; a 4 wide rule under it.
void PrintTrendHeader(ReportPage &page, const PrintRequest &request);
// The sample table below the header: an interval trend's rows as the request's grid holds them
// (the Log Browse table), an alarm trend's from its record with a rule under the alarm point.
void PrintTrendRows(ReportPage &page, const PrintRequest &request);
// Loads the trend into the graph for printing: no cursor and no event flags, the print line
// widths, one series per gas 0 to 3, an interval trend thinned to the ends of its runs of equal
// samples, every negative reading left out; then draws it on its current surface.
void SetupPrintGraph(uclZelGraph &graph, const PrintRequest &request);
