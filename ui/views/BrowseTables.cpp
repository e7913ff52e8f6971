/*
 * Fills FlexGrid controls with the summaries and tables of interval trends, alarm trends,
 * calibration histories and event logs. Each Fill function first empties and sizes its grid
 * through Reset, then writes rows through WriteGridRow or single cells, and styles alignment and
 * back colours last. TrendReadingTexts reads each gas's decimals and limit from a log once and
 * turns raw floats into cell texts. WalkIntervalLines merges an interval log's samples and events
 * into one time order and changes the log's search marks while it walks. The event tables query
 * the log database through ReadEventLogLines, and the global FirstGasName is written both by
 * TrendReadingTexts and by FillAlarmSummary.
 */
#include "ui/views/BrowseTables.h"

#include "core/DateText.h"
#include "core/LogDatabase.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/ProgramValues.h"
#include "core/Readings.h"
#include "core/Settings.h"
#include "core/TextForms.h"
#include "logs/LogRecordSupport.h"
#include "logs/clsAlarm.h"
#include "logs/clsHistory.h"
#include "logs/clsInterval.h"
#include "platform/FlexGrid.h"
#include "platform/RgbValue.h"
#include "ui/common/GridRow.h"
#include "ui/views/BrowseValues.h"

#include <algorithm>

namespace {

// Grid row treated as the alarm point by FillAlarmTable and CentreAlarmRow; it is coloured only
// when the grid has more rows than this.
constexpr int kAlarmPointRow = 361;

// Times on or before this are not dated; the merged walk ends beyond the other end.
OleDate FirstDatedTime() { return DateSerial(1998, 1, 1); }
OleDate LastWalkTime() { return DateSerial(2199, 1, 1); }

// The general date form of a date value; the empty text for a value that holds no date.
QString GeneralDateOf(const QVariant &value) {
    OleDate date = 0;
    return VariantDate(value, date) ? GeneralDateText(date) : QString();
}

// Empties the grid and gives it its size: no texts, colours, own alignments or marked rows remain.
void Reset(FlexGrid &grid, int columns, int rows) {
    // Rows drop to 0 before the column count changes and then rise to `rows`, so the new size is
    // set on an empty grid.
    grid.Clear();
    grid.setRows(0);
    grid.setCols(columns);
    grid.setRows(rows);
}

// Every column aligned alike, the heading row and the fixed first column centred.
void AlignColumns(FlexGrid &grid, int code) {
    grid.setColAlignment(-1, code);
    grid.setFixedAlignment(-1, FlexGrid::AlignCenterCenter);
}

// Converts texts into the variant list that WriteGridRow takes.
QVariantList Values(const QStringList &texts) { return QVariantList(texts.cbegin(), texts.cend()); }

// The property/value rows 0 to 7 of a trend summary, each value across columns 1 to 4: the
// log's header, with its time under the label `timeLabel` (a message number) and `count`.
template <typename Log>
void WriteTrendHeader(FlexGrid &grid, const Log &log, int timeLabel, int32_t count) {
    int row = 0;
    for (const QVariantList &values : TrendPropertyRows(log, timeLabel, count))
        WriteGridRow(grid, row++, 0, true, values);
}

// The look of a trend summary's property/value rows 0 to last: the heading row centred, the
// others left-aligned, each row's value drawn as one cell.
void StyleTrendHeader(FlexGrid &grid, int last) {
    // Merging is switched on only for rows 0 to `last`, so the rows written below the header, such
    // as rows 8 to 13 of the interval summary, stay unmerged.
    grid.setMergeCells(FlexGrid::MergeRestrictRows);
    grid.setCellAlignment(0, 0, 0, grid.Cols() - 1, FlexGrid::AlignCenterCenter);
    grid.setCellAlignment(1, 0, last, grid.Cols() - 1, FlexGrid::AlignLeftCenter);
    for (int row = 0; row <= last; ++row)
        grid.setMergeRow(row, true);
}

}  // namespace

// ---- reading texts ---------------------------------------------------------------------------

TrendReadingTexts::TrendReadingTexts(const clsInterval &log) { take(log); }
TrendReadingTexts::TrendReadingTexts(const clsAlarm &log) { take(log); }

// Shared by both constructors; GasListInfo column 0 gives the name, column 1 the full scale and
// column 3 the decimals.
template <typename Log>
void TrendReadingTexts::take(const Log &log) {
    FirstGasName = log.GasListInfo(0, 0).toString().trimmed();
    for (int16_t g = 0; g < kTrendGases; ++g) {
        decimals_[g] = static_cast<int16_t>(log.GasListInfo(g, 3).toInt());
        const float fullScale = log.GasListInfo(g, 1).toFloat();
        // Only gas 0 has its full scale converted; the other gases keep the stored full scale as
        // their limit.
        limit_[g] = g == 0 ? ConvertedFullScale(fullScale) : fullScale;
    }
}

// The setting is read on every call, so toggling ShowConverted changes later texts without
// building a new object.
bool TrendReadingTexts::converted(int gas) const { return gas == 0 && Settings().ShowConverted; }

QString TrendReadingTexts::reading(int gas, float value) const {
    // No limit test is made here, unlike value().
    return FormatReading(value, decimals_[gas], converted(gas));
}

QString TrendReadingTexts::value(int gas, float value) const {
    return ReadingOrOver(value, decimals_[gas], converted(gas), limit_[gas]);
}

float TrendReadingTexts::shownValue(int gas, float value) const {
    // An empty result from ShownReading becomes 0.
    return float(ShownReading(value, decimals_[gas], converted(gas)).value_or(0));
}

QString TrendReadingTexts::eventCell(int gas, float code, std::optional<float> sampleValue) const {
    // Codes below StatusNoData are event codes: their word is written unconverted, followed by the
    // sample's reading in brackets when there is one, as in "ALARM(12.3)".
    if (code < StatusNoData) {
        const QString word = FormatReading(code, decimals_[gas], false);
        return sampleValue ? word + u'(' + value(gas, *sampleValue) + u')' : word;
    }
    // At or above StatusNoData the sample's reading replaces the code; the code's own text is used
    // only when there is no sample.
    return sampleValue ? value(gas, *sampleValue) : FormatReading(code, decimals_[gas], false);
}

// ---- interval trend --------------------------------------------------------------------------

void FillIntervalSummary(FlexGrid &grid, const clsInterval &log) {
    // Five columns (the label column and four gases) and 14 rows: header rows 0 to 7, then the six
    // table rows 8 to 13.
    Reset(grid, 5, 14);
    std::array<bool, kTrendGases> enabled{};
    for (int16_t g = 0; g < kTrendGases; ++g)
        enabled[g] = log.GasListInfo(g, 13).toBool();
    // The count of an interval trend is that of its lines: samples and events.
    WriteTrendHeader(grid, log, 5607, log.DataCount() + log.EventCount());

    const TrendReadingTexts texts(log);
    // Each list starts with its row label, and one value per gas is appended, giving five cells
    // per row.
    QVariantList titles{LoadMessage(5750)}, averages{LoadMessage(5613)}, maxima{LoadMessage(5614)},
        maximumTimes{LoadMessage(5663)}, minima{LoadMessage(5615)}, minimumTimes{LoadMessage(5664)};
    for (int16_t g = 0; g < kTrendGases; ++g) {
        const float maximum = log.GasListInfo(g, 8).toFloat();
        titles << GasColumnTitle(&log, g, true);
        averages << (enabled[g] ? texts.value(g, log.GasListInfo(g, 10).toFloat()) : kDash);
        maxima << (enabled[g] ? texts.value(g, maximum) : kDash);
        // The time is shown only when the maximum is a real reading and not StatusNoData.
        maximumTimes << (enabled[g] && maximum != StatusNoData ? MonthDayTimeOf(log.GasListInfo(g, 11)) : kDash);
        // Only the second gas carries a minimum.
        const bool minimumShown = g == 1 && enabled[g];
        const float minimum = log.GasListInfo(g, 9).toFloat();
        // The minimum is formatted as stored: no conversion and no OVER test.
        minima << (minimumShown ? FormatReading(minimum, texts.decimals(g), false) : kDash);
        minimumTimes << (minimumShown && minimum != StatusNoData ? MonthDayTimeOf(log.GasListInfo(g, 12)) : kDash);
    }
    int row = 8;
    for (const QVariantList &values : {titles, averages, maxima, maximumTimes, minima, minimumTimes})
        WriteGridRow(grid, row++, 0, false, values);

    // Only the gas title row, row 8, gets the grey back colour, in columns 1 to 4.
    for (int c = 1; c <= kTrendGases; ++c)
        grid.setCellBackColor(8, c, RgbValue(224, 224, 224));
    StyleTrendHeader(grid, 7);
    // The table rows are centred first; the two time rows are then set left-aligned, and this
    // order lets the later call win.
    grid.setCellAlignment(8, 1, 13, kTrendGases, FlexGrid::AlignCenterCenter);
    for (int timeRow : {11, 13})
        grid.setCellAlignment(timeRow, 0, timeRow, kTrendGases, FlexGrid::AlignLeftCenter);
}

void WalkIntervalLines(clsInterval &log, const std::function<void(const IntervalWalkLine &)> &visit) {
    // The start is the earlier of the two first times among those after 1998/01/01; when neither
    // is, the walk returns before FlagClear, so the marks stay as they were.
    const OleDate dated = FirstDatedTime();
    const OleDate firstSample = log.DateTimes(0);
    const OleDate firstEvent = log.EventDateTimes(0);
    OleDate start = 0;
    if (firstSample > dated)
        start = firstEvent > dated && firstEvent < firstSample ? firstEvent : firstSample;
    else if (firstEvent > dated)
        start = firstEvent;
    else
        return;

    log.FlagClear();
    // The cursor begins one calendar month before the start line's time.
    OleDate cursor = OleDateFromDateTime(OleDateToDateTime(start).addMonths(-1));
    for (;;) {
        // SerchValue gives 0 at the end, -n for event n-1 and +n for sample n-1; for example -3 is
        // event 2 and 5 is sample 4.
        const int16_t next = log.SerchValue(cursor);
        if (next == 0)
            break;
        IntervalWalkLine line;
        if (next < 0) {
            line.event = static_cast<int16_t>(-next - 1);
            line.time = log.EventDateTimes(line.event);
            // The sample after the previous line, when it lies in the event's second.
            const int16_t later = log.SerchDatas(cursor, 0);
            if (later >= 0 && WholeSecond(log.DateTimes(later)) == WholeSecond(line.time))
                line.sample = later;
        } else {
            line.sample = static_cast<int16_t>(next - 1);
            line.time = log.DateTimes(line.sample);
        }
        // The cursor moves to the line's time before the visit, so the next search starts from
        // this line.
        cursor = line.time;
        visit(line);
        // The test comes after the visit, so the line that goes out of range is still visited
        // before the walk ends.
        if (cursor < dated || cursor > LastWalkTime())
            break;
    }
}

void FillIntervalTable(FlexGrid &grid, clsInterval &log, bool eventsOnly) {
    // The grid is sized once for every line there can be and cut to the lines written.
    Reset(grid, 6, 1 + log.DataCount() + log.EventCount());
    const TrendReadingTexts texts(log);
    // Row 0 holds the column headings; data rows start at 1.
    WriteGridRow(grid, 0, 0, false, Values(TrendHeading(log)));
    int lines = 0;
    WalkIntervalLines(log, [&](const IntervalWalkLine &line) {
        if (line.event < 0) {
            // Skipped sample lines do not advance `lines`, so events-only numbering stays 1, 2, 3
            // without gaps.
            if (eventsOnly)
                return;
            const int row = ++lines;
            QVariantList values{row, GeneralDateText(line.time)};
            for (int16_t g = 0; g < kTrendGases; ++g)
                values << texts.value(g, log.GasValue(g, line.sample).toFloat());
            WriteGridRow(grid, row, 0, false, values);
            return;
        }
        // Event lines are written cell by cell because they also carry cell data and back colours.
        const int row = ++lines;
        grid.setTextMatrix(row, 0, QString::number(row));
        grid.setTextMatrix(row, 1, GeneralDateText(line.time));
        grid.setCellData(row, 1, line.time);
        for (int16_t g = 0; g < kTrendGases; ++g) {
            const int column = g + 2;
            const float code = log.GasEvent(g, line.event).toFloat();
            if (code < StatusNoData) {
                // The colour is chosen against the cell's present back colour, so codes 0 and
                // StatusNoData keep a grey only where the cell already has a colour of its own.
                const int32_t colour = StatusCellColor(int32_t(code), grid.CellBackColor(row, column));
                grid.setCellBackColor(row, column, colour);
                // Only a cell that ends with a colour is left-aligned; the others keep the
                // centring set after the walk.
                if (colour != 0)
                    grid.setCellAlignment(row, column, row, column, FlexGrid::AlignLeftCenter);
            }
            const std::optional<float> sampleValue =
                line.sample >= 0 ? std::optional(log.GasValue(g, line.sample).toFloat()) : std::nullopt;
            grid.setTextMatrix(row, column, texts.eventCell(g, code, sampleValue));
        }
    });
    // The rows not used by the walk or by the events-only filter are cut here.
    grid.setRows(lines + 1);
    AlignColumns(grid, FlexGrid::AlignCenterCenter);
    // The date column is left-aligned after all columns were centred; this order matters.
    grid.setColAlignment(1, FlexGrid::AlignLeftCenter);
}

// ---- alarm trend -----------------------------------------------------------------------------

void FillAlarmSummary(FlexGrid &grid, const clsAlarm &log) {
    // Eight rows only: the summary of an alarm trend is its header.
    Reset(grid, 5, 8);
    WriteTrendHeader(grid, log, 5616, log.DataCount());
    // Sets FirstGasName the same way TrendReadingTexts does, without building one.
    FirstGasName = log.GasListInfo(0, 0).toString().trimmed();
    StyleTrendHeader(grid, 7);
}

void FillAlarmTable(FlexGrid &grid, const clsAlarm &log) {
    const int16_t count = log.DataCount();
    // One heading row plus one row per sample.
    Reset(grid, 6, count + 1);
    const TrendReadingTexts texts(log);
    WriteGridRow(grid, 0, 0, false, Values(TrendHeading(log)));
    for (int16_t i = 0; i < count; ++i) {
        // Line numbers are 1-based, matching the grid row each line is written to.
        QVariantList values{i + 1, GeneralDateText(log.DateTimes(i))};
        for (int16_t g = 0; g < kTrendGases; ++g)
            values << texts.value(g, log.Value(g, i));
        WriteGridRow(grid, i + 1, 0, false, values);
    }
    // The grid must have at least 362 rows, that is at least 361 samples, before row 361 exists;
    // columns 1 to 5 turn red.
    if (grid.Rows() > kAlarmPointRow)
        for (int c = 1; c <= 5; ++c)
            grid.setCellBackColor(kAlarmPointRow, c, RgbValue(255, 0, 0));
    CentreAlarmRow(grid);
    AlignColumns(grid, FlexGrid::AlignCenterCenter);
    grid.setColAlignment(1, FlexGrid::AlignLeftCenter);
}

void CentreAlarmRow(FlexGrid &grid) {
    const int first = grid.FixedRows();
    // With no rows below the fixed ones there is nothing to centre, and clamping to Rows()-1 would
    // fall below `first`.
    if (grid.Rows() <= first)
        return;
    // Scrolling to the top first makes BottomRow report the last row visible from the top, which
    // is used as the view's height.
    grid.setTopRow(first);
    const double bottom = grid.BottomRow();
    // With bottom 20 this gives 361 - 10 + 1 = 352; with bottom 21 it gives 351.5, which rounds
    // half to even to 352.
    const int centred = int(RoundHalfEven(kAlarmPointRow - bottom / 2 + 1));
    // On a short table the target is clamped; with 100 rows it becomes row 99.
    grid.setTopRow(std::clamp(centred, first, grid.Rows() - 1));
}

// ---- calibration history and event logs ------------------------------------------------------

void FillIdentitySummary(FlexGrid &grid, const QVariant &serialNo, const QVariant &stationID, const QVariant &userID,
                         const QVariant &headDate) {
    // Two columns (label and value) and five rows: the heading and four identity lines.
    Reset(grid, 2, 5);
    grid.setMergeCells(FlexGrid::MergeRestrictRows);
    WriteGridRow(grid, 0, 0, false, {LoadMessage(5604), LoadMessage(5605)});
    WriteGridRow(grid, 1, 0, false, {LoadMessage(5608), serialNo});
    WriteGridRow(grid, 2, 0, false, {LoadMessage(5609), stationID});
    WriteGridRow(grid, 3, 0, false, {LoadMessage(5610), userID});
    // The head date is empty when the value holds no date.
    WriteGridRow(grid, 4, 0, false, {LoadMessage(5668), GeneralDateOf(headDate)});
    grid.setCellAlignment(0, 0, 0, 1, FlexGrid::AlignCenterCenter);
    grid.setCellAlignment(1, 0, 4, 1, FlexGrid::AlignLeftCenter);
}

void FillHistoryTable(FlexGrid &grid, const clsHistory &history) {
    constexpr int16_t kHistoryGases = 7;
    const int16_t entries = history.DataCount();
    // Three leading columns (number, date and the Before/After label) plus seven gases; each entry
    // takes two rows after the heading.
    Reset(grid, 3 + kHistoryGases, 2 * entries + 1);

    // The third heading is empty, above the Before/After label column.
    QVariantList heading{LoadMessage(5620), LoadMessage(5621), QString()};
    std::array<bool, kHistoryGases> noGas{};
    std::array<int16_t, kHistoryGases> decimals{};
    for (int16_t g = 0; g < kHistoryGases; ++g) {
        const QString title = GasColumnTitle(&history, g, true);
        heading << title;
        // A gas whose title is kNoGasTitle shows dashes in both of its rows.
        noGas[g] = title == kNoGasTitle;
        decimals[g] = static_cast<int16_t>(history.GasListInfo(g, 3).toInt());
    }
    WriteGridRow(grid, 0, 0, false, heading);
    const auto reading = [&](int16_t g, float value) {
        return noGas[g] ? kDash : FormatReading(value, decimals[g], false);
    };
    for (int16_t i = 0; i < entries; ++i) {
        QVariantList before{i + 1, GeneralDateText(history.Dates(i)), LoadMessage(5633)};
        QVariantList after{QString(), QString(), LoadMessage(5634)};
        for (int16_t g = 0; g < kHistoryGases; ++g) {
            before << reading(g, history.Before(g, i));
            after << reading(g, history.After(g, i));
        }
        // Entry i fills rows 2i+1 and 2i+2; for example entry 0 fills rows 1 and 2, and entry 3
        // fills rows 7 and 8.
        WriteGridRow(grid, 2 * i + 1, 0, false, before);
        WriteGridRow(grid, 2 * i + 2, 0, false, after);
    }

    // Only the odd rows, the Before rows, are shaded, from column 1 on.
    for (int r = 1; r < grid.Rows(); r += 2)
        for (int c = 1; c < grid.Cols(); ++c)
            grid.setCellBackColor(r, c, RgbValue(240, 240, 240));
    AlignColumns(grid, FlexGrid::AlignCenterCenter);
    grid.setColAlignment(1, FlexGrid::AlignLeftCenter);
    grid.setColAlignment(2, FlexGrid::AlignLeftCenter);
    // Status words go left; numbers and "-----" stay centred.
    for (int r = 1; r < grid.Rows(); ++r)
        for (int c = 3; c < grid.Cols(); ++c) {
            const QString text = grid.TextMatrix(r, c).trimmed();
            double number = 0;
            // A cell is left-aligned when its text is neither the dash nor a number that
            // ParseUserNumber accepts.
            if (text != kDash && !ParseUserNumber(text, number))
                grid.setCellAlignment(r, c, r, c, FlexGrid::AlignLeftCenter);
        }
}

QStringList EventLogHeads(int32_t types) {
    // Any value other than 6 or 7 gets the alarm-event heads.
    switch (types) {
    case 7: return {QStringLiteral("Power")};
    case 6: return {QStringLiteral("Gas/Body"), QStringLiteral("Event")};
    default: return {QStringLiteral("Gas"), QStringLiteral("Event")};
    }
}

std::vector<EventLogLine> ReadEventLogLines(Database &db, int32_t types, int32_t relNo) {
    const bool power = types == 7;
    // The table follows the same choice as EventLogHeads, so any type other than 6 or 7 reads
    // Alarm_Event.
    const QString table = power ? QStringLiteral("Power_Event") : types == 6 ? QStringLiteral("Trouble_Event")
                                                                           : QStringLiteral("Alarm_Event");
    const auto events = db.query(NewestFirstRowsQuery(table), {relNo});
    std::vector<EventLogLine> lines;
    lines.reserve(events.size());
    for (const DatabaseRow &event : events) {
        EventLogLine line;
        // A Null date leaves `date` empty, and the caller then writes an empty cell.
        if (!event.isNull(QStringLiteral("Dates")))
            line.date = DateColumn(event, QStringLiteral("Dates"), 0);
        if (power) {
            const QVariant on = event.value(QStringLiteral("Power_Type"));
            // Power_Type gives "ON" for a nonzero value, "OFF" for zero and an empty field for
            // Null.
            line.fields << (on.isNull() ? QString() : on.toInt() != 0 ? QStringLiteral("ON") : QStringLiteral("OFF"));
        } else {
            const QVariant code = event.value(QStringLiteral("Alarm_Type"));
            // Alarm and trouble lines carry two fields, the gas name and the event word, matching
            // the two heads after No and Date/Time.
            line.fields << TextColumn(event, QStringLiteral("GasName"), QString())
                        << (code.isNull() ? QString() : EventCodeText(int32_t(NumberColumn(event, QStringLiteral("Alarm_Type"), 0))));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

void FillEventTable(FlexGrid &grid, int32_t types, int32_t seqNo) {
    const QStringList heads = EventLogHeads(types);
    // Columns are No, Date/Time and the heads: three for power events, four otherwise; only the
    // heading row exists until lines are found.
    Reset(grid, 2 + int(heads.size()), 1);
    grid.setMergeCells(FlexGrid::MergeRestrictRows);
    WriteGridRow(grid, 0, 0, false, Values(QStringList{LoadMessage(5620), LoadMessage(5621)} + heads));

    Database db = OpenLogDatabase(false);
    const auto found = db.query(QStringLiteral("SELECT SeqNo FROM Log_Head WHERE SeqNo = ?"), {seqNo});
    // A seqNo with no Log_Head row gives relNo 0.
    const int32_t relNo = found.empty() ? 0 : found.front().value(QStringLiteral("SeqNo")).toInt();
    const std::vector<EventLogLine> lines = ReadEventLogLines(db, types, relNo);
    if (!lines.empty()) {
        // The grid grows only when lines were read; otherwise it keeps just the heading row.
        grid.setRows(int(lines.size()) + 1);
        int row = 0;
        for (const EventLogLine &line : lines) {
            ++row;
            // A Null column shows as an empty cell.
            QVariantList values{row, line.date ? GeneralDateText(*line.date) : QString()};
            values << Values(line.fields);
            WriteGridRow(grid, row, 0, false, values);
        }
    }
    AlignColumns(grid, FlexGrid::AlignLeftCenter);
}

int32_t StatusCellColor(int32_t code, int32_t backColor) {
    switch (code) {
    case 0:
    // Codes 0 and StatusNoData add no colour to a cell that has none of its own; any code not
    // listed also gives 0, and the caller then leaves the alignment alone.
    case StatusNoData: return backColor != 0 ? RgbValue(192, 192, 192) : 0;
    case StatusNormal: return RgbValue(64, 192, 128);
    case StatusWarning: return RgbValue(255, 128, 0);
    case StatusAlarm: return RgbValue(255, 0, 0);
    case StatusStel: return RgbValue(255, 192, 192);
    case StatusTwa: return RgbValue(192, 128, 192);
    case StatusOver: return RgbValue(255, 64, 64);
    case StatusCalib: return RgbValue(128, 192, 128);
    case StatusFailCal:
    case StatusFailSen:
    case StatusFailBatt:
    case StatusFailFlow:
    case StatusFailCir: return RgbValue(128, 128, 128);
    case StatusClg: return RgbValue(192, 128, 128);
    case StatusMax: return RgbValue(255, 64, 64);
    case StatusMin: return RgbValue(128, 255, 192);
    default: return 0;
    }
}
