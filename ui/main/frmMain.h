#pragma once
#include "platform/StatusLamp.h"
#include "ui/main/LinkEventHandlers.h"
#include "ui/common/GridRow.h"
#include "ui/common/MainWindowState.h"
#include "ui/print/PrintRequest.h"

#include <QGroupBox>
#include <QVariant>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class DataPage;
class FlexGrid;
class LogBrowseView;
class LogNavigator;
class OptionPage;
class UnitMenu;
class OptionDisplayCommands;
class CompensationFrame;
class CalibrationFrame;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTimer;
class QTreeWidget;
class AutomaticMode;
class InstrumentPage;
class OptionCommands;
class CalibrationHistoryPage;
class TransferLog;
class Transfers;
class clsAlarmEvents;
class clsAlarms;
class clsHistorys;
class clsInstrument;
class clsIntervals;
class clsPowerEvents;
class clsTroubleEvents;
class frmUpload;
class uclHvif;
class uclZelGraph;

// The main window: six pages in one place beside a column of six side buttons, the hidden
// instrument link and the window's 100 ms timer. This class is the frame and the glue: its
// start-up and shutdown, start-up defaults, captions, page navigation and layout pass. The
// pages' own routines come in through `Routines`, which their owners fill; an empty routine
// does nothing.
//
// Its members live in several files: frmMain.cpp (start-up, shutdown, activation, navigation,
// timer), frmMainControls.cpp (the controls of every page), frmMainDefaults.cpp (start-up
// defaults and the window's settings values), frmMainTexts.cpp (captions), frmMainLink.cpp
// (the link, its events and the lamps), frmMainTransfers.cpp (the Download page's commands) and
// frmMainInstrument.cpp (the instrument pages).
class frmMain : public QWidget {
    Q_OBJECT
public:
    struct Routines {
        std::function<void()> ShowInstrumentPage;
        std::function<void()> BuildLogTree;
        std::function<void()> RefreshLogPage;
        std::function<void()> ShowCalibrationHistory;
        std::function<void()> ShowOptionPage;
        std::function<void()> OnConnect;                 // the link's connect handler
        std::function<void(int index)> optHistoryClick;  // Calibration History page's option buttons
        std::function<void()> ShowCalibrationReadings;   // the readings into the calibration grid
        std::function<void(const PrintRequest &)> Print;  // hands a report to printing
    };

    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    Routines &routines() { return routines_; }
    MainWindowState &state() { return state_; }
    uclHvif &link() { return *uclHV4003; }
    TransferLog &transferLog() { return *rtbLog; }
    clsInstrument &ConnectedInstrument() { return *connectedInstrument_; }
    Transfers &transfers() { return *transfers_; }
    AutomaticMode &automaticMode() { return *automaticMode_; }
    LogNavigator &logNavigator() { return *logNavigator_; }
    LogBrowseView &logBrowseView() { return *browseView_; }
    UnitMenu &unitMenu() { return *unitMenu_; }
    DataPage &dataPage() { return *dataPage_; }

    // The start-up sequence; runs once, before the window is first shown. A termination signal
    // that comes before the settings file is read (while the database box waits, say) ends it
    // there, and the file is then left as it is.
    void Load();
    // First-show reset of the pages (while a reset is pending), then the layout pass.
    void Activate();
    // True when closing is refused. No automatic run starts while "End ?" waits for its answer.
    bool QueryUnload();
    void Unload();
    // The end asked for by a termination signal (a logout, a shutdown, Ctrl+C): the end of the
    // Exit button, without asking, and a box that waits ends as cancelled, also when the signal
    // comes after Exit has begun the end.
    void EndOnSignal(const QString &signalName);
    // From Exit or a termination signal on, only the program's end ends the event loop: no window
    // closing meanwhile ends it first (the main window Exit closes, a box the end closes, the
    // progress window of a run it abandons, the last box of a start whose window is then not
    // shown), and neither does the quit that the last window closed just before the signal has
    // asked for, which showing this window would have withdrawn.
    static void KeepEventLoopForTheEnd();

signals:
    // The program's end is done: the port is closed and the settings are written. The program's
    // event loop ends on it.
    void Ended();

public:
    void SaveDisplaySettings();
    // The built-in start values of the settings and of the window.
    void ResetDefaults();
    void SetMainTexts();
    // The side buttons: a page routine, then its page alone shown; 5 closes the window.
    void cmdInst_Click(int index);
    // The layout pass over the page now visible: sizes and places the controls, raising the
    // window to its minimum size.
    void Resize();
    void tmrInter_Timer();

    // The window's values the settings object keeps: put into the window after every read of the
    // settings file, and taken back before every write (and before the first read, so what the
    // file does not hold stays as the window has it).
    void ApplyWindowSettings();
    void CollectWindowSettings();

    // The pages, side buttons and lamps, for the pages' owners and the tests.
    QWidget *page(int index) const { return fraMenu[index]; }
    StatusLamp *lamp(int index) const { return shpStatus[index]; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    // frmMainControls.cpp
    void CreateControls();
    void CreateDownloadPage(QWidget *page);
    void CreateInstrumentPage(QWidget *page);
    void CreateDataPage(QWidget *page);
    void CreateLogBrowsePage(QWidget *page);
    void CreateHistoryPage(QWidget *page);
    void CreateOptionPage(QWidget *page);
    // frmMainDefaults.cpp
    void ShowFontAndColorButtons();
    void ApplyUiFont();
    void ClearGasChangeAlternatives();
    // The size and state the settings keep, put back only where the window is first shown: a
    // re-read after a power-off leaves the window as the user has it.
    void RestoreWindowPlacement();
    // frmMainLink.cpp
    void ConnectLink();
    // frmMainTransfers.cpp: the download commands and the automatic mode on this window.
    void ConnectTransfers();
    // frmMainInstrument.cpp: the Instrument Information page and the Option page's settings commands.
    void ConnectInstrumentPages();
    // frmMainOption.cpp: the Option page on this window's controls.
    void ConnectOptionPage();
    // frmMainOptionCommands.cpp: the Option page's font, colour and service buttons, and the
    // calibration and compensation frames.
    void ConnectOptionDisplayCommands();
    void ConnectCompensationFrame();
    void ConnectCalibrationFrame();
    void OpenPort();
    void setLamp(int index, LampState state);
    // The Serial Port lamp after the defaults: on while the port is open, the error colours
    // after an open that failed, off before any.
    void ShowPortLamp();
    void ShowDownloadStatus();
    // Deletes SerialLog.log; the warning for the serial log when it stays.
    QString RemoveSerialLog();
    // frmMain.cpp
    // Runs one step of a sequence that goes on past a step that fails.
    template <typename Step>
    static void Attempt(Step &&step) {
        try {
            step();
        } catch (const std::exception &) {
        }
    }
    // Runs a handler as an entry point: a failure is shown and written to the serial log, and
    // the window stays usable.
    void RunHandler(const std::function<void()> &handler);
    // A warning of the start or the end in a box; the caller writes it to the serial log. A
    // program ending on a termination signal shows no window (a logout would wait on it): its
    // warning goes to the error output instead.
    void Warn(const QString &text);
    // The one end of the program, for Exit ("End ?" answered Yes, or the close box) and for a
    // termination signal alike, run once: a running transfer or automatic run is cancelled and
    // ends whole, storing nothing half and sending nothing more, no run starts again; then Finish.
    void End(bool bySignal);
    // Unload (the settings written when the start has read them), the port closed, Ended.
    void Finish();
    void ShowOnly(int page);
    void PlaceFirstRun();
    // The font and colour buttons' values, the suffix typed in its box and the window's own
    // into the settings, as every write of the settings file needs them.
    void CollectDisplaySettings();

    Routines routines_;
    MainWindowState state_;
    std::shared_ptr<clsInstrument> connectedInstrument_;
    std::unique_ptr<clsIntervals> DownloadedIntervals;
    std::unique_ptr<clsAlarms> DownloadedAlarms;
    std::unique_ptr<clsAlarmEvents> DownloadedAlarmEvents;
    std::unique_ptr<clsPowerEvents> DownloadedPowerEvents;
    std::unique_ptr<clsTroubleEvents> DownloadedTroubleEvents;
    std::unique_ptr<clsHistorys> DownloadedHistories;
    QString portError_;    // why the port did not open, empty while it did or was never tried
    bool ending_ = false;  // Exit or a termination signal has ended the program
    bool layingOut_ = false;
    bool loaded_ = false;

    // Frame
    std::array<QGroupBox *, 6> fraMenu{};
    std::array<QPushButton *, 6> cmdInst{};
    uclHvif *uclHV4003 = nullptr;
    QTimer *tmrInter = nullptr;
    frmUpload *upload_ = nullptr;
    LinkEventHandlers *linkEvents_ = nullptr;
    Transfers *transfers_ = nullptr;
    AutomaticMode *automaticMode_ = nullptr;
    LogNavigator *logNavigator_ = nullptr;
    LogBrowseView *browseView_ = nullptr;
    UnitMenu *unitMenu_ = nullptr;
    DataPage *dataPage_ = nullptr;  // the summary pane and the Delete command
    InstrumentPage *instrumentPage_ = nullptr;
    OptionCommands *optionCommands_ = nullptr;
    OptionPage *optionPage_ = nullptr;
    OptionDisplayCommands *optionDisplayCommands_ = nullptr;
    CompensationFrame *compensationFrame_ = nullptr;
    CalibrationFrame *calibrationFrame_ = nullptr;
    // Download page
    std::array<QGroupBox *, 4> fraDown{};
    std::array<StatusLamp *, 4> shpStatus{};
    std::array<QLabel *, 12> lblStatus{};
    std::array<QLabel *, 2> lblTitle{};
    TransferLog *rtbLog = nullptr;
    QLineEdit *txtSuffix = nullptr;
    std::array<QCheckBox *, 2> chkAutoLoad{};
    std::array<QPushButton *, 11> cmdDown{};
    // Instrument Information page
    QGroupBox *fraInst = nullptr;
    std::array<QLabel *, 10> lblInst{};
    FlexGrid *vfgInst = nullptr;
    FlexGrid *vfgInstSensor = nullptr;
    // Data page
    QTreeWidget *tvwLog = nullptr;
    QTreeWidget *lvwLog = nullptr;
    FlexGrid *vfgLog = nullptr;
    std::array<QCheckBox *, 3> chkLog{};
    QPushButton *cmdDetail = nullptr;
    QPushButton *cmdLogInst = nullptr;
    QMenu *mnuDelete = nullptr;
    // Log Browse page
    std::array<QRadioButton *, 2> optBrowse{};
    std::array<QCheckBox *, 7> chkBrowse{};
    QCheckBox *chkEvent = nullptr;
    QCheckBox *chkOutline = nullptr;
    FlexGrid *vfgSummary = nullptr;
    FlexGrid *vfgBrowse = nullptr;
    uclZelGraph *zelGraph = nullptr;
    QComboBox *cmbBrowse = nullptr;
    std::array<QPushButton *, 5> cmdBrowse{};
    // Calibration History page
    std::array<QRadioButton *, 3> optHistory{};
    FlexGrid *vfgHistory = nullptr;
    QPushButton *cmdLastCal = nullptr;
    QMenu *mnuHistDels = nullptr;
    CalibrationHistoryPage *historyPage_ = nullptr;
    // Option page
    std::array<QGroupBox *, 4> fraOption{};
    std::array<QPushButton *, 16> cmdOptionDisp{};
    std::array<QLabel *, 8> lblOption{};
    std::array<QLineEdit *, 3> txtOption{};
    QComboBox *cmbInterval = nullptr;
    std::array<QPushButton *, 4> cmdOption{};
    FlexGrid *vfgCal = nullptr;
    std::array<QPushButton *, 3> cmdCal{};
    FlexGrid *vfgCompens = nullptr;
    std::array<QPushButton *, 2> cmdCoefficient{};
    QPushButton *cmdCompen = nullptr;
    std::array<QFrame *, 10> lblcompens{};
    FlexGrid *vfgOption = nullptr;
};
