#include "ui/main/frmMain.h"

#include "ui/instrument/OptionDisplayCommands.h"

#include <QPushButton>

void frmMain::ConnectOptionDisplayCommands() {
    optionDisplayCommands_ = new OptionDisplayCommands(
        cmdOptionDisp, *zelGraph, *uclHV4003, *connectedInstrument_, *rtbLog, *upload_, this,
        OptionDisplayCommands::Hooks{[this] {
            if (routines_.ShowOptionPage) routines_.ShowOptionPage();
        }},
        this);
    for (int i = 0; i < int(cmdOptionDisp.size()); ++i)
        connect(cmdOptionDisp[i], &QPushButton::clicked, this,
                [this, i] { RunHandler([this, i] { optionDisplayCommands_->cmdOptionDisp_Click(i); }); });
}
