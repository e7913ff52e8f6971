/*
 * Runs the Log Browse page, shared with the trend-search window through Host. It builds the page's
 * controls, loads the selected stored log into a record of its kind, and fills the summary grid,
 * the table and the graph. cmdDetail_Click opens a log through OpenDataView, which reloads the
 * record, sets the caption and commands, then calls FillLoadedLog to fill the views. Each record
 * is made on first use and replaced only after a successful reload. The option and box handlers
 * refill or re-show the views, each run under guarded, which notes a failure in the serial log and
 * shows it. browseViewsFilled_ is cleared on each open and set by the first lazy fill in
 * switchView.
 */
#include "ui/views/LogBrowseView.h"

#include "core/Messages.h"
#include "core/ProgramValues.h"
#include "core/SerialLogSink.h"
#include "core/Settings.h"
#include "core/VbError.h"
#include "logs/clsAlarm.h"
#include "logs/clsAlarmEvent.h"
#include "logs/clsHistory.h"
#include "logs/clsInterval.h"
#include "logs/clsPowerEvent.h"
#include "logs/clsTroubleEvent.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "ui/common/CommandButton.h"
#include "ui/common/ControlNames.h"
#include "ui/graph/uclZelGraph.h"
#include "ui/views/BrowseTables.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>

namespace {

// What opening a log sets for its kind: the page caption's kind text and the commands that apply.
struct BrowseKind {
    int32_t types;
    int kindText;      // message number, 0 for the caption alone
    int lastCommand;   // cmdBrowse(0) up to this one enabled, the others up to 2 disabled
    bool eventBoxes;   // "Event Only" and "Outline" apply
};

// Type 0 has lastCommand -1, which disables cmdBrowse(0) to (2). For history (3) with lastCommand
// 2, all three are enabled and cmdBrowse(3) is left as it was. cmdBrowse(4) is never touched. Type
// 4 has no entry.
constexpr BrowseKind kBrowseKinds[] = {
    {0, 0, -1, false},    {1, 5624, 3, true},   {2, 5625, 3, false}, {3, 5671, 2, false},
    {5, 5627, 2, false}, {6, 5628, 2, false}, {7, 5629, 2, false},
};

// Returns null for any type without an entry, such as 4.
const BrowseKind *BrowseKindOf(int32_t types) {
    for (const BrowseKind &kind : kBrowseKinds)
        if (kind.types == types)
            return &kind;
    return nullptr;
}

// The hourglass while it lives.
class WaitPointer {
public:
    // Qt's override cursors stack, so nested WaitPointers (OpenDataView inside FillBrowseView's
    // caller) each restore one level.
    WaitPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitPointer() { QApplication::restoreOverrideCursor(); }
    WaitPointer(const WaitPointer &) = delete;
    WaitPointer &operator=(const WaitPointer &) = delete;
};

// A grid drawn once, when the fill ends, however the fill ends.
class GridUpdatesOff {
public:
    // The destructor turns drawing back on even when a fill throws.
    explicit GridUpdatesOff(FlexGrid &grid) : grid_(grid) { grid_.setRedraw(false); }
    ~GridUpdatesOff() { grid_.setRedraw(true); }
    GridUpdatesOff(const GridUpdatesOff &) = delete;
    GridUpdatesOff &operator=(const GridUpdatesOff &) = delete;

private:
    FlexGrid &grid_;
};

// Every widget gets its name as objectName. Widgets that have setText also get it as their
// starting text, which is checked at compile time.
template <typename Widget>
Widget *Named(Widget *widget, const QString &name) {
    widget->setObjectName(name);
    if constexpr (requires { widget->setText(name); })
        widget->setText(name);
    return widget;
}

// An accessor always returns a record, an empty one before any log has been loaded.
template <typename Record>
Record &MadeOnFirstUse(std::unique_ptr<Record> &record) {
    if (!record)
        record = std::make_unique<Record>();
    return *record;
}

// Reads the selected log into a fresh record, which takes the place of `record` only once the
// log is read: a log deleted meanwhile or a database that cannot be read leaves the log on show
// in its record, for the views, the export and the print that still show it.
template <typename Record>
bool ReloadSelected(std::unique_ptr<Record> &record) {
    // The fresh record is keyed by SelectedSeqNo. If ReLoad fails or throws, the fresh record is
    // dropped and the old one stays.
    auto fresh = std::make_unique<Record>();
    fresh->setSeqNo(SelectedSeqNo);
    if (!fresh->ReLoad())
        return false;
    record = std::move(fresh);
    return true;
}

}  // namespace

// The page hidden while a log is reloaded, given back its own visibility however the reload ends.
class LogBrowseView::PageHidden {
public:
    // The shown state is taken before hiding. QPointer means a page destroyed meanwhile is not
    // touched.
    explicit PageHidden(QWidget *page) : page_(page), wasShown_(page && !page->isHidden()) {
        if (page_)
            page_->hide();
    }
    ~PageHidden() {
        if (page_)
            page_->setVisible(wasShown_);
    }
    PageHidden(const PageHidden &) = delete;
    PageHidden &operator=(const PageHidden &) = delete;

private:
    QPointer<QWidget> page_;
    bool wasShown_;
};

LogBrowseView::LogBrowseView(Host host, QObject *parent) : QObject(parent), host_(std::move(host)) {
    QWidget *page = host_.page;
    for (int i = 0; i < 2; ++i) {
        optBrowse_[i] = Named(new QRadioButton(page), Indexed("optBrowse", i));
        // clicked is not emitted by setChecked, so the code's own option changes in OpenDataView
        // and FillLoadedLog do not run switchView.
        connect(optBrowse_[i], &QRadioButton::clicked, this, [this] { optBrowse_Click(); });
    }
    chkEvent_ = Named(new QCheckBox(page), QStringLiteral("chkEvent"));
    connect(chkEvent_, &QCheckBox::clicked, this, [this] { chkEvent_Click(); });
    chkOutline_ = Named(new QCheckBox(page), QStringLiteral("chkOutline"));
    chkOutline_->hide();  // it only carries the Outline state
    connect(chkOutline_, &QCheckBox::clicked, this, [this] { chkOutline_Click(); });
    vfgSummary_ = new FlexGrid(page);
    vfgSummary_->setObjectName(QStringLiteral("vfgSummary"));
    vfgSummary_->hide();  // the Summary command shows it
    vfgBrowse_ = new FlexGrid(page);
    vfgBrowse_->setObjectName(QStringLiteral("vfgBrowse"));
    for (FlexGrid *grid : {vfgSummary_, vfgBrowse_}) {
        // Starting shapes only; each fill sets its own column and row counts.
        grid->setCols(grid == vfgSummary_ ? 5 : 6);
        grid->setRows(2);
        grid->setExtendLastCol(true);
    }
    zelGraph_ = new uclZelGraph(page);
    zelGraph_->setObjectName(QStringLiteral("zelGraph"));
    for (int i = 0; i < 7; ++i) {
        chkBrowse_[i] = Named(new QCheckBox(page), Indexed("chkBrowse", i));
        connect(chkBrowse_[i], &QCheckBox::clicked, this, [this, i] { chkBrowse_Click(i); });
    }
    lblZoom_ = Named(new QLabel(page), Indexed("lblTitle", 1));
    cmbBrowse_ = new QComboBox(page);
    cmbBrowse_->setObjectName(QStringLiteral("cmbBrowse"));
    // activated fires only on a choice made in the list, not on index changes made in code.
    connect(cmbBrowse_, &QComboBox::activated, this, [this] { cmbBrowse_Click(); });
    for (int i = 0; i < 5; ++i) {
        cmdBrowse_[i] = Named(new CommandButton(page), Indexed("cmdBrowse", i));
        connect(cmdBrowse_[i], &QPushButton::clicked, this, [this, i] { cmdBrowse_Click(i); });
    }
}

LogBrowseView::~LogBrowseView() = default;

clsInterval &LogBrowseView::BrowsedInterval() { return MadeOnFirstUse(browsedInterval_); }
clsAlarm &LogBrowseView::BrowsedAlarm() { return MadeOnFirstUse(browsedAlarm_); }
clsHistory &LogBrowseView::BrowsedHistory() { return MadeOnFirstUse(browsedHistory_); }
clsAlarmEvent &LogBrowseView::BrowsedAlarmEvents() { return MadeOnFirstUse(browsedAlarmEvents_); }
clsTroubleEvent &LogBrowseView::BrowsedTroubleEvents() { return MadeOnFirstUse(browsedTroubleEvents_); }
clsPowerEvent &LogBrowseView::BrowsedPowerEvents() { return MadeOnFirstUse(browsedPowerEvents_); }

// The host's logType callback, when given, overrides the global selection.
int32_t LogBrowseView::shownType() const { return host_.logType ? host_.logType() : SelectedLogType; }

// Any type other than 5 or 6 gives the power-event record.
EventLogRecord &LogBrowseView::eventRecord(int32_t types) {
    switch (types) {
    case 5: return BrowsedAlarmEvents();
    case 6: return BrowsedTroubleEvents();
    default: return BrowsedPowerEvents();
    }
}

// The array order is scale, back, cursor, the same order graphColors returns, so the two
// round-trip.
void LogBrowseView::setGraphColors(const std::array<int32_t, 3> &colors) {
    zelGraph_->setScaleColor(colors[0]);
    zelGraph_->setBackColor(colors[1]);
    zelGraph_->setCursorColor(colors[2]);
}

std::array<int32_t, 3> LogBrowseView::graphColors() const {
    return {zelGraph_->ScaleColor(), zelGraph_->BackColor(), zelGraph_->CursorColor()};
}

// Returns whether the handler finished. With failureText 0 the bare error text is shown; otherwise
// that message is shown with the error text as its argument.
bool LogBrowseView::guarded(const std::function<void()> &handler, int failureText, int failureTitle) {
    try {
        handler();
        return true;
    } catch (const std::exception &error) {
        const QString text = ErrorText(error);
        WriteSerialLogNote(QStringLiteral("Log Browse: ") + text);
        MsgBox(failureText ? LoadMessage(failureText, {text}) : text, MsgButtons::OK, MsgIcon::Exclamation,
               LoadMessage(failureTitle));
        return false;
    }
}

// ---- opening a log ---------------------------------------------------------------------------

void LogBrowseView::cmdDetail_Click() {
    guarded([this] {
        // With nothing selected there is only a message, and no log is opened.
        if (SelectedLogType == 0) {
            MsgBox(LoadMessage(5301), MsgButtons::OK, MsgIcon::Information, LoadMessage(5302));
            return;
        }
        // On the first open neither option is checked, and the table view is chosen.
        if (!optBrowse_[0]->isChecked() && !optBrowse_[1]->isChecked())
            optBrowse_[0]->setChecked(true);
        // Outline is the opposite of CompletelyView, read again at each Detail.
        outlineView_ = !Settings().CompletelyView;
        if (!OpenDataView())
            return;
        // The page is shown only when the log was found.
        if (host_.showPage)
            host_.showPage();
        if (SelectedLogType == 2)
            CentreAlarmRow(*vfgBrowse_);  // again, now that the table has its size
    });
}

bool LogBrowseView::OpenDataView() {
    WaitPointer pointer;
    PageHidden hidden(host_.page);
    browseViewsFilled_ = false;
    // Only the five gas boxes are set. Without a gasEnabled callback all five are cleared, and
    // boxes 5 and 6 keep their state.
    for (int16_t channel = 0; channel < 5; ++channel)
        chkBrowse_[channel]->setChecked(host_.gasEnabled && host_.gasEnabled(channel));

    const int32_t types = shownType();
    const BrowseKind *kind = BrowseKindOf(types);
    // Returning true makes cmdDetail_Click show the page and treat the log as opened.
    if (!kind)
        return true;  // no kind of log: the page keeps what it shows

    bool found = true;
    // Type 0 has a kind but no record, so found stays true. It then gets the bare caption,
    // disabled commands, and message 5301 at the end.
    switch (types) {
    case 1: found = ReloadSelected(browsedInterval_); break;
    case 2: found = ReloadSelected(browsedAlarm_); break;
    case 3: found = ReloadSelected(browsedHistory_); break;
    case 5: found = ReloadSelected(browsedAlarmEvents_); break;
    case 6: found = ReloadSelected(browsedTroubleEvents_); break;
    case 7: found = ReloadSelected(browsedPowerEvents_); break;
    }
    if (!found) {
        // Deleted since the Data page listed it.
        MsgBox(LoadMessage(5353), MsgButtons::OK, MsgIcon::Information, LoadMessage(5302));
        return false;
    }

    const QString caption = LoadMessage(5151);
    // The kind text goes in brackets right after the caption, with no space.
    host_.page->setTitle(kind->kindText ? caption + u'(' + LoadMessage(kind->kindText) + u')' : caption);
    for (int command = 0; command <= 2; ++command)
        cmdBrowse_[command]->setEnabled(command <= kind->lastCommand);
    if (kind->lastCommand >= 3)
        cmdBrowse_[3]->setEnabled(true);
    // Only interval logs (type 1) enable Event Only and Outline.
    chkEvent_->setEnabled(kind->eventBoxes);
    chkOutline_->setEnabled(kind->eventBoxes);
    if (kind->eventBoxes)
        chkOutline_->setChecked(outlineView_);

    FillLoadedLog();
    if (types == 0)
        MsgBox(LoadMessage(5301), MsgButtons::OK, MsgIcon::Information, LoadMessage(5302));
    return true;
}

void LogBrowseView::FillLoadedLog() {
    // Without a graph the table view is forced and the Graph option disabled. setChecked here does
    // not run switchView.
    if (graphOffered(shownType())) {
        optBrowse_[1]->setEnabled(true);
        FillBrowseView();
        SetupBrowseGraph();
    } else {
        optBrowse_[0]->setChecked(true);
        optBrowse_[1]->setEnabled(false);
        FillBrowseView();
    }
}

void LogBrowseView::FillBrowseView() {
    WaitPointer pointer;
    // Declared after the WaitPointer, so both grids are drawn again before the cursor is restored.
    GridUpdatesOff summaryUpdates(*vfgSummary_);
    GridUpdatesOff tableUpdates(*vfgBrowse_);
    fillSummary();
    // On the page in graph view the table is left for switchView to fill. The search window always
    // fills it.
    if (optBrowse_[0]->isChecked() || host_.searchWindow)
        fillTable();
}

void LogBrowseView::fillSummary() {
    FlexGrid &grid = *vfgSummary_;
    const int32_t types = shownType();
    switch (types) {
    case 1: FillIntervalSummary(grid, BrowsedInterval()); return;
    case 2: FillAlarmSummary(grid, BrowsedAlarm()); return;
    case 3: {
        const clsHistory &log = BrowsedHistory();
        // The identity summary takes the gas base infos in order 4, 3, 2, 1.
        FillIdentitySummary(grid, log.GasBaseInfo(4), log.GasBaseInfo(3), log.GasBaseInfo(2), log.GasBaseInfo(1));
        return;
    }
    case 5:
    case 6:
    case 7: {
        const EventLogRecord &log = eventRecord(types);
        FillIdentitySummary(grid, log.GasBaseInfo(4), log.GasBaseInfo(3), log.GasBaseInfo(2), log.GasBaseInfo(1));
        return;
    }
    default:
        // Any other type reduces the summary to one cell and hides it.
        grid.Clear();
        grid.setCols(1);
        grid.setRows(1);
        grid.hide();
    }
}

void LogBrowseView::fillTable() {
    FlexGrid &grid = *vfgBrowse_;
    const int32_t types = shownType();
    switch (types) {
    // The interval table depends on the Event Only box, which is why chkEvent_Click refills.
    case 1: FillIntervalTable(grid, BrowsedInterval(), chkEvent_->isChecked()); break;
    case 2: FillAlarmTable(grid, BrowsedAlarm()); break;
    case 3: FillHistoryTable(grid, BrowsedHistory()); break;
    case 5:
    case 6:
    // Event tables are read from the database by SelectedSeqNo, not taken from the event records.
    case 7: FillEventTable(grid, types, SelectedSeqNo); break;
    default: break;  // the table keeps what it holds
    }
}

// ---- switches --------------------------------------------------------------------------------

void LogBrowseView::optBrowse_Click() {
    guarded([this] { switchView(); });
}

void LogBrowseView::switchView() {
    WaitPointer pointer;
    // The graph counts as chosen whenever option 0 is not checked.
    const bool graphShown = !optBrowse_[0]->isChecked();
    if (host_.searchWindow) {
        // The window's views are both filled when it loads; the graph is loaded on every switch.
        zelGraph_->setVisible(graphShown);
        vfgBrowse_->setVisible(!graphShown);
        if (graphShown)
            SetupBrowseGraph();
    } else if (!graphShown) {
        // The table is filled at most once per open, on the first switch to it.
        if (!browseViewsFilled_) {
            FillBrowseView();
            browseViewsFilled_ = true;
        }
        zelGraph_->hide();
        vfgBrowse_->show();
    } else {
        zelGraph_->show();
        vfgBrowse_->hide();
        const int32_t types = shownType();
        // Only trend logs set up the graph; other types show the graph control as it stands.
        if (types == 1 || types == 2) {
            if (!browseViewsFilled_) {
                SetupBrowseGraph();
                browseViewsFilled_ = true;
            } else {
                // On a later switch, gas boxes 0 to 4 follow field 13 of each gas's list info: a
                // disabled gas's box and its graph samples are hidden. Boxes 5 and 6 are always
                // shown.
                for (int16_t g = 0; g < 5; ++g) {
                    const bool enabled = types == 1 ? BrowsedInterval().GasListInfo(g, 13).toBool()
                                                    : BrowsedAlarm().GasListInfo(g, 13).toBool();
                    chkBrowse_[g]->setChecked(enabled);
                    chkBrowse_[g]->setVisible(enabled);
                    zelGraph_->setSampleVisible(g, enabled);
                }
                chkBrowse_[5]->setVisible(true);
                chkBrowse_[6]->setVisible(true);
            }
        }
        zelGraph_->setFocus();
    }
    // Each host callback is optional and called only when set.
    if (host_.viewSwitched)
        host_.viewSwitched(graphShown);
    if (host_.layOut)
        host_.layOut();
    // The trend-search window's table was filled, and centred, before the window had its size;
    // each time it is chosen its alarm row is centred in the table as laid out now.
    if (host_.searchWindow && !graphShown && shownType() == 2)
        CentreAlarmRow(*vfgBrowse_);
}

void LogBrowseView::chkEvent_Click() {
    guarded([this] {
        FillBrowseView();
        // Outline can be changed only while Event Only is clear.
        chkOutline_->setEnabled(!chkEvent_->isChecked());
    });
}

void LogBrowseView::ReopenDataView() {
    guarded([this] { reopenInPlace(); });
}

void LogBrowseView::chkOutline_Click() {
    guarded([this] {
        // The Outline state comes from the box, then the whole log is read again.
        outlineView_ = chkOutline_->isChecked();
        reopenInPlace();
    });
}

void LogBrowseView::reopenInPlace() {
    // A false result (log deleted) has already shown its message; the layout still runs.
    OpenDataView();
    if (host_.layOut)
        host_.layOut();
}

#include "moc_LogBrowseView.cpp"
