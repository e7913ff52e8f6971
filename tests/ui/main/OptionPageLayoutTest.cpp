/*
 * Checks the Option page's computed placements against fixed numbers. OptionPageLayout turns an
 * OptionState into a design-size layout input: the shown frame and any other names are marked
 * visible, and it sets the mode flags, the language, a five-column option grid, a 225 compensation
 * row height and the calibration grid's last place. It then asks ComputePageContent for page 5.
 * Each test compares the places, column widths, redraw set and visibility that come back, so a
 * change in the layout rules shows up as a mismatch here.
 */
#include "LayoutExpect.h"

using namespace layouttest;

namespace {

struct OptionState {
    QString frame{}; // the exchangeable frame shown, empty for none
    bool serviceMode = false;
    bool settingsMode = false;
    QString language = "EN";
    std::set<QString> alsoVisible{};
};

MainLayout OptionPageLayout(const OptionState &state) {
    MainLayoutInput input = DesignLayoutInput({});
    // An empty frame adds no exchangeable frame to the visible set; the "none" case in
    // OnlyTheFirstVisibleExchangeableFrame relies on this.
    if (!state.frame.isEmpty())
        input.visible.insert(state.frame);
    input.visible.insert(state.alsoVisible.begin(), state.alsoVisible.end());
    input.serviceMode = state.serviceMode;
    input.settingsMode = state.settingsMode;
    input.language = state.language;
    // Five columns, matching the five widths SettingsGridByModeAndLanguage expects back for the
    // option grid.
    input.columnCounts["vfgOption"] = 5;
    input.compensRowHeight = 225;
    // The calibration grid as the calibration frame last placed it.
    input.controls["vfgCal"] = {120, 240, 7350, 3467.1};
    return ComputePageContent(input, 5, kDesignPageWidth, kDesignPageHeight);
}

}  // namespace

TEST(OptionPageLayout, DisplayOptionsAndInstrumentFrame) {
    // The frame's 7590 width is split into 4.2 units, so each button is 1807.14 wide. The lefts
    // step by 1927.14 (2930 + 1927.14 = 4857.14), which leaves a 120 gap between buttons.
    const double b = 7590 / 4.2;
    const MainLayout layout = OptionPageLayout({.frame = "fraOption(1)"});
    ExpectPlaces(layout, {
                             {"fraOption(0)", {120, 240, 2690, 4953}},
                             {"fraOptionCenter0", {287.5, 189, 2115, 4575}},
                             {"fraOption(1)", {2930, 240, 7590, 4461}},
                             {"cmdOption(0)", {2930, 4821, b, 372}},
                             {"cmdOption(1)", {4857.14, 4821, b, 372}},
                             {"cmdOption(2)", {6784.29, 4821, b, 372}},
                             {"cmdOption(3)", {8711.43, 4821, b, 372}},
                             {"fraOptionCenter1", {1687.5, 963, 4215, 2535}},
                         });
    // The row ends level with the display-options frame and short of the frame's right edge.
    EXPECT_NEAR(layout.places.at("cmdOption(3)").bottom(), 5193, 1e-9);
    // 8711.43 + 1807.14 = 10518.57, which is 1.43 short of 2930 + 7590 = 10520; the bottom 4821 +
    // 372 = 5193 equals 240 + 4953.
    EXPECT_NEAR(layout.places.at("cmdOption(3)").right(), 10518.57, 0.01);
    // Showing the display-options frame changes no control's visibility.
    EXPECT_TRUE(layout.visibility.empty());
}

TEST(OptionPageLayout, CalibrationFrame) {
    const MainLayout layout = OptionPageLayout({.frame = "fraOption(2)"});
    // The buttons sit 120 below the grid's bottom: 240 + 3467.1 + 120 = 3827.1. The grid keeps the
    // place given in the input.
    ExpectPlaces(layout, {
                             {"fraOption(2)", {2930, 240, 7590, 4953}},
                             {"vfgCal", {120, 240, 7350, 3467.1}},
                             {"cmdCal(0)", {120, 3827.1, 2278.5, 1005.9}},
                             {"cmdCal(1)", {2454.9, 3827.1, 2278.5, 1005.9}},
                             {"cmdCal(2)", {4782.45, 3827.1, 2278.5, 1005.9}},
                         });
    // Only the frame named in the state is laid out; the display-options frame next to it gets no
    // place.
    EXPECT_FALSE(Placed(layout, "fraOption(1)"));
}

TEST(OptionPageLayout, CompensationFrameGridLabelsAndButtons) {
    const MainLayout layout = OptionPageLayout({.frame = "fraOption(3)"});
    // One compensation column is 0.705 × 7350 / 5 = 1036.35, taken through float as the layout
    // does. Two columns give 2072.7, the value checked below.
    const double u2 = 2 * double(float(0.705 * 7350 / 5));
    std::vector<Expected> expected{
        {"fraOption(3)", {2930, 240, 7590, 4953}},
        {"vfgCompens", {120, 240, 7350, 3467.1}},
        {"lblcompens(0)", {2095, 450, u2, 450}},
        {"lblcompens(5)", {2095 + u2, 450, u2, 450}},
        {"cmdCompen", {6735, 3827.1, 735, 1005.9}},
        {"cmdCoefficient(1)", {5220, 3827.1, 1515, 1005.9}},
        {"cmdCoefficient(0)", {3705, 3827.1, 1515, 1005.9}},
    };
    // The header row ends at 450 + 450 = 900, and each later row is the 225 compensRowHeight set
    // by OptionPageLayout.
    const double rowTops[] = {900, 1125, 1350, 1575};
    for (int k = 1; k <= 4; ++k) {
        // Labels 1 to 4 form the left column at 2095, and labels 6 to 9 form the right column one
        // u2 further on.
        expected.push_back({Indexed("lblcompens", k), {2095, rowTops[k - 1], u2, 225}});
        expected.push_back({Indexed("lblcompens", k + 5), {2095 + u2, rowTops[k - 1], u2, 225}});
    }
    ExpectPlaces(layout, expected);
    EXPECT_NEAR(u2, 2072.7, 0.001);
    EXPECT_NEAR(layout.places.at("lblcompens(5)").left, 4167.7, 0.001);
    EXPECT_EQ(Widths(layout, "vfgCompens"), Columns({919, 588, 588, 1036, 1036, 1036, 1036, 1036}));
}

TEST(OptionPageLayout, SettingsGridByModeAndLanguage) {
    // With both modes on, the grid is still placed and redrawn, but no widths come back, so that
    // case expects an empty map.
    struct Case {
        bool service, settings;
        QString language;
        std::map<int, int> widths;
    } cases[] = {
        {true, false, "EN", Columns({1578, 842, 2700, 2700, 100})},
        {false, true, "JP", Columns({1368, 526, 2875, 2875, 100})},
        {true, true, "DE", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        const MainLayout layout = OptionPageLayout(
            {.frame = "fraOption(1)", .serviceMode = c.service, .settingsMode = c.settings, .language = c.language});
        ExpectPlaces(layout, {{"vfgOption", {120, 5313, 10520, 2067}}});
        EXPECT_EQ(Widths(layout, "vfgOption"), c.widths);
        // The calibration grid's columns are set whichever frame is shown and whatever the language.
        EXPECT_EQ(Widths(layout, "vfgCal"), Columns({2205, 735, 2205}));
        EXPECT_EQ(layout.redraw, std::set<QString>{"vfgOption"});
    }

    // With neither mode on, no grid is placed and no widths are set at all, not even the
    // calibration grid's. Nothing is redrawn.
    const MainLayout neither = OptionPageLayout({.frame = "fraOption(1)"});
    EXPECT_FALSE(Placed(neither, "vfgOption"));
    EXPECT_TRUE(neither.columnWidths.empty());
    EXPECT_TRUE(neither.redraw.empty());
}

TEST(OptionPageLayout, OnlyTheFirstVisibleExchangeableFrame) {
    // Frames 1 and 3 are both visible, but only the lower-numbered one is laid out. Frame 3 and
    // its grid get no place.
    const MainLayout two = OptionPageLayout({.frame = "fraOption(1)", .alsoVisible = {"fraOption(3)"}});
    EXPECT_TRUE(Placed(two, "cmdOption(0)"));
    EXPECT_FALSE(Placed(two, "fraOption(3)"));
    EXPECT_FALSE(Placed(two, "vfgCompens"));

    // With no frame shown, frames 1 to 3 stay unplaced. The display-options frame is still placed,
    // and so is the option grid, because service mode is on.
    const MainLayout none = OptionPageLayout({.serviceMode = true});
    for (int frame = 1; frame <= 3; ++frame)
        EXPECT_FALSE(Placed(none, Indexed("fraOption", frame)));
    EXPECT_TRUE(Placed(none, "fraOption(0)"));
    EXPECT_TRUE(Placed(none, "vfgOption"));
}
