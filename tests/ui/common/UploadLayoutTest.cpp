/*
 * Checks the progress window's geometry rules. The window is shorter when no Cancel button is
 * offered (960 + 612 × 2 = 2184 against 960 + 612 × 2.6), its width and top part scale with the
 * two last arguments (288 × 15 + 240 = 4560), and the controls stack inside the client area.
 */
#include "ui/common/UploadLayout.h"

#include <gtest/gtest.h>

TEST(UploadLayout, WindowSizeFollowsTheCancelButton) {
    EXPECT_EQ(UploadWindowSize(true, 15, 15), QSizeF(4560, 960 + 612 * 2.6));
    EXPECT_EQ(UploadWindowSize(false, 15, 15), QSizeF(4560, 2184));
    EXPECT_EQ(UploadWindowSize(false, 12, 12), QSizeF(288 * 12 + 240, 64 * 12 + 1224));
    // Centred: (12000 − 4560) / 2 = 3720 and (12000 − 2184) / 2 = 4908.
    EXPECT_EQ(UploadWindowPosition(QSizeF(12000, 12000), QSizeF(4560, 2184)), QPointF(3720, 4908));
}

TEST(UploadLayout, ControlsStackInsideTheClientArea) {
    const QSizeF client = UploadClientSize(UploadWindowSize(true, 15, 15), 15, 15);
    EXPECT_EQ(client.width(), 4560 - 90);
    const UploadControls with = UploadLayout(client, true, 15);
    EXPECT_EQ(with.animation, QRectF(60, 60, 4350, 960));
    EXPECT_EQ(with.label, QRectF(60, 1080, 4350, 612));
    EXPECT_EQ(with.cancel.top(), 1752);
    EXPECT_DOUBLE_EQ(with.cancel.bottom(), client.height() - 60);
    EXPECT_GT(with.cancel.height(), 300);  // room for a button's text

    const UploadControls without = UploadLayout(UploadClientSize(UploadWindowSize(false, 15, 15), 15, 15), false, 15);
    EXPECT_TRUE(without.cancel.isEmpty());
    EXPECT_EQ(without.label, with.label);
}
