#include "ui/main/AutomaticMode.h"

#include "core/Messages.h"
#include "core/OleDate.h"
#include "core/ProgramValues.h"
#include "core/Settings.h"
#include "core/TextForms.h"
#include "core/VbError.h"
#include "link/uclHvif.h"
#include "platform/TerminationSignals.h"
#include "ui/common/TransferLog.h"
#include "ui/main/StartLog.h"
#include "ui/main/Transfers.h"
#include "ui/common/frmUpload.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <exception>
#include <utility>

namespace {

enum RunText : int {
    RunStart = 5401,
    RunStartSerial = 5501,
    ClearFinishedSerial = 5557,
    ClearFailedSerial = 5558,
    RunComplete = 5410,
    RunFailed = 5411,
    RunCompleteSerial = 5510,
    RunFailedSerial = 5511,
};

constexpr int kAutomaticModeState = 6;

// Runs one step of a run; an error it raises makes it a failed step.
template <typename Step>
bool Guarded(Step &&step, const std::function<void(const QString &)> &onError) {
    try {
        return step();
    } catch (const std::exception &error) {
        onError(ErrorText(error));
        return false;
    }
}

}  // namespace

AutomaticMode::AutomaticMode(uclHvif &link, Transfers &transfers, TransferLog &pane, frmUpload &upload,
                             AutomaticModeControls controls, int32_t &tickCount, std::function<void()> markTreeDirty,
                             QObject *parent)
    : QObject(parent),
      link_(link),
      transfers_(transfers),
      pane_(pane),
      upload_(upload),
      controls_(controls),
      tickCount_(tickCount),
      markTreeDirty_(std::move(markTreeDirty)) {}

void AutomaticMode::OnConnect() {
    if (Abandoned())
        return;
    // A connect reported while a run waits (the settings write, the reset and the link's waits
    // yield) would start a second run inside the first: it is taken when the run ends. The link
    // counts itself linked from that connect on and reports no further one, so a connect dropped
    // here would leave the next instrument waiting for good.
    if (running_ || deciding_) {
        if (!std::exchange(connectWaiting_, true))
            link_.AddLog(QStringLiteral("<<< Connect during the automatic run: it is taken when the run ends >>>"));
        takenOutAtConnect_ = link_.InstrumentsTakenOut();
        return;
    }
    do {
        connectWaiting_ = false;
        link_.Connected();
        if (Settings().AutoLoadEnabled) {
            RunAutomaticMode();
        } else {
            for (int index : {0, 1, 8})
                controls_.cmdDown[index]->setEnabled(true);
            if (ServiceMode) {
                for (int index : {9, 10})
                    controls_.cmdDown[index]->setEnabled(true);
            }
        }
        controls_.cmdOptionUpdate->setEnabled(true);
    } while (!Abandoned() && NextRunDue());
}

void AutomaticMode::LinesReturned() {
    if (Abandoned() || !Settings().AutoLoadEnabled)
        return;
    linesReturned_ = true;
    takenOutAtReturn_ = link_.InstrumentsTakenOut();
    if (!running_ && !deciding_ && NextRunDue())
        OnConnect();
}

bool AutomaticMode::NextRunDue() {
    if (std::exchange(anotherInCradle_, false)) {
        connectWaiting_ = linesReturned_ = false;  // they told of that instrument
        return true;
    }
    for (;;) {
        if (connectWaiting_) {
            // Lines down, not yet long enough to count as a removal: the connect is taken when they
            // come back, or dropped once they count.
            if (link_.InstrumentsTakenOut() == takenOutAtConnect_)
                return !link_.LinesDownUnsettled();
            connectWaiting_ = false;
            link_.AddLog(QStringLiteral("<<< The instrument of the waiting connect was taken out again: no run >>>"));
        }
        if (!std::exchange(linesReturned_, false) || !Settings().AutoLoadEnabled ||
            link_.InstrumentsTakenOut() != takenOutAtReturn_ || link_.LinesDownUnsettled())
            return false;
        std::optional<QString> serial;
        {
            const QScopedValueRollback deciding(deciding_, true);
            serial = link_.ReadSerialNo();
        }
        if (serial && serial != downloaded_) {
            link_.AddLog(QStringLiteral("<<< The modem lines came back with another instrument: it is connected >>>"));
            return true;
        }
        // A connect that came during the read is looked at again.
    }
}

void AutomaticMode::RunAutomaticMode() {
    running_ = true;
    runError_ = false;
    takenOutAtStart_ = link_.InstrumentsTakenOut();
    droppedAtStart_ = link_.LinesDropped();
    stop_ = Stop::None;
    goneNoted_ = linesDownNoted_ = false;
    serialNo_.reset();
    downloaded_.reset();
    transfers_.setSameInstrumentCheck([this] { return SameInstrument(); });
    const auto endChecking = qScopeGuard([this] { transfers_.setSameInstrumentCheck({}); });
    const auto noteError = [this](const QString &what) { NoteError(what); };
    // The reset after the power-off empties the pane; what the run's failures say the instrument
    // still holds (logs not stored, an erase whose result is unknown) stays above its final line.
    pane_.setKeepFailureLines(true);
    const auto endKeeping = qScopeGuard([this] { pane_.setKeepFailureLines(false); });

    for (QCheckBox *box : controls_.chkAutoLoad)
        box->setEnabled(false);
    OperationState = kAutomaticModeState;
    // The progress window is built, its native window included, before the last look at whether
    // the program is ending, so that little more than its mapping follows that look; it is on
    // screen before the run goes on.
    upload_.window()->winId();
    qCInfo(lcStart, "the progress window is to be shown");
    if (!Abandoned()) {
        upload_.Show();
        QCoreApplication::processEvents();
    }
    pane_.AppendLogLine(LoadMessage(RunStart), LogColor::Milestone);
    link_.AddLog(LoadMessage(RunStartSerial, {GeneralDateText(OleNow())}));

    bool outcome = Guarded([this] { return DownloadChain(); }, noteError);
    if (outcome)
        downloaded_ = serialNo_;
    // Box 1 is read now: the clear follows only a chain that succeeded, and a Cancel pressed in
    // the wait before it is honoured.
    if (outcome && controls_.chkAutoLoad[1]->isChecked()) {
        WaitTwoSeconds();
        if (upload_.Canceled() || Abandoned() || InstrumentGone() || !SameInstrument() ||
            LinesWentDown(QStringLiteral("neither erased nor switched off")))
            outcome = false;
        else
            outcome = Guarded([this] { return ClearLogger(); }, noteError);
    }
    if (upload_.Canceled())
        outcome = false;
    // The instrument is switched off whatever happened before, unless the program is ending or
    // the instrument is gone.
    if (Abandoned() || InstrumentGone() || !Guarded([this] { return PowerOff(); }, noteError))
        outcome = false;
    FinalReport(outcome);
    if (markTreeDirty_)
        markTreeDirty_();

    // After an error the run always gives the window back; otherwise only when nothing run
    // meanwhile took OperationState over.
    if (OperationState == kAutomaticModeState || runError_) {
        transfers_.EnableAutoLoadBoxes();
        upload_.Unload();
        OperationState = 0;
    }
    running_ = false;
}

bool AutomaticMode::DownloadChain() {
    // A sequence begins only while the run is neither cancelled nor abandoned, and only after
    // every one before it succeeded.
    const auto goOn = [this] { return !upload_.Canceled() && !Abandoned() && !InstrumentGone(); };
    bool ok = goOn() && transfers_.DownloadInstrument();
    const bool historyRead = transfers_.HistoryRead();
    ok = ok && goOn() && transfers_.DownloadIntervalTrend();
    ok = ok && goOn() && transfers_.DownloadAlarmTrend();
    ok = ok && goOn() && transfers_.DownloadAlarmEvents();
    ok = ok && goOn() && transfers_.DownloadTroubleEvents();
    if (ServiceMode)  // the power events come only with a run in service mode
        ok = ok && goOn() && transfers_.DownloadPowerEvents();
    return ok && goOn() && historyRead;
}

bool AutomaticMode::ClearLogger() {
    // The pane says what the clear returned, whether or not the instrument answered.
    const bool cleared = transfers_.ClearLogger(serialNo_);
    link_.AddLog(LoadMessage(cleared ? ClearFinishedSerial : ClearFailedSerial));
    if (!cleared && !AnotherAnswered())
        SayNotSent(QStringLiteral("erase"));
    return cleared;
}

bool AutomaticMode::PowerOff() {
    WaitTwoSeconds();
    if (Abandoned() || InstrumentGone())
        return false;
    // A Cancel does not spare the power-off, which clears it anyway: nor its identity read.
    link_.setCancel(false);
    if (serialNo_) {
        if (!SameInstrument() || LinesWentDown(QStringLiteral("not switched off")))
            return false;
    } else if (link_.ReadSerialNo()) {
        // The run's instrument never answered its identity read: one that answers now is left on,
        // to a run of its own.
        anotherInCradle_ = true;
        return false;
    }
    if (transfers_.PowerOffAndReset(serialNo_)) {
        linesReturned_ = false;  // the reopen found what the cradle holds
        if (link_.PowerOffCarriedOut())
            return true;
        InstrumentGone();  // says so when the instrument was taken out before the command went again
        // It refused, stayed busy, or was taken out before it answered: the run cannot say it is off.
        const QString text = QStringLiteral("The instrument did not acknowledge the power off: it may still be on.");
        SayFailure(text);
        return false;
    }
    if (AnotherAnswered())
        return false;
    // The link held the command back as every line went down. An instrument taken out is said so;
    // otherwise who answers, once the lines are up, tells another put in from the one bouncing or
    // one of the same serial number, which is left to a run of its own all the same.
    if (link_.LinesDropped() != droppedAtStart_) {
        if (!InstrumentGone() && (link_.LinesDownUnsettled() || SameInstrument()))
            LinesWentDown(QStringLiteral("not switched off"));
    } else {
        SayNotSent(QStringLiteral("power off"));
    }
    return false;
}

void AutomaticMode::FinalReport(bool outcome) {
    // A run with any failed step reports failure, whatever the last exchange looked like.
    if (outcome)
        pane_.AppendLogLine(LoadMessage(RunComplete), LogColor::AutoModeDone);
    else
        pane_.AppendLogLine(LoadMessage(RunFailed), LogColor::Failure);
    link_.AddLog(LoadMessage(outcome ? RunCompleteSerial : RunFailedSerial, {GeneralDateText(OleNow())}));
}

void AutomaticMode::WaitTwoSeconds() {
    tickCount_ = 0;
    while (tickCount_ < stepWaitTicks_ && !Abandoned())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool AutomaticMode::Abandoned() const { return abandoned_ || TerminationSignals::Caught(); }

bool AutomaticMode::InstrumentGone() {
    if (link_.InstrumentsTakenOut() != takenOutAtStart_ && stop_ == Stop::None)
        stop_ = Stop::TakenOut;
    if (stop_ == Stop::None)
        return false;
    if (!std::exchange(goneNoted_, true)) {
        const QString text = stop_ == Stop::TakenOut
                                 ? QStringLiteral("The instrument was taken out during the automatic run: the run stopped there.")
                             : stop_ == Stop::AnotherAnswers
                                 ? QStringLiteral("Another instrument answers in the cradle: the run stopped there.")
                             : stop_ == Stop::Busy
                                 ? QStringLiteral("The instrument stayed busy at its identity read: the run stopped there.")
                                 : QStringLiteral("The instrument did not answer its identity read: the run stopped there.");
        SayFailure(text);
    }
    return true;
}

void AutomaticMode::StopFor(bool anotherAnswers) {
    // Lines that went all down tell of a hand at the cradle, whoever answers after.
    if (link_.LinesDropped() != droppedAtStart_ || link_.InstrumentsTakenOut() != takenOutAtStart_)
        stop_ = Stop::TakenOut;
    else
        stop_ = anotherAnswers ? Stop::AnotherAnswers : link_.SerialNoReadBusy() ? Stop::Busy : Stop::NoAnswer;
    anotherInCradle_ = anotherAnswers;
    // The run did not end its instrument's turn: whoever answers when the lines come back gets a
    // run, whatever its serial number.
    downloaded_.reset();
    InstrumentGone();
}

bool AutomaticMode::LinesWentDown(const QString &leftOut) {
    if (!serialNo_ || link_.LinesDropped() == droppedAtStart_)
        return false;
    if (!std::exchange(linesDownNoted_, true)) {
        SayFailure(QStringLiteral("Every modem line went down during the run: the instrument in the cradle may be "
                                  "another, even one of the same serial number, so it was %1.")
                       .arg(leftOut));
    }
    // Whoever is in the cradle now gets a run of its own, which downloads it before any erase; so
    // do lines that come back later, whatever serial number answers.
    anotherInCradle_ = !link_.LinesDownUnsettled();
    downloaded_.reset();
    return true;
}

void AutomaticMode::SayNotSent(const QString &command) {
    if (const QString &why = link_.NotSentReason(); !why.isEmpty())
        SayFailure(QStringLiteral("The %1 was not sent: %2.").arg(command, why));
}

void AutomaticMode::SayFailure(const QString &text) {
    pane_.AppendLogLine(text, LogColor::Failure);
    link_.AddLog(QStringLiteral("<<< %1 >>>").arg(text));
}

void AutomaticMode::NoteError(const QString &what) {
    pane_.AppendLogLine(what, LogColor::Failure);
    link_.AddLog(QStringLiteral("<<< Automatic mode stopped by an error: %1 >>>").arg(what));
    runError_ = true;
}

bool AutomaticMode::SameInstrument() {
    // What the read finds stands for every return of the lines before it.
    linesReturned_ = false;
    const std::optional<QString> serial = link_.ReadSerialNo();
    if (!serialNo_) {
        // The run's instrument is the one that answers now: the contacts' bounce as it was put in,
        // before that answer, is no hand at the cradle. Every download is read after it.
        droppedAtStart_ = link_.LinesDropped();
        serialNo_ = serial;
        return serial.has_value();
    }
    if (serial == serialNo_)
        return true;
    if (link_.Cancel() || Abandoned())
        return false;  // a read cancelled tells nothing of the cradle
    StopFor(serial.has_value());
    return false;
}

bool AutomaticMode::AnotherAnswered() {
    const std::optional<QString> &read = link_.SerialNoRead();
    if (!read || read == serialNo_)
        return false;
    StopFor(true);
    return true;
}
