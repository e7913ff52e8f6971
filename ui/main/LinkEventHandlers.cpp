/*
 * Turns the link's events into lamp states, transfer-log lines, the upload form's text and the
 * stored gas readings. The constructor makes nine signal connections; InstMessage, InterMessage
 * and AlarmMessage share one handler. Everything that belongs to the main window is reached only
 * through the Hooks, so every hook must be set before an event arrives. ShowDownloadStatus is
 * separate from the handlers: it fills the Download page's status box from the connected
 * instrument's record.
 */
#include "ui/main/LinkEventHandlers.h"

#include "core/Messages.h"
#include "core/Settings.h"
#include "instrument/clsInstrument.h"
#include "link/uclHvif.h"
#include "platform/Dialogs.h"
#include "ui/common/TransferLog.h"
#include "ui/common/frmUpload.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// The socket errors of the infrared control that mean the port is lost: a timed-out connection
// and an address already in use.
constexpr int16_t kSocketTimedOut = 10060;
constexpr int16_t kSocketAddressInUse = 10048;

// Written in place of the reported value for every gas slot that the connected instrument has
// disabled.
constexpr float kNoReading = -101;

}  // namespace

LinkEventHandlers::LinkEventHandlers(uclHvif &link, TransferLog &pane, frmUpload &upload,
                                     const clsInstrument &connected, LinkReadings &readings, Hooks hooks,
                                     QObject *parent)
    : QObject(parent), link_(link), pane_(pane), upload_(upload), connected_(connected), readings_(readings),
      hooks_(std::move(hooks)) {
    connect(&link, &uclHvif::Densty, this, &LinkEventHandlers::uclHV4003_Densty);
    connect(&link, &uclHvif::ConnectRetry, this, &LinkEventHandlers::uclHV4003_ConnectRetry);
    connect(&link, &uclHvif::InstMessage, this, &LinkEventHandlers::uclHV4003_ProgressMessage);
    connect(&link, &uclHvif::InterMessage, this, &LinkEventHandlers::uclHV4003_ProgressMessage);
    connect(&link, &uclHvif::AlarmMessage, this, &LinkEventHandlers::uclHV4003_ProgressMessage);
    connect(&link, &uclHvif::DumpMessage, this, &LinkEventHandlers::uclHV4003_DumpMessage);
    connect(&link, &uclHvif::IrDAError, this, &LinkEventHandlers::uclHV4003_IrDAError);
    connect(&link, &uclHvif::StsTransmit, this, &LinkEventHandlers::uclHV4003_StsTransmit);
    connect(&link, &uclHvif::StsIdle, this, &LinkEventHandlers::uclHV4003_StsIdle);
}

// Each event overwrites all seven slots. Gas i keeps its reported value only if GasEnabled(i), so
// a disabled gas reads kNoReading even when the link sends a number for it.
void LinkEventHandlers::uclHV4003_Densty(float gas0, float gas1, float gas2, float gas3, float gas4, float gas5,
                                         float gas6) {
    const std::array<float, 7> reported{gas0, gas1, gas2, gas3, gas4, gas5, gas6};
    for (int16_t i = 0; i < 7; ++i)
        readings_.CurrentReadings[i] = connected_.GasEnabled(i) ? reported[i] : kNoReading;
    // The readings are marked fresh on every event. The calibration grid is redrawn only while
    // that page is active.
    readings_.ReadingsFresh = true;
    if (hooks_.calibrationPageActive())
        hooks_.showCalibrationReadings();
}

void LinkEventHandlers::uclHV4003_ConnectRetry(int16_t count) {
    // The retry count is the message's only parameter, and the line is logged in the success
    // colour.
    pane_.AppendLogLine(LoadMessage(5412, {QString::number(count)}), LogColor::Success);
}

void LinkEventHandlers::uclHV4003_ProgressMessage(const QString &text) {
    pane_.AppendLogLine(text, LogColor::Progress);
}

// Each dump message replaces the upload form's text; it is not appended.
void LinkEventHandlers::uclHV4003_DumpMessage(const QString &text) { upload_.setText(text); }

void LinkEventHandlers::uclHV4003_IrDAError(int16_t errorNumber) {
    // Any other error number is ignored: no log line, no lamp change and no message box.
    if (errorNumber != kSocketTimedOut && errorNumber != kSocketAddressInUse)
        return;
    pane_.AppendLogLine(LoadMessage(5371), LogColor::Failure);
    // The serial lamp shows the error state and the connect lamp goes off before the box appears.
    // The same message is first logged, then shown in the box.
    hooks_.setLamp(SerialPortLamp, LampState::Error);
    hooks_.setLamp(ConnectLamp, LampState::Off);
    MsgBox(LoadMessage(5371), MsgButtons::OK, MsgIcon::None, LoadMessage(5372));
}

void LinkEventHandlers::uclHV4003_StsTransmit() {
    // Nothing goes over a closed port, so its lamp stays off.
    hooks_.setLamp(ConnectLamp, link_.PortOpen() ? LampState::On : LampState::Off);
}

void LinkEventHandlers::uclHV4003_StsIdle() { hooks_.setLamp(ConnectLamp, LampState::Off); }

void ShowDownloadStatus(const DownloadStatusBox &box, int32_t linkStatus, const clsInstrument &connected,
                        bool showingLogInstrument) {
    // The page's visibility is saved and restored around the label changes, so a page that was
    // hidden stays hidden.
    const bool wasShown = !box.page->isHidden();
    box.page->setVisible(false);
    // Link statuses 0 and 1 count as not linked; any other value counts as linked.
    const bool linked = linkStatus != 0 && linkStatus != 1;
    // A linked status alone is not enough: CommFlags() must also be set. Showing a stored log's
    // instrument fills the labels whatever the link status.
    const bool show = (linked && connected.CommFlags()) || showingLogInstrument;
    box.serialNo->setText(show ? connected.SerialNo() : QString());
    box.stationId->setText(show ? connected.StationID() : QString());
    box.userId->setText(show ? connected.UserID() : QString());
    box.page->setVisible(wasShown);
    // The suffix is refreshed on every call, whether the identity is shown or not.
    box.suffix->setText(Settings().RecordSuffix);
}
