#include "ui/main/Transfers.h"

#include "core/DateText.h"
#include "core/Messages.h"
#include "core/OleDate.h"
#include "core/ProgramValues.h"
#include "core/TextForms.h"
#include "core/VbError.h"
#include "instrument/clsInstrument.h"
#include "link/uclHvif.h"
#include "logs/clsAlarm.h"
#include "logs/clsAlarmEvent.h"
#include "logs/clsAlarmEvents.h"
#include "logs/clsAlarms.h"
#include "logs/clsHistory.h"
#include "logs/clsHistorys.h"
#include "logs/clsInterval.h"
#include "logs/clsIntervals.h"
#include "logs/clsPowerEvent.h"
#include "logs/clsPowerEvents.h"
#include "logs/clsTroubleEvent.h"
#include "logs/clsTroubleEvents.h"
#include "platform/Dialogs.h"
#include "ui/main/SettingsExport.h"
#include "ui/common/CalibrationHistoryRead.h"
#include "ui/common/TransferLog.h"
#include "ui/common/frmUpload.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLocale>
#include <QPushButton>
#include <QVariant>
#include <exception>
#include <functional>
#include <optional>
#include <span>

// The texts of one kind of download: the numbered pane texts, then serial-log texts, and what the
// pane calls the download when it says that it was read again.
struct DownloadKindTexts {
    int Start, UpdateDatabase, Success, NoData, Failure;
    int StartSequence, Finished, FailLine, Failed;
    const char *Name;
};

namespace {

enum Text : int {
    CanceledPane = 5462,
    CanceledSerial = 5589,
    ProgressTitle = 6056,
    AllDownloadStart = 5554,
    AllDownloadFinished = 5555,
    ClearQuestion = 5343,
    ClearTitle = 5344,
    ClearStart = 5433,
    ClearComplete = 5434,
    ClearFailed = 5435,
    ClearNoResponse = 5559,
    PowerOffQuestion = 5347,
    PowerOffTitle = 5348,
    PowerOffStart = 5406,
    PowerOffComplete = 5407,
    ExportFailed = 5375,
    ExportFailedSerial = 5376,
    CommandStopped = 5377,
};

constexpr DownloadKindTexts kInstrumentTexts{5414, 0, 5415, 0, 5416, 5517, 5519, 5520, 5521, "The instrument record"};
constexpr DownloadKindTexts kIntervalTexts{5418, 5419, 5420, 5443, 5421,
                                           5523, 5525, 5526, 5527, "The interval trend log"};
constexpr DownloadKindTexts kAlarmTrendTexts{5423, 5424, 5425, 5444, 5426, 5530, 5531, 5532, 5533, "The alarm trend log"};
constexpr DownloadKindTexts kAlarmEventTexts{5447, 5448, 5449, 5451, 5450, 5571, 5573, 5574, 5575, "The alarm event log"};
constexpr DownloadKindTexts kTroubleEventTexts{5452, 5453, 5454, 5456, 5455,
                                               5577, 5579, 5580, 5581, "The trouble event log"};
constexpr DownloadKindTexts kPowerEventTexts{5457, 5458, 5459, 5461, 5460, 5583, 5585, 5586, 5587, "The power event log"};

// The labels of the instrument's eleven A/D converter inputs.
constexpr const char *kAnalogLabels[11] = {
    "ch0 IR1",
    "ch1 IR2",
    "ch2 EC2",
    "ch3 EC2",
    "ch4 OXY ",
    "ch5_0 FLOW",
    "ch5_1 BATTERY",
    "ch6_0 (NA)",
    "ch6_1 (NA)",
    "ch7_0 THERMISTOR IR1",
    "ch7_1 THERMISTOR IR2",
};

QString Now() { return GeneralDateText(OleNow()); }

// A serial number as the pane and the serial log say it.
QString SaidSerialNo(const QString &serialNo) {
    return uclHvif::IsBlankSerial(serialNo) ? QStringLiteral("a blank serial number")
                                            : QStringLiteral("serial number %1").arg(serialNo);
}

// Says that a download was read again and then stored, and why the reading before was not.
QString ReadAgainAndStored(const DownloadKindTexts &texts, const QString &why) {
    return QStringLiteral("%1 was read again and then stored: the reading before was not, as %2.")
        .arg(QLatin1String(texts.Name), why);
}

// Gives every record of a downloaded collection the connected instrument, then stores it.
template <typename Collection, typename Store>
void StoreEach(Collection &collection, const std::shared_ptr<clsInstrument> &instrument, Store store) {
    const int32_t count = collection.Count();
    for (int32_t i = 1; i <= count; ++i) {
        auto *record = collection.Item(i);
        record->setInstrument(instrument);
        std::invoke(store, *record);
    }
}

// A button's enabled state as it is kept in its tag between LockCommands and RestoreCommands.
constexpr const char *kTag = "Tag";

void SaveEnabled(QPushButton *button) {
    button->setProperty(kTag, button->isEnabled() ? QStringLiteral("True") : QStringLiteral("False"));
    button->setEnabled(false);
}

void RestoreEnabled(QPushButton *button) {
    const QVariant tag = button->property(kTag);
    if (tag.isValid())
        button->setEnabled(tag.toString() == QLatin1String("True"));
}

}  // namespace

Transfers::Transfers(uclHvif &link, std::shared_ptr<clsInstrument> connectedInstrument, DownloadCollections collections,
                     TransferLog &pane, frmUpload &upload, DownloadCommandControls controls, Hooks hooks,
                     QObject *parent)
    : QObject(parent), link_(link), connected_(std::move(connectedInstrument)), collections_(collections), pane_(pane),
      upload_(upload), controls_(controls), hooks_(std::move(hooks)) {}

void Transfers::Call(const std::function<void()> &hook) {
    if (hook)
        hook();
}

// ---- The download sequences ----

void Transfers::ReportFailure(const DownloadKindTexts &texts, const QString &failLine, const QString &elapsed) {
    if (link_.Cancel()) {
        pane_.AppendLogLine(LoadMessage(CanceledPane), LogColor::Failure);
        CloseSequence(LoadMessage(CanceledSerial, {Now()}));
        return;
    }
    // The pane says what the operation returned: a failed transfer is never shown as a success.
    pane_.AppendLogLine(LoadMessage(texts.Failure), LogColor::Failure);
    link_.AddLog(LoadMessage(texts.FailLine));
    link_.AddLog(failLine + QStringLiteral("\r\n"));
    CloseSequence(LoadMessage(texts.Failed, {Now(), elapsed}));
}

void Transfers::CloseSequence(const QString &closingText) {
    link_.AddLog(closingText);
    if (DebugMode)
        link_.AddLog(QStringLiteral("Fail ratio = (%1+%2)/%3").arg(NaksSent).arg(ChecksumErrors).arg(FramesSent));
}

// The start of a download: its first lines in the pane and the serial log, fresh traffic
// counters, and the clock its closing line reads.
QElapsedTimer Transfers::OpenSequence(const DownloadKindTexts &texts) {
    link_.Connected();
    pane_.AppendLogLine(LoadMessage(texts.Start), LogColor::Success);
    link_.AddLog(LoadMessage(texts.StartSequence, {Now()}));
    FramesSent = NaksSent = ChecksumErrors = 0;
    QElapsedTimer started;
    started.start();
    return started;
}

template <typename Collection>
bool Transfers::RunLogSequence(const DownloadKindTexts &texts, Collection &collection,
                               bool (uclHvif::*fetch)(Collection *)) {
    const QElapsedTimer started = OpenSequence(texts);

    bool ok = false;
    // The blocks of the last reading found the run's whose log names another serial number: a
    // second reading that gives the same proves it the instrument's own, recorded under a serial
    // number it carried before.
    QStringList provenBlocks;
    // Once a reading was set aside: the line the pane keeps to say how the reading stored came.
    QString readAgain;
    for (int reading = 1;; ++reading) {
        ok = (link_.*fetch)(&collection);
        if (!ok)
            break;
        QString notTheRuns = WhyTheRunStopped();
        const bool runStopped = !notTheRuns.isEmpty();
        // The serial number of a log that reads as the run's instrument's but names another.
        const QString other = notTheRuns.isEmpty() && sameInstrument_ ? OtherSerialNo(collection) : QString();
        if (!other.isEmpty()) {
            if (link_.DownloadedBlocks() == provenBlocks) {
                readAgain = QStringLiteral("The log of %1 was read twice alike: it is the instrument's own, "
                                           "stored under %1.")
                                .arg(SaidSerialNo(other));
            } else {
                provenBlocks = link_.DownloadedBlocks();
                notTheRuns = QStringLiteral("it holds a log of %1, not %2, which a second reading alike proves the "
                                            "instrument's own")
                                 .arg(SaidSerialNo(other), SaidSerialNo(RunsSerialNo()));
            }
        }
        if (notTheRuns.isEmpty())
            break;
        if (runStopped || !ReadAgain(notTheRuns, reading)) {
            ok = false;
            SayNotStored(notTheRuns);
            collection.setFailLine(QStringLiteral("Not stored: ") + notTheRuns);
            break;
        }
        readAgain = ReadAgainAndStored(texts, notTheRuns);
    }
    if (ok) {
        if (!readAgain.isEmpty())
            SayKept(readAgain);
        const int32_t count = collection.Count();
        if (count >= 1) {
            pane_.AppendLogLine(LoadMessage(texts.UpdateDatabase), LogColor::Success);
            StoreEach(collection, connected_, [](auto &record) { record.Update(); });
            pane_.AppendLogLine(LoadMessage(texts.Success), LogColor::Success);
        } else {
            pane_.AppendLogLine(LoadMessage(texts.NoData), LogColor::NoData);
        }
        CloseSequence(LoadMessage(texts.Finished, {Now(), ElapsedText(started)}));
    } else {
        ReportFailure(texts, collection.FailLine(), ElapsedText(started));
    }
    Call(hooks_.markTreeDirty);
    return ok;
}

bool Transfers::DownloadInstrument() {
    const DownloadKindTexts &texts = kInstrumentTexts;
    const QElapsedTimer started = OpenSequence(texts);

    clsInstrument &instrument = *connected_;
    // Once a reading was set aside: the line the pane keeps to say how the reading stored came.
    QString readAgain;
    for (int reading = 1;; ++reading) {
        if (!link_.GetInstrument(&instrument)) {
            ReportFailure(texts, instrument.FailLine(), ElapsedText(started));
            return false;
        }
        instrument.setCommFlags(true);
        Call(hooks_.refreshInstrumentViews);
        // The calibration history is read only behind a latest calibration; a failure of either is
        // not the instrument download's failure, but it is shown, and it keeps the logger from
        // being cleared. What was not read from the run's instrument alone fails the download.
        QString notTheRuns;
        bool runStopped = false;
        bool asked = false;
        // The record is stored under the serial number it holds, which must be the run's.
        const auto check = [&] {
            notTheRuns = WhyTheRunStopped();
            runStopped = !notTheRuns.isEmpty();
            if (notTheRuns.isEmpty() && sameInstrument_ && !SameSerialNo(instrument.SerialNo(), RunsSerialNo())) {
                notTheRuns = QStringLiteral("the instrument read answered %1, not the instrument's %2")
                                 .arg(SaidSerialNo(instrument.SerialNo()), SaidSerialNo(RunsSerialNo()));
            }
        };
        historyRead_ = ReadCalibrationHistory(link_, connected_, collections_.Histories, [&] {
            asked = true;
            check();
            return notTheRuns.isEmpty();
        });
        // Without a latest calibration nothing was stored, but the record read must still be the
        // run's instrument's.
        if (!asked)
            check();
        if (notTheRuns.isEmpty())
            break;
        if (runStopped || !ReadAgain(notTheRuns, reading)) {
            SayNotStored(notTheRuns);
            ReportFailure(texts, QStringLiteral("Not stored: ") + notTheRuns, ElapsedText(started));
            return false;
        }
        readAgain = ReadAgainAndStored(texts, notTheRuns);
    }
    if (!readAgain.isEmpty())
        SayKept(readAgain);
    if (!historyRead_) {
        const QString text = QStringLiteral("The calibration history was not read completely.");
        pane_.AppendLogLine(text, LogColor::Failure);
        link_.AddLog(QStringLiteral("<<< %1 >>>").arg(text));
    }
    LogAnalogValues();
    pane_.AppendLogLine(LoadMessage(texts.Success), LogColor::Success);
    CloseSequence(LoadMessage(texts.Finished, {Now(), ElapsedText(started)}));
    return true;
}

bool Transfers::DownloadIntervalTrend() {
    return RunLogSequence(kIntervalTexts, collections_.Intervals, &uclHvif::GetInterval);
}

bool Transfers::DownloadAlarmTrend() {
    return RunLogSequence(kAlarmTrendTexts, collections_.Alarms, &uclHvif::GetAlarm);
}

bool Transfers::DownloadAlarmEvents() {
    return RunLogSequence(kAlarmEventTexts, collections_.AlarmEvents, &uclHvif::GetAlarmEvent);
}

bool Transfers::DownloadTroubleEvents() {
    return RunLogSequence(kTroubleEventTexts, collections_.TroubleEvents, &uclHvif::GetTroubleEvent);
}

bool Transfers::DownloadPowerEvents() {
    return RunLogSequence(kPowerEventTexts, collections_.PowerEvents, &uclHvif::GetPowerEvent);
}

QString Transfers::RunsSerialNo() const { return link_.SerialNoRead().value_or(QString()); }

bool Transfers::SameSerialNo(const QString &a, const QString &b) {
    return a == b || (uclHvif::IsBlankSerial(a) && uclHvif::IsBlankSerial(b));
}

bool Transfers::ReadAgain(const QString &why, int reading) {
    // The identity read has just found the run's instrument in the cradle; a download that keeps
    // naming another serial number is read a few times, not for ever.
    constexpr int kReadings = 3;
    if (reading >= kReadings)
        return false;
    // No failure yet: only a download finally not stored is said in red.
    const QString text = QStringLiteral("Not stored: %1. It is read again.").arg(why);
    pane_.AppendLogLine(text, LogColor::Progress);
    link_.AddLog(QStringLiteral("<<< %1 >>>").arg(text));
    return true;
}

void Transfers::SayKept(const QString &text) {
    pane_.AppendKeptLine(text, LogColor::Progress);
    link_.AddLog(QStringLiteral("<<< %1 >>>").arg(text));
}

template <typename Collection>
QString Transfers::OtherSerialNo(const Collection &collection) const {
    if constexpr (!Collection::kRecordsCarrySerialNo)
        return {};
    const QString runs = RunsSerialNo();
    for (int32_t i = 1; i <= collection.Count(); ++i) {
        if (const QString serial = collection.Item(i)->GasBaseInfo(4).toString(); !SameSerialNo(serial, runs))
            return serial;
    }
    return {};
}

void Transfers::SayNotStored(const QString &why) {
    pane_.AppendLogLine(QStringLiteral("Not stored: %1.").arg(why), LogColor::Failure);
}

void Transfers::LogAnalogValues() {
    if (!ServiceMode)
        return;
    pane_.AppendLogLine(QStringLiteral("Analog to Digital Converter Values List"), LogColor::AnalogValues);
    const QLocale locale = QLocale::system();
    for (int16_t i = 0; i < 11; ++i) {
        const double volts = connected_->AnalogValue(i) / 1000.0;
        pane_.AppendLogLine(
            QStringLiteral("%1\t: %2V").arg(QLatin1String(kAnalogLabels[i]), locale.toString(volts, 'f', 3)),
            LogColor::AnalogValues);
    }
}

// ---- Locking the commands ----

void Transfers::LockCommands() {
    SaveEnabled(controls_.cmdInstSet);
    for (QPushButton *button : controls_.cmdDown)
        SaveEnabled(button);
    for (QCheckBox *box : controls_.chkAutoLoad)
        box->setEnabled(false);
    locked_ = true;
}

void Transfers::RestoreCommands() {
    RestoreEnabled(controls_.cmdInstSet);
    for (QPushButton *button : controls_.cmdDown)
        RestoreEnabled(button);
    EnableAutoLoadBoxes();
    locked_ = false;
}

void Transfers::ReleaseAllCommands() {
    controls_.cmdInstSet->setEnabled(true);
    for (QPushButton *button : controls_.cmdDown)
        button->setEnabled(true);
    EnableAutoLoadBoxes();
    locked_ = false;
}

void Transfers::EnableAutoLoadBoxes() {
    controls_.chkAutoLoad[0]->setEnabled(true);
    controls_.chkAutoLoad[1]->setEnabled(controls_.chkAutoLoad[0]->isChecked());
}

void Transfers::ShowProgress() {
    upload_.setCaption(LoadMessage(ProgressTitle));
    upload_.Show();
}

// ---- The commands ----

void Transfers::cmdDown_Click(int16_t index) {
    if (index < 0 || index > 10 || index == 9)
        return;
    // Every command talks to the instrument: none starts while the link is busy with another.
    if (link_.OperationRunning())
        return;
    try {
        switch (index) {
        case 0:
            AllDownload();
            break;
        case 1:
            InstrumentDownload(false);
            break;
        case 2:
            SingleDownload(&Transfers::DownloadIntervalTrend);
            break;
        case 3:
            SingleDownload(&Transfers::DownloadAlarmTrend);
            break;
        case 4:
            SingleDownload(&Transfers::DownloadAlarmEvents);
            break;
        case 5:
            SingleDownload(&Transfers::DownloadTroubleEvents);
            break;
        case 6:
            SingleDownload(&Transfers::DownloadPowerEvents);
            break;
        case 7:
            DataClear();
            break;
        case 8:
            PowerOff();
            break;
        case 10:
            InstrumentDownload(true);
            break;
        default:
            break;
        }
    } catch (const std::exception &error) {
        RecoverFromError(ErrorText(error));
    }
}

void Transfers::RecoverFromError(const QString &what) {
    upload_.Unload();
    OperationState = 0;
    if (locked_)
        RestoreCommands();
    controls_.cmdInstExit->setEnabled(true);
    pane_.AppendLogLine(what, LogColor::Failure);
    link_.AddLog(QStringLiteral("<<< Command stopped by an error: %1 >>>").arg(what));
    MsgBox(LoadMessage(CommandStopped, {what}), MsgButtons::OK, MsgIcon::Critical, LoadMessage(ProgressTitle));
}

void Transfers::AllDownload() {
    LockCommands();
    OperationState = 5;
    ShowProgress();
    link_.AddLog(LoadMessage(AllDownloadStart, {Now()}));

    using Step = bool (Transfers::*)();
    const Step steps[] = {&Transfers::DownloadInstrument,    &Transfers::DownloadIntervalTrend,
                          &Transfers::DownloadAlarmTrend,    &Transfers::DownloadAlarmEvents,
                          &Transfers::DownloadTroubleEvents, &Transfers::DownloadPowerEvents};
    bool ok = true;
    // The power events only in service mode. The steps are walked, not indexed in the call: GCC's
    // bounds check of a member-function pointer called straight from an array reads an index it
    // never set and reports it out of bounds.
    for (const Step step : std::span(steps).first(ServiceMode ? 6 : 5)) {
        if (ok)
            ok = (this->*step)();
        if (upload_.Canceled()) {
            CancelAllDownload();
            return;
        }
    }
    if (ok) {
        ReleaseAllCommands();
        link_.AddLog(LoadMessage(AllDownloadFinished, {Now()}));
        Call(hooks_.markTreeDirty);
    } else {
        RestoreCommands();
    }
    upload_.Unload();
    OperationState = 0;
}

void Transfers::CancelAllDownload() {
    link_.AddLog(LoadMessage(AllDownloadFinished, {Now()}));
    Call(hooks_.markTreeDirty);
    upload_.Unload();
    OperationState = 0;
    RestoreCommands();
}

void Transfers::InstrumentDownload(bool getAndSave) {
    LockCommands();
    ShowProgress();
    std::optional<QString> exportFailure;
    if (DownloadInstrument()) {
        ReleaseAllCommands();
        if (getAndSave) {
            try {
                deviceUpdateLog(*connected_);
            } catch (const std::exception &error) {
                exportFailure = ErrorText(error);
            }
        }
    } else {
        RestoreCommands();
    }
    upload_.Unload();
    // The instrument was read all the same: the command ends normally and says what failed.
    if (exportFailure) {
        link_.AddLog(LoadMessage(ExportFailedSerial, {*exportFailure}));
        MsgBox(LoadMessage(ExportFailed, {*exportFailure}), MsgButtons::OK, MsgIcon::Exclamation,
               LoadMessage(ProgressTitle));
    }
}

void Transfers::SingleDownload(bool (Transfers::*sequence)()) {
    LockCommands();
    OperationState = 1;
    ShowProgress();
    (this->*sequence)();
    RestoreCommands();
    upload_.Unload();
    OperationState = 0;
}

void Transfers::DataClear() {
    LockCommands();
    if (MsgBox(LoadMessage(ClearQuestion), MsgButtons::YesNo, MsgIcon::Question, LoadMessage(ClearTitle), 0) !=
        MsgResult::Yes) {
        RestoreCommands();
        return;
    }
    link_.Connected();
    pane_.AppendLogLine(LoadMessage(ClearStart), LogColor::Success);
    if (!ClearLogger())
        link_.AddLog(LoadMessage(ClearNoResponse));
    RestoreCommands();
}

bool Transfers::ClearLogger(const std::optional<uclHvif::InstrumentMeant> &meant) {
    // Once the instrument took the erase command it erases: a poll that fails, or an error of the
    // port that ends the polls, leaves what it still holds unknown, not the logs in place.
    const QString unknown = QStringLiteral("The instrument began erasing its logs, but the result is unknown: "
                                           "download again to see what it holds.");
    bool cleared = false;
    try {
        cleared = link_.BodyDataClear(meant);
    } catch (...) {
        if (link_.ClearStarted())
            pane_.AppendLogLine(unknown, LogColor::Failure);
        throw;
    }
    if (cleared)
        pane_.AppendLogLine(LoadMessage(ClearComplete), LogColor::Success);
    else if (link_.ClearStarted())
        pane_.AppendLogLine(unknown, LogColor::Failure);
    else if (link_.ResendHeldBack())
        pane_.AppendLogLine(QStringLiteral("The erase went out without an acknowledgement and was not sent again: "
                                           "whether the instrument erased its logs is not known."),
                            LogColor::Failure);
    else if (!meant || link_.CommandSent())  // an erase held back was never refused: the run says why
        pane_.AppendLogLine(LoadMessage(ClearFailed), LogColor::Failure);
    return cleared;
}

bool Transfers::PowerOffAndReset(const std::optional<uclHvif::InstrumentMeant> &meant) {
    if (!link_.BodyPowerOff(meant)) {
        // An instrument that refused stays on, linked as it was: nothing is reset.
        if (link_.PowerOffRefused())
            pane_.AppendLogLine(QStringLiteral("Auto Power OFF Failed: the instrument refused it and is still on."),
                                LogColor::Failure);
        else if (link_.ResendHeldBack())
            pane_.AppendLogLine(QStringLiteral("The power off went out without an acknowledgement and was not sent "
                                               "again: whether the instrument switched off is not known."),
                                LogColor::Failure);
        return false;
    }
    pane_.AppendLogLine(LoadMessage(PowerOffComplete), LogColor::Success);
    connected_->setCommFlags(false);
    Call(hooks_.saveDisplaySettings);
    Call(hooks_.resetDefaults);
    Call(hooks_.readSettingsFile);
    Call(hooks_.applyDisplaySettings);
    Call(hooks_.showDownloadStatus);
    EnableAutoLoadBoxes();
    Call(hooks_.activateFirstShow);
    return true;
}

void Transfers::PowerOff() {
    LockCommands();
    if (MsgBox(LoadMessage(PowerOffQuestion), MsgButtons::YesNo, MsgIcon::Question, LoadMessage(PowerOffTitle), 0) !=
        MsgResult::Yes) {
        RestoreCommands();
        return;
    }
    link_.Connected();
    controls_.cmdInstExit->setEnabled(false);
    pane_.AppendLogLine(LoadMessage(PowerOffStart), LogColor::Success);
    if (!PowerOffAndReset()) {
        // The link was busy and sent nothing, the instrument refused, or the program is ending:
        // nothing is reset.
        RestoreCommands();
        controls_.cmdInstExit->setEnabled(true);
        return;
    }
    RestoreEnabled(controls_.cmdInstSet);
    controls_.cmdInstExit->setEnabled(true);
    locked_ = false;
    Call(hooks_.onConnect);
}
