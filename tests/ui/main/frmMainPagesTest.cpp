/*
 * Checks the main window's side buttons and its interval timer. Each button runs its page routine
 * and then shows its page, and a routine that throws is reported while the page still shows.
 * Answering No to the exit question keeps the window open. The timer counts ticks on every page,
 * but it updates the PC and instrument clocks only while the option page is shown.
 */
#include "MainWindowFixture.h"

#include "core/OleDate.h"
#include "core/TextForms.h"
#include "instrument/clsInstrument.h"
#include "link/uclHvif.h"

#include <QLabel>
#include <QPushButton>

namespace {

using Navigation = MainWindowTest;
using WindowTimer = MainWindowTest;

}  // namespace

TEST_F(Navigation, EachSideButtonRunsItsRoutineFirstThenShowsOnlyItsPage) {
    LoadWindow();
    window->show();
    std::vector<QString> calls;
    // record(name) returns a routine that notes its name and the page visible when it runs. This
    // shows each routine runs before its page replaces the old one. While the log tree is rebuilt,
    // the Data button must be disabled.
    auto record = [&](const char *name) {
        return [&calls, this, name] {
            calls.push_back(QStringLiteral("%1 on page %2").arg(name).arg(visiblePage()));
            const bool rebuildingTree = QLatin1String(name) == QLatin1String("BuildLogTree") ||
                                        QLatin1String(name) == QLatin1String("RefreshLogPage");
            if (rebuildingTree) {
                EXPECT_FALSE(control("cmdInst(2)")->isEnabled()) << name;
            }
        };
    };
    frmMain::Routines &r = window->routines();
    r.ShowInstrumentPage = record("ShowInstrumentPage");
    r.BuildLogTree = record("BuildLogTree");
    r.RefreshLogPage = record("RefreshLogPage");
    r.ShowCalibrationHistory = record("ShowCalibrationHistory");
    r.ShowOptionPage = record("ShowOptionPage");
    // Buttons 3 and 4 show pages 4 and 5. The cases run in order, so each "on page" is the page
    // the previous case left; for example, button 2's routines run on page 1, which button 1
    // showed. Button 0 runs no routine.
    const struct { int button, page; std::vector<QString> calls; } cases[] = {
        {1, 1, {"ShowInstrumentPage on page 0"}},
        {2, 2, {"BuildLogTree on page 1", "RefreshLogPage on page 1"}},
        {3, 4, {"ShowCalibrationHistory on page 2"}},
        {4, 5, {"ShowOptionPage on page 4"}},
        {0, 0, {}},
    };
    for (const auto &c : cases) {
        calls.clear();
        control<QPushButton>(Indexed("cmdInst", c.button))->click();
        EXPECT_EQ(calls, c.calls) << "button " << c.button;
        EXPECT_EQ(visiblePage(), c.page) << "button " << c.button;
    }
    // Once the tree is rebuilt, the Data button is enabled again.
    EXPECT_TRUE(control("cmdInst(2)")->isEnabled());
    // The Log Browse page's Return comes back as the Data button does.
    window->cmdInst_Click(2);
    EXPECT_EQ(visiblePage(), 2);
    // From page 2, index 7 leaves page 2 showing.
    window->cmdInst_Click(7);
    EXPECT_EQ(visiblePage(), 2);
}

TEST_F(Navigation, FailingPageRoutineIsReportedAndThePageStillShows) {
    LoadWindow();
    // The thrown error's text, "Type mismatch", reaches one box, and page 4 shows anyway.
    window->routines().ShowCalibrationHistory = [] { throw VbError(VbError::TypeMismatch); };
    dialogs.answer(MsgResult::OK);
    window->cmdInst_Click(3);
    EXPECT_EQ(visiblePage(), 4);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "Type mismatch");
}

TEST_F(Navigation, ExitAnsweredNoKeepsThePage) {
    LoadWindow();
    window->show();
    window->cmdInst_Click(4);
    // The exit command asks a question; answering No keeps the window visible, and page 5 is the
    // one shown afterwards.
    dialogs.answer(MsgResult::No);
    window->cmdInst_Click(5);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(visiblePage(), 5);
}

// The clock label shows the given moment, read before or after the tick.
testing::AssertionResult ShowsMoment(const QLabel *label, OleDate before, OleDate after, OleDate offset) {
    // Both readings are accepted because a tick between them can move the shown second. The offset
    // is subtracted, so with a 90-second offset a moment of 12:01:30 must read 12:00:00.
    for (OleDate moment : {before, after})
        if (label->text() == GeneralDateText(moment - offset))
            return testing::AssertionSuccess();
    return testing::AssertionFailure() << label->text().toStdString() << " is not " << GeneralDateText(before - offset).toStdString();
}

TEST_F(WindowTimer, CountsAlwaysAndRunsTheClocksOnlyOnTheOptionPage) {
    LoadWindow();
    QLabel *pcClock = control<QLabel>("lblOption(5)");
    QLabel *instrumentClock = control<QLabel>("lblOption(6)");
    pcClock->setText("before");
    const int32_t ticks = window->state().TickCount;
    // Off the option page, a tick only adds one to TickCount and leaves the clock text as it was.
    window->tmrInter_Timer();
    EXPECT_EQ(window->state().TickCount, ticks + 1);
    EXPECT_EQ(pcClock->text(), "before");

    window->cmdInst_Click(4);
    instrumentClock->setText("stale");
    OleDate before = OleNow();
    window->tmrInter_Timer();  // not linked: the PC clock runs, the instrument's is empty
    EXPECT_TRUE(ShowsMoment(pcClock, before, OleNow(), 0));
    EXPECT_TRUE(instrumentClock->text().isEmpty());

    window->link().setStatus(2);
    // OleDate counts in days, so 90 seconds is 90/86400 of a day.
    const OleDate ninetySeconds = 90.0 / 86400;
    // With offset 0 the two clocks match; with 90 seconds the instrument clock must lag the PC
    // clock by that much.
    for (OleDate offset : {OleDate(0), ninetySeconds}) {
        window->ConnectedInstrument().setSysDateOffset(offset);
        pcClock->setProperty("Tag", QString());
        before = OleNow();
        window->tmrInter_Timer();
        const OleDate after = OleNow();
        EXPECT_TRUE(ShowsMoment(pcClock, before, after, 0));
        EXPECT_TRUE(ShowsMoment(instrumentClock, before, after, offset));
    }
}
