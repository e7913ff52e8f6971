/*
 * Tests the binding between a loaded frmMain and the layout computation. It checks that
 * ReadMainLayoutInput reads the live widgets' own state, and that after resizes every widget sits
 * within a pixel of the twip layout ComputeMainLayout gives. It also checks that grid widths
 * applied before showing survive the show, that service mode sets its own visibility and that the
 * outer size keeps its minimum. Screenshots of each page are saved as PNG files. The fixture
 * points port 1 at a file that does not exist and afterwards resets the language and the
 * program-wide modes.
 */
#include "support/ScriptedDialogs.h"
#include "support/TestSupport.h"
#include "ui/main/frmMain.h"

#include "core/Messages.h"
#include "core/ProgramValues.h"
#include "platform/Twips.h"
#include "ui/main/MainLayoutBinder.h"

#include <QCoreApplication>
#include <QDir>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The main window after its start-up, with a port that does not open.
std::unique_ptr<frmMain> MakeMainWindow() {
    // Load runs the window's start-up; the window is not shown yet.
    auto window = std::make_unique<frmMain>();
    window->Load();
    return window;
}

void ShowPage(QWidget &window, int page) {
    for (int other = 0; other < kPageCount; ++other)
        window.findChild<QWidget *>(Indexed("fraMenu", other))->setVisible(other == page);
}

class MainLayoutBinderTest : public testing::Test {
protected:
    void SetUp() override {
        SelectMessageLanguage(MessageLanguage::English);
        // The port path names a file the test never creates, so start-up cannot open a port.
        qputenv("TQ35X_COM1", QDir(testsupport::programFolder()).filePath("no-port").toLocal8Bit());
    }
    void TearDown() override {
        qunsetenv("TQ35X_COM1");
        SelectMessageLanguage(std::nullopt);
        // ServiceMode and SettingsMode are program-wide; clearing them keeps one test's mode out
        // of the next.
        ServiceMode = false;
        SettingsMode = false;
    }

    testsupport::ScriptedDialogs dialogs;

    // The widget is where the layout put it, each edge within a pixel.
    static void ExpectWithinAPixel(QWidget &window, const MainLayout &layout) {
        // Twip rectangles are divided by kTwipsPerPixel and each edge may differ by one pixel from
        // rounding.
        for (const auto &[name, rect] : layout.places) {
            SCOPED_TRACE(name.toStdString());
            auto *widget = window.findChild<QWidget *>(name);
            ASSERT_NE(widget, nullptr);
            const QRect g = widget->geometry();
            EXPECT_NEAR(g.left(), rect.left / kTwipsPerPixel, 1.0);
            EXPECT_NEAR(g.top(), rect.top / kTwipsPerPixel, 1.0);
            // x() + width() is the exclusive right edge; QRect::right() is one less, so it would
            // not compare with the layout's right().
            EXPECT_NEAR(g.x() + g.width(), rect.right() / kTwipsPerPixel, 1.0);
            EXPECT_NEAR(g.y() + g.height(), rect.bottom() / kTwipsPerPixel, 1.0);
        }
        for (const auto &[name, widths] : layout.columnWidths) {
            auto *grid = window.findChild<QTableWidget *>(name);
            ASSERT_NE(grid, nullptr) << name.toStdString();
            for (const auto &[column, width] : widths) {
                if (column < grid->columnCount() - 1) { // the last column stretches
                    EXPECT_NEAR(grid->columnWidth(column), width / double(kTwipsPerPixel), 1.0)
                        << name.toStdString() << " column " << column;
                }
            }
        }
    }
};

}  // namespace

// The window has not been shown yet, so the test relies on each widget's own visibility flag
// rather than on isVisible(). For example, fraMenu(0) is listed and fraMenu(1) is not.
TEST_F(MainLayoutBinderTest, ReadsOwnVisibilityBeforeTheWindowIsShown) {
    auto window = MakeMainWindow();
    ASSERT_FALSE(window->isVisible());
    const MainLayoutInput input = ReadMainLayoutInput(*window);
    EXPECT_TRUE(input.visible.contains("fraMenu(0)"));
    EXPECT_FALSE(input.visible.contains("fraMenu(1)"));
    EXPECT_TRUE(input.visible.contains("cmdDown(8)"));
    EXPECT_FALSE(input.visible.contains("cmdDown(9)"));
    EXPECT_TRUE(input.checked.contains("optBrowse(0)"));
    EXPECT_EQ(input.columnCounts.at("vfgOption"), 5);
    EXPECT_EQ(input.language, "EN");
    // Sizes come from the widgets, in twips.
    EXPECT_EQ(input.controls.at("fraDown3Ceneter").width, 337 * 15);
}

// For every page at two sizes the computed layout asks for no outer resize, so the widgets should
// sit exactly where it places them.
TEST_F(MainLayoutBinderTest, ResizingMovesEveryPageWithinAPixel) {
    auto window = MakeMainWindow();
    window->show();
    for (int page = 0; page < kPageCount; ++page) {
        ShowPage(*window, page);
        for (QSize size : {QSize(900, 600), QSize(1280, 1024)}) {
            SCOPED_TRACE(testing::Message() << "page " << page << " at " << size.width() << " x " << size.height());
            window->resize(size);  // the window lays itself out
            const MainLayout layout = ComputeMainLayout(ReadMainLayoutInput(*window));
            ASSERT_FALSE(layout.outerSize);
            ExpectWithinAPixel(*window, layout);
        }
    }
}

// Widths laid out before the window shows survive the resizes the grids get when it does.
TEST_F(MainLayoutBinderTest, ColumnWidthsHoldWhenTheWindowIsShown) {
    auto window = MakeMainWindow();
    ShowPage(*window, 1);
    window->resize(1280, 1024);
    const MainLayout layout = ComputeMainLayout(ReadMainLayoutInput(*window));
    // The layout is applied to the hidden window; show() and processEvents() then let the grids
    // get their resize events before the check.
    ApplyMainLayout(*window, layout);
    window->show();
    QCoreApplication::processEvents();
    ExpectWithinAPixel(*window, layout);
}

// Started with "-R": no layout without it has run to hide anything first.
TEST_F(MainLayoutBinderTest, AppliesVisibilityOfServiceMode) {
    // Service mode is set before the window is built and laid out. cmdDown(10) takes cmdDown(9)'s
    // place, and once the mode is cleared, a new layout hides all four controls.
    ServiceMode = true;
    auto window = MakeMainWindow();
    window->resize(900, 600);
    window->show();
    LayOutMainWindow(*window);
    const auto hidden = [&window](const char *name) { return window->findChild<QWidget *>(name)->isHidden(); };
    EXPECT_FALSE(hidden("cmdDown(6)"));
    EXPECT_FALSE(hidden("cmdDown(10)"));
    EXPECT_TRUE(hidden("cmdDown(9)"));
    EXPECT_FALSE(hidden("picOptionToTavrell"));
    EXPECT_EQ(window->findChild<QWidget *>("cmdDown(10)")->geometry(),
              window->findChild<QWidget *>("cmdDown(9)")->geometry());

    ServiceMode = false;
    LayOutMainWindow(*window);
    for (const char *name : {"cmdDown(6)", "cmdDown(9)", "cmdDown(10)", "picOptionToTavrell"})
        EXPECT_TRUE(hidden(name)) << name;
}

TEST_F(MainLayoutBinderTest, MinimumSizeHoldsInEachDimension) {
    auto window = MakeMainWindow();
    window->show();
    // Each dimension of the outer size, frame included, is raised alone to 12640 x 8250 twips.
    const QSize frame = window->frameGeometry().size() - window->size();
    // 12640 / 15 rounds to 843 and 8250 / 15 is 550. The first size raises both dimensions, the
    // second only the width and the third only the height.
    for (QSize asked : {QSize(600, 400), QSize(700, 900), QSize(1000, 300)}) {
        window->resize(asked);
        LayOutMainWindow(*window);
        QCoreApplication::processEvents();
        const QSize outer = asked + frame;
        EXPECT_EQ(window->frameGeometry().size(), QSize(std::max(outer.width(), 843), std::max(outer.height(), 550)));
        // The side column ends 60 twips above the client's bottom edge.
        EXPECT_NEAR(window->findChild<QWidget *>("cmdInst(5)")->geometry().bottom() + 1, window->height() - 4, 1);
    }
}

// Saves a PNG of each page at the minimum size and at 1280 x 1024 for English and Japanese. Pages
// 0 and 5 are also saved in service mode with vfgOption shown, into artefacts/main-layout beside
// the binary's folder.
TEST_F(MainLayoutBinderTest, ScreenshotsOfEveryPage) {
    const QString folder = QCoreApplication::applicationDirPath() + "/../artefacts/main-layout";
    ASSERT_TRUE(QDir().mkpath(folder));
    auto window = MakeMainWindow();
    window->show();
    QString language;
    auto shoot = [&](int page, QSize size, const QString &mode) {
        ShowPage(*window, page);
        window->resize(size);
        QCoreApplication::processEvents();
        // The window is laid out again after the resize events are processed, so the picture shows
        // the final layout.
        LayOutMainWindow(*window);
        // For example, an English shot of page 3 gives folder/EN-page3-1280x1024.png, and a
        // service shot of page 0 gives EN-page0-service-843x550.png.
        const QString file = QString("%1/%2-page%3%4-%5x%6.png")
                                 .arg(folder, language)
                                 .arg(page)
                                 .arg(mode)
                                 .arg(size.width())
                                 .arg(size.height());
        EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
    };
    // The language only changes grid column widths.
    for (MessageLanguage table : {MessageLanguage::English, MessageLanguage::Japanese}) {
        SelectMessageLanguage(table);
        language = LanguageCode();
        for (QSize size : {QSize(843, 550), QSize(1280, 1024)}) {
            for (int page = 0; page < kPageCount; ++page)
                shoot(page, size, "");
            // The mode and the option grid are set only for these two shots and reset, so the next
            // size starts in the normal mode.
            ServiceMode = true;
            window->findChild<QWidget *>("vfgOption")->show();
            shoot(0, size, "-service");
            shoot(5, size, "-service");
            ServiceMode = false;
            window->findChild<QWidget *>("vfgOption")->hide();
        }
    }
}
