/*
 * Holds one interval trend while it is downloaded and when it is read back. Header lines (AD,
 * AE..AI, AC) fill header_ and gases_. Sample lines (A0) and event lines (A1..A5) append to
 * samples_ and events_, and their times come from the header start date plus the accepted-sample
 * count times the interval. Update writes the head, samples and events in one transaction, and
 * ReLoad reads them back by seqNo_. For viewing, walkOrder lazily builds time-sorted index lists,
 * and every change to samples or events drops that cache. The walk marks events Taken, so
 * FlagClear must run before a new pass of SerchValue calls.
 */
#include "logs/clsInterval.h"

#include "core/LogDatabase.h"
#include "core/Numbers.h"
#include "core/SerialLogSink.h"
#include "core/TextHelpers.h"
#include "core/VbError.h"
#include "instrument/clsInstrument.h"
#include "logs/TrendStore.h"

#include <QFileInfo>
#include <algorithm>

// Indexes into samples_ and events_ sorted by DateTimes; stable_sort keeps equal times in
// ascending index order, which SerchEvent's same-second rule relies on.
struct clsInterval::WalkOrder {
    std::vector<int16_t> samples;  // sample indexes in order of time, then index
    std::vector<int16_t> events;   // event indexes likewise
};

clsInterval::clsInterval() { ClearDatas(); }

// Returns the record to its empty state so the next download can fill it; the identity fields
// become the BlankToStar form of a blank.
void clsInterval::ClearDatas() {
    error_ = false;
    key_.clear();
    header_.Names.clear();
    seqNo_ = 0;
    samples_.clear();
    events_.clear();
    // With -1 the first sample line (number 1, so n = 0) passes parseSample's duplicate check.
    lastSampleIndex_ = -1;
    acceptedSamples_ = 0;
    headerReceived_ = false;
    header_.UserID = header_.StationID = header_.SerialNo = BlankToStar(QStringLiteral(" "));
    for (LogGasInfo &gas : gases_) {
        gas.reset();
        // After reset each gas gets the Unit text "-101", the same value this file uses for an
        // absent reading.
        gas.Unit = QStringLiteral("-101");
    }
    // The cleared arrays make any cached walk order stale.
    invalidateWalk();
}

// An unknown Types code gives an invalid QVariant from the header, which is reported as Null.
QVariant clsInterval::GasBaseInfo(int32_t Types) const {
    QVariant value = header_.field(Types);
    return value.isValid() ? value : VariantNull();
}

void clsInterval::setGasBaseInfo(int32_t Types, const QVariant &value) { header_.setField(Types, value); }

// An out-of-range GasNo gives Empty here rather than the VbError that checkGas raises for the
// sample and event accessors.
QVariant clsInterval::GasListInfo(int16_t GasNo, int32_t Types) const {
    if (GasNo < 0 || GasNo >= kGases)
        return VariantEmpty();
    return gases_[GasNo].field(Types, false);
}

namespace {
// Shared guard for the per-gas accessors: a GasNo outside 0..3 becomes VbError
// SubscriptOutOfRange, which the caller must handle.
void checkGas(int16_t GasNo) {
    if (GasNo < 0 || GasNo >= clsInterval::kGases)
        throw VbError(VbError::SubscriptOutOfRange);
}
}  // namespace

// Index is checked before GasNo, so a bad Index returns Empty even when GasNo is also out of
// range.
QVariant clsInterval::GasValue(int16_t GasNo, int16_t Index) const {
    if (Index < 0 || Index >= DataCount())
        return VariantEmpty();
    checkGas(GasNo);
    return samples_[Index].Value[GasNo];
}

QVariant clsInterval::GasEvent(int16_t GasNo, int16_t Index) const {
    if (Index < 0 || Index >= EventCount())
        return VariantEmpty();
    checkGas(GasNo);
    return events_[Index].Event[GasNo];
}

bool clsInterval::GasNowCalib(int16_t GasNo, int16_t Index) const {
    if (Index < 0 || Index >= DataCount())
        return false;
    checkGas(GasNo);
    return samples_[Index].NowCalib[GasNo];
}

void clsInterval::setGasNowCalib(int16_t GasNo, int16_t Index, bool value) {
    if (Index < 0 || Index >= DataCount())
        return;
    checkGas(GasNo);
    samples_[Index].NowCalib[GasNo] = value;
}

OleDate clsInterval::DateTimes(int16_t Index) const {
    return Index >= 0 && Index < DataCount() ? samples_[Index].DateTimes : kZeroDate;
}

OleDate clsInterval::EventDateTimes(int16_t Index) const {
    return Index >= 0 && Index < EventCount() ? events_[Index].DateTimes : kZeroDate;
}

// Only the store pass marks the header as received, so a test pass alone never lets Update store
// the log.
bool clsInterval::SetDataAD(const QString &vData, bool TestFlag) {
    bool valid = header_.parseLine(vData, TestFlag, QStringLiteral("iv"));
    if (!TestFlag && valid)
        headerReceived_ = true;
    return valid;
}

// Reads an average and an extreme (minimum for AF, maximum otherwise) with the extreme's date and
// time. Only the store pass writes, but both passes return the same validity.
bool clsInterval::SetDataAE(const QString &vData, bool TestFlag) {
    // AE gas 0, AF gas 1 (its minimum), AG gas 1, AH gas 2, AI gas 3; the others their maximum.
    const QString code = Field(vData, 3, 2);
    static const QString codes[] = {QStringLiteral("AE"), QStringLiteral("AF"), QStringLiteral("AG"),
                                    QStringLiteral("AH"), QStringLiteral("AI")};
    static const int16_t gasOf[] = {0, 1, 1, 2, 3};
    const auto found = std::find(std::begin(codes), std::end(codes), code);
    if (found == std::end(codes))
        return false;
    const auto which = found - std::begin(codes);
    LogGasInfo &gas = gases_[gasOf[which]];
    // Only AF fills the minimum; every other code writes the maximum of its gas.
    const bool minimum = which == 1;
    float &extreme = minimum ? gas.Min : gas.Max;
    OleDate &extremeDate = minimum ? gas.MinDate : gas.MaxDate;
    constexpr OleDate kNoDate = 2;  // 1900-01-01 00:00 for "******"
    static const QString stars = QStringLiteral("******");

    if (!TestFlag) {
        gas.Avr = ParseReading(Field(vData, 5, 5));
        extreme = ParseReading(Field(vData, 10, 5));
    }
    // A date that is neither numeric nor all stars fails the line, but the time is still read and,
    // in the store pass, added to the old extremeDate.
    OleDate date = 0, time = 0;
    bool dateOk = true;
    if (FieldDate(vData, 15, date)) {
        if (!TestFlag)
            extremeDate = date;
    } else if (Field(vData, 15, 6) == stars) {
        if (!TestFlag)
            extremeDate = kNoDate;
    } else {
        dateOk = false;
    }
    bool timeOk = true;
    // A starred time resets extremeDate to kNoDate even after a valid date. For example, a numeric
    // date with "******" as the time stores 2.
    if (FieldTime(vData, 21, time)) {
        if (!TestFlag)
            extremeDate += time;
    } else if (Field(vData, 21, 6) == stars) {
        if (!TestFlag)
            extremeDate = kNoDate;
    } else {
        timeOk = false;
    }
    // For the maximum lines of gases 0, 2 and 3 (AE, AH, AI), Min is set to -101 because only gas
    // 1 receives a minimum, from AF.
    if (!TestFlag && !minimum && gasOf[which] != 1)
        gas.Min = -101;
    // The line is valid only when both the date and the time are numeric or all stars.
    return dateOk && timeOk;
}

// Two-character string comparison picks A1 through A5 as events. Exceptions such as parseEvent's
// TypeMismatch or a full-capacity VbError reject the line instead of propagating.
bool clsInterval::SetDataA0(const QString &vData, bool TestFlag) {
    // Any failure while a sample or event line is handled makes the line rejected.
    try {
        const QString code = Field(vData, 3, 2);
        if (code == QStringLiteral("A0"))
            return parseSample(vData, TestFlag);
        if (code >= QStringLiteral("A1") && code <= QStringLiteral("A5"))
            return parseEvent(vData, TestFlag);
        return false;
    } catch (const std::exception &) {
        return false;
    }
}

// The sample number, read at 27 for 4 characters, is 1-based. Numbers of 10000 and above are
// rejected, and the test pass checks nothing else.
bool clsInterval::parseSample(const QString &line, bool testFlag) {
    int16_t number = 0;
    if (!FieldInteger(line, 27, 4, number))
        return false;
    const int n = number - 1;
    if (n >= 9999)
        return false;
    if (testFlag)
        return true;
    // A number not above the last accepted one is logged and accepted without being stored. For
    // example, after sample 5, a repeated 5 or a 3 is skipped.
    if (n <= lastSampleIndex_) {
        WriteSerialLogNote(QStringLiteral("<<< Duplicate data >>>") + line);
        return true;
    }
    ++acceptedSamples_;
    lastSampleIndex_ = static_cast<int16_t>(n);
    // The time counts accepted samples, not line numbers, so gaps in numbering do not shift it.
    // With Interval 60, the third accepted sample is the start date plus 180 s.
    const OleDate time = AddSeconds(header_.Dates, ToLong(double(acceptedSamples_) * header_.Interval));
    int16_t index = 0;
    // Each gas reads a 5-character field at 5, 10, 15 or 20. A reading below -101 is also recorded
    // as an event of that gas at the same time.
    for (int16_t g = 0; g < kGases; ++g) {
        const float value = ParseReading(Field(line, 5 + 5 * g, 5));
        index = AddValue(g, time, value);
        if (value < -101)
            AddEvents(g, time, ToLong(value), header_.Dates);
    }
    // Each gas used the same time, so index is their shared row. The one flag at position 26 sets
    // NowCalib for all four gases.
    samples_[index].NowCalib.fill(Field(line, 26, 1) == QStringLiteral("1"));
    return true;
}

bool clsInterval::parseEvent(const QString &line, bool testFlag) {
    double number = 0;
    // A non-numeric event number throws, and SetDataA0 turns that into a rejected line in both
    // passes.
    if (!FieldNumber(line, 9, 4, number))
        throw VbError(VbError::TypeMismatch);
    const int n = ToInteger(number) - 1;
    // Event numbers of 10000 and above are accepted but not stored, like every line in the test
    // pass.
    if (n >= 9999 || testFlag)
        return true;
    int16_t offset = 0;
    if (!FieldInteger(line, 23, 4, offset))
        offset = 0;
    // A positive event number is placed after the accepted samples plus the offset. For example, 4
    // samples at Interval 60 with offset 15 give the start plus 255 s. Number 0 uses the offset
    // alone.
    const int64_t seconds = n >= 0 ? int64_t(ToLong(double(acceptedSamples_) * header_.Interval)) + offset : offset;
    const OleDate time = AddSeconds(header_.Dates, seconds);
    const int16_t code = StatusDigitToCode(Field(line, 5, 2));
    // The fourth character is the digit of the A1..A5 code: 5 applies the event to all gases, and
    // 1..4 to gas digit-1.
    const int digit = line.at(3).digitValue();
    if (digit == 5) {
        for (int16_t g = 0; g < kGases; ++g)
            AddEvents(g, time, code, header_.Dates);
    } else {
        AddEvents(static_cast<int16_t>(digit - 1), time, code, header_.Dates);
    }
    return true;
}

// The gas table is parsed by the shared ParseGasTable into gases_, using instrument_.
bool clsInterval::SetDataAC(const QString &vData, bool TestFlag) {
    return ParseGasTable(vData, TestFlag, gases_, instrument_, false);
}

int16_t clsInterval::AddValue(int16_t GasNo, OleDate Dates, float Values) {
    checkGas(GasNo);
    // Returns the row for Dates, filling the GasNo slot. It reuses a row of exactly the same time,
    // or appends one, which throws once kSamples rows exist.
    int32_t index = -1;
    // Times mostly rise, so a time past the latest cannot be held yet.
    if (DataCount() > 0 && Dates <= latestSampleTime_) {
        for (int32_t i = DataCount() - 1; i >= 0; --i)
            if (samples_[i].DateTimes == Dates) {
                index = i;
                break;
            }
    }
    if (index < 0) {
        if (DataCount() >= kSamples)
            throw VbError(VbError::SubscriptOutOfRange);
        index = DataCount();
        // A new row starts with every gas at -101, so gases not yet given read as absent.
        samples_.emplace_back().Value.fill(-101);
        // latestSampleTime_ must stay the maximum of all rows, or a later duplicate time would be
        // appended instead of merged.
        latestSampleTime_ = index == 0 ? Dates : std::max(latestSampleTime_, Dates);
    }
    samples_[index].DateTimes = Dates;
    samples_[index].Value[GasNo] = Values;
    invalidateWalk();
    return static_cast<int16_t>(index);
}

int16_t clsInterval::AddEvents(int16_t GasNo, OleDate Dates, int32_t EventNo, OleDate BaseDate) {
    checkGas(GasNo);
    int32_t index = -1;
    // Reuses a row of the same time whose slot for this gas is still -101. An A5 event therefore
    // fills one row for all four gases, while a second event of the same gas and time gets a new
    // row.
    for (int32_t i = EventCount() - 1; i >= 0; --i)
        if (events_[i].DateTimes == Dates && events_[i].Event[GasNo] == -101) {
            index = i;
            break;
        }
    if (index < 0) {
        if (EventCount() >= kEvents)
            throw VbError(VbError::SubscriptOutOfRange);
        index = EventCount();
        events_.emplace_back().Event.fill(-101);
    }
    IntervalEvent &event = events_[index];
    event.DateTimes = Dates;
    event.Event[GasNo] = static_cast<float>(EventNo);
    // BaseDate is overwritten by each event added to the row.
    event.BaseDate = BaseDate;
    invalidateWalk();
    return static_cast<int16_t>(index);
}

// ---- storing -------------------------------------------------------------------------------

void clsInterval::Update() {
    // Nothing is stored for a record marked in error or one without an AD header.
    if (error_ || !headerReceived_)
        return;
    // A log already stored is skipped, with or without an instrument record; any other needs one.
    if (!instrument_ && TrendStoredInFile(header_, 1))
        return;
    const int32_t romNumber = InstrumentOf(instrument_).RomNumber();
    Database db = OpenLogDatabase(true);
    // The already-stored check and all inserts share this transaction, which is committed only
    // after the last event row.
    Database::Transaction transaction(db);
    if (TrendAlreadyStored(db, header_, 1))
        return;

    // The head row's count is the accepted samples plus the events, and the samples and events
    // point to it by RelNo.
    const int32_t headSeq = InsertTrendHead(db, header_, 1, romNumber, acceptedSamples_ + EventCount(), gases_);

    // The next SeqNo is read once and then incremented locally for each row, inside the same
    // transaction.
    int32_t dataSeq = db.nextSeqNo(QStringLiteral("Interval_Data"));
    Database::Statement insertSample = db.prepare(QStringLiteral(
        "INSERT INTO Interval_Data (SeqNo, RelNo, Datetimes, Gas1Value, Gas1NowCl, Gas2Value, Gas2NowCl, "
        "Gas3Value, Gas3NowCl, Gas4Value, Gas4NowCl) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int32_t i = 0; i < DataCount(); ++i) {
        const IntervalSample &sample = samples_[i];
        insertSample.bind(1, dataSeq++);
        insertSample.bind(2, headSeq);
        BindDate(insertSample, 3, sample.DateTimes);
        for (int g = 0; g < kGases; ++g) {
            // Columns alternate per gas: gas 0 binds 4 and 5, and gas 3 binds 10 and 11.
            insertSample.bind(4 + 2 * g, SingleToDouble(sample.Value[g]));
            insertSample.bind(5 + 2 * g, int(sample.NowCalib[g]));
        }
        insertSample.step();
    }

    int32_t eventSeq = db.nextSeqNo(QStringLiteral("Interval_Event"));
    Database::Statement insertEvent = db.prepare(QStringLiteral(
        "INSERT INTO Interval_Event (SeqNo, RelNo, Datetimes, BaseDate, Gas1Event, Gas2Event, Gas3Event, "
        "Gas4Event) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int32_t i = 0; i < EventCount(); ++i) {
        const IntervalEvent &event = events_[i];
        insertEvent.bind(1, eventSeq++);
        insertEvent.bind(2, headSeq);
        BindDate(insertEvent, 3, event.DateTimes);
        BindDate(insertEvent, 4, event.BaseDate);
        for (int g = 0; g < kGases; ++g)
            insertEvent.bind(5 + g, int(ToLong(event.Event[g])));
        insertEvent.step();
    }
    transaction.commit();
}

// ---- reload --------------------------------------------------------------------------------

bool clsInterval::ReLoad() {
    // Without a database file it returns false before any field is touched.
    if (!QFileInfo::exists(LogDatabasePath()))
        return false;
    Database db = OpenLogDatabase(false);
    invalidateWalk();
    auto heads = db.query(QStringLiteral("SELECT * FROM Log_Head WHERE SeqNo = ?"), {seqNo_});
    if (!heads.empty()) {
        const DatabaseRow &row = heads.front();
        // A found head row refills the header and the four gases, which are numbered 1 to 4 in the
        // row.
        ReadTrendHeader(row, header_);
        for (int g = 0; g < kGases; ++g)
            ReadTrendGas(row, g + 1, gases_[g], false);
    }

    auto samples = db.query(QStringLiteral("SELECT SeqNo, Datetimes, Gas1Value, Gas1NowCl, Gas2Value, Gas2NowCl, "
                                           "Gas3Value, Gas3NowCl, Gas4Value, Gas4NowCl FROM Interval_Data "
                                           "WHERE RelNo = ? ORDER BY SeqNo"),
                            {seqNo_});
    if (!samples.empty()) {
        // Row count is set by FittingRows from the query size, kSamples, seqNo_ and the table
        // name.
        samples_.resize(FittingRows(samples.size(), kSamples, seqNo_, QStringLiteral("Interval_Data")));
        for (int32_t i = 0; i < DataCount(); ++i) {
            const QVariantList &values = samples[i].values();
            IntervalSample &sample = samples_[i];
            sample.SeqNo = values[0].toInt();
            sample.DateTimes = DateOrNow(values[1]);
            for (int g = 0; g < kGases; ++g) {
                const QVariant &value = values[2 + 2 * g];
                // A disabled gas or a NULL column reads as -101, the absent-reading value.
                sample.Value[g] = !gases_[g].Enable || value.isNull() ? -101.0f : value.toFloat();
                sample.NowCalib[g] = values[3 + 2 * g].toDouble() != 0;
            }
            // Rebuilt so that AddValue's skip-the-scan test stays right after a reload.
            latestSampleTime_ = i == 0 ? sample.DateTimes : std::max(latestSampleTime_, sample.DateTimes);
        }
    }

    // Only events whose BaseDate matches the header date just read are loaded, with that date
    // passed as ISO text.
    auto events = db.query(QStringLiteral("SELECT SeqNo, Datetimes, Gas1Event, Gas2Event, Gas3Event, Gas4Event "
                                          "FROM Interval_Event WHERE RelNo = ? AND BaseDate = ? ORDER BY SeqNo"),
                           {seqNo_, OleDateToIso(header_.Dates)});
    if (!events.empty()) {
        events_.resize(FittingRows(events.size(), kEvents, seqNo_, QStringLiteral("Interval_Event")));
        for (int32_t i = 0; i < EventCount(); ++i) {
            const QVariantList &values = events[i].values();
            IntervalEvent &event = events_[i];
            event.SeqNo = values[0].toInt();
            event.DateTimes = DateOrNow(values[1]);
            for (int g = 0; g < kGases; ++g)
                event.Event[g] = !gases_[g].Enable || values[2 + g].isNull() ? -101.0f : values[2 + g].toFloat();
        }
    }
    return !heads.empty();
}

// ---- merged time walk ----------------------------------------------------------------------

const clsInterval::WalkOrder &clsInterval::walkOrder() const {
    // Built only when the cache is empty; any mutation resets it through invalidateWalk.
    if (!walkOrder_) {
        auto order = std::make_shared<WalkOrder>();
        order->samples.resize(DataCount());
        for (int32_t i = 0; i < DataCount(); ++i)
            order->samples[i] = static_cast<int16_t>(i);
        std::stable_sort(order->samples.begin(), order->samples.end(),
                         [this](int16_t a, int16_t b) { return samples_[a].DateTimes < samples_[b].DateTimes; });
        order->events.resize(EventCount());
        for (int32_t i = 0; i < EventCount(); ++i)
            order->events[i] = static_cast<int16_t>(i);
        std::stable_sort(order->events.begin(), order->events.end(),
                         [this](int16_t a, int16_t b) { return events_[a].DateTimes < events_[b].DateTimes; });
        walkOrder_ = std::move(order);
    }
    return *walkOrder_;
}

// Lets a new walk take every event again; SerchEvent skips taken ones.
void clsInterval::FlagClear() {
    for (int32_t i = 0; i < EventCount(); ++i)
        events_[i].Taken = false;
}

// First sample strictly later than Dates in time order whose index is at least StrDim, or -1. For
// example, with samples at T1<T2<T3 and Dates=T2 the result is T3's index.
int16_t clsInterval::SerchDatas(OleDate Dates, int16_t StrDim) const {
    const auto &order = walkOrder().samples;
    auto it = std::upper_bound(order.begin(), order.end(), Dates,
                               [this](OleDate date, int16_t i) { return date < samples_[i].DateTimes; });
    for (; it != order.end(); ++it)
        if (*it >= StrDim)
            return *it;
    return -1;
}

int16_t clsInterval::SerchEvent(OleDate Dates, int16_t StrDim) const {
    const auto &order = walkOrder().events;
    const auto later = std::upper_bound(order.begin(), order.end(), Dates,
                                        [this](OleDate date, int16_t i) { return date < events_[i].DateTimes; });
    // An untaken event in the same second, not after Dates, comes first: the highest index.
    const int64_t second = WholeSecond(Dates);
    int16_t sameSecond = -1;
    // Walks back from the first later event while the whole second stays that of Dates.
    for (auto it = later; it != order.begin();) {
        --it;
        const IntervalEvent &event = events_[*it];
        if (WholeSecond(event.DateTimes) != second)
            break;
        if (!event.Taken && *it >= StrDim)
            sameSecond = std::max(sameSecond, *it);
    }
    if (sameSecond >= 0)
        return sameSecond;
    // Failing that, the first untaken later event with an index of at least StrDim is returned.
    for (auto it = later; it != order.end(); ++it)
        if (!events_[*it].Taken && *it >= StrDim)
            return *it;
    return -1;
}

// Returns s+1 for a sample, -(e+1) for an event (which it marks Taken), or 0 when Dates lies
// outside the open range 1998-01-01..2199-01-01 or nothing later counts. For example, event 2
// gives -3 and sample 0 gives 1.
int16_t clsInterval::SerchValue(OleDate Dates) {
    static const OleDate first = DateSerial(1998, 1, 1);
    static const OleDate last = DateSerial(2199, 1, 1);
    if (!(Dates > first) || !(Dates < last))
        return 0;
    const int16_t s = SerchDatas(Dates, 0);
    const int16_t e = SerchEvent(Dates, 0);
    // A sample or event dated on or before 1998-01-01 is ignored.
    const bool sampleCounts = s >= 0 && samples_[s].DateTimes > first;
    const bool eventCounts = e >= 0 && events_[e].DateTimes > first;
    if (!sampleCounts && !eventCounts)
        return 0;
    // An event in the same second as a sample comes before it.
    if (eventCounts && (!sampleCounts || WholeSecond(samples_[s].DateTimes) >= WholeSecond(events_[e].DateTimes))) {
        events_[e].Taken = true;
        return static_cast<int16_t>(-(e + 1));
    }
    return static_cast<int16_t>(s + 1);
}

// ---- gas column titles ---------------------------------------------------------------------

QString clsInterval::gasColumnName(int16_t gasNo) const { return GasListInfo(gasNo, 0).toString(); }
// An out-of-range gasNo gets GasListInfo's Empty result, not an error.
float clsInterval::gasColumnFullScale(int16_t gasNo) const { return GasListInfo(gasNo, 1).toFloat(); }
QString clsInterval::gasColumnUnit(int16_t gasNo) const { return GasListInfo(gasNo, 14).toString(); }
