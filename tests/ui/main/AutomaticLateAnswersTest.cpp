// The automatic run with automatic removal on, against an instrument whose interval trend comes
// with late answers, or with a block missing: the logger is cleared only after every log came
// whole, and then the database holds what a clean run stores.
#include "TransfersHost.h"

#include "core/Settings.h"
#include "ui/main/AutomaticMode.h"

#include <QRegularExpression>
#include <QTimer>

using namespace transfers;

namespace {

// An instrument with one log of every kind, its interval trend of four blocks. Its clock stands
// still: the event logs are dated by it, and a run slowed by late answers or a loaded machine must
// store what a clean run stores.
QString FourBlockInstrument() {
    QString description = QStringLiteral("clock 2024-01-01 12:00:00 stopped\n") + QString::fromLatin1(kEveryLogInstrument);
    QString samples;
    for (int k = 2; k < 180; ++k)
        samples += QStringLiteral("  sample %1 20.9 - -\n").arg(k % 50);
    description.replace(QStringLiteral("  sample 1 20.8 - -\n"), QStringLiteral("  sample 1 20.8 - -\n") + samples);
    return description;
}

}  // namespace

class AutomaticLateAnswers : public TransfersTest {
protected:
    void SetUp() override {
        TransfersTest::SetUp();
        ServiceMode = true;
        cmdOptionUpdate = new QPushButton(QStringLiteral("Update"), &window);
        QObject::connect(&windowTimer, &QTimer::timeout, [this] { ++tickCount; });
        windowTimer.start(10);  // the run's waits of two seconds last a fifth of one
        link->setPowerOffPause(100);
        automode = std::make_unique<AutomaticMode>(
            *link, *transfers, *pane, *upload, AutomaticModeControls{controls.cmdDown, cmdOptionUpdate, controls.chkAutoLoad},
            tickCount, [] {});
        startInstrument(FourBlockInstrument());
        OperationState = 0;
        Settings().AutoLoadEnabled = true;
        Settings().AutoRemoveEnabled = true;
        controls.chkAutoLoad[0]->setChecked(true);
        controls.chkAutoLoad[1]->setChecked(true);
        controls.chkAutoLoad[1]->setEnabled(true);
        link->setTimeout(1);
        ASSERT_GE(sim::Instrument::logBlocks(instrument->memory().intervalTrends).size(), 4);
    }
    void TearDown() override {
        automode.reset();
        Settings().AutoLoadEnabled = false;
        Settings().AutoRemoveEnabled = false;
        TransfersTest::TearDown();
    }

    // A run on the instrument as described (its logs as they were before any run, then changed
    // by `change`), into a new database; the stored logs.
    std::string runIntoNewDatabase(const std::function<void()> &change = {}) {
        QFile::remove(LogDatabasePath());
        CreateLogDatabase(LogDatabasePath());
        instrument = testsupport::DescribedInstrument(sim, FourBlockInstrument());
        if (change)
            change();
        sim.setPoweredOn(true);
        sim.clearRecord();
        automode->OnConnect();
        return StoredLogsText();
    }
    bool cleared() const { return testsupport::RequestHeads(sim).contains(QStringLiteral("XC,E,")); }
    // The run's last line in the pane, before the line break that ends it.
    QString finalReport() const {
        const std::vector<PaneLine> lines = paneLines();
        return lines.size() >= 2 ? lines[lines.size() - 2].text : QString();
    }

    QPushButton *cmdOptionUpdate = nullptr;
    QTimer windowTimer;
    int32_t tickCount = 0;
    std::unique_ptr<AutomaticMode> automode;
};

// The second block of the interval trend comes late, and so do its second answer and the next
// block: the run still gets every log whole, stores what a clean run stores and clears the
// logger after the downloads.
TEST_F(AutomaticLateAnswers, LateAnswersLeaveWhatACleanRunStoresBeforeTheClear) {
    const std::string clean = runIntoNewDatabase();
    ASSERT_TRUE(cleared());
    ASSERT_NE(clean.find("Interval_Data"), std::string::npos);

    e2e::AnswerLate(sim, "DR,R,", 2, 3);
    EXPECT_EQ(runIntoNewDatabase(), clean);
    EXPECT_TRUE(cleared());
    EXPECT_TRUE(instrument->memory().intervalTrends.isEmpty());
    EXPECT_EQ(finalReport(), LoadMessage(5410).chopped(2));
}

// The instrument skips a block of the interval trend: the download fails, nothing of the trend
// is stored, the run fails, and the logger is not cleared.
TEST_F(AutomaticLateAnswers, ABlockMissingFailsTheRunAndTheLoggerKeepsItsLogs) {
    runIntoNewDatabase([this] {
        sim.setCommand("DR,R", [this](const sim::HostFrame &) {
            QList<QByteArray> blocks = sim::Instrument::logBlocks(instrument->memory().intervalTrends);
            blocks.removeAt(1);
            return sim::Reply::blockAnswer(blocks);
        });
    });
    EXPECT_FALSE(cleared());
    EXPECT_FALSE(instrument->memory().intervalTrends.isEmpty());
    EXPECT_EQ(headCount(1), 0);
    EXPECT_EQ(e2e::rowCount(QStringLiteral("Interval_Data")), 0);
    EXPECT_EQ(finalReport(), LoadMessage(5411).chopped(2));
}
