/*
 * Checks twips-to-pixel conversion at 15 twips per pixel (PixelsToTwipsF(2.5) gives 37.5), with
 * halves going to the even pixel. It also checks that rectangles and widget geometry round each
 * edge on its own.
 */
#include "platform/Twips.h"

#include <QWidget>
#include <gtest/gtest.h>

TEST(Twips, FractionsBecomeTheNearestPixelHalvesToEven) {
    const struct { double twips; int pixels; } cases[] = {
        {0, 0}, {3467.1, 231}, {22.5, 2}, {37.5, 2}, {52.5, 4}, {7.4, 0}, {-22.5, -2}, {1459.76, 97},
    };
    for (const auto &c : cases) EXPECT_EQ(TwipsToPixels(c.twips), c.pixels) << c.twips;
    EXPECT_EQ(TwipsToPixels(841), 56);  // whole twips too
    EXPECT_DOUBLE_EQ(PixelsToTwipsF(2.5), 37.5);
}

TEST(Twips, RectanglesLaidEdgeToEdgeStayEdgeToEdge) {
    // Three buttons 2278.5 wide side by side from 120: every edge is rounded on its own.
    const QRect a = TwipsRectToPixels(120, 3827.1, 2278.5, 1005.9);
    const QRect b = TwipsRectToPixels(120 + 2278.5, 3827.1, 2278.5, 1005.9);
    const QRect c = TwipsRectToPixels(120 + 2 * 2278.5, 3827.1, 2278.5, 1005.9);
    EXPECT_EQ(a.right() + 1, b.left());
    EXPECT_EQ(b.right() + 1, c.left());
    // Left 120/15 = 8 and right 2398.5/15 ≈ 159.9 → 160 give width 152; top 255.14 → 255 and
    // bottom 4833/15 = 322.2 → 322 give height 67.
    EXPECT_EQ(a, QRect(8, 255, 152, 67));
    EXPECT_EQ(TwipsRectToPixels(112.5, 0, 22.5, 15), QRect(8, 0, 1, 1));  // edges 7.5 and 9 pixels

    QWidget widget;
    PlaceInTwips(widget, 120, 240, 10520, 3591);
    EXPECT_EQ(widget.geometry(), QRect(8, 16, 701, 239));
}
