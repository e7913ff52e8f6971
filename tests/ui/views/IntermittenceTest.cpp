// The trend-search window: its layout in twips, its loading from the main window's Log Browse
// page and the found log, and its views.
#include "BrowseViewFixture.h"

#include "core/ProgramFolder.h"
#include "platform/Twips.h"
#include "ui/common/ControlNames.h"
#include "ui/views/BrowseText.h"
#include "ui/graph/uclZelGraph.h"
#include "ui/main/ArtefactsHelper.h"
#include "ui/views/BrowseViewLayout.h"
#include "ui/views/IntermittenceLayout.h"
#include "ui/views/frmIntermittence.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>

using namespace browsetest;

namespace {

// The window's design sizes of the controls the layout moves without sizing.
IntermittenceLayoutInput DesignInput(QSizeF client, QSizeF frame = {}) {
    IntermittenceLayoutInput input;
    input.client = client;
    input.outer = client + frame;
    input.sizes = {{Indexed("optBrowse", 0), {1092, 252}}, {Indexed("optBrowse", 1), {972, 252}},
                   {QStringLiteral("chkEvent"), {1575, 252}}, {Indexed("lblTitle", 1), {444, 204}},
                   {QStringLiteral("cmbBrowse"), {1452, 300}}};
    for (int box = 0; box < 7; ++box)
        input.sizes[Indexed("chkBrowse", box)] = {box == 3 ? 975.0 : 1092.0, 252};
    return input;
}

}  // namespace

// A window of 12000 x 9000 twips inside: the frame, the views under the top row with and without
// the summary, the two rows of boxes under the graph and the buttons from the table's right edge.
TEST(IntermittenceLayout, PlacesInTwips) {
    IntermittenceLayoutInput input = DesignInput({12000, 9000});
    input.graphView = true;
    IntermittenceLayout layout = ComputeIntermittenceLayout(input);
    ASSERT_TRUE(layout.laidOut);
    EXPECT_FALSE(layout.outerSize);
    const auto at = [&layout](const QString &name) { return layout.places.at(name); };
    EXPECT_EQ(at("fraMenu"), QRectF(0, 120, 10320, 8820));
    EXPECT_EQ(at(Indexed("optBrowse", 0)), QRectF(120, 240, 1092, 252));
    EXPECT_EQ(at(Indexed("optBrowse", 1)), QRectF(1332, 240, 972, 252));
    EXPECT_EQ(at("chkEvent"), QRectF(2424, 240, 1575, 252));
    EXPECT_EQ(at("vfgBrowse"), QRectF(120, 612, 10080, 8088));
    EXPECT_EQ(at("zelGraph"), QRectF(120, 612, 10080, 7408));
    EXPECT_FALSE(layout.places.count("vfgSummary"));
    EXPECT_EQ(at(Indexed("chkBrowse", 0)), QRectF(120, 8140, 1092, 252));
    EXPECT_EQ(at(Indexed("chkBrowse", 1)).topLeft(), QPointF(2580, 8140));
    EXPECT_EQ(at(Indexed("chkBrowse", 2)).topLeft(), QPointF(5160, 8140));
    EXPECT_EQ(at(Indexed("chkBrowse", 3)).topLeft(), QPointF(7740, 8140));
    EXPECT_EQ(at(Indexed("lblTitle", 1)).topLeft(), QPointF(120, 8392));
    EXPECT_EQ(at("cmbBrowse").topLeft(), QPointF(804, 8392));
    EXPECT_EQ(at(Indexed("chkBrowse", 4)).topLeft(), QPointF(2580, 8392));
    EXPECT_EQ(at(Indexed("chkBrowse", 5)).topLeft(), QPointF(5160, 8392));
    EXPECT_EQ(at(Indexed("chkBrowse", 6)).topLeft(), QPointF(7740, 8392));
    // Return flush with the table's right edge, Summary 240 to its left, the others touching.
    const double b = 0.12 * 10080;
    EXPECT_DOUBLE_EQ(at(Indexed("cmdBrowse", 4)).left(), 10200 - b);
    EXPECT_DOUBLE_EQ(at(Indexed("cmdBrowse", 4)).width(), b);
    EXPECT_DOUBLE_EQ(at(Indexed("cmdBrowse", 4)).height(), 252);
    EXPECT_DOUBLE_EQ(at(Indexed("cmdBrowse", 3)).left(), 10200 - 2 * b - 240);
    for (int button = 0; button < 3; ++button)
        EXPECT_DOUBLE_EQ(at(Indexed("cmdBrowse", button)).left() + b, at(Indexed("cmdBrowse", button + 1)).left());
    for (int button = 0; button < 5; ++button)
        EXPECT_DOUBLE_EQ(at(Indexed("cmdBrowse", button)).top(), 240);
    // In graph view the boxes keep the visibility the graph gave them.
    EXPECT_FALSE(layout.visibility.count(Indexed("chkBrowse", 0)));
    EXPECT_TRUE(layout.visibility.at("cmbBrowse"));
    EXPECT_TRUE(layout.visibility.at(Indexed("lblTitle", 1)));

    input.graphView = false;
    input.summaryVisible = true;
    input.summaryColumns = 5;
    layout = ComputeIntermittenceLayout(input);
    EXPECT_EQ(at("vfgSummary"), QRectF(120, 612, 10080, 2646));
    EXPECT_EQ(at("vfgBrowse"), QRectF(120, 3378, 10080, 5322));
    EXPECT_EQ(at("zelGraph"), QRectF(120, 3378, 10080, 4642));
    for (int box = 0; box < 7; ++box)
        EXPECT_FALSE(layout.visibility.at(Indexed("chkBrowse", box))) << box;
    EXPECT_FALSE(layout.visibility.at("cmbBrowse"));
    EXPECT_FALSE(layout.visibility.at(Indexed("lblTitle", 1)));
    EXPECT_EQ(layout.summaryWidths, (std::map<int, int>{{0, 2923}, {1, 1789}, {2, 1789}, {3, 1789}}));
}

// Each dimension below its minimum is raised on its own and the inside grows with it; a minimised
// window is left alone.
TEST(IntermittenceLayout, MinimumSizeAndMinimised) {
    IntermittenceLayout layout = ComputeIntermittenceLayout(DesignInput({9880, 6700}, {120, 300}));
    ASSERT_TRUE(layout.outerSize);
    EXPECT_EQ(*layout.outerSize, QSizeF(11640, 8250));
    EXPECT_EQ(layout.places.at("fraMenu"), QRectF(0, 120, 11520 * 0.88 - 240, 7950 - 180));

    layout = ComputeIntermittenceLayout(DesignInput({13000, 6700}, {120, 300}));
    EXPECT_EQ(*layout.outerSize, QSizeF(13120, 8250));

    IntermittenceLayoutInput minimised = DesignInput({9880, 6700});
    minimised.minimised = true;
    layout = ComputeIntermittenceLayout(minimised);
    EXPECT_FALSE(layout.laidOut);
    EXPECT_TRUE(layout.places.empty());
    EXPECT_FALSE(layout.outerSize);
}

// The window's own widths of vfgBrowse's columns (column -> whole twips): the last column is not
// set, and a count without a rule sets none.
TEST(IntermittenceLayout, ColumnWidthsByColumnCount) {
    const auto searchWindowWidths = [](int columns, double width) {
        return ColumnWidths(BrowseColumnFractions(columns, true), width);
    };
    EXPECT_EQ(searchWindowWidths(6, 8000), (std::map<int, int>{{0, 800}, {1, 1520}, {2, 1420}, {3, 1420}, {4, 1420}}));
    EXPECT_EQ(searchWindowWidths(8, 10000),
              (std::map<int, int>{{0, 1000}, {1, 2500}, {2, 1000}, {3, 1000}, {4, 1000}, {5, 1000}, {6, 1000}}));
    EXPECT_EQ(searchWindowWidths(3, 1000), (std::map<int, int>{{0, 290}, {1, 355}}));
    EXPECT_TRUE(searchWindowWidths(10, 10000).empty());
    EXPECT_TRUE(searchWindowWidths(1, 10000).empty());
}

// The window over the test's own main window, whose Log Browse page shows an interval trend.
class Intermittence : public LogBrowse {
protected:
    void SetUp() override {
        LogBrowse::SetUp();
        interval = Store<clsIntervals>(
            sim::intervalTrend(1, kTester, Gases("CH4"), At(8, 0), 60, Samples(6, {1.5, 20.9, 3, 0})), 1);
    }
    void TearDown() override {
        shown.reset();
        TrendSearchSeqNo = TrendSearchLogType = 0;
        LogBrowse::TearDown();
    }

    // Loads the window on the found alarm trend as the trend search does; false when it is not to
    // be shown.
    bool load(int32_t found) {
        TrendSearchSeqNo = found;
        TrendSearchLogType = 2;
        shown = std::make_unique<frmIntermittence>(*view, window, windowExportFile,
                                                   [this](const PrintRequest &request) { windowPrinted.push_back(request); });
        return shown->LoadWindow();
    }

    // The controls' pixel rectangles match the layout of the window's present size.
    void expectLaidOut() {
        frmIntermittence &w = *shown;
        const QSize frame = FrameExtent(w);
        IntermittenceLayoutInput input = DesignInput(QSizeF(PixelsToTwips(w.width()), PixelsToTwips(w.height())),
                                                     QSizeF(PixelsToTwips(frame.width()), PixelsToTwips(frame.height())));
        input.graphView = w.view().optBrowse(1)->isChecked();
        input.summaryVisible = !w.view().vfgSummary()->isHidden();
        input.sizes[Indexed("lblTitle", 1)] = QSizeF(PixelsToTwips(w.view().lblZoom()->width()), 204);
        const IntermittenceLayout layout = ComputeIntermittenceLayout(input);
        EXPECT_FALSE(layout.outerSize);
        input.tableColumns = w.view().vfgBrowse()->Cols();
        for (const auto &[column, width] : ComputeIntermittenceLayout(input).tableWidths)
            EXPECT_EQ(w.view().vfgBrowse()->ColWidth(column), width) << column;
        for (const auto &[name, rect] : layout.places) {
            const QWidget *control = name == QLatin1String("fraMenu") ? w.fraMenu() : w.fraMenu()->findChild<QWidget *>(name);
            ASSERT_NE(control, nullptr) << name.toStdString();
            const QRect expected = TwipsRectToPixels(rect.left(), rect.top(), rect.width(), rect.height());
            EXPECT_LE((control->geometry().topLeft() - expected.topLeft()).manhattanLength(), 1) << name.toStdString();
            EXPECT_LE(std::abs(control->width() - expected.width()) + std::abs(control->height() - expected.height()), 2)
                << name.toStdString();
        }
    }

    int32_t interval = 0;
    // The window's own last export file and what its Print command handed over.
    QString windowExportFile;
    std::vector<PrintRequest> windowPrinted;
    std::unique_ptr<frmIntermittence> shown;
};

// With the page in graph view and its summary shown, an alarm trend of five samples opens in the
// graph view with the summary above it; the window takes the program's title, the main window's
// size, the page's ticks, and shows the log's gas names as stored.
TEST_F(Intermittence, OpensInTheGraphViewWithTheSummary) {
    view->optBrowse(1)->setChecked(true);
    open(1, interval);
    view->vfgSummary()->show();
    view->chkBrowse(6)->setChecked(false);
    view->chkBrowse(5)->setChecked(true);
    window.resize(800, 640);
    const int32_t alarm = Store<clsAlarms>(
        sim::alarmTrend(1, kTester, Gases("CH4"), At(8, 2), 10, Samples(5, {150, 20.9, 3, -101})), 2);

    ASSERT_TRUE(load(alarm));
    frmIntermittence &w = *shown;
    w.show();
    EXPECT_EQ(w.windowTitle(), "TREVANTIS - Data Logger Management Program [P.No.07316]");
    EXPECT_EQ(w.fraMenu()->title(), "Data View(Alarm Trend)");
    EXPECT_TRUE(w.fraMenu()->font().bold());
    EXPECT_FALSE(w.fraMenu()->isHidden());
    EXPECT_EQ(w.size() + FrameExtent(w), window.size() + FrameExtent(window));
    EXPECT_EQ(w.LogKind(), 2);
    LogBrowseView &v = w.view();
    EXPECT_TRUE(v.optBrowse(1)->isChecked());
    EXPECT_TRUE(v.optBrowse(1)->isEnabled());
    EXPECT_TRUE(v.zelGraph()->isVisible());
    EXPECT_FALSE(v.vfgBrowse()->isVisible());
    EXPECT_TRUE(v.vfgSummary()->isVisible());
    EXPECT_FALSE(w.windowIcon().isNull());
    EXPECT_EQ(v.zelGraph()->SampleCount(), 5);
    EXPECT_FALSE(v.chkBrowse(6)->isChecked());
    EXPECT_TRUE(v.chkBrowse(5)->isChecked());
    EXPECT_FALSE(v.chkEvent()->isVisible());
    EXPECT_FALSE(v.chkEvent()->isEnabled());
    EXPECT_EQ(v.chkBrowse(0)->text(), "CH4");
    EXPECT_EQ(v.chkBrowse(1)->text(), "O2 ");
    EXPECT_EQ(v.chkBrowse(4)->text(), "Temp");
    EXPECT_EQ(v.cmdBrowse(4)->text(), "Return");
    // The table is filled in the graph view too, the first gas against its converted limit.
    EXPECT_EQ(v.vfgBrowse()->Rows(), 6);
    EXPECT_EQ(v.vfgBrowse()->TextMatrix(1, 2), "150.0");
    EXPECT_EQ(v.vfgSummary()->TextMatrix(6, 1), "5");
    expectLaidOut();
    SaveArtefact(&w, QStringLiteral("trend-search-window-graph"));

    // The switch to the table: the table icon, no boxes, and back to the graph loads it again.
    const qint64 graphIcon = w.windowIcon().cacheKey();
    v.optBrowse(0)->click();
    EXPECT_TRUE(v.vfgBrowse()->isVisible());
    EXPECT_FALSE(v.zelGraph()->isVisible());
    EXPECT_NE(w.windowIcon().cacheKey(), graphIcon);
    for (int box = 0; box < 7; ++box)
        EXPECT_FALSE(v.chkBrowse(box)->isVisible()) << box;
    EXPECT_FALSE(v.cmbBrowse()->isVisible());
    expectLaidOut();
    v.zelGraph()->Clear();
    v.optBrowse(1)->click();
    EXPECT_EQ(v.zelGraph()->SampleCount(), 5);
    EXPECT_TRUE(v.chkBrowse(0)->isVisible());

    // Dragged below its minimum, the window comes back to 11640 x 8250 twips.
    w.resize(600, 400);
    EXPECT_EQ(w.size() + FrameExtent(w), QSize(776, 550));
}

// An alarm trend of four samples opens as a table whatever the page shows, its Graph option
// greyed; the page's table view and hidden summary are taken over.
TEST_F(Intermittence, FourSamplesOpenInTheTable) {
    view->optBrowse(1)->setChecked(true);
    open(1, interval);
    const int32_t alarm = Store<clsAlarms>(
        sim::alarmTrend(1, kTester, Gases("CH4"), At(8, 2), 10, Samples(4, {5, 20.9, 3, -101})), 2);
    ASSERT_TRUE(load(alarm));
    frmIntermittence &w = *shown;
    w.show();
    LogBrowseView &v = w.view();
    EXPECT_TRUE(v.optBrowse(0)->isChecked());
    EXPECT_FALSE(v.optBrowse(1)->isEnabled());
    EXPECT_TRUE(v.vfgBrowse()->isVisible());
    EXPECT_FALSE(v.zelGraph()->isVisible());
    EXPECT_FALSE(v.vfgSummary()->isVisible());
    EXPECT_EQ(v.vfgBrowse()->Rows(), 5);
    EXPECT_EQ(v.vfgBrowse()->TextMatrix(0, 2), "CH4(2000%LEL)");
    for (int box = 0; box < 7; ++box)
        EXPECT_FALSE(v.chkBrowse(box)->isVisible()) << box;
    expectLaidOut();
    SaveArtefact(&w, QStringLiteral("trend-search-window-table"));
}

// A complete alarm trend: its alarm row stands in the middle of the window's table as the shown
// window lays it out, whether the window opens on the table or on the graph with the table
// chosen after, and again each time the table is chosen.
TEST_F(Intermittence, AlarmRowIsCentredInTheShownTable) {
    const int32_t alarm = StoreAlarmTrend(720);
    const auto expectAlarmRowCentred = [](const FlexGrid &grid) {
        const int above = 361 - grid.TopRow();
        const int below = grid.BottomRow() - 361;
        EXPECT_GE(above, 0);
        EXPECT_GE(below, 0);
        EXPECT_LE(std::abs(above - below), 2) << "rows " << grid.TopRow() << " to " << grid.BottomRow();
    };
    for (const bool pageGraph : {false, true}) {
        SCOPED_TRACE(pageGraph ? "opened on the graph" : "opened on the table");
        view->optBrowse(pageGraph ? 1 : 0)->setChecked(true);
        open(1, interval);
        window.resize(900, 660);
        ASSERT_TRUE(load(alarm));
        frmIntermittence &w = *shown;
        w.show();
        LogBrowseView &v = w.view();
        FlexGrid &grid = *v.vfgBrowse();
        ASSERT_EQ(grid.Rows(), 721);
        if (pageGraph) {
            ASSERT_TRUE(v.optBrowse(1)->isChecked());
            v.optBrowse(0)->click();
        }
        ASSERT_TRUE(grid.isVisible());
        ASSERT_GT(grid.BottomRow() - grid.TopRow(), 20);
        expectAlarmRowCentred(grid);
        if (!pageGraph)
            SaveArtefact(&w, QStringLiteral("trend-search-window-alarm-row-centred"));

        grid.setTopRow(1);
        v.optBrowse(1)->click();
        v.optBrowse(0)->click();
        expectAlarmRowCentred(grid);
    }
}

// A found log gone before the window loads: a message, and the window is not shown. Shown through
// the dialog seam, the close box closes it.
TEST_F(Intermittence, UnreadableLogIsReportedAndCloseBoxCloses) {
    open(1, interval);
    dialogs.answer(MsgResult::OK);
    EXPECT_FALSE(load(interval + 100));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "Data not found");
    EXPECT_EQ(dialogs.messages()[0].title, "Trend search");

    const int32_t alarm = Store<clsAlarms>(
        sim::alarmTrend(1, kTester, Gases("CH4"), At(8, 2), 10, Samples(5, {5, 20.9, 3, -101})), 2);
    ASSERT_TRUE(load(alarm));
    dialogs.closeModal();
    ShowModal(*shown);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(dialogs.sequence().back(), "frmIntermittence");
}

// The window's commands on its alarm trend while the page shows an interval trend: the export is
// the alarm-trend text, into the window's own last export file, which the next showing proposes;
// Print hands the window's record and no SeqNo; Return closes the window.
TEST_F(Intermittence, CommandsActOnTheWindowsOwnLog) {
    open(1, interval);
    lastExportFile = QStringLiteral("/page/kept.csv");
    const int32_t alarm = Store<clsAlarms>(
        sim::alarmTrend(1, kTester, Gases("CH4"), At(8, 2), 10, Samples(5, {5, 20.9, 3, -101})), 2);
    const QString file = QDir(ProgramFolder()).filePath(QStringLiteral("alarm.csv"));
    for (int showing = 0; showing < 2; ++showing) {
        ASSERT_TRUE(load(alarm));
        dialogs.answerModal([&](QDialog &) {
            LogBrowseView &v = shown->view();
            v.optBrowse(0)->click();
            dialogs.answerFile(file);
            if (showing == 1)
                dialogs.answer(MsgResult::Yes);  // the file is there from the first showing
            v.cmdBrowse(2)->click();
            v.cmdBrowse(0)->click();
            v.cmdBrowse(4)->click();
        });
        EXPECT_EQ(ShowModal(*shown), QDialog::Rejected);
        EXPECT_FALSE(shown->isVisible());
    }
    const auto saves = [this] {
        QStringList names;
        for (const auto &asked : dialogs.asked())
            if (asked.kind == ScriptedDialogs::Asked::SaveFile)
                names << asked.file.fileName;
        return names;
    }();
    ASSERT_EQ(saves.size(), 2);
    EXPECT_EQ(saves[0], ProgramFile(QStringLiteral("Sample.csv")));
    EXPECT_EQ(saves[1], file);
    EXPECT_EQ(windowExportFile, file);
    EXPECT_EQ(lastExportFile, "/page/kept.csv");
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    EXPECT_EQ(text, AlarmTrendText(shown->view().BrowsedAlarm(), QStringLiteral(",")) + QStringLiteral("\r\n"));

    ASSERT_EQ(windowPrinted.size(), 2u);
    EXPECT_EQ(windowPrinted[1].DataType, 2);
    EXPECT_EQ(windowPrinted[1].PrintType, 0);
    EXPECT_EQ(windowPrinted[1].SeqNo, 0);
    EXPECT_EQ(windowPrinted[1].AlarmData, &shown->view().BrowsedAlarm());
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(returns, 0);
}
