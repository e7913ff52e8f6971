#pragma once
// The Calibration History page: the latest calibration of every stored instrument (table
// cLatestHist), newest first, in one of two layouts chosen by the option buttons: one row per
// instrument with each channel's calibration date (optHistory(1)), or seven rows per instrument
// with each channel's readings before and after calibration and its span gas value
// (optHistory(2)). In the first layout a right click offers to delete an instrument's row behind
// the password, and the print button hands the list to printing.
//
// The main window makes the widgets and owns the page; it runs the page's routines through its
// own entry points and connects PrintRequested to its print routine.
#include "platform/Database.h"
#include "ui/print/PrintRequest.h"

#include <QObject>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

class FlexGrid;
class QMenu;
class QPushButton;
class QRadioButton;
struct MainWindowState;

class CalibrationHistoryPage : public QObject {
    Q_OBJECT
public:
    struct Controls {
        std::array<QRadioButton *, 3> optHistory{};  // 0 is the unused Time Limit option, hidden
        FlexGrid *vfgHistory = nullptr;
        QPushButton *cmdLastCal = nullptr;
        QMenu *mnuHistDels = nullptr;  // the popup; its one action is named "mnuHistDel"
    };
    // What the page asks of the window: its layout pass, and running a handler as an entry point
    // (a failure shown and logged, the window kept usable).
    struct Host {
        std::function<void()> layOut;
        std::function<void(const std::function<void()> &)> run;
    };

    CalibrationHistoryPage(const Controls &controls, MainWindowState &state, Host host, QObject *parent = nullptr);

    // Rebuilds the grid from cLatestHist in the selected layout, leaves the last row current and
    // runs the layout pass. A database that cannot be read throws DatabaseError (cause and file),
    // with the grid left empty.
    void ShowCalibrationHistory();
    // The option buttons' click: rebuilds unless a page reset is pending; printing only from the
    // calibration-date layout.
    void optHistoryClick(int index);

    // Handlers of the grid, the popup and the print button.
    void vfgHistoryMouseDown(int button, int shift, float x, float y);
    void vfgHistorySelChange();
    void mnuHistDelClick();
    void cmdLastCalClick();

signals:
    // The print button: the last-calibration list (kind 4) with the grid's cells.
    void PrintRequested(const PrintRequest &request);

private:
    // Clears the grid to one row of the layout's columns (with its heads, when given) and reads
    // cLatestHist newest first; with no row it says so.
    std::vector<DatabaseRow> StartLayout(int columns, const QString &heads, int highLight, int selection);
    void ShowCalibrationDates();
    void ShowFullOption();
    void AlignCells();

    Controls c_;
    MainWindowState &state_;
    Host host_;
};

// The rows of cLatestHist whose identity shows as these texts (BlankToStar of the stored texts,
// compared without regard to case): "*" also matches a blank or Null identity. One statement in
// one transaction. Throws DatabaseError.
void DeleteLatestCalibration(const QString &serialNo, const QString &userId, const QString &stationId);
