/*
 * Implements the gas monitor record's accessors and its reset, with three index rules. Settings
 * setters store a value and raise its change flag through setMarked. Array values and the two
 * levels go through checkedAt, which throws VbError SubscriptOutOfRange outside the array's
 * bounds. Per-channel gas values go through channel(), which gives nullptr outside 0 to
 * kChannels-1, so getters return a value-initialized T and setters do nothing. ClearDatas writes
 * members directly and then calls ClearChangeFlags, so a fresh or reset record reports no changes.
 */
#include "instrument/clsInstrument.h"

#include "core/TextHelpers.h"
#include "core/VbError.h"

namespace {
// ClearDatas writes this value into the levels and calibration values; LoadDatabase uses the same
// -101 as its default for the log max, min and average.
constexpr float kUnsetLevel = -101;

// Index of a compensation sensor, or -1 for a name that is not exactly one of the three.
int sensorIndex(const QString &Sensor) {
    // Uses QString ==, so the match is exact and case-sensitive: "lel" or " LEL" gives -1. The
    // order LEL=0, VOL=1, CO2=2 is the second index of compensation_.
    static const QString names[] = {QStringLiteral("LEL"), QStringLiteral("VOL"), QStringLiteral("CO2")};
    for (int i = 0; i < 3; ++i)
        if (Sensor == names[i])
            return i;
    return -1;
}

// A setter of a writable setting: stores the value and marks it changed.
template <class T>
void setMarked(T &member, bool &flag, const T &vData) {
    // The flag is raised even when vData equals the held value; setIntervals is the only setter
    // that compares first.
    member = vData;
    flag = true;
}

// The element at Index; the out-of-range error for an Index outside the array.
template <class Array>
auto &checkedAt(Array &array, int16_t Index) {
    // The negative test runs first, so the size_t cast only sees values of 0 or more. For gas_
    // (size 8), Index 7 returns the spare record and Index 8 throws.
    if (Index < 0 || std::size_t(Index) >= array.size())
        throw VbError(VbError::SubscriptOutOfRange);
    return array[Index];
}
}  // namespace

clsInstrument::clsInstrument() { ClearDatas(); }

void clsInstrument::ClearDatas() {
    messageString_.clear();
    commFlags_ = false;
    // All four identity texts get the same starred-blank form that their setters store for blank
    // input.
    userID_ = stationID_ = serialNo_ = dummySerial_ = BlankToStar(QString());
    romNumber_ = 0;
    sysDate_ = kZeroDate;
    sysDateOffset_ = kZeroDate;
    intervals_ = 0;
    // Only channels 0 to 6 are reset. gas_[7] keeps its values, and Warning() and Alarm() can
    // still reach it. GasUnit, GasFullScale and the Log values are not reset in any channel.
    for (int i = 0; i < kChannels; ++i) {
        InstrumentGas &g = gas_[i];
        g.GasName.clear();
        g.AutoCalib = kUnsetLevel;
        // Reset to 1, while the member's own default is 0.
        g.GasDesit = 1;
        g.GasEnabled = false;
        g.GasPoint = 0;
        g.Alarm = kUnsetLevel;
        g.Warning = kUnsetLevel;
        g.CalibAfter = kUnsetLevel;
        g.CalibBefore = kUnsetLevel;
        g.CalibDate = kUnsetDate;
    }
    // The writes above bypass the setters and raise no flags; this step clears flags left over
    // from earlier setter calls.
    ClearChangeFlags();
}

void clsInstrument::ClearChangeFlags() {
    changeUserID_ = changeStationID_ = changeSerialNo_ = changeDummySerial_ = false;
    changeInterval_ = changeLogOverWrite_ = changeFlowAdjust_ = false;
    changeMeasType_ = changeHCType_ = changeDispMode_ = false;
    // Covers channels 0 to 6 only; the flags of gas_[7] are not touched here.
    for (int i = 0; i < kChannels; ++i) {
        InstrumentGas &g = gas_[i];
        g.Change_GasEnable = g.Change_GasPoint = g.Change_AutoCal = g.Change_Warn = g.Change_Alarm = false;
    }
}

// BlankToStar is applied before storing, and the flag is raised even for a blank value.
void clsInstrument::setUserID(const QString &vData) { setMarked(userID_, changeUserID_, BlankToStar(vData)); }
void clsInstrument::setStationID(const QString &vData) { setMarked(stationID_, changeStationID_, BlankToStar(vData)); }
void clsInstrument::setSerialNo(const QString &vData) { setMarked(serialNo_, changeSerialNo_, BlankToStar(vData)); }
void clsInstrument::setDummySerial(const QString &vData) { setMarked(dummySerial_, changeDummySerial_, BlankToStar(vData)); }

void clsInstrument::setIntervals(int16_t vData) {
    // Only a different value raises the flag. Setting 5 while intervals_ is 5 leaves
    // Change_Interval as it was, and a flag that is already true is never cleared here.
    if (vData != intervals_)
        changeInterval_ = true;
    intervals_ = vData;
}

void clsInstrument::setLogOverWrite(int16_t vData) { setMarked(logOverWrite_, changeLogOverWrite_, vData); }
void clsInstrument::setFlowAdjust(int16_t vData) { setMarked(flowAdjust_, changeFlowAdjust_, vData); }
void clsInstrument::setMeasType(int16_t vData) { setMarked(measType_, changeMeasType_, vData); }
void clsInstrument::setHCType(int16_t vData) { setMarked(hcType_, changeHCType_, vData); }
void clsInstrument::setDispMode(int16_t vData) { setMarked(dispMode_, changeDispMode_, vData); }

int16_t clsInstrument::AnalogValue(int16_t Index) const { return checkedAt(analogValue_, Index); }
// checkedAt returns a reference, so the assignment writes into the array. An out-of-range Index
// throws before anything is written.
void clsInstrument::setAnalogValue(int16_t Index, int16_t vData) { checkedAt(analogValue_, Index) = vData; }

float clsInstrument::LimitValue(int16_t Index) const { return checkedAt(limitValue_, Index); }
void clsInstrument::setLimitValue(int16_t Index, float vData) { checkedAt(limitValue_, Index) = vData; }

// kChannels is 7 while gas_ holds 8 records, so channel() never exposes gas_[7]. This is where
// these accessors differ from Warning and Alarm.
const clsInstrument::InstrumentGas *clsInstrument::channel(int16_t Index) const {
    return Index >= 0 && Index < kChannels ? &gas_[Index] : nullptr;
}

clsInstrument::InstrumentGas *clsInstrument::channel(int16_t Index) {
    return Index >= 0 && Index < kChannels ? &gas_[Index] : nullptr;
}

template <class T>
T clsInstrument::channelValue(int16_t Index, T InstrumentGas::*member) const {
    const InstrumentGas *g = channel(Index);
    // An out-of-range Index gives the value-initialized T: empty text for QString, 0 for float and
    // int16_t, false for bool.
    return g ? g->*member : T{};
}

template <class T>
void clsInstrument::setChannelValue(int16_t Index, T InstrumentGas::*member, const T &vData,
                                    bool InstrumentGas::*flag) {
    InstrumentGas *g = channel(Index);
    // An out-of-range Index returns without writing anything and without raising a flag.
    if (!g)
        return;
    g->*member = vData;
    // flag defaults to nullptr. Of the setters below, only GasPoint, GasEnabled and AutoCalib pass
    // one, so setGasName or setCalibDate, for example, mark nothing.
    if (flag)
        g->*flag = true;
}

QString clsInstrument::GasName(int16_t Index) const { return channelValue(Index, &InstrumentGas::GasName); }
void clsInstrument::setGasName(int16_t Index, const QString &vData) {
    setChannelValue(Index, &InstrumentGas::GasName, vData);
}
float clsInstrument::GasDesit(int16_t Index) const { return channelValue(Index, &InstrumentGas::GasDesit); }
void clsInstrument::setGasDesit(int16_t Index, float vData) { setChannelValue(Index, &InstrumentGas::GasDesit, vData); }
int16_t clsInstrument::GasPoint(int16_t Index) const { return channelValue(Index, &InstrumentGas::GasPoint); }
void clsInstrument::setGasPoint(int16_t Index, int16_t vData) {
    setChannelValue(Index, &InstrumentGas::GasPoint, vData, &InstrumentGas::Change_GasPoint);
}
QString clsInstrument::GasUnit(int16_t Index) const { return channelValue(Index, &InstrumentGas::GasUnit); }
void clsInstrument::setGasUnit(int16_t Index, const QString &vData) {
    setChannelValue(Index, &InstrumentGas::GasUnit, vData);
}
float clsInstrument::GasFullScale(int16_t Index) const { return channelValue(Index, &InstrumentGas::GasFullScale); }
void clsInstrument::setGasFullScale(int16_t Index, float vData) {
    setChannelValue(Index, &InstrumentGas::GasFullScale, vData);
}
bool clsInstrument::GasEnabled(int16_t Index) const { return channelValue(Index, &InstrumentGas::GasEnabled); }
void clsInstrument::setGasEnabled(int16_t Index, bool vData) {
    setChannelValue(Index, &InstrumentGas::GasEnabled, vData, &InstrumentGas::Change_GasEnable);
}
float clsInstrument::AutoCalib(int16_t Index) const { return channelValue(Index, &InstrumentGas::AutoCalib); }
void clsInstrument::setAutoCalib(int16_t Index, float vData) {
    setChannelValue(Index, &InstrumentGas::AutoCalib, vData, &InstrumentGas::Change_AutoCal);
}
OleDate clsInstrument::CalibDate(int16_t Index) const { return channelValue(Index, &InstrumentGas::CalibDate); }
void clsInstrument::setCalibDate(int16_t Index, OleDate vData) {
    setChannelValue(Index, &InstrumentGas::CalibDate, vData);
}
float clsInstrument::CalibBefore(int16_t Index) const { return channelValue(Index, &InstrumentGas::CalibBefore); }
void clsInstrument::setCalibBefore(int16_t Index, float vData) {
    setChannelValue(Index, &InstrumentGas::CalibBefore, vData);
}
float clsInstrument::CalibAfter(int16_t Index) const { return channelValue(Index, &InstrumentGas::CalibAfter); }
void clsInstrument::setCalibAfter(int16_t Index, float vData) {
    setChannelValue(Index, &InstrumentGas::CalibAfter, vData);
}
float clsInstrument::LogMax(int16_t Index) const { return channelValue(Index, &InstrumentGas::LogMax); }
void clsInstrument::setLogMax(int16_t Index, float vData) { setChannelValue(Index, &InstrumentGas::LogMax, vData); }
float clsInstrument::LogMin(int16_t Index) const { return channelValue(Index, &InstrumentGas::LogMin); }
void clsInstrument::setLogMin(int16_t Index, float vData) { setChannelValue(Index, &InstrumentGas::LogMin, vData); }
float clsInstrument::LogAvr(int16_t Index) const { return channelValue(Index, &InstrumentGas::LogAvr); }
void clsInstrument::setLogAvr(int16_t Index, float vData) { setChannelValue(Index, &InstrumentGas::LogAvr, vData); }
OleDate clsInstrument::LogMaxDate(int16_t Index) const { return channelValue(Index, &InstrumentGas::LogMaxDate); }
void clsInstrument::setLogMaxDate(int16_t Index, OleDate vData) {
    setChannelValue(Index, &InstrumentGas::LogMaxDate, vData);
}
OleDate clsInstrument::LogMinDate(int16_t Index) const { return channelValue(Index, &InstrumentGas::LogMinDate); }
void clsInstrument::setLogMinDate(int16_t Index, OleDate vData) {
    setChannelValue(Index, &InstrumentGas::LogMinDate, vData);
}

// The levels reach all eight records, the spare one included.
float clsInstrument::Warning(int16_t Index) const { return checkedAt(gas_, Index).Warning; }
void clsInstrument::setWarning(int16_t Index, float vData) {
    // Unlike the channel setters, an Index outside 0 to 7 throws instead of being ignored. Index 7
    // is written and its Change_Warn is raised.
    InstrumentGas &g = checkedAt(gas_, Index);
    setMarked(g.Warning, g.Change_Warn, vData);
}
float clsInstrument::Alarm(int16_t Index) const { return checkedAt(gas_, Index).Alarm; }
void clsInstrument::setAlarm(int16_t Index, float vData) {
    InstrumentGas &g = checkedAt(gas_, Index);
    setMarked(g.Alarm, g.Change_Alarm, vData);
}

bool clsInstrument::Change_GasEnable(int16_t Index) const {
    return channelValue(Index, &InstrumentGas::Change_GasEnable);
}
void clsInstrument::setChange_GasEnable(int16_t Index, bool vData) {
    // The flag setters pass the flag as the member and no marker, so an Index outside 0 to 6 is
    // ignored. That includes 7, whose Change_Warn and Change_Alarm can still be raised by
    // setWarning and setAlarm.
    setChannelValue(Index, &InstrumentGas::Change_GasEnable, vData);
}
bool clsInstrument::Change_GasPoint(int16_t Index) const { return channelValue(Index, &InstrumentGas::Change_GasPoint); }
void clsInstrument::setChange_GasPoint(int16_t Index, bool vData) {
    setChannelValue(Index, &InstrumentGas::Change_GasPoint, vData);
}
bool clsInstrument::Change_Warn(int16_t Index) const { return channelValue(Index, &InstrumentGas::Change_Warn); }
void clsInstrument::setChange_Warn(int16_t Index, bool vData) {
    setChannelValue(Index, &InstrumentGas::Change_Warn, vData);
}
bool clsInstrument::Change_Alarm(int16_t Index) const { return channelValue(Index, &InstrumentGas::Change_Alarm); }
void clsInstrument::setChange_Alarm(int16_t Index, bool vData) {
    setChannelValue(Index, &InstrumentGas::Change_Alarm, vData);
}
bool clsInstrument::Change_AutoCal(int16_t Index) const { return channelValue(Index, &InstrumentGas::Change_AutoCal); }
void clsInstrument::setChange_AutoCal(int16_t Index, bool vData) {
    setChannelValue(Index, &InstrumentGas::Change_AutoCal, vData);
}

QString clsInstrument::CompensationCoefficient(bool asSpan, const QString &Sensor) const {
    int sensor = sensorIndex(Sensor);
    // The bool asSpan indexes as 0 or 1: CompensationCoefficient(true, "CO2") reads
    // compensation_[1][2], and an unknown Sensor returns empty text.
    return sensor < 0 ? QString() : compensation_[asSpan][sensor];
}

void clsInstrument::setCompensationCoefficient(bool asSpan, const QString &Sensor, const QString &vData) {
    int sensor = sensorIndex(Sensor);
    // An unknown Sensor is dropped silently, with no error.
    if (sensor >= 0)
        compensation_[asSpan][sensor] = vData;
}

// Both bools index as 0 or 1, so no range check is needed: CA(true, false) reads ca_[1][0].
QString clsInstrument::CA(bool asLEL, bool asSquqre) const { return ca_[asLEL][asSquqre]; }
void clsInstrument::setCA(bool asLEL, bool asSquqre, const QString &vData) { ca_[asLEL][asSquqre] = vData; }
QString clsInstrument::CC(bool asLEL, bool asSquqre) const { return cc_[asLEL][asSquqre]; }
void clsInstrument::setCC(bool asLEL, bool asSquqre, const QString &vData) { cc_[asLEL][asSquqre] = vData; }
QString clsInstrument::CD(bool asSquqre) const { return cd_[asSquqre]; }
void clsInstrument::setCD(bool asSquqre, const QString &vData) { cd_[asSquqre] = vData; }
QString clsInstrument::CL(bool asSquqre) const { return cl_[asSquqre]; }
void clsInstrument::setCL(bool asSquqre, const QString &vData) { cl_[asSquqre] = vData; }
QString clsInstrument::CF(bool asSquqre) const { return cf_[asSquqre]; }
void clsInstrument::setCF(bool asSquqre, const QString &vData) { cf_[asSquqre] = vData; }
QString clsInstrument::CM(bool asSquqre) const { return cm_[asSquqre]; }
void clsInstrument::setCM(bool asSquqre, const QString &vData) { cm_[asSquqre] = vData; }
QString clsInstrument::CV(bool asSquqre) const { return cv_[asSquqre]; }
void clsInstrument::setCV(bool asSquqre, const QString &vData) { cv_[asSquqre] = vData; }
QString clsInstrument::CW(bool asSquqre) const { return cw_[asSquqre]; }
void clsInstrument::setCW(bool asSquqre, const QString &vData) { cw_[asSquqre] = vData; }
QString clsInstrument::CY(bool asSquqre) const { return cy_[asSquqre]; }
void clsInstrument::setCY(bool asSquqre, const QString &vData) { cy_[asSquqre] = vData; }
QString clsInstrument::CX(bool asSquqre) const { return cx_[asSquqre]; }
void clsInstrument::setCX(bool asSquqre, const QString &vData) { cx_[asSquqre] = vData; }
