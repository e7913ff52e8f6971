#pragma once
#include "ui/instrument/OptionFrameSwitch.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class FlexGrid;
class OperationGreying;
class QPushButton;
class QWidget;
class TransferLog;
class clsHistorys;
class clsInstrument;
class frmUpload;
class uclHvif;
struct MainWindowState;

// The span calibration text the link sends: one flag per channel 0 to 6 ("1" requested), then per
// channel "," and the span gas value right-aligned in five characters, "00000" for a channel not
// requested or without gas. `refusedChannel` names the first requested channel whose value cannot
// be sent (no number, or one that needs more than five characters); the text is then incomplete.
struct SpanCalTextResult {
    QString text;
    int16_t refusedChannel = -1;
};

// The calibration frame of the Option page (fraOption(2), service mode): the calibration grid
// vfgCal with the span ticks, the factory span gas values and the current readings; Zero, Span
// and Return (cmdCal(0..2)). The command that opens the frame, Zero and Span are greyed while any
// link operation runs.
class CalibrationFrame : public QObject {
public:
    struct Controls {
        QWidget *frame;           // fraOption(2)
        OptionFrameSwitch place;  // what the frame takes the place of while open
        FlexGrid *grid;           // vfgCal
        std::array<QPushButton *, 3> cmdCal;
    };
    struct Links {
        uclHvif &link;
        std::shared_ptr<clsInstrument> connected;
        clsHistorys &downloadedHistories;  // receives the calibration history read after a span
        TransferLog &pane;
        frmUpload &upload;
    };
    struct Hooks {
        std::function<void()> layOut;  // the window's layout pass
    };

    // Everything given must outlive the object.
    CalibrationFrame(Controls controls, Links links, MainWindowState &state, Hooks hooks, QObject *parent = nullptr);

    // The Calibration command: the grid filled, the frame in place of the status frame, the side
    // buttons off, the current-reading poll on.
    void OpenCalibration();
    // The last current readings into column 3.
    void ShowCalibrationReadings();
    // True when the value is at least the channel's warning level (an unset level lets all pass).
    bool ReachesWarningLevel(int16_t channel, float value) const;
    // 0 Zero, 1 Span, 2 Return; any other index does nothing.
    void cmdCal_Click(int index);

    // The span text from the grid's ticks (as `requested`) and the span gas values it shows.
    SpanCalTextResult SpanCalText(const std::array<bool, 7> &requested) const;

private:
    void vfgCal_BeforeEdit(int row, int col, bool &cancel);
    void vfgCal_ValidateEdit(int row, int col, bool &cancel);
    void vfgCal_AfterEdit(int row, int col);
    void Zero();
    void Span();
    void Return();
    // The result box text: per channel taken, its name and "Adjustment Complete." or its last
    // reading and "Failed", one CR LF line each.
    QString ResultText(const std::array<bool, 7> &taken, bool (uclHvif::*status)(int16_t) const) const;
    // A calibration that failed: the red line in the transfer pane, and the box on the page.
    void WriteFailureLine();
    void ShowFailureBox();
    void EnableCommands(bool enabled);
    // The start of Zero and Span: the frame's commands off, the operation state, the progress
    // window (without Cancel) under its caption, the reading poll off. The end, however the
    // command ends, gives all of it back: the window closed, the commands and the poll on, idle.
    void BeginCalibration(int32_t operation, int caption);
    void EndCalibration();

    Controls c_;
    Links l_;
    MainWindowState &state_;
    Hooks hooks_;
    OperationGreying *greying_;
};
