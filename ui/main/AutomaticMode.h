#pragma once
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QCheckBox;
class QPushButton;
class TransferLog;
class Transfers;
class frmUpload;
class uclHvif;

// The controls the connect handler and the automatic mode enable and disable.
struct AutomaticModeControls {
    std::array<QPushButton *, 11> cmdDown{};    // the Download page's command buttons 0 to 10
    QPushButton *cmdOptionUpdate = nullptr;     // cmdOption(0), the Option page's "Update"
    std::array<QCheckBox *, 2> chkAutoLoad{};   // automatic download, automatic data removal
};

// The main window's answer to a connected instrument. With automatic download on, a run takes
// every kind of log out of the instrument, erases its logger when automatic data removal is
// ticked, switches it off and returns the window to the state it first showed; otherwise the
// download commands are offered. Runs never nest: a connect reported while a run or its reset is
// in progress (the next instrument put in as the last one is switched off) is taken once the run
// has ended, unless its instrument was taken out again by then. A run shows no box that waits: a
// station nobody watches goes on to the next instrument.
//
// A hand can swap instruments as fast as contacts bounce, so the modem lines cannot tell the run's
// instrument from the next. A run reads its instrument's serial number at its start and again
// after every download, before anything is stored; a download during which every line went down,
// however briefly, is read again. Each request of the erase and the power-off goes out only right
// after the instrument answered with it, with no line down since. Where another answers, the run
// stops there and that one gets a run of its own; so does one whose lines came back while no run
// held the link, unless it is the instrument the last run downloaded. Two instruments can carry
// one serial number (a blank one, or one written twice): once every line went down after the
// run's first identity read, the run neither erases nor switches off, and the instrument then in
// the cradle gets a run of its own, which downloads it first.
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
    // The handler of the link's LinesReturned: with automatic download on, the instrument then in
    // the cradle is run when it is not the one the last run downloaded.
    void LinesReturned();

    bool Running() const { return running_; }
    // The wait before the erase and before the power-off, in ticks of the window's 100 ms timer:
    // two seconds, unless a test that needs no such pause sets less.
    void setStepWaitTicks(int32_t ticks) { stepWaitTicks_ = ticks; }
    // The program is ending: a running run stops at its next step (the caller cancels the
    // transfer), without the clear and without the power off, and no run starts again.
    void Abandon() { abandoned_ = true; }

private:
    // The question every step of a run asks before it begins: the program is ending when it was
    // told so, and already when a termination signal has come that the event loop has not
    // delivered yet.
    bool Abandoned() const;
    void RunAutomaticMode();
    // Each step of a run: False when it failed, was cancelled or raised an error. The chain is
    // False also when the calibration history was not read whole, though the trends and events
    // are still downloaded after it.
    bool DownloadChain();
    bool ClearLogger();
    bool PowerOff();
    void FinalReport(bool outcome);
    // About two seconds on the window's timer (see setStepWaitTicks), yielding to the message queue.
    void WaitTwoSeconds();
    // A reason the run stopped or left a step out: in the pane in red and in the serial log.
    void SayFailure(const QString &text);
    // An error inside a run: said in the pane in red and in the serial log.
    void NoteError(const QString &what);
    // The instrument of the running run was taken out, another answers in its place, or none
    // answers the identity read: what the run would send next may reach the next one put in,
    // which would be erased or switched off before it was downloaded. Said once, with its reason.
    bool InstrumentGone();
    // The run stops on an identity read that another instrument answered, or none did: said as
    // the instrument taken out when the lines went all down since the run began.
    void StopFor(bool anotherAnswers);
    // Every line went down since the run's first identity read: what follows is left out, saying
    // so once (`leftOut`: "not switched off"), as no answer tells the instrument in the cradle
    // from another of the same serial number.
    bool LinesWentDown(const QString &leftOut);
    // The erase or power off (`command`) was not sent: the link's reason, said as a failure.
    void SayNotSent(const QString &command);
    // The instrument in the cradle answers the identity read with the run's serial number; the
    // first read of a run gives it. Another answering is left to a run of its own.
    bool SameInstrument();
    // Once a run has ended, or when the lines come back while none runs: whether an instrument is
    // in the cradle that waits for a run (another found by a run, a connect whose instrument is
    // still in, or lines that came back with an instrument the last run did not download).
    bool NextRunDue();
    // After the erase or the power-off was stopped: another instrument answered the link's
    // identity read in the run's instrument's place.
    bool AnotherAnswered();

    uclHvif &link_;
    Transfers &transfers_;
    TransferLog &pane_;
    frmUpload &upload_;
    AutomaticModeControls controls_;
    int32_t &tickCount_;
    std::function<void()> markTreeDirty_;
    bool running_ = false;
    bool deciding_ = false;        // NextRunDue reads the identity of the instrument in the cradle
    bool connectWaiting_ = false;  // a connect came while a run was in progress
    int32_t takenOutAtConnect_ = 0;  // the link's count of instruments taken out at the waiting connect
    bool linesReturned_ = false;     // the lines came back since the last identity read
    int32_t takenOutAtReturn_ = 0;   // the link's count of instruments taken out when they did
    bool anotherInCradle_ = false;   // a run found another instrument in its instrument's place
    std::optional<QString> serialNo_;   // the running run's instrument, read at its start
    std::optional<QString> downloaded_; // the instrument whose whole download the last run stored
    bool abandoned_ = false;
    int32_t stepWaitTicks_ = 20;
    bool runError_ = false;  // the running run met an error
    int32_t takenOutAtStart_ = 0;  // the link's count of instruments taken out when the run began
    int32_t droppedAtStart_ = 0;   // the link's count of every line down when the run began
    enum class Stop { None, TakenOut, AnotherAnswers, NoAnswer, Busy };
    Stop stop_ = Stop::None;  // why the run stopped at an identity read or a removal
    bool goneNoted_ = false;
    bool linesDownNoted_ = false;
};
