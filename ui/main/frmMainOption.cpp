/*
 * Collects the Option page's controls, builds OptionPage from them, and publishes its show routine
 * in routines_ for the hooks of other pages to call.
 */
#include "ui/main/frmMain.h"

#include "ui/instrument/OptionPage.h"

#include <QGroupBox>

void frmMain::ConnectOptionPage() {
    OptionPageControls controls;
    controls.fraMenu = fraMenu[5];
    controls.cmdOptionDisp = cmdOptionDisp;
    // The three group boxes are found by object name under fraMenu[5]; findChild gives null where
    // no child has that name.
    controls.fraOptionType = fraMenu[5]->findChild<QGroupBox *>(QStringLiteral("fraOptionType"));
    controls.fraOptionHC = fraMenu[5]->findChild<QGroupBox *>(QStringLiteral("fraOptionHC"));
    controls.fraOptionElem = fraMenu[5]->findChild<QGroupBox *>(QStringLiteral("fraOptionElem"));
    controls.txtOption = txtOption;
    controls.cmbInterval = cmbInterval;
    controls.cmdOption = cmdOption;
    controls.vfgOption = vfgOption;
    controls.vfgCal = vfgCal;
    controls.txtSuffix = txtSuffix;
    optionPage_ = new OptionPage(controls, state_, *connectedInstrument_, *uclHV4003, this);
    // Hooks that call routines_.ShowOptionPage only reach the page once this has run.
    routines_.ShowOptionPage = [this] { optionPage_->ShowOptionPage(); };
}
