/*
 * Checks the twip rectangles, grid column widths and visibility that ComputePageContent gives
 * pages 2, 3 and 4 of the main window. Page starts from the design layout input and replaces its
 * language, visible and checked sets with those of a PageState, then overrides column counts grid
 * by grid. Every case uses a 10400 x 7600 twip page area unless the state changes the width.
 * Helpers from LayoutExpect compare the places and widths.
 */
#include "LayoutExpect.h"

using namespace layouttest;

namespace {

// The page area in twips handed to ComputePageContent in every case.
constexpr double kPageWidth = 10400, kPageHeight = 7600;

// By default the state is English, with nothing visible or checked and no column counts
// overridden.
struct PageState {
    QString language = "EN";
    std::set<QString> visible{};
    std::set<QString> checked{};
    std::map<QString, int> columns{};
    double width = kPageWidth;
};

// The visible and checked sets replace the design's outright, so a default state has every
// optional control unshown and no option chosen. Column counts are only overridden for the grids
// named.
MainLayout Page(int page, const PageState &state) {
    MainLayoutInput input = DesignLayoutInput({});
    input.language = state.language;
    input.visible = state.visible;
    input.checked = state.checked;
    for (const auto &[grid, count] : state.columns)
        input.columnCounts[grid] = count;
    return ComputePageContent(input, page, state.width, kPageHeight);
}

}  // namespace

// The tree and the summary list share the left column, which is 3640 wide at x 120. The list and
// the grid share the right column at x 3880, one 3192 high above the other.
TEST(DataPageLayout, PlacesTreeListSummaryAndDetail) {
    ExpectPlaces(Page(2, {}), {
                                  {"tvwLog", {120, 240, 3640, 5700}},
                                  {"fraLog", {120, 5940, 3640, 1540}},
                                  {"fraLogCenter", {492.5, 282.5, 2655, 975}},
                                  {"lvwLog", {3880, 240, 6400, 3192}},
                                  {"vfgLog", {3880, 3552, 6400, 3192}},
                                  {"cmdDetail", {5476, 6984, 3072, 376}},
                              });
}

// The vfgLog widths depend on the column count and the language. English gives column 0 more width
// than the rest, while Japanese and German split it evenly. Each case lists one width fewer than
// its column count, and counts of 1 or 6 give no widths at all.
TEST(DataPageLayout, SummaryColumnsByCountAndLanguage) {
    struct Case {
        int columns;
        QString language;
        std::map<int, int> widths;
    } cases[] = {
        {5, "EN", Columns({1600, 1120, 1120, 1120})},
        {5, "JP", Columns({1280, 1280, 1280, 1280})},
        {5, "DE", Columns({1280, 1280, 1280, 1280})},
        {4, "EN", Columns({1920, 1493, 1493})},
        {3, "JP", Columns({1920, 2240})},
        {2, "EN", Columns({1920})},
        {1, "EN", {}},
        {6, "EN", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " " << c.language.toStdString());
        EXPECT_EQ(Widths(Page(2, {.language = c.language, .columns = {{"vfgLog", c.columns}}}), "vfgLog"), c.widths);
    }
}

TEST(DataPageLayout, ColumnWidthsRoundHalfToEven) {
    // A summary grid 6634 wide (lvwLog takes 0.65 W - 360): 0.25 x 6634 = 1658.5 gives 1658.
    const MainLayout layout = Page(2, {.columns = {{"vfgLog", 5}}, .width = (6634 + 360) / 0.65});
    ASSERT_NEAR(layout.places.at("vfgLog").width, 6634, 1e-9);
    EXPECT_EQ(Widths(layout, "vfgLog").at(0), 1658);
}

// Without the summary, vfgBrowse runs from 612 for 6868. With it, the summary takes 2280 and the
// browse grid starts at 612 + 2280 + 120 = 3012. Either way the graph is 680 shorter than the
// grid, and the two check-box rows stay at 6920 and 7172.
TEST(LogBrowsePageLayout, ViewsWithAndWithoutSummary) {
    const MainLayout hidden = Page(3, {.checked = {"optBrowse(0)"}});
    ExpectPlaces(hidden, {
                             {"optBrowse(0)", {120, 240, 855, 252}},
                             {"optBrowse(1)", {1095, 240, 855, 252}},
                             {"chkEvent", {2070, 240, 1215, 252}},
                             {"chkOutline", {3405, 240, 975, 252}},
                             {"vfgBrowse", {120, 612, 10160, 6868}},
                             {"zelGraph", {120, 612, 10160, 6188}},
                             {"chkBrowse(0)", {120, 6920, 1800, 252}},
                             {"chkBrowse(1)", {2600, 6920, 1575, 252}},
                             {"chkBrowse(2)", {5200, 6920, 1575, 252}},
                             {"chkBrowse(3)", {7800, 6920, 1575, 252}},
                             {"lblTitle(1)", {120, 7172, 900, 225}},
                             {"cmbBrowse", {1260, 7172, 1452, 345}},
                             {"chkBrowse(4)", {2600, 7172, 1092, 252}},
                             {"chkBrowse(5)", {5200, 7172, 1092, 252}},
                             {"chkBrowse(6)", {7800, 7172, 1092, 252}},
                         });
    // A grid that is not visible gets no place at all.
    EXPECT_FALSE(Placed(hidden, "vfgSummary"));

    const MainLayout shown = Page(3, {.visible = {"vfgSummary"}, .checked = {"optBrowse(1)"}});
    ExpectPlaces(shown, {
                            {"vfgSummary", {120, 612, 10160, 2280}},
                            {"vfgBrowse", {120, 3012, 10160, 4468}},
                            {"zelGraph", {120, 3012, 10160, 3788}},
                            {"chkBrowse(0)", {120, 6920, 1800, 252}},
                            {"lblTitle(1)", {120, 7172, 900, 225}},
                        });
}

// cmdBrowse(4) ends at 9060.8 + 1219.2 = 10280, which is 120 in from the right edge. A 240 gap
// separates it from cmdBrowse(3), and the other four abut; for example, 7601.6 - 1219.2 = 6382.4.
TEST(LogBrowsePageLayout, CommandButtonsRightAligned) {
    const double b = 1219.2;
    ExpectPlaces(Page(3, {}), {
                                  {"cmdBrowse(4)", {9060.8, 240, b, 252}},
                                  {"cmdBrowse(3)", {7601.6, 240, b, 252}},
                                  {"cmdBrowse(2)", {6382.4, 240, b, 252}},
                                  {"cmdBrowse(1)", {5163.2, 240, b, 252}},
                                  {"cmdBrowse(0)", {3944.0, 240, b, 252}},
                              });
}

// The table view shows the grid and the event box and hides the graph controls and all seven gas
// boxes.
TEST(LogBrowsePageLayout, VisibilityFollowsTheChosenView) {
    std::map<QString, bool> table{{"vfgBrowse", true}, {"zelGraph", false}, {"lblTitle(1)", false},
                                  {"cmbBrowse", false}, {"chkEvent", true}};
    for (int box = 0; box < 7; ++box)
        table[Indexed("chkBrowse", box)] = false;
    EXPECT_EQ(Page(3, {.checked = {"optBrowse(0)"}}).visibility, table);

    // The gas boxes keep what the graph set-up gave them.
    const std::map<QString, bool> graph{{"vfgBrowse", false}, {"zelGraph", true}, {"lblTitle(1)", true},
                                        {"cmbBrowse", true}, {"chkEvent", false}};
    // With the graph view, the map holds no chkBrowse entries at all, so the layout leaves those
    // boxes alone.
    EXPECT_EQ(Page(3, {.checked = {"optBrowse(1)"}}).visibility, graph);

    // With no view checked, everything in the table-view map is hidden.
    std::map<QString, bool> neither = table;
    neither["vfgBrowse"] = neither["chkEvent"] = false;
    EXPECT_EQ(Page(3, {}).visibility, neither);
}

// vfgBrowse gets widths for 2, 4, 6 and 10 columns and none for 9 or 11. Each list is again one
// shorter than the column count.
TEST(LogBrowsePageLayout, TableAndSummaryColumns) {
    struct Case {
        int columns;
        std::map<int, int> widths;
    } cases[] = {
        {6, Columns({1016, 1930, 1803, 1803, 1803})},
        {9, {}},
        {10, Columns({711, 1930, 813, 1422, 1422, 1422, 1422, 1422, 1422, 1422})},
        {2, Columns({2946})},
        {4, Columns({1016, 3048, 2845})},
        {11, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.columns);
        EXPECT_EQ(Widths(Page(3, {.columns = {{"vfgBrowse", c.columns}}}), "vfgBrowse"), c.widths);
    }

    // The summary grid gets widths only when it is visible; with 5 columns hidden, the result is
    // empty.
    const MainLayout shown = Page(3, {.visible = {"vfgSummary"}, .columns = {{"vfgSummary", 5}}});
    EXPECT_EQ(Widths(shown, "vfgSummary"), Columns({2946, 1803, 1803, 1803}));
    const MainLayout two = Page(3, {.visible = {"vfgSummary"}, .columns = {{"vfgSummary", 2}}});
    EXPECT_EQ(Widths(two, "vfgSummary"), Columns({2946}));
    EXPECT_TRUE(Widths(Page(3, {.columns = {{"vfgSummary", 5}}}), "vfgSummary").empty());
}

// cmdLastCal ends at 8880.24 + 1459.76 = 10340, the right edge of vfgHistory (60 + 10280).
TEST(HistoryPageLayout, PlacesOptionsGridAndPrintButton) {
    ExpectPlaces(Page(4, {}), {
                                  {"optHistory(0)", {60, 240, 2600, 252}},
                                  {"optHistory(1)", {2780, 240, 2600, 252}},
                                  {"optHistory(2)", {5500, 240, 2600, 252}},
                                  {"vfgHistory", {60, 552, 10280, 6988}},
                                  {"cmdLastCal", {8880.24, 240, 1459.76, 252}},
                              });
}

// Options 0 and 1 share the 12-column layout and option 2 uses its own 8-column one. With no
// option checked there are no widths, but the print button is still placed.
TEST(HistoryPageLayout, ColumnsBySelectedLayout) {
    const std::map<int, int> calibrationDate =
        Columns({514, 1234, 1131, 1131, 1336, 1336, 1336, 1336, 1336, 1336, 1028});
    for (const char *option : {"optHistory(0)", "optHistory(1)"})
        EXPECT_EQ(Widths(Page(4, {.checked = {option}, .columns = {{"vfgHistory", 12}}}), "vfgHistory"),
                  calibrationDate)
            << option;
    EXPECT_EQ(Widths(Page(4, {.checked = {"optHistory(2)"}, .columns = {{"vfgHistory", 8}}}), "vfgHistory"),
              Columns({514, 1234, 1131, 1131, 1336, 1028, 1028, 1028}));
    const MainLayout none = Page(4, {.columns = {{"vfgHistory", 12}}});
    EXPECT_TRUE(Widths(none, "vfgHistory").empty());
    EXPECT_TRUE(Placed(none, "cmdLastCal"));
}
