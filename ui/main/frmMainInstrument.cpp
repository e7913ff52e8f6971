/*
 * Builds the instrument page and the option commands on the main window, and connects the buttons
 * of the option commands. The instrument page gets the six menu frames, the instrument link, the
 * connected instrument and the shared state. It calls back through hooks to show the download
 * status and the Option page. The Option page hook goes through routines_, so it needs
 * ConnectOptionPage to have set ShowOptionPage.
 */
#include "ui/main/frmMain.h"

#include "ui/instrument/InstrumentPage.h"
#include "ui/instrument/OptionCommands.h"
#include "ui/main/SettingsExport.h"

#include <QPushButton>

void frmMain::ConnectInstrumentPages() {
    instrumentPage_ = new InstrumentPage(
        InstrumentPageControls{fraMenu[1], lblInst, vfgInst, vfgInstSensor},
        {fraMenu[0], fraMenu[1], fraMenu[2], fraMenu[3], fraMenu[4], fraMenu[5]}, *uclHV4003, *connectedInstrument_,
        state_,
        InstrumentPage::Hooks{
            .showDownloadStatus = [this] { ShowDownloadStatus(); },
            .showOptionPage =
                [this] {
                    // Empty until ConnectOptionPage fills it; an earlier call does nothing.
                    if (routines_.ShowOptionPage)
                        routines_.ShowOptionPage();
                },
        },
        this);
    routines_.ShowInstrumentPage = [this] { instrumentPage_->ShowInstrumentPage(); };

    optionCommands_ = new OptionCommands(
        *uclHV4003, *connectedInstrument_, {cmdOption[0], cmdOption[1]}, *rtbLog, *upload_,
        OptionCommands::Hooks{.deviceUpdateLog = [](const clsInstrument &record) { deviceUpdateLog(record); }}, this);
    // Both option buttons run through RunHandler.
    connect(cmdOption[0], &QPushButton::clicked, this, [this] { RunHandler([this] { optionCommands_->Update(); }); });
    connect(cmdOption[1], &QPushButton::clicked, this,
            [this] { RunHandler([this] { optionCommands_->DateTimeSet(); }); });
}
