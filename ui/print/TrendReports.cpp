// The trend reports (kinds 1 and 2): the header block that opens each of them, the sample table
// that runs on over further pages, and the graph loaded into the print form's graph control.
#include "ui/print/Reports.h"

#include "core/DateText.h"
#include "core/Messages.h"
#include "core/Readings.h"
#include "core/Settings.h"
#include "core/TextForms.h"
#include "core/VbError.h"
#include "logs/LogRecordSupport.h"
#include "logs/clsAlarm.h"
#include "logs/clsInterval.h"
#include "ui/common/TrendHeadings.h"
#include "ui/graph/GraphSurface.h"
#include "ui/graph/uclZelGraph.h"
#include "ui/print/PrintRequest.h"
#include "ui/print/ReportPage.h"

#include <algorithm>
#include <array>

namespace {

constexpr int16_t kTrendGases = 4;
// Sample index 360 is sample 361, the alarm point of an alarm trend.
constexpr int kAlarmPoint = 360;
// The graph's global flag row, addressed by any series index beyond the series.
constexpr int kGlobalFlags = 1000;
const QString kDash = QStringLiteral("-----");

// The request's trend records; an unset record is VbError 91.
const clsInterval &IntervalOf(const PrintRequest &request) {
    if (!request.IntervalData)
        throw VbError(VbError::ObjectNotSet);
    return *request.IntervalData;
}

const clsAlarm &AlarmOf(const PrintRequest &request) {
    if (!request.AlarmData)
        throw VbError(VbError::ObjectNotSet);
    return *request.AlarmData;
}

// The interval trend for kind 1, the alarm trend for any other kind.
const GasColumnRecord &TrendOf(const PrintRequest &request) {
    if (request.DataType == IntervalTrendReport)
        return IntervalOf(request);
    return AlarmOf(request);
}

template <typename Log>
int16_t Decimals(const Log &log, int16_t gas) {
    return int16_t(log.GasListInfo(gas, 3).toInt());
}

// A reading as the reports print it: its status word, or the number in the gas's decimals (gas 0
// in its second unit while ShowConverted is on), "OVER" when it is below 0 or above the gas's
// full scale; for gas 0 the converted full scale (2000 for "CH4"), the same limit in either unit.
template <typename Log>
QString ReadingText(const Log &log, int16_t gas, float value) {
    const float fullScale = log.GasListInfo(gas, 1).toFloat();
    return ReadingOrOver(value, Decimals(log, gas), gas == 0 && Settings().ShowConverted,
                         gas == 0 ? ConvertedFullScale(fullScale) : fullScale);
}

// The texts of a row's values.
QStringList CellTexts(const QVariantList &values) {
    QStringList texts;
    for (const QVariant &value : values)
        texts << ValueText(value);
    return texts;
}

// The head row "Property" / "Value" with its rule and an empty row, then the log's name, its
// start or alarm time (the message `timeCaption`), identity, sample count and logging interval.
template <typename Log>
void PrintProperties(ReportPage &page, const Log &log, int timeCaption) {
    const auto rows = TrendPropertyRows(log, timeCaption, log.DataCount());
    for (size_t i = 0; i < rows.size(); ++i) {
        page.PrintTableRow(CellTexts(rows[i]));
        if (i == 0) {
            page.Rule();
            page.PrintBlankRow();
        }
    }
}

// The interval trend's gas table: per gas its title, the average, the maximum and its time, and
// for gas 1 only the minimum (without the OVER test) and its time.
void PrintGasTable(ReportPage &page, const clsInterval &log) {
    QStringList titles{LoadMessage(5750)}, averages{LoadMessage(5613)}, maxima{LoadMessage(5614)},
        maximumTimes{LoadMessage(5663)}, minima{LoadMessage(5615)}, minimumTimes{LoadMessage(5664)};
    for (int16_t g = 0; g < kTrendGases; ++g) {
        const bool inUse = log.GasListInfo(g, 13).toBool();
        const bool minimumShown = inUse && g == 1;
        titles << GasColumnTitle(&log, g, true);
        averages << (inUse ? ReadingText(log, g, log.GasListInfo(g, 10).toFloat()) : kDash);
        maxima << (inUse ? ReadingText(log, g, log.GasListInfo(g, 8).toFloat()) : kDash);
        maximumTimes << (inUse ? MonthDayTimeOf(log.GasListInfo(g, 11)) : kDash);
        minima << (minimumShown ? FormatReading(log.GasListInfo(g, 9).toFloat(), Decimals(log, g), false) : kDash);
        minimumTimes << (minimumShown ? MonthDayTimeOf(log.GasListInfo(g, 12)) : kDash);
    }
    for (const QStringList &row : {titles, averages, maxima, maximumTimes, minima, minimumTimes})
        page.PrintTableRow(row);
}

// What the printed graph draws for a reading: nothing for any negative reading, the full scale for
// one above it, each rounded to the gas's decimals as its text shows it; gas 0 in its second unit
// while ShowConverted is on.
float PlottedValue(float reading, float fullScale, int16_t decimals, bool convert) {
    if (reading < 0)
        return uclZelGraph::NoDataSample;
    const std::optional<double> shown = ShownReading(std::min(reading, fullScale), decimals, convert);
    return shown ? float(*shown) : uclZelGraph::NoDataSample;
}

// Places trend samples in the graph: each at the next graph index, with its time and the plotted
// value of every gas. The full scale of every gas is its converted one.
class SamplePlacer {
public:
    template <typename Log>
    SamplePlacer(uclZelGraph &graph, const Log &log) : graph_(graph) {
        const bool converted = Settings().ShowConverted;
        for (int16_t g = 0; g < kTrendGases; ++g) {
            fullScale_[g] = ConvertedFullScale(log.GasListInfo(g, 1).toFloat());
            decimals_[g] = Decimals(log, g);
            convert_[g] = g == 0 && converted;
        }
    }

    int placed() const { return placed_; }

    void place(OleDate time, const std::array<float, kTrendGases> &readings) {
        graph_.setValueX(placed_, time);
        for (int16_t g = 0; g < kTrendGases; ++g)
            graph_.setValueY(g, placed_, PlottedValue(readings[g], fullScale_[g], decimals_[g], convert_[g]));
        ++placed_;
    }

private:
    uclZelGraph &graph_;
    std::array<float, kTrendGases> fullScale_{};
    std::array<int16_t, kTrendGases> decimals_{};
    std::array<bool, kTrendGases> convert_{};
    int placed_ = 0;
};

// An interval trend thinned: a sample is placed when it is the first or the last, or when it or
// the next one differs from the sample placed last in any of the four readings, so a run of equal
// samples keeps its first and its last. Placing stops once the graph's samples are used up.
void PlaceSamples(SamplePlacer &placer, const clsInterval &log) {
    const int count = log.DataCount();
    const auto readings = [&log](int i) {
        std::array<float, kTrendGases> values{};
        for (int16_t g = 0; g < kTrendGases; ++g)
            values[g] = log.GasValue(g, int16_t(i)).toFloat();
        return values;
    };
    std::array<float, kTrendGases> last{};
    for (int i = 0; i < count && placer.placed() <= uclZelGraph::MaxSamples(); ++i) {
        const auto values = readings(i);
        if (i == 0 || i == count - 1 || values != last || readings(i + 1) != last) {
            placer.place(log.DateTimes(int16_t(i)), values);
            last = values;
        }
    }
}

// An alarm trend: every sample.
void PlaceSamples(SamplePlacer &placer, const clsAlarm &log) {
    for (int16_t i = 0; i < log.DataCount(); ++i)
        placer.place(log.DateTimes(i), {log.Value(0, i), log.Value(1, i), log.Value(2, i), log.Value(3, i)});
}

// The medium date and "hh:nn:ss" of a sample's time.
QString SampleTimeText(OleDate time) { return MediumDateText(time) + u' ' + ClockTimeText(time); }

}  // namespace

void PrintTrendHeader(ReportPage &page, const PrintRequest &request) {
    page.setColumns({0, 0.25, 0.4, 0.55, 0.7, 0.85, 1.0});
    page.setAlignments(0, ReportPage::kColumns - 1, CellLeft);
    page.BeginBody();
    if (request.DataType == IntervalTrendReport) {
        const clsInterval &log = IntervalOf(request);
        PrintProperties(page, log, 5607);
        page.Rule();
        page.setAlignments(1, ReportPage::kColumns - 1, CellCentred);
        page.PrintBlankRow();
        PrintGasTable(page, log);
    } else {
        PrintProperties(page, AlarmOf(request), 5616);
    }
    page.Rule(4);
}

void PrintTrendRows(ReportPage &page, const PrintRequest &request) {
    page.setColumns({0, 0.05, 0.25, 0.4, 0.55, 0.7, 0.85, 1.0});
    page.surface().setForeColor(0);
    page.PrintBlankRow();
    page.PrintBlankRow();
    const QStringList heads = TrendHeading(TrendOf(request));
    const auto printHeads = [&] {
        page.setAlignments(0, ReportPage::kColumns - 1, CellCentred);
        page.PrintTableRow(heads);
        page.Rule();
    };
    printHeads();

    if (request.DataType == IntervalTrendReport) {
        // The Log Browse table as it was shown: a cell coloured for a status stands at the left of
        // its column, every other cell is centred.
        const GridSnapshot &grid = request.grid;
        for (int r = 1; r < grid.rows; ++r) {
            if (grid.cols > ReportPage::kColumns)
                throw VbError(VbError::SubscriptOutOfRange);
            QStringList cells;
            for (int j = 0; j < grid.cols; ++j)
                page.ColumnAlign[j] = grid.backColor(r, j) != 0 ? CellLeft : CellCentred;
            for (int j = 0; j < 6; ++j)
                cells << grid.text(r, j);
            page.PrintTableRow(cells);
            if (page.BreakPage(r < grid.rows - 1))
                printHeads();
        }
        return;
    }

    const clsAlarm &log = AlarmOf(request);
    page.ColumnAlign[1] = CellLeft;
    const int count = log.DataCount();
    for (int i = 0; i < count; ++i) {
        const auto sample = int16_t(i);
        QStringList cells{QString::number(i + 1), GeneralDateText(log.DateTimes(sample))};
        for (int16_t g = 0; g < kTrendGases; ++g)
            cells << ReadingText(log, g, log.Value(g, sample));
        page.PrintTableRow(cells);
        if (i == kAlarmPoint)
            page.Rule(1, 0);  // along the foot of the alarm point's row
        if (page.BreakPage(i < count - 1)) {
            printHeads();
            page.ColumnAlign[1] = CellLeft;
        }
    }
}

void CheckTrendRecord(const PrintRequest &request) { TrendOf(request); }

void SetupPrintGraph(uclZelGraph &graph, const PrintRequest &request) {
    const ProgramSettings &settings = Settings();
    graph.Clear();
    graph.setCursorVisible(false);
    QFont font = graph.Font();
    font.setBold(true);
    graph.setFont(font);
    graph.setDrawLineWidth(settings.PrintLineWidths[0]);
    graph.setScaleLineWidth(settings.PrintLineWidths[1]);

    const auto load = [&](const auto &log, int kindText) {
        QList<uclZelGraph::SeriesSpec> series;
        for (int16_t g = 0; g < kTrendGases; ++g)
            series.append({log.GasListInfo(g, 0).toString(), settings.GasGraphColor[g],
                           QStringLiteral("#") + DecimalFormat(Decimals(log, g)),
                           ConvertedFullScale(log.GasListInfo(g, 1).toFloat())});
        graph.AddSeriesInOrder(series);
        for (int16_t g = 0; g < kTrendGases; ++g)
            graph.setEventVisible(g, false);
        graph.setTitleTop(LoadMessage(5602, {log.GasBaseInfo(0).toString()}) + QStringLiteral(" - ") + LoadMessage(kindText));
        graph.setTitleBottom(LoadMessage(5603, {SampleTimeText(log.DateTimes(0)),
                                                SampleTimeText(log.DateTimes(int16_t(log.DataCount() - 1)))}));
        SamplePlacer placer(graph, log);
        PlaceSamples(placer, log);
        graph.setSampleCount(placer.placed());
        for (int16_t g = 0; g < kTrendGases; ++g)
            graph.setSampleVisible(g, log.GasListInfo(g, 13).toBool());
    };
    if (request.DataType == IntervalTrendReport) {
        load(IntervalOf(request), 5624);
    } else {
        const clsAlarm &log = AlarmOf(request);
        load(log, 5625);
        // The alarm point is flagged when the trend runs on past it; the row is hidden otherwise,
        // as on a graph just made, whatever an earlier trend left.
        const bool flagged = log.DataCount() > kAlarmPoint + 1;
        if (flagged)
            graph.setEventFlag(kGlobalFlags, kAlarmPoint, QStringLiteral("Alarm"));
        graph.setEventVisible(kGlobalFlags, flagged);
    }

    graph.setZoom(1);
    graph.setMinX(0);
    graph.setMaxX(0);
    for (int16_t g = 0; g < kTrendGases; ++g) {
        graph.setMinY(g, 0);
        graph.setMaxY(g, 0);
    }
    graph.Refresh();
}
