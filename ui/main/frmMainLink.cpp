#include "ui/main/frmMain.h"

#include "core/Messages.h"
#include "core/ProgramFolder.h"
#include "core/ProgramValues.h"
#include "core/VbError.h"
#include "link/uclHvif.h"
#include "platform/CommPort.h"
#include "ui/main/SerialLogRotation.h"
#include "ui/common/TransferLog.h"
#include "ui/common/frmUpload.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>

void frmMain::ConnectLink() {
    upload_ = new frmUpload(this, uclHV4003);
    linkEvents_ = new LinkEventHandlers(
        *uclHV4003, *rtbLog, *upload_, *connectedInstrument_, state_.Readings,
        LinkEventHandlers::Hooks{
            [this](LampIndex lamp, LampState lampState) { setLamp(lamp, lampState); },
            [this] { return state_.CalibrationPageActive; },
            [this] {
                if (routines_.ShowCalibrationReadings)
                    routines_.ShowCalibrationReadings();
            },
        },
        this);
    connect(uclHV4003, &uclHvif::OnConnect, this, [this] {
        if (routines_.OnConnect)
            RunHandler(routines_.OnConnect);
    });
    // Said where the start says why the port did not open. The port raises it once, not at every
    // poll of the lines, so it stands through every reset that empties the pane.
    connect(uclHV4003, &uclHvif::ModemLineFileUnreadable, this,
            [this](const QString &text) { rtbLog->AppendStandingFailureLine(text); });
}

void frmMain::setLamp(int index, LampState lampState) {
    switch (lampState) {
    case LampState::On:
        shpStatus[index]->setColors(kLampOnColors);
        break;
    case LampState::Off:
        shpStatus[index]->setColors(kLampOffColors);
        break;
    case LampState::Error:
        shpStatus[index]->setColors(kLampErrorColors);
        break;
    }
}

void frmMain::ShowPortLamp() {
    if (uclHV4003->PortOpen())
        setLamp(SerialPortLamp, LampState::On);
    else
        setLamp(SerialPortLamp, portError_.isEmpty() ? LampState::Off : LampState::Error);
}

void frmMain::OpenPort() {
    portError_.clear();
    try {
        uclHV4003->setPortOpen(true);
    } catch (const CommPortError &error) {
        portError_ = error.message();
    } catch (const VbError &error) {
        portError_ = error.text();
    }
    ShowPortLamp();
    // The program runs on without the port; the pane says why it is closed.
    if (!portError_.isEmpty())
        rtbLog->AppendLogLine(portError_, LogColor::Failure);
}

void frmMain::ShowDownloadStatus() {
    ::ShowDownloadStatus({fraMenu[0], lblStatus[5], lblStatus[6], lblStatus[7], txtSuffix}, uclHV4003->Status(),
                         *connectedInstrument_, state_.ShowingLogInstrument);
}

QString frmMain::RemoveSerialLog() {
    const QString path = QDir(ProgramFolder()).filePath(QStringLiteral("SerialLog.log"));
    try {
        DeleteFileAndWait(path);
        return {};
    } catch (const VbError &error) {
        // Start-up does not wait for ever on a log held by another program: this run appends to it.
        const QString warning = QStringLiteral("SerialLog.log could not be removed (%1); this run appends to it.")
                                    .arg(error.text());
        rtbLog->AppendLogLine(warning, LogColor::Failure);
        return warning;
    }
}
