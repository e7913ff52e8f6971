/*
 * Builds a plain-widget model of the main window. There is one page frame fraMenu(n) per page,
 * each filled by its own function, plus the side buttons cmdInst(n). Every widget carries the
 * object name the layout uses and the design size converted from twips to pixels. Add creates,
 * names, labels and sizes each widget, while Grid and Panel add table and frame details on top.
 * Some controls are hidden or checked to give the start state the layout tests read, and only page
 * 0 is left visible.
 */
#include "MainSkeleton.h"

#include "core/Twips.h"
#include "ui/main/MainLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

// Built once on first use and shared by every Add call.
const MainLayoutInput &Design() {
    static const MainLayoutInput design = DesignLayoutInput({});
    return design;
}

// The requires-expressions choose at compile time between setText (buttons, labels, text edits)
// and setTitle (group boxes); an empty text falls back to the object name. A widget whose name is
// not in the design keeps its default size.
template <typename Widget>
Widget *Add(QWidget *parent, const QString &name, const QString &text = {}) {
    auto *widget = new Widget(parent);
    widget->setObjectName(name);
    if constexpr (requires { widget->setText(text); })
        widget->setText(text.isEmpty() ? name : text);
    if constexpr (requires { widget->setTitle(text); })
        widget->setTitle(text.isEmpty() ? name : text);
    if (auto design = Design().controls.find(name); design != Design().controls.end()) {
        const TwipRect &rect = design->second;
        widget->resize(TwipsToPixels(int(rect.width)), TwipsToPixels(int(rect.height)));
    }
    return widget;
}

// Each grid gets 8 rows and header items numbered by column. Its last column stretches, except in
// vfgCompens.
QTableWidget *Grid(QWidget *parent, const QString &name, int columns) {
    auto *grid = Add<QTableWidget>(parent, name);
    grid->setColumnCount(columns);
    grid->setRowCount(8);
    grid->horizontalHeader()->setStretchLastSection(name != QLatin1String("vfgCompens"));
    for (int column = 0; column < columns; ++column)
        grid->setHorizontalHeaderItem(column, new QTableWidgetItem(QString::number(column)));
    return grid;
}

QFrame *Panel(QWidget *parent, const QString &name) {
    auto *panel = Add<QFrame>(parent, name);
    panel->setFrameShape(QFrame::Box);
    return panel;
}

// The identity labels 2 to 7 sit in two columns at x 8 and 176, three rows 24 apart; for example,
// label 6 lands at (176, 4 + 24 * 1) = (176, 28). fraDown(1) and cmdDown(9) start hidden.
void DownloadPage(QWidget *page) {
    auto *status = Add<QGroupBox>(page, "fraDown(0)", "Status");
    for (int lamp = 0; lamp < 4; ++lamp) {
        auto *shape = Panel(status, Indexed("shpStatus", lamp));
        shape->setStyleSheet("background: green");
    }
    for (int label : {0, 1, 8, 9})
        Add<QLabel>(status, Indexed("lblStatus", label));
    Add<QLabel>(page, "lblTitle(0)", "Log");
    Add<QTextEdit>(page, "rtbLog");
    auto *box = Add<QGroupBox>(page, "fraDown(3)", "Instrument");
    auto *identity = Panel(box, "fraDown3Ceneter");
    auto *suffix = Panel(box, "picOptionToTavrell");
    Add<QLabel>(suffix, "lblStatus(11)")->move(8, 4);
    auto *automatic = Add<QGroupBox>(page, "fraDown(1)", "Auto");
    automatic->hide();
    Add<QCheckBox>(automatic, "chkAutoLoad(0)");
    Add<QCheckBox>(automatic, "chkAutoLoad(1)");
    auto *commands = Add<QGroupBox>(page, "fraDown(2)", "Commands");
    for (int button = 0; button <= 10; ++button)
        Add<QPushButton>(commands, Indexed("cmdDown", button));
    commands->findChild<QWidget *>("cmdDown(9)")->hide();
    for (int label = 2; label <= 7; ++label)
        Add<QLabel>(identity, Indexed("lblStatus", label))->move(label < 5 ? 8 : 176, 4 + 24 * ((label - 2) % 3));
}

void InstrumentPage(QWidget *page) {
    Panel(Add<QGroupBox>(page, "fraInst", "Instrument"), "fraInstCeneter");
    Grid(page, "vfgInst", 5);
    Grid(page, "vfgInstSensor", 4);
}

void DataPage(QWidget *page) {
    Add<QTreeWidget>(page, "tvwLog");
    Panel(Add<QGroupBox>(page, "fraLog", "Group"), "fraLogCenter");
    Add<QTreeWidget>(page, "lvwLog");
    Grid(page, "vfgLog", 5);
    Add<QPushButton>(page, "cmdDetail");
}

// The table view starts checked, and chkOutline and the summary grid start hidden.
void LogBrowsePage(QWidget *page) {
    Add<QRadioButton>(page, "optBrowse(0)")->setChecked(true);
    Add<QRadioButton>(page, "optBrowse(1)");
    Add<QCheckBox>(page, "chkEvent");
    Add<QCheckBox>(page, "chkOutline")->hide();
    Grid(page, "vfgSummary", 5)->hide();
    Grid(page, "vfgBrowse", 6);
    Panel(page, "zelGraph");
    for (int box = 0; box < 7; ++box)
        Add<QCheckBox>(page, Indexed("chkBrowse", box));
    Add<QLabel>(page, "lblTitle(1)", "Zoom");
    Add<QComboBox>(page, "cmbBrowse");
    for (int button = 0; button < 5; ++button)
        Add<QPushButton>(page, Indexed("cmdBrowse", button));
}

// optHistory(0) starts hidden and optHistory(1) checked.
void HistoryPage(QWidget *page) {
    for (int option = 0; option < 3; ++option)
        Add<QRadioButton>(page, Indexed("optHistory", option));
    page->findChild<QWidget *>("optHistory(0)")->hide();
    page->findChild<QRadioButton *>("optHistory(1)")->setChecked(true);
    Grid(page, "vfgHistory", 12);
    Add<QPushButton>(page, "cmdLastCal");
}

// The calibration and compensation frames start hidden. The compensation grid has no headers and
// holds ten lblcompens panels as its children.
void OptionPage(QWidget *page) {
    Panel(Add<QGroupBox>(page, "fraOption(0)", "Display"), "fraOptionCenter0");
    Panel(Add<QGroupBox>(page, "fraOption(1)", "Instrument"), "fraOptionCenter1");
    for (int button = 0; button < 4; ++button)
        Add<QPushButton>(page, Indexed("cmdOption", button));
    auto *calibration = Add<QGroupBox>(page, "fraOption(2)", "Calibration");
    calibration->hide();
    Grid(calibration, "vfgCal", 4);
    for (int button = 0; button < 3; ++button)
        Add<QPushButton>(calibration, Indexed("cmdCal", button));
    auto *compensation = Add<QGroupBox>(page, "fraOption(3)", "Compensation");
    compensation->hide();
    auto *grid = Grid(compensation, "vfgCompens", 8);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    for (int label = 0; label < 10; ++label)
        Panel(grid, Indexed("lblcompens", label));
    Add<QPushButton>(compensation, "cmdCoefficient(0)");
    Add<QPushButton>(compensation, "cmdCoefficient(1)");
    Add<QPushButton>(compensation, "cmdCompen");
    Grid(page, "vfgOption", 5)->hide(); // shown only in the service and settings modes
}

}  // namespace

// The window is named frmMain, and the pages are filled in page order before the side buttons are
// added.
std::unique_ptr<QWidget> MakeMainSkeleton() {
    auto window = std::make_unique<QWidget>();
    window->setObjectName("frmMain");
    using Filler = void (*)(QWidget *);
    const Filler pages[kPageCount] = {DownloadPage, InstrumentPage, DataPage, LogBrowsePage, HistoryPage, OptionPage};
    for (int page = 0; page < kPageCount; ++page)
        pages[page](Add<QGroupBox>(window.get(), Indexed("fraMenu", page)));
    for (int button = 0; button < kSideButtonCount; ++button)
        Add<QPushButton>(window.get(), Indexed("cmdInst", button));
    // Leaves page 0 as the only visible page, as the layout tests expect at start.
    ShowPage(*window, 0);
    return window;
}

// Looks each page frame up by name, so every fraMenu(n) up to kPageCount must exist under the
// window.
void ShowPage(QWidget &window, int page) {
    for (int other = 0; other < kPageCount; ++other)
        window.findChild<QWidget *>(Indexed("fraMenu", other))->setVisible(other == page);
}
