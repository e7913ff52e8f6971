#pragma once
// The report layouts of the stored logs and of the Calibration History page's list. A report
// reads everything it prints first, so a log that cannot be read fails before anything reaches
// the printer; the layout it gives back then runs after the first page header, starts further
// pages itself and leaves the end of the document to its caller.
#include <cstdint>
#include <functional>

class ReportPage;
struct GridSnapshot;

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
