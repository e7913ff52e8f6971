// The trend reports on a recording surface (100 twips per character, 200 per line, 10000 x 14000
// twips): the header block, the table pages and the graph loaded for printing, from trends
// opened on a real Log Browse page (which sets FirstGasName as the views do) and from the
// stored-logs fixture.
#include "ui/views/BrowseViewFixture.h"

#include "RecordedPages.h"
#include "logs/clsAlarm.h"
#include "logs/clsInterval.h"
#include "ui/graph/RecordingSurface.h"
#include "ui/graph/uclZelGraph.h"
#include "ui/print/ReportPage.h"
#include "ui/print/Reports.h"
#include "ui/print/frmPrint.h"

using namespace browsetest;
using Kind = RecordingSurface::Kind;
using Ops = std::vector<RecordingSurface::Op>;
using printtest::Pages;

namespace {

constexpr float kRow = 1.1f * 200;

// The operations as a list of words: a text as itself, a rule as "--" (1 wide) or "==" (4 wide).
QStringList Shape(Ops::const_iterator from, Ops::const_iterator to) {
    QStringList shape;
    for (auto op = from; op != to; ++op)
        shape << (op->kind == Kind::Text ? op->text : op->kind == Kind::Line ? (op->width == 4 ? "==" : "--") : "?");
    return shape;
}

// The four gases of the trends printed here; the first one's name and step vary.
sim::LogGasTable FourGases(const QByteArray &first, double firstStep = 0.1) {
    return {sim::LogGas{first, 100, firstStep}, sim::LogGas{"O2 ", 25, 0.1}, sim::LogGas{"CO ", 500, 1},
            sim::LogGas{"H2S", 30, 0.1}};
}

class TrendReports : public LogBrowse {
protected:
    void SetUp() override {
        LogBrowse::SetUp();
        Settings().PrintLineWidths = {3, 2};
        Settings().GasGraphColor = {RgbValue(255, 0, 0), RgbValue(0, 128, 0), RgbValue(0, 0, 255),
                                    RgbValue(128, 0, 128)};
    }

    RecordingSurface print(const PrintRequest &request, float height = 14000) {
        RecordingSurface surface(10000, height);
        form.PrintDocument(surface, request, form.PrepareReport(request));
        return surface;
    }

    // The trend opened on the page and handed over as the print command hands it, the interval
    // trend's table taken from the page.
    PrintRequest openTrend(int32_t kind, int32_t seqNo, int16_t printType = 0) {
        open(kind, seqNo);
        PrintRequest request;
        request.DataType = kind;
        request.PrintType = printType;
        if (kind == IntervalTrendReport) {
            request.IntervalData = &view->BrowsedInterval();
            request.grid = TakeGridSnapshot(table());
        } else {
            request.AlarmData = &view->BrowsedAlarm();
        }
        return request;
    }

    // Each trend starts a day after the one stored before it: a trend of the same start would be
    // taken for one already stored.
    int32_t StoreInterval(const sim::LogGasTable &gases, const std::vector<std::array<double, 4>> &samples) {
        return Store<clsIntervals>(sim::intervalTrend(1, kTester, gases, At(8, 0).addDays(stored++), 60, samples), 1);
    }

    frmPrint form;
    int stored = 0;
};

// Every page after the first continues under the page header with the table's heads and their
// rule, never with the two empty rows; the numbers in column 0 run on without a gap.
void ExpectTableContinues(const RecordingSurface &surface, const QStringList &heads, int rows) {
    const auto pages = Pages(surface);
    ASSERT_GE(pages.size(), 2u);
    int number = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        const Ops &ops = pages[p];
        auto rule = ops.begin();
        if (p > 0) {
            EXPECT_EQ(Shape(ops.begin() + 3, ops.begin() + 10), heads + QStringList{"--"}) << "page " << p;
            EXPECT_FLOAT_EQ(float(ops[3].points[0].y()), 0.1f * 10000);  // a tenth of the width down
            rule = ops.begin() + 9;
        } else {
            rule = std::find_if(ops.begin(), ops.end(), [&](const auto &op) { return op.text == heads.first(); }) + 6;
        }
        for (auto op = rule + 1; op != ops.end(); ++op) {
            if (op->kind == Kind::Text && op->points[0].x() < 500 && !op->text.isEmpty()) {
                EXPECT_EQ(op->text, QString::number(++number)) << "page " << p;
            }
        }
    }
    EXPECT_EQ(number, rows);
}

TEST_F(TrendReports, AnAlarmTrendsHeaderListsItsPropertiesBetweenTwoRules) {
    const RecordingSurface surface = print(openTrend(2, StoreAlarmTrend(20)));
    const auto &ops = surface.ops;
    auto closing = std::find_if(ops.begin(), ops.end(), [](const auto &op) { return op.width == 4; });
    ASSERT_NE(closing, ops.end());
    EXPECT_EQ(Shape(ops.begin() + 3, closing + 1),
              (QStringList{"Property", "Value", "--", "", "Name", "al01120000", "Alarm Date/Time",
                           GeneralDateText(at(2024, 3, 1, 12)), "Serial No.", "SN-9", "Station ID", "BENCH", "User ID",
                           "TESTER", "Data Count", "20", "Interval Time (sec)", "10", "=="}));
    // The body starts a twentieth of the height down; values stand left in the second column.
    EXPECT_EQ(ops[3].points[0], QPointF(0, 700));
    EXPECT_EQ(ops[4].points[0], QPointF(2500, 700));
    EXPECT_EQ(ops[5].points, (QList<QPointF>{{0, 700 + kRow + 30}, {10000, 700 + kRow + 30}}));
    EXPECT_EQ(surface.findText("al01120000")->points[0].x(), 2500);
    EXPECT_FLOAT_EQ(float(closing->points[0].y()), 700 + 9 * kRow + 30 + 30);
    EXPECT_EQ(surface.drawWidth(), 1);
}

// The gas summaries: gas 0 (CH4, whole numbers) above its own full scale but within 2000 as a
// number, gas 1 at -1.5 "OVER" as average and maximum while its minimum prints the number, a
// maximum of -104 "ALARM", and a gas not in use "-----" throughout.
TEST_F(TrendReports, AnIntervalTrendsHeaderAddsTheGasSummaries) {
    sim::LogGasTable gases = FourGases("CH4", 1);
    gases[3] = sim::LogGas{};
    QList<QByteArray> lines =
        sim::intervalTrend(1, kTester, gases, At(8, 0), 60, {{100, -1.5, 3, 0}, {2500, -1.5, 7, 0}});
    for (QByteArray &line : lines)
        if (line.mid(2, 2) == "AH")
            line = sim::summaryLine(1, "AH", 5, -104, At(8, 2), 0);
    const PrintRequest request = openTrend(1, Store<clsIntervals>(lines, 1));

    const auto headerOf = [&] {
        const RecordingSurface surface = print(request);
        const auto &ops = surface.ops;
        const auto closing = std::find_if(ops.begin(), ops.end(), [](const auto &op) { return op.width == 4; });
        return std::make_pair(Shape(ops.begin() + 3, closing + 1), surface);
    };
    const auto [shape, surface] = headerOf();
    const QString maxTime = MonthDayTimeText(at(2024, 3, 1, 8, 2)), firstTime = MonthDayTimeText(at(2024, 3, 1, 8, 1));
    ASSERT_EQ(shape.size(), 4 + 7 * 2 + 2 + 6 * 5 + 1);
    EXPECT_EQ(shape.mid(0, 4), (QStringList{"Property", "Value", "--", ""}));
    EXPECT_EQ(shape.mid(4, 4), (QStringList{"Name", "iv01080000", "Start Date/Time", GeneralDateText(at(2024, 3, 1, 8))}));
    EXPECT_EQ(shape.mid(14, 4), (QStringList{"Data Count", "2", "Interval Time (sec)", "60"}));
    EXPECT_EQ(shape.mid(18, 2), (QStringList{"--", ""}));
    const QStringList table = shape.mid(20);
    // The titles as the page's summary shows them, the first gas's with its converted full scale.
    EXPECT_EQ(table.mid(0, 5), RowTexts(summary(), 8));
    EXPECT_TRUE(table[1].startsWith("CH4(2000")) << table[1].toStdString();
    EXPECT_EQ(table[4], "----(---)");
    EXPECT_EQ(table.mid(5, 5), (QStringList{"Avg", "1300", "OVER", "5", "-----"}));
    EXPECT_EQ(table.mid(10, 5), (QStringList{"Max", "OVER", "OVER", "ALARM", "-----"}));
    EXPECT_EQ(table.mid(15, 5), (QStringList{"Max Date/Time", maxTime, firstTime, maxTime, "-----"}));
    EXPECT_EQ(table.mid(20, 5), (QStringList{"Min", "-----", "-1.5", "-----", "-----"}));
    EXPECT_EQ(table.mid(25, 5), (QStringList{"Min Date/Time", "-----", firstTime, "-----", "-----"}));
    EXPECT_EQ(table.last(), "==");
    // Captions at the left, gas cells centred in their columns.
    const auto *avg = surface.findText("Avg");
    EXPECT_EQ(avg->points[0].x(), 0);
    EXPECT_FLOAT_EQ(float((avg + 2)->points[0].x()), 4000 + (1500 - 400) / 2.0f);

    // In the second unit gas 0 is multiplied by the factor, under the same limit of 2000.
    Settings().ShowConverted = true;
    const QStringList converted = headerOf().first.mid(20);
    EXPECT_EQ(converted.mid(5, 3), (QStringList{"Avg", "65", "OVER"}));
    EXPECT_EQ(converted.mid(10, 3), (QStringList{"Max", "125", "OVER"}));
}

// The table of an interval trend is the Log Browse table as shown, events among the samples:
// coloured cells at the left of their columns, the others centred.
TEST_F(TrendReports, AnIntervalTableCopiesTheBrowseTable) {
    InstallStoredLogs();
    const PrintRequest request = openTrend(1, fixtureLog(1));
    const GridSnapshot &grid = request.grid;
    ASSERT_GT(grid.rows, 11);  // ten samples and an event
    const RecordingSurface surface = print(request);
    const auto &ops = surface.ops;
    const auto heads = std::find_if(ops.begin(), ops.end(), [](const auto &op) { return op.text == "No"; });
    ASSERT_NE(heads, ops.end());
    EXPECT_EQ(Shape(heads - 2, heads), (QStringList{"", ""}));  // two empty rows under the header's rule
    EXPECT_EQ((heads - 3)->width, 4);
    QStringList expected;
    for (int c = 0; c < 6; ++c)
        expected << grid.text(0, c);
    expected << "--";
    EXPECT_EQ(Shape(heads, heads + 7), expected);

    const float columnX[] = {0, 500, 2500, 4000, 5500, 7000, 8500};
    int coloured = 0;
    auto cell = heads + 7;
    for (int r = 1; r < grid.rows; ++r)
        for (int c = 0; c < 6; ++c, ++cell) {
            ASSERT_NE(cell, ops.end());
            EXPECT_EQ(cell->text, grid.text(r, c)) << r << "," << c;
            const float width = columnX[c + 1] - columnX[c];
            const bool left = grid.backColor(r, c) != 0;
            coloured += left;
            EXPECT_FLOAT_EQ(float(cell->points[0].x()), left ? columnX[c] : columnX[c] + (width - 100 * cell->text.size()) / 2)
                << r << "," << c;
        }
    EXPECT_EQ(cell->kind, Kind::EndDoc);
    EXPECT_GT(coloured, 0);
    EXPECT_EQ(surface.of(Kind::NewPage).size(), 0u);

    // On a short page the rows run on over further pages under repeated heads.
    ExpectTableContinues(print(request, 4000), expected.mid(0, 6), grid.rows - 1);
}

TEST_F(TrendReports, AnAlarmTableMarksTheAlarmPointAndRunsOnOverPages) {
    for (int count : {720, 360}) {
        SCOPED_TRACE(count);
        const PrintRequest request = openTrend(2, StoreAlarmTrend(count, "CH4", {150, 20.9, -104, 0}, 0.1, count / 60));
        const RecordingSurface surface = print(request);
        const auto &ops = surface.ops;
        const auto first = std::find_if(ops.begin(), ops.end(), [](const auto &op) { return op.text == "1"; });
        ASSERT_NE(first, ops.end());
        // CH4 above its own full scale but within 2000 prints as a number; the date at the left.
        EXPECT_EQ(Shape(first, first + 6),
                  (QStringList{"1", GeneralDateText(request.AlarmData->DateTimes(0)), "150.0", "20.9", "ALARM", "-----"}));
        EXPECT_EQ(first->points[0].x(), (500 - 100) / 2);
        EXPECT_EQ((first + 1)->points[0].x(), 500);
        const auto alarmRow = std::find_if(ops.begin(), ops.end(), [](const auto &op) { return op.text == "361"; });
        if (count == 720) {
            ASSERT_NE(alarmRow, ops.end());
            ASSERT_EQ((alarmRow + 6)->kind, Kind::Line);
            EXPECT_EQ((alarmRow + 6)->points,
                      (QList<QPointF>{{0, alarmRow->points[0].y() + kRow}, {10000, alarmRow->points[0].y() + kRow}}));
            EXPECT_EQ((alarmRow + 7)->text, "362");
            EXPECT_FLOAT_EQ(float((alarmRow + 7)->points[0].y()), float(alarmRow->points[0].y() + kRow));
        } else {
            EXPECT_EQ(alarmRow, ops.end());
        }
        // Every rule but the alarm point's stands under a head row.
        const auto pages = Pages(surface);
        EXPECT_EQ(surface.of(Kind::Line).size(), 2 + pages.size() + (count == 720 ? 1 : 0));
        ExpectTableContinues(surface, Shape(first - 7, first - 1), count);
    }
}

TEST_F(TrendReports, ATrendWithoutItsRecordFailsBeforePrinting) {
    for (int32_t kind : {1, 2}) {
        PrintRequest request;
        request.DataType = kind;
        EXPECT_THROW(form.PrepareReport(request), VbError) << kind;
        request.PrintType = -1;
        EXPECT_THROW(SetupPrintGraph(*form.zelPrint(), request), VbError) << kind;
    }
}

// ---- the graph loaded for printing ---------------------------------------------------------

TEST_F(TrendReports, ThePrintGraphThinsRunsOfEqualSamplesToTheirEnds) {
    struct Case {
        const char *name;
        std::vector<std::array<double, 4>> samples;
        std::vector<int> placed;
    };
    std::vector<std::array<double, 4>> twoRuns = Samples(100, {1, 20.9, 3, 0.5});
    for (const auto &sample : Samples(100, {2, 20.5, 4, 0.5}))
        twoRuns.push_back(sample);
    std::vector<std::array<double, 4>> oneChange = Samples(9, {1, 20.9, 3, 0.5});
    oneChange[4][3] = 0.7;  // gas 3 alone
    const Case cases[] = {
        {"two runs", twoRuns, {0, 99, 100, 199}},
        {"two samples", Samples(2, {1, 20.9, 3, 0.5}), {0, 1}},
        {"all equal", Samples(50, {1, 20.9, 3, 0.5}), {0, 49}},
        {"one changed sample", oneChange, {0, 3, 4, 5, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PrintRequest request = openTrend(1, StoreInterval(FourGases("CH4"), c.samples), -1);
        uclZelGraph &graph = *form.zelPrint();
        SetupPrintGraph(graph, request);
        ASSERT_EQ(graph.SampleCount(), int(c.placed.size()));
        for (size_t k = 0; k < c.placed.size(); ++k) {
            const int16_t i = int16_t(c.placed[k]);
            EXPECT_EQ(graph.valueX(int(k)), request.IntervalData->DateTimes(i)) << k;
            EXPECT_FLOAT_EQ(graph.valueY(3, int(k)), float(c.samples[size_t(i)][3])) << k;
        }
    }
}

// What each reading is drawn at: rounded to its gas's decimals, above the full scale at the full
// scale (2000 for every gas of a CH4 log), every negative reading as no data.
TEST_F(TrendReports, ThePrintGraphPlotsReadingsWithinTheFullScaleRounded) {
    struct Case {
        const char *first;
        bool converted;
        int16_t gas;
        float reading, plotted;
    };
    const float gap = uclZelGraph::NoDataSample;
    const Case cases[] = {
        {"CH4", false, 2, 20.7f, 21},  {"CH4", false, 1, 20.96f, 21.0f}, {"CH4", false, 1, -1.0f, gap},
        {"CH4", false, 1, -104, gap},  {"CH4", false, 2, 600, 600},      {"O2 ", false, 2, 600, 500},
        {"CH4", false, 0, 2500, 2000}, {"CH4", true, 0, 2500, 100},      {"CH4", true, 0, 150, 7.5f},
        {"CH4", true, 1, 30, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " gas " << c.gas << " " << c.reading << (c.converted ? " converted" : ""));
        const PrintRequest request =
            openTrend(1, StoreInterval(FourGases(c.first), Samples(3, {1, 20.9, 3, 0.5})), -1);
        view->BrowsedInterval().AddValue(c.gas, request.IntervalData->DateTimes(1), c.reading);
        Settings().ShowConverted = c.converted;
        uclZelGraph &graph = *form.zelPrint();
        SetupPrintGraph(graph, request);
        ASSERT_EQ(graph.SampleCount(), 3);
        EXPECT_FLOAT_EQ(graph.valueY(c.gas, 1), c.plotted);
    }
}

TEST_F(TrendReports, ThePrintGraphKeepsEachGasInItsOwnSeries) {
    Settings().ShowConverted = true;  // no effect on the full scales
    sim::LogGasTable gases = FourGases("CH4");
    gases[0] = sim::LogGas{};  // the first gas not in use
    const int32_t seqNo = StoreInterval(gases, Samples(10, {-101, 20.9, 3, 0.5}));
    // A head row without the first gas's name.
    OpenLogDatabase(false).exec("UPDATE Log_Head SET Gas1Name = NULL WHERE SeqNo = ?", {seqNo});
    const PrintRequest request = openTrend(1, seqNo, -1);
    ASSERT_EQ(request.IntervalData->GasListInfo(0, 0).toString(), "");
    uclZelGraph &graph = *form.zelPrint();
    SetupPrintGraph(graph, request);
    EXPECT_EQ(graph.SampleDataCount(), 4);
    const char *names[] = {"", "O2 ", "CO ", "H2S"};
    const char *formats[] = {"#", "##0.0", "##0", "##0.0"};  // no decimals for a gas not in use
    for (int g = 0; g < 4; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(graph.ValueName(g), names[g]);
        EXPECT_EQ(graph.ValueColor(g), Settings().GasGraphColor[g]);
        EXPECT_EQ(graph.SampleVisible(g), g > 0);
        EXPECT_FALSE(graph.EventVisible(g));
        EXPECT_EQ(graph.FormatY(g), formats[g]);
    }
    EXPECT_EQ(graph.model().series[2].FullScale, 500);
    EXPECT_FLOAT_EQ(graph.valueY(1, 0), 20.9f);
    EXPECT_FALSE(graph.CursorVisible());
    EXPECT_TRUE(graph.Font().bold());
    EXPECT_EQ(graph.DrawLineWidth(), 3);
    EXPECT_EQ(graph.ScaleLineWidth(), 2);
    EXPECT_EQ(graph.Zoom(), 1);
    EXPECT_EQ(graph.TitleTop(), "Data Browse (iv01080000) - Interval Trend");
    const auto time = [](int minute) { return MediumDateText(at(2024, 3, 1, 8, minute)) + " " + ClockTimeText(at(2024, 3, 1, 8, minute)); };
    EXPECT_EQ(graph.TitleBottom(), "Sampling Date/Time: " + time(1) + " to " + time(10));
}

TEST_F(TrendReports, AnAlarmTrendsPrintGraphFlagsTheAlarmPoint) {
    for (int count : {720, 361}) {
        SCOPED_TRACE(count);
        const PrintRequest request = openTrend(2, StoreAlarmTrend(count, "CH4", {5, -1, 3, 0}, 0.1, count / 60), -1);
        uclZelGraph &graph = *form.zelPrint();
        SetupPrintGraph(graph, request);
        EXPECT_EQ(graph.SampleCount(), count);
        EXPECT_EQ(graph.EventFlag(1000, 360), count > 361 ? "Alarm" : "");
        EXPECT_EQ(graph.EventVisible(1000), count > 361);
        EXPECT_EQ(graph.model().series[3].FullScale, 2000);  // every gas of a CH4 log
        EXPECT_EQ(graph.valueY(1, 0), uclZelGraph::NoDataSample);
        EXPECT_EQ(graph.valueX(count - 1), request.AlarmData->DateTimes(int16_t(count - 1)));
        EXPECT_TRUE(graph.TitleTop().endsWith(" - Alarm Trend"));
    }
}

// A graph report: the header, then the graph drawn on the page from 2 % to 97 % of the width
// and from 40 % to 85 % of the height, all on one page.
TEST_F(TrendReports, AGraphReportDrawsTheGraphBelowTheHeaderOnOnePage) {
    InstallStoredLogs();
    const PrintRequest request = openTrend(1, fixtureLog(1), -1);
    SetupPrintGraph(*form.zelPrint(), request);
    RecordingSurface surface = print(request);
    EXPECT_TRUE(surface.of(Kind::NewPage).empty());
    EXPECT_EQ(surface.ops.back().kind, Kind::EndDoc);
    EXPECT_TRUE(surface.texts().contains("Gas(FullScale)"));
    EXPECT_FALSE(surface.texts().contains("No"));  // no table
    const auto curves = surface.of(Kind::Polyline);
    ASSERT_FALSE(curves.empty());
    for (const auto &curve : curves)
        for (const QPointF &point : curve.points) {
            EXPECT_GE(point.x(), 200);
            EXPECT_LE(point.x(), 200 + 9500);
            EXPECT_GE(point.y(), 0.4 * 14000);
            EXPECT_LE(point.y(), 0.85 * 14000);
        }
    EXPECT_EQ(curves.front().width, 3);
    EXPECT_EQ(form.zelPrint()->DrawObj(), nullptr);
}

}  // namespace
