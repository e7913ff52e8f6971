#pragma once
// The summaries and tables of the Log Browse views, one pair per kind of stored log. Each step
// clears its grid and fills it from a loaded record (the event tables read their rows from the
// database); the grid is drawn by the caller once the fill ends. The hosts' layouts give the
// column widths.
#include "core/OleDate.h"
#include "ui/common/TrendHeadings.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class Database;
class FlexGrid;
class GasColumnRecord;
class clsAlarm;
class clsHistory;
class clsInterval;

// The texts of the readings of a trend's four gases. Taking them sets FirstGasName to the
// trimmed name of gas 0 first, since the first gas's conversion, limit and title follow it.
class TrendReadingTexts {
public:
    explicit TrendReadingTexts(const clsInterval &log);
    explicit TrendReadingTexts(const clsAlarm &log);

    // The reading in the gas's decimals, its status word for a status code; gas 0 in its
    // second unit while ShowConverted is on.
    QString reading(int gas, float value) const;
    // The reading, or "OVER" for a number below 0 or above the gas's limit: the full scale,
    // for gas 0 its converted full scale (2000 for "CH4", 5000 for "HC").
    QString value(int gas, float value) const;
    // The number the reading's text shows: rounded to the gas's decimals, converted like it.
    float shownValue(int gas, float value) const;
    // The cell of an event line for the gas's event or status code: with the reading of the
    // sample of the event's second, "ALARM(12.3)" for an event of the gas and the reading alone
    // for none; without it the event's word, or "-----".
    QString eventCell(int gas, float code, std::optional<float> sampleValue) const;
    int16_t decimals(int gas) const { return decimals_[gas]; }
    float limit(int gas) const { return limit_[gas]; }

private:
    template <typename Log>
    void take(const Log &log);
    // Gas 0 shows in its second unit while ShowConverted is on.
    bool converted(int gas) const;

    std::array<int16_t, 4> decimals_{};
    std::array<float, 4> limit_{};
};

// One line of an interval trend's merged walk: a sample (`event` -1), or an event with the sample
// of its second (`sample` -1 when there is none).
struct IntervalWalkLine {
    int16_t sample = -1;
    int16_t event = -1;
    OleDate time = 0;
};
// Visits the samples and events of an interval trend in one time order, from a month before the
// earlier of the first sample and the first event dated after 1998/01/01 up to the first line
// dated after 2199/01/01. An event in the same second as the next sample carries that sample,
// which then has no line of its own. Clears the events' taken marks first and leaves the visited
// ones marked.
void WalkIntervalLines(clsInterval &log, const std::function<void(const IntervalWalkLine &)> &visit);

// The summary of an interval trend (14 rows: the header, then per gas its title, average,
// maximum and its time, and the minimum and its time of the second gas).
void FillIntervalSummary(FlexGrid &grid, const clsInterval &log);
// The table of an interval trend: samples and events merged in time order, an event line
// showing the reading of a sample of the same second beside its status and colouring its cells
// by StatusCellColor; with `eventsOnly` the event lines alone, numbered from 1. The date cell
// of an event line holds the event's time as its cell data (an OleDate).
void FillIntervalTable(FlexGrid &grid, clsInterval &log, bool eventsOnly);

// The summary of an alarm trend (8 rows: the header).
void FillAlarmSummary(FlexGrid &grid, const clsAlarm &log);
// The table of an alarm trend, one line per sample; the alarm point's line 361 is red when the
// table goes beyond it, and the view is centred on it.
void FillAlarmTable(FlexGrid &grid, const clsAlarm &log);
// Puts the alarm point's row 361 in the middle of the table's view: the first visible row
// goes to 1, then to 361 - b / 2 + 1 (b the last visible row, halves to even), kept within the
// table's rows.
void CentreAlarmRow(FlexGrid &grid);

// The identity summary of a calibration history or an event log: serial number, station,
// user and the date of the log's head.
void FillIdentitySummary(FlexGrid &grid, const QVariant &serialNo, const QVariant &stationID,
                         const QVariant &userID, const QVariant &headDate);
// The calibration history: per date a "Before" and an "After" row, newest first.
void FillHistoryTable(FlexGrid &grid, const clsHistory &history);
// The heads of an event log's columns after "No" and "Date/Time": "Gas", "Event" for alarm
// events (types 5), "Gas/Body", "Event" for trouble events (6), "Power" for power events (7).
QStringList EventLogHeads(int32_t types);
// One row of an event log: its date (none for a Null date) and the texts after it, the gas and
// the event's word, or "ON"/"OFF"; a Null column gives an empty text.
struct EventLogLine {
    std::optional<OleDate> date;
    QStringList fields;
};
// The rows of the event log whose Log_Head row is `relNo`, newest first.
std::vector<EventLogLine> ReadEventLogLines(Database &db, int32_t types, int32_t relNo);
// The alarm-event (types 5), trouble-event (6) or power-event (7) table of the stored log
// `seqNo`, newest first, read from the database.
void FillEventTable(FlexGrid &grid, int32_t types, int32_t seqNo);

// The back colour of an event cell of the interval-trend table for an event or status code,
// given the cell's present back colour (RGB values, 0 for none of its own).
int32_t StatusCellColor(int32_t code, int32_t backColor);
