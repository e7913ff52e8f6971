// The main window's start-up with automatic download on, against a simulated instrument through
// a pseudo-terminal: the run happens inside Load, and the window is usable when it ends however
// the run went.
#include "ArtefactsHelper.h"
#include "MainWindowFixture.h"
#include "PaneLines.h"

#include "core/LogDatabase.h"
#include "instrument/clsInstrument.h"
#include "link/uclHvif.h"
#include "platform/Database.h"
#include "ui/common/TransferLog.h"

#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextBlock>

#include <ostream>
#include <string_view>
#include <sys/stat.h>

namespace {

const char *const kThreeLogInstrument = R"(user USER01
station ST-A
serial SN0001
gas 0 CH4 100 1 %LEL
interval-trend 1
  start 2024-03-01 08:00:00
  every 60
  sample 0 20.9 - -
end
alarm-trend 1
  start 2024-03-02 10:00:00
  every 10
  sample 5 20.9 - -
end
alarm-event 1
  start 2024-04-02 07:30:00
  event 2 1
end
)";

int64_t StoredLogCount() {
    Database db = Database::open(LogDatabasePath());
    return db.query(QStringLiteral("Select Count(*) As N From Log_Head")).front().value(QStringLiteral("N")).toLongLong();
}

}  // namespace

class AutomaticStartWindowTest : public MainWindowOnSimulatorTest {
protected:
    void SetUp() override {
        MainWindowOnSimulatorTest::SetUp();
        ASSERT_TRUE(describeInstrument(kThreeLogInstrument));
        // Automatic download and removal on; short time-outs for the silent instrument.
        WriteProgramFile(QStringLiteral("TQ-35X.ini"),
                         "Timeout\t1\r\nRetry\t1\r\nAuto Load Mode\tFalse\tTrue\tTrue\r\n");
    }

    // The window made and loaded, its link's power-off pause shortened.
    void loadWithRun() {
        window = std::make_unique<frmMain>();
        window->link().setPowerOffPause(200);
        window->Load();
    }

    // The pane's lines with text, in order.
    std::vector<PaneLine> paneTextLines() const {
        std::vector<PaneLine> lines = PaneLines(window->transferLog());
        std::erase_if(lines, [](const PaneLine &line) { return line.text.isEmpty(); });
        return lines;
    }

    // The progress window's Cancel button while the window is shown.
    static QPushButton *visibleCancel() {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *cancel = top->findChild<QPushButton *>(QStringLiteral("cmdUpload")); cancel && cancel->isVisible())
                return cancel;
        return nullptr;
    }
    // Cancel pressed, as the user does.
    static void pressCancel() {
        if (QPushButton *cancel = visibleCancel())
            cancel->click();
    }

    // The pane's last line with text, and its colour.
    std::pair<QString, QColor> lastPaneLine() const {
        QTextDocument *document = window->transferLog().document();
        for (QTextBlock block = document->lastBlock(); block.isValid(); block = block.previous())
            if (!block.text().isEmpty())
                return {block.text(), block.begin().fragment().charFormat().foreground().color()};
        return {};
    }

    // What every run leaves: nothing running, the Download page shown, the window's commands usable.
    void expectWindowUsable() {
        EXPECT_EQ(OperationState, 0);
        EXPECT_EQ(visibleCancel(), nullptr) << "the progress window is still shown";
        EXPECT_EQ(visiblePage(), 0);
        EXPECT_TRUE(control<QPushButton>(QStringLiteral("cmdInst(4)"))->isEnabled());
        EXPECT_TRUE(control<QPushButton>(QStringLiteral("cmdInst(5)"))->isEnabled());
        EXPECT_TRUE(control<QPushButton>(QStringLiteral("cmdOption(0)"))->isEnabled());
        EXPECT_TRUE(control<QWidget>(QStringLiteral("chkAutoLoad(0)"))->isEnabled());
        window->cmdInst_Click(2);
        EXPECT_EQ(visiblePage(), 2);
        window->cmdInst_Click(0);
    }
};

TEST_F(AutomaticStartWindowTest, CancelDuringTheIntervalDownloadStopsTheRunBeforeTheClear) {
    QObject::connect(&sim, &sim::Simulator::frameReceived, [](const QByteArray &raw) {
        if (raw.contains("DR,R,"))
            pressCancel();
    });

    loadWithRun();

    EXPECT_EQ(StoredLogCount(), 0);
    for (const char *head : {"DJ,R,", "VE,R,", "TV,R,", "XC,E,"})
        EXPECT_FALSE(requestHeads().contains(head)) << head;
    EXPECT_EQ(requestHeads().count("RO,W,"), 1);
    EXPECT_EQ(lastPaneLine(), std::make_pair(LoadMessage(5411).chopped(2), QColor(255, 0, 0)));
    window->show();
    SaveArtefact(window.get(), QStringLiteral("automatic-mode-cancelled"));
    expectWindowUsable();
}

// Nothing answering on a port whose lines are all down starts no run: nothing is sent to switch
// it off, the pane says nothing in red, and the window is usable.
TEST_F(AutomaticStartWindowTest, NothingAnsweringStartsNoRunAndLeavesTheWindowUsable) {
    sim.setFault(sim::Fault::Silence, -1);

    loadWithRun();

    EXPECT_EQ(StoredLogCount(), 0);
    EXPECT_EQ(requestHeads(), QStringList(window->link().Retry() + 1, QStringLiteral("IN,R,")));
    EXPECT_NE(lastPaneLine().second, QColor(255, 0, 0));
    expectWindowUsable();
}

TEST_F(AutomaticStartWindowTest, ACompleteRunLeavesTheSuccessReportAlone) {
    loadWithRun();

    EXPECT_EQ(StoredLogCount(), 3);
    EXPECT_TRUE(requestHeads().contains("XC,E,"));
    EXPECT_EQ(requestHeads().count("RO,W,"), 1);
    // The reset after the power-off emptied the pane: the report is all it holds.
    EXPECT_EQ(window->transferLog().toPlainText().trimmed(), LoadMessage(5410).trimmed());
    EXPECT_EQ(lastPaneLine(), std::make_pair(LoadMessage(5410).chopped(2), QColor(32, 128, 0)));
    window->show();
    SaveArtefact(window.get(), QStringLiteral("automatic-mode-complete"));
    expectWindowUsable();
    for (int i = 0; i < 11; ++i)
        EXPECT_FALSE(control<QPushButton>(QStringLiteral("cmdDown(%1)").arg(i))->isEnabled()) << i;
}

// An instrument that refuses to switch off fails the run, in red, and stays linked: no reset.
TEST_F(AutomaticStartWindowTest, ARefusedPowerOffFailsTheRun) {
    sim.setFault(sim::Fault::Refuse, -1, "RO,W");

    loadWithRun();

    EXPECT_EQ(StoredLogCount(), 3);
    EXPECT_TRUE(sim.poweredOn());
    EXPECT_TRUE(window->ConnectedInstrument().CommFlags()) << "the window was not reset";
    const QString pane = window->transferLog().toPlainText();
    EXPECT_TRUE(pane.contains(QStringLiteral("Auto Power OFF Failed: the instrument refused it and is still on.")));
    EXPECT_FALSE(pane.contains(LoadMessage(5407).trimmed()));
    EXPECT_EQ(lastPaneLine(), std::make_pair(LoadMessage(5411).chopped(2), QColor(255, 0, 0)));
    window->show();
    SaveArtefact(window.get(), QStringLiteral("automatic-mode-power-off-refused"));
    expectWindowUsable();
}

// Nobody watches the station, and its instruments refuse their latest calibrations, so the
// database holds none. After the run of the start, the next instrument is put in: the reset after
// its power-off waits on no box. The instrument after it, put in while the window resets, gets a
// run of its own once that run has ended. The Calibration History page says what it lacks when
// the user next shows it.
TEST_F(AutomaticStartWindowTest, ARunWaitsOnNoBoxAndAConnectDuringItsResetIsTakenAfterIt) {
    sim.setFault(sim::Fault::Refuse, -1, "SO,R");
    loadWithRun();
    window->show();
    ASSERT_EQ(requestHeads().count("RO,W,"), 1);
    // The second power-off has ended and the reset begins: the third instrument comes to life.
    bool thirdPutIn = false;
    QObject::connect(&window->link(), &uclHvif::OperationRunningChanged, [this, &thirdPutIn](bool running) {
        if (running || thirdPutIn || requestHeads().count("RO,W,") != 2)
            return;
        thirdPutIn = true;
        sim.setPoweredOn(true);
        emit window->link().OnConnect();
    });

    sim.setPoweredOn(true);
    emit window->link().OnConnect();

    EXPECT_TRUE(thirdPutIn);
    EXPECT_EQ(dialogs.sequence(), QStringList{}) << "a box waited in an automatic run";
    EXPECT_EQ(requestHeads().count("DR,R,"), 3) << "an instrument was not downloaded";
    EXPECT_EQ(requestHeads().count("RO,W,"), 3);
    EXPECT_FALSE(sim.poweredOn());
    expectWindowUsable();

    dialogs.answer(MsgResult::OK);
    window->cmdInst_Click(3);
    EXPECT_EQ(visiblePage(), 4);
    EXPECT_EQ(dialogs.sequence(), QStringList{QStringLiteral("Calibration data not found.")});
}

namespace {

// A run that ends having failed in one way, and the line that says what the instrument holds.
struct HeldLogsCase {
    const char *name;
    sim::Fault fault;
    const char *head;
    const char *line;
};

void PrintTo(const HeldLogsCase &c, std::ostream *os) { *os << c.name; }

class RunFailureLines : public AutomaticStartWindowTest, public testing::WithParamInterface<HeldLogsCase> {};

}  // namespace

// The reset after the power-off empties the pane, but for the lines that say what the
// instrument still holds: they stand above the run's final line. The power-off itself is answered.
TEST_P(RunFailureLines, OutliveTheResetAboveTheFinalLine) {
    const HeldLogsCase &c = GetParam();
    sim.setFault(c.fault, -1, c.head);
    QObject::connect(&sim, &sim::Simulator::frameReceived, [this](const QByteArray &raw) {
        if (raw.contains("RO,W,"))
            sim.clearFaults();
    });

    loadWithRun();

    EXPECT_FALSE(sim.poweredOn());
    EXPECT_FALSE(window->ConnectedInstrument().CommFlags()) << "the window was not reset";
    const QColor red(255, 0, 0);
    EXPECT_EQ(paneTextLines(),
              (std::vector<PaneLine>{{QString::fromLatin1(c.line), red}, {LoadMessage(5411).chopped(2), red}}));
    if (std::string_view(c.name) == "ClearPollsUnanswered") {
        window->show();
        SaveArtefact(window.get(), QStringLiteral("automatic-mode-clear-result-unknown"));
    }
    expectWindowUsable();
}

INSTANTIATE_TEST_SUITE_P(
    AutomaticStartWindowTest, RunFailureLines,
    testing::Values(
        HeldLogsCase{"ClearPollsUnanswered", sim::Fault::Silence, "XC,C",
                     "The instrument began erasing its logs, but the result is unknown: download again to see "
                     "what it holds."},
        HeldLogsCase{"ClearRefused", sim::Fault::Refuse, "XC,E", "TREVANTIS Logger Data Removal Failed."},
        HeldLogsCase{"IntervalTrendRefused", sim::Fault::Refuse, "DR,R", "TREVANTIS Interval Trend Download Failed."},
        HeldLogsCase{"LatestCalibrationRefused", sim::Fault::Refuse, "SO,R",
                     "The calibration history was not read completely."}),
    [](const testing::TestParamInfo<HeldLogsCase> &info) { return std::string(info.param.name); });

TEST_F(AutomaticStartWindowTest, WithAutomaticDownloadOffTheStartOffersTheCommandsThatThenWork) {
    WriteProgramFile(QStringLiteral("TQ-35X.ini"), "Auto Load Mode\tFalse\tFalse\tFalse\r\n");

    loadWithRun();

    EXPECT_TRUE(requestHeads().isEmpty());
    std::vector<bool> enabled;
    for (int i = 0; i < 11; ++i)
        enabled.push_back(control<QPushButton>(QStringLiteral("cmdDown(%1)").arg(i))->isEnabled());
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, false, false, false, false, false, false, true, false, false}));
    EXPECT_TRUE(control<QPushButton>(QStringLiteral("cmdOption(0)"))->isEnabled());

    control<QPushButton>(QStringLiteral("cmdDown(1)"))->click();
    EXPECT_TRUE(window->ConnectedInstrument().CommFlags());
    EXPECT_EQ(window->ConnectedInstrument().SerialNo(), QStringLiteral("SN0001"));
    EXPECT_FALSE(requestHeads().contains("DR,R,"));
}

// The port's lines named as a FIFO: the port says so once, as it opens at the start, and the note
// stays at the top of the pane through the reset of every run's power-off, above the lines the
// run keeps.
TEST_F(AutomaticStartWindowTest, TheLineFileNoteOutlivesEveryResetAboveTheRunsLines) {
    const QString lines = programFile(QStringLiteral("cradle-lines"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(lines).constData(), 0600), 0);
    qputenv("TQ35X_COM1_LINES", lines.toLocal8Bit());
    const auto unsetLines = qScopeGuard([] { qunsetenv("TQ35X_COM1_LINES"); });
    sim.setFault(sim::Fault::Refuse, -1, "XC,E");

    loadWithRun();

    ASSERT_EQ(requestHeads().count("RO,W,"), 1);
    const QColor red(255, 0, 0);
    const PaneLine note{QStringLiteral("COM1 modem lines: TQ35X_COM1_LINES names %1, which is a FIFO, not a regular "
                                       "file; every line counts as off.")
                            .arg(lines),
                        red};
    EXPECT_EQ(paneTextLines(), (std::vector<PaneLine>{note,
                                                      {QStringLiteral("TREVANTIS Logger Data Removal Failed."), red},
                                                      {LoadMessage(5411).chopped(2), red}}));
    window->show();
    SaveArtefact(window.get(), QStringLiteral("automatic-mode-line-file-note"));

    // The next instrument's run, its clear answered, resets the window again.
    sim.clearFaults();
    sim.setPoweredOn(true);
    emit window->link().OnConnect();

    ASSERT_EQ(requestHeads().count("RO,W,"), 2);
    EXPECT_EQ(paneTextLines(), (std::vector<PaneLine>{note, {LoadMessage(5410).chopped(2), QColor(32, 128, 0)}}));
    EXPECT_EQ(dialogs.sequence(), QStringList{});
}
