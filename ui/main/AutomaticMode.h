#pragma once
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "link/uclHvif.h"

class QCheckBox;
class QPushButton;
class TransferLog;
class Transfers;
class frmUpload;

// The controls the connect handler and the automatic mode enable and disable.
struct AutomaticModeControls {
    std::array<QPushButton *, 11> cmdDown{};    // the Download page's command buttons 0 to 10
    QPushButton *cmdOptionUpdate = nullptr;     // cmdOption(0), the Option page's "Update"
    std::array<QCheckBox *, 2> chkAutoLoad{};   // automatic download, automatic data removal
};

// The main window's answer to a connected instrument. With automatic download on, a run takes
// every kind of log out of the instrument, erases its logger when automatic data removal is
// ticked, switches it off and returns the window to the state it first showed; otherwise the
// download commands are offered. Runs never nest: a connect reported while a run is in progress
// (the next instrument put in as the last one is switched off) is taken once the run has ended,
// unless its instrument was taken out again by then. A run shows no box that waits: a station
// nobody watches goes on to the next instrument.
//
// A hand can swap instruments as fast as contacts bounce, and two instruments can carry one
// serial number (a blank one, or one written twice), so neither the modem lines nor an answer
// tells the run's instrument from the next. Every judgement the station makes of the cradle and of
// a silence is one of these:
// - The lines (the link): all of them down past half a second is the instrument taken out; down
//   for less, a bounce, which may also be a quick swap. Lines that come back from all down raise a
//   look at the cradle.
// - The run's first identity read: its answer names the run's instrument. Where nothing answers,
//   only an instrument just put in (the cradle Empty, a line still up and none down during the
//   read) gets a run, a red one; anything else starts none (FirstIdentityRead).
// - The rule of the run (StillTheRunsInstrument): after its first answer, the instrument in the
//   cradle is the run's only while it answers every identity read with that serial number, no
//   line went all down and none was taken out. The run asks it after every download before
//   anything is stored, and the link before every copy of the erase and of the power-off; where
//   it fails, the run stops there, storing, erasing and switching off nothing more.
// - A silence after a copy of the erase or the power-off (the link): with every line up, the
//   instrument went silent because the power off switched it off, and is sent no more copies.
// - The answer at the reopen after the power-off's pause (the link): the instrument meant answering
//   was not switched off (the next copy goes out while copies remain); another serial number
//   answering was put in during the pause, and is connected.
//
// Between runs the station knows the cradle as one of these (Cradle); each says what a connect or
// lines that come back may start:
// - Empty: at the start, or once a removal was seen. Lines that come up are an instrument put in,
//   which is run; one that does not answer while a line is still up gets a red run, while nothing
//   answering with every line down again (a removal's bounce, an empty cradle at the start) starts
//   no run.
// - AwaitingAnswer: that red run's instrument, which may still be switching on. While it stays in,
//   it is looked at quietly, with identity reads alone, until it answers (whose run then downloads
//   it) or has had its time, three minutes whatever the link's time-outs; a removal ends the
//   looking.
// - NotDownloaded: the last run ended before its instrument's download was whole. Whoever answers
//   is run; nothing answering starts no run.
// - Downloaded: the last run stored its instrument's whole download (and switched it off, or
//   not). Only another serial number answering is run: that instrument coming on again in its
//   cradle, its contacts' bounce or nothing answering starts no run.
// - Unknown: every line went down during the last run after its first answer, or another
//   instrument answered in its place. Whoever answers gets a run of its own, which downloads it
//   before its erase and power-off.
// - KeepsDropping: that run of its own met a drop too. The pane says so, and lines that come back
//   start a run only for another serial number, as one put in, until a removal is seen.
class AutomaticMode : public QObject {
public:
    // `tickCount` is the window's count of 100 ms timer ticks, which the waits of a run watch;
    // `markTreeDirty` makes the stored-log tree rebuild before it is shown next. Everything given
    // must outlive the object.
    AutomaticMode(uclHvif &link, Transfers &transfers, TransferLog &pane, frmUpload &upload,
                  AutomaticModeControls controls, int32_t &tickCount, std::function<void()> markTreeDirty,
                  QObject *parent = nullptr);

    // The handler of the link's OnConnect, also run once at the end of the window's start-up and
    // after the Power Off command.
    void OnConnect();
    // The handler of the link's LinesReturned: with automatic download on, the cradle is looked at
    // as its state says.
    void LinesReturned();

    bool Running() const { return running_; }
    // The wait before the erase and before the power-off, in ticks of the window's 100 ms timer:
    // two seconds, unless a test that needs no such pause sets less.
    void setStepWaitTicks(int32_t ticks) { stepWaitTicks_ = ticks; }
    // How long an instrument put in that does not answer is looked at: three minutes, as long as an
    // instrument takes to switch on and warm up, whatever the link's Timeout and Retry, unless a
    // test that needs no such time sets less.
    void setLookingTime(std::chrono::milliseconds time) { lookingTime_ = time; }
    // While held, no run or look starts: the window asks whether the program is to end, and a run
    // started inside that wait would hold the answer back until it ended, sending after a Yes. A
    // connect and a look that came meanwhile are taken once the hold ends.
    void setRunsHeld(bool held);

private:
    enum class Cradle { Empty, AwaitingAnswer, NotDownloaded, Downloaded, Unknown, KeepsDropping };
    // Why a run stopped before its end.
    enum class Stop { None, TakenOut, LinesDown, AnotherAnswers, NoAnswer, Busy };

    // The question every step of a run asks before it begins: whether the program is ending (the
    // link's Ending): then a running run stops at its next step, without the clear and without the
    // power off, and no run or look starts again.
    bool Abandoned() const;
    // The cradle's state: Empty once a removal was seen since the last run began, or when no line
    // went down since its first answer.
    Cradle CradleNow() const;
    // Whether a look at the cradle is due: a connect or lines that came back, or an instrument
    // left Unknown by the last run.
    bool NextRunDue();
    // A look at the cradle, and a run when its first identity read says one is due.
    void RunAutomaticMode();
    // The next look at an instrument AwaitingAnswer, one reply time-out from now; or, once it has
    // had its time, the end of the looking.
    void LookAgainLater();
    // The run's first identity read: whether a run follows, as the cradle's state says.
    bool FirstIdentityRead(Cradle cradle);
    // Each step of a run: False when it failed, was cancelled or raised an error. The chain is
    // False also when the calibration history was not read whole, though the trends and events
    // are still downloaded after it.
    bool DownloadChain();
    bool ClearLogger();
    bool PowerOff();
    void FinalReport(bool outcome);
    // The cradle's state once a run ended, `downloaded` its instrument whole; KeepsDropping is said
    // in the pane, and the looks of AwaitingAnswer in the serial log.
    void NoteCradle(bool ownRunAfterADrop, bool downloaded);
    // About two seconds on the window's timer (see setStepWaitTicks), yielding to the message queue.
    void WaitTwoSeconds();
    // A reason the run stopped or left a step out: in the pane in red and in the serial log.
    void SayFailure(const QString &text);
    // An error inside a run: said in the pane in red and in the serial log.
    void NoteError(const QString &what);
    // The run stops: said once, with its reason.
    void StopRun(Stop why);
    // The run stopped, or its instrument was taken out: what it would send next may reach the next
    // one put in, which would be erased or switched off before it was downloaded.
    bool InstrumentGone();
    // The rule of the class comment, given what an identity read answered; stops the run when the
    // instrument in the cradle is not the run's. A read cancelled tells nothing, and stops nothing.
    bool StillTheRunsInstrument(const std::optional<QString> &answered);
    // Why what was downloaded is not the run's instrument's, after an identity read; empty when it is.
    QString NotTheRunsInstrument();
    // The run's instrument, for the gate of each copy of the erase and of the power-off.
    uclHvif::InstrumentMeant Meant();

    uclHvif &link_;
    Transfers &transfers_;
    TransferLog &pane_;
    frmUpload &upload_;
    AutomaticModeControls controls_;
    int32_t &tickCount_;
    std::function<void()> markTreeDirty_;
    bool running_ = false;
    int32_t stepWaitTicks_ = 20;
    std::chrono::milliseconds lookingTime_ = std::chrono::minutes(3);
    bool runsHeld_ = false;
    bool connectHeld_ = false;  // a connect came while the runs were held
    Cradle cradle_ = Cradle::Empty;
    std::optional<QString> cradleSerialNo_;  // the serial number of the Downloaded and KeepsDropping states
    QTimer lookTimer_;                       // the next look at an instrument AwaitingAnswer
    QDeadlineTimer looksEnd_;                // when that instrument has had its time
    bool lookDue_ = false;               // a connect or lines that came back since the last look
    int32_t takenOutAtLook_ = 0;         // the link's count of instruments taken out when it came
    // The running run: its instrument, named by its first identity read, the link's counts of
    // removals and of every line down as it began, why it stopped and whether it met an error.
    std::optional<QString> serialNo_;
    int32_t takenOutAtStart_ = 0;
    int32_t droppedAtStart_ = 0;
    Stop stop_ = Stop::None;
    bool runError_ = false;
};
