#pragma once
// The transfers on a small stand-in for the main window: the real command buttons, automatic
// boxes, side buttons, transfer log pane and progress window (found by their names), the link's
// event handlers writing its progress lines, and the link on a simulated instrument through a
// pseudo-terminal. The window's own steps (resets, settings, activation) are recorded by name.
#include "e2e/DownloadFixture.h"

#include "PaneLines.h"
#include "core/Messages.h"
#include "logs/clsAlarmEvents.h"
#include "logs/clsAlarms.h"
#include "logs/clsHistorys.h"
#include "logs/clsIntervals.h"
#include "logs/clsPowerEvents.h"
#include "logs/clsTroubleEvents.h"
#include "platform/TerminationSignals.h"
#include "support/ScriptedDialogs.h"
#include "support/SerialLogLines.h"
#include "support/TestSupport.h"
#include "ui/main/LinkEventHandlers.h"
#include "ui/common/TransferLog.h"
#include "ui/main/Transfers.h"
#include "ui/common/frmUpload.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QWidget>

#include <csignal>

namespace transfers {

using testsupport::MatchingPrefixes;
using testsupport::SerialLogLines;
using testsupport::SerialPrefix;
using testsupport::SerialPrefixes;

// An instrument with one log of every kind.
inline const char *const kEveryLogInstrument = R"(user USER01
station ST-A
serial SN0001
gas 0 CH4 100 1 %LEL
gas 1 O2 25.0 0.1 vol%
latest 0 2024-04-01 09:00:00 0 50
history 1 2024-01-10 10:00:00 0 50
interval-trend 1
  start 2024-03-01 08:00:00
  every 60
  sample 0 20.9 - -
  sample 1 20.8 - -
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
trouble-event 1
  start 2024-04-03 18:00:00
  event 5 8
end
power-event 1
  on 2024-04-01 06:00:00
  off 2024-04-01 18:00:00
end
)";

class TransfersTest : public e2e::DownloadTest {
protected:
    void SetUp() override {
        DownloadTest::SetUp();
        SelectMessageLanguage(MessageLanguage::English);
        window.setObjectName(QStringLiteral("frmMain"));
        auto *layout = new QVBoxLayout(&window);
        for (int i = 0; i < 11; ++i) {
            controls.cmdDown[i] = new QPushButton(LoadMessage(kCaptions[i]), &window);
            controls.cmdDown[i]->setObjectName(QStringLiteral("cmdDown(%1)").arg(i));
            controls.cmdDown[i]->setEnabled(false);
            layout->addWidget(controls.cmdDown[i]);
        }
        controls.cmdInstSet = new QPushButton(LoadMessage(5006), &window);
        controls.cmdInstSet->setObjectName(QStringLiteral("cmdInst(4)"));
        controls.cmdInstExit = new QPushButton(LoadMessage(5007), &window);
        controls.cmdInstExit->setObjectName(QStringLiteral("cmdInst(5)"));
        for (int i = 0; i < 2; ++i) {
            controls.chkAutoLoad[i] = new QCheckBox(LoadMessage(5033 + i), &window);
            controls.chkAutoLoad[i]->setObjectName(QStringLiteral("chkAutoLoad(%1)").arg(i));
        }
        controls.chkAutoLoad[1]->setEnabled(false);  // box 0 unticked, as the reset leaves it
        pane = new TransferLog(&window);
        layout->addWidget(pane);
        for (QWidget *w :
             {static_cast<QWidget *>(controls.cmdInstSet), static_cast<QWidget *>(controls.cmdInstExit),
              static_cast<QWidget *>(controls.chkAutoLoad[0]), static_cast<QWidget *>(controls.chkAutoLoad[1])})
            layout->addWidget(w);
        window.resize(520, 760);

        upload = std::make_unique<frmUpload>(&window, link.get());
        handlers = std::make_unique<LinkEventHandlers>(
            *link, *pane, *upload, *connected, readings,
            LinkEventHandlers::Hooks{[](LampIndex, LampState) {}, [] { return false; }, [] {}});
        intervals.setInstruments(connected);
        alarms.setInstruments(connected);
        alarmEvents.setInstruments(connected);
        troubleEvents.setInstruments(connected);
        powerEvents.setInstruments(connected);
        histories.setInstruments(connected);
        auto record = [this](const char *step) { return [this, step] { steps << QString::fromLatin1(step); }; };
        transfers = std::make_unique<Transfers>(
            *link, connected, downloadCollections(), *pane, *upload, controls,
            Transfers::Hooks{record("refreshInstrumentViews"), record("showDownloadStatus"),
                             [this] { ++treeDirtyMarks; }, record("saveDisplaySettings"), record("resetDefaults"),
                             record("readSettingsFile"), record("applyDisplaySettings"), record("activateFirstShow"),
                             record("onConnect")});
    }
    void TearDown() override {
        ServiceMode = false;
        DebugMode = false;
        transfers.reset();
        handlers.reset();
        upload.reset();
        SelectMessageLanguage(std::nullopt);
        DownloadTest::TearDown();
    }

    // The instrument described, connected, with the command buttons as a connect leaves them.
    void connectInstrument(const QString &description) {
        startInstrument(description);
        OperationState = 0;
        for (int i : {0, 1, 8})
            controls.cmdDown[i]->setEnabled(true);
    }

    QPushButton *button(int index) const { return controls.cmdDown[index]; }
    DownloadCollections downloadCollections() {
        return {intervals, alarms, alarmEvents, troubleEvents, powerEvents, histories};
    }

    // Runs `action` once, when the simulated instrument receives a request of the head given.
    void onRequest(const QByteArray &head, std::function<void()> action) {
        QObject::connect(&sim, &sim::Simulator::frameReceived, &window, [head, action](const QByteArray &raw) {
            if (raw.contains(head))
                action();
        });
    }
    // A termination signal raised at the first tick of the power-off's pause, the only time the
    // port is closed. From there the link's timer runs fast and the pause's ticks are counted:
    // a pause that is not cut short soon runs all of its kSignalledPauseTicks. The caller keeps a
    // TerminationSignals alive, so the signal is caught.
    void raiseSignalInThePowerOffPause() {
        link->setPowerOffPause(kSignalledPauseTicks * 100);
        QObject::connect(timer(), &QTimer::timeout, &window, [this] {
            if (link->PortOpen() || !link->OperationRunning())
                return;
            ++pauseTicks;
            if (!TerminationSignals::Caught()) {
                timer()->setInterval(10);
                std::raise(SIGTERM);
            }
        });
    }
    // The progress window's Cancel button pressed, as the user does.
    void pressCancel() {
        if (!upload->Canceled())
            upload->window()->findChild<QPushButton *>(QStringLiteral("cmdUpload"))->click();
    }

    std::vector<PaneLine> paneLines() const { return PaneLines(*pane); }

    // The enabled state of the eleven command buttons, "Set" and the two boxes.
    std::vector<bool> enabledStates() const {
        std::vector<bool> states;
        for (QPushButton *b : controls.cmdDown)
            states.push_back(b->isEnabled());
        states.push_back(controls.cmdInstSet->isEnabled());
        states.push_back(controls.chkAutoLoad[0]->isEnabled());
        states.push_back(controls.chkAutoLoad[1]->isEnabled());
        return states;
    }

    // Count of stored logs of a kind in Log_Head.
    static int64_t headCount(int types) {
        return e2e::rows(QStringLiteral("Select Count(*) As N From Log_Head Where Types=?"), {types})
            .front()
            .value(QStringLiteral("N"))
            .toLongLong();
    }

    static constexpr int kSignalledPauseTicks = 20;
    static constexpr int kCaptions[11] = {5036, 5037, 5038, 5039, 5042, 5043, 5045, 5040, 5041, 5044, 5047};
    static inline const QColor kNoData{192, 64, 64};
    static inline const QColor kAnalog{0, 128, 64};

    testsupport::ScriptedDialogs dialogs;
    QWidget window;
    DownloadCommandControls controls;
    TransferLog *pane = nullptr;
    std::unique_ptr<frmUpload> upload;
    LinkReadings readings;
    std::unique_ptr<LinkEventHandlers> handlers;
    clsIntervals intervals;
    clsAlarms alarms;
    clsAlarmEvents alarmEvents;
    clsTroubleEvents troubleEvents;
    clsPowerEvents powerEvents;
    clsHistorys histories;
    std::unique_ptr<Transfers> transfers;
    QStringList steps;  // the window's steps the transfers asked for, in order
    int treeDirtyMarks = 0;
    int pauseTicks = 0;  // the ticks of a power-off pause with a signal raised in it
};

// The stored logs as DatabaseText gives them; the calibration history carries the time it was
// stored, which is masked (today's or, for a test that ran past midnight, yesterday's).
inline std::string StoredLogsText() {
    QString text = QString::fromStdString(e2e::DatabaseText());
    for (const QDate day : {QDate::currentDate(), QDate::currentDate().addDays(-1)})
        text.replace(QRegularExpression(day.toString(QStringLiteral("yyyy-MM-dd")) +
                                        QStringLiteral(" \\d\\d:\\d\\d:\\d\\d")),
                     QStringLiteral("(stored)"));
    return text.toStdString();
}

}  // namespace transfers
