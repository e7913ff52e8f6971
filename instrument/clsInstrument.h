#pragma once
#include "core/OleDate.h"

#include <QString>
#include <array>
#include <cstdint>

// The in-memory image of one gas monitor: identity, settings, seven gas channels, converter and
// limit values, compensation coefficients and one change flag per setting the link can write.
// Lifetime: one instance is shared by its users through std::shared_ptr (std::make_shared); it is never copied.
class clsInstrument {
public:
    static constexpr int16_t kChannels = 7;  // gas channels 0 to 6; record 7 is a spare

    clsInstrument();
    clsInstrument(const clsInstrument &) = delete;
    clsInstrument &operator=(const clsInstrument &) = delete;

    // Resets the record to its empty state; settings without a reset keep their values.
    void ClearDatas();
    void ClearChangeFlags();

    // Identity texts, kept trimmed and "*" when blank; each setter marks its member changed.
    QString UserID() const { return userID_; }
    void setUserID(const QString &vData);
    QString StationID() const { return stationID_; }
    void setStationID(const QString &vData);
    QString SerialNo() const { return serialNo_; }
    void setSerialNo(const QString &vData);
    QString DummySerial() const { return dummySerial_; }
    void setDummySerial(const QString &vData);

    int32_t RomNumber() const { return romNumber_; }
    void setRomNumber(int32_t vData) { romNumber_ = vData; }
    QString SUM() const { return sum_; }
    void setSUM(const QString &vData) { sum_ = vData; }
    OleDate SysDate() const { return sysDate_; }
    void setSysDate(OleDate vData) { sysDate_ = vData; }
    OleDate SysDateOffset() const { return sysDateOffset_; }
    void setSysDateOffset(OleDate vData) { sysDateOffset_ = vData; }

    // Marks Change_Interval only when the value differs from the held one.
    int16_t Intervals() const { return intervals_; }
    void setIntervals(int16_t vData);
    int16_t LogOverWrite() const { return logOverWrite_; }
    void setLogOverWrite(int16_t vData);
    int16_t FlowAdjust() const { return flowAdjust_; }
    void setFlowAdjust(int16_t vData);
    int16_t MeasType() const { return measType_; }
    void setMeasType(int16_t vData);
    int16_t HCType() const { return hcType_; }
    void setHCType(int16_t vData);
    int16_t DispMode() const { return dispMode_; }
    void setDispMode(int16_t vData);

    bool CommFlags() const { return commFlags_; }
    void setCommFlags(bool vData) { commFlags_ = vData; }
    QString MessageString() const { return messageString_; }
    void setMessageString(const QString &vData) { messageString_ = vData; }
    QString FailLine() const { return failLine_; }
    void setFailLine(const QString &vData) { failLine_ = vData; }

    // Index 0 to 10 and 0 to 7; any other Index raises VbError 9.
    int16_t AnalogValue(int16_t Index) const;
    void setAnalogValue(int16_t Index, int16_t vData);
    float LimitValue(int16_t Index) const;
    void setLimitValue(int16_t Index, float vData);

    // Gas channels 0 to 6: outside that range a getter yields the empty value and a setter does nothing.
    QString GasName(int16_t Index) const;
    void setGasName(int16_t Index, const QString &vData);
    float GasDesit(int16_t Index) const;
    void setGasDesit(int16_t Index, float vData);
    int16_t GasPoint(int16_t Index) const;
    void setGasPoint(int16_t Index, int16_t vData);
    QString GasUnit(int16_t Index) const;
    void setGasUnit(int16_t Index, const QString &vData);
    float GasFullScale(int16_t Index) const;
    void setGasFullScale(int16_t Index, float vData);
    bool GasEnabled(int16_t Index) const;
    void setGasEnabled(int16_t Index, bool vData);
    float AutoCalib(int16_t Index) const;
    void setAutoCalib(int16_t Index, float vData);
    OleDate CalibDate(int16_t Index) const;
    void setCalibDate(int16_t Index, OleDate vData);
    float CalibBefore(int16_t Index) const;
    void setCalibBefore(int16_t Index, float vData);
    float CalibAfter(int16_t Index) const;
    void setCalibAfter(int16_t Index, float vData);
    float LogMax(int16_t Index) const;
    void setLogMax(int16_t Index, float vData);
    float LogMin(int16_t Index) const;
    void setLogMin(int16_t Index, float vData);
    float LogAvr(int16_t Index) const;
    void setLogAvr(int16_t Index, float vData);
    OleDate LogMaxDate(int16_t Index) const;
    void setLogMaxDate(int16_t Index, OleDate vData);
    OleDate LogMinDate(int16_t Index) const;
    void setLogMinDate(int16_t Index, OleDate vData);

    // Levels reach the spare record at Index 7; any Index outside 0 to 7 raises VbError 9.
    float Warning(int16_t Index) const;
    void setWarning(int16_t Index, float vData);
    float Alarm(int16_t Index) const;
    void setAlarm(int16_t Index, float vData);

    // Change flags: plain values, set by the setters above and cleared by ClearChangeFlags.
    bool Change_UserID() const { return changeUserID_; }
    void setChange_UserID(bool vData) { changeUserID_ = vData; }
    bool Change_StationID() const { return changeStationID_; }
    void setChange_StationID(bool vData) { changeStationID_ = vData; }
    bool Change_SerialNo() const { return changeSerialNo_; }
    void setChange_SerialNo(bool vData) { changeSerialNo_ = vData; }
    bool Change_DummySerial() const { return changeDummySerial_; }
    void setChange_DummySerial(bool vData) { changeDummySerial_ = vData; }
    bool Change_Interval() const { return changeInterval_; }
    void setChange_Interval(bool vData) { changeInterval_ = vData; }
    bool Change_LogOverWrite() const { return changeLogOverWrite_; }
    void setChange_LogOverWrite(bool vData) { changeLogOverWrite_ = vData; }
    bool Change_FlowAdjust() const { return changeFlowAdjust_; }
    void setChange_FlowAdjust(bool vData) { changeFlowAdjust_ = vData; }
    bool Change_MeasType() const { return changeMeasType_; }
    void setChange_MeasType(bool vData) { changeMeasType_ = vData; }
    bool Change_HCType() const { return changeHCType_; }
    void setChange_HCType(bool vData) { changeHCType_ = vData; }
    bool Change_DispMode() const { return changeDispMode_; }
    void setChange_DispMode(bool vData) { changeDispMode_ = vData; }

    // Per-channel flags, Index 0 to 6 only (the spare record's flags cannot be reached).
    bool Change_GasEnable(int16_t Index) const;
    void setChange_GasEnable(int16_t Index, bool vData);
    bool Change_GasPoint(int16_t Index) const;
    void setChange_GasPoint(int16_t Index, bool vData);
    bool Change_Warn(int16_t Index) const;
    void setChange_Warn(int16_t Index, bool vData);
    bool Change_Alarm(int16_t Index) const;
    void setChange_Alarm(int16_t Index, bool vData);
    bool Change_AutoCal(int16_t Index) const;
    void setChange_AutoCal(int16_t Index, bool vData);

    // Compensation coefficients, texts as the instrument sent them. Sensor is "LEL", "VOL" or
    // "CO2", compared exactly; any other Sensor reads empty and is not written.
    QString CompensationCoefficient(bool asSpan, const QString &Sensor) const;
    void setCompensationCoefficient(bool asSpan, const QString &Sensor, const QString &vData);
    // LEL (asLEL) or VOL, square term (asSquqre) or temperature term.
    QString CA(bool asLEL, bool asSquqre) const;
    void setCA(bool asLEL, bool asSquqre, const QString &vData);
    QString CC(bool asLEL, bool asSquqre) const;
    void setCC(bool asLEL, bool asSquqre, const QString &vData);
    QString CD(bool asSquqre) const;
    void setCD(bool asSquqre, const QString &vData);
    QString CL(bool asSquqre) const;
    void setCL(bool asSquqre, const QString &vData);
    QString CF(bool asSquqre) const;
    void setCF(bool asSquqre, const QString &vData);
    QString CM(bool asSquqre) const;
    void setCM(bool asSquqre, const QString &vData);
    QString CV(bool asSquqre) const;
    void setCV(bool asSquqre, const QString &vData);
    QString CW(bool asSquqre) const;
    void setCW(bool asSquqre, const QString &vData);
    QString CY(bool asSquqre) const;
    void setCY(bool asSquqre, const QString &vData);
    QString CX(bool asSquqre) const;
    void setCX(bool asSquqre, const QString &vData);

    // Fills the identity, the interval and gases 1 to 5 from the stored log head SeqNo, without
    // touching any change flag. Does nothing when the database file is missing or has no such row.
    void LoadDatabase(int32_t SeqNo);
    // Replaces this instrument's latest-calibration row as one transaction; a failure keeps the
    // old row and reaches the caller. Does nothing when the database file is missing. Returns 0.
    int16_t HistoryUpdate();

private:
    struct InstrumentGas {
        QString GasName;
        float GasDesit = 0;
        int16_t GasPoint = 0;
        QString GasUnit;
        float GasFullScale = 0;
        bool GasEnabled = false;
        float Warning = 0;
        float Alarm = 0;
        OleDate CalibDate = 0;
        float CalibBefore = 0;
        float CalibAfter = 0;
        float AutoCalib = 0;
        float LogMax = 0;
        float LogMin = 0;
        float LogAvr = 0;
        OleDate LogMaxDate = 0;
        OleDate LogMinDate = 0;
        bool Change_GasPoint = false;
        bool Change_GasEnable = false;
        bool Change_Warn = false;
        bool Change_Alarm = false;
        bool Change_AutoCal = false;
    };

    // The channel behind Index 0 to 6, or nullptr.
    const InstrumentGas *channel(int16_t Index) const;
    InstrumentGas *channel(int16_t Index);

    template <class T>
    T channelValue(int16_t Index, T InstrumentGas::*member) const;
    template <class T>
    void setChannelValue(int16_t Index, T InstrumentGas::*member, const T &vData,
                         bool InstrumentGas::*flag = nullptr);

    QString userID_, stationID_, serialNo_, dummySerial_;
    bool changeUserID_ = false, changeStationID_ = false, changeSerialNo_ = false, changeDummySerial_ = false;
    int32_t romNumber_ = 0;
    QString sum_;
    OleDate sysDate_ = 0, sysDateOffset_ = 0;
    int16_t intervals_ = 0, logOverWrite_ = 0, flowAdjust_ = 0, measType_ = 0, hcType_ = 0, dispMode_ = 0;
    bool changeInterval_ = false, changeLogOverWrite_ = false, changeFlowAdjust_ = false;
    bool changeMeasType_ = false, changeHCType_ = false, changeDispMode_ = false;
    bool commFlags_ = false;
    QString messageString_, failLine_;
    std::array<int16_t, 11> analogValue_{};
    std::array<float, 8> limitValue_{};
    std::array<InstrumentGas, 8> gas_{};

    // [asSpan][LEL, VOL, CO2]
    QString compensation_[2][3];
    // [asLEL][asSquqre]
    QString ca_[2][2], cc_[2][2];
    // [asSquqre]
    QString cd_[2], cl_[2], cf_[2], cm_[2], cv_[2], cw_[2], cy_[2], cx_[2];
};
