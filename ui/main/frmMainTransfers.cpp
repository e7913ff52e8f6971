#include "ui/main/frmMain.h"

#include "logs/clsAlarmEvents.h"
#include "logs/clsAlarms.h"
#include "logs/clsHistorys.h"
#include "logs/clsIntervals.h"
#include "logs/clsPowerEvents.h"
#include "logs/clsTroubleEvents.h"
#include "core/ProgramValues.h"
#include "core/Settings.h"
#include "link/uclHvif.h"
#include "ui/instrument/InstrumentPage.h"
#include "ui/main/AutomaticMode.h"
#include "ui/main/Transfers.h"

#include <QPushButton>

void frmMain::ConnectTransfers() {
    DownloadCommandControls commands;
    commands.cmdDown = cmdDown;
    commands.cmdInstSet = cmdInst[4];
    commands.cmdInstExit = cmdInst[5];
    commands.chkAutoLoad = chkAutoLoad;
    transfers_ = new Transfers(
        *uclHV4003, connectedInstrument_,
        DownloadCollections{*DownloadedIntervals, *DownloadedAlarms, *DownloadedAlarmEvents, *DownloadedTroubleEvents,
                            *DownloadedPowerEvents, *DownloadedHistories},
        *rtbLog, *upload_, commands,
        Transfers::Hooks{
            .refreshInstrumentViews = [this] { instrumentPage_->RefreshInstrumentViews(); },
            .showDownloadStatus = [this] { ShowDownloadStatus(); },
            .markTreeDirty = [] { TreeDirty = true; },
            .saveDisplaySettings = [this] { SaveDisplaySettings(); },
            .resetDefaults =
                [this] {
                    // The first show is pending from the reset on, not only from its end: the
                    // Calibration History page, whose option the reset selects, loads when it is
                    // next shown, and no box of it waits inside a power-off nobody watches.
                    state_.ResetPagesPending = true;
                    ResetDefaults();
                },
            .readSettingsFile =
                [this] {
                    ReadSettingsFile();
                    ApplyWindowSettings();
                },
            .applyDisplaySettings =
                [this] {
                    ShowFontAndColorButtons();
                    ApplyUiFont();
                },
            .activateFirstShow =
                [this] {
                    state_.ResetPagesPending = true;
                    Activate();
                },
            .onConnect =
                [this] {
                    if (routines_.OnConnect)
                        routines_.OnConnect();
                },
        },
        this);
    automaticMode_ = new AutomaticMode(*uclHV4003, *transfers_, *rtbLog, *upload_,
                                       AutomaticModeControls{cmdDown, cmdOption[0], chkAutoLoad}, state_.TickCount,
                                       [] { TreeDirty = true; }, this);
    routines_.OnConnect = [this] { automaticMode_->OnConnect(); };
    connect(uclHV4003, &uclHvif::LinesReturned, this, [this] { RunHandler([this] { automaticMode_->LinesReturned(); }); });
    // Every download command talks to the instrument: greyed, with their frame, while any
    // operation of the link runs, whichever page started it.
    connect(uclHV4003, &uclHvif::OperationRunningChanged, fraDown[2], &QWidget::setDisabled);
    for (int16_t i = 0; i < static_cast<int16_t>(cmdDown.size()); ++i)
        connect(cmdDown[i], &QPushButton::clicked, this, [this, i] { RunHandler([this, i] { transfers_->cmdDown_Click(i); }); });
}
