/*
 * Finds the alarm trend that the same instrument logged nearest an interval trend's event, and
 * opens it in a frmIntermittence window. Mouse handlers on the page's graph and table decide
 * whether the pointer is over a flag or a coloured cell that can start a search, and they set the
 * custom pointer there. On a press they take the event time from the graph flag or from the
 * table's cell data. search then queries Log_Head through SearchTrendLog and stores the result in
 * TrendSearchSeqNo and TrendSearchLogType for the window to load. Every handler runs inside
 * guarded, so an exception is reported instead of escaping the Qt slot.
 */
#include "ui/views/TrendSearch.h"

#include "core/LogDatabase.h"
#include "core/Messages.h"
#include "core/ProgramValues.h"
#include "core/SerialLogSink.h"
#include "core/Settings.h"
#include "core/VbError.h"
#include "logs/clsInterval.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "ui/graph/uclZelGraph.h"
#include "ui/views/LogBrowseView.h"
#include "ui/views/frmIntermittence.h"

#include <QCheckBox>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <cmath>

namespace {

// An alarm trend this far from the event time or farther is never taken, however wide the
// search window is.
constexpr int64_t kFarthestSeconds = 600;
// The Log_Head.Types value of an alarm trend; it matches the second entry of kLogKinds.
constexpr int32_t kAlarmTrend = 2;

// The picture's canvas: 32 x 32, transparent.
QPixmap Canvas() {
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    return picture;
}

}  // namespace

int32_t SearchTrendLog(int32_t shownSeqNo, const QString &serialNo, OleDate eventTime) {
    const QDateTime event = OleDateToDateTime(eventTime);
    const ProgramSettings &settings = Settings();
    // Each bound is the event time plus the setting as given, so the window starts before the
    // event only when TrendSearchBefore is negative; for example, -300 and 300 give a ten-minute
    // window centred on the event.
    const auto windowEnd = [&event](int16_t seconds) { return OleDateToIso(OleDateFromDateTime(event.addSecs(seconds))); };
    Database db = OpenLogDatabase(false);
    const auto rows = db.query(QStringLiteral("SELECT SeqNo, Dates FROM Log_Head WHERE Types = ? AND SerialNo = ? "
                                              "AND SeqNo <> ? AND Dates >= ? AND Dates <= ? ORDER BY Dates"),
                               {kAlarmTrend, serialNo, shownSeqNo, windowEnd(settings.TrendSearchBefore),
                                windowEnd(settings.TrendSearchAfter)});
    // Starting best at 600 means a row must be strictly nearer than kFarthestSeconds. Because the
    // rows come ordered by Dates and the test is strict, the earliest of equally near rows wins:
    // rows at -120 s and +120 s set best to 120 first, and the second row is not below 120.
    int64_t best = kFarthestSeconds;
    int32_t found = -1;
    for (const DatabaseRow &row : rows) {
        const QDateTime logged = OleDateToDateTime(DateColumn(row, QStringLiteral("Dates"), kZeroDate));
        const int64_t distance = std::llabs(event.secsTo(logged));
        if (distance < best) {
            best = distance;
            found = int32_t(NumberColumn(row, QStringLiteral("SeqNo"), -1));
        }
    }
    return found;
}

bool IsSearchFlag(const QString &text) {
    return text == QLatin1String("WARNING") || text == QLatin1String("ALARM") || text == QLatin1String("OVER");
}

bool IsSearchCell(int32_t types, const FlexGrid &grid, int row, int col) {
    // Only interval trends (Types 1) have searchable cells. Row 0 is the heading and column 0 the
    // line numbers, and coordinates outside the grid are rejected before the grid is read.
    if (types != 1 || row <= 0 || col <= 0 || row >= grid.Rows() || col >= grid.Cols())
        return false;
    // An uncoloured cell (back colour 0) never starts a search, even when its text matches.
    if (grid.CellBackColor(row, col) == 0)
        return false;
    // Comparing only the first four characters lets the longer texts "WARNING" and "ALARM" match.
    const QString start = grid.TextMatrix(row, col).left(4);
    return start == QLatin1String("WARN") || start == QLatin1String("ALAR") || start == QLatin1String("OVER");
}

QPixmap Alarm0Picture() {
    // A rising trend line with the red event flag the graph draws over an event.
    QPixmap picture = Canvas();
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 160), 2));
    painter.drawPolyline(QPolygonF({QPointF(2, 29), QPointF(10, 24), QPointF(16, 26), QPointF(22, 16), QPointF(30, 12)}));
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(255, 0, 0));
    painter.drawPolygon(QPolygonF({QPointF(8, 2), QPointF(24, 2), QPointF(16, 13)}));
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(QPointF(16, 4), QPointF(16, 8));
    return picture;
}

QPixmap AlarmGPicture() {
    // A small table whose event cell is coloured as the table colours an alarm.
    QPixmap picture = Canvas();
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(1, 3, 29, 26);
    painter.fillRect(2, 4, 28, 6, QColor(192, 192, 192));
    painter.fillRect(16, 17, 14, 6, QColor(255, 0, 0));
    for (int y : {10, 16, 22})
        painter.drawLine(1, y, 30, y);
    painter.drawLine(15, 3, 15, 29);
    return picture;
}

TrendSearch::TrendSearch(LogBrowseView &page, QWidget &mainWindow, Print print, QObject *parent)
    : QObject(parent), page_(page), mainWindow_(mainWindow), print_(std::move(print)) {
    uclZelGraph *graph = page_.zelGraph();
    // The graph's signal passes its values by reference; only the x and y coordinates are used.
    connect(graph, &uclZelGraph::MouseDown, this,
            [this](int16_t &, int16_t &, float &x, float &y) { zelGraph_MouseDown(x, y); });
    connect(graph, &uclZelGraph::MouseMove, this,
            [this](int16_t &, int16_t &, float &x, float &y) { zelGraph_MouseMove(x, y); });
    FlexGrid *table = page_.vfgBrowse();
    // Only the button is forwarded, because eventCellUnderPointer reads the cell from the table's
    // MouseRow and MouseCol rather than from the coordinates.
    connect(table, &FlexGrid::MouseDown, this, [this](int button, int, float, float) { vfgBrowse_MouseDown(button); });
    connect(table, &FlexGrid::MouseMove, this, [this] { vfgBrowse_MouseMove(); });
}

// Runs a handler and turns any std::exception into a serial-log note and a message box, so an
// error in one mouse event is reported to the user and the event loop goes on.
void TrendSearch::guarded(const std::function<void()> &handler) {
    try {
        handler();
    } catch (const std::exception &error) {
        const QString text = ErrorText(error);
        WriteSerialLogNote(QStringLiteral("Trend search: ") + text);
        MsgBox(text, MsgButtons::OK, MsgIcon::Exclamation, LoadMessage(5163));
    }
}

QString TrendSearch::flagAt(float x, float y, OleDate &time) const {
    const uclZelGraph &graph = *page_.zelGraph();
    QString text;
    // y is rounded to the nearest whole number before SearchEvent fills time and the text that is
    // returned.
    graph.SearchEvent(graph.xData(x), int32_t(std::lrint(y)), time, text);
    return text;
}

bool TrendSearch::eventCellUnderPointer() const {
    const FlexGrid &table = *page_.vfgBrowse();
    // The test uses the selected log's type, so no cell qualifies unless an interval trend is
    // selected.
    return IsSearchCell(SelectedLogType, table, table.MouseRow(), table.MouseCol());
}

void TrendSearch::zelGraph_MouseDown(float x, float y) {
    guarded([&] {
        // With chkBrowse(5) cleared, a press on the graph never searches; it only resets the main
        // window's cursor.
        if (!page_.chkBrowse(5)->isChecked()) {
            mainWindow_.unsetCursor();
            return;
        }
        OleDate time = kZeroDate;
        // time is meaningful only when the text returned is a search flag; otherwise the press is
        // ignored.
        if (!IsSearchFlag(flagAt(x, y, time)))
            return;
        uclZelGraph &graph = *page_.zelGraph();
        // The pointer callback targets the graph, so the hourglass shows on the control that was
        // pressed.
        search(time, [&graph](int pointer) { graph.setMousePointer(int16_t(pointer)); });
    });
}

void TrendSearch::zelGraph_MouseMove(float x, float y) {
    guarded([&] {
        uclZelGraph &graph = *page_.zelGraph();
        OleDate time = kZeroDate;
        if (page_.chkBrowse(5)->isChecked() && IsSearchFlag(flagAt(x, y, time))) {
            graph.setMouseIcon(Alarm0Picture());
            graph.setMousePointer(FlexGrid::PointerCustom);
        } else {
            graph.setMousePointer(FlexGrid::PointerDefault);
        }
    });
}

void TrendSearch::vfgBrowse_MouseDown(int button) {
    // The right button opens the first gas's unit popup, never a search.
    if (button == 2)
        return;
    guarded([&] {
        if (!eventCellUnderPointer())
            return;
        FlexGrid &table = *page_.vfgBrowse();
        // The event's time as the table wrote it beside the date text of the line.
        const OleDate time = table.CellData(table.MouseRow(), 1).toDouble();
        search(time, [&table](int pointer) { table.setMousePointer(pointer); });
    });
}

void TrendSearch::vfgBrowse_MouseMove() {
    guarded([&] {
        FlexGrid &table = *page_.vfgBrowse();
        if (eventCellUnderPointer()) {
            table.setMouseIcon(AlarmGPicture());
            table.setMousePointer(FlexGrid::PointerCustom);
        } else {
            table.setMousePointer(FlexGrid::PointerDefault);
        }
    });
}

void TrendSearch::search(OleDate eventTime, const std::function<void(int)> &setPointer) {
    setPointer(FlexGrid::PointerHourglass);
    // PointerBack restores the default pointer when search returns or throws. An exception from
    // the query or from the window therefore still leaves the control with its normal pointer.
    struct PointerBack {
        const std::function<void(int)> &set;
        ~PointerBack() { set(FlexGrid::PointerDefault); }
    } pointerBack{setPointer};
    // Entry 4 of the shown interval trend's GasBaseInfo supplies the instrument serial number for
    // the query.
    const QString serialNo = page_.BrowsedInterval().GasBaseInfo(4).toString();
    const int32_t found = SearchTrendLog(SelectedSeqNo, serialNo, eventTime);
    if (found < 0) {
        // The pointer is reset before the modal message, so the hourglass does not stay up while
        // the message waits; PointerBack sets the default again on return.
        setPointer(FlexGrid::PointerDefault);
        MsgBox(LoadMessage(5162), MsgButtons::OK, MsgIcon::Information, LoadMessage(5163));
        return;
    }
    // These two globals are how the found log reaches the window: LoadSearchedLog reads them, so
    // they must be set before the window is built.
    TrendSearchSeqNo = found;
    TrendSearchLogType = kAlarmTrend;
    // lastExportFile_ is passed by reference, so an export path chosen in one window is offered
    // again in the next.
    frmIntermittence window(page_, mainWindow_, lastExportFile_, print_);
    // LoadWindow returns false after it has already told the user what failed, so the window is
    // shown modally only when the log loaded.
    if (window.LoadWindow())
        ShowModal(window);
}

#include "moc_TrendSearch.cpp"
