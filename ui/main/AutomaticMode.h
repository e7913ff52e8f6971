#pragma once
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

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
// has ended. A run shows no box that waits: a station nobody watches goes on to the next
// instrument.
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

    bool Running() const { return running_; }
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
    // About two seconds on the window's timer, yielding to the message queue.
    void WaitTwoSeconds();
    // An error inside a run: said in the pane in red and in the serial log.
    void NoteError(const QString &what);
    // The instrument of the running run was taken out: what the run would send next reaches the
    // next one put in, which would be erased or switched off before it was downloaded. Said once.
    bool InstrumentGone();

    uclHvif &link_;
    Transfers &transfers_;
    TransferLog &pane_;
    frmUpload &upload_;
    AutomaticModeControls controls_;
    int32_t &tickCount_;
    std::function<void()> markTreeDirty_;
    bool running_ = false;
    bool connectWaiting_ = false;  // a connect came while a run was in progress
    bool abandoned_ = false;
    bool runError_ = false;  // the running run met an error
    int32_t takenOutAtStart_ = 0;  // the link's count of instruments taken out when the run began
    bool goneNoted_ = false;
};
