// The graph view of the Log Browse page: when a trend offers it, its loading into the graph
// control, and the handlers of the graph's boxes and zoom list.
#include "ui/views/LogBrowseView.h"

#include "core/DateText.h"
#include "core/Messages.h"
#include "core/ProgramValues.h"
#include "core/Readings.h"
#include "core/Settings.h"
#include "logs/clsAlarm.h"
#include "logs/clsInterval.h"
#include "platform/RgbValue.h"
#include "ui/graph/uclZelGraph.h"
#include "ui/views/BrowseTables.h"
#include "ui/views/BrowseValues.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>

namespace {

// The graph's global flag row, addressed by any series index beyond the series.
constexpr int kGlobalFlags = 1000;
// The alarm point, sample number 361 of an alarm trend.
constexpr int kAlarmSample = 360;

// What the graph draws for a reading: a reading above the gas's limit at the limit, a status
// code as no data, each as its text shows it.
float PlottedValue(const TrendReadingTexts &texts, int gas, float reading) {
    // The limit test comes first. With a limit of 100, a reading of 130 is drawn at
    // shownValue(100), the limit rounded as its text shows it.
    if (reading > texts.limit(gas))
        return texts.shownValue(gas, texts.limit(gas));
    // Status codes at or below StatusNoData leave a gap in the series.
    if (reading <= StatusNoData)
        return uclZelGraph::NoDataSample;
    return texts.shownValue(gas, reading);
}

// "Medium date hh:nn:ss" of a sample's time.
QString SampleTimeText(OleDate time) { return MediumDateText(time) + u' ' + ClockTimeText(time); }

template <typename Log>
QString TitleBottom(const Log &log, int lastSample) {
    // The bottom title is message 5603, filled with the first sample's time and the time of the
    // sample index lastSample.
    return LoadMessage(5603, {SampleTimeText(log.DateTimes(0)), SampleTimeText(log.DateTimes(int16_t(lastSample)))});
}

}  // namespace

// Counts, for each gas whose flag 13 is set, the readings that are 0 or above or equal to
// StatusOver, and returns the largest count. For example, if gas 0 has 3 such readings and gas 1
// has 7, the result is 7.
int16_t LogBrowseView::CountPlottableSamples(const clsInterval &log) {
    int largest = 0;
    for (int16_t g = 0; g < kTrendGases; ++g) {
        if (!log.GasListInfo(g, 13).toBool())
            continue;
        int count = 0;
        for (int32_t n = 0; n < log.DataCount(); ++n) {
            const float reading = log.GasValue(g, int16_t(n)).toFloat();
            if (reading >= 0 || reading == StatusOver)
                ++count;
        }
        largest = std::max(largest, count);
    }
    return int16_t(largest);
}

// Interval trends need 5 plottable samples in some gas, alarm trends need 5 samples of any kind,
// and every other kind gets no graph.
bool LogBrowseView::graphOffered(int32_t types) {
    return (types == 1 && CountPlottableSamples(BrowsedInterval()) >= 5) ||
           (types == 2 && BrowsedAlarm().DataCount() >= 5);
}

void LogBrowseView::SetupBrowseGraph() {
    uclZelGraph &graph = *zelGraph_;
    graph.Clear();
    // The cursor and the event flags follow boxes 6 and 5, so a reload keeps what the user had
    // ticked.
    graph.setCursorVisible(chkBrowse_[6]->isChecked());
    QFont font = graph.Font();
    font.setBold(true);
    graph.setFont(font);
    const bool eventsShown = chkBrowse_[5]->isChecked();

    // setUp serves both log types; the reading callback hides the difference between GasValue and
    // Value.
    const auto setUp = [&](const auto &log, int kindText, const auto &reading, int count) {
        const TrendReadingTexts texts(log);
        const ProgramSettings &settings = Settings();
        QList<uclZelGraph::SeriesSpec> series;
        for (int16_t i = 0; i < kTrendGases; ++i)
            series.append({log.GasListInfo(i, 0).toString(), settings.GasGraphColor[i],
                           QStringLiteral("#") + DecimalFormat(texts.decimals(i)),
                           ConvertedFullScale(log.GasListInfo(i, 1).toFloat())});
        graph.AddSeriesInOrder(series);
        for (int16_t i = 0; i < kTrendGases; ++i) {
            QCheckBox &box = *chkBrowse_[i];
            // The search window shows plain gas names, while the Log Browse page shows column
            // titles in the series colours.
            if (host_.searchWindow) {
                box.setText(log.GasListInfo(i, 0).toString());
            } else {
                box.setText(GasColumnTitle(&log, i, true));
                QPalette palette = box.palette();
                palette.setColor(QPalette::WindowText, ColorFromRgbValue(settings.GasGraphColor[i]));
                box.setPalette(palette);
            }
            graph.setEventVisible(i, eventsShown);
        }
        graph.setTitleTop(LoadMessage(5602, {log.GasBaseInfo(0).toString()}) + QStringLiteral(" - ") +
                          LoadMessage(kindText));
        // count - 1 is the last sample placed, so the bottom title ends at the last sample drawn.
        graph.setTitleBottom(TitleBottom(log, count - 1));
        graph.setFormatX(QStringLiteral("hh:nn:ss"));
        for (int n = 0; n < count; ++n) {
            graph.setValueX(n, log.DateTimes(int16_t(n)));
            for (int g = 0; g < kTrendGases; ++g)
                graph.setValueY(g, n, PlottedValue(texts, g, reading(g, n)));
        }
    };
    const auto showGasBoxes = [&](const auto &log) {
        for (int16_t i = 0; i < kTrendGases; ++i) {
            const bool enabled = log.GasListInfo(i, 13).toBool();
            chkBrowse_[i]->setChecked(enabled);
            chkBrowse_[i]->setVisible(enabled);
            graph.setSampleVisible(i, enabled);
        }
    };

    const int32_t types = shownType();
    if (types == 1) {
        clsInterval &log = BrowsedInterval();
        // The sample count is capped at MaxSamples() + 1. For example, with a cap of 1000, a trend
        // of 1500 samples plots 1001, and the title ends at sample 1001.
        const int count = std::min<int>(log.DataCount(), uclZelGraph::MaxSamples() + 1);
        setUp(log, 5624, [&log](int g, int n) { return log.GasValue(int16_t(g), int16_t(n)).toFloat(); }, count);
        // Each gas's flags, numbered without gaps, from the events that concern it.
        for (int16_t g = 0; g < kTrendGases; ++g) {
            int flags = 0;
            // Events whose code is StatusNoData or higher are skipped, and flags are numbered
            // without gaps. If events 0 and 2 concern a gas, its flags are 0 and 1.
            for (int32_t e = 0; e < log.EventCount(); ++e) {
                const float code = log.GasEvent(g, int16_t(e)).toFloat();
                if (code >= StatusNoData)
                    continue;
                graph.setEventX(g, flags, log.EventDateTimes(int16_t(e)));
                graph.setEventFlag(g, flags, FormatReading(code, int16_t(log.GasListInfo(g, 3).toInt()), false));
                ++flags;
            }
            // The flag count is set after the loop, so it equals the number of flags placed.
            graph.setEventCount(g, flags);
        }
        graph.setSampleCount(count);
        showGasBoxes(log);
        chkBrowse_[5]->setVisible(true);
    } else if (types == 2) {
        clsAlarm &log = BrowsedAlarm();
        const int count = log.DataCount();
        // Alarm trends plot every sample, with no cap.
        setUp(log, 5625, [&log](int g, int n) { return log.Value(int16_t(g), int16_t(n)); }, count);
        graph.setSampleCount(count);
        showGasBoxes(log);
        // The alarm point is flagged only when the trend runs past sample 361; its visibility
        // follows the events box.
        if (count > kAlarmSample + 1) {
            graph.setEventFlag(kGlobalFlags, kAlarmSample, QStringLiteral("Alarm"));
            graph.setEventVisible(kGlobalFlags, eventsShown);
        }
        // Alarm trends load no per-gas events, so box 5 is hidden for them.
        chkBrowse_[5]->setVisible(false);
    }
    if (types == 1 || types == 2)
        chkBrowse_[6]->setVisible(true);

    // The zoom list always holds 1, plus each factor that is less than a tenth of the sample
    // count. For example, 250 samples give 1, 3, 5, 10 and 20.
    cmbBrowse_->clear();
    cmbBrowse_->addItem(QStringLiteral("1"));
    const int samples = graph.SampleCount();
    for (int factor : {3, 5, 10, 20, 30, 50})
        if (samples > 10 * factor)
            cmbBrowse_->addItem(QString::number(factor));
    cmbBrowse_->setCurrentIndex(0);

    // The zoom is reset to 1 to match the list's first entry.
    graph.setZoom(1);
    graph.setMinX(0);
    graph.setMaxX(0);
    graph.setMinY(0);
    graph.setMaxY(0);
    graph.Refresh();
}

void LogBrowseView::chkBrowse_Click(int index) {
    guarded([this, index] {
        uclZelGraph &graph = *zelGraph_;
        const bool ticked = chkBrowse_[index]->isChecked();
        // A series shows its events only while its own box and box 5 are both ticked.
        if (index <= 4) {
            graph.setSampleVisible(index, ticked);
            graph.setEventVisible(index, ticked && chkBrowse_[5]->isChecked());
        } else if (index == 5) {
            // Box 5 controls the events of every series and also the global flag row that holds
            // the alarm point.
            for (int series = 0; series < graph.SampleDataCount(); ++series)
                graph.setEventVisible(series, ticked);
            graph.setEventVisible(kGlobalFlags, ticked);
        } else {
            graph.setCursorVisible(ticked);
        }
        redrawGraph();
    });
}

void LogBrowseView::cmbBrowse_Click() {
    guarded([this] {
        // The zoom factor is read from the list entry's text, so "10" gives 10.
        zelGraph_->setZoom(int16_t(cmbBrowse_->currentText().toInt()));
        redrawGraph();
    });
}

void LogBrowseView::redrawGraph() {
    // A hidden graph is neither refreshed nor given focus.
    if (!zelGraph_->isVisible())
        return;
    zelGraph_->Refresh();
    zelGraph_->setFocus();
}
