// Settings writes: the upload of every changed setting of a record, the single writes of
// measurement type, HC pattern and display elements, the coefficients and the compensation
// commands.
#include "core/DateText.h"
#include "core/Messages.h"
#include "instrument/clsInstrument.h"
#include "link/WireReading.h"
#include "link/uclHvif.h"

#include <QElapsedTimer>
#include <QTime>
#include <optional>
#include <utility>

namespace {

// A setting written as one character: its decimal digit.
std::optional<QString> Digit(int16_t value) {
    // Only 0 to 9 fit the single character the instrument takes. For example, 12 gives nullopt and
    // the write is refused without being sent.
    if (value < 0 || value > 9)
        return std::nullopt;
    return QString::number(value);
}

// Pads with blanks or cuts to exactly the given width. For example, "AB" at width 4 becomes "AB
// ".
QString Fixed(const QString &text, int width) { return text.leftJustified(width, u' ', true); }

// One upload: the writes go out one after the other until the first one that is refused.
class Upload {
public:
    // Holds references to the link and the operation, so it must not outlive either one.
    Upload(uclHvif &link, uclHvif::Operation &operation) : link_(link), operation_(operation) {}

    bool ok() const { return ok_; }
    bool sent() const { return sent_; }

    // Sends the request and waits for the instrument's answer; True when it was accepted.
    bool send(const QString &text) {
        // After the first refusal, every later write is skipped. Its change flag stays set, so the
        // setting still counts as pending.
        if (!ok_)
            return false;
        // sent_ becomes true only when a write is accepted. Together with ok_ it decides
        // SetInstrument's result.
        if (operation_.exchange(uclHvif::StatusAwaitAck, text))
            sent_ = true;
        else
            ok_ = false;
        return ok_;
    }
    // A write whose value cannot go on the wire as it is: refused without sending anything.
    void refuse(const QString &command, const QString &why) {
        // Only the first failure is logged. Once ok_ is false, later refusals and sends do
        // nothing.
        if (!ok_)
            return;
        link_.AddLog(QStringLiteral("<<< %1 not sent: %2 >>>").arg(command, why));
        ok_ = false;
    }

private:
    uclHvif &link_;
    uclHvif::Operation &operation_;
    bool ok_ = true;
    bool sent_ = false;
};

// The seven channels' values of a level write ("A1,W," ...), or why it cannot be sent.
std::optional<QString> LevelList(const clsInstrument &record, float (clsInstrument::*level)(int16_t) const,
                                 bool warningPreWrite, QString &why) {
    QStringList fields;
    for (int16_t i = 0; i < 7; ++i) {
        float value = (record.*level)(i);
        // In the warning pre-write, every set warning goes out as 0. Negative values such as -101
        // are sent as they are.
        if (warningPreWrite && value >= 0)
            value = 0;
        const std::optional<QString> field = WireReading5(value, record.GasPoint(i));
        // One value that does not fit stops the whole list, and why names that channel.
        if (!field) {
            why = QStringLiteral("channel %1 value %2 does not fit in five characters").arg(i).arg(double(value));
            return std::nullopt;
        }
        fields << *field;
    }
    return fields.join(u',');
}

// The gas definitions of the seven channels ("GJ,W,"), or why they cannot be sent.
std::optional<QString> GasDefinitions(const clsInstrument &record, QString &why) {
    QString flags;
    QStringList fields;
    for (int16_t i = 0; i < 7; ++i) {
        // The flags give one '0' or '1' per channel in channel order, for example "1100000" for
        // two enabled gases.
        flags += record.GasEnabled(i) ? u'1' : u'0';
        if (!record.GasEnabled(i)) {
            fields << QString(18, u'*');
            continue;
        }
        const std::optional<QString> fullScale = WireReading5(record.GasFullScale(i), record.GasPoint(i));
        const std::optional<QString> step = WireReading5(record.GasDesit(i), record.GasPoint(i));
        if (!fullScale || !step) {
            why = QStringLiteral("channel %1 full scale or step does not fit in five characters").arg(i);
            return std::nullopt;
        }
        // Four plus five plus five plus four characters gives the 18-character field that the GJ,R
        // handler splits at 0, 4, 9 and 14.
        const QString field = Fixed(record.GasName(i), 4) + *fullScale + *step + Fixed(record.GasUnit(i), 4);
        // The name and unit are checked here, because DataSend would otherwise throw when it meets
        // the character.
        if (!uclHvif::IsWireText(field)) {
            why = QStringLiteral("channel %1 gas name or unit holds a character that cannot go on the line").arg(i);
            return std::nullopt;
        }
        fields << field;
    }
    return flags + u',' + fields.join(u',');
}

bool AnyChannel(const clsInstrument &record, bool (clsInstrument::*flag)(int16_t) const) {
    for (int16_t i = 0; i < 7; ++i)
        if ((record.*flag)(i))
            return true;
    return false;
}

void ClearChannels(clsInstrument &record, void (clsInstrument::*setFlag)(int16_t, bool)) {
    for (int16_t i = 0; i < 7; ++i)
        (record.*setFlag)(i, false);
}

}  // namespace

bool uclHvif::HasSettingsToWrite(const clsInstrument &record) { return !PendingSettings(record).isEmpty(); }

// Gives one name per group with a pending change, in the order of the groups below. An empty list
// means SetInstrument has nothing to write.
QStringList uclHvif::PendingSettings(const clsInstrument &record) {
    const std::pair<const char *, bool> groups[] = {
        {"User ID", record.Change_UserID()},
        {"Station ID", record.Change_StationID()},
        {"Serial No.", record.Change_SerialNo()},
        {"Dummy serial No.", record.Change_DummySerial()},
        {"Gases", AnyChannel(record, &clsInstrument::Change_GasEnable)},
        {"Log overwrite", record.Change_LogOverWrite()},
        {"Alarm levels", AnyChannel(record, &clsInstrument::Change_Alarm)},
        {"Warning levels", AnyChannel(record, &clsInstrument::Change_Warn)},
        {"Auto calibration levels", AnyChannel(record, &clsInstrument::Change_AutoCal)},
        {"Interval", record.Change_Interval()},
        {"Measurement type", record.Change_MeasType()},
        {"HC type", record.Change_HCType()},
        {"Display mode", record.Change_DispMode()},
    };
    QStringList pending;
    for (const auto &[name, changed] : groups)
        if (changed)
            pending << QLatin1String(name);
    return pending;
}

// Writes the changed settings one at a time in a fixed order. Each write clears its change flags
// only when accepted. Returns true only if every write passed and at least one was sent, so a
// record with nothing changed returns false. A null record only logs the failure message.
bool uclHvif::SetInstrument(clsInstrument *iObj) {
    if (!iObj) {
        AddLog(LoadMessage(5538, {DateTimeStampText(OleNow())}));
        return false;
    }
    Operation operation(*this, QStringLiteral("SetInstrument"));
    if (operation.refused())
        return false;
    Instrument_ = iObj;
    WarningsLeftAtZero_ = false;
    clsInstrument &record = *iObj;
    QElapsedTimer elapsed;
    elapsed.start();
    AddLog(LoadMessage(5536, {DateTimeStampText(OleNow())}));

    Upload upload(*this, operation);
    QString why;
    // Pads the identity to its field width before sending, 10 for the IDs and 12 for the serial
    // numbers.
    const auto identity = [&](bool changed, const char *command, const QString &text, int width,
                              void (clsInstrument::*setChanged)(bool)) {
        if (changed && upload.send(QLatin1String(command) + Fixed(text, width)))
            (record.*setChanged)(false);
    };
    identity(record.Change_UserID(), "XZ,W,", record.UserID(), 10, &clsInstrument::setChange_UserID);
    identity(record.Change_StationID(), "XS,W,", record.StationID(), 10, &clsInstrument::setChange_StationID);
    identity(record.Change_SerialNo(), "IN,W,", record.SerialNo(), 12, &clsInstrument::setChange_SerialNo);
    identity(record.Change_DummySerial(), "HN,W,", record.DummySerial(), 12, &clsInstrument::setChange_DummySerial);

    if (AnyChannel(record, &clsInstrument::Change_GasEnable)) {
        if (const auto gases = GasDefinitions(record, why); !gases)
            upload.refuse(QStringLiteral("GJ,W,"), why);
        else if (upload.send(QStringLiteral("GJ,W,") + *gases))
            ClearChannels(record, &clsInstrument::setChange_GasEnable);
    }

    // The log-overwrite value is sent as a decimal number without the single-digit check used for
    // the settings below.
    if (record.Change_LogOverWrite() && upload.send(QStringLiteral("XW,W,") + QString::number(record.LogOverWrite())))
        record.setChange_LogOverWrite(false);

    // A level list: refused when a value does not fit, else sent; True when accepted.
    const auto levels = [&](const char *command, float (clsInstrument::*level)(int16_t) const, bool preWrite) {
        const std::optional<QString> list = LevelList(record, level, preWrite, why);
        if (!list) {
            upload.refuse(QLatin1String(command), why);
            return false;
        }
        return upload.send(QLatin1String(command) + *list);
    };
    if (AnyChannel(record, &clsInstrument::Change_Alarm)) {
        // Set warnings go to 0 before the alarms are written, so the instrument never holds a
        // warning above its alarm; the real warnings follow.
        int zeroCount = 0, unsetCount = 0;
        for (int16_t i = 0; i < 7; ++i) {
            zeroCount += record.Warning(i) == 0;
            unsetCount += record.Warning(i) == -101;
        }
        // The pre-write happens only when some warning is 0 and the warnings have changed. If
        // every warning is 0 or unset, the pre-write already holds the real values: for example,
        // one 0 and six -101 give 7, so the flags are cleared and the second write is skipped.
        if (zeroCount > 0 && AnyChannel(record, &clsInstrument::Change_Warn) &&
            levels("A1,W,", &clsInstrument::Warning, true)) {
            // Until the real warnings follow, the instrument holds 0 for every warning that is set.
            if (zeroCount + unsetCount == 7)
                ClearChannels(record, &clsInstrument::setChange_Warn);
            else
                WarningsLeftAtZero_ = true;
        }
        // The alarms are written even when no pre-write was needed. If the pre-write was refused,
        // Upload skips this write.
        if (levels("A2,W,", &clsInstrument::Alarm, false))
            ClearChannels(record, &clsInstrument::setChange_Alarm);
    }
    // Sends the real warnings, which also ends the state where the instrument holds zeros for
    // them.
    if (AnyChannel(record, &clsInstrument::Change_Warn) && levels("A1,W,", &clsInstrument::Warning, false)) {
        ClearChannels(record, &clsInstrument::setChange_Warn);
        WarningsLeftAtZero_ = false;
    }
    if (AnyChannel(record, &clsInstrument::Change_AutoCal) && levels("SA,W,", &clsInstrument::AutoCalib, false))
        ClearChannels(record, &clsInstrument::setChange_AutoCal);

    // The cast and format give four upper-case hex digits. For example, 60 becomes "003C" and -1
    // becomes "FFFF".
    if (record.Change_Interval() &&
        upload.send(QStringLiteral("XP,W,") +
                    QStringLiteral("%1").arg(uint16_t(record.Intervals()), 4, 16, QChar(u'0')).toUpper()))
        record.setChange_Interval(false);

    const auto digit = [&](bool changed, const char *command, int16_t value, void (clsInstrument::*setChanged)(bool)) {
        if (!changed)
            return;
        // A value outside 0 to 9 is logged and refused, and nothing is sent.
        if (const std::optional<QString> d = Digit(value); !d)
            upload.refuse(QLatin1String(command), QStringLiteral("%1 is not a single digit").arg(value));
        else if (upload.send(QLatin1String(command) + *d))
            (record.*setChanged)(false);
    };
    digit(record.Change_MeasType(), "UG,W,", record.MeasType(), &clsInstrument::setChange_MeasType);
    digit(record.Change_HCType(), "LP,W,", record.HCType(), &clsInstrument::setChange_HCType);
    digit(record.Change_DispMode(), "XI,W,", record.DispMode(), &clsInstrument::setChange_DispMode);

    // Milliseconds are cut to whole seconds and shown as HH:mm:ss. QTime wraps after 24 hours.
    if (upload.ok())
        AddLog(LoadMessage(5537, {DateTimeStampText(OleNow()), QTime(0, 0).addSecs(int(elapsed.elapsed() / 1000)).toString(
                                                 QStringLiteral("HH:mm:ss"))}));
    else
        AddLog(LoadMessage(5538, {DateTimeStampText(OleNow())}));
    return upload.ok() && upload.sent();
}

bool uclHvif::SetUG(clsInstrument *iObj, int16_t typ) {
    return SetSingle(iObj, typ, QStringLiteral("UG,W,"), &clsInstrument::setMeasType, &clsInstrument::setChange_MeasType);
}

bool uclHvif::SetLP(clsInstrument *iObj, int16_t typ) {
    return SetSingle(iObj, typ, QStringLiteral("LP,W,"), &clsInstrument::setHCType, &clsInstrument::setChange_HCType);
}

bool uclHvif::SetXI(clsInstrument *iObj, int16_t typ) {
    return SetSingle(iObj, typ, QStringLiteral("XI,W,"), &clsInstrument::setDispMode, &clsInstrument::setChange_DispMode);
}

// The value is checked before the operation opens, so a value that is not a digit sends nothing
// and leaves the record unchanged.
bool uclHvif::SetSingle(clsInstrument *iObj, int16_t typ, const QString &command, void (clsInstrument::*set)(int16_t),
                        void (clsInstrument::*setChanged)(bool)) {
    if (!iObj)
        return false;
    const std::optional<QString> digit = Digit(typ);
    if (!digit) {
        AddLog(QStringLiteral("<<< %1 not sent: %2 is not a single digit >>>").arg(command).arg(typ));
        return false;
    }
    Operation operation(*this, command);
    if (operation.refused())
        return false;
    Instrument_ = iObj;
    // The record keeps the new value whether or not the instrument takes it.
    (iObj->*set)(typ);
    if (!operation.exchange(StatusAwaitAck, command + *digit))
        return false;
    (iObj->*setChanged)(false);
    return true;
}

// The six parameters are joined and sent unchecked. The record's change flags are not touched.
bool uclHvif::SetC1(clsInstrument *iObj, const QString &p1, const QString &p2, const QString &p3, const QString &p4,
                    const QString &p5, const QString &p6) {
    if (!iObj)
        return false;
    Operation operation(*this, QStringLiteral("SetC1"));
    if (operation.refused())
        return false;
    Instrument_ = iObj;
    return operation.exchange(StatusAwaitAck, QStringLiteral("C1,W,") + QStringList{p1, p2, p3, p4, p5, p6}.join(u','));
}

bool uclHvif::ExecCompensation(const QString &cmd, const QString &subcmd) {
    Operation operation(*this, QStringLiteral("ExecCompensation"));
    if (operation.refused())
        return false;
    // Forwards the record's message text as InstMessage and clears it, so the same text is not
    // emitted twice.
    const auto forwardProgress = [this] {
        if (Instrument_ && !Instrument_->MessageString().isEmpty()) {
            emit InstMessage(Instrument_->MessageString());
            Instrument_->setMessageString(QString());
        }
    };
    // The request is "cmd,subcmd," with a trailing comma. On acceptance the result is OperationOk_
    // rather than a plain true. On failure OperationOk_ is set to false and the failure is logged.
    if (operation.exchange(StatusAwaitAck, cmd + u',' + subcmd + u',', forwardProgress))
        return OperationOk_;
    AddLog(cmd + QStringLiteral(" Fail ") + DateTimeStampText(OleNow()));
    OperationOk_ = false;
    return false;
}
