/*
 * Checks the places, visibility and grid column widths that ComputePageContent gives page 0 and
 * page 1 in a frame of the design size. Each layout starts from DesignLayoutInput with an empty
 * size. One helper varies service mode and page height, the other the language and the alarm-point
 * grid's column count. Each test compares the result with fixed twip values.
 */
#include "LayoutExpect.h"

using namespace layouttest;

namespace {

// The height is a parameter so a test can set the command frame's height, which is the page height
// less 1092 above and 120 below.
MainLayout DownloadPageLayout(bool serviceMode, double h = kDesignPageHeight) {
    MainLayoutInput input = DesignLayoutInput({});
    input.serviceMode = serviceMode;
    return ComputePageContent(input, 0, kDesignPageWidth, h);
}

// Page 1 always gets a five-column summary grid. The alarm-point grid defaults to four columns,
// the count whose widths ColumnWidths checks for each language.
MainLayout InstrumentPageLayout(const QString &language, int sensorColumns = 4) {
    MainLayoutInput input = DesignLayoutInput({});
    input.language = language;
    input.columnCounts["vfgInst"] = 5;
    input.columnCounts["vfgInstSensor"] = sensorColumns;
    return ComputePageContent(input, 1, kDesignPageWidth, kDesignPageHeight);
}

}  // namespace

// Status icons stand every 1614 twips from 120, each label 260 to the right of its icon: 380 - 120
// = 1874 - 1614 = 260.
TEST(DownloadPageLayout, PlacesStatusLogAndRightColumn) {
    const MainLayout layout = DownloadPageLayout(false);
    ExpectPlaces(layout, {
                             {"fraDown(0)", {120, 240, 6456, 612}},
                             {"shpStatus(0)", {120, 240, 200, 200}},
                             {"shpStatus(1)", {1614, 240, 200, 200}},
                             {"shpStatus(2)", {3228, 240, 200, 200}},
                             {"shpStatus(3)", {4842, 240, 200, 200}},
                             {"lblStatus(0)", {380, 240, 1092, 252}},
                             {"lblStatus(1)", {1874, 240, 852, 252}},
                             {"lblStatus(8)", {3488, 240, 852, 252}},
                             {"lblStatus(9)", {5102, 240, 852, 252}},
                             {"lblTitle(0)", {120, 912, 900, 225}},
                             {"rtbLog", {120, 1257, 6456, 4191}},
                             // The left column ends at H - 120.
                             {"fraDown(3)", {120, 5568, 6456, kDesignPageHeight - 120 - 5568}},
                             // The right column ends at W - 60.
                             {"fraDown(1)", {6636, 240, 4064, 852}},
                             {"chkAutoLoad(0)", {120, 240, 3824, 170.4}},
                             {"chkAutoLoad(1)", {120, 470.4, 3824, 170.4}},
                             {"fraDown(2)", {6636, 1092, 4064, kDesignPageHeight - 1092 - 120}},
                         });
}

TEST(DownloadPageLayout, CommandRowsFollowServiceMode) {
    // A command frame 6327 high: the page is 1092 + 6327 + 120 high.
    const double h = 1092 + 6327 + 120;
    const MainLayout service = DownloadPageLayout(true, h);
    ASSERT_NEAR(service.places.at("fraDown(2)").height, 6327, 1e-9);
    // Row k stands at 240 + k * (477 + 120), so row 9 is at 5613, the top cmdDown(10) is expected
    // at.
    const double sh = 477;
    std::vector<Expected> rows;
    for (int k = 0; k <= 9; ++k)
        rows.push_back({Indexed("cmdDown", k), {120, 240 + k * (sh + 120), 3824, sh}});
    rows.push_back({"cmdDown(10)", {120, 5613, 3824, sh}}); // the slot of the hidden 9
    ExpectPlaces(service, rows);
    EXPECT_EQ(service.visibility, (std::map<QString, bool>{
                                      {"cmdDown(6)", true}, {"cmdDown(10)", true}, {"picOptionToTavrell", true}}));

    const MainLayout plain = DownloadPageLayout(false, h);
    // Without service mode eight buttons of 603 fill consecutive rows in the order of order[],
    // skipping 6. That puts cmdDown(8) on row 7: 240 + 7 * 723 = 5301.
    const double ph = 603;
    const int order[] = {0, 1, 2, 3, 4, 5, 7, 8};
    rows.clear();
    for (int row = 0; row < 8; ++row)
        rows.push_back({Indexed("cmdDown", order[row]), {120, 240 + row * (ph + 120), 3824, ph}});
    ExpectPlaces(plain, rows);
    EXPECT_NEAR(plain.places.at("cmdDown(8)").top, 5301, 1e-9);
    // Hidden buttons are absent from places altogether, not just marked invisible.
    for (const char *hidden : {"cmdDown(6)", "cmdDown(9)", "cmdDown(10)"})
        EXPECT_FALSE(Placed(plain, hidden)) << hidden;
    EXPECT_EQ(plain.visibility, (std::map<QString, bool>{{"cmdDown(6)", false},
                                                         {"cmdDown(9)", false},
                                                         {"cmdDown(10)", false},
                                                         {"picOptionToTavrell", false}}));
}

TEST(DownloadPageLayout, IdentityPanelAndSuffixBoxFollowServiceMode) {
    // Status box 6456 x 1932: without service mode the panel is centred and the suffix box
    // neither moved nor shown; with it the panel stands 240 higher with the box right under it.
    const double b = 6456, g = kDesignPageHeight - 120 - 5568;
    const MainLayout plain = DownloadPageLayout(false);
    ExpectPlaces(plain, {{"fraDown3Ceneter", {b / 2 - 5055 / 2.0, g / 2 - 1095 / 2.0, 5055, 1095}}});
    EXPECT_FALSE(Placed(plain, "picOptionToTavrell"));

    const MainLayout service = DownloadPageLayout(true);
    // Service mode lifts the panel 240 and puts the 615-high suffix box flush under it, at the
    // same left.
    const double top = g / 2 - 1095 / 2.0 - 240;
    ExpectPlaces(service, {{"fraDown3Ceneter", {b / 2 - 5055 / 2.0, top, 5055, 1095}},
                           {"picOptionToTavrell", {b / 2 - 5055 / 2.0, top + 1095, 5055, 615}}});
}

// fraInstCeneter is centred in fraInst, (2690 - 2415) / 2 = 137.5 and (3429 - 3015) / 2 = 207, so
// its coordinates are relative to that frame. vfgInst starts 120 right of fraInst: 120 + 2690 +
// 120 = 2930.
TEST(InstrumentPageLayout, PlacesFrameAndGrids) {
    ExpectPlaces(InstrumentPageLayout("EN"), {
                                           {"fraInst", {120, 240, 2690, 3429}},
                                           {"fraInstCeneter", {137.5, 207, 2415, 3015}},
                                           {"vfgInst", {2930, 360, 7710, 3309}},
                                           {"vfgInstSensor", {120, 3789, 10520, 3591}},
                                       });
}

// Of S = 10520, column 0 is 0.25 S = 2630 and column 1 is 0.08 S = 842 in English or 0.05 S = 526
// otherwise. A single middle column is 0.67 S / 2 = 3524 in English; otherwise it gains half the
// 316 column 1 gives up, giving 3682.
TEST(InstrumentPageLayout, ColumnWidths) {
    // Alarm-point grid 10520 wide: English, and every other language text alike.
    EXPECT_EQ(Widths(InstrumentPageLayout("EN"), "vfgInstSensor"), Columns({2630, 842, 3524, 100}));
    for (const char *other : {"JP", "DE", ""})
        EXPECT_EQ(Widths(InstrumentPageLayout(other), "vfgInstSensor"), Columns({2630, 526, 3682, 100})) << other;
    // Five columns: two middle ones of 0.67 S / 3 each.
    EXPECT_EQ(Widths(InstrumentPageLayout("EN", 5), "vfgInstSensor"), Columns({2630, 842, 2349, 2349, 100}));
    // Three columns: no middle column, the last one right after column 1.
    EXPECT_EQ(Widths(InstrumentPageLayout("EN", 3), "vfgInstSensor"), Columns({2630, 842, 100}));
    // Summary grid: columns 0 to 3 set, column 4 left to stretch.
    EXPECT_EQ(Widths(InstrumentPageLayout("EN"), "vfgInst"), Columns({1465, 1928, 1439, 1439}));
}

// Solving 0.75 w - 360 = 7800 gives w = 10880. At the design width the same rule gives 0.75 *
// 10760 - 360 = 7710.
TEST(InstrumentPageLayout, SummaryGridColumnsOfAWiderGrid) {
    // A summary grid 7800 wide: the page gives vfgInst W - right(fraInst) - 240 = 0.75 W - 360.
    MainLayoutInput input = DesignLayoutInput({});
    input.columnCounts["vfgInst"] = 5;
    const double w = (7800 + 360) / 0.75;
    const MainLayout layout = ComputePageContent(input, 1, w, kDesignPageHeight);
    ASSERT_NEAR(layout.places.at("vfgInst").width, 7800, 1e-9);
    // The widths are 0.19, 0.25 and twice 0.56 / 3 of 7800. At 7710 the same shares give 1465,
    // 1928 (from 1927.5) and 1439.
    EXPECT_EQ(Widths(layout, "vfgInst"), Columns({1482, 1950, 1456, 1456}));
}
