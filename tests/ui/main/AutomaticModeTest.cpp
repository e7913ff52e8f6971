// The connect handler and the automatic mode against a simulated instrument through a
// pseudo-terminal, on the transfers' stand-in for the main window: what is downloaded, cleared
// and switched off, the pane's last lines, the serial log's sequence lines in order, and the
// window's state after a run that succeeded, failed, was cancelled or raised an error.
#include "ArtefactsHelper.h"
#include "TransfersHost.h"

#include "core/Settings.h"
#include "core/VbError.h"
#include "platform/TerminationSignals.h"
#include "support/SimulatedInstrument.h"
#include "ui/main/AutomaticMode.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <utility>

using namespace transfers;

namespace {

const QColor kAutoModeDone{32, 128, 0};

// A pane text ending in a line break, as its line.
PaneLine Line(int number, const QColor &color) { return {LoadMessage(number).chopped(2), color}; }

}  // namespace

class AutomaticModeTest : public TransfersTest {
protected:
    void SetUp() override {
        TransfersTest::SetUp();
        cmdOptionUpdate = new QPushButton(QStringLiteral("Update"), &window);
        cmdOptionUpdate->setObjectName(QStringLiteral("cmdOption(0)"));
        cmdOptionUpdate->setEnabled(false);
        // The window's 100 ms timer, ten times faster: the waits last a fifth of a second.
        QObject::connect(&windowTimer, &QTimer::timeout, [this] { onTick(); });
        windowTimer.start(10);
        link->setPowerOffPause(100);
        automode = std::make_unique<AutomaticMode>(
            *link, *transfers, *pane, *upload, AutomaticModeControls{controls.cmdDown, cmdOptionUpdate, controls.chkAutoLoad},
            tickCount, [this] { ++runTreeDirtyMarks; });
    }
    void TearDown() override {
        automode.reset();
        Settings().AutoLoadEnabled = false;
        Settings().AutoRemoveEnabled = false;
        TransfersTest::TearDown();
    }

    // The instrument attached, the settings and boxes as the start-up leaves them.
    void attach(bool autoLoad, bool autoRemove, const char *description = kEveryLogInstrument) {
        startInstrument(QString::fromLatin1(description));
        OperationState = 0;
        Settings().AutoLoadEnabled = autoLoad;
        Settings().AutoRemoveEnabled = autoRemove;
        controls.chkAutoLoad[0]->setChecked(autoLoad);
        controls.chkAutoLoad[1]->setChecked(autoRemove);
        controls.chkAutoLoad[1]->setEnabled(autoLoad);
    }

    void onTick() {
        if (tickCount < lastTick)
            ++waitsStarted;
        ++tickCount;
        lastTick = tickCount;
        if (onWaitTick)
            onWaitTick();
    }

    QStringList requestHeads() const { return testsupport::RequestHeads(sim); }
    // The heads given, in the order the instrument first received them.
    QStringList firstRequests(const QStringList &of) const {
        QStringList order;
        for (const QString &head : requestHeads())
            if (of.contains(head) && !order.contains(head))
                order << head;
        return order;
    }

    // The window as every run leaves it, after the number of runs given.
    void expectWindowGivenBack(int runs = 1) {
        EXPECT_EQ(OperationState, 0);
        EXPECT_FALSE(upload->IsLoaded());
        EXPECT_TRUE(controls.chkAutoLoad[0]->isEnabled());
        EXPECT_EQ(controls.chkAutoLoad[1]->isEnabled(), controls.chkAutoLoad[0]->isChecked());
        EXPECT_TRUE(cmdOptionUpdate->isEnabled());
        EXPECT_FALSE(automode->Running());
        EXPECT_EQ(runTreeDirtyMarks, runs);
        for (int i = 0; i < 11; ++i)
            EXPECT_FALSE(button(i)->isEnabled()) << i;  // transfers run only through the automatic mode
    }

    void expectFailedInstrumentDownload() {
        EXPECT_GE(requestHeads().count("RO,W,"), 1);
        for (const char *head : {"DR,R,", "DJ,R,", "XC,E,"})
            EXPECT_FALSE(requestHeads().contains(head)) << head;
        EXPECT_EQ(e2e::rowCount(QStringLiteral("Log_Head")), 0);
        EXPECT_EQ(lastPaneLines(2), (std::vector<PaneLine>{Line(5411, kRed), {}}));
        EXPECT_EQ(MatchingPrefixes(SerialLogLines(), {5501, 5517, 5521, 5523, 5556, 5506, 5507, 5510, 5511}),
                  SerialPrefixes({5501, 5517, 5521, 5506, 5507, 5511}));
        expectWindowGivenBack();
    }

    std::vector<PaneLine> lastPaneLines(size_t count) const {
        const std::vector<PaneLine> lines = paneLines();
        return {lines.end() - std::min(count, lines.size()), lines.end()};
    }

    QPushButton *cmdOptionUpdate = nullptr;
    QTimer windowTimer;
    int32_t tickCount = 0;
    int32_t lastTick = 0;
    int waitsStarted = 0;
    std::function<void()> onWaitTick;
    int runTreeDirtyMarks = 0;
    std::unique_ptr<AutomaticMode> automode;
};

TEST_F(AutomaticModeTest, WithAutomaticDownloadOffTheConnectOffersTheCommands) {
    for (bool service : {false, true}) {
        SCOPED_TRACE(service ? "service mode" : "user mode");
        ServiceMode = service;
        if (!service)
            attach(false, true);
        for (QPushButton *b : controls.cmdDown)
            b->setEnabled(false);
        cmdOptionUpdate->setEnabled(false);

        automode->OnConnect();

        std::vector<bool> expected(11, false);
        for (int i : service ? std::vector<int>{0, 1, 8, 9, 10} : std::vector<int>{0, 1, 8})
            expected[i] = true;
        std::vector<bool> enabled;
        for (QPushButton *b : controls.cmdDown)
            enabled.push_back(b->isEnabled());
        EXPECT_EQ(enabled, expected);
        EXPECT_TRUE(cmdOptionUpdate->isEnabled());
        EXPECT_TRUE(requestHeads().isEmpty());
        EXPECT_EQ(OperationState, 0);
        EXPECT_FALSE(upload->IsLoaded());
    }
}

TEST_F(AutomaticModeTest, ACompleteRunDownloadsEveryKindClearsTheLoggerAndSwitchesOff) {
    ServiceMode = true;
    attach(true, true);
    bool runningShown = false;
    onRequest("DR,R,", [&] {
        runningShown = OperationState == 6 && upload->IsLoaded() && !upload->window()->isHidden() &&
                       !controls.chkAutoLoad[0]->isEnabled() && !controls.chkAutoLoad[1]->isEnabled();
    });

    automode->OnConnect();

    EXPECT_TRUE(runningShown);
    for (int types : {1, 2, 3, 5, 6, 7})
        EXPECT_EQ(headCount(types), 1) << types;
    EXPECT_EQ(firstRequests({"DR,R,", "DJ,R,", "VE,R,", "TV,R,", "DO,R,", "XC,E,", "RO,W,"}),
              (QStringList{"DR,R,", "DJ,R,", "VE,R,", "TV,R,", "DO,R,", "XC,E,", "RO,W,"}));
    EXPECT_FALSE(sim.poweredOn());
    EXPECT_EQ(waitsStarted, 2);  // before the clear and before the power-off
    EXPECT_EQ(MatchingPrefixes(SerialLogLines(),
                               {5501, 5517, 5523, 5530, 5571, 5577, 5583, 5556, 5557, 5506, 5507, 5510, 5511}),
              SerialPrefixes({5501, 5517, 5523, 5530, 5571, 5577, 5583, 5556, 5557, 5557, 5506, 5507, 5510}));
    EXPECT_EQ(lastPaneLines(6), (std::vector<PaneLine>{Line(5434, kGreen), {}, Line(5407, kGreen), {},
                                                        Line(5410, kAutoModeDone), {}}));
    EXPECT_EQ(paneLines().front(), Line(5401, QColor(128, 32, 0)));
    EXPECT_EQ(steps, (QStringList{"refreshInstrumentViews", "saveDisplaySettings", "resetDefaults", "readSettingsFile",
                                  "applyDisplaySettings", "showDownloadStatus", "activateFirstShow"}));
    EXPECT_FALSE(connected->CommFlags());
    expectWindowGivenBack();
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(AutomaticModeTest, WithoutServiceModeAndRemovalThereAreNoPowerEventsAndNoClear) {
    attach(true, false);

    automode->OnConnect();

    for (int types : {1, 2, 5, 6})
        EXPECT_EQ(headCount(types), 1) << types;
    EXPECT_EQ(headCount(7), 0);
    EXPECT_FALSE(requestHeads().contains("DO,R,"));
    EXPECT_FALSE(requestHeads().contains("XC,E,"));
    EXPECT_EQ(requestHeads().count("RO,W,"), 1);
    EXPECT_EQ(waitsStarted, 1);
    EXPECT_EQ(lastPaneLines(4), (std::vector<PaneLine>{Line(5407, kGreen), {}, Line(5410, kAutoModeDone), {}}));
    EXPECT_EQ(MatchingPrefixes(SerialLogLines(), {5501, 5556, 5506, 5510, 5511}), SerialPrefixes({5501, 5506, 5510}));
    expectWindowGivenBack();
}

// Nothing answering the run's first identity read, with every line down, is no instrument put in:
// no run starts, and nothing is sent to switch anything off.
TEST_F(AutomaticModeTest, NothingAnsweringWithEveryLineDownStartsNoRun) {
    fastTicks();
    attach(true, true);
    sim.setFault(sim::Fault::Silence, -1);
    automode->OnConnect();
    EXPECT_EQ(requestHeads(), QStringList(link->Retry() + 1, QStringLiteral("IN,R,")));
    EXPECT_TRUE(paneLines().empty());
    EXPECT_TRUE(SerialLogLines().contains(QStringLiteral("<<< Nothing answers in the cradle: no run >>>")));
    EXPECT_EQ(runTreeDirtyMarks, 0);
    EXPECT_FALSE(automode->Running());
}

// A failed instrument download ends the chain: no clear, the instrument still told to switch
// off, and the failure reported in red even when the instrument answered the power-off.
TEST_F(AutomaticModeTest, AFailedInstrumentDownloadReportsFailureThoughThePowerOffWasAnswered) {
    fastTicks();
    attach(true, true);
    sim.setFault(sim::Fault::Silence, -1, "XZ,R");
    automode->OnConnect();
    EXPECT_FALSE(sim.poweredOn());
    expectFailedInstrumentDownload();
}

TEST_F(AutomaticModeTest, CancelDuringTheIntervalDownloadStopsTheChainAndTheClear) {
    ServiceMode = true;
    attach(true, true);
    onRequest("DR,R,", [this] { pressCancel(); });

    automode->OnConnect();

    EXPECT_EQ(headCount(1), 0);
    for (const char *head : {"DJ,R,", "VE,R,", "TV,R,", "DO,R,", "XC,E,"})
        EXPECT_FALSE(requestHeads().contains(head)) << head;
    EXPECT_EQ(requestHeads().count("RO,W,"), 1);
    const QString canceled = LoadMessage(5462).remove(QStringLiteral("\r\n"));
    EXPECT_EQ(std::ranges::count(paneLines(), PaneLine{canceled, kRed}), 1);
    EXPECT_EQ(lastPaneLines(2), (std::vector<PaneLine>{Line(5411, kRed), {}}));
    EXPECT_TRUE(
        SerialLogLines().filter(QRegularExpression(QStringLiteral("\\S"))).last().startsWith(SerialPrefix(5511)));
    expectWindowGivenBack();
}

TEST_F(AutomaticModeTest, CancelDuringTheWaitBeforeTheClearKeepsTheLogger) {
    attach(true, true);
    onWaitTick = [this] {
        if (waitsStarted == 1 && tickCount == 10)
            pressCancel();
    };

    automode->OnConnect();

    for (int types : {1, 2, 5, 6})
        EXPECT_EQ(headCount(types), 1) << types;
    EXPECT_FALSE(requestHeads().contains("XC,E,"));
    EXPECT_EQ(requestHeads().count("RO,W,"), 1);
    EXPECT_EQ(lastPaneLines(2), (std::vector<PaneLine>{Line(5411, kRed), {}}));
    EXPECT_EQ(MatchingPrefixes(SerialLogLines(), {5556, 5510, 5511}), SerialPrefixes({5511}));
    expectWindowGivenBack();
}

// Nobody may be watching: the error waits on no box, it is said in the pane in red and in the
// serial log.
TEST_F(AutomaticModeTest, AnErrorInsideARunIsAFailedStepAndGivesTheWindowBack) {
    attach(true, true);
    // The database becomes unreadable while the interval trend arrives: storing it fails.
    onRequest("DR,R,", [] {
        QFile::remove(LogDatabasePath());
        QDir().mkpath(LogDatabasePath());
    });

    automode->OnConnect();

    EXPECT_EQ(dialogs.sequence(), QStringList{}) << "a box waited after the run";
    const std::vector<PaneLine> lines = paneLines();
    const auto error = std::ranges::find_if(lines, [](const PaneLine &line) {
        return line.color == kRed && line.text.contains(QStringLiteral("database"));
    });
    EXPECT_NE(error, lines.end()) << "the error is not in the pane";
    for (const char *head : {"DJ,R,", "XC,E,"})
        EXPECT_FALSE(requestHeads().contains(head)) << head;
    EXPECT_EQ(requestHeads().count("RO,W,"), 1);
    EXPECT_EQ(lastPaneLines(2), (std::vector<PaneLine>{Line(5411, kRed), {}}));
    EXPECT_EQ(SerialLogLines().filter(QStringLiteral("stopped by an error")).size(), 1);
    EXPECT_EQ(MatchingPrefixes(SerialLogLines(), {5506, 5510, 5511}), SerialPrefixes({5506, 5511}));
    expectWindowGivenBack();
}

// Connects reported while a run is in progress, directly and by the link, are not lost: one more
// run takes them once the first has ended, and the instrument put in meanwhile is downloaded.
TEST_F(AutomaticModeTest, ConnectsDuringARunAreTakenOnceItHasEnded) {
    attach(true, false);
    bool connectedAgain = false;
    onRequest("DR,R,", [this, &connectedAgain] {
        if (std::exchange(connectedAgain, true))
            return;
        automode->OnConnect();
        emit link->OnConnect();
    });
    QObject::connect(link.get(), &uclHvif::OnConnect, automode.get(), [this] { automode->OnConnect(); });
    // The next instrument is on once the first has been switched off.
    QObject::connect(link.get(), &uclHvif::OperationRunningChanged, &window, [this](bool running) {
        if (!running && requestHeads().count("RO,W,") == 1)
            sim.setPoweredOn(true);
    });

    automode->OnConnect();

    EXPECT_EQ(MatchingPrefixes(SerialLogLines(), {5501, 5510, 5511}), SerialPrefixes({5501, 5510, 5501, 5510}));
    EXPECT_EQ(requestHeads().count("DR,R,"), 2);
    EXPECT_EQ(requestHeads().count("RO,W,"), 2);
    expectWindowGivenBack(2);
}

namespace {

// A moment of a run at which a termination signal comes: before the connect, as the progress
// window gets its native window (just before the run's last look before showing it), or at the
// instrument's receipt of a request.
enum class SignalAt { Connect, ProgressWindow, Request };

struct SignalMoment {
    const char *name;
    SignalAt at;
    QByteArray head;             // the request, for SignalAt::Request
    QList<int> sequencesLogged;  // the serial log's sequence, clear and power-off starts, in order
    int waits;                   // the two-second waits started
};

void PrintTo(const SignalMoment &moment, std::ostream *os) { *os << moment.name; }

const SignalMoment kSignalMoments[] = {
    {"BeforeTheConnect", SignalAt::Connect, "", {}, 0},
    {"AsTheProgressWindowIsBuilt", SignalAt::ProgressWindow, "", {}, 0},
    {"AtTheFirstRequest", SignalAt::Request, "VP,R,", {5517}, 0},
    {"AtTheIntervalTrend", SignalAt::Request, "DR,R,", {5517, 5523}, 0},
    {"AtTheClear", SignalAt::Request, "XC,E,", {5517, 5523, 5530, 5571, 5577, 5556}, 1},
};

// The progress window, found by its name among all the application's events: the times the
// program showed it before and after the signal came, and, when asked, the signal raised as the
// window gets its native window.
class ProgressWindowWatch : public QObject {
public:
    explicit ProgressWindowWatch(bool raiseAtTheNativeWindow) : raise_(raiseAtTheNativeWindow) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    int shownBefore = 0;
    int shownAfter = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched->objectName() != QLatin1String("frmUpload"))
            return false;
        if (event->type() == QEvent::WinIdChange && raise_ && !TerminationSignals::Caught())
            std::raise(SIGTERM);
        if (event->type() == QEvent::Show && !event->spontaneous())
            ++(TerminationSignals::Caught() ? shownAfter : shownBefore);
        return false;
    }

private:
    bool raise_;
};

class AutomaticRunSignal : public AutomaticModeTest, public testing::WithParamInterface<SignalMoment> {};

}  // namespace

// A termination signal the event loop has not delivered yet (here it never is) ends the run as
// the program's end does: the request under way is answered, but no further request, sequence,
// clear, wait, power-off or reset follows, and the progress window is not shown after it.
TEST_P(AutomaticRunSignal, ACaughtSignalEndsTheRunAtItsNextStep) {
    const SignalMoment &moment = GetParam();
    attach(true, true);
    TerminationSignals terminationSignals;  // nothing connected: the signal is caught, never delivered
    ProgressWindowWatch progressWindow(moment.at == SignalAt::ProgressWindow);
    if (moment.at == SignalAt::Connect)
        std::raise(SIGTERM);
    QObject::connect(&sim, &sim::Simulator::frameReceived, &terminationSignals, [&moment](const QByteArray &raw) {
        if (moment.at == SignalAt::Request && raw.contains(moment.head) && !TerminationSignals::Caught())
            std::raise(SIGTERM);
    });

    automode->OnConnect();

    ASSERT_TRUE(TerminationSignals::Caught());
    EXPECT_EQ(MatchingPrefixes(SerialLogLines(), {5517, 5523, 5530, 5571, 5577, 5556, 5506}),
              SerialPrefixes(moment.sequencesLogged));
    EXPECT_EQ(waitsStarted, moment.waits);
    const QStringList asked = requestHeads();
    EXPECT_FALSE(asked.contains("RO,W,"));
    if (moment.at == SignalAt::Request) {
        EXPECT_EQ(asked.last(), moment.head);  // the request under way was the last
    } else {
        // The run's first identity read, the look at the cradle, comes before its progress window.
        EXPECT_EQ(asked, moment.at == SignalAt::ProgressWindow ? QStringList{"IN,R,"} : QStringList{});
    }
    EXPECT_TRUE(sim.poweredOn());
    EXPECT_FALSE(steps.contains("saveDisplaySettings"));
    EXPECT_FALSE(steps.contains("readSettingsFile"));
    // A run that had begun showed its progress window before the signal, never after it.
    EXPECT_EQ(progressWindow.shownBefore, moment.at == SignalAt::Request ? 1 : 0);
    EXPECT_EQ(progressWindow.shownAfter, 0);
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_FALSE(automode->Running());
    EXPECT_FALSE(upload->IsLoaded());
    EXPECT_EQ(OperationState, 0);
    if (moment.at == SignalAt::Connect) {
        EXPECT_TRUE(paneLines().empty());  // no run began
    } else {
        EXPECT_EQ(lastPaneLines(2), (std::vector<PaneLine>{Line(5411, kRed), {}}));
    }
}

INSTANTIATE_TEST_SUITE_P(, AutomaticRunSignal, testing::ValuesIn(kSignalMoments),
                         [](const testing::TestParamInfo<SignalMoment> &info) { return std::string(info.param.name); });

// A termination signal during the pause after an acknowledged power-off ends the run there: the
// pause is cut short, the port left closed and nothing of the window reset. Every step was done,
// the power off acknowledged: the pane says so, the run is reported complete and the window given
// back.
TEST_F(AutomaticModeTest, ASignalDuringThePowerOffPauseLeavesThePortClosedAndNothingReset) {
    attach(true, false);
    TerminationSignals terminationSignals;  // nothing connected: the signal is caught, never delivered
    raiseSignalInThePowerOffPause();

    automode->OnConnect();

    ASSERT_TRUE(TerminationSignals::Caught());
    EXPECT_FALSE(sim.poweredOn());  // told to switch off before the pause
    EXPECT_LT(pauseTicks, kSignalledPauseTicks);
    EXPECT_FALSE(link->PortOpen());
    EXPECT_EQ(steps, QStringList{"refreshInstrumentViews"});  // the instrument download's, no reset
    EXPECT_TRUE(connected->CommFlags());
    const QString acknowledged = QStringLiteral("The program is ending: the power off was acknowledged.");
    EXPECT_EQ(lastPaneLines(3), (std::vector<PaneLine>{{acknowledged, kGreen}, Line(5410, kAutoModeDone), {}}));
    EXPECT_EQ(MatchingPrefixes(SerialLogLines(), {5506, 5507, 5510, 5511}), SerialPrefixes({5506, 5510}));
    const QStringList log = SerialLogLines();
    const qsizetype ack = log.indexOf(QStringLiteral("<<< RO,W, acknowledged >>>"));
    ASSERT_GE(ack, 0);
    EXPECT_EQ(log.value(ack + 1), QStringLiteral("<<< %1 >>>").arg(acknowledged));
    window.show();
    SaveArtefact(&window, QStringLiteral("automatic-signal-after-an-acknowledged-power-off"));
    EXPECT_TRUE(dialogs.messages().empty());
    expectWindowGivenBack();
}

namespace {

class SignalAfterThePowerOff : public AutomaticModeTest, public testing::WithParamInterface<bool> {};

}  // namespace

// The instrument switches off on the power-off and its acknowledgement is lost; a termination
// signal comes in the silent identity read after it, or in the pause after the power-off taken as
// done. The run says that the power off went out and that the program ended before it was known to
// have switched the instrument off, not that it was never sent.
TEST_P(SignalAfterThePowerOff, SaysThePowerOffWentOut) {
    const bool inThePause = GetParam();
    fastTicks();
    attach(true, false);
    TerminationSignals terminationSignals;  // nothing connected: the signal is caught, never delivered
    sim.setFault(sim::Fault::Silence, 1, "RO,W");
    bool sent = false;  // the power-off went out
    if (inThePause) {
        raiseSignalInThePowerOffPause();
    } else {
        QObject::connect(&sim, &sim::Simulator::frameReceived, &terminationSignals, [&sent](const QByteArray &raw) {
            sent = sent || raw.contains("RO,W,");
            if (sent && raw.contains("IN,R,") && !TerminationSignals::Caught())
                std::raise(SIGTERM);
        });
    }

    automode->OnConnect();

    ASSERT_TRUE(TerminationSignals::Caught());
    EXPECT_FALSE(sim.poweredOn());
    const std::vector<PaneLine> pane = paneLines();
    EXPECT_NE(std::ranges::find(pane, PaneLine{QStringLiteral("The program is ending: the power off was sent, but "
                                                              "whether the instrument switched off was not heard."),
                                               kRed}),
              pane.end());
    for (const PaneLine &line : pane)
        EXPECT_FALSE(line.text.startsWith(QStringLiteral("The power off was not sent"))) << line.text.toStdString();
    EXPECT_EQ(lastPaneLines(2), (std::vector<PaneLine>{Line(5411, kRed), {}}));
    expectWindowGivenBack();
}

INSTANTIATE_TEST_SUITE_P(, SignalAfterThePowerOff, testing::Bool(), [](const testing::TestParamInfo<bool> &info) {
    return std::string(info.param ? "InThePause" : "InTheSilentIdentityRead");
});

namespace {

// An instrument with one log of every kind, its interval trend long enough for several blocks.
// Its clock stands still: the event logs are dated by it, and a run slowed by a fault must store
// what a clean run stores.
QString SeveralBlockInstrument() {
    QString description = QStringLiteral("clock 2024-01-01 12:00:00 stopped\n") + QString::fromLatin1(kEveryLogInstrument);
    QString samples;
    for (int k = 2; k < 100; ++k)
        samples += QStringLiteral("  sample %1 20.9 - -\n").arg(k);
    description.replace(QStringLiteral("  sample 1 20.8 - -\n"), QStringLiteral("  sample 1 20.8 - -\n") + samples);
    return description;
}

// A fault of the instrument simulator on the answers to one request of an automatic run.
struct RunFault {
    const char *name;
    sim::Fault fault;
    int times;  // -1: every answer
    QByteArray head;
    bool recovered;  // the link gets every log whole despite it
};

void PrintTo(const RunFault &fault, std::ostream *os) { *os << fault.name; }

const RunFault kRunFaults[] = {
    // Every fault mode, on every answer to the interval-trend request.
    {"BadChecksum", sim::Fault::BadChecksum, -1, "DR,R", false},
    {"Nak", sim::Fault::Nak, -1, "DR,R", false},
    {"Busy", sim::Fault::Busy, -1, "DR,R", false},
    {"Silence", sim::Fault::Silence, -1, "DR,R", false},
    {"LoneCr", sim::Fault::LoneCr, -1, "DR,R", false},
    {"LostAck", sim::Fault::LostAck, -1, "DR,R", false},
    {"Split", sim::Fault::Split, -1, "DR,R", true},
    {"Merged", sim::Fault::Merged, -1, "DR,R", true},
    {"Junk", sim::Fault::Junk, -1, "DR,R", true},
    {"Slow", sim::Fault::Slow, -1, "DR,R", true},
    // The busy answer to each log request: always, and once.
    {"BusyAlarmTrend", sim::Fault::Busy, -1, "DJ,R", false},
    {"BusyAlarmEvents", sim::Fault::Busy, -1, "VE,R", false},
    {"BusyTroubleEvents", sim::Fault::Busy, -1, "TV,R", false},
    {"BusyPowerEvents", sim::Fault::Busy, -1, "DO,R", false},
    {"BusyHistory", sim::Fault::Busy, -1, "IH,R", false},
    {"BusyOnceIntervalTrend", sim::Fault::Busy, 1, "DR,R", true},
    {"BusyOnceAlarmTrend", sim::Fault::Busy, 1, "DJ,R", true},
    {"BusyOnceAlarmEvents", sim::Fault::Busy, 1, "VE,R", true},
    {"BusyOnceTroubleEvents", sim::Fault::Busy, 1, "TV,R", true},
    {"BusyOncePowerEvents", sim::Fault::Busy, 1, "DO,R", true},
    {"BusyOnceHistory", sim::Fault::Busy, 1, "IH,R", true},
};

class AutomaticRunFault : public AutomaticModeTest, public testing::WithParamInterface<RunFault> {};

}  // namespace

// With automatic removal on, the logger is cleared only after a run in which every download
// returned True: a fault the link recovers from leaves the database a clean run leaves; any
// other ends with the run reported failed in red, nothing cleared and the instrument still
// switched off.
TEST_P(AutomaticRunFault, TheLoggerIsClearedOnlyAfterEveryDownloadSucceeded) {
    const RunFault &c = GetParam();
    ServiceMode = true;
    const QByteArray description = SeveralBlockInstrument().toLatin1();
    attach(true, true, description.constData());
    std::string clean;
    if (c.recovered) {
        automode->OnConnect();
        ASSERT_TRUE(requestHeads().contains("XC,E,"));
        clean = StoredLogsText();
        QFile::remove(LogDatabasePath());
        CreateLogDatabase(LogDatabasePath());
        instrument = testsupport::DescribedInstrument(sim, QString::fromLatin1(description));  // logs not erased
        sim.setPoweredOn(true);
        sim.clearRecord();
        runTreeDirtyMarks = 0;
    }
    // The time-outs come at once where no answer is late: after a fault that is not overcome,
    // and before a busy instrument is asked again; otherwise after a second.
    if (!c.recovered || c.fault == sim::Fault::Busy)
        fastTicks();
    else
        link->setTimeout(1);
    sim.setFault(c.fault, c.times, c.head);

    automode->OnConnect();

    EXPECT_EQ(requestHeads().contains("XC,E,"), c.recovered);
    EXPECT_EQ(requestHeads().count("RO,W,"), 1);
    EXPECT_EQ(lastPaneLines(2), (std::vector<PaneLine>{c.recovered ? Line(5410, kAutoModeDone) : Line(5411, kRed), {}}));
    if (c.recovered)
        EXPECT_EQ(StoredLogsText(), clean);
    else
        EXPECT_FALSE(instrument->memory().intervalTrends.isEmpty());
    expectWindowGivenBack();
    if (QLatin1String(c.name) == QLatin1String("BusyHistory"))
        SaveArtefact(&window, QStringLiteral("automatic-run-history-busy"));
}

INSTANTIATE_TEST_SUITE_P(, AutomaticRunFault, testing::ValuesIn(kRunFaults),
                         [](const testing::TestParamInfo<RunFault> &info) { return std::string(info.param.name); });
