/*
 * Builds every control of the main window. CreateControls makes the six page frames, runs their
 * creators in order, then makes the side buttons and the link. The Log Browse creator reads the
 * Data page's navigator, grid, list and Detail button, and the frame stored in fraMenu[3], so that
 * order matters. Several pages give their controls to helper objects (LogNavigator, LogBrowseView,
 * DataPage, CalibrationHistoryPage) that carry their behaviour, and the window keeps pointers so
 * the layout pass can place them. The History page also fills two of the window's routines here.
 */
#include "ui/main/frmMain.h"

#include "platform/Twips.h"
#include "link/uclHvif.h"
#include "platform/FlexGrid.h"
#include "instrument/clsInstrument.h"
#include "ui/graph/uclZelGraph.h"
#include "ui/common/CaptionLabel.h"
#include "ui/common/CommandButton.h"
#include "ui/views/LogBrowseView.h"
#include "ui/views/TrendSearch.h"
#include "ui/views/DataPage.h"
#include "ui/instrument/CalibrationHistoryPage.h"
#include "ui/views/LogNavigator.h"
#include "ui/views/UnitMenu.h"
#include "ui/main/MainLayout.h"
#include "ui/common/TransferLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

// The window definition: every control with its name, container, design caption and, where the
// layout does not size or place it, its design place in twips.

namespace {

// A control in its container; its design caption is its name until the captions are set.
template <typename Widget>
Widget *Make(QWidget *parent, const QString &name, const QString &caption = {}) {
    auto *widget = new Widget(parent);
    widget->setObjectName(name);
    // An empty caption falls back to the object name. This is why ValueLabel passes a single space
    // and clears it afterwards.
    const QString text = caption.isEmpty() ? name : caption;
    // Group boxes take the text as their title and labels or buttons take it as their text; a
    // widget type with neither member gets no caption.
    if constexpr (requires { widget->setTitle(text); })
        widget->setTitle(text);
    else if constexpr (requires { widget->setText(text); })
        widget->setText(text);
    return widget;
}

// Its design size, when the layout moves it without sizing it.
template <typename Widget>
Widget *Sized(Widget *widget) {
    // This is a function-local static in a template, so the design layout is built once for each
    // widget type Sized is used with, then reused.
    static const MainLayoutInput design = DesignLayoutInput({});
    // A name the design layout does not list leaves the widget at whatever size it already has.
    if (auto found = design.controls.find(widget->objectName()); found != design.controls.end())
        widget->resize(TwipsToPixels(found->second.width), TwipsToPixels(found->second.height));
    return widget;
}

template <typename Widget>
Widget *Placed(Widget *widget, double left, double top, double width, double height) {
    // The four values are design twips, the same unit as the layout's table.
    PlaceInTwips(*widget, left, top, width, height);
    return widget;
}

QFrame *Panel(QWidget *parent, const QString &name) {
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    // A panel has no caption; its size comes only from the design entry under its name.
    return Sized(panel);
}

QLabel *ValueLabel(QWidget *parent, const QString &name) {
    // The space stops Make from showing the name as the caption. The text is then emptied, so
    // value labels start blank inside a box.
    auto *label = Make<QLabel>(parent, name, QStringLiteral(" "));
    label->setFrameShape(QFrame::Box);
    label->setText(QString());
    return label;
}

// The last column stretches to the grid's width unless the caller passes false, as the
// compensation grid does.
FlexGrid *Grid(QWidget *parent, const QString &name, int columns, int rows, bool extendLastCol = true) {
    auto *grid = new FlexGrid(parent);
    grid->setObjectName(name);
    grid->setCols(columns);
    grid->setRows(rows);
    grid->setExtendLastCol(extendLastCol);
    return grid;
}

}  // namespace

void frmMain::CreateControls() {
    setObjectName(QStringLiteral("frmMain"));
    resize(TwipsToPixels(9630), TwipsToPixels(7755));  // the designed size

    // The array's order is the page index. Download is 0, Instrument 1, Data 2, Log Browse 3,
    // History 4 and Option 5, which matches fraMenu and the side buttons.
    void (frmMain::*const pages[kPageCount])(QWidget *) = {
        &frmMain::CreateDownloadPage, &frmMain::CreateInstrumentPage, &frmMain::CreateDataPage,
        &frmMain::CreateLogBrowsePage, &frmMain::CreateHistoryPage, &frmMain::CreateOptionPage};
    for (int i = 0; i < kPageCount; ++i) {
        // The frame is stored before its creator runs, because CreateLogBrowsePage reads
        // fraMenu[3] rather than its argument.
        fraMenu[i] = Make<QGroupBox>(this, Indexed("fraMenu", i));
        (this->*pages[i])(fraMenu[i]);
        // Only the Download page is visible until a side button switches pages.
        fraMenu[i]->setVisible(i == 0);
    }
    for (int i = 0; i < kSideButtonCount; ++i) {
        cmdInst[i] = Make<CommandButton>(this, Indexed("cmdInst", i));
        // Each lambda captures its own index, so button 3 calls cmdInst_Click(3).
        connect(cmdInst[i], &QPushButton::clicked, this, [this, i] { cmdInst_Click(i); });
    }
    uclHV4003 = new uclHvif(this);
    uclHV4003->setObjectName(QStringLiteral("uclHV4003"));
}

void frmMain::CreateDownloadPage(QWidget *page) {
    fraDown[0] = Sized(Make<QGroupBox>(page, Indexed("fraDown", 0)));
    for (int i = 0; i < 4; ++i) {
        shpStatus[i] = Sized(new StatusLamp(fraDown[0]));
        shpStatus[i]->setObjectName(Indexed("shpStatus", i));
    }
    // Only status labels 0 and 1 take their name as caption. Labels 8 and 9 get fixed captions and
    // are hidden again by ResetDefaults.
    for (int i : {0, 1}) lblStatus[i] = Sized(Make<QLabel>(fraDown[0], Indexed("lblStatus", i)));
    lblStatus[8] = Sized(Make<QLabel>(fraDown[0], Indexed("lblStatus", 8), QStringLiteral("Cal.Unit")));
    lblStatus[9] = Sized(Make<QLabel>(fraDown[0], Indexed("lblStatus", 9), QStringLiteral("Cal.Gas")));

    lblTitle[0] = Sized(Make<QLabel>(page, Indexed("lblTitle", 0)));
    rtbLog = new TransferLog(page);

    fraDown[3] = Make<QGroupBox>(page, Indexed("fraDown", 3));
    // The panel's name is its key in the design layout, so Sized finds its size only under this
    // exact spelling.
    QFrame *identity = Panel(fraDown[3], QStringLiteral("fraDown3Ceneter"));
    for (int i = 2; i <= 4; ++i) {
        lblStatus[i] = Make<QLabel>(identity, Indexed("lblStatus", i));
        // Rows are 360 twips apart. For i = 3 the caption lblStatus[3] sits at top 420 and its
        // value label lblStatus[6] sits beside it at left 2640.
        Placed(lblStatus[i], 120, 60 + 360 * (i - 2), 2475, 255);
        lblStatus[i + 3] = Placed(ValueLabel(identity, Indexed("lblStatus", i + 3)), 2640, 60 + 360 * (i - 2), 2175, 255);
    }
    QFrame *suffix = Panel(fraDown[3], QStringLiteral("picOptionToTavrell"));
    lblStatus[11] = Placed(Make<QLabel>(suffix, Indexed("lblStatus", 11)), 120, 60, 4695, 225);
    txtSuffix = Placed(new QLineEdit(suffix), 120, 300, 4695, 270);
    txtSuffix->setObjectName(QStringLiteral("txtSuffix"));

    fraDown[1] = Sized(Make<QGroupBox>(page, Indexed("fraDown", 1)));
    for (int i = 0; i < 2; ++i)
        chkAutoLoad[i] = Make<QCheckBox>(fraDown[1], Indexed("chkAutoLoad", i));
    // The automatic-mode boxes only carry state (from the settings file): their frame is never shown.
    fraDown[1]->hide();

    fraDown[2] = Make<QGroupBox>(page, Indexed("fraDown", 2));
    // All eleven download buttons are created here; ResetDefaults disables every one of them.
    for (int i = 0; i <= 10; ++i)
        cmdDown[i] = Make<CommandButton>(fraDown[2], Indexed("cmdDown", i));
    // Initialize is never offered: hidden from the start, so the service layout that puts Get & Save
    // in its place leaves nothing unseen to click or to tab to.
    cmdDown[9]->hide();
    cmdDown[9]->setFocusPolicy(Qt::NoFocus);
}

void frmMain::CreateInstrumentPage(QWidget *page) {
    fraInst = Make<QGroupBox>(page, QStringLiteral("fraInst"));
    QFrame *identity = Panel(fraInst, QStringLiteral("fraInstCeneter"));
    // Caption and value labels alternate in pairs, with the value 240 twips below its caption. For
    // example, caption 1 at 660 is followed by value 4 at 900. The indexes in each pair differ by
    // 3 for the first three pairs, and the last two pairs are 6/7 and 8/9.
    const struct { int index; double top, width; bool value; } labels[] = {
        {0, 60, 2010, false},  {3, 300, 1575, true},  {1, 660, 2370, false}, {4, 900, 1575, true},
        {2, 1260, 2010, false}, {5, 1500, 1575, true}, {6, 1860, 1905, false}, {7, 2100, 1575, true},
        {8, 2460, 1905, false}, {9, 2700, 1575, true}};
    for (const auto &l : labels) {
        const QString name = Indexed("lblInst", l.index);
        lblInst[l.index] = l.value ? ValueLabel(identity, name) : Make<CaptionLabel>(identity, name);
        // Value labels are 255 twips tall and captions 225, all from left 420.
        Placed(lblInst[l.index], 420, l.top, l.width, l.value ? 255 : 225);
    }
    vfgInst = Grid(page, QStringLiteral("vfgInst"), 5, 9);
    vfgInstSensor = Grid(page, QStringLiteral("vfgInstSensor"), 4, 9);
}

void frmMain::CreateDataPage(QWidget *page) {
    // The stored-log tree, list and Delete popup are the navigator's; the window places them.
    logNavigator_ = new LogNavigator(this);
    tvwLog = logNavigator_->tvwLog();
    tvwLog->setParent(page);
    // A single-space title keeps the frame from showing its object name.
    auto *grouping = Make<QGroupBox>(page, QStringLiteral("fraLog"), QStringLiteral(" "));
    QFrame *boxes = Panel(grouping, QStringLiteral("fraLogCenter"));
    for (int i = 0; i < 3; ++i) {
        chkLog[i] = Placed(Make<QCheckBox>(boxes, Indexed("chkLog", i)), 0, 360 * i, 2655, 255);
        chkLog[i]->setChecked(i == 0);  // grouped by serial number until the settings say otherwise
        // The handler is bound to clicked, which only a user's click emits. So the setChecked at
        // creation and in ApplyWindowSettings runs no handler. A failure in the handler is shown
        // by RunHandler instead of escaping.
        connect(chkLog[i], &QCheckBox::clicked, this,
                [this, i](bool ticked) { RunHandler([=, this] { logNavigator_->chkLogClick(i, ticked); }); });
    }
    lvwLog = logNavigator_->lvwLog();
    lvwLog->setParent(page);
    vfgLog = Grid(page, QStringLiteral("vfgLog"), 5, 2);
    cmdDetail = Make<CommandButton>(page, QStringLiteral("cmdDetail"));
    cmdLogInst = Make<CommandButton>(page, QStringLiteral("cmdLogInst"));
    mnuDelete = logNavigator_->mnuDeletes();
    // Re-parenting with the menu's own window flags keeps it a popup. A plain setParent would
    // clear those flags and embed it as a child widget.
    mnuDelete->setParent(this, mnuDelete->windowFlags());
    // DataPage holds references to the navigator, the grid and both buttons, all created just
    // above it.
    dataPage_ = new DataPage(*logNavigator_, *vfgLog, *cmdDetail, *cmdLogInst, this);
    connect(logNavigator_, &LogNavigator::ShowLogSummary, dataPage_, &DataPage::ShowLogSummary);
    connect(logNavigator_, &LogNavigator::NoLogListed, dataPage_, &DataPage::ShowFolderSummary);
    connect(logNavigator_, &LogNavigator::DeleteRequested, dataPage_, &DataPage::mnuDeleteClick);
    // A newly shown summary can change what the page needs, so it triggers a new layout pass.
    connect(dataPage_, &DataPage::SummaryShown, this, &frmMain::Resize);
}

void frmMain::CreateLogBrowsePage(QWidget *) {
    // The page's controls and records are the browse view's; the window places them and opens
    // the log the Data page selected through it.
    LogBrowseView::Host host;
    // fraMenu[3] was set by CreateControls before this creator ran.
    host.page = fraMenu[3];
    host.showPage = [this] {
        ShowOnly(3);
        Resize();
    };
    host.layOut = [this] { Resize(); };
    // The instrument pointer is read each time the view asks, not when the view is built.
    host.gasEnabled = [this](int16_t channel) { return connectedInstrument_->GasEnabled(channel); };
    const auto print = [this](const PrintRequest &request) {
        // The routine is checked at each print, so one filled after start-up is still used, and an
        // empty one does nothing.
        if (routines_.Print)
            routines_.Print(request);
    };
    host.print = print;
    // Leaving the browse page goes back through side button 2, the Data page, as a click on it
    // would.
    host.returnFromPage = [this] { cmdInst_Click(2); };
    // The view writes into the window state's field, which ResetDefaults clears.
    host.lastExportFile = &state_.LastExportFile;
    browseView_ = new LogBrowseView(std::move(host), this);
    for (int i = 0; i < 2; ++i)
        optBrowse[i] = Sized(browseView_->optBrowse(i));
    chkEvent = Sized(browseView_->chkEvent());
    chkOutline = Sized(browseView_->chkOutline());
    vfgSummary = browseView_->vfgSummary();
    vfgBrowse = browseView_->vfgBrowse();
    zelGraph = browseView_->zelGraph();
    for (int i = 0; i < 7; ++i)
        chkBrowse[i] = Sized(browseView_->chkBrowse(i));
    lblTitle[1] = Sized(browseView_->lblZoom());
    cmbBrowse = Sized(browseView_->cmbBrowse());
    for (int i = 0; i < 5; ++i)
        cmdBrowse[i] = browseView_->cmdBrowse(i);
    // The Data page's Detail button and the navigator's DetailRequested both open the selected log
    // in the browse view.
    connect(cmdDetail, &QPushButton::clicked, browseView_, &LogBrowseView::cmdDetail_Click);
    // A press on an event of the shown interval trend opens the alarm trend logged with it.
    new TrendSearch(*browseView_, *this, print, this);
    connect(logNavigator_, &LogNavigator::DetailRequested, browseView_, &LogBrowseView::cmdDetail_Click);

    // The first gas's unit popup, from the Data page's summary and from this page's grids.
    unitMenu_ = new UnitMenu(this);
    const auto unitPopup = [this](const QString &tag) {
        // The shift state and coordinates are dropped; only the tag and the mouse button reach the
        // menu. Tag "0" marks the Data page's grid and "1" the browse page's grids.
        return [this, tag](int button, int, float, float) { unitMenu_->GridMouseDown(tag, button); };
    };
    connect(vfgLog, &FlexGrid::MouseDown, this, unitPopup(QStringLiteral("0")));
    connect(vfgSummary, &FlexGrid::MouseDown, this, unitPopup(QStringLiteral("1")));
    connect(vfgBrowse, &FlexGrid::MouseDown, this, unitPopup(QStringLiteral("1")));
    connect(unitMenu_, &UnitMenu::RefillLogBrowse, browseView_, &LogBrowseView::ReopenDataView);
    connect(unitMenu_, &UnitMenu::RefillLogSummary, this, [this] {
        // Without a selected list entry there is nothing to fill again.
        const QList<QTreeWidgetItem *> selected = lvwLog->selectedItems();
        if (!selected.isEmpty())
            dataPage_->ShowLogSummary(selected.front()->data(0, Qt::UserRole).toString());
    });
}

void frmMain::CreateHistoryPage(QWidget *page) {
    for (int i = 0; i < 3; ++i) {
        optHistory[i] = Sized(Make<QRadioButton>(page, Indexed("optHistory", i)));
        connect(optHistory[i], &QRadioButton::clicked, this, [this, i] {
            // The routine is looked up at click time, so it takes the value assigned at the end of
            // this creator.
            if (routines_.optHistoryClick)
                RunHandler([this, i] { routines_.optHistoryClick(i); });
        });
    }
    optHistory[0]->hide();  // Time Limit keeps its slot in the layout but is never shown
    vfgHistory = Grid(page, QStringLiteral("vfgHistory"), 12, 2);
    cmdLastCal = Make<CommandButton>(page, QStringLiteral("cmdLastCal"));
    mnuHistDels = new QMenu(QStringLiteral("HistoryDeletes"), this);
    mnuHistDels->setObjectName(QStringLiteral("mnuHistDels"));
    mnuHistDels->addAction(QStringLiteral("Delete"))->setObjectName(QStringLiteral("mnuHistDel"));
    // The history page gets the three options, the grid, the Last Cal button and the menu. It also
    // gets the window state, a layout callback and a way to run handlers through RunHandler.
    historyPage_ = new CalibrationHistoryPage({optHistory, vfgHistory, cmdLastCal, mnuHistDels}, state_,
                                              {[this] { Resize(); }, [this](const auto &handler) { RunHandler(handler); }},
                                              this);
    connect(historyPage_, &CalibrationHistoryPage::PrintRequested, this, [this](const PrintRequest &request) {
        if (routines_.Print)
            RunHandler([&] { routines_.Print(request); });
    });
    // These two routines are filled here, so ResetDefaults' optHistoryClick(1) reaches the history
    // page once the controls exist.
    routines_.ShowCalibrationHistory = [this] { historyPage_->ShowCalibrationHistory(); };
    routines_.optHistoryClick = [this](int index) { historyPage_->optHistoryClick(index); };
}

void frmMain::CreateOptionPage(QWidget *page) {
    fraOption[0] = Make<QGroupBox>(page, Indexed("fraOption", 0));
    QFrame *display = Panel(fraOption[0], QStringLiteral("fraOptionCenter0"));
    auto button = [this](QWidget *parent, int i, const QString &caption, double left, double top, double width) {
        // Every display button is 252 twips tall, and its pointer goes into cmdOptionDisp at the
        // given index.
        cmdOptionDisp[i] = Placed(Make<CommandButton>(parent, Indexed("cmdOptionDisp", i), caption), left, top, width, 252);
    };
    button(display, 0, {}, 0, 0, 2052);
    // Buttons 1 to 4 stack 300 twips apart under button 0, so button 2 sits at top 600.
    // ShowFontAndColorButtons gives button 0 the font caption and buttons 1 to 5 the gas graph
    // colours.
    for (int i = 1; i <= 4; ++i)
        button(display, i, {}, 0, 300 * i, 2052);
    button(display, 5, QStringLiteral("Graph Color - TEMP"), 240, 1380, 2052);
    cmdOptionDisp[5]->hide();
    button(display, 6, QStringLiteral("EEP-ROM"), 0, 1620, 1155);
    // Button 15 shares the 1620 row with button 6, to its right.
    button(display, 15, QStringLiteral("FRAM"), 1140, 1620, 915);
    button(display, 7, QStringLiteral("Factory Setting"), 0, 1920, 2052);
    auto *type = Placed(Make<QGroupBox>(display, QStringLiteral("fraOptionType"), QStringLiteral("TYPE")), 60, 2220, 1995, 1155);
    button(type, 8, QStringLiteral("TQ-351"), 60, 240, 1875);
    button(type, 9, QStringLiteral("TQ-352"), 60, 540, 1875);
    button(type, 10, QStringLiteral("TQ-353"), 60, 840, 1875);
    auto *hc = Placed(Make<QGroupBox>(display, QStringLiteral("fraOptionHC"), QStringLiteral("HC PATTERN")), 60, 3420, 1995, 555);
    button(hc, 11, QStringLiteral("Auto"), 120, 240, 795);
    button(hc, 12, QStringLiteral("Manual"), 1080, 240, 795);
    auto *elements = Placed(Make<QGroupBox>(display, QStringLiteral("fraOptionElem"), QStringLiteral("DISPLAY ELEMENTS")), 60, 3960, 1995, 555);
    button(elements, 13, QStringLiteral("4 Elem"), 120, 240, 795);
    button(elements, 14, QStringLiteral("2 Elem"), 1080, 240, 795);

    fraOption[1] = Make<QGroupBox>(page, Indexed("fraOption", 1));
    QFrame *status = Panel(fraOption[1], QStringLiteral("fraOptionCenter1"));
    for (int i = 0; i < 3; ++i) {
        // Three caption and edit rows sit at tops 0, 360 and 720. The interval combo takes the
        // next row, at 1080, beside lblOption[7].
        lblOption[i] = Placed(Make<QLabel>(status, Indexed("lblOption", i)), 0, 360 * i, 2655, 255);
        txtOption[i] = Placed(new QLineEdit(status), 2760, 360 * i, 1452, 300);
        txtOption[i]->setObjectName(Indexed("txtOption", i));
    }
    lblOption[7] = Placed(Make<QLabel>(status, Indexed("lblOption", 7)), 0, 1080, 2655, 315);
    cmbInterval = Placed(new QComboBox(status), 2760, 1080, 1455, 345);
    cmbInterval->setObjectName(QStringLiteral("cmbInterval"));
    lblOption[3] = Placed(Make<QLabel>(status, Indexed("lblOption", 3)), 0, 1560, 1650, 225);
    lblOption[4] = Placed(Make<QLabel>(status, Indexed("lblOption", 4)), 0, 1920, 1695, 495);
    lblOption[4]->setWordWrap(true);
    for (int i : {5, 6}) {
        // Value label 5 sits at 1560 beside caption 3, and value label 6 at 1980 beside caption 4.
        lblOption[i] = Placed(ValueLabel(status, Indexed("lblOption", i)), 1680, i == 5 ? 1560 : 1980, 2535, 255);
        lblOption[i]->setAlignment(Qt::AlignCenter);
        // Without auto-fill the white Window colour set below would not be painted.
        lblOption[i]->setAutoFillBackground(true);
        QPalette white = lblOption[i]->palette();
        white.setColor(QPalette::Window, Qt::white);
        lblOption[i]->setPalette(white);
    }
    for (int i = 0; i < 4; ++i)
        cmdOption[i] = Sized(Make<CommandButton>(page, Indexed("cmdOption", i)));

    fraOption[2] = Make<QGroupBox>(page, Indexed("fraOption", 2));
    // The calibration and compensation frames start hidden and are shown only when their own
    // commands open them.
    fraOption[2]->hide();
    vfgCal = Grid(fraOption[2], QStringLiteral("vfgCal"), 4, 8);
    for (int i = 0; i < 3; ++i)
        cmdCal[i] = Make<CommandButton>(fraOption[2], Indexed("cmdCal", i));

    fraOption[3] = Make<QGroupBox>(page, Indexed("fraOption", 3), QStringLiteral("Compensation"));
    fraOption[3]->hide();
    vfgCompens = Grid(fraOption[3], QStringLiteral("vfgCompens"), 8, 8, false);
    // Bordered, transparent boxes framing the terms' cells: a click on a term's cells is a click
    // on its box.
    for (int i = 0; i < 10; ++i) {
        // Each box is a child of the grid, so it lies over the grid's cells. Its size and place
        // come from the design entry under its name.
        lblcompens[i] = Panel(vfgCompens, Indexed("lblcompens", i));
        lblcompens[i]->setFrameShape(QFrame::Box);
        lblcompens[i]->setCursor(Qt::PointingHandCursor);
    }
    cmdCoefficient[0] = Sized(Make<CommandButton>(fraOption[3], Indexed("cmdCoefficient", 0), QStringLiteral("Set Coefficient")));
    cmdCoefficient[1] = Sized(Make<CommandButton>(fraOption[3], Indexed("cmdCoefficient", 1), QStringLiteral("Exec Coefficient")));
    cmdCompen = Sized(Make<CommandButton>(fraOption[3], QStringLiteral("cmdCompen"), QStringLiteral("Return")));

    // The settings grid, shown only in the service and settings modes.
    vfgOption = Grid(page, QStringLiteral("vfgOption"), 5, 2);
    vfgOption->hide();
}
