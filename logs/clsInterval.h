#pragma once
#include "core/OleDate.h"
#include "core/Readings.h"
#include "logs/TrendLog.h"

#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class clsInstrument;

// One interval trend: the log an instrument writes at a fixed interval. Filled line by line
// during a download (block codes AD, AE..AI, A0..A5, AC; the collection handles AA and AB),
// stored once with Update, and loaded back by SeqNo with ReLoad for viewing.
class clsInterval : public GasColumnRecord {
public:
    static constexpr int kGases = 4;
    static constexpr int kSamples = 10000;
    static constexpr int kEvents = 2049;

    struct IntervalSample {
        int32_t SeqNo = 0;
        OleDate DateTimes = 0;
        std::array<float, kGases> Value{};
        std::array<bool, kGases> NowCalib{};
    };
    struct IntervalEvent {
        int32_t SeqNo = 0;
        OleDate DateTimes = 0;
        std::array<float, kGases> Event{};
        OleDate BaseDate = 0;
        bool Taken = false;
    };

    clsInterval();

    void ClearDatas();

    QString Key() const { return key_; }
    void setKey(const QString &value) { key_ = value; }
    int32_t SeqNo() const { return seqNo_; }
    void setSeqNo(int32_t value) { seqNo_ = value; }
    std::shared_ptr<clsInstrument> Instrument() const { return instrument_; }
    void setInstrument(std::shared_ptr<clsInstrument> value) { instrument_ = std::move(value); }
    bool Error() const { return error_; }
    void setError(bool value) { error_ = value; }
    OleDate BaseDate() const { return baseDate_; }
    void setBaseDate(OleDate value) { baseDate_ = value; }
    int32_t DataCount() const { return int32_t(samples_.size()); }
    int32_t EventCount() const { return int32_t(events_.size()); }
    // True once an AD line was stored: a log without its header is never stored.
    bool HeaderReceived() const { return headerReceived_; }

    QVariant GasBaseInfo(int32_t Types) const;
    void setGasBaseInfo(int32_t Types, const QVariant &value);
    // Empty for GasNo outside 0..3, Null for an unknown code.
    QVariant GasListInfo(int16_t GasNo, int32_t Types) const;
    // Empty for an Index outside the samples (events) in use; GasNo outside 0..3 is VbError 9.
    QVariant GasValue(int16_t GasNo, int16_t Index) const;
    QVariant GasEvent(int16_t GasNo, int16_t Index) const;
    bool GasNowCalib(int16_t GasNo, int16_t Index) const;
    void setGasNowCalib(int16_t GasNo, int16_t Index, bool value);
    // The zero date for an Index outside the samples (events) in use.
    OleDate DateTimes(int16_t Index) const;
    OleDate EventDateTimes(int16_t Index) const;

    // Block parsers: TestFlag True validates only; False validates again and stores.
    bool SetDataAD(const QString &vData, bool TestFlag);
    bool SetDataAE(const QString &vData, bool TestFlag);
    bool SetDataA0(const QString &vData, bool TestFlag);
    bool SetDataAC(const QString &vData, bool TestFlag);

    // The sample (event) index used for the time: an existing one of the same time, else a new one.
    int16_t AddValue(int16_t GasNo, OleDate Dates, float Values);
    int16_t AddEvents(int16_t GasNo, OleDate Dates, int32_t EventNo, OleDate BaseDate);

    // Stores the log once: head, samples and events in one transaction, nothing when the same
    // log is already stored, Error is set or no header arrived. Errors reach the caller.
    void Update();
    // Loads the stored log whose Log_Head row has SeqNo. Returns whether the head row was
    // found; the rows pointing to SeqNo are read either way. A missing database reads nothing.
    bool ReLoad();

    // The merged time walk: FlagClear, then SerchValue with the time of each row taken.
    void FlagClear();
    int16_t SerchDatas(OleDate Dates, int16_t StrDim) const;
    int16_t SerchEvent(OleDate Dates, int16_t StrDim) const;
    int16_t SerchValue(OleDate Dates);

    // Gas column titles.
    Kind gasColumnKind() const override { return Kind::Trend; }
    QString gasColumnName(int16_t gasNo) const override;
    float gasColumnFullScale(int16_t gasNo) const override;
    QString gasColumnUnit(int16_t gasNo) const override;

private:
    struct WalkOrder;
    bool parseSample(const QString &line, bool testFlag);
    bool parseEvent(const QString &line, bool testFlag);
    void invalidateWalk() { walkOrder_.reset(); }
    const WalkOrder &walkOrder() const;

    QString key_;
    int32_t seqNo_ = 0;
    OleDate baseDate_ = 0;
    std::shared_ptr<clsInstrument> instrument_;
    int16_t lastSampleIndex_ = -1;
    int16_t acceptedSamples_ = 0;
    bool error_ = false;
    bool headerReceived_ = false;
    LogHeader header_;
    std::array<LogGasInfo, kGases> gases_{};
    // Only the samples and events in use (their counts are these sizes): the store-pass guard
    // copies the record once per block, which then costs what the log holds so far, not its
    // whole capacity.
    std::vector<IntervalSample> samples_;
    std::vector<IntervalEvent> events_;
    OleDate latestSampleTime_ = 0;  // the latest DateTimes among the samples in use
    // Samples and events sorted by time for the walk; built on first use after a change.
    mutable std::shared_ptr<const WalkOrder> walkOrder_;
};
