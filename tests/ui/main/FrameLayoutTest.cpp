/*
 * Checks ComputeMainLayout for the whole window: raising an outer size that is below the minimum,
 * placing every page frame and the side column of buttons, and what the minimised, maximised and
 * visible inputs change. Window hands DesignLayoutInput the outer size less the frame as the
 * client size and keeps the outer size in the input.
 */
#include "LayoutExpect.h"

using namespace layouttest;

namespace {

MainLayoutInput Window(double outerWidth, double outerHeight, double frameWidth = 0, double frameHeight = 0) {
    MainLayoutInput input = DesignLayoutInput({outerWidth - frameWidth, outerHeight - frameHeight});
    input.outer = {outerWidth, outerHeight};
    return input;
}

}  // namespace

TEST(FrameLayout, RaisesEachDimensionToTheMinimumOnItsOwn) {
    // An outer width below 12640 or a height below 8250 is raised to that value on its own, and
    // the other dimension is kept. raised is nullopt when both already meet the minimum, 12640 x
    // 8250 itself included.
    struct Case {
        double width, height;
        std::optional<TwipSize> raised;
    } cases[] = {
        {12000, 9000, TwipSize{12640, 9000}},
        {13000, 8000, TwipSize{13000, 8250}},
        {11640, 8250, TwipSize{12640, 8250}},
        {12640, 8250, std::nullopt},
        {15000, 11000, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(ComputeMainLayout(Window(c.width, c.height)).outerSize, c.raised);
    }
}

TEST(FrameLayout, MaximisedWindowBelowTheMinimumKeepsTheScreenSize) {
    MainLayoutInput input = Window(12000, 8000);
    input.maximised = true;
    const MainLayout layout = ComputeMainLayout(input);
    EXPECT_FALSE(layout.outerSize);
    // Not raised, the menu frame is laid out at the 12000 width it was given: 0.88 W - 240.
    EXPECT_DOUBLE_EQ(layout.places.at("fraMenu(0)").width, 0.88 * 12000 - 240);
}

TEST(FrameLayout, RaisedWindowLaysOutTheEnlargedClientArea) {
    // 12000 x 9000 outer with a frame of 120 x 600: the client grows by the 640 the width gains.
    const MainLayout layout = ComputeMainLayout(Window(12000, 9000, 120, 600));
    // The client width 11880 grows by 640 to 12520. The 9000 height already meets 8250, so the
    // client height stays 9000 - 600.
    const double sw = 11880 + 640, sh = 8400;
    // c is the side column width, 0.12 of the client width. Frames end 240 short of the column,
    // and the buttons end 120 from the right edge.
    const double c = 0.12 * sw;
    ExpectPlaces(layout, {{"fraMenu(0)", {0, 120, sw - c - 240, sh - 180}},
                          {"cmdInst(0)", {sw - c - 120, 180, c, (sh - 840) / 6}}});
}

TEST(FrameLayout, PlacesEveryPageFrameAndTheSideColumn) {
    MainLayoutInput input = Window(12500, 7800);
    input.outer = {13000, 8300}; // large enough not to be raised; the client is 12500 x 7800
    const MainLayout layout = ComputeMainLayout(input);
    ASSERT_FALSE(layout.outerSize);
    std::vector<Expected> expected;
    for (int page = 0; page < kPageCount; ++page)
        expected.push_back({Indexed("fraMenu", page), {0, 120, 10760, 7620}});
    // With 12500 wide, c = 1500, the frames are 12500 - 1500 - 240 = 10760 wide and the buttons
    // stand at 10880. Buttons are (7800 - 840) / 6 = 1160 high and 1280 apart, and the last ends
    // 60 above the client bottom.
    const double tops[] = {180, 1460, 2740, 4020, 5300, 6580};
    for (int button = 0; button < kSideButtonCount; ++button)
        expected.push_back({Indexed("cmdInst", button), {10880, tops[button], 1500, 1160}});
    ExpectPlaces(layout, expected);
    EXPECT_DOUBLE_EQ(layout.places.at("cmdInst(5)").bottom(), 7800 - 60);
}

TEST(FrameLayout, MinimisedWindowChangesNothing) {
    MainLayoutInput input = Window(9000, 6000);
    input.minimised = true;
    // Even a visible page is ignored while minimised: laidOut is false and no map is filled.
    input.visible = {"fraMenu(0)"};
    const MainLayout layout = ComputeMainLayout(input);
    EXPECT_FALSE(layout.laidOut);
    EXPECT_FALSE(layout.outerSize);
    EXPECT_TRUE(layout.places.empty());
    EXPECT_TRUE(layout.visibility.empty());
}

TEST(FrameLayout, OnlyTheFirstVisiblePageIsLaidOut) {
    MainLayoutInput input = Window(14000, 9000);
    // Only fraMenu(2), the first of the visible pages, gets its content placed. So tvwLog is
    // placed, but neither fraOption(0) nor page 0's fraDown(0) is.
    input.visible = {"fraMenu(2)", "fraMenu(5)", "fraOption(1)"};
    const MainLayout layout = ComputeMainLayout(input);
    EXPECT_TRUE(Placed(layout, "tvwLog"));
    EXPECT_FALSE(Placed(layout, "fraOption(0)"));
    EXPECT_FALSE(Placed(layout, "fraDown(0)"));

    input.visible = {};
    const MainLayout none = ComputeMainLayout(input);
    // With no visible page only the page frames and side buttons are placed, and no visibility or
    // column widths are produced.
    EXPECT_EQ(none.places.size(), size_t(kPageCount + kSideButtonCount));
    EXPECT_TRUE(none.visibility.empty());
    EXPECT_TRUE(none.columnWidths.empty());
}
