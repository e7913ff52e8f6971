#pragma once
#include "ui/common/MainWindowState.h"

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QWidget;
class TransferLog;
class clsInstrument;
class frmUpload;
class uclHvif;

// The colour pair a lamp takes: kLampOnColors, kLampOffColors or kLampErrorColors.
enum class LampState { On, Off, Error };

// The lamps the link's events set, by their index in shpStatus.
enum LampIndex : int { SerialPortLamp = 0, ConnectLamp = 1 };

// The main window's handlers of the link's events, but for OnConnect (the automatic mode's):
// lamps, progress lines in the transfer log, the dump's progress text, the readings and the
// infrared socket errors. What belongs to the main window comes in through the hooks.
class LinkEventHandlers : public QObject {
public:
    struct Hooks {
        std::function<void(LampIndex lamp, LampState state)> setLamp;
        std::function<bool()> calibrationPageActive;
        std::function<void()> showCalibrationReadings;  // the readings into the calibration grid
    };

    // Connects itself to the link's events; everything given must outlive it.
    LinkEventHandlers(uclHvif &link, TransferLog &pane, frmUpload &upload, const clsInstrument &connected,
                      LinkReadings &readings, Hooks hooks, QObject *parent = nullptr);

    void uclHV4003_Densty(float gas0, float gas1, float gas2, float gas3, float gas4, float gas5, float gas6);
    void uclHV4003_ConnectRetry(int16_t count);
    // InstMessage, InterMessage and AlarmMessage: the text as a progress line.
    void uclHV4003_ProgressMessage(const QString &text);
    void uclHV4003_DumpMessage(const QString &text);
    void uclHV4003_IrDAError(int16_t errorNumber);
    void uclHV4003_StsTransmit();
    void uclHV4003_StsIdle();

private:
    uclHvif &link_;
    TransferLog &pane_;
    frmUpload &upload_;
    const clsInstrument &connected_;
    LinkReadings &readings_;
    Hooks hooks_;
};

// The Download page's status box: the connected instrument's identity while the link has been
// linked since its last reset and the record holds what the instrument sent (or while a stored
// log's instrument is being shown), empty otherwise; and the record suffix of the settings. The page is hidden
// while its labels change.
struct DownloadStatusBox {
    QWidget *page;  // fraMenu(0)
    QLabel *serialNo;   // lblStatus(5)
    QLabel *stationId;  // lblStatus(6)
    QLabel *userId;     // lblStatus(7)
    QLineEdit *suffix;  // txtSuffix
};
void ShowDownloadStatus(const DownloadStatusBox &box, int32_t linkStatus, const clsInstrument &connected,
                        bool showingLogInstrument);
