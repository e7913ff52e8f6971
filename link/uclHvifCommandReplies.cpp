// Reply handlers of the instrument's commands: zero and span calibration, acknowledgement
// answers, the logger-clear poll, compensation coefficients, the latest calibration and the
// current readings.
#include "core/Numbers.h"
#include "core/OleDate.h"
#include "core/Readings.h"
#include "instrument/clsInstrument.h"
#include "link/ReplyFields.h"
#include "link/uclHvif.h"

using namespace replyfields;

namespace {

// A compensation term with two texts: square (field 0) and temperature (field 1).
struct TermMember {
    // The two-letter command. ReadAndExecute turns it into the ",R" and ",E" reply keys that share
    // one handler.
    const char *command;
    void (clsInstrument::*set)(bool, const QString &);
};

// Each entry gets its own two-field handler in the loop near the end of FillCommandReplyHandlers.
// CA and CC are handled separately because their replies carry four fields.
const TermMember kTerms[] = {
    {"CD", &clsInstrument::setCD}, {"CL", &clsInstrument::setCL}, {"CF", &clsInstrument::setCF},
    {"CM", &clsInstrument::setCM}, {"CV", &clsInstrument::setCV}, {"CW", &clsInstrument::setCW},
    {"CY", &clsInstrument::setCY}, {"CX", &clsInstrument::setCX},
};

// For example, "CD" gives "CD,R" and "CD,E".
QStringList ReadAndExecute(const char *command) {
    return {QLatin1String(command) + QStringLiteral(",R"), QLatin1String(command) + QStringLiteral(",E")};
}

// A reading of a latest-calibration field: -101 when it holds "*" or is not a number.
float CalibrationReading(const QString &text) {
    // Any text containing '*' gives -101 without being parsed.
    if (text.contains(u'*') || !IsNumeric(text))
        return -101;
    return SingleOf(text);
}

}  // namespace

// Registers one handler per reply key. Each handler returns whether the reply was accepted, and
// some also store results that Calibrate, BodyDataClear and readers of Target() use.
void uclHvif::FillCommandReplyHandlers() {
    setReplyHandler({QStringLiteral("SZ,R"), QStringLiteral("S1,R")}, [this](const Reply &reply) {
        if (reply.FieldCount() == 7)
            return true;
        AddLog(QStringLiteral("<<< Format error >>>"));
        return false;
    });
    // A 7-character result is what ZeroStatus reads one character per index, where a '0' at an
    // index makes it return true.
    setReplyHandler({QStringLiteral("SZ,C")}, [this](const Reply &reply) {
        const QString result = reply.Field(0).trimmed();
        if (result.size() == 7) {
            ZeroResult_ = result;
            return true;
        }
        // An empty ZeroResult_ keeps Calibrate polling, because it stops only at a 7-character
        // result. Returning true lets that poll loop go on.
        if (reply.Answer == QChar(SUB)) {  // still busy
            ZeroResult_.clear();
            return true;
        }
        AddLog(QStringLiteral("<<< Response error >>>"));
        return false;
    });
    setReplyHandler({QStringLiteral("S1,E")}, [](const Reply &reply) { return reply.Field(0).trimmed().size() == 7; });
    // Unlike the zero poll, every span poll reply is accepted. A result that is not 7 characters
    // long empties SpanResult_, so Calibrate keeps polling until NextPoll stops it.
    setReplyHandler({QStringLiteral("S1,C"), QStringLiteral("S2,C")}, [this](const Reply &reply) {
        const QString result = reply.Field(0).trimmed();
        SpanResult_ = result.size() == 7 ? result : QString();
        return true;
    });

    // These commands are accepted only when the answer is ACK; any other answer fails the
    // exchange.
    setReplyHandler({QStringLiteral("SZ,E"), QStringLiteral("S2,E"), QStringLiteral("XC,E"), QStringLiteral("RO,W"),
                     QStringLiteral("UX,E"), QStringLiteral("DW,E"), QStringLiteral("CG,E")},
                    [this](const Reply &reply) {
                        if (reply.Answer == QChar(ACK))
                            return true;
                        AddLog(QStringLiteral("<<< Response error >>>"));
                        return false;
                    });
    setReplyHandler({QStringLiteral("XC,C")}, [this](const Reply &reply) {
        // A non-ACK answer is still a good poll reply. BodyDataClear keeps polling until this flag
        // is true or NextPoll gives up.
        ClearAcknowledged_ = reply.Answer == QChar(ACK);
        return true;
    });

    // Compensation texts are stored exactly as received; a wrong field count stores nothing.
    const auto counted = [this](const Reply &reply, int count) {
        if (reply.FieldCount() == count)
            return true;
        AddLog(QStringLiteral("<<< Response error >>>"));
        return false;
    };
    setReplyHandler({QStringLiteral("C1,R"), QStringLiteral("C1,W")}, [this, counted](const Reply &reply) {
        if (!counted(reply, 6))
            return false;
        clsInstrument &record = Target();
        // Fields pair up by sensor: k = 0 and 1 go to LEL, 2 and 3 to VOL, 4 and 5 to CO2. Even k
        // passes false and odd k passes true.
        const char *sensors[] = {"LEL", "VOL", "CO2"};
        for (int k = 0; k < 6; ++k)
            record.setCompensationCoefficient(k % 2 == 1, QLatin1String(sensors[k / 2]), reply.Field(k));
        return true;
    });
    // Builds a handler for a four-text term. Fields 0 to 3 go to the flag pairs (true,true),
    // (true,false), (false,true) and (false,false).
    const auto fourTerms = [this, counted](void (clsInstrument::*set)(bool, bool, const QString &)) {
        return [this, counted, set](const Reply &reply) {
            if (!counted(reply, 4))
                return false;
            clsInstrument &record = Target();
            (record.*set)(true, true, reply.Field(0));
            (record.*set)(true, false, reply.Field(1));
            (record.*set)(false, true, reply.Field(2));
            (record.*set)(false, false, reply.Field(3));
            return true;
        };
    };
    setReplyHandler(ReadAndExecute("CA"), fourTerms(&clsInstrument::setCA));
    setReplyHandler(ReadAndExecute("CC"), fourTerms(&clsInstrument::setCC));
    for (const TermMember &m : kTerms) {
        // m is captured by value, so each handler keeps its own command's setter after the loop
        // ends.
        setReplyHandler(ReadAndExecute(m.command), [this, counted, m](const Reply &reply) {
            if (!counted(reply, 2))
                return false;
            clsInstrument &record = Target();
            (record.*m.set)(true, reply.Field(0));
            (record.*m.set)(false, reply.Field(1));
            return true;
        });
    }

    setReplyHandler({QStringLiteral("SO,R")}, [this](const Reply &reply) {
        // Unlike the other handlers, this one fails on a wrong field count without logging.
        if (reply.FieldCount() != 7)
            return false;
        clsInstrument &record = Target();
        const int16_t type = record.MeasType();
        // Reply fields 0 to 4 map to these channels. For example, with MeasType 4 they map to 0,
        // 2, 4, 3, 1; with any type other than 1 or 4 they map to 0, 2, 6, 5, 1.
        const int16_t channels[5] = {0, 2, int16_t(type == 1 || type == 4 ? 4 : 6), int16_t(type == 1 || type == 4 ? 3 : 5),
                                     1};
        for (int k = 0; k < 5; ++k) {
            const QString f = reply.Field(k);
            // A field whose length is not 22 leaves that channel's stored calibration untouched.
            if (f.size() != 22)
                continue;
            const int16_t ch = channels[k];
            const auto numeric = [&f](int from) { return IsNumeric(f.mid(from, 2)); };
            const auto value = [&f](int from) { return int(ToInteger(Number(f.mid(from, 2)))); };
            // Characters 0 to 5 hold year, month and day as two digits each. A year of "07"
            // becomes 2007.
            if (numeric(0) && numeric(2) && numeric(4))
                record.setCalibDate(ch, DateSerial(2000 + value(0), value(2), value(4)));
            // The time is added to whatever date the channel already holds. If the date digits
            // were not numeric, that is the channel's earlier date.
            if (numeric(6) && numeric(8) && numeric(10))
                record.setCalibDate(ch, record.CalibDate(ch) + TimeSerial(value(6), value(8), value(10)));
            // Characters 12 to 16 hold the reading before calibration, and 17 to 21 the reading
            // after.
            record.setCalibBefore(ch, CalibrationReading(f.mid(12, 5)));
            record.setCalibAfter(ch, CalibrationReading(f.mid(17, 5)));
        }
        // The last field read decides: the reply counts as accepted when field 4 was whole.
        return reply.Field(4).size() == 22;
    });

    setReplyHandler({QStringLiteral("DN,R")}, [this](const Reply &reply) {
        if (reply.FieldCount() != 7) {
            AddLog(QStringLiteral("<<< Format error >>>"));
            return false;
        }
        clsInstrument &record = Target();
        for (int16_t i = 0; i < 7; ++i) {
            const QString f = reply.Field(i);
            // A field that is neither numeric, "*****" nor " FAIL" keeps the channel's previous
            // limit value, and the signal below still sends it.
            if (IsNumeric(f))
                record.setLimitValue(i, SingleOf(f));
            else if (f == QLatin1String("*****"))
                record.setLimitValue(i, StatusNoData);
            else if (f == QLatin1String(" FAIL"))
                record.setLimitValue(i, StatusFailSen);
        }
        // Emitted with all seven values after every reply that has seven fields.
        emit Densty(record.LimitValue(0), record.LimitValue(1), record.LimitValue(2), record.LimitValue(3),
                    record.LimitValue(4), record.LimitValue(5), record.LimitValue(6));
        return true;
    });
}
