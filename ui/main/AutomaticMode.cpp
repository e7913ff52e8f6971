#include "ui/main/AutomaticMode.h"

#include "core/Messages.h"
#include "core/OleDate.h"
#include "core/ProgramValues.h"
#include "core/Settings.h"
#include "core/TextForms.h"
#include "core/VbError.h"
#include "link/uclHvif.h"
#include "ui/common/TransferLog.h"
#include "ui/main/StartLog.h"
#include "ui/main/Transfers.h"
#include "ui/common/frmUpload.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <algorithm>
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
      markTreeDirty_(std::move(markTreeDirty)) {
    lookTimer_.setSingleShot(true);
    connect(&lookTimer_, &QTimer::timeout, this, [this] {
        // A run in progress looks again when it ends, and so does a hold of the runs.
        if (running_ || runsHeld_ || Abandoned() || CradleNow() != Cradle::AwaitingAnswer)
            return;
        // Every line down: the instrument is being taken out, or its lines come back, which looks.
        if (link_.LinesDownUnsettled())
            LookAgainLater();
        else
            OnConnect();
    });
}

void AutomaticMode::OnConnect() {
    if (Abandoned())
        return;
    if (runsHeld_) {
        connectHeld_ = true;
        return;
    }
    // A connect reported while a run waits (the settings write, the reset and the link's waits
    // yield) would start a second run inside the first: it is taken when the run ends. The link
    // counts itself linked from that connect on and reports no further one, so a connect dropped
    // here would leave the next instrument waiting for good.
    if (running_) {
        if (!std::exchange(lookDue_, true))
            link_.AddLog(QStringLiteral("<<< Connect during the automatic run: it is taken when the run ends >>>"));
        takenOutAtLook_ = link_.InstrumentsTakenOut();
        return;
    }
    do {
        link_.Connected();
        if (Settings().AutoLoadEnabled) {
            RunAutomaticMode();
        } else {
            lookDue_ = false;
            for (int index : {0, 1, 8})
                controls_.cmdDown[index]->setEnabled(true);
            if (ServiceMode) {
                for (int index : {9, 10})
                    controls_.cmdDown[index]->setEnabled(true);
            }
        }
        controls_.cmdOptionUpdate->setEnabled(true);
    } while (!Abandoned() && NextRunDue());
    LookAgainLater();
}

void AutomaticMode::setRunsHeld(bool held) {
    runsHeld_ = held;
    if (held || Abandoned())
        return;
    if (std::exchange(connectHeld_, false))
        OnConnect();
    else
        LookAgainLater();
}

void AutomaticMode::LookAgainLater() {
    if (Abandoned() || !Settings().AutoLoadEnabled || CradleNow() != Cradle::AwaitingAnswer)
        return;
    if (looksEnd_.hasExpired()) {
        cradle_ = Cradle::NotDownloaded;
        link_.AddLog(QStringLiteral("<<< The instrument put in never answered: the station stopped looking at it >>>"));
        return;
    }
    // One reply time-out apart (a second at least): an instrument that stays busy answers at once,
    // and is not asked faster than a silent one.
    lookTimer_.start(std::max<int>(link_.Timeout(), 1) * 1000);
}

void AutomaticMode::LinesReturned() {
    if (Abandoned() || !Settings().AutoLoadEnabled)
        return;
    lookDue_ = true;
    takenOutAtLook_ = link_.InstrumentsTakenOut();
    if (!running_ && NextRunDue())
        OnConnect();
}

AutomaticMode::Cradle AutomaticMode::CradleNow() const {
    if (link_.InstrumentsTakenOut() != takenOutAtStart_)
        return Cradle::Empty;
    // A connect with no line down since the last run's first answer is no doing of that run's
    // instrument: one put in while the port was closed for the power-off, or the start's.
    if ((cradle_ == Cradle::Downloaded || cradle_ == Cradle::NotDownloaded) && link_.LinesDropped() == droppedAtStart_)
        return Cradle::Empty;
    return cradle_;
}

bool AutomaticMode::NextRunDue() {
    if (!Settings().AutoLoadEnabled)
        return false;
    const Cradle cradle = CradleNow();
    if (!lookDue_ && cradle != Cradle::Unknown)
        return false;
    // Lines down, not yet long enough to count as a removal: the look is taken when they come
    // back, or dropped once they count.
    if (link_.LinesDownUnsettled())
        return false;
    if (lookDue_ && link_.InstrumentsTakenOut() != takenOutAtLook_ && !link_.AnyLineUp()) {
        lookDue_ = false;
        link_.AddLog(QStringLiteral("<<< The instrument of the waiting connect was taken out again: no run >>>"));
        return false;
    }
    return true;
}

void AutomaticMode::RunAutomaticMode() {
    running_ = true;
    const auto ended = qScopeGuard([this] { running_ = false; });
    const Cradle cradle = CradleNow();
    lookDue_ = false;
    takenOutAtStart_ = link_.InstrumentsTakenOut();
    droppedAtStart_ = link_.LinesDropped();
    stop_ = Stop::None;
    runError_ = false;
    serialNo_.reset();
    if (!Abandoned() && !FirstIdentityRead(cradle)) {
        if (cradle_ == Cradle::Unknown)
            cradle_ = Cradle::NotDownloaded;  // nothing to run there: looked at once
        return;
    }

    transfers_.setSameInstrumentCheck([this] { return NotTheRunsInstrument(); });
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
    // An instrument put in that does not answer is said so; only an abandoned run has not asked.
    if (!serialNo_ && !Abandoned())
        StopRun(link_.SerialNoReadBusy() ? Stop::Busy : Stop::NoAnswer);

    const bool chained = Guarded([this] { return DownloadChain(); }, noteError);
    bool outcome = chained;
    // Box 1 is read now: the clear follows only a chain that succeeded, and a Cancel pressed in
    // the wait before it is honoured.
    if (outcome && controls_.chkAutoLoad[1]->isChecked()) {
        WaitTwoSeconds();
        if (upload_.Canceled() || Abandoned() || InstrumentGone())
            outcome = false;
        else
            outcome = Guarded([this] { return ClearLogger(); }, noteError);
    }
    if (upload_.Canceled())
        outcome = false;
    // The instrument is switched off whatever happened before, unless the program is ending or
    // the run stopped: the instrument in the cradle is not known to be the run's.
    if (InstrumentGone() || !Guarded([this] { return PowerOff(); }, noteError))
        outcome = false;
    NoteCradle(cradle == Cradle::Unknown, chained);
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
}

bool AutomaticMode::FirstIdentityRead(Cradle cradle) {
    const int32_t dropped = link_.LinesDropped();
    serialNo_ = link_.ReadSerialNo();
    if (serialNo_) {
        // The contacts' bounce as the instrument was put in, before this answer, is no hand at the
        // cradle; the answer stands for every connect and every return of the lines before it.
        droppedAtStart_ = link_.LinesDropped();
        lookDue_ = false;
        // Another instrument of that serial number may answer: it is taken for the same.
        if ((cradle == Cradle::Downloaded || cradle == Cradle::KeepsDropping) && serialNo_ == cradleSerialNo_) {
            link_.AddLog(QStringLiteral("<<< An instrument of the serial number %1 answers: no run >>>")
                             .arg(cradle == Cradle::Downloaded ? QStringLiteral("the last run downloaded")
                                                               : QStringLiteral("whose contacts keep dropping")));
            return false;
        }
        return true;
    }
    if (link_.Cancel() || Abandoned())
        return false;
    // Nothing answers. Only an instrument put in, with a line still up and none down since, is in
    // the cradle: an empty cradle, a removal's bounce or lines that came back under an instrument
    // switched off start no run.
    if (cradle == Cradle::Empty && link_.AnyLineUp() && link_.LinesDropped() == dropped &&
        link_.InstrumentsTakenOut() == takenOutAtStart_)
        return true;
    // The looks at an instrument awaiting its first answer are said once, as they begin.
    if (cradle != Cradle::AwaitingAnswer)
        link_.AddLog(QStringLiteral("<<< Nothing answers in the cradle: no run >>>"));
    return false;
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

uclHvif::InstrumentMeant AutomaticMode::Meant() {
    return {*serialNo_, [this](const std::optional<QString> &answered) { return StillTheRunsInstrument(answered); }};
}

bool AutomaticMode::ClearLogger() {
    // The pane says what the clear returned, whether or not the instrument answered.
    const bool cleared = transfers_.ClearLogger(Meant());
    link_.AddLog(LoadMessage(cleared ? ClearFinishedSerial : ClearFailedSerial));
    return cleared;
}

bool AutomaticMode::PowerOff() {
    WaitTwoSeconds();
    if (Abandoned() || InstrumentGone())
        return false;
    // A Cancel does not spare the power-off, which clears it anyway: nor its identity reads.
    link_.setCancel(false);
    if (transfers_.PowerOffAndReset(Meant())) {
        if (link_.PowerOffCarriedOut())
            return true;
        // It refused, stayed busy, answered after the pause or was taken out before it answered:
        // the run cannot say it is off.
        if (!InstrumentGone())
            SayFailure(QStringLiteral("The instrument did not acknowledge the power off: it may still be on."));
        return false;
    }
    // The gate of its copies said why it was not sent, and Transfers a refusal. A program ending in
    // the pause after the instrument acknowledged it ends a run whose every step was done; one
    // ending after it went out unacknowledged cannot say how it ended.
    if (Abandoned() && link_.PowerOffAcknowledged()) {
        const QString text = QStringLiteral("The program is ending: the power off was acknowledged.");
        pane_.AppendLogLine(text, LogColor::Success);
        link_.AddLog(QStringLiteral("<<< %1 >>>").arg(text));
        return true;
    }
    if (Abandoned() && link_.CommandSent()) {
        SayFailure(QStringLiteral("The program is ending: the power off was sent, but whether the instrument "
                                  "switched off was not heard."));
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

void AutomaticMode::NoteCradle(bool ownRunAfterADrop, bool downloaded) {
    cradleSerialNo_ = serialNo_;
    if (link_.InstrumentsTakenOut() != takenOutAtStart_) {
        cradle_ = Cradle::Empty;
    } else if (stop_ == Stop::LinesDown && ownRunAfterADrop) {
        cradle_ = Cradle::KeepsDropping;
        SayFailure(QStringLiteral("The cradle's contacts keep dropping: take the instrument out and put it in "
                                  "again. No run starts until it is taken out."));
    } else if (stop_ == Stop::LinesDown || stop_ == Stop::TakenOut || stop_ == Stop::AnotherAnswers) {
        cradle_ = Cradle::Unknown;
    } else if (!serialNo_ && !Abandoned()) {
        cradle_ = Cradle::AwaitingAnswer;
        looksEnd_.setRemainingTime(lookingTime_);
        link_.AddLog(QStringLiteral("<<< The instrument put in does not answer: it is looked at with identity reads "
                                    "alone until it does, is taken out or has had its time >>>"));
    } else {
        cradle_ = downloaded ? Cradle::Downloaded : Cradle::NotDownloaded;
    }
}

void AutomaticMode::WaitTwoSeconds() {
    tickCount_ = 0;
    while (tickCount_ < stepWaitTicks_ && !Abandoned())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool AutomaticMode::Abandoned() const { return link_.Ending(); }

void AutomaticMode::StopRun(Stop why) {
    if (stop_ != Stop::None)
        return;
    stop_ = why;
    SayFailure(why == Stop::TakenOut ? QStringLiteral("The instrument was taken out during the automatic run: the run "
                                                      "stopped there.")
               : why == Stop::LinesDown
                   ? QStringLiteral("Every modem line went down during the run: the instrument in the cradle may be "
                                    "another, even one of the same serial number, so the run stopped there.")
               : why == Stop::AnotherAnswers ? QStringLiteral("Another instrument answers in the cradle: the run "
                                                              "stopped there.")
               : why == Stop::Busy ? QStringLiteral("The instrument stayed busy at its identity read: the run stopped "
                                                    "there.")
                                   : QStringLiteral("The instrument did not answer its identity read: the run stopped "
                                                    "there."));
}

bool AutomaticMode::InstrumentGone() {
    if (link_.InstrumentsTakenOut() != takenOutAtStart_)
        StopRun(Stop::TakenOut);
    return stop_ != Stop::None;
}

bool AutomaticMode::StillTheRunsInstrument(const std::optional<QString> &answered) {
    const bool takenOut = link_.InstrumentsTakenOut() != takenOutAtStart_;
    const bool dropped = link_.LinesDropped() != droppedAtStart_;
    if (stop_ == Stop::None && !takenOut && !dropped && answered == serialNo_)
        return true;
    if (stop_ == Stop::None && !answered && (link_.Cancel() || Abandoned()))
        return false;  // a read cancelled tells nothing of the cradle
    // Lines that went all down tell of a hand at the cradle: whoever answers after them may be
    // another, even one of the same serial number.
    StopRun(takenOut || (dropped && answered != serialNo_) ? Stop::TakenOut
            : dropped                                      ? Stop::LinesDown
            : answered                                     ? Stop::AnotherAnswers
            : link_.SerialNoReadBusy()                     ? Stop::Busy
                                                           : Stop::NoAnswer);
    return false;
}

QString AutomaticMode::NotTheRunsInstrument() {
    if (StillTheRunsInstrument(link_.ReadSerialNo()))
        return {};
    switch (stop_) {
    case Stop::None: return QStringLiteral("the identity read was cancelled");
    case Stop::LinesDown: return QStringLiteral("every modem line went down during the run");
    case Stop::TakenOut: return QStringLiteral("the instrument was taken out");
    case Stop::AnotherAnswers: return QStringLiteral("the instrument in the cradle is not the one downloaded");
    case Stop::NoAnswer:
    case Stop::Busy: return QStringLiteral("the instrument did not answer its identity read");
    }
    return {};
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
