/*
 * Tests the StatusLamp widget: its default size and colour pair, that each preset pair sets the
 * fill and border that end up drawn in a grabbed image, and that setting the fill alone keeps the
 * current border. It also saves a row of the three preset lamps as a picture.
 */
#include "platform/StatusLamp.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <gtest/gtest.h>

TEST(StatusLamp, DrawsItsFillInsideItsBorderAndTakesThePairs) {
    StatusLamp lamp;
    EXPECT_EQ(lamp.size(), QSize(13, 13));  // 200 twips
    EXPECT_EQ(lamp.colors(), kLampOffColors);

    const struct { LampColors pair; QColor fill, border; } cases[] = {
        {kLampOnColors, QColor(0, 255, 0), QColor(0, 192, 0)},
        {kLampOffColors, QColor(160, 160, 160), QColor(128, 128, 128)},
        {kLampErrorColors, QColor(254, 0, 0), QColor(192, 0, 0)},
    };
    for (const auto &c : cases) {
        lamp.setColors(c.pair);
        EXPECT_EQ(ColorFromRgbValue(lamp.FillColor()), c.fill);
        EXPECT_EQ(ColorFromRgbValue(lamp.BorderColor()), c.border);
        // At 40 by 40, pixel (20, 20) is the centre, which lies well inside the fill.
        lamp.resize(40, 40);
        const QImage picture = lamp.grab().toImage();
        EXPECT_EQ(picture.pixelColor(20, 20), c.fill);
        EXPECT_EQ(picture.pixelColor(20, 1), c.border);  // top of the ring
    }
    // The loop ended on kLampErrorColors, so only the fill changes and the error border stays.
    lamp.setFillColor(RgbValue(1, 2, 3));
    EXPECT_EQ(lamp.colors(), (LampColors{RgbValue(1, 2, 3), kLampErrorColors.border}));
}

TEST(StatusLamp, ThreeLampsLookRight) {
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    for (const LampColors &pair : {kLampOnColors, kLampOffColors, kLampErrorColors}) {
        auto *lamp = new StatusLamp;
        lamp->setColors(pair);
        // Fixing each lamp at its default 13 by 13 keeps the layout from stretching it.
        lamp->setFixedSize(lamp->size());
        layout->addWidget(lamp);
    }
    row.show();
    const QString folder = QApplication::applicationDirPath() + "/../artefacts";
    // The folder is created first so that the save has somewhere to write.
    QDir().mkpath(folder);
    EXPECT_TRUE(row.grab().save(folder + "/status-lamps.png"));
}
