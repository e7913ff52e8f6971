// The Log Browse page in the real main window over the stored-logs fixture: the Data page's
// Detail command and the list's double click open the selected log through the window's
// layout; pictures of the page's views in both languages.
#include "ArtefactsHelper.h"
#include "MainWindowFixture.h"

#include "core/LogDatabase.h"
#include "platform/FlexGrid.h"
#include "platform/RgbValue.h"
#include "support/StoredLogsFixture.h"
#include "ui/views/LogBrowseView.h"
#include "ui/graph/uclZelGraph.h"
#include "ui/views/LogNavigator.h"
#include "ui/views/UnitMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

// The SeqNo of the fixture's first log of a kind of the first instrument.
int32_t FixtureLog(int32_t types) {
    Database db = OpenLogDatabase(false);
    return db
        .query(QStringLiteral("SELECT SeqNo FROM Log_Head WHERE Types = ? AND SerialNo = ? ORDER BY Dates"),
               {types, testsupport::StoredInstruments()[0].serial})
        .front()
        .value(QStringLiteral("SeqNo"))
        .toInt();
}

void RightPress(FlexGrid *grid) {
    const QPoint at = grid->viewport()->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, grid->viewport()->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &press);
}

void DoubleClick(QWidget *viewport, const QPoint &at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
}

class LogBrowsePage : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        testsupport::InstallStoredLogs();
        SelectedLogType = SelectedSeqNo = 0;
    }
    void TearDown() override {
        SelectedLogType = SelectedSeqNo = 0;
        MainWindowTest::TearDown();
    }

    frmMain &showDataPage() {
        frmMain &w = LoadWindow();
        w.resize(1000, 700);
        w.show();
        control<QPushButton>("cmdInst(2)")->click();
        return w;
    }

    void select(int32_t types) {
        SelectedLogType = types;
        SelectedSeqNo = FixtureLog(types);
    }
};

TEST_F(LogBrowsePage, DetailOpensTheSelectedLogInPlaceOfTheDataPage) {
    frmMain &w = showDataPage();
    dialogs.answer(MsgResult::OK);
    control<QPushButton>("cmdDetail")->click();  // nothing selected yet
    EXPECT_EQ(visiblePage(), 2);

    select(2);
    control<QPushButton>("cmdDetail")->click();
    EXPECT_EQ(visiblePage(), 3);
    EXPECT_EQ(w.page(3)->findChild<QWidget *>("vfgBrowse")->parentWidget(), w.page(3));
    EXPECT_EQ(static_cast<QGroupBox *>(w.page(3))->title(), "Data View(Alarm Trend)");
    auto *table = control<FlexGrid>("vfgBrowse");
    EXPECT_FALSE(table->isHidden());
    EXPECT_TRUE(control("zelGraph")->isHidden());
    // The alarm point's row is centred in the table as the layout left it.
    EXPECT_GT(table->height(), 100);
    EXPECT_LE(table->TopRow(), 361);
    EXPECT_GE(table->BottomRow(), 361);
    EXPECT_GT(table->TopRow(), 300);
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

TEST_F(LogBrowsePage, DoubleClickOnAListedLogOpensIt) {
    frmMain &w = showDataPage();
    LogNavigator &navigator = w.logNavigator();
    QString typeFolder;
    for (QTreeWidgetItemIterator it(navigator.tvwLog()); *it; ++it) {
        const QString key = (*it)->data(0, Qt::UserRole).toString();
        if (key.endsWith(QStringLiteral(" B")))  // a trouble-event folder
            typeFolder = key;
    }
    ASSERT_FALSE(typeFolder.isEmpty());
    navigator.FillLogList(typeFolder);
    QTreeWidget *list = navigator.lvwLog();
    ASSERT_GT(list->topLevelItemCount(), 0);
    DoubleClick(list->viewport(), list->visualItemRect(list->topLevelItem(0)).center());
    EXPECT_EQ(SelectedLogType, 6);
    EXPECT_EQ(visiblePage(), 3);
    EXPECT_EQ(static_cast<QGroupBox *>(w.page(3))->title(), "Data View(Trouble Events)");
    EXPECT_EQ(control<FlexGrid>("vfgBrowse")->TextMatrix(0, 2), "Gas/Body");
    EXPECT_TRUE(dialogs.messages().empty());
}

// Without a settings file the graph keeps its own colours; the settings' colours go to the graph
// and come back from it for the settings file.
TEST_F(LogBrowsePage, GraphColoursComeFromTheSettingsAndGoBack) {
    frmMain &w = LoadWindow();
    EXPECT_EQ(w.logBrowseView().graphColors(),
              (std::array<int32_t, 3>{RgbValue(0, 0, 0), RgbValue(255, 255, 255), RgbValue(255, 0, 0)}));
    EXPECT_EQ(Settings().GraphBackColor, RgbValue(255, 255, 255));
    Settings().GraphScaleColor = 1;
    Settings().GraphBackColor = 15790320;
    Settings().GraphCursorColor = 16728128;
    w.ApplyWindowSettings();
    EXPECT_EQ(w.logBrowseView().graphColors(), (std::array<int32_t, 3>{1, 15790320, 16728128}));
    w.logBrowseView().setGraphColors({2, 3, 4});
    w.CollectWindowSettings();
    EXPECT_EQ(Settings().GraphScaleColor, 2);
    EXPECT_EQ(Settings().GraphBackColor, 3);
    EXPECT_EQ(Settings().GraphCursorColor, 4);
}

// The second unit chosen on the page converts its table, summary and graph at once; the Data
// page's next list click brings the first unit back, and its summary's popup fills the summary
// of the entry selected in the list again.
TEST_F(LogBrowsePage, UnitSwitchConvertsTheFirstGasEverywhereUntilTheNextSelection) {
    frmMain &w = showDataPage();
    Settings().ConvertedUnits = {QStringLiteral("%LEL"), QStringLiteral("VOL%")};
    Settings().ConversionTable = {{QStringLiteral("CH4"), 0.5f}};
    select(1);
    control<QPushButton>("cmdDetail")->click();
    auto *table = control<FlexGrid>("vfgBrowse");
    auto *browseSummary = control<FlexGrid>("vfgSummary");
    const uclZelGraph &graph = *w.logBrowseView().zelGraph();
    EXPECT_EQ(table->TextMatrix(0, 2), "CH4(2000%LEL)");
    EXPECT_EQ(table->TextMatrix(3, 2), "2");
    EXPECT_FLOAT_EQ(graph.valueY(0, 2), 2);

    RightPress(table);
    UnitMenu &units = w.unitMenu();
    ASSERT_TRUE(units.mnuUnits()->isVisible());
    EXPECT_TRUE(units.unitname(0)->isChecked());
    units.unitname(1)->trigger();
    EXPECT_EQ(table->TextMatrix(0, 2), "CH4(1000VOL%)");
    EXPECT_EQ(table->TextMatrix(3, 2), "1");
    EXPECT_EQ(browseSummary->TextMatrix(8, 1), "CH4(1000VOL%)");
    EXPECT_FLOAT_EQ(graph.valueY(0, 2), 1);
    EXPECT_EQ(visiblePage(), 3);

    // Back on the Data page a click on a listed log returns to the first unit.
    control<QPushButton>("cmdInst(2)")->click();
    LogNavigator &navigator = w.logNavigator();
    QString typeFolder;
    for (QTreeWidgetItemIterator it(navigator.tvwLog()); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString().endsWith(QStringLiteral(" I")))
            typeFolder = (*it)->data(0, Qt::UserRole).toString();
    navigator.FillLogList(typeFolder);
    QTreeWidgetItem *item = navigator.lvwLog()->topLevelItem(0);
    navigator.lvwLogItemClick(item);
    EXPECT_FALSE(Settings().ShowConverted);
    auto *summary = control<FlexGrid>("vfgLog");
    RightPress(summary);
    ASSERT_TRUE(units.mnuUnits()->isVisible());
    EXPECT_TRUE(units.unitname(0)->isChecked());
    EXPECT_EQ(units.Tag(), "0");
    navigator.lvwLog()->clearSelection();
    summary->setTextMatrix(0, 0, QStringLiteral("kept"));
    units.unitname(1)->trigger();
    EXPECT_EQ(summary->TextMatrix(0, 0), "kept");  // no entry selected in the list
    EXPECT_EQ(summary->TextMatrix(8, 1), "CH4(2000%LEL)");
    item->setSelected(true);
    units.unitname(1)->trigger();
    EXPECT_NE(summary->TextMatrix(0, 0), "kept");
    EXPECT_EQ(summary->TextMatrix(8, 1), "CH4(1000VOL%)");
    EXPECT_EQ(visiblePage(), 2);

    // No popup for a calibration history.
    units.mnuUnits()->hide();
    select(3);
    control<QPushButton>("cmdDetail")->click();
    RightPress(table);
    EXPECT_FALSE(units.mnuUnits()->isVisible());
}

// A stored calibration history shows its gases with the full scales and decimals the instrument
// had: H2S reads 12.5 before with one decimal on SN-0001 and with two on SN0003.
TEST_F(LogBrowsePage, ACalibrationHistoryShowsTheInstrumentsScalesAndDecimals) {
    showDataPage();
    const struct {
        const char *serial;
        QStringList titles, before, after;
    } cases[] = {
        {"SN-0001",
         {"CH4(100%LEL)", "O2(25vol%)", "CO(500ppm)", "H2S(30ppm)", "----(---)"},
         {"0", "0.0", "0", "12.5", "-----"},
         {"100", "100.0", "100", "100.0", "-----"}},
        {"SN0003",
         {"CH4(100%LEL)", "O2(25vol%)", "CO(300ppm)", "H2S(30ppm)", "----(---)"},
         {"0", "0.0", "0", "12.50", "-----"},
         {"100", "100.0", "100", "100.00", "-----"}},
    };
    auto *table = control<FlexGrid>("vfgBrowse");
    const auto gasCells = [&](int row) {
        QStringList cells;
        for (int c = 3; c <= 7; ++c)
            cells << table->TextMatrix(row, c);
        return cells;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.serial);
        SelectedLogType = 3;
        SelectedSeqNo = testsupport::StoredSeqNo(3, QString::fromLatin1(c.serial));
        control<QPushButton>("cmdDetail")->click();
        ASSERT_EQ(visiblePage(), 3);
        EXPECT_EQ(gasCells(0), c.titles);
        EXPECT_EQ(gasCells(1), c.before);
        EXPECT_EQ(gasCells(2), c.after);
    }
}

// Pictures of the table and graph views of an interval trend with its events, of the table with
// the summary above it, of an alarm trend and of a calibration history, in English and Japanese.
TEST_F(LogBrowsePage, PicturesOfTheViews) {
    for (MessageLanguage language : {MessageLanguage::English, MessageLanguage::Japanese}) {
        SelectMessageLanguage(language);
        frmMain &w = showDataPage();
        const QString prefix = QStringLiteral("frmMain-%1-log-browse-").arg(LanguageCode());
        select(1);
        control<QPushButton>("cmdDetail")->click();
        ASSERT_EQ(visiblePage(), 3);
        SaveArtefact(&w, prefix + QStringLiteral("interval-table"));
        control<QRadioButton>("optBrowse(1)")->click();
        SaveArtefact(&w, prefix + QStringLiteral("interval-graph"));
        const QSize shownSize = w.size();
        for (const QSize size : {QSize(1, 1), QSize(1280, 1024)}) {  // the minimum size, and a large screen
            w.resize(size);
            w.Resize();
            const QString sized = prefix + (size.width() == 1 ? QStringLiteral("minimum-") : QStringLiteral("1280x1024-"));
            SaveArtefact(&w, sized + QStringLiteral("interval-graph"));
            control<QRadioButton>("optBrowse(0)")->click();
            SaveArtefact(&w, sized + QStringLiteral("interval-table"));
            control<QRadioButton>("optBrowse(1)")->click();
        }
        w.resize(shownSize);
        w.Resize();
        control<QRadioButton>("optBrowse(0)")->click();
        control("vfgSummary")->show();  // as the Summary command shows it
        w.Resize();
        SaveArtefact(&w, prefix + QStringLiteral("interval-summary"));
        control("vfgSummary")->hide();
        select(2);
        control<QPushButton>("cmdDetail")->click();
        SaveArtefact(&w, prefix + QStringLiteral("alarm-table"));
        select(3);
        control<QPushButton>("cmdDetail")->click();
        SaveArtefact(&w, prefix + QStringLiteral("history-table"));
        window.reset();
    }
}

}  // namespace
