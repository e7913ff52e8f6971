#include "ui/instrument/OptionCommands.h"

#include "core/Messages.h"
#include "core/OleDate.h"
#include "core/ProgramValues.h"
#include "core/TextForms.h"
#include "core/VbError.h"
#include "instrument/clsInstrument.h"
#include "link/uclHvif.h"
#include "platform/Dialogs.h"
#include "ui/common/OperationGreying.h"
#include "ui/common/TransferLog.h"
#include "ui/common/frmUpload.h"
#include "ui/instrument/PageValues.h"

#include <QPushButton>
#include <exception>
#include <optional>

namespace {

enum CommandText : int {
    Question = 5309,
    QuestionTitle = 5310,
    Complete = 5311,
    ResultTitle = 5312,
    Failed = 5313,
    AlarmOrder = 5361,
    AlarmOrderTitle = 5362,
    NoSensor = 5365,
    NoSensorTitle = 5366,
    ExportFailed = 5375,
    ExportFailedSerial = 5376,
    UploadStart = 5428,
    UploadComplete = 5429,
    UploadFailed = 5430,
    NothingToUpload = 5431,
    UploadStartSerial = 5535,
    ProgressText = 6001,
    ProgressCaption = 6057,
};

// What a failed upload left, for the pane and the box: the groups of settings the instrument took
// (pending before, no longer after), those still to be sent, and whether its warning levels were
// left at 0 by the write that comes before the alarm levels.
QStringList UploadFailureReport(const QStringList &pendingBefore, const QStringList &pendingAfter,
                                bool warningsLeftAtZero) {
    QStringList taken;
    for (const QString &group : pendingBefore)
        if (!pendingAfter.contains(group))
            taken << group;
    QStringList report;
    report << (taken.isEmpty() ? QStringLiteral("The instrument took none of the settings.")
                               : QStringLiteral("The instrument took: %1.").arg(taken.join(QStringLiteral(", "))));
    if (!pendingAfter.isEmpty())
        report << QStringLiteral("Still to be sent: %1.").arg(pendingAfter.join(QStringLiteral(", ")));
    if (warningsLeftAtZero)
        report << QStringLiteral("The instrument's warning levels are now 0: repeat Update to write them.");
    else if (!pendingAfter.isEmpty())
        report << QStringLiteral("Repeat Update to send them.");
    return report;
}

}  // namespace

bool ValidateAlarmOrder(const clsInstrument &record, int16_t channel) {
    const float warning = record.Warning(channel);
    const float alarm = record.Alarm(channel);
    return warning < 0 || alarm < 0 || warning <= alarm;
}

OptionCommands::OptionCommands(uclHvif &link, clsInstrument &connected, std::array<QPushButton *, 2> buttons,
                               TransferLog &pane, frmUpload &upload, Hooks hooks, QObject *parent)
    : QObject(parent),
      link_(link),
      connected_(connected),
      pane_(pane),
      upload_(upload),
      hooks_(std::move(hooks)),
      greying_(new OperationGreying({buttons[0], buttons[1]}, this)) {
    connect(&link_, &uclHvif::OperationRunningChanged, greying_, &OperationGreying::setRunning);
}

void OptionCommands::RunCommand(bool spanRunning, const std::function<std::optional<bool>()> &write) {
    if (!spanRunning) {
        if (MsgBox(LoadMessage(Question), MsgButtons::YesNo, MsgIcon::Question, LoadMessage(QuestionTitle)) !=
            MsgResult::Yes)
            return;
        upload_.Show();
        upload_.setText(LoadMessage(ProgressText));
        upload_.setCaption(LoadMessage(ProgressCaption));
    }
    std::optional<bool> ok;
    failureReport_.clear();
    try {
        link_.AddLog(LoadMessage(UploadStartSerial, {GeneralDateText(OleNow())}));
        pane_.AppendLogLine(LoadMessage(UploadStart), LogColor::Success);
        ok = write();
        // The reports follow what the operation returned, never only whether the instrument answered.
        if (ok && *ok) {
            pane_.AppendLogLine(LoadMessage(UploadComplete), LogColor::Success);
        } else if (ok) {
            pane_.AppendLogLine(LoadMessage(UploadFailed), LogColor::Failure);
            for (const QString &line : failureReport_)
                pane_.AppendLogLine(line, LogColor::Failure);
        }
    } catch (...) {
        CloseProgress(spanRunning);
        throw;
    }
    CloseProgress(spanRunning);
    if (ok && !spanRunning) {
        QString text = LoadMessage(*ok ? Complete : Failed);
        if (!*ok && !failureReport_.isEmpty())
            text += QStringLiteral("\r\n\r\n") + failureReport_.join(QStringLiteral("\r\n"));
        MsgBox(text, MsgButtons::OK, MsgIcon::Information, LoadMessage(ResultTitle));
    }
}

void OptionCommands::CloseProgress(bool spanRunning) {
    // A span calibration owns the progress window it holds.
    if (!spanRunning)
        upload_.Unload();
}

void OptionCommands::Update() {
    // Never a second operation beside a running one (the button is greyed meanwhile).
    if (link_.OperationRunning())
        return;
    const bool spanRunning = OperationState == kSpanCalibration;
    if (!spanRunning) {
        for (int16_t channel = 0; channel < 4; ++channel) {
            if (!ValidateAlarmOrder(connected_, channel)) {
                MsgBox(LoadMessage(AlarmOrder), MsgButtons::OK, MsgIcon::Critical, LoadMessage(AlarmOrderTitle));
                return;
            }
        }
        bool anyEnabled = false;
        for (int16_t channel = 0; channel < 4; ++channel)
            anyEnabled = anyEnabled || connected_.GasEnabled(channel);
        if (!anyEnabled) {
            MsgBox(LoadMessage(NoSensor), MsgButtons::OK, MsgIcon::Critical, LoadMessage(NoSensorTitle));
            return;
        }
    }
    std::optional<QString> exportFailure;
    RunCommand(spanRunning, [&]() -> std::optional<bool> {
        const QStringList pendingBefore = uclHvif::PendingSettings(connected_);
        if (pendingBefore.isEmpty()) {
            pane_.AppendLogLine(LoadMessage(NothingToUpload), LogColor::NoData);
            return std::nullopt;
        }
        const bool ok = link_.SetInstrument(&connected_);
        // A failed upload may have left part of the settings written, the warning levels at 0
        // among them: the change flags tell what is still to be sent.
        if (!ok)
            failureReport_ = UploadFailureReport(pendingBefore, uclHvif::PendingSettings(connected_),
                                                 link_.WarningsLeftAtZero());
        if (ok && ServiceMode && hooks_.deviceUpdateLog) {
            try {
                hooks_.deviceUpdateLog(connected_);
            } catch (const std::exception &error) {
                exportFailure = ErrorText(error);
            }
        }
        return ok;
    });
    // The instrument holds the new settings whatever happened to the export line: the command
    // has finished, and now says that the line is missing.
    if (exportFailure) {
        link_.AddLog(LoadMessage(ExportFailedSerial, {*exportFailure}));
        MsgBox(LoadMessage(ExportFailed, {*exportFailure}), MsgButtons::OK, MsgIcon::Exclamation,
               LoadMessage(ResultTitle));
    }
}

void OptionCommands::DateTimeSet() {
    if (link_.OperationRunning())
        return;
    RunCommand(OperationState == kSpanCalibration, [this]() -> std::optional<bool> {
        const bool ok = link_.SetDateTime(OleNow());
        // The Option page's instrument clock follows the PC clock only once the instrument took it.
        if (ok)
            connected_.setSysDateOffset(0);
        return ok;
    });
}
