// Plot layout, Y auto-scale, transforms and the scales, through the recording surface (100 twips
// per character, 200 per text line unless a case gives its font size another height).
#include "tests/ui/graph/GraphFixture.h"
#include "ui/graph/GraphFormat.h"
#include "ui/graph/GraphLayout.h"
#include "ui/graph/RecordingSurface.h"

#include <gtest/gtest.h>

#include <vector>

using Kind = RecordingSurface::Kind;

namespace {

TEST(GraphLayout, LeftSideTakesHalfTheSeriesHalvesToEven) {
    const int expected[] = {0, 0, 1, 2, 2, 2, 3, 4};
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(LeftSeriesCount(n), expected[n]) << n;
}

TEST(GraphLayout, PlotRectangleLeavesRoomForLabelColumnsAndTitles) {
    GraphModel model;
    RecordingSurface surface(15000, 6000);
    // One series: all labels on the right; no titles.
    graphtest::Load(model, {"A"}, 10);
    LayoutPlotArea(model, surface, true, graphtest::kFrame);
    EXPECT_EQ(model.PlotLeft, 0);
    EXPECT_EQ(model.PlotTop, 120);
    EXPECT_EQ(model.PlotWidth, 15000 - 680);        // "##0.0" is 500 wide, plus 180
    EXPECT_EQ(model.PlotHeight, 6000 - 200 - 200 - 120);
    EXPECT_EQ(model.FormatX, "mm/dd hh:nn:ss");

    // Four series, two titles: two columns each side, two title rows.
    graphtest::Load(model, {"A", "B", "C", "D"}, 10);
    model.TitleTop = "top";
    model.TitleBottom = "bottom";
    LayoutPlotArea(model, surface, true, graphtest::kFrame);
    EXPECT_EQ(model.PlotLeft, 1360);
    EXPECT_EQ(model.PlotTop, 320);
    EXPECT_EQ(model.PlotWidth, 15000 - 2720);
    EXPECT_EQ(model.PlotHeight, 6000 - 200 - 3 * 200 - 120);

    // Another surface: the target rectangle; a zero size is taken from the control.
    model.SetDrawLeft = 1000;
    model.SetDrawTop = 500;
    model.SetDrawWidth = 0;
    model.SetDrawHeight = 4000;
    LayoutPlotArea(model, surface, false, graphtest::kFrame);
    EXPECT_EQ(model.SetDrawWidth, 15000);
    EXPECT_EQ(model.PlotLeft, 1000 + 1360);
    EXPECT_EQ(model.PlotTop, 500 + 320);
    EXPECT_EQ(model.PlotHeight, 4000 - 200 - 600 - 120);

    // Too small a target gives a plot of 1, not 0 or less.
    model.SetDrawWidth = 100;
    model.SetDrawHeight = 100;
    LayoutPlotArea(model, surface, false, graphtest::kFrame);
    EXPECT_EQ(model.PlotWidth, 1);
    EXPECT_EQ(model.PlotHeight, 1);
}

// Each series reserves the width of its own number format; the left side sums the first half.
TEST(GraphLayout, LabelColumnsSumTheWidthsOfTheirOwnFormats) {
    GraphModel model;
    RecordingSurface surface(15000, 6000);
    const QStringList formats{"0", "##0.0", "##0.000", "##0.0000"};  // columns 280, 680, 880, 980
    struct Case {
        int series;
        float left, all;
    };
    for (const Case c : {Case{1, 0, 280}, Case{3, 960, 1840}, Case{4, 960, 2820}}) {
        const QStringList names = QStringList{"A", "B", "C", "D"}.mid(0, c.series);
        graphtest::Load(model, names, 10, formats.mid(0, c.series));
        LayoutPlotArea(model, surface, true, graphtest::kFrame);
        EXPECT_EQ(model.PlotLeft, c.left) << c.series;
        EXPECT_EQ(model.PlotWidth, 15000 - c.all) << c.series;
    }
}

// Both title rows and the top margin take the bottom title's height, measured in the surface's
// font; the top title's is never measured.
TEST(GraphLayout, TitleRowsTakeTheBottomTitlesHeightInTheSurfacesFont) {
    GraphModel model;
    RecordingSurface surface(15000, 6000);
    surface.emptyTextHeight = 0;  // so an empty bottom title tells which title was measured
    surface.lineHeights = {{12, 300}};
    graphtest::Load(model, {"A"}, 10);
    struct Case {
        QString top, bottom;
        double pointSize;
        float plotTop, plotHeight;
    };
    const Case cases[] = {
        {"top", "", 9, 120, 6000 - 200 - 2 * 0 - 120},
        {"", "bottom", 9, 320, 6000 - 200 - 2 * 200 - 120},
        {"top", "bottom", 9, 320, 6000 - 200 - 3 * 200 - 120},
        {"top", "bottom", 12, 420, 6000 - 300 - 3 * 300 - 120},
    };
    for (const Case &c : cases) {
        model.TitleTop = c.top;
        model.TitleBottom = c.bottom;
        surface.font().setPointSizeF(c.pointSize);
        LayoutPlotArea(model, surface, true, graphtest::kFrame);
        EXPECT_EQ(model.PlotTop, c.plotTop) << c.top.toStdString() << "/" << c.bottom.toStdString() << " " << c.pointSize;
        EXPECT_EQ(model.PlotHeight, c.plotHeight) << c.top.toStdString() << "/" << c.bottom.toStdString() << " " << c.pointSize;
    }
}

TEST(GraphLayout, XRangeDefaultsToTheWholeLog) {
    GraphModel model;
    RecordingSurface surface;
    graphtest::Load(model, {"A"}, 600);
    struct Case {
        float minX, maxX, wantMin, wantMax;
    };
    const Case cases[] = {
        {500, 0, 0, 599},     // MaxX 0 shows the whole log
        {300, -5, 300, 599},  // only MaxX is replaced
        {100, 200, 100, 200}, // a valid range stays
        {200, 200, 200, 599},
    };
    for (const Case &c : cases) {
        model.MinX = c.minX;
        model.MaxX = c.maxX;
        LayoutPlotArea(model, surface, true, graphtest::kFrame);
        EXPECT_EQ(model.MinX, c.wantMin);
        EXPECT_EQ(model.MaxX, c.wantMax);
        EXPECT_FLOAT_EQ(model.PosXStp, (c.wantMax - c.wantMin) / 10);
        EXPECT_FLOAT_EQ(model.XScale, model.PlotWidth / (c.wantMax - c.wantMin));
    }
    // Every sample at one second: nothing to scale.
    graphtest::Load(model, {"A"}, 1);
    model.MinX = model.MaxX = 0;
    LayoutPlotArea(model, surface, true, graphtest::kFrame);
    EXPECT_EQ(model.XScale, 0);
    EXPECT_EQ(xData(model, 5000), model.MinX);
}

TEST(GraphLayout, AutoScaleRoundsToTheFullScaleStep) {
    struct Case {
        std::vector<float> values;
        float fullScale, minY, maxY;
    };
    const float noData = GraphModel::NoDataSample;
    const Case cases[] = {
        {{5.3f}, 100, 0, 10}, {{8.3f}, 100, 0, 20}, {{49}, 100, 0, 60}, {{0}, 100, 0, 10},
        {{5.3f}, 5, 0, 7},    {{0.5f}, 5, 0, 2},    {{-3.7f, 4}, 100, -4, 10},
        {{-2.5f, 4}, 100, -2, 10}, {{noData, 4}, 100, 0, 10}, {{noData, noData}, 100, 0, 0},
    };
    for (const Case &c : cases) {
        GraphModel model;
        model.AddSample("A", 0, "##0.0", c.fullScale);
        for (size_t j = 0; j < c.values.size(); ++j)
            model.setValueY(0, int(j), c.values[j]);
        model.setSampleCount(int(c.values.size()));
        model.PlotHeight = 5000;
        AutoScaleY(model);
        EXPECT_EQ(model.MinY(0), c.minY) << c.values[0] << " fs " << c.fullScale;
        EXPECT_EQ(model.MaxY(0), c.maxY) << c.values[0] << " fs " << c.fullScale;
        EXPECT_FLOAT_EQ(model.PosYStp(0), (c.maxY - c.minY) / 10);
        EXPECT_FLOAT_EQ(model.series[0].ScaleY, c.maxY == c.minY ? 0 : 5000 / (c.maxY - c.minY));
    }
}

TEST(GraphLayout, AScaleOnceWorkedOutStaysUntilMaxYIsReset) {
    GraphModel model;
    model.AddSample("A", 0, "##0.0", 100);
    model.setValueY(0, 0, 8.3f);
    model.setSampleCount(1);
    model.setMinY(0, -5);  // replaced while MaxY is 0
    AutoScaleY(model);
    EXPECT_EQ(model.MinY(0), 0);
    EXPECT_EQ(model.MaxY(0), 20);
    model.setValueY(0, 0, 55);
    AutoScaleY(model);
    EXPECT_EQ(model.MaxY(0), 20);
    model.setMaxY(0, 0);
    AutoScaleY(model);
    EXPECT_EQ(model.MaxY(0), 70);
}

TEST(GraphLayout, LabelStrideIsATenthOfThePage) {
    GraphModel model;
    RecordingSurface surface;
    struct Case {
        int samples;
        int16_t zoom;
        int stride;
    };
    for (const Case c : {Case{600, 1, 60}, Case{600, 2, 30}, Case{5, 1, 1}}) {
        graphtest::Load(model, {"A"}, c.samples);
        model.MinX = model.MaxX = 0;
        model.Zoom = c.zoom;
        LayoutPlotArea(model, surface, true, graphtest::kFrame);
        EXPECT_EQ(XLabelStride(model), c.stride) << c.samples << " x" << c.zoom;
    }
}

TEST(GraphLayout, TransformsGoBothWays) {
    GraphModel model;
    RecordingSurface surface;
    graphtest::Load(model, {"A"}, 600);
    model.setValueY(0, 3, 8.3f);
    LayoutPlotArea(model, surface, true, graphtest::kFrame);
    EXPECT_FLOAT_EQ(xPos(model, 0), model.PlotLeft);
    EXPECT_FLOAT_EQ(xPos(model, 599), model.PlotLeft + model.PlotWidth);
    EXPECT_FLOAT_EQ(yPos(model, 0, 0), model.PlotTop + model.PlotHeight);
    EXPECT_FLOAT_EQ(yPos(model, 20, 0), model.PlotTop);
    for (float v : {0.0f, 17.25f, 123.5f, 598.0f})
        EXPECT_NEAR(xData(model, xPos(model, v)), v, 1e-3);
    EXPECT_NEAR(yData(model, yPos(model, 7.5f, 0), 0), 7.5f, 1e-4);
    EXPECT_EQ(testsupport::VbErrorNumber([&] { yPos(model, 1, 2); }), VbError::SubscriptOutOfRange);
    EXPECT_EQ(testsupport::VbErrorNumber([&] { yPos(model, 1, 1); }), 0);  // the spare slot
}

TEST(GraphLayout, BlendColorMixesEachComponent) {
    EXPECT_EQ(BlendColor(RgbValue(255, 255, 255), 0, 0.8f), 0xCCCCCC);
    EXPECT_EQ(BlendColor(RgbValue(255, 0, 0), 0, 0.8f), RgbValue(204, 0, 0));
    EXPECT_EQ(BlendColor(RgbValue(12, 34, 56), RgbValue(12, 34, 56), 0.8f), RgbValue(12, 34, 56));
}

TEST(GraphScales, FrameGridAndXLabelsThatDoNotOverlap) {
    GraphModel model;
    RecordingSurface surface;
    graphtest::Load(model, {"A", "B", "C", "D"}, 600);
    model.ScaleColor = RgbValue(0, 0, 128);
    LayoutPlotArea(model, surface, true, graphtest::kFrame);
    DrawScales(model, surface);
    const float bottom = model.PlotTop + model.PlotHeight;
    const float right = model.PlotLeft + model.PlotWidth;

    const auto boxes = surface.of(Kind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].points[0], QPointF(model.PlotLeft, model.PlotTop));
    EXPECT_EQ(boxes[0].points[1], QPointF(right, bottom));
    EXPECT_EQ(boxes[0].colour, RgbValue(0, 0, 128));

    // Labels are 1400 wide and 60 samples lie 1230 apart: every other one clears its neighbour.
    // (A first label whose left edge would lie left of the surface is left out.)
    std::vector<float> labelCentres;
    for (const auto &op : surface.of(Kind::Text))
        if (op.points[0].y() == bottom + 80)
            labelCentres.push_back(float(op.points[0].x() + op.text.size() * 50));
    ASSERT_EQ(labelCentres.size(), 5u);
    for (int k = 0; k < 5; ++k)
        EXPECT_FLOAT_EQ(labelCentres[k], xPos(model, float(120 * k)));
    const OleDate first = model.xTable[0].Date;
    EXPECT_TRUE(surface.findText(FormatDatePattern(first, "mm/dd hh:nn:ss")));

    int ticks = 0, verticalGrid = 0, horizontalGrid = 0;
    for (const auto &op : surface.of(Kind::Line)) {
        const bool grid = op.style == GraphSurface::LineStyle::DashDotDot;
        const bool vertical = op.points[0].x() == op.points[1].x();
        if (grid) {
            EXPECT_EQ(op.colour, BlendColor(RgbValue(255, 255, 255), RgbValue(0, 0, 128), 0.8f));
        }
        if (vertical)
            ++(grid ? verticalGrid : ticks);
        else if (grid)
            ++horizontalGrid;
    }
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(verticalGrid, 4);  // none on sample 0, which is MinX
    EXPECT_EQ(horizontalGrid, 9);
}

// A label is drawn only when its left edge lies right of the previous label's end plus an eighth
// of that label's half width: labels 1400 wide, 1450 apart leave every other one out; 1500 apart
// all clear. The first label would start left of the surface and is left out in both.
TEST(GraphScales, ALabelClearsThePreviousOneByAnEighthOfItsHalfWidth) {
    GraphModel model;
    for (const auto &[spacing, drawn] : {std::pair{1450.0, 5}, std::pair{1500.0, 9}}) {
        graphtest::Load(model, {"A"}, 600);  // stride 60 over X 0 to 599, one column of 680
        RecordingSurface surface(float(spacing * 599 / 60 + 680), 6000);
        LayoutPlotArea(model, surface, true, {surface.width, 6000});
        DrawScales(model, surface);
        const float bottom = model.PlotTop + model.PlotHeight;
        int labels = 0;
        for (const auto &op : surface.of(Kind::Text))
            labels += op.points[0].y() == bottom + 80;
        EXPECT_EQ(labels, drawn) << spacing;
    }
}

// The titles stand centred on the whole surface, one and a half heights of "8888" above and
// below the plot, in the surface's font.
TEST(GraphScales, TitlesCentreOnTheSurfaceAboveAndBelowThePlot) {
    GraphModel model;
    RecordingSurface surface(15000, 6000);
    surface.lineHeights = {{12, 300}};
    surface.font().setPointSizeF(12);
    graphtest::Load(model, {"A", "B"}, 60);
    model.TitleTop = "top";
    model.TitleBottom = "bottom title";
    model.SetDrawLeft = 1000;  // a target rectangle off the control's picture: still centred on the surface
    model.SetDrawTop = 500;
    model.SetDrawWidth = 9000;
    model.SetDrawHeight = 4000;
    LayoutPlotArea(model, surface, false, graphtest::kFrame);
    DrawScales(model, surface);
    const auto *top = surface.findText("top");
    const auto *bottom = surface.findText("bottom title");
    ASSERT_TRUE(top && bottom);
    EXPECT_EQ(top->points[0], QPointF((15000 - 300) / 2.0, model.PlotTop - 450));
    EXPECT_EQ(bottom->points[0], QPointF((15000 - 1200) / 2.0, model.PlotTop + model.PlotHeight + 450));
    EXPECT_EQ(top->colour, model.ScaleColor);
}

TEST(GraphScales, SeriesColumnsStand530Apart) {
    GraphModel model;
    RecordingSurface surface;
    graphtest::Load(model, {"AA", "BB", "CC"}, 60);
    model.series[1].Color = RgbValue(0, 128, 0);
    model.SetDrawTop = 77;
    LayoutPlotArea(model, surface, true, graphtest::kFrame);
    DrawScales(model, surface);
    const float right = model.PlotLeft + model.PlotWidth;
    // Names right-aligned on 530, 1060 and right of the plot + 530, at SetDrawTop + 2 pixels.
    const auto *a = surface.findText("AA");
    const auto *b = surface.findText("BB");
    const auto *c = surface.findText("CC");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->points[0], QPointF(530 - 200, 77 + 30));
    EXPECT_EQ(b->points[0], QPointF(1060 - 200, 77 + 30));
    EXPECT_EQ(b->colour, RgbValue(0, 128, 0));
    EXPECT_EQ(c->points[0].x(), right + 530 - 200);
    // Eleven labels per series, from MinY to MaxY (0 to 10), centred on their height.
    const QString ten = FormatNumberPattern(10, "##0.0");
    int tens = 0;
    for (const auto &op : surface.of(Kind::Text))
        if (op.text == ten) {
            ++tens;
            EXPECT_FLOAT_EQ(op.points[0].y(), model.PlotTop - 100);
        }
    EXPECT_EQ(tens, 3);

    // A hidden series gets no column and does not move the others.
    surface.ops.clear();
    model.series[0].Visible = false;
    DrawScales(model, surface);
    EXPECT_FALSE(surface.findText("AA"));
    EXPECT_EQ(surface.findText("BB")->points[0], QPointF(530 - 200, 77 + 30));
}

}  // namespace
