// The page frame on a recording surface (100 twips per character, 200 per line): where cells,
// header and rules land, and when pages break.
#include "core/Messages.h"
#include "core/OleDate.h"
#include "core/TextForms.h"
#include "support/TestSupport.h"
#include "ui/graph/RecordingSurface.h"
#include "ui/print/ReportPage.h"

#include <gtest/gtest.h>

using Kind = RecordingSurface::Kind;

namespace {

// Every test here uses a surface of 15000 by 6000 twips and a page for the last calibration
// report, with English texts and a clock fixed at 2024-05-06 07:08:09, so the header's date is
// known.
class PageFrame : public testing::Test {
protected:
    void SetUp() override {
        SelectMessageLanguage(MessageLanguage::English);
        SetOleClock([] { return testsupport::at(2024, 5, 6, 7, 8, 9); });
    }
    void TearDown() override { SelectMessageLanguage(std::nullopt); }

    RecordingSurface surface{15000, 6000};
    ReportPage page{surface, LastCalibrationReport};
};

TEST_F(PageFrame, CellsSitInTheirColumnsByAlignmentCode) {
    // Column 0 spans 1000 to 3000, which is 2000 twips.
    page.ColumnX[0] = 1000;
    page.ColumnX[1] = 3000;
    // At 100 twips per character, "ABC" is 300 wide and centres at 1850. CellAt80 puts the text's
    // end at 80 % of the column, 1000 + 1600, so "12.5" starts at 2200. A number padded with
    // spaces ends there too, while "ALARM" under the same code is centred. CellDashOrNumberCentred
    // centres dashes and numbers but leaves other text at the left edge.
    const struct { int32_t code; const char *text; float x; } cases[] = {
        {CellLeft, "12.5", 1000},
        {CellCentred, "ABC", 1000 + (2000 - 300) / 2.0f},
        {CellAt80, "12.5", 1000 + 1600 - 400},  // ends 1600 right of the column's left edge
        {CellNumberAt80, " 7 ", 1000 + 1600 - 300},
        {CellNumberAt80, "ALARM", 1000 + (2000 - 500) / 2.0f},
        {CellDashOrNumberCentred, "-----", 1000 + (2000 - 500) / 2.0f},
        {CellDashOrNumberCentred, "-3", 1000 + (2000 - 200) / 2.0f},
        {CellDashOrNumberCentred, "ALARM", 1000},
    };
    for (const auto &c : cases) {
        surface.ops.clear();
        surface.setCurrentY(500);
        page.ColumnAlign[0] = c.code;
        page.PrintTableRow({QString::fromLatin1(c.text)});
        ASSERT_EQ(surface.ops.size(), 1u);
        EXPECT_EQ(surface.ops[0].points[0], QPointF(c.x, 500)) << c.code << " " << c.text;
        // Every row moves the pen down 1.1 lines: 220 twips.
        EXPECT_FLOAT_EQ(surface.currentY(), 500 + 1.1f * 200);
    }
}

TEST_F(PageFrame, TheHeaderTitlesThePageAndDatesItAtTheRightEdge) {
    page.PrintPageHeader();
    const auto texts = surface.of(Kind::Text);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "Data Sample");
    // The title is printed in two parts; the suffix starts 11 characters after "Data Sample", 1110
    // twips to the right.
    EXPECT_EQ(texts[0].points[0], QPointF(10, 10));
    EXPECT_EQ(texts[1].text, " (Last Calibration)");
    EXPECT_EQ(texts[1].points[0], QPointF(10 + 11 * 100, 10));
    for (int i : {0, 1}) {
        EXPECT_EQ(texts[i].fontSize, 12);
        EXPECT_TRUE(texts[i].bold);
    }
    const QString date = GeneralDateText(testsupport::at(2024, 5, 6, 7, 8, 9));
    EXPECT_EQ(texts[2].text, date);
    EXPECT_EQ(texts[2].fontSize, 9);
    // The date is right-aligned to 300 twips before the page's right edge, so it ends at 14700.
    EXPECT_FLOAT_EQ(texts[2].points[0].x() + 100 * date.size(), 15000 - 300);
    EXPECT_EQ(texts[2].points[0].y(), 10);
    // The header leaves the font at 9 points, not bold, and the pen one line lower, at 210.
    EXPECT_FALSE(surface.font().bold());
    EXPECT_EQ(surface.font().pointSize(), 9);
    EXPECT_EQ(surface.currentY(), 10 + 200);
    EXPECT_EQ(texts[0].colour, 0);
}

TEST_F(PageFrame, RulesCrossThePageBelowThePen) {
    surface.setCurrentY(1000);
    // Each rule is drawn 30 twips below the pen and moves the pen there, so the second lands at
    // 1060; after the thick rule the pen width goes back to 1, and X ends at the page's right
    // edge.
    page.Rule();
    page.Rule(4);
    const auto lines = surface.of(Kind::Line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points, (QList<QPointF>{{0, 1030}, {15000, 1030}}));
    EXPECT_EQ(lines[0].width, 1);
    EXPECT_EQ(lines[1].points, (QList<QPointF>{{0, 1060}, {15000, 1060}}));
    EXPECT_EQ(lines[1].width, 4);
    EXPECT_EQ(surface.drawWidth(), 1);
    EXPECT_EQ(surface.currentX(), 15000);
    EXPECT_EQ(surface.currentY(), 1060);
}

TEST_F(PageFrame, APageBreaksOnlyPastNinetyFivePercentAndWhileRowsFollow) {
    // The limit is 95 % of the 6000-twip height, that is 5700; with no rows following, no break
    // happens even at 5900.
    const struct { float y; bool follow, breaks; } cases[] = {
        {5700, true, false},  // exactly 95 %: no break
        {5701, true, true},
        {5900, false, false},  // the last row may stand low
    };
    for (const auto &c : cases) {
        surface.ops.clear();
        surface.setCurrentY(c.y);
        EXPECT_EQ(page.BreakPage(c.follow), c.breaks) << c.y;
        EXPECT_EQ(surface.of(Kind::NewPage).size(), c.breaks ? 1u : 0u);
        if (c.breaks) {
            EXPECT_EQ(surface.ops[0].kind, Kind::NewPage);
            EXPECT_EQ(surface.texts().first(), "Data Sample");
            // A new page reprints the header before anything else.
            EXPECT_EQ(surface.currentY(), 0.1f * 15000);  // a new page starts a tenth of the page width down
        }
    }
}

TEST(ReportKinds, TitlesAndOrientation) {
    // Only kind 4 prints in landscape; kind 0 has no suffix.
    const struct { int32_t kind; const char *suffix; bool landscape; } kinds[] = {
        {1, " (Interval Trend)", false}, {2, " (Alarm Trend)", false}, {3, " (Calibration History)", false},
        {4, " (Last Calibration)", true}, {5, " (Alarm Event)", false},  {6, " (Trouble Event)", false},
        {7, " (Power Event)", false},     {0, "", false},
    };
    for (const auto &k : kinds) {
        EXPECT_EQ(ReportTitleSuffix(k.kind), QString::fromLatin1(k.suffix)) << k.kind;
        EXPECT_EQ(ReportIsLandscape(k.kind), k.landscape) << k.kind;
    }
}

}  // namespace
