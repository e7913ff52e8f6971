#pragma once
#include "core/OleDate.h"
#include "core/Readings.h"
#include "logs/TrendLog.h"

#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <memory>

class clsInstrument;

// One alarm trend: four gas columns sampled around an alarm. Sample number n (1..720) lies
// (n - 361) intervals from the header time, so sample 361 is the alarm point. Filled line by
// line during a download (block codes BB, BC, BD, B0..B4; the collection handles BA), stored
// once with Update, and loaded back by SeqNo with ReLoad for viewing.
class clsAlarm : public GasColumnRecord {
public:
    static constexpr int kGases = 4;
    static constexpr int kGasEntries = 5;    // entry 4 holds no gas column
    static constexpr int kSamples = 721;     // a download fills at most 720
    static constexpr int16_t kMaxSampleNumber = 720;

    struct AlarmSample {
        int32_t SeqNo = 0;
        OleDate DateTimes = 0;
        std::array<float, kGasEntries> Value{};
        bool Filled = false;  // set by a sample line or a reload; a gap otherwise
    };

    clsAlarm();

    void ClearDatas();

    QString Key() const { return key_; }
    void setKey(const QString &value) { key_ = value; }
    int32_t SeqNo() const { return seqNo_; }
    void setSeqNo(int32_t value) { seqNo_ = value; }
    std::shared_ptr<clsInstrument> Instrument() const { return instrument_; }
    void setInstrument(std::shared_ptr<clsInstrument> value) { instrument_ = std::move(value); }
    bool Error() const { return error_; }
    void setError(bool value) { error_ = value; }
    int16_t DataCount() const { return dataCount_; }
    // True once a BD line was stored: a log without its header is never stored.
    bool HeaderReceived() const { return headerReceived_; }

    // Codes 0..6 as the interval trend, 7 the spare number; Empty for any other code.
    QVariant GasBaseInfo(int32_t Types) const;
    void setGasBaseInfo(int32_t Types, const QVariant &value);
    // Empty for GasNo outside 0..3, Null for an unknown code.
    QVariant GasListInfo(int16_t GasNo, int32_t Types) const;
    // Samples 0..719: the zero date, and 0 for a reading, outside them (GasNo 0..4).
    OleDate DateTimes(int16_t Index) const;
    float Value(int16_t GasNo, int16_t Index) const;

    // Block parsers: TestFlag True validates only; False validates again and stores.
    bool SetDataBD(const QString &vData, bool TestFlag);
    bool SetDataBC(const QString &vData, bool TestFlag);
    bool SetDataBB(const QString &vData, bool TestFlag);
    bool SetDataB0(const QString &vData, bool TestFlag);

    // Stores the trend once: head and one row per sample number 1..DataCount in one
    // transaction (a gap as no data at its own time); nothing when the same trend is already
    // stored, Error is set or no header arrived. Errors reach the caller.
    void Update();
    // Loads the stored trend whose Log_Head row has SeqNo. Returns whether the head row was
    // found; the rows pointing to SeqNo are read either way. A missing database reads nothing.
    bool ReLoad();

    Kind gasColumnKind() const override { return Kind::Trend; }
    QString gasColumnName(int16_t gasNo) const override;
    float gasColumnFullScale(int16_t gasNo) const override;
    QString gasColumnUnit(int16_t gasNo) const override;

private:
    QString key_;
    int32_t seqNo_ = 0;
    int16_t dataCount_ = 0;
    std::shared_ptr<clsInstrument> instrument_;
    int16_t lastSampleIndex_ = -1;
    bool error_ = false;
    bool headerReceived_ = false;
    int16_t spare_ = 0;
    LogHeader header_;
    std::array<LogGasInfo, kGasEntries> gases_{};
    std::array<AlarmSample, kSamples> samples_{};
};
