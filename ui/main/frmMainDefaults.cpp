#include "ui/main/frmMain.h"

#include "core/ProgramValues.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "platform/Twips.h"
#include "instrument/DefaultInstrument.h"
#include "logs/clsAlarmEvents.h"
#include "logs/clsAlarms.h"
#include "logs/clsHistorys.h"
#include "logs/clsIntervals.h"
#include "logs/clsPowerEvents.h"
#include "logs/clsTroubleEvents.h"
#include "ui/views/LogBrowseView.h"
#include "ui/common/CommandButton.h"
#include "ui/main/MainLayoutBinder.h"
#include "ui/common/TransferLog.h"
#include "ui/common/WindowLoading.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>

void frmMain::ShowFontAndColorButtons() {
    const QFont &font = Settings().UiFont;
    cmdOptionDisp[0]->setText(FontCaption(font));
    for (int i = 0; i < 5; ++i)
        setButtonBackColor(*cmdOptionDisp[i + 1], Settings().GasGraphColor[i]);
}

void frmMain::ApplyUiFont() {
    ::ApplyUiFont(*this);
    // The page frames' captions are bold; their controls keep the font they were given.
    for (QGroupBox *page : fraMenu) {
        QFont bold = page->font();
        bold.setBold(true);
        page->setFont(bold);
    }
}

void frmMain::ClearGasChangeAlternatives() {
    for (int channel = 0; channel <= 4; ++channel) {
        for (int alternative = 0; alternative <= 7; ++alternative) {
            GasChangeEntry &entry = Settings().GasChangeTable[channel][alternative];
            entry.Enabled = false;
            entry.Name.clear();
        }
    }
}

void frmMain::ResetDefaults() {
    // The settings' own start values (colours, font size, port, ranges, tables, gas table ...).
    Attempt([] {
        DefaultInstrument();  // hands its gas table to the settings
        ResetSettingsDefaults();
    });
    Attempt([this] { ShowFontAndColorButtons(); });
    Attempt([this] {
        auto belong = [this](auto &collection) { collection.setInstruments(connectedInstrument_); };
        belong(*DownloadedIntervals);
        belong(*DownloadedAlarms);
        belong(*DownloadedAlarmEvents);
        belong(*DownloadedPowerEvents);
        belong(*DownloadedTroubleEvents);
        belong(*DownloadedHistories);
    });
    tmrInter->start(100);
    Attempt([this] {
        ShowPortLamp();
        for (int i = 1; i < 4; ++i)
            setLamp(i, LampState::Off);
    });
    rtbLog->Empty();
    for (QPushButton *command : cmdDown)
        command->setEnabled(false);
    cmdOption[0]->setEnabled(false);
    for (int i : {2, 3})
        shpStatus[i]->hide();
    lblStatus[8]->hide();
    lblStatus[9]->hide();

    // The boxes only show the automatic mode; their click handler stays quiet meanwhile.
    state_.AutoLoadClicksEnabled = false;
    chkAutoLoad[0]->setChecked(Settings().AutoLoadEnabled);
    chkAutoLoad[1]->setChecked(Settings().AutoRemoveEnabled);
    if (!Settings().AutoLoadEnabled)
        chkAutoLoad[1]->setEnabled(false);
    state_.AutoLoadClicksEnabled = true;

    TreeDirty = true;
    state_.LastExportFile.clear();
    // Selecting the option raises no click of its own: its handler runs as a click would run it.
    optHistory[1]->setChecked(true);
    Attempt([this] {
        if (routines_.optHistoryClick)
            routines_.optHistoryClick(1);
    });
    state_.ShowingLogInstrument = false;
    state_.CalibrationPageActive = false;
}

void frmMain::ApplyWindowSettings() {
    const ProgramSettings &s = Settings();
    for (int i = 0; i < 3; ++i)
        chkLog[i]->setChecked(s.DataSelect[i]);
    browseView_->setGraphColors({s.GraphScaleColor, s.GraphBackColor, s.GraphCursorColor});
}

void frmMain::RestoreWindowPlacement() {
    const ProgramSettings &s = Settings();
    if (s.MainWindowWidth > 0 && s.MainWindowHeight > 0) {
        // Never larger than the screen leaves free: the window is then centred on it.
        const QSize frameExtra = FrameExtent(*this);
        const QSize available = screen()->availableGeometry().size();
        resize(std::min(TwipsToPixels(s.MainWindowWidth), available.width()) - frameExtra.width(),
               std::min(TwipsToPixels(s.MainWindowHeight), available.height()) - frameExtra.height());
    }
    // A window closed while minimized comes back normal: it would otherwise start out of sight.
    setWindowState(s.MainWindowState == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
}

void frmMain::CollectWindowSettings() {
    ProgramSettings &s = Settings();
    for (int i = 0; i < 3; ++i)
        s.DataSelect[i] = chkLog[i]->isChecked();
    const std::array<int32_t, 3> graphColors = browseView_->graphColors();
    s.GraphScaleColor = graphColors[0];
    s.GraphBackColor = graphColors[1];
    s.GraphCursorColor = graphColors[2];
    s.MainWindowState = int16_t(isMinimized() ? 1 : isMaximized() ? 2 : 0);
    const QSize outer = size() + FrameExtent(*this);
    s.MainWindowWidth = float(PixelsToTwips(outer.width()));
    s.MainWindowHeight = float(PixelsToTwips(outer.height()));
}
