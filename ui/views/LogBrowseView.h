#pragma once
// The Log Browse page: the stored log selected on the Data page (SelectedLogType,
// SelectedSeqNo), opened as a table with an optional summary above it or, for a trend with
// enough readings, as a graph. The view makes the page's controls and records and runs their
// handlers; its host places the controls and answers the few things the view asks of it
// (`Host`), so another window can carry the same view.
//
// Each handler is an entry point: a failure (a database that cannot be read, a log deleted
// since it was listed) is shown in a message box and noted in the serial log, and the page's
// visibility and the mouse pointer come back as they were.
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class EventLogRecord;
class FlexGrid;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class clsAlarm;
struct PrintRequest;
class clsAlarmEvent;
class clsHistory;
class clsInterval;
class clsPowerEvent;
class clsTroubleEvent;
class uclZelGraph;

class LogBrowseView : public QObject {
    Q_OBJECT
public:
    // What the view asks of the window that carries it.
    struct Host {
        // The page frame the controls are made in; its caption names the kind of log on show.
        QGroupBox *page = nullptr;
        // Shows the page in place of the others and lays the window out.
        std::function<void()> showPage;
        // Lays the window out: the views, boxes and column widths follow the chosen view.
        std::function<void()> layOut;
        // Whether a channel of the connected instrument is enabled (the gas boxes' first ticks).
        std::function<bool(int16_t channel)> gasEnabled;
        // The kind of log on show (its Types); the Data page's selection when unset.
        std::function<int32_t()> logType;
        // The trend-search window's copy of the views: the table is filled whichever view is
        // shown, every switch to the graph loads it afresh, and the gas boxes show the gases'
        // names as stored, in the boxes' own colour.
        bool searchWindow = false;
        // Told after each switch of view; true for the graph.
        std::function<void(bool graph)> viewSwitched;
        // Prints what the Print command asks for.
        std::function<void(const PrintRequest &request)> print;
        // The Return command: leaves the page.
        std::function<void()> returnFromPage;
        // The file of the window's last export, which the next export proposes; written only
        // once a file has been written.
        QString *lastExportFile = nullptr;
    };

    explicit LogBrowseView(Host host, QObject *parent = nullptr);
    ~LogBrowseView() override;

    // The page's controls, children of the page frame, named as their control names.
    QRadioButton *optBrowse(int index) const { return optBrowse_[index]; }
    QCheckBox *chkBrowse(int index) const { return chkBrowse_[index]; }
    QCheckBox *chkEvent() const { return chkEvent_; }
    QCheckBox *chkOutline() const { return chkOutline_; }
    FlexGrid *vfgSummary() const { return vfgSummary_; }
    FlexGrid *vfgBrowse() const { return vfgBrowse_; }
    uclZelGraph *zelGraph() const { return zelGraph_; }
    QLabel *lblZoom() const { return lblZoom_; }  // lblTitle(1)
    QComboBox *cmbBrowse() const { return cmbBrowse_; }
    QPushButton *cmdBrowse(int index) const { return cmdBrowse_[index]; }

    // The records of the log on show, one per kind, made on first use.
    clsInterval &BrowsedInterval();
    clsAlarm &BrowsedAlarm();
    clsHistory &BrowsedHistory();
    clsAlarmEvent &BrowsedAlarmEvents();
    clsTroubleEvent &BrowsedTroubleEvents();
    clsPowerEvent &BrowsedPowerEvents();

    // False after every opening, true once the view not filled by it has been filled.
    bool BrowseViewsFilled() const { return browseViewsFilled_; }
    // The state the hidden Outline box shows.
    bool OutlineView() const { return outlineView_; }

    // The graph's scale, back and cursor colours (RGB values), as the settings file keeps them.
    void setGraphColors(const std::array<int32_t, 3> &colors);
    std::array<int32_t, 3> graphColors() const;

    // Handlers.
    // Opens the selected log on the page (the Data page's Detail command and double click).
    void cmdDetail_Click();
    // The Table / Graph switch: shows the chosen view, filling it once after an opening.
    void optBrowse_Click();
    void chkEvent_Click();
    void chkOutline_Click();
    // The graph's boxes: the series of gases 0 to 4, 5 the event flags, 6 the cursor.
    void chkBrowse_Click(int index);
    // The zoom list.
    void cmbBrowse_Click();
    // Opens the log on show again (the unit switch): its views fill in the unit now in force.
    void ReopenDataView();
    // The commands under the views: 0 Print, 1 To clipboard, 2 Export, 3 Summary, 4 Return.
    // A shown graph is drawn again and given the focus after each.
    void cmdBrowse_Click(int index);

    // Routines; failures go to the caller.
    // Reloads the selected log into its record, sets the caption and what applies to its kind,
    // and fills the views. False, after saying so, when the log is no longer stored; a log that
    // cannot be read leaves its kind's record as it was.
    bool OpenDataView();
    // Fills the views of the log just loaded into its record: a trend with enough readings
    // offers the graph view and has its graph loaded; any other log is shown as a table.
    void FillLoadedLog();
    // Fills the summary and, in the table view, the table of the log on show.
    void FillBrowseView();
    // Loads the trend on show into the graph and draws it.
    void SetupBrowseGraph();
    // The largest number of readings of one enabled gas that the graph draws as readings (0 or
    // more, or "OVER").
    static int16_t CountPlottableSamples(const clsInterval &log);
    // The export text of the log on show (BrowseText.h), fields joined by `separator`; the
    // empty text while no kind of log is selected.
    QString MakeBrowseText(const QString &separator);
    // The file an export proposes: the program folder's "Sample." + extension at first, then
    // the last export's file with the extension in place of its suffix (kept when it already is
    // the extension, in any case, and added when the name has none).
    static QString ExportFileProposal(const QString &lastExportFile, const QString &extension);

private:
    class PageHidden;
    // The kind of log on show.
    int32_t shownType() const;
    // Runs a handler as an entry point: a failure is shown (in the message `failureText`, its
    // argument the failure, when one is given) and noted in the serial log. False after a failure.
    bool guarded(const std::function<void()> &handler, int failureText = 0, int failureTitle = 5001);
    // The record of an event-log kind (5, 6, 7).
    EventLogRecord &eventRecord(int32_t types);
    // Whether the log on show offers the graph view.
    bool graphOffered(int32_t types);
    void switchView();
    // Opens the log on show again while the page shows, and lays the page out for the view in
    // force: the graph's set-up shows its boxes, the table view hides them.
    void reopenInPlace();
    // Draws the graph again and gives it the focus, while it is shown.
    void redrawGraph();
    void fillSummary();
    void fillTable();
    // BrowseCommands.cpp
    void printShownLog();
    void copyShownLog();
    void exportShownLog();

    Host host_;
    // The controls live in the page frame, which the host owns.
    std::array<QRadioButton *, 2> optBrowse_{};
    std::array<QCheckBox *, 7> chkBrowse_{};
    QCheckBox *chkEvent_ = nullptr;
    QCheckBox *chkOutline_ = nullptr;
    FlexGrid *vfgSummary_ = nullptr;
    FlexGrid *vfgBrowse_ = nullptr;
    uclZelGraph *zelGraph_ = nullptr;
    QLabel *lblZoom_ = nullptr;
    QComboBox *cmbBrowse_ = nullptr;
    std::array<QPushButton *, 5> cmdBrowse_{};

    std::unique_ptr<clsInterval> browsedInterval_;
    std::unique_ptr<clsAlarm> browsedAlarm_;
    std::unique_ptr<clsHistory> browsedHistory_;
    std::unique_ptr<clsAlarmEvent> browsedAlarmEvents_;
    std::unique_ptr<clsTroubleEvent> browsedTroubleEvents_;
    std::unique_ptr<clsPowerEvent> browsedPowerEvents_;
    bool browseViewsFilled_ = false;
    bool outlineView_ = false;
};
