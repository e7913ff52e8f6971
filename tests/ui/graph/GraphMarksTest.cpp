// Curves, flags, triangles and the flag search.
#include "tests/ui/graph/GraphFixture.h"
#include "ui/graph/GraphLayout.h"
#include "ui/graph/GraphMarks.h"
#include "ui/graph/PainterSurface.h"
#include "ui/graph/RecordingSurface.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <vector>

using Kind = RecordingSurface::Kind;

namespace {

const float kNoData = GraphModel::NoDataSample;

// The sample indexes of each polyline, found back from the points' X.
std::vector<std::vector<int>> Runs(const GraphModel &model, const RecordingSurface &surface) {
    std::vector<std::vector<int>> runs;
    for (const auto &op : surface.of(Kind::Polyline)) {
        std::vector<int> run;
        for (const QPointF &p : op.points)
            run.push_back(int(std::lround(xData(model, float(p.x())))));
        runs.push_back(run);
    }
    return runs;
}

TEST(GraphCurves, EachRunOfDataIsOnePolylineAndLoneSamplesArePoints) {
    struct Case {
        std::vector<float> values;
        std::vector<std::vector<int>> runs;
    };
    const Case cases[] = {
        {{1, kNoData, 2, 3}, {{0}, {2, 3}}},
        {{kNoData, kNoData, 5}, {{2}}},
        {{1, 2, 3, 4, 5}, {{0, 1, 2, 3, 4}}},
        {{1, -0.0100001f, 2}, {{0, 1, 2}}},  // only the exact marker is no data
        {{kNoData, 4, kNoData, 5, 6}, {{1}, {3, 4}}},
    };
    for (const Case &c : cases) {
        GraphModel model;
        RecordingSurface surface;
        graphtest::Load(model, {"A"}, int(c.values.size()));
        for (size_t j = 0; j < c.values.size(); ++j)
            model.setValueY(0, int(j), c.values[j]);
        LayoutPlotArea(model, surface, true, graphtest::kFrame);
        DrawSeriesCurves(model, surface);
        EXPECT_EQ(Runs(model, surface), c.runs) << c.values.size();
    }
}

TEST(GraphCurves, OnlySegmentsStartingInTheVisibleRangeAreDrawn) {
    GraphModel model;
    RecordingSurface surface;
    graphtest::Load(model, {"A", "B"}, 40);
    model.series[1].Visible = false;
    model.series[0].Color = RgbValue(0, 0, 200);
    model.MinX = 10;
    model.MaxX = 20;
    model.DrawLineWidth = 2;
    LayoutPlotArea(model, surface, true, graphtest::kFrame);
    DrawSeriesCurves(model, surface);
    std::vector<int> expected;
    for (int j = 10; j <= 21; ++j)
        expected.push_back(j);
    // Segments 10-11 to 20-21 start inside [10, 20); segment 9-10 does not.
    const auto runs = Runs(model, surface);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].front(), 10);
    EXPECT_EQ(runs[0].back(), 20);
    const auto op = surface.of(Kind::Polyline)[0];
    EXPECT_EQ(op.colour, RgbValue(0, 0, 200));
    EXPECT_EQ(op.width, 2);

    // A series never set (LastSample 0) draws nothing.
    GraphModel empty;
    RecordingSurface blank;
    empty.AddSample("A");
    empty.xTable[1].X = 1;
    empty.setSampleCount(2);
    LayoutPlotArea(empty, blank, true, graphtest::kFrame);
    DrawSeriesCurves(empty, blank);
    EXPECT_TRUE(blank.of(Kind::Polyline).empty());
}

// Four series with one flag each at sample 30, and a global flag at sample 45.
struct FlagFixture : testing::Test {
    GraphModel model;
    RecordingSurface surface;
    void SetUp() override {
        graphtest::Load(model, {"A", "B", "C", "D"}, 100);
        for (int i = 0; i < 4; ++i) {
            model.series[i].Color = RgbValue(10 * (i + 1), 0, 0);
            model.setEventX(i, 0, model.xTable[30].Date);
            model.setEventFlag(i, 0, QString("F%1").arg(i));
            model.setEventCount(i, 1);
            model.setEventVisible(i, true);
        }
        model.setEventFlag(1000, 45, "G");
        model.GlobalEventVisible = true;
        surface.font().setPointSizeF(9);
        surface.font().setBold(true);
        LayoutPlotArea(model, surface, true, graphtest::kFrame);
    }
};

TEST_F(FlagFixture, SeriesRowsStandNearTheTopAndTheBottom) {
    DrawEventMarks(model, surface);
    const float top = model.PlotTop;
    const float bottom = model.PlotTop + model.PlotHeight;
    const float rows[] = {top + 300, top + 450, bottom - 900, bottom - 1050};
    const float x = xPos(model, 30);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(model.events[i].RowY, rows[i]) << i;
        const auto *text = surface.findText(QString("F%1").arg(i));
        ASSERT_TRUE(text);
        EXPECT_FLOAT_EQ(text->points[0].x(), x - 100);
        EXPECT_FLOAT_EQ(text->points[0].y(), i < 2 ? rows[i] - 240 : rows[i] + 120);
        EXPECT_EQ(text->colour, model.series[i].Color);
        EXPECT_EQ(text->fontSize, 5.5);
        EXPECT_FALSE(text->bold);
    }
    // The global flag points up from 300 above the bottom, its text 180 above the bottom.
    const auto *global = surface.findText("G");
    ASSERT_TRUE(global);
    EXPECT_FLOAT_EQ(global->points[0].y(), bottom - 180);
    EXPECT_EQ(global->colour, RgbValue(1, 0, 0));
    EXPECT_FLOAT_EQ(model.GlobalRowY, bottom - 300);
    const auto triangles = surface.of(Kind::Triangle);
    ASSERT_EQ(triangles.size(), 5u);
    EXPECT_LT(triangles[4].points[0].y(), triangles[4].points[1].y());  // apex above the base
    EXPECT_GT(triangles[0].points[0].y(), triangles[0].points[1].y());  // apex below the base
    EXPECT_TRUE(triangles[0].filled);
    // The font comes back as it was.
    EXPECT_EQ(surface.font().pointSizeF(), 9);
    EXPECT_TRUE(surface.font().bold());
}

TEST_F(FlagFixture, OneSeriesHasItsRowAtTheBottomAndGlobalFlagsEndAt2048) {
    graphtest::Load(model, {"A"}, 3000);
    model.setEventX(0, 0, model.xTable[10].Date);
    model.setEventFlag(0, 0, "F");
    model.setEventCount(0, 1);
    model.setEventVisible(0, true);
    model.setEventFlag(1000, 360, "Alarm");
    model.MinX = model.MaxX = 0;
    LayoutPlotArea(model, surface, true, graphtest::kFrame);
    DrawEventMarks(model, surface);
    const float bottom = model.PlotTop + model.PlotHeight;
    EXPECT_FLOAT_EQ(model.events[0].RowY, bottom - 600);
    const auto *alarm = surface.findText("Alarm");
    ASSERT_TRUE(alarm);
    EXPECT_FLOAT_EQ(alarm->points[0].x(), xPos(model, 360) - 250);
    EXPECT_EQ(surface.texts().size(), 2);
}

TEST(GraphTriangles, RoundedToTheDeviceGridOfTheSurface) {
    GraphModel model;
    RecordingSurface screen;
    DrawEventTriangle(model, screen, 1500, 3000, 0, 50, RgbValue(0, 0, 255));
    const auto down = screen.of(Kind::Triangle).at(0);
    EXPECT_EQ(down.points, (QList<QPointF>{{100, 199}, {97, 193}, {103, 193}}));
    EXPECT_EQ(down.fillColour, RgbValue(0, 0, 255));
    EXPECT_FALSE(screen.fillSolid());

    RecordingSurface printer;
    printer.printer = true;
    printer.unitX = printer.unitY = 1;
    DrawEventTriangle(model, printer, 1500, 3000, 1, 50, 0);
    EXPECT_EQ(printer.of(Kind::Triangle).at(0).points,
              (QList<QPointF>{{1500, 3001}, {1458, 3110}, {1542, 3110}}));
}

// On a painter surface the triangle is placed in twips through the painter's transform, so it
// lands at the same place on a device of any resolution.
TEST(GraphTriangles, OnAPainterDeviceTheyLandInTwips) {
    for (int dpi : {96, 600}) {
        QImage image(dpi * 3, dpi * 3, QImage::Format_RGB32);
        image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setTransform(PainterSurface::TwipsTransform(image));
        PainterSurface surface(painter, 4320, 4320, true);
        GraphModel model;
        DrawEventTriangle(model, surface, 1440, 1440, 0, 200, RgbValue(255, 0, 0));
        painter.end();
        // Apex at one inch, base 440 twips higher and 332 wide.
        const double px = dpi / 1440.0;
        EXPECT_EQ(image.pixelColor(int(1440 * px), int((1440 - 200) * px)), QColor(255, 0, 0)) << dpi;
        EXPECT_EQ(image.pixelColor(int(1440 * px), int((1440 + 100) * px)), QColor(Qt::white)) << dpi;
        EXPECT_EQ(image.pixelColor(int((1440 + 300) * px), int((1440 - 400) * px)), QColor(Qt::white)) << dpi;
    }
}

// A painter surface keeps laid-out texts per font: a text printed again after the font changed,
// and after a measure in the new font, is set in the new font, and texts of the earlier font stay
// as they were.
TEST(PainterSurfaceTexts, EachTextIsSetInTheFontInForce) {
    const auto draw = [](bool measureFirst) {
        QImage image(288, 288, QImage::Format_RGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setTransform(PainterSurface::TwipsTransform(image));
        PainterSurface surface(painter, 4320, 4320, true);
        const auto print = [&](int points, float y) {
            surface.font().setPointSize(points);
            if (measureFirst)
                surface.textWidth(QStringLiteral("Y"));
            surface.setCurrentX(100);
            surface.setCurrentY(y);
            surface.printText(QStringLiteral("XW"));
        };
        print(24, 2000);
        print(9, 100);
        print(24, 3000);
        painter.end();
        return image;
    };
    const QImage measured = draw(true);
    QDir().mkpath(QStringLiteral(TQ_ARTEFACT_DIR));
    measured.save(QStringLiteral(TQ_ARTEFACT_DIR "/painter-surface-fonts.png"));
    EXPECT_EQ(measured, draw(false));
}

struct SearchFixture : testing::Test {
    GraphModel model;
    RecordingSurface surface;
    OleDate date = 1;
    QString name = "unset";

    // Series A and B, 1000 samples; flags at the given X for each series.
    void Flags(const std::vector<std::pair<int, int>> &flags) {
        graphtest::Load(model, {"A", "B"}, 1000);
        std::vector<int> counts(2, 0);
        for (auto [series, x] : flags) {
            const int j = counts[series]++;
            model.setEventX(series, j, model.xTable[x].Date);
            model.setEventFlag(series, j, QString("%1@%2").arg(series).arg(x));
            model.setEventCount(series, counts[series]);
            model.setEventVisible(series, true);
        }
        LayoutPlotArea(model, surface, true, graphtest::kFrame);
        DrawEventMarks(model, surface);
    }
    QString Search(float x, float rowOffset, int rowOf = 0) {
        SearchEvent(model, x, int32_t(std::lround(model.events[rowOf].RowY + rowOffset)), date, name);
        return name;
    }
};

TEST_F(SearchFixture, FindsTheNearestFlagWithinAFortiethOfTheRangeAnd180Twips) {
    Flags({{0, 100}});
    model.MinX = 0;
    model.MaxX = 200;
    EXPECT_EQ(Search(103, 100), "0@100");
    EXPECT_EQ(date, model.xTable[100].Date);
    EXPECT_EQ(Search(103, 200), "");
    EXPECT_EQ(date, kZeroDate);
    EXPECT_EQ(Search(106, 0), "");  // 6 s is not below 200 / 40
    EXPECT_EQ(Search(250, 0), "");  // outside the visible range
}

TEST_F(SearchFixture, AtTheSameXTheNearerRowWins) {
    // Series 0 and 1 both flag sample 500, on rows near the top and the bottom.
    Flags({{0, 500}, {1, 500}});
    for (float distance : {10.3f, 10.6f, 10.0f}) {
        EXPECT_EQ(Search(500 + distance, 10, 0), "0@500") << distance;
        EXPECT_EQ(Search(500 + distance, 10, 1), "1@500") << distance;
    }
}

TEST_F(SearchFixture, OnlyRowsOfTheLastDrawingAreSearched) {
    Flags({{0, 500}, {1, 500}});
    model.setEventVisible(1, false);
    DrawEventMarks(model, surface);
    // Series 1's row is no longer on the picture: its flag is not found there.
    EXPECT_EQ(Search(500, 0, 1), "");
    EXPECT_EQ(Search(500, 0, 0), "0@500");
    // Hidden flags only: nothing to find, even on the old row.
    model.setEventVisible(0, false);
    DrawEventMarks(model, surface);
    EXPECT_EQ(Search(500, 0, 0), "");
}

}  // namespace
