// The Data page in the real main window over the stored-logs fixture: clicks in the tree and the
// list fill the window's summary grid, enable Detail and size the grid's columns for each kind.
#include "ArtefactsHelper.h"
#include "MainWindowFixture.h"

#include "platform/FlexGrid.h"
#include "platform/Twips.h"
#include "support/MouseClicks.h"
#include "support/StoredLogsFixture.h"
#include "ui/views/DataPage.h"
#include "ui/views/LogNavigator.h"

#include <QPushButton>
#include <QTreeWidget>

namespace {

class DataPageWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ServiceMode = true;  // power events are listed
        LoadWindow();
        testsupport::InstallStoredLogs();
        Settings().DataSelect = {false, false, false};
        TreeDirty = true;
        window->show();
        window->cmdInst_Click(2);
    }
    void clickNode(const QString &key) {
        QTreeWidget *tree = window->logNavigator().tvwLog();
        QTreeWidgetItem *node = window->logNavigator().nodeOf(key);
        ASSERT_TRUE(node) << key.toStdString();
        tree->expandAll();
        tree->scrollToItem(node);
        testsupport::ClickAt(tree->viewport(), tree->visualItemRect(node).center(), Qt::LeftButton);
    }
};

TEST_F(DataPageWindowTest, EveryKindIsSummarisedInTheWindowsGrid) {
    auto *grid = control<FlexGrid>("vfgLog");
    auto *detail = control<QPushButton>("cmdDetail");
    const struct {
        const char *node;
        const char *artefact;
        int types, columns, rows;
        QString title;  // of row 0, column 1
        std::vector<double> fractions;
    } cases[] = {
        {"01/24 I", "interval-trend", 1, 5, 14, "Value", {0.25, 0.7 / 4, 0.7 / 4, 0.7 / 4}},
        {"02/24 A", "alarm-trend", 2, 5, 10, "Value", {0.25, 0.7 / 4, 0.7 / 4, 0.7 / 4}},
        {"----- D", "calibration-history", 3, 4, 11, "Gas", {0.3, 0.7 / 3, 0.7 / 3}},
        {"----- E", "alarm-events", 5, 3, 3, "Gas", {0.3, 0.7 / 2}},
        {"----- B", "trouble-events", 6, 3, 2, "Gas/Body", {0.3, 0.7 / 2}},
        {"----- R", "power-events", 7, 2, 3, "Power", {0.3}},
        {"----- M", "folder", 0, 2, 2, "Value", {0.3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.node);
        clickNode(QString::fromLatin1(c.node));
        EXPECT_EQ(grid->Cols(), c.columns);
        EXPECT_EQ(grid->Rows(), c.rows);
        EXPECT_EQ(grid->TextMatrix(0, 1), c.title);
        EXPECT_EQ(SelectedLogType, c.types) << "a folder listing selects no log";
        EXPECT_EQ(detail->isEnabled(), QString::fromLatin1(c.artefact) != QLatin1String("folder"));
        // The window lays itself out after every summary: the columns take their share.
        const double width = PixelsToTwips(grid->viewport()->width() + 2 * grid->frameWidth());
        for (size_t column = 0; column < c.fractions.size(); ++column)
            EXPECT_NEAR(grid->ColWidth(int(column)) / width, c.fractions[column], 0.02) << column;
        SaveArtefact(window.get(), QStringLiteral("data-page-%1").arg(QLatin1String(c.artefact)));
    }
}

}  // namespace
