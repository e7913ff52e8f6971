// The trend search in the real main window: a press on an event cell of the Log Browse page
// opens the trend-search window over the main window with its size; the right button opens the
// unit popup instead.
#include "ArtefactsHelper.h"
#include "MainWindowFixture.h"

#include "core/ProgramValues.h"
#include "logs/clsAlarms.h"
#include "logs/clsIntervals.h"
#include "platform/FlexGrid.h"
#include "platform/Twips.h"
#include "support/MouseClicks.h"
#include "ui/views/BrowseViewFixture.h"
#include "ui/views/LogBrowseView.h"
#include "ui/views/UnitMenu.h"
#include "ui/views/frmIntermittence.h"

#include <QMenu>
#include <QPushButton>

// Stores an interval trend and an alarm trend, opens the interval's detail on the Log Browse page,
// then presses the WARNING cell. A right press must show only the unit popup, with no dialog. A
// left press must open the trend-search dialog for the alarm's sequence number, with the main
// window's outer size. The test then expects the browse page to stay shown with the default
// pointer.
TEST_F(MainWindowTest, EventCellOpensTheTrendSearchWindowOverTheMainWindow) {
    using namespace browsetest;
    frmMain &w = LoadWindow();
    w.resize(900, 660);
    w.show();
    Settings().ConvertedUnits = {QStringLiteral("%LEL"), QStringLiteral("VOL%")};
    const int32_t interval = Store<clsIntervals>(
        sim::intervalTrend(1, kTester, Gases("CH4"), At(8, 0), 60, Samples(6, {1.5, 20.9, 3, 0}), {{2, 1, 2, 0}}), 1);
    const int32_t alarm = Store<clsAlarms>(
        sim::alarmTrend(1, kTester, Gases("CH4"), At(8, 2, 4), 10, Samples(6, {5, 20.9, 3, -101})), 2);
    SelectedLogType = 1;
    SelectedSeqNo = interval;
    control<QPushButton>("cmdDetail")->click();
    auto *table = control<FlexGrid>("vfgBrowse");
    ASSERT_EQ(table->TextMatrix(2, 3), "WARNING(20.9)");
    const QPoint cell = table->visualRect(table->model()->index(2, 3)).center();

    ClickAt(table->viewport(), cell, Qt::RightButton);
    EXPECT_TRUE(w.unitMenu().mnuUnits()->isVisible());
    // Hidden so the popup does not catch the left press that follows.
    w.unitMenu().mnuUnits()->hide();
    EXPECT_TRUE(dialogs.sequence().isEmpty());

    int32_t shownSeqNo = 0;
    QSize shownOuter;
    // Registered before the click because the modal dialog runs inside ClickAt until this handler
    // answers it.
    dialogs.answerModal([&](QDialog &dialog) {
        auto &found = static_cast<frmIntermittence &>(dialog);
        shownSeqNo = found.view().BrowsedAlarm().SeqNo();
        // size() leaves out the frame, so both sides add FrameExtent to compare outer sizes.
        shownOuter = found.size() + FrameExtent(found);
        SaveArtefact(&found, QStringLiteral("trend-search-window-over-main"));
        found.view().cmdBrowse(4)->click();
    });
    ClickAt(table->viewport(), cell, Qt::LeftButton);
    EXPECT_EQ(dialogs.sequence(), QStringList{"frmIntermittence"});
    EXPECT_EQ(shownSeqNo, alarm);
    EXPECT_EQ(shownOuter, w.size() + FrameExtent(w));
    EXPECT_EQ(visiblePage(), 3);
    EXPECT_EQ(table->MousePointer(), FlexGrid::PointerDefault);
    // These selections are shared globals, so they are cleared for later tests.
    SelectedLogType = SelectedSeqNo = 0;
}
