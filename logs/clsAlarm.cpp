/*
 * Collects one alarm trend from the lines of a download, stores it and reads it back. The SetData
 * parsers fill the header, the gas table, the sample count and the samples. Samples are indexed by
 * sample number minus one, and lastSampleIndex_ only lets higher numbers in. Update writes the
 * header to Log_Head and then one Alarm_Data row per sample number, all in one transaction, and
 * only after a BD line was stored. ReLoad reads the head row whose number is in seqNo_, then its
 * Alarm_Data rows, back into the same fields that Update writes from.
 */
#include "logs/clsAlarm.h"

#include "core/LogDatabase.h"
#include "core/Numbers.h"
#include "core/SerialLogSink.h"
#include "core/TextHelpers.h"
#include "instrument/clsInstrument.h"
#include "logs/TrendStore.h"

#include <QFileInfo>
#include <algorithm>

clsAlarm::clsAlarm() { ClearDatas(); }

void clsAlarm::ClearDatas() {
    key_.clear();
    seqNo_ = 0;
    dataCount_ = 0;
    lastSampleIndex_ = -1;
    error_ = false;
    headerReceived_ = false;
    header_.Names.clear();
    // UserID, StationID and SerialNo all get the same BlankToStar form of one blank.
    header_.UserID = header_.StationID = header_.SerialNo = BlankToStar(QStringLiteral(" "));
    header_.FolderID.clear();
    header_.Interval = 0;
    spare_ = 0;
    for (LogGasInfo &gas : gases_)
        gas.reset();
    for (AlarmSample &sample : samples_) {
        sample.SeqNo = 0;
        std::fill(sample.Value.begin(), sample.Value.begin() + kGases, 0.0f);
        sample.Filled = false;
    }
}

// Code 7 is handled here and never reaches the header. Every other code is passed to
// LogHeader::field.
QVariant clsAlarm::GasBaseInfo(int32_t Types) const { return Types == 7 ? QVariant(spare_) : header_.field(Types); }

// A code 7 value that is not a number falls through to the header's setField.
void clsAlarm::setGasBaseInfo(int32_t Types, const QVariant &value) {
    double number = 0;
    if (Types == 7 && VariantNumber(value, number))
        spare_ = ToInteger(number);
    else
        header_.setField(Types, value);
}

QVariant clsAlarm::GasListInfo(int16_t GasNo, int32_t Types) const {
    if (GasNo < 0 || GasNo >= kGases)
        return VariantEmpty();
    // GasNo 4 is refused here, although Value still reads entry 4 of a sample.
    return gases_[GasNo].field(Types, true);
}

OleDate clsAlarm::DateTimes(int16_t Index) const {
    return Index >= 0 && Index < kMaxSampleNumber ? samples_[Index].DateTimes : kZeroDate;
}

float clsAlarm::Value(int16_t GasNo, int16_t Index) const {
    if (Index < 0 || Index >= kMaxSampleNumber || GasNo < 0 || GasNo >= kGasEntries)
        return 0;
    return samples_[Index].Value[GasNo];
}

bool clsAlarm::SetDataBD(const QString &vData, bool TestFlag) {
    bool valid = header_.parseLine(vData, TestFlag, QStringLiteral("al"));
    if (!TestFlag && valid)
        headerReceived_ = true;
    return valid;
}

bool clsAlarm::SetDataBC(const QString &vData, bool TestFlag) {
    return ParseGasTable(vData, TestFlag, gases_, instrument_, true);
}

bool clsAlarm::SetDataBB(const QString &vData, bool TestFlag) {
    if (!TestFlag)
        header_.SerialNo = BlankToStar(Field(vData, 5, 12));
    int16_t count = 0;
    if (!FieldInteger(vData, 18, 4, count))
        return false;
    // A count beyond the 720 samples a trend can hold would run past the record.
    if (!TestFlag)
        dataCount_ = std::min(count, kMaxSampleNumber);
    return true;
}

bool clsAlarm::SetDataB0(const QString &vData, bool TestFlag) {
    int16_t number = 0;
    if (!FieldInteger(vData, 27, 4, number))
        return false;
    // Numbers above 720 fail even in the test pass. Number 0 or below always passes this test and
    // is caught as a duplicate, because lastSampleIndex_ is never below -1, so the index used
    // below is never negative.
    if (number - 1 >= kMaxSampleNumber)
        return false;
    if (TestFlag)
        return true;
    // Numbers must rise. A repeated or lower number is logged and accepted without changing any
    // sample.
    if (number - 1 <= lastSampleIndex_) {
        WriteSerialLogNote(QStringLiteral("<<< Duplicate data >>>") + vData);
        return true;
    }
    AlarmSample &sample = samples_[number - 1];
    // The time is the header time plus (number - 361) intervals. With Interval 10: number 1 gives
    // -3600 seconds, number 361 the header time and number 720 +3590 seconds.
    sample.DateTimes = AddSeconds(header_.Dates, ToLong(double(number - 361) * header_.Interval));
    for (int g = 0; g < kGases; ++g)
        sample.Value[g] = ParseReading(Field(vData, 5 + 5 * g, 5));
    sample.Filled = true;
    // DataCount follows the highest accepted number and may raise or lower the count the BB line
    // set.
    dataCount_ = number;
    lastSampleIndex_ = static_cast<int16_t>(number - 1);
    return true;
}

void clsAlarm::Update() {
    if (error_ || !headerReceived_)
        return;
    // A log already stored is skipped, with or without an instrument record; any other needs one.
    if (!instrument_ && TrendStoredInFile(header_, 2))
        return;
    const int32_t romNumber = InstrumentOf(instrument_).RomNumber();
    Database db = OpenLogDatabase(true);
    Database::Transaction transaction(db);
    // The test runs inside the transaction that holds the insert. Returning here skips the commit.
    if (TrendAlreadyStored(db, header_, 2))
        return;

    // The head goes in first because its SeqNo becomes the RelNo of every data row.
    const int32_t headSeq = InsertTrendHead(db, header_, 2, romNumber, dataCount_, gases_);

    // One row per sample number, so that row 361 of the trend is always the alarm point; a
    // number no sample line filled is stored as no data at its own time.
    int32_t dataSeq = db.nextSeqNo(QStringLiteral("Alarm_Data"));
    Database::Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO Alarm_Data (SeqNo, RelNo, Datetimes, Gas1Value, Gas2Value, Gas3Value, Gas4Value) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    // Every index from 0 to count - 1 gets a row whether it was filled or not. This keeps row
    // position equal to sample number.
    const int count = std::min<int>(dataCount_, kMaxSampleNumber);
    for (int i = 0; i < count; ++i) {
        const AlarmSample &sample = samples_[i];
        insert.bind(1, dataSeq++);
        insert.bind(2, headSeq);
        BindDate(insert, 3,
                 sample.Filled ? sample.DateTimes : AddSeconds(header_.Dates, int64_t(i + 1 - 361) * header_.Interval));
        for (int g = 0; g < kGases; ++g)
            insert.bind(4 + g, sample.Filled ? SingleToDouble(sample.Value[g]) : -101.0);
        insert.step();
    }
    transaction.commit();
}

bool clsAlarm::ReLoad() {
    if (!QFileInfo::exists(LogDatabasePath()))
        return false;
    Database db = OpenLogDatabase(false);
    auto heads = db.query(QStringLiteral("SELECT * FROM Log_Head WHERE SeqNo = ?"), {seqNo_});
    if (!heads.empty()) {
        ReadTrendHeader(heads.front(), header_);
        for (int g = 0; g < kGases; ++g)
            ReadTrendGas(heads.front(), g + 1, gases_[g], true);
    }
    auto rows = db.query(QStringLiteral("SELECT SeqNo, Datetimes, Gas1Value, Gas2Value, Gas3Value, Gas4Value "
                                        "FROM Alarm_Data WHERE RelNo = ? ORDER BY SeqNo"),
                         {seqNo_});
    // With no data rows, the samples and DataCount keep what they held.
    if (rows.empty())
        return !heads.empty();
    // At most kSamples rows are read. FittingRows reports any rows beyond that.
    dataCount_ = static_cast<int16_t>(FittingRows(rows.size(), kSamples, seqNo_, QStringLiteral("Alarm_Data")));
    for (int i = 0; i < dataCount_; ++i) {
        const QVariantList &values = rows[i].values();
        AlarmSample &sample = samples_[i];
        sample.SeqNo = values[0].toInt();
        sample.DateTimes = DateOrNow(values[1]);
        for (int g = 0; g < kGases; ++g)
            sample.Value[g] = !gases_[g].Enable || values[2 + g].isNull() ? -101.0f : values[2 + g].toFloat();
        // Every reloaded row counts as filled, including those Update stored for gaps.
        sample.Filled = true;
    }
    return !heads.empty();
}

// Codes 0, 1 and 14 of GasListInfo give the name, full scale and unit.
QString clsAlarm::gasColumnName(int16_t gasNo) const { return GasListInfo(gasNo, 0).toString(); }
float clsAlarm::gasColumnFullScale(int16_t gasNo) const { return GasListInfo(gasNo, 1).toFloat(); }
QString clsAlarm::gasColumnUnit(int16_t gasNo) const { return GasListInfo(gasNo, 14).toString(); }
