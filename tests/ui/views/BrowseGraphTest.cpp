// The Log Browse view's graph: when a trend offers it, what the set-up loads into the graph
// control (read back from the control's model, drawn on a recording surface), the Table/Graph
// switch and the handlers of the graph's boxes and zoom list.
#include "BrowseViewFixture.h"

#include "core/Readings.h"
#include "platform/RgbValue.h"
#include "ui/graph/RecordingSurface.h"
#include "ui/graph/uclZelGraph.h"

#include <QComboBox>
#include <cstring>

using namespace browsetest;

namespace {

bool IsNoData(float value) { return std::memcmp(&value, &uclZelGraph::NoDataSample, sizeof value) == 0; }

QStringList Items(const QComboBox &list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.itemText(i);
    return items;
}

class BrowseGraph : public LogBrowse {
protected:
    void SetUp() override {
        LogBrowse::SetUp();
        Settings().GasGraphColor = {RgbValue(200, 0, 0), RgbValue(0, 150, 0), RgbValue(0, 0, 200), RgbValue(90, 90, 0)};
        view->zelGraph()->setDrawObj(&surface);
    }

    // An interval trend whose samples all hold these readings, starting at `minute` past eight.
    int32_t storeInterval(const std::vector<std::array<double, 4>> &values, int minute = 0,
                          const std::vector<sim::IntervalEventEntry> &events = {},
                          const sim::LogGasTable &gases = Gases("CH4")) {
        return Store<clsIntervals>(sim::intervalTrend(1, kTester, gases, At(8, minute), 60, values, events), 1);
    }

    uclZelGraph &graph() const { return *view->zelGraph(); }
    const GraphModel &model() const { return graph().model(); }

    RecordingSurface surface;
};

// An interval trend offers the graph from five readings of one gas that are 0 or more or "OVER";
// an alarm trend from five samples. A log that offers none opens in the table with Graph greyed.
TEST_F(BrowseGraph, GraphIsOfferedFromFivePlottableReadings) {
    struct Case {
        const char *what;
        std::vector<std::array<double, 4>> values;
        bool offered;
    };
    const double none = -101, fail = -110, over = -107;
    const Case cases[] = {
        {"four readings", {{1, none, 0, 0}, {2, none, fail, 0}, {3, none, fail, 0}, {4, none, fail, 0}, {fail, 2, fail, 0}}, false},
        {"five readings", {{1, none, 0, 0}, {2, none, 1, 0}, {3, none, fail, 0}, {4, none, fail, 0}, {5, fail, fail, 0}}, true},
        {"five over the range", Samples(5, {over, fail, none, 0}), true},
        {"status codes only", Samples(12, {fail, fail, none, 0}), false},
        {"negative readings", Samples(6, {-0.5, fail, none, 0}), false},
    };
    int minute = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t seqNo = storeInterval(c.values, ++minute);
        open(1, seqNo);
        EXPECT_EQ(view->optBrowse(1)->isEnabled(), c.offered);
        EXPECT_TRUE(view->optBrowse(0)->isChecked());
    }
    open(2, StoreAlarmTrend(4));
    EXPECT_FALSE(view->optBrowse(1)->isEnabled());
    open(2, StoreAlarmTrend(5, "CH4", {5, 20.9, 3, -101}, 0.1, 1));
    EXPECT_TRUE(view->optBrowse(1)->isEnabled());
}

// Four series named as stored, coloured by the settings, full scale 2000 with a first gas CH4;
// readings above the limit drawn at it, status codes and a reading shown as -0.01 not drawn.
TEST_F(BrowseGraph, SetUpLoadsSeriesTitlesAndPlottedValues) {
    sim::LogGasTable gases = Gases("CH4", 100, 1);
    gases[3] = sim::LogGas{"H2S", 30, 0.01};
    const int32_t seqNo = storeInterval({{1, 20.9, 3, 0}, {2500, 25, 500, 30}, {150, 30, 600, -0.01},
                                         {-110, -107, 4, -0.04}, {2.5, 20.5, 5, 29.99}},
                                        0, {}, gases);
    open(1, seqNo);
    ASSERT_EQ(graph().SampleDataCount(), 4);
    EXPECT_EQ(graph().SampleCount(), 5);
    const QStringList names{"CH4", "O2 ", "CO ", "H2S"};
    const QStringList formats{"##0", "##0.0", "##0", "##0.00"};  // "#" and the decimals pattern
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(graph().ValueName(i), names[i]);
        EXPECT_EQ(graph().ValueColor(i), Settings().GasGraphColor[i]);
        EXPECT_EQ(graph().FormatY(i), formats[i]);
        EXPECT_EQ(model().series[i].FullScale, 2000.0f) << i;
        EXPECT_TRUE(graph().SampleVisible(i));
        EXPECT_EQ(view->chkBrowse(i)->palette().color(QPalette::WindowText),
                  ColorFromRgbValue(Settings().GasGraphColor[i]));
    }
    EXPECT_EQ(view->chkBrowse(0)->text(), "CH4(2000%LEL)");
    EXPECT_EQ(view->chkBrowse(1)->text(), "O2 (25)");
    EXPECT_EQ(graph().TitleTop(), "Data Browse (iv01080000) - Interval Trend");
    const OleDate first = at(2024, 3, 1, 8, 1), last = at(2024, 3, 1, 8, 5);
    EXPECT_EQ(graph().TitleBottom(), QStringLiteral("Sampling Date/Time: %1 %2 to %3 %4")
                                         .arg(MediumDateText(first), ClockTimeText(first), MediumDateText(last),
                                              ClockTimeText(last)));
    EXPECT_DOUBLE_EQ(graph().valueX(4), last);

    // Gas 0's limit is 2000 (CH4); the others' their full scale.
    EXPECT_FLOAT_EQ(graph().valueY(0, 0), 1);
    EXPECT_FLOAT_EQ(graph().valueY(0, 1), 2000);
    EXPECT_FLOAT_EQ(graph().valueY(0, 2), 150);
    EXPECT_TRUE(IsNoData(graph().valueY(0, 3)));
    EXPECT_FLOAT_EQ(graph().valueY(1, 1), 25);
    EXPECT_FLOAT_EQ(graph().valueY(1, 2), 25);
    EXPECT_TRUE(IsNoData(graph().valueY(1, 3)));  // "OVER" is a status code here
    EXPECT_FLOAT_EQ(graph().valueY(2, 2), 500);
    EXPECT_FLOAT_EQ(graph().valueY(3, 1), 30);
    EXPECT_TRUE(IsNoData(graph().valueY(3, 2)));  // shown as -0.01
    EXPECT_FLOAT_EQ(graph().valueY(3, 3), -0.04f);
    EXPECT_FLOAT_EQ(graph().valueY(3, 4), 29.99f);
    EXPECT_FALSE(surface.ops.empty());  // drawn once loaded
    EXPECT_TRUE(surface.findText(graph().TitleTop()) != nullptr);
}

// A head without the first gas's name keeps every gas in its own series, with its own colour.
TEST_F(BrowseGraph, AFirstGasWithoutANameKeepsEachGasInItsSeries) {
    sim::LogGasTable gases = Gases("CH4");
    gases[3] = sim::LogGas{"H2S", 30, 0.1};
    const int32_t seqNo = storeInterval(Samples(6, {1, 20, 3, 4}), 0, {}, gases);
    OpenLogDatabase(false).exec("UPDATE Log_Head SET Gas1Name = NULL WHERE SeqNo = ?", {seqNo});
    open(1, seqNo);
    ASSERT_EQ(graph().SampleDataCount(), 4);
    const QStringList names{"", "O2 ", "CO ", "H2S"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(graph().ValueName(i), names[i]) << i;
        EXPECT_EQ(graph().ValueColor(i), Settings().GasGraphColor[i]) << i;
    }
}

// A gas not in use keeps its series, hidden, with its box unticked and hidden.
TEST_F(BrowseGraph, GasesNotInUseKeepHiddenSeries) {
    open(1, storeInterval(Samples(6, {1, 20, 3, 0})));
    EXPECT_FALSE(graph().SampleVisible(3));
    EXPECT_FALSE(view->chkBrowse(3)->isChecked());
    EXPECT_TRUE(view->chkBrowse(3)->isHidden());
    EXPECT_TRUE(view->chkBrowse(2)->isChecked());
    EXPECT_FALSE(view->chkBrowse(5)->isHidden());
    EXPECT_FALSE(view->chkBrowse(6)->isHidden());
}

// Each gas's flags come from the events that concern it, numbered 0, 1, 2 without gaps; an event
// of several gases gives a flag on each.
TEST_F(BrowseGraph, FlagsPerGasNumberedWithoutGaps) {
    const int32_t seqNo = storeInterval(Samples(8, {1, 20, 3, 0}), 0,
                                        {{1, 2, 1, 0}, {2, 1, 1, 0}, {1, 0, 3, 30}, {5, 5, 5, 0}});
    open(1, seqNo);
    const auto flags = [this](int series) {
        QStringList texts;
        for (int k = 0; k < graph().EventCount(series); ++k)
            texts << graph().EventFlag(series, k);
        return texts;
    };
    EXPECT_EQ(flags(0), (QStringList{"ALARM", "NORMAL", "OVER"}));
    EXPECT_EQ(flags(1), (QStringList{"WARNING", "OVER"}));
    EXPECT_EQ(flags(2), (QStringList{"OVER"}));
    EXPECT_EQ(flags(3), QStringList());  // a gas not in use
    EXPECT_DOUBLE_EQ(graph().EventX(0, 1), at(2024, 3, 1, 8, 3, 30));
    EXPECT_DOUBLE_EQ(graph().EventX(1, 1), at(2024, 3, 1, 8, 5));
}

// The alarm point's flag stands on the global row from 362 samples on, shown with the Event box;
// an alarm trend's Event box is hidden.
TEST_F(BrowseGraph, AlarmFlagFrom362Samples) {
    view->chkBrowse(5)->setChecked(true);
    open(2, StoreAlarmTrend(361));
    EXPECT_EQ(graph().EventFlag(1000, 360), "");
    EXPECT_TRUE(view->chkBrowse(5)->isHidden());
    open(2, StoreAlarmTrend(362, "CH4", {5, 20.9, 3, -101}, 0.1, 1));
    EXPECT_EQ(graph().EventFlag(1000, 360), "Alarm");
    EXPECT_TRUE(graph().EventVisible(1000));
    EXPECT_EQ(graph().TitleTop(), "Data Browse (al01120100) - Alarm Trend");
    view->chkBrowse(5)->setChecked(false);
    open(2, StoreAlarmTrend(362, "CH4", {5, 20.9, 3, -101}, 0.1, 2));
    EXPECT_FALSE(graph().EventVisible(1000));
}

TEST_F(BrowseGraph, ZoomListGrowsWithTheSamples) {
    const struct {
        int samples;
        QStringList items;
    } cases[] = {{30, {"1"}}, {31, {"1", "3"}}, {501, {"1", "3", "5", "10", "20", "30", "50"}}};
    int minute = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.samples);
        open(1, storeInterval(Samples(c.samples, {1, 20, 3, 0}), minute += 10));
        EXPECT_EQ(Items(*view->cmbBrowse()), c.items);
        EXPECT_EQ(view->cmbBrowse()->currentIndex(), 0);
        EXPECT_EQ(graph().Zoom(), 1);
    }
    view->cmbBrowse()->setCurrentIndex(6);
    view->cmbBrowse_Click();
    EXPECT_EQ(graph().Zoom(), 50);
}

// The boxes show and hide series, flags and the cursor; the graph is drawn again and takes the
// focus only while it is shown.
TEST_F(BrowseGraph, BoxHandlersShowAndHideWhatTheyName) {
    open(1, storeInterval(Samples(8, {1, 20, 3, 0}), 0, {{1, 2, 1, 0}}));
    view->optBrowse(1)->click();
    ASSERT_TRUE(graph().isVisible());
    view->chkBrowse(5)->setChecked(false);

    surface.ops.clear();
    view->chkBrowse(0)->click();  // untick
    EXPECT_FALSE(graph().SampleVisible(0));
    EXPECT_FALSE(graph().EventVisible(0));
    EXPECT_FALSE(surface.ops.empty());
    view->chkBrowse(0)->click();  // tick again, flags still off
    EXPECT_TRUE(graph().SampleVisible(0));
    EXPECT_FALSE(graph().EventVisible(0));

    view->chkBrowse(1)->click();  // untick gas 1, then show every flag
    view->chkBrowse(5)->click();
    for (int series : {0, 1, 2, 3, 1000})
        EXPECT_TRUE(graph().EventVisible(series)) << series;
    view->chkBrowse(5)->click();
    for (int series : {0, 1, 2, 3, 1000})
        EXPECT_FALSE(graph().EventVisible(series)) << series;

    view->chkBrowse(6)->setChecked(true);
    view->chkBrowse(6)->click();
    EXPECT_FALSE(graph().CursorVisible());
    view->chkBrowse(6)->click();
    EXPECT_TRUE(graph().CursorVisible());

    // On a hidden page nothing is drawn and nothing fails.
    page->hide();
    surface.ops.clear();
    view->chkBrowse(6)->click();
    EXPECT_TRUE(surface.ops.empty());
    EXPECT_TRUE(dialogs.messages().empty());
}

// After an opening the first switch fills the view the opening left unfilled; later switches
// only show, hide and tick the gas boxes from the log again.
TEST_F(BrowseGraph, EachViewIsFilledOnceAfterAnOpening) {
    const int32_t seqNo = storeInterval(Samples(8, {1, 20, 3, 0}));
    open(1, seqNo);
    view->optBrowse(1)->click();
    table().setTextMatrix(1, 1, QStringLiteral("stale"));
    summary().setTextMatrix(1, 1, QStringLiteral("stale"));

    open(1, seqNo);  // in the graph view: the summary is filled, the table not
    EXPECT_TRUE(view->optBrowse(1)->isChecked());
    EXPECT_NE(summary().TextMatrix(1, 1), "stale");
    EXPECT_EQ(table().TextMatrix(1, 1), "stale");
    EXPECT_FALSE(view->BrowseViewsFilled());

    view->optBrowse(0)->click();
    EXPECT_NE(table().TextMatrix(1, 1), "stale");
    EXPECT_TRUE(view->BrowseViewsFilled());
    EXPECT_TRUE(graph().isHidden());

    table().setTextMatrix(1, 1, QStringLiteral("stale"));
    view->chkBrowse(0)->setChecked(false);
    graph().setSampleVisible(0, false);
    view->optBrowse(1)->click();
    EXPECT_TRUE(view->chkBrowse(0)->isChecked());
    EXPECT_TRUE(graph().SampleVisible(0));
    EXPECT_FALSE(view->chkBrowse(5)->isHidden());
    view->optBrowse(0)->click();
    EXPECT_EQ(table().TextMatrix(1, 1), "stale");

    // A kind without a graph opens in the table, Graph greyed.
    view->optBrowse(1)->click();
    InstallStoredLogs();
    open(3, fixtureLog(3));
    EXPECT_TRUE(view->optBrowse(0)->isChecked());
    EXPECT_FALSE(view->optBrowse(1)->isEnabled());
    EXPECT_EQ(table().Cols(), 10);
}

// In the second unit the first gas is drawn converted and limited to 2000 times its factor.
TEST_F(BrowseGraph, SecondUnitConvertsTheFirstGasOnly) {
    Settings().ShowConverted = true;
    open(1, storeInterval({{60, 30, 3, 0}, {2500, 20, 3, 0}, {1, 20, 3, 0}, {1, 20, 3, 0}, {1, 20, 3, 0}}, 0, {},
                          Gases("CH4", 100, 1)));
    EXPECT_FLOAT_EQ(graph().valueY(0, 0), 3);  // 60 x 0.05
    EXPECT_FLOAT_EQ(graph().valueY(0, 1), 100);
    EXPECT_FLOAT_EQ(graph().valueY(1, 0), 25);
    EXPECT_EQ(view->chkBrowse(0)->text(), "CH4(100VOL%)");
    EXPECT_EQ(model().series[0].FullScale, 2000.0f);
}

}  // namespace
