// The Download page's logger clear and power off on the real main window against the simulated
// instrument, when the instrument refuses, falls silent or the port goes away: what the pane says
// of what the instrument did, and what the window does after it.
#include "ArtefactsHelper.h"
#include "ConnectedWindowFixture.h"
#include "PaneLines.h"

#include "ui/common/TransferLog.h"

#include <QTimer>

namespace {

const char *const kOneTrendInstrument = R"(user USER01
station ST-A
serial SN0001
interval-trend 1
  start 2024-03-01 08:00:00
  every 60
  sample 0 20.9 - -
end
)";

const QString kClearUnknown = QStringLiteral(
    "The instrument began erasing its logs, but the result is unknown: download again to see what it holds.");
const QString kPowerOffRefused = QStringLiteral("Auto Power OFF Failed: the instrument refused it and is still on.");

}  // namespace

class ClearAndPowerOffReportsTest : public ConnectedWindowTest {
protected:
    void SetUp() override {
        ConnectedWindowTest::SetUp();
        ConnectAndRead(kOneTrendInstrument);
        // A silent instrument fails an exchange after two seconds; the power-off pause is short.
        window->link().setTimeout(1);
        window->link().setRetry(1);
        window->link().setPowerOffPause(100);
        window->transferLog().clear();
    }

    void clickAnswered(const char *button) {
        dialogs.answer(MsgResult::Yes);
        control<QPushButton>(button)->click();
    }
    // The pane's lines with text.
    std::vector<PaneLine> shownLines() const {
        std::vector<PaneLine> kept;
        for (const PaneLine &line : PaneLines(window->transferLog()))
            if (!line.text.isEmpty())
                kept.push_back(line);
        return kept;
    }
    bool instrumentHoldsLogs() const { return !instrument->memory().intervalTrends.isEmpty(); }
};

// Once the instrument took the erase command it erases: a poll that fails says the result is
// unknown; only an erase command the instrument refused leaves "Logger Data Removal Failed.".
TEST_F(ClearAndPowerOffReportsTest, AClearTheInstrumentBeganIsNeverReportedAsNotDone) {
    const struct {
        const char *what;
        sim::Fault fault;
        const char *head;
        QString line;
        bool logsKept;
    } cases[] = {
        {"erase command refused", sim::Fault::Refuse, "XC,E", Trimmed(5435), true},
        {"polls unanswered", sim::Fault::Silence, "XC,C", kClearUnknown, false},
        {"polls refused", sim::Fault::Nak, "XC,C", kClearUnknown, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(instrumentHoldsLogs() || !c.logsKept);
        window->transferLog().clear();
        sim.setFault(c.fault, -1, c.head);

        clickAnswered("cmdDown(7)");

        sim.clearFaults();
        EXPECT_EQ(shownLines(), (std::vector<PaneLine>{{Trimmed(5433), kGreen}, {c.line, kRed}}));
        EXPECT_EQ(instrumentHoldsLogs(), c.logsKept);
        SaveArtefact(&window->transferLog(), QStringLiteral("clear-%1").arg(&c - cases));
    }
    EXPECT_EQ(dialogs.pending(), 0);
}

// The port goes away between two polls of an erase the instrument began: the same line, before
// the box that says what stopped the command.
TEST_F(ClearAndPowerOffReportsTest, APortGoneDuringTheClearSaysTheResultIsUnknown) {
    instrument->memory().busyPolls = 1;
    uclHvif &link = window->link();
    // Once the first poll's busy answer has been taken, the port closes.
    QObject::connect(&link, &uclHvif::StsTransmit, window.get(), [this, &link] {
        QTimer::singleShot(0, window.get(), [this, &link] {
            if (sim.hostTexts().count("XC,C,") == 1 && link.Status() == uclHvif::StatusDone && link.PortOpen())
                link.setPortOpen(false);
        });
    });
    dialogs.answer(MsgResult::Yes);
    dialogs.answer(MsgResult::OK);  // the box of the stopped command

    control<QPushButton>("cmdDown(7)")->click();

    const std::vector<PaneLine> lines = shownLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (PaneLine{Trimmed(5433), kGreen}));
    EXPECT_EQ(lines[1], (PaneLine{kClearUnknown, kRed}));
    EXPECT_EQ(lines[2].color, kRed);  // the error itself
    EXPECT_EQ(sim.hostTexts().count("XC,C,"), 1);
    EXPECT_TRUE(dialogs.messages().back().text.startsWith("The command stopped because of an error."))
        << dialogs.messages().back().text.toStdString();
    EXPECT_FALSE(instrumentHoldsLogs());
    SaveArtefact(&window->transferLog(), QStringLiteral("clear-port-gone"));
    EXPECT_EQ(dialogs.pending(), 0);
}

// A power-off the instrument refuses is a failure, and nothing is reset: the instrument is still
// on and linked. Silence stays a success: an instrument that switched off may not answer.
TEST_F(ClearAndPowerOffReportsTest, ARefusedPowerOffFailsWithoutAReset) {
    sim.setFault(sim::Fault::Refuse, -1, "RO,W");

    clickAnswered("cmdDown(8)");

    EXPECT_EQ(shownLines(), (std::vector<PaneLine>{{Trimmed(5406), kGreen}, {kPowerOffRefused, kRed}}));
    EXPECT_EQ(sim.hostTexts().count("RO,W,"), 2) << "sent and resent once";
    EXPECT_TRUE(sim.poweredOn());
    EXPECT_TRUE(window->ConnectedInstrument().CommFlags()) << "the window was not reset";
    EXPECT_TRUE(window->link().PortOpen());
    for (const char *button : {"cmdDown(8)", "cmdInst(5)"})
        EXPECT_TRUE(control<QPushButton>(button)->isEnabled()) << button;
    SaveArtefact(&window->transferLog(), QStringLiteral("power-off-refused"));

    // An instrument that switched off and then said nothing more, whatever its first answer was,
    // is taken as off: the window is reset.
    for (const sim::Fault fault : {sim::Fault::Silence, sim::Fault::Nak, sim::Fault::BadChecksum}) {
        SCOPED_TRACE(int(fault));
        sim.clearFaults();
        sim.setPoweredOn(true);
        sim.setFault(fault, 1, "RO,W");
        window->ConnectedInstrument().setCommFlags(true);
        control<QPushButton>("cmdDown(8)")->setEnabled(true);
        clickAnswered("cmdDown(8)");
        EXPECT_FALSE(sim.poweredOn());
        EXPECT_FALSE(window->ConnectedInstrument().CommFlags()) << "the window was reset";
        for (const PaneLine &line : shownLines())
            EXPECT_NE(line.color, kRed) << line.text.toStdString();
    }
    EXPECT_EQ(dialogs.pending(), 0);
}
