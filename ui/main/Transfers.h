#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "link/uclHvif.h"

class QCheckBox;
class QElapsedTimer;
class QPushButton;
class TransferLog;
class clsAlarmEvents;
class clsAlarms;
class clsHistorys;
class clsInstrument;
class clsIntervals;
class clsPowerEvents;
class clsTroubleEvents;
class frmUpload;
struct DownloadKindTexts;

// The main window's download collections, one per kind, kept for the whole run.
struct DownloadCollections {
    clsIntervals &Intervals;
    clsAlarms &Alarms;
    clsAlarmEvents &AlarmEvents;
    clsTroubleEvents &TroubleEvents;
    clsPowerEvents &PowerEvents;
    clsHistorys &Histories;
};

// The controls the download commands lock and release.
struct DownloadCommandControls {
    std::array<QPushButton *, 11> cmdDown{};   // the Download page's command buttons 0 to 10
    QPushButton *cmdInstSet = nullptr;         // cmdInst(4), "Set": the window will not close while it is disabled
    QPushButton *cmdInstExit = nullptr;        // cmdInst(5), "Exit"
    std::array<QCheckBox *, 2> chkAutoLoad{};  // the automatic-mode boxes
};

// The transfers of the main window: one download sequence per kind of log, each announcing
// itself in the transfer log pane and the serial log, fetching its kind through the link into its
// collection and storing every record; and the Download page's commands that run them, clear the
// logger, switch the instrument off and record the instrument's settings (Get & Save). What
// belongs to the window itself comes in through the hooks.
class Transfers : public QObject {
public:
    struct Hooks {
        std::function<void()> refreshInstrumentViews;  // status box and instrument pages from ConnectedInstrument
        std::function<void()> showDownloadStatus;
        std::function<void()> markTreeDirty;        // the stored-log tree rebuilds before it is shown next
        std::function<void()> saveDisplaySettings;  // display settings into the settings, then the file written
        std::function<void()> resetDefaults;
        std::function<void()> readSettingsFile;
        std::function<void()> applyDisplaySettings;  // font and colours of the settings on the window
        std::function<void()> activateFirstShow;     // ResetPagesPending set, then frmMain.Activate
        std::function<void()> onConnect;             // the handler of the link's OnConnect
    };

    // Everything given must outlive the object.
    Transfers(uclHvif &link, std::shared_ptr<clsInstrument> connectedInstrument, DownloadCollections collections,
              TransferLog &pane, frmUpload &upload, DownloadCommandControls controls, Hooks hooks,
              QObject *parent = nullptr);

    // The command of button `index` (0 to 10); any other index does nothing. A command whose
    // button is pressed while the link runs an operation does nothing either. A failure inside a
    // command is reported, and the buttons, OperationState and the progress window come back.
    void cmdDown_Click(int16_t index);

    // While set (an automatic run sets it for its length), every download asks it after its
    // transfer and before anything is stored (it reads the instrument's identity): a reason, said
    // in the pane, stores nothing and fails the download, so that an instrument swapped in
    // meanwhile never has its logs stored under another's identity.
    void setSameInstrumentCheck(std::function<QString()> check) { sameInstrument_ = std::move(check); }

    // The download sequences: True exactly when the kind's link operation succeeded.
    bool DownloadInstrument();
    // The last instrument download also read the latest calibration and every channel's
    // calibration history; when it did not, the pane said so in red.
    bool HistoryRead() const { return historyRead_; }
    bool DownloadIntervalTrend();
    bool DownloadAlarmTrend();
    bool DownloadAlarmEvents();
    bool DownloadTroubleEvents();
    bool DownloadPowerEvents();

    // The instrument told to switch off, then the window back in its first-show state with the
    // user's settings: written, defaults reset, read again, applied, Download page shown. False,
    // with nothing reset, when the link refused because another operation was running, or when
    // the instrument refused to switch off (said in red in the pane).
    // Given the instrument meant, the link sends each copy only to it (uclHvif::BodyPowerOff).
    bool PowerOffAndReset(const std::optional<uclHvif::InstrumentMeant> &meant = std::nullopt);

    // The instrument's logs erased, the outcome in the pane: complete, failed (the instrument did
    // not take the erase command), or, once it took it and a later poll failed, begun with its
    // result unknown. True when the instrument reported the erase done; an error of the port is
    // thrown on after the pane's line. The instrument meant as PowerOffAndReset.
    bool ClearLogger(const std::optional<uclHvif::InstrumentMeant> &meant = std::nullopt);

    // Enabled states of the command buttons and "Set" saved and all of them disabled with the
    // automatic boxes; restored as saved; or every one enabled.
    void LockCommands();
    void RestoreCommands();
    void ReleaseAllCommands();
    // Box 0 enabled, box 1 enabled exactly when box 0 is ticked.
    void EnableAutoLoadBoxes();

    // The progress window with the title "Download", shown modeless.
    void ShowProgress();

private:
    QElapsedTimer OpenSequence(const DownloadKindTexts &texts);
    template <typename Collection>
    bool RunLogSequence(const DownloadKindTexts &texts, Collection &collection, bool (uclHvif::*fetch)(Collection *));
    void ReportFailure(const DownloadKindTexts &texts, const QString &failLine, const QString &elapsed);
    // While a run checks its instrument: why the run stopped, its instrument not found in the
    // cradle after what was just read, or empty. What was read must also carry the run's serial
    // number: the instrument record always, a log unless two readings alike prove it the
    // instrument's own.
    QString WhyTheRunStopped() const { return sameInstrument_ ? sameInstrument_() : QString(); }
    // The serial number the run's instrument has just answered.
    QString RunsSerialNo() const;
    // Two serial numbers name one instrument; blank ones are all alike.
    static bool SameSerialNo(const QString &a, const QString &b);
    // Whether a download that was not the run's for `why` is read again (said in blue in the pane,
    // and in the serial log): not after its last reading.
    bool ReadAgain(const QString &why, int reading);
    // A line in blue in the pane that a run keeps above its last line, and in the serial log.
    void SayKept(const QString &text);
    // The first serial number a downloaded log's head carries that is not the run's, or empty; always
    // empty for a kind of log whose records carry no serial number.
    template <typename Collection>
    QString OtherSerialNo(const Collection &collection) const;
    // A download is left unstored for `why`: said in red in the pane.
    void SayNotStored(const QString &why);
    void CloseSequence(const QString &closingText);
    void LogAnalogValues();

    void AllDownload();
    void InstrumentDownload(bool getAndSave);
    void SingleDownload(bool (Transfers::*sequence)());
    void DataClear();
    void PowerOff();
    void CancelAllDownload();
    void RecoverFromError(const QString &what);

    static void Call(const std::function<void()> &hook);

    uclHvif &link_;
    std::shared_ptr<clsInstrument> connected_;
    DownloadCollections collections_;
    TransferLog &pane_;
    frmUpload &upload_;
    DownloadCommandControls controls_;
    Hooks hooks_;
    bool locked_ = false;  // LockCommands ran in the command now running
    bool historyRead_ = false;
    std::function<QString()> sameInstrument_;
};
