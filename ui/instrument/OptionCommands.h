#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class OperationGreying;
class QPushButton;
class TransferLog;
class clsInstrument;
class frmUpload;
class uclHvif;

// True when a channel's levels are in order: either level unset (below 0), or the warning level
// not above the alarm level.
bool ValidateAlarmOrder(const clsInstrument &record, int16_t channel);

// The Option page's settings commands: Update writes every changed setting of the connected
// instrument's record to the instrument (and, in service mode, records them in the settings
// export file); Date/Time Set sets the instrument's clock to the PC's. Each reports in the serial
// log, in the Download page's transfer pane and in a box. While any link operation runs, both
// buttons are greyed and a click does nothing.
class OptionCommands : public QObject {
public:
    struct Hooks {
        // One line for the record in the settings export file; a failure is thrown.
        std::function<void(const clsInstrument &record)> deviceUpdateLog;
    };

    // `buttons` are cmdOption(0) "Update" and cmdOption(1) "Date/Time Set"; the commands report
    // in the Download page's transfer pane and show the progress window. Everything given must
    // outlive the object.
    OptionCommands(uclHvif &link, clsInstrument &connected, std::array<QPushButton *, 2> buttons, TransferLog &pane,
                   frmUpload &upload, Hooks hooks, QObject *parent = nullptr);

    void Update();
    void DateTimeSet();

private:
    // A command after its checks: the question and the progress window (not while a span
    // calibration holds the window), the lines before the write, the write, the pane line and the
    // box by its result, with the failure report a failed write left in failureReport_. A write
    // that returns nothing sent nothing and reports itself; no box.
    void RunCommand(bool spanRunning, const std::function<std::optional<bool>()> &write);
    void CloseProgress(bool spanRunning);

    uclHvif &link_;
    clsInstrument &connected_;
    TransferLog &pane_;
    frmUpload &upload_;
    Hooks hooks_;
    OperationGreying *greying_;
    QStringList failureReport_;  // what the last failed Update left, said after "Upload Fail."
};
