/*
 * Parses the blocks of alarm-event and trouble-event downloads into one record and stores the
 * parsed event in the log database. Each parser runs in two passes: with TestFlag true it only
 * checks its fields, and with TestFlag false it also writes them into the header, the gas table or
 * the first event entry. parseEvent sets eventParsed_, which Update needs before it touches the
 * database. Update then finds or creates the identity's Log_Head row and adds the event to the
 * kind's table unless that gas and time are already stored. The Kind given at construction fixes
 * the table, the names, the gas digit range and the trouble-only behaviour.
 */
#include "logs/GasEventRecord.h"

#include "core/LogDatabase.h"
#include "core/Numbers.h"
#include "core/Readings.h"
#include "core/TextHelpers.h"
#include "core/VbError.h"
#include "instrument/clsInstrument.h"
#include "platform/Database.h"

// The alarm record holds its decimals as Single, the trouble record as Integer.
GasEventRecord::GasEventRecord(Kind kind) : EventLogRecord(!kind.troubleRecord), kind_(std::move(kind)) {
    // ClearDatas runs in the constructor so every entry starts reset in the way its kind expects.
    ClearDatas();
}

void GasEventRecord::ClearDatas() {
    clearHeader();
    setSeqNo(0);
    dataCount_ = 0;
    eventParsed_ = false;
    OleDate now = OleNow();
    for (EventEntry &entry : events_) {
        entry.SeqNo = 0;
        entry.Events = 0;
        entry.NowEvent = 0;
        entry.NowCalib = 0;
        // Trouble records give each entry the present time as its date, while alarm records reset
        // the gas number instead; the other field keeps its value.
        if (kind_.troubleRecord)
            entry.Dates = now;
        else
            entry.GasNo = 0;
    }
}

// parseSerialBlock stores the downloaded count through ToLong without the 120 limit of
// setDataCount, and this getter narrows it with ToInteger.
int16_t GasEventRecord::DataCount() const { return ToInteger(dataCount_); }
// Example: 150 stores 120 and 37 stores 37; negative values are kept as given.
void GasEventRecord::setDataCount(int16_t vData) { dataCount_ = vData < 120 ? vData : 120; }

namespace {
// Only the success of ParseInstrumentNumber matters; the parsed value is thrown away.
bool isNumeric(const QString &text) {
    double ignored = 0;
    return ParseInstrumentNumber(text, ignored);
}
}  // namespace

// The serial number is chars 4-15 and the event count chars 17-20 (0-based). In the store pass the
// serial is written before the count is checked, so a bad count still leaves the new serial.
bool GasEventRecord::parseSerialBlock(const QString &vData, bool TestFlag) {
    if (!TestFlag)
        serialNo_ = BlankToStar(vData.mid(4, 12));
    double count = 0;
    if (!ParseInstrumentNumber(vData.mid(17, 4), count))
        return false;
    if (!TestFlag)
        dataCount_ = ToLong(count);
    return true;
}

bool GasEventRecord::parseGasTable(const QString &vData, bool TestFlag) {
    // 56 covers four 13-character columns after the 4-character prefix: column 3 starts at 43 and
    // ends at 55.
    if (vData.size() < 56)
        return false;
    bool result = true;
    for (int16_t g = 0; g < 4; ++g) {
        // Each column is 3 name, 5 full-scale and 5 step characters; for g 1 these are chars
        // 17-19, 20-24 and 25-29.
        int start = 4 + 13 * g;
        QString name = vData.mid(start, 3);
        QString full = vData.mid(start + 3, 5);
        QString step = vData.mid(start + 8, 5);
        EventGasInfo &gas = gas_[g];
        // A blanked name disables the column in the store pass and does not count as a failure.
        if (name == QLatin1String("***") || name == QLatin1String("   ")) {
            if (!TestFlag)
                gas.Enable = false;
            continue;
        }
        // A bad number fails the whole line, but the other columns are still checked and, in the
        // store pass, written; the bad column keeps its old values.
        if (!isNumeric(full) || !isNumeric(step)) {
            result = false;
            continue;
        }
        if (TestFlag)
            continue;
        // The instrument is needed only in the store pass, so the test pass works without one.
        clsInstrument &instrument = requireInstrument();
        int16_t measType = instrument.MeasType();
        int16_t channel = LogColumnChannel(measType, g);
        gas.Enable = true;
        gas.Name = name;
        gas.Full = ParseReading(full);
        gas.Desit = ParseReading(step);
        // The decimal count comes from the step text, not from the full-scale text.
        gas.Point = DecimalPlaces(step);
        gas.Unit = LogColumnUnit(measType, g);
        // Warning and alarm limits come from the instrument's channel for this column, not from
        // the line.
        gas.Warn = instrument.Warning(channel);
        gas.Alarm = instrument.Alarm(channel);
    }
    return result;
}

bool GasEventRecord::parseEventTime(const QString &vData, bool TestFlag) {
    bool result = true;
    int date[3];
    int time[3];
    // The date is read from char 4 and the time from char 10; the two-digit year is taken as 2000
    // plus its value.
    if (!ReadNumberPairs(vData, 4, 3, date))
        result = false;
    else if (!TestFlag)
        dates_ = DateSerial(2000 + date[0], date[1], date[2]);
    if (!ReadNumberPairs(vData, 10, 3, time))
        result = false;
    else if (!TestFlag)
        dates_ += TimeSerial(time[0], time[1], time[2]);
    // The log name and folder are derived from dates_ after both steps, even when one of them
    // failed.
    if (TestFlag)
        return result;
    names_ = LogName(kind_.namePrefix, dates_);
    folderID_ = LogFolderID(dates_);
    return result;
}

bool GasEventRecord::parseEvent(const QString &vData, bool TestFlag) {
    // The gas digit is the fourth character, the second of the block code; with a lastGasDigit of
    // 5, digits 1-5 map to GasNo 0-4, and a non-digit converts to 0 and fails.
    int digit = vData.mid(3, 1).toInt();
    if (digit < 1 || digit > kind_.lastGasDigit)
        return false;
    if (TestFlag)
        return true;
    // Only entry 0 is filled because a record holds a single event, which is why the count becomes
    // 1.
    EventEntry &entry = events_[0];
    entry.GasNo = int16_t(digit - 1);
    entry.Events = StatusDigitToCode(vData.mid(4, 2));
    entry.NowEvent = vData.mid(6, 1) == QLatin1String("1") ? 1 : 0;
    entry.NowCalib = vData.mid(7, 1) == QLatin1String("1") ? 1 : 0;
    dataCount_ = 1;
    eventParsed_ = true;
    return true;
}

QString GasEventRecord::eventGasName(int16_t gasNo) const {
    // In a trouble record gas 4 and above name the instrument body; this is checked before the
    // range test, so those numbers never index gas_.
    if (kind_.troubleRecord && gasNo >= 4)
        return QStringLiteral("Body");
    // Other records throw for a column outside gas_.
    if (gasNo < 0 || gasNo >= kGasEntries)
        throw VbError(VbError::SubscriptOutOfRange);
    const EventGasInfo &gas = gas_[gasNo];
    return GasTitle(gas.Name, gas.Unit, gas.Full);
}

void GasEventRecord::Update() {
    // Without a parsed event nothing is opened or written.
    if (!eventParsed_)
        return;
    // The instrument and the gas name are both resolved before the database is opened, so an error
    // in either leaves the database untouched.
    clsInstrument &instrument = requireInstrument();
    const EventEntry &event = events_[0];
    QString gasName = eventGasName(event.GasNo);

    Database db = OpenLogDatabase(true);
    Database::Transaction transaction(db);
    // A negative result means the identity has no head row of this kind yet.
    int32_t head = FindIdentityHead(db, userID_, stationID_, serialNo_, kind_.types);
    if (head < 0) {
        head = db.nextSeqNo(QStringLiteral("Log_Head"));
        // Placeholders is sized from values, so the eleven base columns and the thirteen per gas
        // column must stay in step with their values.
        QString columns = QStringLiteral("SeqNo,Names,Dates,UserID,StationID,SerialNo,Types,RomNum,Interval,FolderID,Dcount");
        QVariantList values{head,
                            kind_.headName,
                            OleDateToIso(instrument.SysDate()),
                            BlankToStar(userID_),
                            BlankToStar(stationID_),
                            BlankToStar(serialNo_),
                            kind_.types,
                            instrument.RomNumber(),
                            interval_,
                            QStringLiteral("-----"),
                            dataCount_};
        // Four gas columns make 11 + 4 × 13 = 63 columns and values.
        for (int g = 0; g < 4; ++g) {
            const EventGasInfo &gas = gas_[g];
            columns += QStringLiteral(",Gas%1Name,Gas%1Full,Gas%1Desit,Gas%1Enable,Gas%1Point,Gas%1Unit,Gas%1Max,"
                                      "Gas%1Avr,Gas%1Min,Gas%1MaxDate,Gas%1MinDate,Gas%1Warn,Gas%1Alarm")
                           .arg(g + 1);
            values << BlankIfEmpty(gas.Name) << SingleToDouble(gas.Full)
                   << SingleToDouble(gas.Desit) << gas.Enable << ToLong(gas.Point) << gas.Unit << SingleToDouble(gas.Max)
                   << SingleToDouble(gas.Avr) << SingleToDouble(gas.Min) << OleDateToIso(gas.MaxDate) << OleDateToIso(gas.MinDate)
                   << SingleToDouble(gas.Warn) << SingleToDouble(gas.Alarm);
        }
        db.exec(QStringLiteral("INSERT INTO Log_Head (%1) VALUES (%2)").arg(columns, Placeholders(values.size())),
                values);
    }
    // The event's stored date is dates_ from the time block, and the same text is used for the
    // duplicate check below.
    QString eventDate = OleDateToIso(dates_);
    auto stored = db.query(QStringLiteral("SELECT SeqNo FROM %1 WHERE RelNo = ? AND GasNo = ? AND Dates = ? LIMIT 1")
                               .arg(kind_.table),
                           {head, event.GasNo, eventDate});
    // Sending the same download again adds no second row for the same head, gas and time.
    if (stored.empty()) {
        db.exec(QStringLiteral("INSERT INTO %1 (SeqNo,RelNo,GasNo,GasName,Alarm_Type,Dates,NowEv,NowCl) "
                               "VALUES (?,?,?,?,?,?,?,?)")
                    .arg(kind_.table),
                {db.nextSeqNo(kind_.table), head, event.GasNo, gasName, event.Events, eventDate, event.NowEvent,
                 event.NowCalib});
    }
    // The rows added above become permanent only at this commit.
    transaction.commit();
}
