/*
 * Builds the option display commands and the compensation and calibration frames, and connects
 * each of their buttons to a method that runs inside RunHandler. The frames get fraOption[1],
 * cmdOption and cmdInst, and resize the window through a hook. The calibration frame also
 * publishes ShowCalibrationReadings in routines_; the link's event handlers call it while the
 * calibration page is active.
 */
#include "ui/main/frmMain.h"

#include "ui/instrument/CalibrationFrame.h"
#include "ui/instrument/CompensationFrame.h"
#include "ui/instrument/OptionDisplayCommands.h"

#include <QFrame>
#include <QGroupBox>
#include <QPushButton>

void frmMain::ConnectOptionDisplayCommands() {
    optionDisplayCommands_ = new OptionDisplayCommands(
        cmdOptionDisp, *zelGraph, *uclHV4003, *connectedInstrument_, *rtbLog, *upload_, this,
        OptionDisplayCommands::Hooks{[this] {
            // Does nothing until ConnectOptionPage has set the routine.
            if (routines_.ShowOptionPage) routines_.ShowOptionPage();
        }},
        this);
    // i is captured by value, so each button passes its own index.
    for (int i = 0; i < int(cmdOptionDisp.size()); ++i)
        connect(cmdOptionDisp[i], &QPushButton::clicked, this,
                [this, i] { RunHandler([this, i] { optionDisplayCommands_->cmdOptionDisp_Click(i); }); });
}

void frmMain::ConnectCompensationFrame() {
    std::array<QWidget *, 10> labels{};
    // The array holds at most ten labels; entries past the end of lblcompens stay null from the {}
    // initialiser.
    std::copy(lblcompens.begin(), lblcompens.end(), labels.begin());
    compensationFrame_ = new CompensationFrame(
        CompensationFrame::Controls{fraOption[3], {fraOption[1], cmdOption, cmdInst}, vfgCompens, cmdCoefficient,
                                    cmdCompen, labels},
        *uclHV4003, *connectedInstrument_,
        CompensationFrame::Hooks{[this] { Resize(); }},
        this);
    connect(cmdOption[3], &QPushButton::clicked, this,
            [this] { RunHandler([this] { compensationFrame_->OpenCompensation(); }); });
    // Only the first two coefficient buttons are connected.
    for (int i = 0; i < 2; ++i)
        connect(cmdCoefficient[i], &QPushButton::clicked, this,
                [this, i] { RunHandler([this, i] { compensationFrame_->cmdCoefficient_Click(i); }); });
    connect(cmdCompen, &QPushButton::clicked, this, [this] { RunHandler([this] { compensationFrame_->cmdCompen_Click(); }); });
}

void frmMain::ConnectCalibrationFrame() {
    calibrationFrame_ = new CalibrationFrame(
        CalibrationFrame::Controls{fraOption[2], {fraOption[1], cmdOption, cmdInst}, vfgCal, cmdCal},
        CalibrationFrame::Links{*uclHV4003, connectedInstrument_, *DownloadedHistories, *rtbLog, *upload_}, state_,
        CalibrationFrame::Hooks{[this] { Resize(); }}, this);
    // Wrapped in RunHandler here, because it is called from link events rather than from a click.
    routines_.ShowCalibrationReadings = [this] { RunHandler([this] { calibrationFrame_->ShowCalibrationReadings(); }); };
    connect(cmdOption[2], &QPushButton::clicked, this,
            [this] { RunHandler([this] { calibrationFrame_->OpenCalibration(); }); });
    for (int i = 0; i < int(cmdCal.size()); ++i)
        connect(cmdCal[i], &QPushButton::clicked, this, [this, i] { RunHandler([this, i] { calibrationFrame_->cmdCal_Click(i); }); });
}
