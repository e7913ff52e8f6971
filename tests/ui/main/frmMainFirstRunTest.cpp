#include "MainWindowFixture.h"

#include "ui/main/MainLayoutBinder.h"

#include <QTemporaryDir>

namespace {

using FirstRunChild = MainWindowTest;

}  // namespace

// Run by FirstRun below in a process of its own whose offscreen screen has the size the test
// chose; TQ35X_EXPECT_PLACE holds the outer size and place the window must take, in pixels, and
// TQ35X_SETTINGS_TEXT the settings file it starts with.
TEST_F(FirstRunChild, SizesAndCentresTheWindow) {
    const QString expected = qEnvironmentVariable("TQ35X_EXPECT_PLACE");
    if (expected.isEmpty())
        GTEST_SKIP() << "runs only as the child of FirstRun";
    const QStringList numbers = expected.split(',');
    ASSERT_EQ(numbers.size(), 4);
    WriteProgramFile("TQ-35X.ini", qgetenv("TQ35X_SETTINGS_TEXT"));
    LoadWindow();
    const QSize outer = window->size() + FrameExtent(*window);
    EXPECT_NEAR(outer.width(), numbers[0].toInt(), 1);
    EXPECT_NEAR(outer.height(), numbers[1].toInt(), 1);
    EXPECT_NEAR(window->pos().x(), numbers[2].toInt(), 1);
    EXPECT_NEAR(window->pos().y(), numbers[3].toInt(), 1);
}

TEST(FirstRun, SizeAndCentreOnConfiguredScreens) {
    const char *firstRun = "Execute Count\t1\r\nSize Values\t0\t9000\t9000\r\n";
    const struct { int screenWidth, screenHeight; const char *settings, *place; } cases[] = {
        // 15360 x 9216 twips at 1920, 3072
        {1280, 1024, firstRun, "1024,614,128,205"},
        // 11640 x 8250 asked, raised to the minimum 12640 x 8250, centred with that size
        {800, 600, firstRun, "843,550,-22,25"},
        // A stored size larger than the screen: the whole screen
        {1280, 1024, "Execute Count\t3\r\nSize Values\t0\t30000\t30000\r\n", "1280,1024,0,0"},
        // One no window can have: the start size, raised to the minimum, centred
        {1280, 1024, "Execute Count\t3\r\nSize Values\t0\t1e9\t1e9\r\n", "843,550,218,237"},
    };
    for (const auto &c : cases) {
        QTemporaryDir folder;
        const QString config = folder.filePath("screen.json");
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(R"({"screens":[{"width":%1,"height":%2,"logicalDpi":96}]})")
                       .arg(c.screenWidth)
                       .arg(c.screenHeight)
                       .toUtf8());
        file.close();
        const testsupport::ChildTestRun run =
            testsupport::RunTestInChild(QStringLiteral("FirstRunChild.*"),
                                        {{"QT_QPA_PLATFORM", "offscreen:configfile=" + config},
                                         {"TQ35X_EXPECT_PLACE", c.place},
                                         {"TQ35X_SETTINGS_TEXT", c.settings}});
        EXPECT_EQ(run.outcome, testsupport::ChildTestRun::Passed) << run.output.toStdString();
    }
}
