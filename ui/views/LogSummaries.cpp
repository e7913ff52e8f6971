/*
 * Fills a FlexGrid with the summary of one stored log: an event or power list, a calibration
 * history, or a trend's head with its statistics or alarm reading. Each Write function writes the
 * title row with startGrid, finds the log's head in Log_Head by SeqNo, reads the detail rows that
 * carry it as RelNo, writes them with WriteGridRow, then sets alignment and merging last. In
 * WriteTrendSummary, the global FirstGasName is set before TrendGases and its readings are built,
 * because the gas-1 title and reading formats depend on it.
 */
#include "ui/views/LogSummaries.h"

#include "core/DateText.h"
#include "core/LogDatabase.h"
#include "core/Messages.h"
#include "core/ProgramValues.h"
#include "core/Readings.h"
#include "core/Settings.h"
#include "core/TextForms.h"
#include "core/TextHelpers.h"
#include "platform/FlexGrid.h"
#include "ui/common/GridRow.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace {

// The text shown for a missing reading, a disabled gas, an unnamed history gas or an absent alarm
// sample.
const QString kNoReading = QStringLiteral("-----");
constexpr int32_t kGasTitleBack = RgbValue(224, 224, 224);

// Builds a per-gas column name, for example gasColumn(3, "Full") gives "Gas3Full".
QString gasColumn(int gas, const char *column) { return QStringLiteral("Gas%1%2").arg(gas).arg(QLatin1String(column)); }

// A null column gives nullopt so callers can show kNoReading; any other value is narrowed from
// double to float.
std::optional<float> singleOf(const DatabaseRow &row, const QString &column) {
    if (row.isNull(column))
        return std::nullopt;
    return float(NumberColumn(row, column, 0));
}

bool flagOf(const DatabaseRow &row, const QString &column) { return NumberColumn(row, column, 0) != 0; }

// A gas's number of decimals; an empty column counts as none.
int16_t decimalsOf(const DatabaseRow &row, const QString &column) {
    // Clamped before the cast so an out-of-range stored value stays in int16_t range, for example
    // 40000 becomes 32767.
    const double decimals = NumberColumn(row, column, 0);
    return int16_t(std::clamp(decimals, double(std::numeric_limits<int16_t>::min()),
                              double(std::numeric_limits<int16_t>::max())));
}

// Stored dates are naive local times, shown as they were written.
QString generalDateOf(const DatabaseRow &row, const QString &column) {
    return row.isNull(column) ? QString() : GeneralDateText(DateColumn(row, column, 0));
}

QString monthDayTimeOf(const DatabaseRow &row, const QString &column) {
    return row.isNull(column) ? QString() : MonthDayTimeText(DateColumn(row, column, 0));
}

QString readingText(std::optional<float> value, int16_t decimals, bool convert) {
    return value ? FormatReading(*value, decimals, convert) : kNoReading;
}

// COUNT(*) returns exactly one row even when nothing matches, so both front() calls have an
// element to return.
int64_t countOf(Database &db, const QString &table, int32_t relNo) {
    return db.query(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RelNo=?").arg(table), {relNo})
        .front()
        .values()
        .front()
        .toLongLong();
}

// Takes the first row when several share the SeqNo; no row gives nullopt.
std::optional<DatabaseRow> headOf(Database &db, int32_t seqNo) {
    auto rows = db.query(QStringLiteral("SELECT * FROM Log_Head WHERE SeqNo=?"), {seqNo});
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

// The row count given here is the initial size; callers enlarge it once they know how many records
// exist. Merging is limited to rows, and row 0 receives the titles.
void startGrid(FlexGrid &grid, int columns, int rows, const QVariantList &titles) {
    grid.setCols(columns);
    grid.setRows(rows);
    grid.setMergeCells(FlexGrid::MergeRestrictRows);
    WriteGridRow(grid, 0, 0, false, titles);
}

void centreHeader(FlexGrid &grid) { grid.setCellAlignment(0, 0, 0, grid.Cols() - 1, FlexGrid::AlignCenterCenter); }

// Rows 0 to lastMerged merge equal cells and later rows do not; -1 turns merging off for every
// row.
void mergeRowsUpTo(FlexGrid &grid, int lastMerged) {
    for (int row = 0; row < grid.Rows(); ++row)
        grid.setMergeRow(row, row <= lastMerged);
}

// The word of an event's status code stored as a 32-bit integer; empty for any other value.
QString eventWordOf(const DatabaseRow &row) {
    // A null or non-numeric value fails toLongLong and gives an empty word, as does any code
    // outside int32_t, for example 4294967296.
    bool numbered = false;
    const qlonglong code = row.value(QStringLiteral("Alarm_Type")).toLongLong(&numbered);
    if (!numbered || code < std::numeric_limits<int32_t>::min() || code > std::numeric_limits<int32_t>::max())
        return QString();
    return EventCodeText(int32_t(code));
}

// The four readings of an alarm trend's 361st sample, the one taken at its alarm time; nothing
// when the trend holds fewer samples.
std::optional<std::array<std::optional<float>, 4>> alarmPointOf(Database &db, int32_t seqNo) {
    // Samples are taken in SeqNo order, and OFFSET 360 skips the first 360 of them.
    const auto rows = db.query(QStringLiteral("SELECT Gas1Value,Gas2Value,Gas3Value,Gas4Value FROM Alarm_Data "
                                              "WHERE RelNo=? ORDER BY SeqNo LIMIT 1 OFFSET 360"),
                               {seqNo});
    if (rows.empty())
        return std::nullopt;
    std::array<std::optional<float>, 4> values;
    for (int gas = 1; gas <= 4; ++gas)
        values[gas - 1] = singleOf(rows.front(), gasColumn(gas, "Value"));
    return values;
}

// Gases 1 to 4 of a trend's head as its summary shows them.
struct TrendGases {
    std::array<QString, 4> titles;
    std::array<std::optional<float>, 4> limits;  // above it, or below 0, a reading shows "OVER"
    std::array<int16_t, 4> decimals{};
    std::array<bool, 4> enabled{};

    explicit TrendGases(const DatabaseRow &head) {
        const ProgramSettings &settings = Settings();
        for (int gas = 1; gas <= 4; ++gas) {
            const int i = gas - 1;
            const std::optional<float> full = singleOf(head, gasColumn(gas, "Full"));
            QString unit = TextColumn(head, gasColumn(gas, "Unit"), QString());
            // -1 travels through the scaling below as the marker for no number, and GasTitle
            // receives it as is.
            float titleScale = full.value_or(-1);  // -1: no number in the title
            limits[i] = full;
            if (gas == 1) {
                // The first gas is shown in one of its two units; its limit stays in the first.
                if (full)
                    limits[i] = ConvertedFullScale(*full);
                // Unless the first gas is named "PO", its unit comes from the settings'
                // ConvertedUnits (index 1 while ShowConverted), and a numeric title scale is
                // further multiplied by the gas's conversion factor while converting.
                if (FirstGasName != QLatin1String("PO")) {
                    unit = settings.ConvertedUnits[settings.ShowConverted ? 1 : 0];
                    titleScale = ConvertedFullScale(titleScale);
                    if (settings.ShowConverted && titleScale != -1)
                        titleScale *= ConversionFactor(FirstGasName);
                }
            }
            titles[i] = GasTitle(TextColumn(head, gasColumn(gas, "Name"), QString()), unit, titleScale);
            decimals[i] = decimalsOf(head, gasColumn(gas, "Point"));
            enabled[i] = flagOf(head, gasColumn(gas, "Enable"));
        }
    }

    // A reading of an enabled gas, "OVER" out of its range; gas 1 in the unit shown.
    QString reading(int gas, std::optional<float> value) const {
        // With a stored full scale the reading goes through ReadingOrOver against that limit;
        // without one it is only formatted.
        if (!value)
            return kNoReading;
        const bool convert = gas == 1 && Settings().ShowConverted;
        return limits[gas - 1] ? ReadingOrOver(*value, decimals[gas - 1], convert, *limits[gas - 1])
                               : FormatReading(*value, decimals[gas - 1], convert);
    }
};

// Row 8's gas titles on grey, the value columns left, the heading and the readings centred, and
// rows 1 to 7 merged into one value cell each.
void styleTrend(FlexGrid &grid, std::initializer_list<int> leftRows) {
    const int last = grid.Cols() - 1;
    grid.setRow(8);
    for (int column = 1; column <= last; ++column) {
        grid.setCol(column);
        grid.setCellBackColor(kGasTitleBack);
    }
    grid.setColAlignment(-1, FlexGrid::AlignLeftCenter);
    centreHeader(grid);
    grid.setCellAlignment(8, 1, grid.Rows() - 1, last, FlexGrid::AlignCenterCenter);
    // Rows listed here (the time rows 11 and 13 of a statistics trend) are left-aligned across all
    // columns, overriding the centring just set.
    for (int row : leftRows)
        grid.setCellAlignment(row, 0, row, last, FlexGrid::AlignLeftCenter);
    mergeRowsUpTo(grid, 7);
}

}  // namespace

void WriteEventSummary(FlexGrid &grid, Database &db, const LogKind &kind, int32_t seqNo) {
    // Kind 7 is a power log with two columns; kind 6 titles its second column "Gas/Body", every
    // other kind "Gas".
    const bool power = kind.types == 7;
    startGrid(grid, power ? 2 : 3, 2,
              power ? QVariantList{QStringLiteral("DateTime"), QStringLiteral("Power")}
                    : QVariantList{QStringLiteral("DateTime"), kind.types == 6 ? QStringLiteral("Gas/Body") : QStringLiteral("Gas"),
                                   QStringLiteral("Event")});
    // Without a head the count and the query use RelNo 0 instead of the SeqNo.
    const int32_t relNo = headOf(db, seqNo) ? seqNo : 0;
    const QString table = DetailTablesOf(kind).front();
    const int64_t count = countOf(db, table, relNo);
    if (count > 0) {
        // Past 10 events the grid has 11 rows: the 8 newest in rows 1 to 8, row 9 empty and the
        // total in row 10. For example, 25 events show 8 lines and "Total 25 Datas"; 4 events give
        // 5 rows with all 4 shown.
        const bool totalled = count > 10;
        grid.setRows(totalled ? 11 : int(count) + 1);
        // The bound values are the RelNo followed by the LIMIT.
        const auto events = db.query(
            NewestFirstRowsQuery(table) + QStringLiteral(" LIMIT ?"),
            {relNo, totalled ? 8 : int(count)});
        int row = 1;
        for (const DatabaseRow &event : events) {
            const QString when = generalDateOf(event, QStringLiteral("Dates"));
            if (power) {
                // A null Power_Type shows empty, a nonzero one "ON", zero "OFF".
                const QString state = event.isNull(QStringLiteral("Power_Type")) ? QString()
                                      : flagOf(event, QStringLiteral("Power_Type")) ? QStringLiteral("ON")
                                                                                   : QStringLiteral("OFF");
                WriteGridRow(grid, row++, 0, false, {when, state});
            } else {
                WriteGridRow(grid, row++, 0, false,
                             {when, TextColumn(event, QStringLiteral("GasName"), QString()), eventWordOf(event)});
            }
        }
        if (totalled) {
            const QString total = QString::number(count);
            WriteGridRow(grid, 10, 0, false,
                         power ? QVariantList{QStringLiteral("..."), QStringLiteral("Total ") + total + QStringLiteral(" Datas")}
                               : QVariantList{QStringLiteral("..."), QStringLiteral("Total"), total + QStringLiteral(" Datas")});
        }
    }
    // All columns are left-aligned with the title row centred, and no row merges.
    grid.setColAlignment(-1, FlexGrid::AlignLeftCenter);
    centreHeader(grid);
    mergeRowsUpTo(grid, -1);
}

void WriteHistorySummary(FlexGrid &grid, Database &db, int32_t seqNo) {
    startGrid(grid, 4, 2,
              {QStringLiteral("DateTime"), QStringLiteral("Gas"), QStringLiteral("Before"), QStringLiteral("After")});
    // Every line takes its gas title and decimals from the history's head, not from the record.
    std::array<QString, 7> titles;
    // The history head holds seven gases, against four in a trend head.
    std::array<int16_t, 7> decimals{};
    int32_t relNo = 0;
    if (const std::optional<DatabaseRow> head = headOf(db, seqNo)) {
        relNo = seqNo;
        for (int gas = 1; gas <= 7; ++gas) {
            titles[gas - 1] = GasTitle(TextColumn(*head, gasColumn(gas, "Name"), QString()),
                                       TextColumn(*head, gasColumn(gas, "Unit"), QString()),
                                       singleOf(*head, gasColumn(gas, "Full")).value_or(-1));
            decimals[gas - 1] = decimalsOf(*head, gasColumn(gas, "Point"));
        }
    }
    const int64_t count = countOf(db, QStringLiteral("cHistory"), relNo);
    if (count > 0) {
        // One record needs the title plus seven gas rows; more records add rows 8 to 10, with the
        // total in row 10.
        grid.setRows(count == 1 ? 8 : 11);
        // Only the newest record is shown, one gas per row.
        const DatabaseRow newest =
            db.query(NewestFirstRowsQuery(QStringLiteral("cHistory")) + QStringLiteral(" LIMIT 1"), {relNo})
                .front();
        // A gas whose title equals the one built from no name, no unit and no scale is treated as
        // unnamed, and its readings show kNoReading.
        const QString unnamed = GasTitle(QString(), QString(), -1);
        for (int gas = 1; gas <= 7; ++gas) {
            const int i = gas - 1;
            const auto value = [&](const char *column) {
                return titles[i] == unnamed ? kNoReading
                                            : readingText(singleOf(newest, gasColumn(gas, column)), decimals[i], false);
            };
            WriteGridRow(grid, gas, 0, false,
                         {gas == 1 ? generalDateOf(newest, QStringLiteral("Dates")) : QString(), titles[i],
                          value("Before"), value("After")});
        }
        if (count > 1)
            WriteGridRow(grid, 10, 0, false,
                         {QStringLiteral("..."), QStringLiteral("Total"), QString::number(count), QStringLiteral("Datas")});
    }
    // Readings are centred, then the date and gas columns are set back to left.
    grid.setColAlignment(-1, FlexGrid::AlignCenterCenter);
    grid.setColAlignment(0, FlexGrid::AlignLeftCenter);
    grid.setColAlignment(1, FlexGrid::AlignLeftCenter);
    centreHeader(grid);
    mergeRowsUpTo(grid, -1);
}

void WriteTrendSummary(FlexGrid &grid, Database &db, const LogKind &kind, int32_t seqNo) {
    const bool alarm = kind.types == 2;
    // The alarm sample is read only for kind 2, before the head is looked up.
    const auto alarmPoint = alarm ? alarmPointOf(db, seqNo) : std::nullopt;
    const QString value = LoadMessage(5605);
    // An alarm trend needs 10 rows: the title, seven properties, the gas titles in row 8 and the
    // alarm reading in row 9. Other trends need 14, with rows 9 to 13 for five statistics.
    startGrid(grid, 5, alarm ? 10 : 14, {LoadMessage(5604), value, value, value, value});
    // Row 0 merges so the four equal value titles show as one cell.
    grid.setMergeRow(0, true);
    const std::optional<DatabaseRow> found = headOf(db, seqNo);
    // Without a head only the title row is filled, and no styling is applied.
    if (!found)
        return;
    const DatabaseRow &head = *found;

    const auto identity = [&](const char *column) {
        // A null identity shows empty; a stored one goes through BlankToStar.
        return head.isNull(QLatin1String(column)) ? QString() : BlankToStar(TextColumn(head, QLatin1String(column), {}));
    };
    const std::pair<int, QVariant> properties[] = {
        {5606, head.value(QStringLiteral("Names"))},
        {alarm ? 5616 : 5607, generalDateOf(head, QStringLiteral("Dates"))},
        {5608, identity("SerialNo")},
        {5609, identity("StationID")},
        {5610, identity("UserID")},
        {5611, head.value(QStringLiteral("Dcount"))},
        {5612, head.value(QStringLiteral("Interval"))},
    };
    int row = 1;
    for (const auto &[label, shown] : properties)
        WriteGridRow(grid, row++, 0, true, {LoadMessage(label), shown});

    // The formats of the titles and readings below read the first gas's name.
    FirstGasName = TextColumn(head, QStringLiteral("Gas1Name"), QString()).trimmed();
    const TrendGases gases(head);
    WriteGridRow(grid, 8, 0, false,
                 {LoadMessage(5750), gases.titles[0], gases.titles[1], gases.titles[2], gases.titles[3]});

    if (alarm) {
        QVariantList readings{value};
        for (int gas = 1; gas <= 4; ++gas)
            readings << (gases.enabled[gas - 1] && alarmPoint ? gases.reading(gas, (*alarmPoint)[gas - 1]) : kNoReading);
        WriteGridRow(grid, 9, 0, false, readings);
        styleTrend(grid, {});
        return;
    }

    QVariantList averages{LoadMessage(5613)}, maxima{LoadMessage(5614)}, maximumTimes{LoadMessage(5663)};
    QVariantList minima{LoadMessage(5615)}, minimumTimes{LoadMessage(5664)};
    for (int gas = 1; gas <= 4; ++gas) {
        const bool enabled = gases.enabled[gas - 1];
        const std::optional<float> maximum = singleOf(head, gasColumn(gas, "Max"));
        averages << (enabled ? gases.reading(gas, singleOf(head, gasColumn(gas, "Avr"))) : kNoReading);
        maxima << (enabled ? gases.reading(gas, maximum) : kNoReading);
        // A maximum's time is shown only for an enabled gas with a stored maximum that is not
        // StatusNoData.
        maximumTimes << (enabled && maximum && *maximum != StatusNoData ? monthDayTimeOf(head, gasColumn(gas, "MaxDate"))
                                                                        : kNoReading);
        // Only gas 2 has its minimum shown, as stored: no range test.
        QString minimumText = kNoReading;
        QString minimumTime = kNoReading;
        if (gas == 2 && enabled) {
            const std::optional<float> minimum = singleOf(head, gasColumn(2, "Min"));
            minimumText = readingText(minimum, gases.decimals[1], false);
            if (minimum && *minimum != StatusNoData)
                minimumTime = monthDayTimeOf(head, gasColumn(2, "MinDate"));
        }
        minima << minimumText;
        minimumTimes << minimumTime;
    }
    // Rows 9 to 13 take averages, maxima, maximum times, minima and minimum times in that order.
    row = 9;
    for (const QVariantList *cells : {&averages, &maxima, &maximumTimes, &minima, &minimumTimes})
        WriteGridRow(grid, row++, 0, false, *cells);
    styleTrend(grid, {11, 13});
}
