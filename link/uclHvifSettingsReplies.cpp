// Reply handlers of the instrument's identity, settings and gas channels. Read replies store
// into the link's record and clear the change flag of what they stored, so a freshly read
// record shows nothing as changed; write replies store nothing and only judge the echo.
#include "core/Numbers.h"
#include "core/OleDate.h"
#include "core/Readings.h"
#include "instrument/clsInstrument.h"
#include "link/ReplyFields.h"
#include "link/uclHvif.h"

#include <QDate>
#include <QTime>
#include <stdexcept>

using namespace replyfields;

namespace {

// Identity texts: their getter, setter and change flag.
struct IdentityMember {
    // Two-letter command. Head() turns it into the "XZ,R" or "XZ,W" key that ParseReply matches
    // against frame characters 5 to 8.
    const char *head;
    QString (clsInstrument::*get)() const;
    void (clsInstrument::*set)(const QString &);
    void (clsInstrument::*setChanged)(bool);
};

// Each entry gets one read handler and one write handler in FillSettingsReplyHandlers.
const IdentityMember kIdentities[] = {
    {"XZ", &clsInstrument::UserID, &clsInstrument::setUserID, &clsInstrument::setChange_UserID},
    {"XS", &clsInstrument::StationID, &clsInstrument::setStationID, &clsInstrument::setChange_StationID},
    {"IN", &clsInstrument::SerialNo, &clsInstrument::setSerialNo, &clsInstrument::setChange_SerialNo},
    {"HN", &clsInstrument::DummySerial, &clsInstrument::setDummySerial, &clsInstrument::setChange_DummySerial},
};

// Integer settings: their getter, setter, change flag and whether the wire carries them in
// hexadecimal.
struct IntegerMember {
    const char *head;
    int16_t (clsInstrument::*get)() const;
    void (clsInstrument::*set)(int16_t);
    void (clsInstrument::*setChanged)(bool);
    // When set, the read and write handlers parse the field with IsHexNumeric and HexValue instead
    // of as a decimal number.
    bool hex;
};

// XP and HF travel in hexadecimal. SetInstrument writes XP as four upper-case hex digits to match.
const IntegerMember kIntegers[] = {
    {"XW", &clsInstrument::LogOverWrite, &clsInstrument::setLogOverWrite, &clsInstrument::setChange_LogOverWrite, false},
    {"LP", &clsInstrument::HCType, &clsInstrument::setHCType, &clsInstrument::setChange_HCType, false},
    {"XI", &clsInstrument::DispMode, &clsInstrument::setDispMode, &clsInstrument::setChange_DispMode, false},
    {"XP", &clsInstrument::Intervals, &clsInstrument::setIntervals, &clsInstrument::setChange_Interval, true},
    {"HF", &clsInstrument::FlowAdjust, &clsInstrument::setFlowAdjust, &clsInstrument::setChange_FlowAdjust, true},
};

// Per-channel levels: warning, alarm and span-gas values.
struct LevelMember {
    const char *head;
    void (clsInstrument::*set)(int16_t, float);
    void (clsInstrument::*setChanged)(int16_t, bool);
};

// Each entry stores seven channel values through the setter and clears each channel's change flag.
const LevelMember kLevels[] = {
    {"A1", &clsInstrument::setWarning, &clsInstrument::setChange_Warn},
    {"A2", &clsInstrument::setAlarm, &clsInstrument::setChange_Alarm},
    {"SA", &clsInstrument::setAutoCalib, &clsInstrument::setChange_AutoCal},
};

// "*****" stands for a channel without gas and is accepted next to numeric values.
bool IsLevel(const QString &field) { return field == QLatin1String("*****") || IsNumeric(field); }

// The command text of a request frame: what BuildFrame put between "0001" and ETX.
QString RequestText(const QString &frame) { return frame.mid(5, frame.size() - 9); }

// For example, Head("XP", 'R') gives "XP,R".
QString Head(const char *command, char form) { return QLatin1String(command) + u',' + QLatin1Char(form); }

// Two digits of a clock field, or -1.
int TwoDigits(const QString &text, int from) {
    // The mid() call returns fewer than two characters near the end of the text, and that case
    // also gives -1.
    const QString digits = text.mid(from, 2);
    if (digits.size() != 2 || !digits.at(0).isDigit() || !digits.at(1).isDigit())
        return -1;
    return digits.toInt();
}

}  // namespace

// The runtime_error thrown here is raised inside ParseReply's try block. It is caught there,
// logged as a response error, and the reply is refused.
clsInstrument &uclHvif::Target() const {
    if (!Instrument_)
        throw std::runtime_error("no instrument record to fill");
    return *Instrument_;
}

// Builds one handler per head. Each handler returns true when the reply is accepted. Read handlers
// store into Target(), and write handlers only compare the echo.
void uclHvif::FillSettingsReplyHandlers() {
    for (const IdentityMember &m : kIdentities) {
        // The instrument pads an identity with blanks to its width: an answer without its field
        // holds no identity, blank or other.
        setReplyHandler({Head(m.head, 'R')}, [this, m](const Reply &reply) {
            if (reply.FieldCount() == 0)
                return false;
            clsInstrument &record = Target();
            (record.*m.set)(reply.Field(0).trimmed());
            (record.*m.setChanged)(false);
            return true;
        });
        // Both sides are trimmed before comparing, because SetInstrument pads the identity to its
        // wire width with Fixed.
        setReplyHandler({Head(m.head, 'W')}, [this, m](const Reply &reply) {
            return (Target().*m.get)().trimmed() == reply.Field(0).trimmed();
        });
    }

    for (const IntegerMember &m : kIntegers) {
        // The field is checked before anything is stored, so a malformed reply leaves both the
        // value and its change flag untouched. For example, an XP read of "003C" stores 60.
        setReplyHandler({Head(m.head, 'R')}, [this, m](const Reply &reply) {
            const QString field = reply.Field(0);
            if (m.hex ? !IsHexNumeric(field) : !IsNumeric(field))
                return false;
            clsInstrument &record = Target();
            (record.*m.set)(m.hex ? HexValue(field) : ToInteger(Number(field)));
            (record.*m.setChanged)(false);
            return true;
        });
        setReplyHandler({Head(m.head, 'W')}, [this, m](const Reply &reply) {
            const QString field = reply.Field(0);
            if (m.hex ? !IsHexNumeric(field) : !IsNumeric(field))
                return false;
            // Compares the echoed value with what the record holds now, which is the value
            // SetInstrument just sent.
            return (m.hex ? HexValue(field) : ToInteger(Number(field))) == (Target().*m.get)();
        });
    }

    // Unlike the other integer reads, this one stores without checking the field first.
    setReplyHandler({QStringLiteral("UG,R")}, [this](const Reply &reply) {
        clsInstrument &record = Target();
        record.setMeasType(ToInteger(Number(reply.Field(0).trimmed())));
        record.setChange_MeasType(false);
        return true;
    });
    setReplyHandler({QStringLiteral("UG,W")}, [this](const Reply &reply) {
        return QString::number(Target().MeasType()) == reply.Field(0).trimmed();
    });

    // The ROM number and SUM reads set no change flag. The SUM is kept as the hex text it was read
    // as.
    setReplyHandler({QStringLiteral("VP,R")}, [this](const Reply &reply) {
        if (!IsNumeric(reply.Field(0)))
            return false;
        Target().setRomNumber(ToLong(Number(reply.Field(0))));
        return true;
    });
    setReplyHandler({QStringLiteral("VS,R")}, [this](const Reply &reply) {
        if (!IsHexNumeric(reply.Field(0)))
            return false;
        Target().setSUM(reply.Field(0));
        return true;
    });

    for (const LevelMember &m : kLevels) {
        setReplyHandler({Head(m.head, 'R')}, [this, m](const Reply &reply) {
            // Channels whose field is not a level are skipped but still make the reply fail. The
            // valid channels before and after them are stored anyway.
            if (reply.FieldCount() != 7)
                return false;
            clsInstrument &record = Target();
            bool result = true;
            for (int16_t i = 0; i < 7; ++i) {
                const QString field = reply.Field(i);
                if (!IsLevel(field)) {
                    result = false;
                    continue;
                }
                (record.*m.set)(i, ParseReading(field));
                (record.*m.setChanged)(i, false);
            }
            return result;
        });
        // The echo of a level write carries the values written ("*****" for a channel without
        // gas), so an echo of other levels, such as a late one of an earlier write of the same
        // list, does not pass for it.
        setReplyHandler({Head(m.head, 'W')}, [this](const Reply &reply) {
            // RequestText gives "A1,W,v0,...,v6", and mid(5) drops the "A1,W," prefix, leaving the
            // seven written values.
            const QStringList written = RequestText(LastFrame_).mid(5).split(u',');
            if (reply.FieldCount() != 7 || written.size() != 7)
                return false;
            for (int i = 0; i < 7; ++i) {
                const QString &echo = reply.Fields.at(i);
                // A "*****" echo is not compared, whatever was written for that channel.
                if (echo == QLatin1String("*****"))
                    continue;
                // The values are compared as numbers through Number, not as text.
                if (!IsNumeric(echo) || !IsNumeric(written.at(i)) || Number(echo) != Number(written.at(i)))
                    return false;
            }
            return true;
        });
    }

    // Each field is 18 characters: name (4), full scale (5), step (5) and unit (4), the layout
    // GasDefinitions builds.
    setReplyHandler({QStringLiteral("GJ,R")}, [this](const Reply &reply) {
        if (reply.FieldCount() != 7) {
            AddLog(QStringLiteral("<<< Format error >>>"));
            return false;
        }
        clsInstrument &record = Target();
        bool result = false;
        for (int16_t i = 0; i < 7; ++i) {
            const QString f = reply.Field(i);
            // Because result is overwritten on every pass, a short field only leaves the reply
            // failed when it belongs to the last channel.
            if (f.size() != 18) {
                // Only channel 6 decides the result; the others are noted for the caller.
                record.setFailLine(record.FailLine() + QStringLiteral("\r\nGJ,R channel %1: %2").arg(i).arg(f));
                result = false;
                continue;
            }
            // Any '*' in the field marks the channel as disabled. GasDefinitions writes a disabled
            // channel as 18 asterisks.
            if (f.contains(u'*')) {
                record.setGasName(i, QString());
                record.setGasEnabled(i, false);
                // -101 is the value SetInstrument counts as an unset level.
                record.setGasFullScale(i, -101);
                record.setGasDesit(i, 0);
                record.setGasPoint(i, -101);
                record.setGasUnit(i, QString());
            } else {
                record.setGasName(i, f.mid(0, 4).trimmed());
                record.setGasEnabled(i, true);
                record.setGasFullScale(i, SingleOf(f.mid(4, 5)));
                record.setGasDesit(i, SingleOf(f.mid(9, 5)));
                // The number of decimal places comes from the step field and is used as the
                // channel's point.
                record.setGasPoint(i, DecimalPlaces(f.mid(9, 5)));
                record.setGasUnit(i, f.mid(14, 4).trimmed());
            }
            record.setChange_GasEnable(i, false);
            result = true;
        }
        return result;
    });

    // Echoes that must repeat the request exactly: the gas definitions and the clock.
    setReplyHandler({QStringLiteral("GJ,W"), QStringLiteral("HC,W")}, [this](const Reply &reply) {
        // The whole reply must equal the request last sent, checksum and terminator included. Any
        // CR in the reply has already become ',' in reply.Frame.
        if (reply.Frame == LastFrame_)
            return true;
        AddLog(QStringLiteral("<<< Response error >>>"));
        return false;
    });

    setReplyHandler({QStringLiteral("HC,R")}, [this](const Reply &reply) {
        const QString f = reply.Field(0);
        // The clock field is two digits each of year, month, day, hour, minute and second.
        if (f.size() != 12)
            return false;
        const QDate date(2000 + TwoDigits(f, 0), TwoDigits(f, 2), TwoDigits(f, 4));
        const QTime time(TwoDigits(f, 6), TwoDigits(f, 8), TwoDigits(f, 10));
        // The year is tested on its own because a bad year gives 2000 + (-1) = 1999, which QDate
        // accepts. A bad month, day or time already makes the date or time invalid.
        if (TwoDigits(f, 0) < 0 || !date.isValid() || !time.isValid())
            return false;
        clsInstrument &record = Target();
        record.setSysDate(OleDateFromDateTime(QDateTime(date, time, Qt::UTC)));
        // Stores how far the instrument's clock is behind the computer's clock.
        record.setSysDateOffset(OleNow() - record.SysDate());
        return true;
    });

    setReplyHandler({QStringLiteral("HA,R")}, [this](const Reply &reply) {
        // Requires exactly 11 fields. A field that is not hex is skipped without failing the
        // reply.
        if (reply.FieldCount() != 11) {
            AddLog(QStringLiteral("<<< Response error >>>"));
            return false;
        }
        clsInstrument &record = Target();
        for (int16_t i = 0; i <= 10; ++i)
            if (IsHexNumeric(reply.Field(i)))
                record.setAnalogValue(i, HexValue(reply.Field(i)));
        return true;
    });
}
