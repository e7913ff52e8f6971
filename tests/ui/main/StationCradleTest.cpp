// A station nobody watches, its instruments put into a cradle that moves the port's modem lines:
// the real window with automatic download and removal on, against a simulated instrument whose
// cradle moves carrier, DSR and CTS as real contacts do. Three instruments are put in one after
// the other; each must be downloaded exactly once, cleared only after its whole download and
// switched off, with no run against an empty cradle and no box.
#include "ArtefactsHelper.h"
#include "MainWindowFixture.h"
#include "PaneLines.h"

#include "TransfersHost.h"

#include "link/uclHvif.h"
#include "sim/Description.h"
#include "ui/main/AutomaticMode.h"
#include "support/PtyPeer.h"
#include "support/SerialLogLines.h"
#include "ui/common/TransferLog.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>

namespace {

using testsupport::MatchingPrefixes;
using testsupport::PtyPeer;
using testsupport::SerialLogLines;
using testsupport::SerialPrefix;
using testsupport::SerialPrefixes;

const QString kBlankSerial = QStringLiteral("\" \"");

// Instrument k (1 to 3): its own identity and logs of its own dates. Its serial number is SN000k
// unless told (kBlankSerial for a blank one); its trend logs carry the serial number they were
// recorded under, the instrument's own unless told.
QString InstrumentText(int k, const QString &serial = {}, const QString &trendsRecordedUnder = {}) {
    const QString own = serial.isEmpty() ? QStringLiteral("SN000%1").arg(k) : serial;
    const QString recordedUnder =
        trendsRecordedUnder.isEmpty() ? QString() : QStringLiteral("  identity USER0%1 ST-%1 %2\n").arg(k).arg(trendsRecordedUnder);
    return QStringLiteral(R"(user USER0%1
station ST-%1
serial %2
clock 2024-01-01 12:00:00 stopped
gas 0 CH4 100 1 %LEL
interval-trend 1
%3  start 2024-03-0%1 08:00:00
  every 60
  sample 0 20.%1 - -
  sample 1 20.8 - -
end
alarm-trend 1
%3  start 2024-03-1%1 10:00:00
  every 10
  sample 5 20.%1 - -
end
alarm-event 1
  start 2024-04-0%1 07:30:00
  event 2 1
end
)")
        .arg(k)
        .arg(own, recordedUnder);
}

// How the cradle's contacts make the lines as an instrument is put in.
enum class Rise {
    Together,  // carrier, DSR and CTS in the same moment
    OneByOne,  // CTS, then DSR, then carrier, each in a poll of its own
    Bouncing,  // up, down and up again within 200 ms
};

// When the next instrument is put in.
enum class PutIn {
    AfterRemoval,       // the last one taken out after its run, the next put in a little later
    DuringPause,        // both during the pause of the power-off, while the port is closed
    JustAfterReset,     // at once when the run has ended
    EightSecondsLater,  // the last one, switched off, came on again in the cradle meanwhile
};

// How the instrument put in during the pause answers the identity read at the reopen.
enum class Probe {
    Answered,
    FirstAnswerLost,
    FirstAnswerLate,  // 1.5 s late, past the reply time-out
};

struct CradleCase {
    const char *name;
    Rise rise;
    bool linesFallAtPowerOff;  // the instrument drops its lines as it switches off
    PutIn putIn;
    bool firstRefusesPowerOff = false;
    Probe probe = Probe::Answered;
};

void PrintTo(const CradleCase &c, std::ostream *os) { *os << c.name; }

// The stored rows without their sequence numbers, which follow the order things were stored in:
// a log's rows name their head by its text, and the rows are sorted.
std::string RowsInAnyOrder(const std::string &text) {
    std::map<QString, QString> heads;  // head number, head row
    const QStringList lines = QString::fromStdString(text).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("Log_Head:")))
            heads[line.section(u'|', 0, 0).section(u':', 1)] = line.section(u'|', 1);
    }
    QStringList rows;
    for (const QString &line : lines) {
        const QString table = line.section(u':', 0, 0);
        QString rest = line.section(u'|', 1);
        if (table != QLatin1String("Log_Head") && !table.startsWith(QLatin1String("cLatest")))
            rest = heads[rest.section(u'|', 0, 0)] + u'|' + rest.section(u'|', 1);
        rows << table + u'|' + rest;
    }
    rows.sort();
    return rows.join(u'\n').toStdString();
}

// Lets the window and the simulator run for `ms` milliseconds.
void Wait(int ms) { PtyPeer::waitFor([] { return false; }, ms); }

// Every line of the cradle down for `ms` milliseconds, then up again. Lines that come back switch the
// simulator's instrument on, unless it is one switched off, which stays off.
void Bounce(sim::Simulator &sim, QObject &scope, int ms, bool staysOff = false) {
    sim.setModemLines(0);
    QTimer::singleShot(ms, &scope, [&sim, staysOff] {
        sim.setModemLines(sim::Simulator::AllLines);
        if (staysOff)
            sim.setPoweredOn(false);
    });
}

}  // namespace

class StationCradleTest : public MainWindowOnSimulatorTest {
protected:
    void SetUp() override {
        MainWindowOnSimulatorTest::SetUp();
        const QString linesFile = programFile(QStringLiteral("cradle-lines"));
        qputenv("TQ35X_COM1_LINES", linesFile.toLocal8Bit());
        sim.setModemLineFile(linesFile);
        WriteProgramFile(QStringLiteral("TQ-35X.ini"), "Timeout\t1\r\nRetry\t1\r\nAuto Load Mode\tFalse\tTrue\tTrue\r\n");
        ASSERT_TRUE(describeInstrument(InstrumentText(1).toLatin1().constData()));
        sim.setModemLines(sim::Simulator::AllLines);
        QObject::connect(&sim, &sim::Simulator::frameReceived, [this](const QByteArray &raw) {
            // Requests only: an acknowledgement or a refusal has its answer character where a
            // request has the "," after its form letter.
            if (raw.size() > 10 && raw.at(9) == ',')
                requests[inCradle] << QString::fromLatin1(raw.mid(5, 5));
        });
    }
    void TearDown() override {
        MainWindowOnSimulatorTest::TearDown();
        qunsetenv("TQ35X_COM1_LINES");
    }

    void loadWithRun() {
        window = std::make_unique<frmMain>();
        window->link().setPowerOffPause(1000);
        window->automaticMode().setStepWaitTicks(stepWaitTicks);
        if (lookingTime)
            window->automaticMode().setLookingTime(*lookingTime);
        window->Load();
    }

    void takeOut() {
        sim.setModemLines(0);
        inCradle = 0;
    }
    // Taken out, and put down once the link has seen it go: lines that were up have stayed down
    // past a bounce.
    void takeOutAndWaitTillSeen() {
        const bool linesWereUp = sim.modemLines() != 0;
        const int32_t seen = window->link().InstrumentsTakenOut();
        takeOut();
        if (linesWereUp) {
            ASSERT_TRUE(PtyPeer::waitFor([&] { return window->link().InstrumentsTakenOut() > seen; }, 10000));
        }
    }

    // Instrument k, described by `text`, is the one that answers; no modem line moves.
    void answeringInstead(int k, const QString &text) {
        sim::Memory memory = sim::Memory::standard();
        QString error;
        ASSERT_TRUE(sim::readDescription(text, memory, &error)) << error.toStdString();
        instrument->memory() = memory;
        sim.clearFaults();
        inCradle = k;
    }

    // Instrument k into the cradle, its lines made as the case's contacts make them.
    void putIn(int k, const QString &serial = {}) { putInDescribed(k, InstrumentText(k, serial)); }
    void putInDescribed(int k, const QString &text) {
        answeringInstead(k, text);
        using sim::Simulator;
        switch (rise) {
        case Rise::Together: sim.setModemLines(Simulator::AllLines); break;
        case Rise::OneByOne:
            sim.setModemLines(Simulator::CTS);
            QTimer::singleShot(150, &sim, [this] { sim.setModemLines(Simulator::CTS | Simulator::DSR); });
            QTimer::singleShot(300, &sim, [this] { sim.setModemLines(Simulator::AllLines); });
            break;
        case Rise::Bouncing:
            // Before its first answer, which tells the run's instrument: a bounce after it leaves
            // the instrument to a run of its own, as another of the same serial number may be in.
            sim.setSlowDelay(300);
            sim.setFault(sim::Fault::Slow, 1, "IN,R");
            sim.setModemLines(Simulator::AllLines);
            QTimer::singleShot(80, &sim, [this] { sim.setModemLines(0); });
            QTimer::singleShot(160, &sim, [this] { sim.setModemLines(Simulator::AllLines); });
            break;
        }
    }

    // Instrument 1's run, then instrument 2 put in with contacts that drop for 150 ms at every log
    // request it receives while `dropping` holds: its run stops at the first drop, and the run of its
    // own that follows meets a drop too. Returns once those three runs have ended.
    void putInWithContactsThatKeepDropping(QObject &scope, const bool &dropping) {
        loadWithRun();
        ASSERT_EQ(RunsEnded(), 1);
        takeOutAndWaitTillSeen();
        QObject::connect(&sim, &sim::Simulator::frameReceived, &scope, [this, &scope, &dropping](const QByteArray &raw) {
            if (dropping && inCradle == 2 &&
                (raw.contains("DR,R,") || raw.contains("DJ,R,") || raw.contains("VE,R,") || raw.contains("TV,R,")))
                Bounce(sim, scope, 150);
        });
        putIn(2);
        ASSERT_TRUE(PtyPeer::waitFor([] { return RunsEnded() >= 3; }, 90000));
    }

    static int LoggedLines(const QList<int> &numbers) {
        return static_cast<int>(MatchingPrefixes(SerialLogLines(), numbers).size());
    }
    static int RunsStarted() { return LoggedLines({5501}); }
    static int RunsEnded() { return LoggedLines({5510, 5511}); }
    // The pane's last line that is not empty.
    PaneLine LastPaneLine() const {
        std::vector<PaneLine> pane = PaneLines(window->transferLog());
        std::erase_if(pane, [](const PaneLine &line) { return line.text.isEmpty(); });
        return pane.empty() ? PaneLine{} : pane.back();
    }
    // Whether the pane holds the line, in red.
    bool PaneSaysInRed(const QString &text) const {
        const std::vector<PaneLine> pane = PaneLines(window->transferLog());
        return std::ranges::find(pane, PaneLine{text, QColor(255, 0, 0)}) != pane.end();
    }
    // The rows a clean station stores for the instruments given, in any order.
    static std::string CleanRowsOf(std::initializer_list<int> instruments) {
        QFile clean(QStringLiteral(TQ_TEST_DATA "/station-three-instruments.txt"));
        if (!clean.open(QIODevice::ReadOnly))
            return "station-three-instruments.txt not read";
        QStringList kept;
        for (const QString &row : QString::fromStdString(RowsInAnyOrder(clean.readAll().toStdString())).split(u'\n')) {
            for (int k : instruments)
                if (row.contains(QStringLiteral("|SN000%1|").arg(k)))
                    kept << row;
        }
        return kept.join(u'\n').toStdString();
    }

    // The requests each instrument received (0: sent to an empty cradle).
    std::map<int, QStringList> requests;
    // The run's waits before the erase and the power-off, in 100 ms ticks: short, unless a test puts
    // its hand at the cradle inside them.
    int32_t stepWaitTicks = 3;
    // How long an instrument that does not answer is looked at: the program's own time unless set.
    std::optional<std::chrono::milliseconds> lookingTime;
    int inCradle = 1;
    Rise rise = Rise::Together;
};

// Cases that put a hand at the cradle inside the run's waits before the erase and the power-off,
// which keep their two seconds.
template <typename Case>
class HandInTheRunsWaits : public StationCradleTest, public testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        StationCradleTest::SetUp();
        stepWaitTicks = 20;
    }
};

class StationCradle : public StationCradleTest, public testing::WithParamInterface<CradleCase> {
protected:
    void SetUp() override {
        StationCradleTest::SetUp();
        rise = GetParam().rise;
    }
};

// Each run's instrument is downloaded once, cleared after its whole download and then switched
// off; the stored rows are those of a clean station.
TEST_P(StationCradle, EachInstrumentIsDownloadedExactlyOnce) {
    const CradleCase &c = GetParam();
    if (c.firstRefusesPowerOff)
        sim.setFault(sim::Fault::Refuse, -1, "RO,W");
    int next = 2;
    QObject::connect(&sim, &sim::Simulator::poweredOff, [this, &c, &next] {
        if (c.linesFallAtPowerOff)
            sim.setModemLines(0);
        if (c.putIn != PutIn::DuringPause || next > 3)
            return;
        const int k = next++;
        QTimer::singleShot(200, &sim, [this] { takeOut(); });
        QTimer::singleShot(500, &sim, [this, &c, k] {
            putIn(k);
            if (c.probe == Probe::FirstAnswerLate) {
                sim.setSlowDelay(1500);
                sim.setFault(sim::Fault::Slow, 1, "IN,R");
            } else if (c.probe == Probe::FirstAnswerLost) {
                sim.setFault(sim::Fault::Silence, 1, "IN,R");
            }
        });
    });

    loadWithRun();
    ASSERT_EQ(RunsEnded(), 1);

    for (int k = 2; k <= 3; ++k) {
        switch (c.putIn) {
        case PutIn::DuringPause: break;
        case PutIn::AfterRemoval:
            takeOutAndWaitTillSeen();
            putIn(k);
            break;
        case PutIn::JustAfterReset:
            takeOut();
            Wait(100);
            putIn(k);
            break;
        case PutIn::EightSecondsLater:
            Wait(1000);
            sim.setPoweredOn(true);  // as the simulator does after its power-on delay
            Wait(7000);
            takeOutAndWaitTillSeen();
            putIn(k);
            break;
        }
        ASSERT_TRUE(PtyPeer::waitFor([k] { return RunsEnded() >= k; }, 90000)) << "instrument " << k << " had no run";
    }
    Wait(1500);  // a run that should not start has had its time to

    EXPECT_EQ(RunsStarted(), 3);
    EXPECT_EQ(RunsEnded(), 3);
    EXPECT_EQ(dialogs.sequence(), QStringList{}) << "a box waited in an automatic run";
    EXPECT_EQ(requests[0], QStringList{}) << "requests went to an empty cradle";
    for (int k = 1; k <= 3; ++k) {
        const QStringList &sent = requests[k];
        SCOPED_TRACE(testing::Message() << "instrument " << k << ": " << sent.join(u' ').toStdString());
        // A first request sent while the contacts bounce goes unheard and is sent again: the
        // instrument's reads are counted by their last, the latest calibration. Lines that bounce
        // to all down inside the instrument read have it read again.
        for (const char *download : {"DR,R,", "DJ,R,", "VE,R,", "TV,R,", "XC,E,"})
            EXPECT_EQ(sent.count(QLatin1String(download)), 1) << download;
        EXPECT_EQ(sent.count(QStringLiteral("SO,R,")), c.rise == Rise::Bouncing ? sent.count(QStringLiteral("SO,R,")) : 1);
        EXPECT_LE(sent.count(QStringLiteral("SO,R,")), 2);
        EXPECT_GT(sent.indexOf(QStringLiteral("XC,E,")), sent.indexOf(QStringLiteral("TV,R,")));
        EXPECT_GT(sent.indexOf(QStringLiteral("RO,W,")), sent.indexOf(QStringLiteral("XC,E,")));
    }
    EXPECT_FALSE(sim.poweredOn()) << "the last instrument was not switched off";
    // The rows a clean station stores for the three, the times of writing masked.
    QFile clean(QStringLiteral(TQ_TEST_DATA "/station-three-instruments.txt"));
    ASSERT_TRUE(clean.open(QIODevice::ReadOnly));
    EXPECT_EQ(transfers::StoredLogsText(), clean.readAll().toStdString());
    EXPECT_EQ(LastPaneLine(), (PaneLine{LoadMessage(5410).chopped(2), QColor(32, 128, 0)}));
    if (c.rise == Rise::Together && c.putIn == PutIn::AfterRemoval && !c.linesFallAtPowerOff && !c.firstRefusesPowerOff) {
        window->show();
        SaveArtefact(window.get(), QStringLiteral("station-cradle-third-instrument"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StationCradle,
    testing::Values(CradleCase{"RisingTogether", Rise::Together, false, PutIn::AfterRemoval},
                    CradleCase{"RisingOneByOne", Rise::OneByOne, false, PutIn::AfterRemoval},
                    CradleCase{"Bouncing", Rise::Bouncing, false, PutIn::AfterRemoval},
                    CradleCase{"FallingAtPowerOff", Rise::Together, true, PutIn::AfterRemoval},
                    CradleCase{"FallingAtPowerOffBouncingJustAfterReset", Rise::Bouncing, true, PutIn::JustAfterReset},
                    CradleCase{"PutInDuringPause", Rise::Together, false, PutIn::DuringPause},
                    CradleCase{"OneByOneDuringPause", Rise::OneByOne, false, PutIn::DuringPause},
                    CradleCase{"DuringPauseFirstProbeAnswerLost", Rise::Together, false, PutIn::DuringPause, false,
                               Probe::FirstAnswerLost},
                    CradleCase{"DuringPauseFirstProbeAnswerLate", Rise::Together, false, PutIn::DuringPause, false,
                               Probe::FirstAnswerLate},
                    CradleCase{"PutInJustAfterReset", Rise::Together, false, PutIn::JustAfterReset},
                    CradleCase{"PutInEightSecondsLater", Rise::Together, false, PutIn::EightSecondsLater},
                    CradleCase{"RefusedPowerOffThenRemoval", Rise::Together, false, PutIn::AfterRemoval, true}),
    [](const testing::TestParamInfo<CradleCase> &info) { return std::string(info.param.name); });

// The instrument is taken out in the middle of its run and the next one put in: the run stops at
// once, and the next one is neither cleared nor switched off before its own run has downloaded
// it. The first one, put back, is downloaded whole.
TEST_F(StationCradleTest, AnInstrumentTakenOutDuringItsRunLeavesTheNextOneToItsOwnRun) {
    loadWithRun();
    ASSERT_EQ(RunsEnded(), 1);
    takeOutAndWaitTillSeen();
    // The second one goes at its alarm-trend request; the third comes once the link has seen it go.
    bool swapped = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [this, &watch] {
        if (window->link().InstrumentsTakenOut() < 2)
            return;
        watch.stop();
        putIn(3);
    });
    QObject::connect(&sim, &sim::Simulator::frameReceived, [this, &swapped, &watch](const QByteArray &raw) {
        if (swapped || inCradle != 2 || !raw.contains("DJ,R,"))
            return;
        swapped = true;
        takeOut();
        watch.start(20);
    });
    putIn(2);
    ASSERT_TRUE(PtyPeer::waitFor([] { return RunsEnded() >= 3; }, 90000));
    takeOutAndWaitTillSeen();
    putIn(2);
    ASSERT_TRUE(PtyPeer::waitFor([] { return RunsEnded() >= 4; }, 90000));
    Wait(1500);

    EXPECT_EQ(RunsStarted(), 4);
    EXPECT_EQ(dialogs.sequence(), QStringList{});
    const QString takenOut =
        QStringLiteral("<<< The instrument was taken out during the automatic run: the run stopped there. >>>");
    EXPECT_EQ(SerialLogLines().count(takenOut), 1);
    for (int k = 1; k <= 3; ++k) {
        const QStringList &sent = requests[k];
        SCOPED_TRACE(testing::Message() << "instrument " << k << ": " << sent.join(u' ').toStdString());
        EXPECT_EQ(sent.count(QStringLiteral("XC,E,")), 1);
        EXPECT_EQ(sent.count(QStringLiteral("RO,W,")), 1);
        EXPECT_GT(sent.indexOf(QStringLiteral("XC,E,")), sent.lastIndexOf(QStringLiteral("TV,R,")));
    }
    EXPECT_EQ(requests[2].count(QStringLiteral("DR,R,")), 2) << "the second instrument is downloaded whole again";
    EXPECT_EQ(requests[3].count(QStringLiteral("DR,R,")), 1);
    const std::vector<DatabaseRow> logs =
        e2e::rows(QStringLiteral("Select SerialNo, Count(*) As N From Log_Head Group By SerialNo Order By SerialNo"));
    ASSERT_EQ(logs.size(), 3u);
    for (const DatabaseRow &row : logs)
        EXPECT_EQ(row.value(QStringLiteral("N")).toInt(), 3) << row.value(QStringLiteral("SerialNo")).toString().toStdString();
}

namespace {

// Where instrument 2 is taken out and instrument 3 put in in its place.
enum class SwapAt {
    AlarmTrendRequest,     // as instrument 2 receives the alarm-trend request, in the middle of its download
    HistoryRequest,        // as it receives the request of channel 3's calibration history
    WaitBeforeClear,       // 400 ms after it received the trouble-event request: in the wait before the clear
    WaitBeforePowerOff,    // 400 ms after it received the clear's first poll: in the wait before the power-off
    AfterRefusedPowerOff,  // once its run, whose power-off it refused, has ended
    ClearAnswerLost,       // 100 ms after it received the erase, whose answer is lost: before the resend
    PowerOffAnswerLost,    // 100 ms after it received the power-off, whose answer is lost: before the resend
    LateReadBeforeClear,   // 100 ms into the identity read right before the erase, answered 700 ms late
    LateReadBeforePowerOff,  // the same with the identity read right before the power-off
    ReadAfterARefusal,     // as it receives the identity read after refusing the power-off: before the resend
};

struct SwapCase {
    const char *name;
    SwapAt at;
    int gapMs;  // the cradle stays empty this long; below 500 ms the lines seem to bounce
};

void PrintTo(const SwapCase &c, std::ostream *os) { *os << c.name; }

}  // namespace

using QuickSwap = HandInTheRunsWaits<SwapCase>;

// Instrument 2 is swapped for instrument 3, as quickly as a hand does it, at a moment of its run or
// after it. Every instrument is downloaded whole exactly once, nothing of one is stored under
// another's identity, and nothing is erased or switched off but by the run that downloaded it. An
// instrument taken out in the middle of its download is put back once instrument 3 is done.
TEST_P(QuickSwap, EachInstrumentIsDownloadedOnceAndClearedAndSwitchedOffOnlyByItsOwnRun) {
    const SwapCase &c = GetParam();
    const bool partlyDownloaded = c.at == SwapAt::AlarmTrendRequest || c.at == SwapAt::HistoryRequest;
    const auto swap = [this, &c] {
        takeOut();
        QTimer::singleShot(c.gapMs, &sim, [this] { putIn(3); });
    };
    const std::map<SwapAt, std::pair<QByteArray, int>> triggers = {
        {SwapAt::AlarmTrendRequest, {"DJ,R,", 0}},
        {SwapAt::HistoryRequest, {"IH,R,3,", 0}},
        {SwapAt::WaitBeforeClear, {"TV,R,", 400}},
        {SwapAt::WaitBeforePowerOff, {"XC,C,", 400}},
        {SwapAt::ClearAnswerLost, {"XC,E,", 100}},
        {SwapAt::PowerOffAnswerLost, {"RO,W,", 100}},
        {SwapAt::LateReadBeforeClear, {"IN,R,", 100}},
        {SwapAt::LateReadBeforePowerOff, {"IN,R,", 100}},
        {SwapAt::ReadAfterARefusal, {"IN,R,", 0}},
    };
    // The request after which the trigger's request counts, and which of those it must be.
    const std::map<SwapAt, std::pair<QByteArray, int>> after = {
        {SwapAt::LateReadBeforeClear, {"TV,R,", 2}},  // the first checks the trouble events' download
        {SwapAt::LateReadBeforePowerOff, {"XC,C,", 1}},
        {SwapAt::ReadAfterARefusal, {"RO,W,", 1}},
    };
    int counted = 0;
    bool armed = !after.contains(c.at);
    QObject scope;
    bool swapped = false;
    if (const auto trigger = triggers.find(c.at); trigger != triggers.end()) {
        const QByteArray request = trigger->second.first;
        const int delayMs = trigger->second.second;
        QObject::connect(&sim, &sim::Simulator::frameReceived, &scope, [&, request, delayMs](const QByteArray &raw) {
            if (swapped || inCradle != 2)
                return;
            if (const auto arm = after.find(c.at); arm != after.end() && raw.contains(arm->second.first)) {
                armed = true;
                counted = 0;
            }
            if (!armed || !raw.contains(request) || (after.contains(c.at) && ++counted < after.at(c.at).second))
                return;
            swapped = true;
            if (c.at == SwapAt::ClearAnswerLost || c.at == SwapAt::PowerOffAnswerLost)
                sim.setFault(sim::Fault::Silence, 1, request.left(4));  // carried out, its answer lost
            if (c.at == SwapAt::LateReadBeforeClear || c.at == SwapAt::LateReadBeforePowerOff) {
                sim.setSlowDelay(700);
                sim.setFault(sim::Fault::Slow, 1, "IN,R");
            }
            // At once, before the instrument answers; later, from the message loop.
            if (delayMs == 0)
                swap();
            else
                QTimer::singleShot(delayMs, &scope, swap);
        });
    }
    const QString takenOut =
        QStringLiteral("The instrument was taken out during the automatic run: the run stopped there.");

    loadWithRun();
    ASSERT_EQ(RunsEnded(), 1);
    takeOutAndWaitTillSeen();
    putIn(2);
    if (c.at == SwapAt::ReadAfterARefusal)
        sim.setFault(sim::Fault::Refuse, -1, "RO,W");
    if (c.at == SwapAt::AfterRefusedPowerOff) {
        sim.setFault(sim::Fault::Refuse, -1, "RO,W");
        ASSERT_TRUE(PtyPeer::waitFor([] { return RunsEnded() >= 2; }, 90000));
        swap();
    }
    // Instrument 2's run as the pane shows it once instrument 3's own run has begun, before that
    // run's power-off resets the pane.
    std::vector<PaneLine> secondRunPane;
    QObject::connect(&sim, &sim::Simulator::frameReceived, &scope, [&](const QByteArray &raw) {
        if (!secondRunPane.empty() || inCradle != 3 || !raw.contains("VP,R,"))
            return;
        // From its start line, or from the top when its power-off's reset emptied the pane (it kept
        // the run's red lines), to the start line of instrument 3's run.
        const std::vector<PaneLine> pane = PaneLines(window->transferLog());
        const auto isStart = [](const PaneLine &line) { return line.text == LoadMessage(5401).chopped(2); };
        const auto third = std::find_if(pane.rbegin(), pane.rend(), isStart);
        const auto second = std::find_if(third == pane.rend() ? third : third + 1, pane.rend(), isStart);
        secondRunPane.assign(second == pane.rend() ? pane.begin() : second.base() - 1,
                             third == pane.rend() ? pane.end() : third.base() - 1);
        if (c.at == SwapAt::WaitBeforeClear && c.gapMs == 300) {
            window->show();
            SaveArtefact(window.get(), QStringLiteral("station-cradle-quick-swap"));
        }
    });
    ASSERT_TRUE(PtyPeer::waitFor([] { return RunsEnded() >= 3; }, 90000)) << "instrument 3 had no run";
    if (partlyDownloaded) {
        takeOutAndWaitTillSeen();
        putIn(2);
        ASSERT_TRUE(PtyPeer::waitFor([] { return RunsEnded() >= 4; }, 90000)) << "instrument 2 put back had no run";
    }
    Wait(1500);  // a run that should not start has had its time to

    const int runs = partlyDownloaded ? 4 : 3;
    EXPECT_EQ(RunsStarted(), runs);
    EXPECT_EQ(RunsEnded(), runs);
    EXPECT_EQ(dialogs.sequence(), QStringList{}) << "a box waited in an automatic run";
    EXPECT_EQ(requests[0], QStringList{}) << "requests went to an empty cradle";
    for (int k = 1; k <= 3; ++k) {
        const QStringList &sent = requests[k];
        SCOPED_TRACE(testing::Message() << "instrument " << k << ": " << sent.join(u' ').toStdString());
        // The trouble events are the last download of a run: asked for once, the download was whole once.
        EXPECT_EQ(sent.count(QStringLiteral("TV,R,")), 1);
        EXPECT_LE(sent.count(QStringLiteral("XC,E,")), 1);
        for (const QString &end : {QStringLiteral("XC,E,"), QStringLiteral("RO,W,")}) {
            if (sent.contains(end)) {
                EXPECT_GT(sent.indexOf(end), sent.indexOf(QStringLiteral("TV,R,"))) << end.toStdString();
            }
        }
    }
    EXPECT_FALSE(sim.poweredOn()) << "the last instrument was not switched off";
    // Why instrument 2's run stopped: taken out. Where the late answer of its identity read beats
    // the reply time-out, the run's own instrument answered it as the lines went down, which tells
    // no instrument from another: lines that went down.
    QStringList stopped{takenOut};
    if (c.at == SwapAt::LateReadBeforeClear || c.at == SwapAt::LateReadBeforePowerOff) {
        stopped << QStringLiteral("Every modem line went down during the run: the instrument in the cradle may be "
                                  "another, even one of the same serial number, so the run stopped there.");
    }
    const QStringList log = SerialLogLines();
    qsizetype said = 0;
    for (const QString &reason : stopped)
        said += log.count(QStringLiteral("<<< %1 >>>").arg(reason));
    EXPECT_EQ(said, c.at == SwapAt::AfterRefusedPowerOff ? 0 : 1);
    // Instrument 2's run says in red why it stopped, and ends in red.
    const QColor red(255, 0, 0);
    if (c.at != SwapAt::AfterRefusedPowerOff) {
        EXPECT_TRUE(std::ranges::any_of(stopped, [&](const QString &reason) {
            return std::ranges::find(secondRunPane, PaneLine{reason, red}) != secondRunPane.end();
        }));
    }
    EXPECT_NE(std::ranges::find(secondRunPane, PaneLine{LoadMessage(5411).chopped(2), red}), secondRunPane.end());
    EXPECT_EQ(std::ranges::find(secondRunPane, PaneLine{LoadMessage(5410).chopped(2), QColor(32, 128, 0)}),
              secondRunPane.end());
    QFile clean(QStringLiteral(TQ_TEST_DATA "/station-three-instruments.txt"));
    ASSERT_TRUE(clean.open(QIODevice::ReadOnly));
    EXPECT_EQ(RowsInAnyOrder(transfers::StoredLogsText()), RowsInAnyOrder(clean.readAll().toStdString()));
    EXPECT_EQ(LastPaneLine(), (PaneLine{LoadMessage(5410).chopped(2), QColor(32, 128, 0)}));
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, QuickSwap,
    testing::Values(SwapCase{"AtTheAlarmTrend150", SwapAt::AlarmTrendRequest, 150},
                    SwapCase{"AtTheAlarmTrend300", SwapAt::AlarmTrendRequest, 300},
                    SwapCase{"AtTheAlarmTrend450", SwapAt::AlarmTrendRequest, 450},
                    SwapCase{"AtTheAlarmTrend650", SwapAt::AlarmTrendRequest, 650},
                    SwapCase{"AtTheHistory300", SwapAt::HistoryRequest, 300},
                    SwapCase{"BeforeTheClear150", SwapAt::WaitBeforeClear, 150},
                    SwapCase{"BeforeTheClear300", SwapAt::WaitBeforeClear, 300},
                    SwapCase{"BeforeTheClear1000", SwapAt::WaitBeforeClear, 1000},
                    SwapCase{"BeforeThePowerOff450", SwapAt::WaitBeforePowerOff, 450},
                    SwapCase{"BeforeThePowerOff650", SwapAt::WaitBeforePowerOff, 650},
                    SwapCase{"AfterARefusedPowerOff150", SwapAt::AfterRefusedPowerOff, 150},
                    SwapCase{"AfterARefusedPowerOff450", SwapAt::AfterRefusedPowerOff, 450},
                    SwapCase{"AfterARefusedPowerOff1000", SwapAt::AfterRefusedPowerOff, 1000},
                    SwapCase{"ClearAnswerLost300", SwapAt::ClearAnswerLost, 300},
                    SwapCase{"PowerOffAnswerLost300", SwapAt::PowerOffAnswerLost, 300},
                    SwapCase{"LateReadBeforeTheClear300", SwapAt::LateReadBeforeClear, 300},
                    SwapCase{"LateReadBeforeThePowerOff300", SwapAt::LateReadBeforePowerOff, 300},
                    SwapCase{"BeforeTheResendOfARefusedPowerOff450", SwapAt::ReadAfterARefusal, 450},
                    SwapCase{"BeforeTheResendOfARefusedPowerOff650", SwapAt::ReadAfterARefusal, 650}),
    [](const testing::TestParamInfo<SwapCase> &info) { return std::string(info.param.name); });

// Instrument 3 is put in while instrument 2's run is still ending, once the link has seen 2 go, and
// taken out again 400 ms later: its connect, which waited for the run's end, starts nothing. Put in
// again, it is downloaded once.
TEST_F(StationCradleTest, AnInstrumentTakenOutAgainBeforeItsConnectWasTakenUpStartsNothing) {
    stepWaitTicks = 20;
    loadWithRun();
    ASSERT_EQ(RunsEnded(), 1);
    takeOutAndWaitTillSeen();
    QObject scope;
    bool gone = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &scope, [this, &watch, &scope] {
        if (window->link().InstrumentsTakenOut() < 2)
            return;
        watch.stop();
        putIn(3);
        QTimer::singleShot(400, &scope, [this] { takeOut(); });
    });
    // Instrument 2 goes once its clear has been polled, in the wait before its power-off.
    QObject::connect(&sim, &sim::Simulator::frameReceived, &scope, [&](const QByteArray &raw) {
        if (gone || inCradle != 2 || !raw.contains("XC,C,"))
            return;
        gone = true;
        QTimer::singleShot(100, &scope, [&] {
            takeOut();
            watch.start(20);
        });
    });
    putIn(2);
    ASSERT_TRUE(PtyPeer::waitFor([] { return RunsEnded() >= 2; }, 90000));
    ASSERT_TRUE(PtyPeer::waitFor([this] { return window->link().InstrumentsTakenOut() >= 3; }, 10000));
    Wait(1500);
    EXPECT_EQ(RunsStarted(), 2) << "a run started for the instrument taken out again";
    EXPECT_EQ(requests[0], QStringList{}) << "requests went to an empty cradle";

    putIn(3);
    ASSERT_TRUE(PtyPeer::waitFor([] { return RunsEnded() >= 3; }, 90000));
    Wait(1500);
    EXPECT_EQ(RunsStarted(), 3);
    EXPECT_EQ(requests[0], QStringList{}) << "requests went to an empty cradle";
    const QStringList &third = requests[3];
    EXPECT_EQ(third.count(QStringLiteral("TV,R,")), 1) << third.join(u' ').toStdString();
    EXPECT_GT(third.indexOf(QStringLiteral("RO,W,")), third.indexOf(QStringLiteral("TV,R,")));
    EXPECT_EQ(dialogs.sequence(), QStringList{});
    QFile clean(QStringLiteral(TQ_TEST_DATA "/station-three-instruments.txt"));
    ASSERT_TRUE(clean.open(QIODevice::ReadOnly));
    EXPECT_EQ(transfers::StoredLogsText(), clean.readAll().toStdString());
}

namespace {

// A fault on the answers to one of the identity reads ("IN,R,") of a run. A run reads its
// instrument's serial number at its start, in the instrument download, after the calibration
// history and after each log download, before the erase, before the power-off and at the reopen.
struct IdentityFaultCase {
    const char *name;
    sim::Fault fault;
    int times;
    int after;  // the identity reads answered before it
    // The instrument comes on again soon after its power-off, so that it answers the reopen.
    bool comesOnAgain = false;
};

void PrintTo(const IdentityFaultCase &c, std::ostream *os) { *os << c.name; }

}  // namespace

class IdentityReadFaults : public StationCradleTest, public testing::WithParamInterface<IdentityFaultCase> {};

// A busy answer is asked again and is no serial number: the run goes on with its instrument and
// ends green, with nothing stored under a serial number "*". Every try of a read unanswered, or
// answered busy, while the lines never moved stops the run, which says so, not that the instrument
// was taken out; it neither erases nor switches off an instrument it cannot name.
TEST_P(IdentityReadFaults, ABusyAnswerIsAskedAgainAndNoAnswerIsSaidAsSuch) {
    const IdentityFaultCase &c = GetParam();
    sim.setFault(c.fault, c.times, "IN,R", c.after);
    if (c.comesOnAgain)
        sim.setPowerOnDelay(300);
    loadWithRun();
    ASSERT_EQ(RunsEnded(), 1);
    Wait(1500);  // a run that should not start has had its time to

    const QStringList &sent = requests[1];
    SCOPED_TRACE(sent.join(u' ').toStdString());
    EXPECT_EQ(RunsStarted(), 1);
    EXPECT_EQ(dialogs.sequence(), QStringList{});
    const std::vector<DatabaseRow> serials = e2e::rows(QStringLiteral("Select Distinct SerialNo From Log_Head"));
    for (const DatabaseRow &row : serials)
        EXPECT_EQ(row.value(QStringLiteral("SerialNo")).toString(), QStringLiteral("SN0001"));
    const QString takenOut =
        QStringLiteral("The instrument was taken out during the automatic run: the run stopped there.");
    EXPECT_FALSE(PaneSaysInRed(takenOut));
    // The link reads once more after a busy answer: two make every try of a read.
    if (c.fault == sim::Fault::Busy && c.times == 1) {
        EXPECT_EQ(RowsInAnyOrder(transfers::StoredLogsText()), CleanRowsOf({1})) << "the run's logs, whole, under its serial number";
        EXPECT_EQ(sent.count(QStringLiteral("XC,E,")), 1);
        EXPECT_EQ(sent.count(QStringLiteral("RO,W,")), 1);
        EXPECT_EQ(LastPaneLine(), (PaneLine{LoadMessage(5410).chopped(2), QColor(32, 128, 0)}));
    } else {
        EXPECT_TRUE(PaneSaysInRed(
            c.fault == sim::Fault::Busy
                ? QStringLiteral("The instrument stayed busy at its identity read: the run stopped there.")
                : QStringLiteral("The instrument did not answer its identity read: the run stopped there.")));
        EXPECT_FALSE(sent.contains(QStringLiteral("XC,E,")));
        EXPECT_FALSE(sent.contains(QStringLiteral("RO,W,")));
        EXPECT_EQ(LastPaneLine(), (PaneLine{LoadMessage(5411).chopped(2), QColor(255, 0, 0)}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reads, IdentityReadFaults,
    testing::Values(IdentityFaultCase{"BusyAtTheStart", sim::Fault::Busy, 1, 0},
                    IdentityFaultCase{"BusyInTheInstrumentRead", sim::Fault::Busy, 1, 1},
                    IdentityFaultCase{"BusyAfterTheHistory", sim::Fault::Busy, 1, 2},
                    IdentityFaultCase{"BusyAfterTheIntervalTrend", sim::Fault::Busy, 1, 3},
                    IdentityFaultCase{"BusyAfterTheAlarmTrend", sim::Fault::Busy, 1, 4},
                    IdentityFaultCase{"BusyAfterTheAlarmEvents", sim::Fault::Busy, 1, 5},
                    IdentityFaultCase{"BusyAfterTheTroubleEvents", sim::Fault::Busy, 1, 6},
                    IdentityFaultCase{"BusyBeforeTheClear", sim::Fault::Busy, 1, 7},
                    IdentityFaultCase{"BusyBeforeThePowerOff", sim::Fault::Busy, 1, 8},
                    IdentityFaultCase{"BusyAtTheReopen", sim::Fault::Busy, 1, 9, true},
                    IdentityFaultCase{"UnansweredAfterTheIntervalTrend", sim::Fault::Silence, 2, 3},
                    IdentityFaultCase{"BusyToTheEndAfterTheIntervalTrend", sim::Fault::Busy, 2, 3},
                    IdentityFaultCase{"UnansweredBeforeTheClear", sim::Fault::Silence, 2, 7}),
    [](const testing::TestParamInfo<IdentityFaultCase> &info) { return std::string(info.param.name); });

namespace {

// How a log of instrument 3 reaches instrument 2's alarm-trend download.
enum class ForeignLog {
    // 2 goes at its alarm-trend request and 3, of the same serial number, comes 100 ms later, in
    // time to answer the request sent again; 3 goes as soon as it has answered and 2 comes back
    // 100 ms after that, in time for the identity read after the download. Only the lines tell.
    WhileEveryLineWasDown,
    // 3, of its own serial number, answers the request in 2's place and 2 answers again right
    // after, with no line moving: only the serial number the log's head carries tells.
    UnderAnotherSerialNumber,
};

void PrintTo(ForeignLog c, std::ostream *os) {
    *os << (c == ForeignLog::WhileEveryLineWasDown ? "WhileEveryLineWasDown" : "UnderAnotherSerialNumber");
}

}  // namespace

class LogOfAnotherInstrument : public StationCradleTest, public testing::WithParamInterface<ForeignLog> {};

// What 3 answered is not 2's download: 2's alarm trend is read again from 2 before anything of it
// is stored, 3's is never stored, and 2 is erased and switched off only once its own logs are all
// in (after lines that went down, by a run of its own).
TEST_P(LogOfAnotherInstrument, IsNeverStoredAsTheRunsDownload) {
    const bool linesDown = GetParam() == ForeignLog::WhileEveryLineWasDown;
    const QString thirdSerial = linesDown ? QStringLiteral("SN0002") : QString();
    loadWithRun();
    ASSERT_EQ(RunsEnded(), 1);
    takeOutAndWaitTillSeen();
    QObject scope;
    bool swapped = false;
    bool answered = false;
    QObject::connect(&sim, &sim::Simulator::frameReceived, &scope, [&](const QByteArray &raw) {
        if (!raw.contains("DJ,R,"))
            return;
        if (inCradle == 2 && !swapped) {
            swapped = true;
            if (linesDown) {
                takeOut();
                QTimer::singleShot(100, &scope, [&] { putIn(3, thirdSerial); });
            } else {
                answeringInstead(3, InstrumentText(3));  // before the simulator answers
                answered = true;
                QTimer::singleShot(0, &scope, [this] { answeringInstead(2, InstrumentText(2)); });
            }
        } else if (inCradle == 3 && !answered) {
            answered = true;
            // Once its answer is out: the simulator answers right after this notification.
            QTimer::singleShot(0, &scope, [this, &scope] {
                takeOut();
                QTimer::singleShot(100, &scope, [this] { putIn(2); });
            });
        }
    });
    putIn(2);
    const int runs = linesDown ? 3 : 2;
    ASSERT_TRUE(PtyPeer::waitFor([runs] { return RunsEnded() >= runs; }, 90000));
    Wait(1500);

    ASSERT_TRUE(answered) << "instrument 3 never answered the alarm-trend request";
    EXPECT_EQ(RunsStarted(), runs);
    EXPECT_EQ(requests[0].filter(QStringLiteral("IN,R,")), requests[0]) << "only identity reads in an empty cradle";
    for (const char *end : {"XC,E,", "RO,W,"})
        EXPECT_FALSE(requests[3].contains(QLatin1String(end))) << end;
    const QStringList &second = requests[2];
    EXPECT_EQ(second.count(QStringLiteral("XC,E,")), 1) << second.join(u' ').toStdString();
    EXPECT_GT(second.indexOf(QStringLiteral("XC,E,")), second.lastIndexOf(QStringLiteral("DJ,R,")));
    EXPECT_EQ(RowsInAnyOrder(transfers::StoredLogsText()), CleanRowsOf({1, 2}));
}

INSTANTIATE_TEST_SUITE_P(Reads, LogOfAnotherInstrument,
                         testing::Values(ForeignLog::WhileEveryLineWasDown, ForeignLog::UnderAnotherSerialNumber),
                         [](const testing::TestParamInfo<ForeignLog> &info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });

namespace {

// Instrument 3, of the same serial number as instrument 2 (or 2 itself, its contacts bouncing),
// comes into the cradle 300 ms after 2 went, at a moment of 2's run: `delayMs` after 2 received
// `request`.
struct SharedSerialCase {
    const char *name;
    const char *request;
    int delayMs;
    QString serial;        // the serial number 2 and 3 share
    bool bounce = false;   // 2 itself, its lines all down for a moment
    bool serviceMode = false;  // the runs read the power events too, which carry no serial number
};

// Instrument k's power events, as one day's.
QString PowerEventsOf(int k) {
    return QStringLiteral("power-event 1\n  on 2024-05-0%1 08:00:00\n  off 2024-05-0%1 17:00:00\nend\n").arg(k);
}

void PrintTo(const SharedSerialCase &c, std::ostream *os) { *os << c.name; }

}  // namespace

using SharedSerial = HandInTheRunsWaits<SharedSerialCase>;

// No answer tells two instruments of one serial number apart once every line went down: 2's run
// neither erases nor switches off the one then in the cradle, says why in red, and leaves it to a
// run of its own, which downloads it whole before its erase and power-off. Logs stored already are
// not stored twice.
TEST_P(SharedSerial, TheInstrumentInTheCradleIsDownloadedBeforeItIsErasedOrSwitchedOff) {
    const SharedSerialCase &c = GetParam();
    ServiceMode = c.serviceMode;  // the fixture's TearDown sets it back
    const int newcomer = c.bounce ? 2 : 3;
    const auto described = [&](int k) {
        return InstrumentText(k, c.serial) + (c.serviceMode ? PowerEventsOf(k) : QString());
    };
    loadWithRun();
    ASSERT_EQ(RunsEnded(), 1);
    takeOutAndWaitTillSeen();
    QObject scope;
    bool swapped = false;
    qsizetype loggedAtTheDrop = 0;  // the serial log's lines when every line went down
    QObject::connect(&sim, &sim::Simulator::frameReceived, &scope, [&](const QByteArray &raw) {
        if (swapped || inCradle != 2 || !raw.contains(c.request))
            return;
        swapped = true;
        const auto swap = [&] {
            loggedAtTheDrop = SerialLogLines().size();
            if (c.bounce) {
                sim.setModemLines(0);
                QTimer::singleShot(300, &scope, [this] { sim.setModemLines(sim::Simulator::AllLines); });
            } else {
                takeOut();
                QTimer::singleShot(300, &scope, [&] { putInDescribed(3, described(3)); });
            }
        };
        if (c.delayMs == 0)
            swap();
        else
            QTimer::singleShot(c.delayMs, &scope, swap);
    });
    // 2's run as the pane shows it when the newcomer's own run begins.
    std::vector<PaneLine> pane;
    QObject::connect(&sim, &sim::Simulator::frameReceived, &scope, [&](const QByteArray &raw) {
        if (!pane.empty() || RunsStarted() != 3 || !raw.contains("VP,R,"))
            return;
        pane = PaneLines(window->transferLog());
        if (std::string_view(c.name) == "BeforeTheClear") {
            window->show();
            SaveArtefact(window.get(), QStringLiteral("station-cradle-shared-serial"));
        }
    });
    putInDescribed(2, described(2));
    ASSERT_TRUE(PtyPeer::waitFor([] { return RunsEnded() >= 3; }, 90000)) << "the newcomer had no run of its own";
    Wait(1500);  // a run that should not start has had its time to

    EXPECT_EQ(RunsStarted(), 3);
    // 2's run stores nothing read after the drop: no download of it finishes after that moment.
    const QStringList log = SerialLogLines();
    qsizetype nextRun = loggedAtTheDrop;
    while (nextRun < log.size() && !log[nextRun].startsWith(SerialPrefix(5501)))
        ++nextRun;
    EXPECT_EQ(MatchingPrefixes(log.mid(loggedAtTheDrop, nextRun - loggedAtTheDrop), {5519, 5525, 5531, 5573, 5579, 5585}),
              QStringList{});
    EXPECT_EQ(dialogs.sequence(), QStringList{});
    EXPECT_EQ(requests[0], QStringList{}) << "requests went to an empty cradle";
    const bool erasedBefore = QByteArray(c.request) == "XC,C,";
    const QString why = QStringLiteral("Every modem line went down during the run: the instrument in the cradle may be "
                                       "another, even one of the same serial number, so the run stopped there.");
    EXPECT_NE(std::ranges::find(pane, PaneLine{why, QColor(255, 0, 0)}), pane.end()) << "said in red";
    EXPECT_TRUE(std::ranges::none_of(pane, [](const PaneLine &line) { return line.text == Trimmed(5435); }))
        << "an erase held back was said to have failed";
    const QStringList &sent = requests[newcomer];
    SCOPED_TRACE(sent.join(u' ').toStdString());
    EXPECT_EQ(sent.count(QStringLiteral("XC,E,")), c.bounce && erasedBefore ? 2 : 1);
    EXPECT_EQ(sent.count(QStringLiteral("RO,W,")), 1);
    // Its own run reads every log before the erase and the power-off.
    const qsizetype ownRun = sent.lastIndexOf(QStringLiteral("VP,R,"));
    for (const char *download : {"DR,R,", "DJ,R,", "VE,R,", "TV,R,"}) {
        EXPECT_GT(sent.lastIndexOf(QLatin1String(download)), ownRun) << download;
        EXPECT_GT(sent.lastIndexOf(QStringLiteral("XC,E,")), sent.lastIndexOf(QLatin1String(download))) << download;
    }
    EXPECT_GT(sent.indexOf(QStringLiteral("RO,W,")), sent.lastIndexOf(QStringLiteral("XC,E,")));
    if (c.bounce) {
        EXPECT_EQ(sent.count(QStringLiteral("DR,R,")), 2) << "one download of nothing new, no more";
        EXPECT_EQ(RowsInAnyOrder(transfers::StoredLogsText()), CleanRowsOf({1, 2}));
    } else {
        EXPECT_FALSE(requests[2].contains(QStringLiteral("RO,W,")));
        EXPECT_EQ(requests[2].count(QStringLiteral("XC,E,")), erasedBefore ? 1 : 0);
        // The newcomer's power events are stored once, under its own identity alone.
        if (c.serviceMode) {
            const std::vector<DatabaseRow> power = e2e::rows(QStringLiteral(
                "Select UserID, Count(*) As N From Power_Event Join Log_Head On RelNo = Log_Head.SeqNo Group By UserID"));
            ASSERT_EQ(power.size(), 1u);
            EXPECT_EQ(power[0].value(QStringLiteral("UserID")).toString(), QStringLiteral("USER03"));
            EXPECT_EQ(power[0].value(QStringLiteral("N")).toInt(), 2);
        }
        // The newcomer's trends are stored, once.
        const std::vector<DatabaseRow> trends = e2e::rows(
            QStringLiteral("Select Names, Count(*) As N From Log_Head Where Names In ('iv03080000', 'al13100000') "
                           "Group By Names"));
        ASSERT_EQ(trends.size(), 2u);
        for (const DatabaseRow &row : trends)
            EXPECT_EQ(row.value(QStringLiteral("N")).toInt(), 1) << row.value(QStringLiteral("Names")).toString().toStdString();
    }
    EXPECT_TRUE(e2e::rows(QStringLiteral("Select Names From Log_Head Group By Names, Dates, UserID, StationID, "
                                         "SerialNo, Types Having Count(*) > 1"))
                    .empty())
        << "a log stored twice";
    EXPECT_EQ(LastPaneLine(), (PaneLine{LoadMessage(5410).chopped(2), QColor(32, 128, 0)}));
}

INSTANTIATE_TEST_SUITE_P(
    Cradle, SharedSerial,
    testing::Values(SharedSerialCase{"BlankBeforeTheClear", "TV,R,", 400, kBlankSerial},
                    SharedSerialCase{"BeforeTheClear", "TV,R,", 400, QStringLiteral("SN0002")},
                    SharedSerialCase{"BeforeThePowerOff", "XC,C,", 400, QStringLiteral("SN0002")},
                    SharedSerialCase{"AtTheEventsRead", "VE,R,", 0, QStringLiteral("SN0002")},
                    SharedSerialCase{"AtTheIntervalTrend", "DR,R,", 0, QStringLiteral("SN0002")},
                    SharedSerialCase{"AtThePowerEvents", "DO,R,", 0, QStringLiteral("SN0002"), false, true},
                    SharedSerialCase{"TheSameOneBouncingBeforeTheClear", "TV,R,", 400, QString(), true},
                    SharedSerialCase{"TheSameOneBouncingBeforeThePowerOff", "XC,C,", 400, QString(), true}),
    [](const testing::TestParamInfo<SharedSerialCase> &info) { return std::string(info.param.name); });

// An instrument whose trends were recorded under another serial number than the one it answers
// now (its serial number written later, or set only after they began): a second reading alike
// proves each its own, and they are stored under the serial number they carry, as a manual
// download stores them; the run then erases and switches it off, and ends green.
class RecordedUnder : public StationCradleTest, public testing::WithParamInterface<QString> {};

TEST_P(RecordedUnder, AnotherSerialNumberTheLogsAreStoredOnceReadTwiceAlike) {
    const QString &recordedUnder = GetParam();
    ASSERT_NO_FATAL_FAILURE(answeringInstead(1, InstrumentText(1, {}, recordedUnder)));
    // The pane once both trends are in, for a person to look at.
    QObject scope;
    QObject::connect(&sim, &sim::Simulator::frameReceived, &scope, [&](const QByteArray &raw) {
        if (recordedUnder == kBlankSerial || !raw.contains("VE,R,"))
            return;
        window->show();
        SaveArtefact(window.get(), QStringLiteral("station-cradle-older-serial"));
    });
    loadWithRun();
    ASSERT_EQ(RunsEnded(), 1);

    const QStringList &sent = requests[1];
    SCOPED_TRACE(sent.join(u' ').toStdString());
    for (const char *trend : {"DR,R,", "DJ,R,"})
        EXPECT_EQ(sent.count(QLatin1String(trend)), 2) << trend;
    EXPECT_EQ(sent.count(QStringLiteral("XC,E,")), 1);
    EXPECT_GT(sent.indexOf(QStringLiteral("XC,E,")), sent.lastIndexOf(QStringLiteral("DJ,R,")));
    EXPECT_EQ(sent.count(QStringLiteral("RO,W,")), 1);
    const bool blank = recordedUnder == kBlankSerial;
    const std::vector<DatabaseRow> trends =
        e2e::rows(QStringLiteral("Select SerialNo From Log_Head Where Names In ('iv01080000', 'al11100000')"));
    ASSERT_EQ(trends.size(), 2u);
    for (const DatabaseRow &row : trends)
        EXPECT_EQ(row.value(QStringLiteral("SerialNo")).toString(), blank ? QStringLiteral("*") : recordedUnder);
    // Read again to prove it, which is no failure: the pane keeps no red line of it, but says above
    // the run's last line that each was read twice and stored.
    const QString said = blank ? QStringLiteral("a blank serial number") : QStringLiteral("serial number ") + recordedUnder;
    const QString proven =
        QStringLiteral("The log of %1 was read twice alike: it is the instrument's own, stored under %1.").arg(said);
    const QStringList log = SerialLogLines();
    EXPECT_EQ(log.count(QStringLiteral("<<< Not stored: it holds a log of %1, not serial number SN0001, which a second "
                                       "reading alike proves the instrument's own. It is read again. >>>")
                            .arg(said)),
              2);
    EXPECT_EQ(log.count(QStringLiteral("<<< %1 >>>").arg(proven)), 2);
    const std::vector<PaneLine> pane = PaneLines(window->transferLog());
    for (const PaneLine &line : pane)
        EXPECT_NE(line.color, kRed) << line.text.toStdString();
    EXPECT_EQ(std::ranges::count(pane, PaneLine{proven, kBlue}), 2);
    EXPECT_EQ(LastPaneLine(), (PaneLine{LoadMessage(5410).chopped(2), QColor(32, 128, 0)}));
}

INSTANTIATE_TEST_SUITE_P(Logs, RecordedUnder, testing::Values(QStringLiteral("SNOLD"), kBlankSerial),
                         [](const testing::TestParamInfo<QString> &info) {
                             return std::string(info.param == kBlankSerial ? "ABlankSerialNumber" : "AnOlderSerialNumber");
                         });

// A log of another serial number whose second reading differs from its first is read a third time:
// it is stored once the third agrees with the second, and, when it does not, left out with a red
// line that stays above the run's last line.
class DifferingReadings : public StationCradleTest, public testing::WithParamInterface<bool> {};

TEST_P(DifferingReadings, ALogOfAnotherSerialNumberIsStoredOnlyWhenTwoReadingsInARowAgree) {
    const bool thirdAgrees = GetParam();
    const QString described = InstrumentText(1, {}, QStringLiteral("SNOLD"));
    sim::Memory changed = sim::Memory::standard();
    QString error;
    ASSERT_TRUE(sim::readDescription(QString(described).replace(QStringLiteral("sample 0 20.1"),
                                                                QStringLiteral("sample 0 20.7")),
                                     changed, &error))
        << error.toStdString();
    ASSERT_NO_FATAL_FAILURE(answeringInstead(1, described));
    const QList<QByteArray> firstTrend = instrument->memory().intervalTrends;
    int readings = 0;
    QObject scope;
    QObject::connect(&sim, &sim::Simulator::frameReceived, &scope, [&](const QByteArray &raw) {
        if (!raw.contains("DR,R,"))
            return;
        ++readings;  // before the simulator answers
        const bool changedReading = readings == 2 || (readings == 3 && thirdAgrees);
        instrument->memory().intervalTrends = changedReading ? changed.intervalTrends : firstTrend;
    });
    loadWithRun();
    ASSERT_EQ(RunsEnded(), 1);

    EXPECT_EQ(requests[1].count(QStringLiteral("DR,R,")), 3) << requests[1].join(u' ').toStdString();
    const std::vector<DatabaseRow> stored =
        e2e::rows(QStringLiteral("Select SerialNo From Log_Head Where Names = 'iv01080000'"));
    const QString notStored = QStringLiteral("Not stored: it holds a log of serial number SNOLD, not serial number "
                                             "SN0001, which a second reading alike proves the instrument's own.");
    if (thirdAgrees) {
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].value(QStringLiteral("SerialNo")).toString(), QStringLiteral("SNOLD"));
        EXPECT_FALSE(PaneSaysInRed(notStored));
        EXPECT_EQ(LastPaneLine(), (PaneLine{LoadMessage(5410).chopped(2), QColor(32, 128, 0)}));
    } else {
        EXPECT_TRUE(stored.empty());
        EXPECT_TRUE(PaneSaysInRed(notStored));
        EXPECT_EQ(LastPaneLine(), (PaneLine{LoadMessage(5411).chopped(2), kRed}));
        window->show();
        SaveArtefact(window.get(), QStringLiteral("station-cradle-readings-never-alike"));
    }
}

INSTANTIATE_TEST_SUITE_P(Logs, DifferingReadings, testing::Bool(), [](const testing::TestParamInfo<bool> &info) {
    return std::string(info.param ? "TheThirdAgrees" : "NoneAgree");
});

// The instrument read holds the serial number once more ("IN,R," in its table): a blank answer
// there, while every identity read of the run answers the run's serial number, is no record of
// the run's instrument. It is read again, and nothing is stored under "*".
TEST_F(StationCradleTest, TheInstrumentRecordIsStoredOnlyUnderTheRunsSerialNumber) {
    int identityReads = 0;
    QObject::connect(&sim, &sim::Simulator::frameReceived, [&](const QByteArray &raw) {
        if (raw.contains("IN,R,") && ++identityReads == 2)
            instrument->memory().serialNo = "            ";  // before the simulator answers
        else if (raw.contains("HN,R,"))
            instrument->memory().serialNo = "SN0001";
    });
    loadWithRun();
    ASSERT_EQ(RunsEnded(), 1);

    const QStringList &sent = requests[1];
    SCOPED_TRACE(sent.join(u' ').toStdString());
    EXPECT_EQ(sent.count(QStringLiteral("VP,R,")), 2) << "the instrument read again";
    EXPECT_EQ(RowsInAnyOrder(transfers::StoredLogsText()), CleanRowsOf({1}));
    EXPECT_EQ(transfers::StoredLogsText().find("|*|"), std::string::npos);
    EXPECT_EQ(sent.count(QStringLiteral("XC,E,")), 1);
    // Read again, then stored: after the run's reset the pane says so in blue above its last line,
    // with no red line.
    const std::vector<PaneLine> pane = PaneLines(window->transferLog());
    for (const PaneLine &line : pane)
        EXPECT_NE(line.color, kRed) << line.text.toStdString();
    const QString readAgain =
        QStringLiteral("The instrument record was read again and then stored: the reading before was not, as the "
                       "instrument read answered a blank serial number, not the instrument's serial number SN0001.");
    EXPECT_NE(std::ranges::find(pane, PaneLine{readAgain, kBlue}), pane.end());
    EXPECT_EQ(LastPaneLine(), (PaneLine{LoadMessage(5410).chopped(2), QColor(32, 128, 0)}));
    window->show();
    SaveArtefact(window.get(), QStringLiteral("station-cradle-instrument-record-read-again"));
}

// In service mode a run reads the power events too. Their records carry no serial number of their
// own: the identity reads alone make them the run's, so they are read once, with no line about
// another serial number, and stored under the run's serial number.
TEST_F(StationCradleTest, InServiceModeThePowerEventsAreReadOnceAndStoredUnderTheRunsSerialNumber) {
    ServiceMode = true;  // the fixture's TearDown sets it back
    ASSERT_NO_FATAL_FAILURE(answeringInstead(1, InstrumentText(1) + QStringLiteral(R"(power-event 1
  on 2024-05-01 08:00:00
  off 2024-05-01 17:00:00
end
)")));
    loadWithRun();
    ASSERT_EQ(RunsEnded(), 1);

    const QStringList &sent = requests[1];
    EXPECT_EQ(sent.count(QStringLiteral("DO,R,")), 1) << sent.join(u' ').toStdString();
    const auto aboutAnotherSerialNo = [](const QString &line) {
        return line.contains(QStringLiteral("read again")) || line.contains(QStringLiteral("read twice"));
    };
    for (const QString &line : SerialLogLines())
        EXPECT_FALSE(aboutAnotherSerialNo(line)) << line.toStdString();
    for (const PaneLine &line : PaneLines(window->transferLog()))
        EXPECT_FALSE(aboutAnotherSerialNo(line.text)) << line.text.toStdString();
    const std::vector<DatabaseRow> heads = e2e::rows(QStringLiteral("Select SerialNo From Log_Head Where Types = 7"));
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].value(QStringLiteral("SerialNo")).toString(), QStringLiteral("SN0001"));
    EXPECT_EQ(e2e::rows(QStringLiteral("Select SeqNo From Power_Event")).size(), 2u);
    EXPECT_EQ(LastPaneLine(), (PaneLine{LoadMessage(5410).chopped(2), QColor(32, 128, 0)}));
}

// An instrument put in (every line up) whose first identity read stays busy or goes unanswered on
// every try: the run says which in red and ends red, and nothing is erased or switched off in a
// cradle where no identity read of the run was answered.
class FirstIdentityRead : public StationCradleTest,
                          public testing::WithParamInterface<std::pair<sim::Fault, QString>> {};

TEST_P(FirstIdentityRead, ThePutInThatDoesNotAnswerIsSaidAsItIsAndGetsNoEraseOrPowerOff) {
    const auto &[fault, said] = GetParam();
    sim.setFault(fault, -1, "IN,R");
    loadWithRun();
    ASSERT_EQ(RunsEnded(), 1);

    EXPECT_TRUE(PaneSaysInRed(said));
    EXPECT_FALSE(SerialLogLines().contains(QStringLiteral("IN,R, not answered")));
    EXPECT_EQ(requests[1].filter(QStringLiteral("IN,R,")), requests[1]) << requests[1].join(u' ').toStdString();
    EXPECT_TRUE(sim.poweredOn());
    EXPECT_EQ(LastPaneLine(), (PaneLine{LoadMessage(5411).chopped(2), QColor(255, 0, 0)}));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FirstIdentityRead,
    testing::Values(
        std::pair{sim::Fault::Busy, QStringLiteral("The instrument stayed busy at its identity read: the run stopped there.")},
        std::pair{sim::Fault::Silence,
                  QStringLiteral("The instrument did not answer its identity read: the run stopped there.")}),
    [](const testing::TestParamInfo<std::pair<sim::Fault, QString>> &info) {
        return std::string(info.param.first == sim::Fault::Busy ? "StaysBusy" : "Unanswered");
    });

// The instrument switches off on the power-off and its acknowledgement is lost, damaged or replaced
// by a busy answer: the identity read before the command would go again meets silence with every
// line up. An instrument that is on answers; this one is off, and the run ends green.
class PowerOffAnswer : public StationCradleTest, public testing::WithParamInterface<sim::Fault> {};

TEST_P(PowerOffAnswer, LostDamagedOrBusyThenSilenceIsAPowerOffDone) {
    sim.setFault(GetParam(), 1, "RO,W");
    loadWithRun();
    ASSERT_EQ(RunsEnded(), 1);

    EXPECT_FALSE(sim.poweredOn());
    EXPECT_EQ(requests[1].count(QStringLiteral("RO,W,")), 1) << requests[1].join(u' ').toStdString();
    EXPECT_TRUE(SerialLogLines().contains(
        QStringLiteral("<<< RO,W, acknowledgement not heard: the instrument went silent with its modem lines up, "
                       "and is taken as switched off unless it answers after the pause >>>")));
    EXPECT_EQ(LastPaneLine(), (PaneLine{LoadMessage(5410).chopped(2), QColor(32, 128, 0)}));
}

INSTANTIATE_TEST_SUITE_P(Faults, PowerOffAnswer,
                         testing::Values(sim::Fault::Silence, sim::Fault::BadChecksum, sim::Fault::Busy),
                         [](const testing::TestParamInfo<sim::Fault> &info) {
                             return std::string(info.param == sim::Fault::Silence       ? "Lost"
                                                : info.param == sim::Fault::BadChecksum ? "Damaged"
                                                                                        : "Busy");
                         });

// The instrument left in a cradle that keeps its lines comes on again soon after its power-off:
// it is the instrument just downloaded, not one put in, and gets no second run.
TEST_F(StationCradleTest, TheInstrumentComingOnAgainInItsCradleGetsNoSecondRun) {
    sim.setPowerOnDelay(300);
    loadWithRun();
    ASSERT_EQ(RunsEnded(), 1);
    Wait(1500);  // a run that should not start has had its time to
    EXPECT_TRUE(sim.poweredOn());
    EXPECT_EQ(RunsStarted(), 1);
    EXPECT_EQ(requests[1].count(QStringLiteral("XC,E,")), 1);
    EXPECT_EQ(requests[1].count(QStringLiteral("RO,W,")), 1);
    EXPECT_EQ(LastPaneLine(), (PaneLine{LoadMessage(5410).chopped(2), QColor(32, 128, 0)}));
}

namespace {

const QString kContactsKeepDropping = QStringLiteral(
    "The cradle's contacts keep dropping: take the instrument out and put it in again. No run starts until it is "
    "taken out.");

}  // namespace

// Instrument 2's contacts drop for 150 ms at every log request it receives: its run stops at the
// first drop, and the run of its own that follows meets a drop too. The pane says in red that the
// contacts keep dropping, and no run starts until the instrument is taken out; put in again with
// sound contacts, it is downloaded whole once.
TEST_F(StationCradleTest, ContactsThatKeepDroppingCostOneRunOfTheirOwnForTheStay) {
    QObject scope;
    bool dropping = true;
    ASSERT_NO_FATAL_FAILURE(putInWithContactsThatKeepDropping(scope, dropping));
    Wait(3000);  // a run that should not start has had its time to
    EXPECT_EQ(RunsStarted(), 3);
    EXPECT_TRUE(PaneSaysInRed(kContactsKeepDropping));
    EXPECT_EQ(requests[2].count(QStringLiteral("XC,E,")) + requests[2].count(QStringLiteral("RO,W,")), 0)
        << requests[2].join(u' ').toStdString();
    window->show();
    SaveArtefact(window.get(), QStringLiteral("station-cradle-contacts-keep-dropping"));

    dropping = false;
    takeOutAndWaitTillSeen();
    putIn(2);
    ASSERT_TRUE(PtyPeer::waitFor([] { return RunsEnded() >= 4; }, 90000));
    Wait(1500);
    EXPECT_EQ(RunsStarted(), 4);
    EXPECT_EQ(RowsInAnyOrder(transfers::StoredLogsText()), CleanRowsOf({1, 2}));
    EXPECT_EQ(LastPaneLine(), (PaneLine{LoadMessage(5410).chopped(2), QColor(32, 128, 0)}));
}

// Instrument 2's contacts bounce (150 ms) right after its prompt first answer: the run stops there
// and the one of its own downloads it whole, erases it and switches it off. One run more, nothing
// stored twice.
TEST_F(StationCradleTest, ABounceJustAfterAPromptFirstAnswerCostsExactlyOneRun) {
    loadWithRun();
    ASSERT_EQ(RunsEnded(), 1);
    takeOutAndWaitTillSeen();
    QObject scope;
    bool bounced = false;
    QObject::connect(&sim, &sim::Simulator::frameReceived, &scope, [&](const QByteArray &raw) {
        if (bounced || inCradle != 2 || !raw.contains("IN,R,"))
            return;
        bounced = true;
        // Once its answer is out: the simulator answers right after this notification.
        QTimer::singleShot(0, &scope, [&] { Bounce(sim, scope, 150); });
    });
    putIn(2);
    ASSERT_TRUE(PtyPeer::waitFor([] { return RunsEnded() >= 3; }, 90000));
    Wait(1500);  // a run that should not start has had its time to

    EXPECT_EQ(RunsStarted(), 3);
    const QStringList &sent = requests[2];
    SCOPED_TRACE(sent.join(u' ').toStdString());
    EXPECT_LE(sent.count(QStringLiteral("DR,R,")), 2);
    EXPECT_EQ(sent.count(QStringLiteral("XC,E,")), 1);
    EXPECT_EQ(sent.count(QStringLiteral("RO,W,")), 1);
    EXPECT_GT(sent.indexOf(QStringLiteral("XC,E,")), sent.lastIndexOf(QStringLiteral("TV,R,")));
    EXPECT_EQ(RowsInAnyOrder(transfers::StoredLogsText()), CleanRowsOf({1, 2}));
    EXPECT_FALSE(sim.poweredOn());
    EXPECT_EQ(LastPaneLine(), (PaneLine{LoadMessage(5410).chopped(2), QColor(32, 128, 0)}));
}

namespace {

// What the cradle does where nothing answers.
enum class Silent {
    EmptyAtTheStart,           // automatic download on, no instrument in the cradle
    RemovalWithBouncingContacts,  // the switched-off instrument taken out, its contacts up 150 ms once more
    LinesDropUnderTheSwitchedOff,  // its lines drop 300 ms while it stays in the cradle, switched off
};

void PrintTo(Silent c, std::ostream *os) {
    *os << (c == Silent::EmptyAtTheStart               ? "EmptyAtTheStart"
            : c == Silent::RemovalWithBouncingContacts ? "RemovalWithBouncingContacts"
                                                       : "LinesDropUnderTheSwitchedOff");
}

}  // namespace

class NothingAnswers : public StationCradleTest, public testing::WithParamInterface<Silent> {};

// A cradle where nothing answers starts no failed run: nothing is erased or switched off, the pane
// says nothing in red, and the next instrument put in is downloaded as usual.
TEST_P(NothingAnswers, StartsNoFailedRun) {
    QObject scope;
    if (GetParam() == Silent::EmptyAtTheStart) {
        takeOut();
        loadWithRun();
        EXPECT_EQ(RunsStarted(), 0);
    } else {
        loadWithRun();
        ASSERT_EQ(RunsEnded(), 1);
        ASSERT_FALSE(sim.poweredOn());
        const int32_t seen = window->link().InstrumentsTakenOut();
        if (GetParam() == Silent::RemovalWithBouncingContacts) {
            takeOut();
            QTimer::singleShot(300, &scope, [this] {
                sim.setModemLines(sim::Simulator::AllLines);
                sim.setPoweredOn(false);  // the switched-off instrument's contacts: nothing answers
            });
            QTimer::singleShot(450, &scope, [this] { sim.setModemLines(0); });
            ASSERT_TRUE(PtyPeer::waitFor([&] { return window->link().InstrumentsTakenOut() > seen; }, 10000));
        } else {
            Bounce(sim, scope, 300, true);
        }
        Wait(4000);  // a look at the cradle, and a run that should not start, have had their time
        EXPECT_EQ(RunsStarted(), 1);
        takeOutAndWaitTillSeen();
    }
    for (const PaneLine &line : PaneLines(window->transferLog()))
        EXPECT_NE(line.color, QColor(255, 0, 0)) << line.text.toStdString();
    for (const auto &[k, sent] : requests) {
        EXPECT_LE(sent.count(QStringLiteral("RO,W,")), k == 0 ? 0 : 1) << k;
        EXPECT_LE(sent.count(QStringLiteral("XC,E,")), k == 0 ? 0 : 1) << k;
    }

    putIn(2);
    const int runs = GetParam() == Silent::EmptyAtTheStart ? 1 : 2;
    ASSERT_TRUE(PtyPeer::waitFor([runs] { return RunsEnded() >= runs; }, 90000));
    EXPECT_EQ(RunsStarted(), runs);
    EXPECT_EQ(LastPaneLine(), (PaneLine{LoadMessage(5410).chopped(2), QColor(32, 128, 0)}));
}

INSTANTIATE_TEST_SUITE_P(Cradle, NothingAnswers,
                         testing::Values(Silent::EmptyAtTheStart, Silent::RemovalWithBouncingContacts,
                                         Silent::LinesDropUnderTheSwitchedOff),
                         [](const testing::TestParamInfo<Silent> &info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });

namespace {

// Copies of the power-off lost on the way: the instrument never hears them.
struct LostCopiesCase {
    const char *name;
    int lostCopies;
    bool noiseAtTheGate;  // the identity read after the first copy meets silence on every try
    bool switchedOff;     // how the run must end
};

void PrintTo(const LostCopiesCase &c, std::ostream *os) { *os << c.name; }

}  // namespace

class PowerOffCopiesLost : public StationCradleTest, public testing::WithParamInterface<LostCopiesCase> {};

// Silence is a power-off carried out only while the instrument stays silent through every identity
// read after the copy: one that answers was not switched off, and is sent the next copy while
// copies remain; when none remain, the run ends red, saying it may still be on.
TEST_P(PowerOffCopiesLost, AnInstrumentThatAnswersAfterwardsWasNotSwitchedOff) {
    const LostCopiesCase &c = GetParam();
    sim.setFault(sim::Fault::LostFrame, c.lostCopies, "RO,W");
    QObject scope;
    // The first identity read after the erase's polls gates the first copy, which the instrument
    // never hears: the read after it is the gate of the second.
    bool polled = false;
    bool noisy = !c.noiseAtTheGate;
    QObject::connect(&sim, &sim::Simulator::frameReceived, &scope, [&](const QByteArray &raw) {
        polled = polled || raw.contains("XC,C,");
        if (polled && !noisy && raw.contains("IN,R,")) {
            noisy = true;
            sim.setFault(sim::Fault::Silence, window->link().Retry() + 1, "IN,R", 1);
        }
    });
    loadWithRun();
    ASSERT_EQ(RunsEnded(), 1);

    SCOPED_TRACE(requests[1].join(u' ').toStdString());
    EXPECT_EQ(requests[1].count(QStringLiteral("RO,W,")), 2);
    EXPECT_EQ(sim.poweredOn(), !c.switchedOff);
    if (c.switchedOff) {
        EXPECT_EQ(LastPaneLine(), (PaneLine{LoadMessage(5410).chopped(2), QColor(32, 128, 0)}));
    } else {
        EXPECT_TRUE(PaneSaysInRed(QStringLiteral("The instrument did not acknowledge the power off: it may still be on.")));
        EXPECT_EQ(LastPaneLine(), (PaneLine{LoadMessage(5411).chopped(2), QColor(255, 0, 0)}));
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, PowerOffCopiesLost,
                         testing::Values(LostCopiesCase{"EveryCopy", -1, false, false},
                                         LostCopiesCase{"TheFirstThenNoiseAtTheGate", 1, true, true}),
                         [](const testing::TestParamInfo<LostCopiesCase> &info) { return std::string(info.param.name); });

namespace {

// How an instrument keeps from answering at first, for `forMs` after its lines came up.
enum class Holds { SwitchedOn, Busy, AnswersLost };

struct LateAnswerCase {
    const char *name;
    Holds holds;
    int forMs;
    bool atAPutIn;  // put in after instrument 1's run, rather than in the cradle at the start
};

void PrintTo(const LateAnswerCase &c, std::ostream *os) { *os << c.name; }

const QString kLooking = QStringLiteral("<<< The instrument put in does not answer: it is looked at with identity reads "
                                        "alone until it does, is taken out or has had its time >>>");

}  // namespace

class LateFirstAnswer : public StationCradleTest, public testing::WithParamInterface<LateAnswerCase> {};

// An instrument put in that answers its first identity read on no try (it is still switching on,
// busy, or its answers are lost) gets one red run; the station then looks at it with identity
// reads alone, and its first answer starts the run that downloads it once, erases it and switches it
// off, the pane ending green.
TEST_P(LateFirstAnswer, IsDownloadedOnceItAnswers) {
    const LateAnswerCase &c = GetParam();
    const int k = c.atAPutIn ? 2 : 1;
    QObject scope;
    const auto holdBack = [&] {
        if (c.holds == Holds::SwitchedOn)
            sim.setPoweredOn(false);
        else
            sim.setFault(c.holds == Holds::Busy ? sim::Fault::Busy : sim::Fault::Silence, -1, "IN,R");
        // It answers once its time has passed and the run that found it silent has ended (run k
        // below): however slowly the window starts, that run's identity read gets no answer.
        QElapsedTimer held;
        held.start();
        auto *answers = new QTimer(&scope);
        QObject::connect(answers, &QTimer::timeout, &scope, [this, answers, held, &c, k] {
            if (held.elapsed() < c.forMs || RunsEnded() < k)
                return;
            answers->stop();
            sim.setPoweredOn(true);
            sim.clearFaults();
        });
        answers->start(50);
    };
    if (c.atAPutIn) {
        loadWithRun();
        ASSERT_EQ(RunsEnded(), 1);
        takeOutAndWaitTillSeen();
        putIn(2);
    }
    holdBack();
    if (!c.atAPutIn)
        loadWithRun();
    ASSERT_TRUE(PtyPeer::waitFor([k] { return RunsEnded() >= k + 1; }, 90000)) << "no run once it answered";
    Wait(1500);  // a run that should not start has had its time to

    EXPECT_EQ(RunsStarted(), k + 1);
    const QStringList ends = c.atAPutIn ? SerialPrefixes({5510, 5511, 5510}) : SerialPrefixes({5511, 5510});
    EXPECT_EQ(MatchingPrefixes(SerialLogLines(), {5510, 5511}), ends);
    const QStringList &sent = requests[k];
    SCOPED_TRACE(sent.join(u' ').toStdString());
    for (const char *once : {"DR,R,", "TV,R,", "XC,E,", "RO,W,"})
        EXPECT_EQ(sent.count(QLatin1String(once)), 1) << once;
    EXPECT_GT(sent.indexOf(QStringLiteral("XC,E,")), sent.indexOf(QStringLiteral("TV,R,")));
    EXPECT_FALSE(sim.poweredOn());
    EXPECT_EQ(RowsInAnyOrder(transfers::StoredLogsText()), CleanRowsOf(c.atAPutIn ? std::initializer_list<int>{1, 2}
                                                                                  : std::initializer_list<int>{1}));
    EXPECT_EQ(SerialLogLines().count(kLooking), 1);
    for (const PaneLine &line : PaneLines(window->transferLog()))
        EXPECT_NE(line.color, kRed) << line.text.toStdString();
    EXPECT_EQ(LastPaneLine(), (PaneLine{LoadMessage(5410).chopped(2), QColor(32, 128, 0)}));
}

INSTANTIATE_TEST_SUITE_P(Cradle, LateFirstAnswer,
                         testing::Values(LateAnswerCase{"SwitchingOnForTwoAndAHalfSeconds", Holds::SwitchedOn, 2500, false},
                                         LateAnswerCase{"BusyForFourSeconds", Holds::Busy, 4000, false},
                                         LateAnswerCase{"AnswersLostForFourSecondsAtAPutIn", Holds::AnswersLost, 4000, true},
                                         // Longer than fifteen identity reads at Timeout 1 s, Retry 1:
                                         // the looks last their minutes whatever the time-outs.
                                         LateAnswerCase{"SwitchingOnForFortySeconds", Holds::SwitchedOn, 40000, false}),
                         [](const testing::TestParamInfo<LateAnswerCase> &info) { return std::string(info.param.name); });

class NeverAnswering : public StationCradleTest, public testing::WithParamInterface<bool> {};

// An instrument put in that never answers is one red run, with nothing erased or switched off: the
// looks at it end once it has had its time, or at once when it is taken out; the next instrument
// put in is downloaded as usual.
TEST_P(NeverAnswering, IsOneRedRunAndLookedAtOnlyWhileItStays) {
    const bool takenOut = GetParam();
    sim.setFault(sim::Fault::Silence, -1, "IN,R");
    if (!takenOut)
        lookingTime = std::chrono::seconds(6);  // a few looks
    loadWithRun();
    ASSERT_EQ(RunsEnded(), 1);
    const qsizetype readsOfTheRun = requests[1].size();
    ASSERT_TRUE(PtyPeer::waitFor([&] { return requests[1].size() > readsOfTheRun; }, 10000)) << "no look";
    if (takenOut) {
        takeOutAndWaitTillSeen();
    } else {
        ASSERT_TRUE(PtyPeer::waitFor(
            [] { return SerialLogLines().contains(QStringLiteral("<<< The instrument put in never answered: the "
                                                                 "station stopped looking at it >>>")); },
            90000));
    }
    const qsizetype sentThen = requests[0].size() + requests[1].size();
    Wait(4000);  // a look that should not come has had its time to
    EXPECT_EQ(requests[0].size() + requests[1].size(), sentThen) << requests[1].join(u' ').toStdString();
    EXPECT_EQ(requests[1].filter(QStringLiteral("IN,R,")), requests[1]);
    EXPECT_EQ(RunsStarted(), 1);
    EXPECT_EQ(SerialLogLines().count(kLooking), 1);
    EXPECT_EQ(SerialLogLines().count(QStringLiteral("<<< Nothing answers in the cradle: no run >>>")), 0);

    if (!takenOut)
        takeOutAndWaitTillSeen();
    putIn(2);
    ASSERT_TRUE(PtyPeer::waitFor([] { return RunsEnded() >= 2; }, 90000));
    EXPECT_EQ(LastPaneLine(), (PaneLine{LoadMessage(5410).chopped(2), QColor(32, 128, 0)}));
}

INSTANTIATE_TEST_SUITE_P(Cradle, NeverAnswering, testing::Bool(), [](const testing::TestParamInfo<bool> &info) {
    return std::string(info.param ? "TakenOut" : "HasHadItsTime");
});

// Once the pane says the contacts keep dropping, lines that come back get an identity read: the
// instrument of that serial number still in the cradle starts nothing, and another one swapped in
// quicker than a removal counts is run as one put in.
TEST_F(StationCradleTest, AQuickSwapWhileTheContactsAreSaidToKeepDroppingIsRun) {
    QObject scope;
    bool dropping = true;
    ASSERT_NO_FATAL_FAILURE(putInWithContactsThatKeepDropping(scope, dropping));
    ASSERT_TRUE(PaneSaysInRed(kContactsKeepDropping));
    dropping = false;

    const qsizetype readsBefore = requests[2].count(QStringLiteral("IN,R,"));
    Bounce(sim, scope, 200);
    ASSERT_TRUE(PtyPeer::waitFor([&] { return requests[2].count(QStringLiteral("IN,R,")) > readsBefore; }, 10000))
        << "no identity read after the lines came back";
    Wait(2000);  // a run that should not start has had its time to
    EXPECT_EQ(RunsStarted(), 3);
    EXPECT_TRUE(SerialLogLines().contains(QStringLiteral(
        "<<< An instrument of the serial number whose contacts keep dropping answers: no run >>>")));

    takeOut();
    QTimer::singleShot(200, &scope, [this] { putIn(3); });
    ASSERT_TRUE(PtyPeer::waitFor([] { return RunsEnded() >= 4; }, 90000)) << "the instrument swapped in had no run";
    Wait(1500);
    EXPECT_EQ(RunsStarted(), 4);
    const QStringList &sent = requests[3];
    SCOPED_TRACE(sent.join(u' ').toStdString());
    for (const char *once : {"DR,R,", "TV,R,", "XC,E,", "RO,W,"})
        EXPECT_EQ(sent.count(QLatin1String(once)), 1) << once;
    EXPECT_FALSE(sim.poweredOn());
    EXPECT_EQ(LastPaneLine(), (PaneLine{LoadMessage(5410).chopped(2), QColor(32, 128, 0)}));
}

// After a green run, another instrument of the same serial number swapped in quicker than a removal
// counts starts nothing; the serial log says what is known: an instrument of that serial number
// answers, not that it is the one downloaded.
TEST_F(StationCradleTest, ASwapForTheSameSerialNumberAfterAGreenRunIsSaidAsWhatIsKnown) {
    loadWithRun();
    ASSERT_EQ(RunsEnded(), 1);
    QObject scope;
    takeOut();
    QTimer::singleShot(200, &scope, [this] { putIn(2, QStringLiteral("SN0001")); });
    ASSERT_TRUE(PtyPeer::waitFor([this] { return requests[2].contains(QStringLiteral("IN,R,")); }, 10000));
    Wait(2000);  // a run that should not start has had its time to
    EXPECT_EQ(RunsStarted(), 1);
    const QStringList log = SerialLogLines();
    EXPECT_TRUE(log.contains(QStringLiteral("<<< An instrument of the serial number the last run downloaded answers: no run >>>")));
    EXPECT_FALSE(log.contains(QStringLiteral("<<< The instrument the last run downloaded answers: no run >>>")));
}

namespace {

// The command whose first copy is lost, with the cradle's lines dropping for a moment as it goes out.
struct HeldBackCase {
    const char *name;
    const char *head;
    QString said;  // in red, in the pane
};

void PrintTo(const HeldBackCase &c, std::ostream *os) { *os << c.name; }

}  // namespace

class ResendHeldBack : public StationCradleTest, public testing::WithParamInterface<HeldBackCase> {};

// A copy of the erase or of the power-off went out and was lost, and the lines dropped meanwhile: the
// run's check holds the next copy back, and the run of its own that follows downloads the instrument
// again. Before that run's reset empties the pane, the pane and the serial log say that a copy went
// out unacknowledged and the next was not sent, not that the command was never sent.
TEST_P(ResendHeldBack, SaysACopyWentOutAndTheNextWasNotSent) {
    const HeldBackCase &c = GetParam();
    sim.setFault(sim::Fault::LostFrame, 1, c.head);
    QObject scope;
    bool dropped = false;
    int intervalRequests = 0;
    std::vector<PaneLine> paneOfTheFirstRun;
    QObject::connect(&sim, &sim::Simulator::frameReceived, &scope, [&](const QByteArray &raw) {
        if (!dropped && raw.contains(c.head)) {
            dropped = true;
            Bounce(sim, scope, 150);
        } else if (raw.contains("DR,R,") && raw.at(9) == ',' && ++intervalRequests == 2) {
            paneOfTheFirstRun = PaneLines(window->transferLog());  // in the run of its own
            window->show();
            SaveArtefact(window.get(), QStringLiteral("station-cradle-resend-held-back-%1").arg(QLatin1String(c.name)));
        }
    });
    loadWithRun();
    ASSERT_EQ(RunsEnded(), 2);

    const QString request = QString::fromLatin1(c.head) + u',';
    const QStringList log = SerialLogLines();
    EXPECT_TRUE(log.contains(QStringLiteral("<<< A copy of %1 went out without an acknowledgement, and the next was not "
                                            "sent: the instrument in the cradle is not known to be the one meant >>>")
                                 .arg(request)))
        << log.join(u'\n').toStdString();
    EXPECT_FALSE(log.contains(
        QStringLiteral("<<< %1 not sent: the instrument in the cradle is not known to be the one meant >>>").arg(request)));
    EXPECT_NE(std::ranges::find(paneOfTheFirstRun, PaneLine{c.said, kRed}), paneOfTheFirstRun.end());
    EXPECT_FALSE(sim.poweredOn());
    EXPECT_EQ(LastPaneLine(), (PaneLine{LoadMessage(5410).chopped(2), QColor(32, 128, 0)}));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ResendHeldBack,
    testing::Values(HeldBackCase{"Erase", "XC,E",
                                 QStringLiteral("The erase went out without an acknowledgement and was not sent again: "
                                                "whether the instrument erased its logs is not known.")},
                    HeldBackCase{"PowerOff", "RO,W",
                                 QStringLiteral("The power off went out without an acknowledgement and was not sent "
                                                "again: whether the instrument switched off is not known.")}),
    [](const testing::TestParamInfo<HeldBackCase> &info) { return std::string(info.param.name); });

// The window closed by its user (Exit, "End ?" answered Yes) while the station looks at an
// instrument that does not answer: the look ends and no run starts behind the window, even once the
// instrument answers.
TEST_F(StationCradleTest, ClosingTheWindowDuringALookEndsTheLooking) {
    sim.setFault(sim::Fault::Silence, -1, "IN,R");
    loadWithRun();
    ASSERT_EQ(RunsEnded(), 1);
    window->show();
    QObject scope;
    const qsizetype readsOfTheRun = requests[1].size();
    bool closed = false;
    QObject::connect(&sim, &sim::Simulator::frameReceived, &scope, [&](const QByteArray &) {
        if (closed || requests[1].size() <= readsOfTheRun)
            return;
        closed = true;
        QTimer::singleShot(0, &scope, [&] {  // inside the look's identity read
            dialogs.answer(MsgResult::Yes);
            EXPECT_TRUE(window->close());
            sim.clearFaults();
        });
    });
    ASSERT_TRUE(PtyPeer::waitFor([&] { return closed && !window->automaticMode().Running(); }, 20000));
    const qsizetype sentThen = requests[1].size();
    Wait(3000);  // a look or a run that should not come has had its time to
    EXPECT_EQ(requests[1].size(), sentThen) << requests[1].join(u' ').toStdString();
    EXPECT_EQ(RunsStarted(), 1);
}

class EndAsked : public StationCradleTest, public testing::WithParamInterface<MsgResult> {};

// "End ?" asked between two looks at an instrument that did not answer at first, and answered after
// three seconds, while the instrument now answers: no look and no run start while the question is
// up, as a run inside its wait would hold the answer back and send after a Yes. A Yes ends the
// program with nothing more sent; a No takes the look that came meanwhile, whose run downloads it.
TEST_P(EndAsked, NoRunStartsWhileTheQuestionIsUp) {
    const MsgResult answer = GetParam();
    sim.setFault(sim::Fault::Silence, -1, "IN,R");
    loadWithRun();
    ASSERT_EQ(RunsEnded(), 1);
    window->show();
    const qsizetype readsOfTheRun = requests[1].size();
    ASSERT_TRUE(PtyPeer::waitFor(
        [&] { return requests[1].size() > readsOfTheRun && !window->automaticMode().Running(); }, 20000))
        << "no look ended";
    sim.clearFaults();
    const qsizetype sentBefore = requests[1].size();
    dialogs.answerAfter(answer, 3000);
    EXPECT_EQ(window->close(), answer == MsgResult::Yes);
    EXPECT_EQ(requests[1].size(), sentBefore) << "sent while the question was up";

    if (answer == MsgResult::Yes) {
        Wait(3000);  // a look or a run that should not come has had its time to
        EXPECT_EQ(requests[1].size(), sentBefore) << requests[1].join(u' ').toStdString();
        EXPECT_EQ(RunsStarted(), 1);
        EXPECT_EQ(SerialLogLines().filter(QRegularExpression(QStringLiteral("\\S"))).last(),
                  QStringLiteral("<<< Port closed; the program ends >>>"));
    } else {
        ASSERT_TRUE(PtyPeer::waitFor([] { return RunsEnded() >= 2; }, 30000)) << "the look was not taken";
        EXPECT_EQ(requests[1].count(QStringLiteral("XC,E,")), 1);
        EXPECT_EQ(LastPaneLine(), (PaneLine{LoadMessage(5410).chopped(2), QColor(32, 128, 0)}));
    }
}

INSTANTIATE_TEST_SUITE_P(Exit, EndAsked, testing::Values(MsgResult::Yes, MsgResult::No),
                         [](const testing::TestParamInfo<MsgResult> &info) {
                             return std::string(info.param == MsgResult::Yes ? "Yes" : "No");
                         });
