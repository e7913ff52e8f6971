#pragma once
// The trend search: on the Log Browse page, a press on a "WARNING", "ALARM" or "OVER" flag of an
// interval trend's graph, or on a coloured event cell of its table, looks for the alarm trend
// the same instrument logged around that event and shows it in the trend-search window. The
// pointer takes the search's picture over a flag or cell that can start one.
#include "core/OleDate.h"

#include <QObject>
#include <QPixmap>
#include <QString>

#include <cstdint>
#include <functional>

class FlexGrid;
class LogBrowseView;
struct PrintRequest;
class QWidget;

// The SeqNo of the alarm trend (Types 2) of the instrument `serialNo`, other than the log
// `shownSeqNo`, whose time lies from eventTime + TrendSearchBefore to eventTime +
// TrendSearchAfter seconds (both ends included) and nearest the event time, under 600 seconds
// from it; of equally near ones the earliest. -1 when there is none. Failures go to the caller.
int32_t SearchTrendLog(int32_t shownSeqNo, const QString &serialNo, OleDate eventTime);

// A graph flag that starts a search: its text is exactly "WARNING", "ALARM" or "OVER" (the
// alarm point's mark "Alarm" is not one).
bool IsSearchFlag(const QString &text);
// A cell of an interval trend's table (`types` 1) that starts a search: below the heading and
// right of the line numbers, coloured, and its text beginning "WARN", "ALAR" or "OVER".
bool IsSearchCell(int32_t types, const FlexGrid &grid, int row, int col);

// The search's pictures: the pointer over a graph flag and the trend-search window's icon in
// its graph view (Alarm0), the pointer over a table cell and the window's icon in its table
// view (AlarmG).
QPixmap Alarm0Picture();
QPixmap AlarmGPicture();

class TrendSearch : public QObject {
    Q_OBJECT
public:
    using Print = std::function<void(const PrintRequest &request)>;

    // Wires the search to the page's graph and table; `mainWindow` is the window carrying the
    // page, whose size and choices the trend-search window takes over; `print` prints what the
    // window's Print command asks for.
    TrendSearch(LogBrowseView &page, QWidget &mainWindow, Print print, QObject *parent = nullptr);

    // Handlers; each is an entry point. Buttons: 1 left, 2 right, 4 middle; x and y in twips.
    void zelGraph_MouseDown(float x, float y);
    void zelGraph_MouseMove(float x, float y);
    void vfgBrowse_MouseDown(int button);
    void vfgBrowse_MouseMove();

    // The trend-search window's last export file, kept for the whole run.
    QString &LastExportFile() { return lastExportFile_; }

private:
    // The flag of the graph at a point: its text, and its time in `time`.
    QString flagAt(float x, float y, OleDate &time) const;
    bool eventCellUnderPointer() const;
    // Searches for the alarm trend of the shown interval trend near the event time and shows it;
    // `setPointer` sets the pressed control's pointer (11 while searching, 0 after).
    void search(OleDate eventTime, const std::function<void(int)> &setPointer);
    void guarded(const std::function<void()> &handler);

    LogBrowseView &page_;
    QWidget &mainWindow_;
    Print print_;
    QString lastExportFile_;
};
