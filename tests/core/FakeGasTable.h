/*
 * An in-memory gas table for tests: it implements SettingsInstrument with plain public members
 * that tests set and read directly. Channel accessors pass through gas(), so indices 0 to 6 reach
 * a record and any other index reads as empty, false or zero while writes are dropped. Warning and
 * Alarm pass through level() instead, which also reaches record 7 and throws VbError past it.
 * FreshSettings swaps the program-wide settings for defaults around a test and points their
 * DefaultGasTable at its own table.
 */
#pragma once
#include "core/Settings.h"
#include "core/VbError.h"

#include <array>

// A gas table with the index rules of the instrument record: channels 0 to 6, Warning and Alarm
// also the spare record 7 and an out-of-range error beyond it.
class FakeGasTable : public SettingsInstrument {
public:
    // Every field defaults to false or zero, so a channel no test touched reads as disabled with
    // no levels.
    struct Channel {
        QString name, unit;
        bool enabled = false;
        int16_t point = 0;
        float warning = 0, alarm = 0, desit = 0, fullScale = 0, autoCalib = 0;
    };
    int16_t intervals = 0, logOverWrite = 0;
    // Eight records: 0 to 6 for every accessor, 7 only through Warning and Alarm.
    std::array<Channel, 8> channels;

    int16_t Intervals() const override { return intervals; }
    void setIntervals(int16_t v) override { intervals = v; }
    int16_t LogOverWrite() const override { return logOverWrite; }
    void setLogOverWrite(int16_t v) override { logOverWrite = v; }
    QString GasName(int16_t i) const override { return gas(i) ? channels[i].name : QString(); }
    void setGasName(int16_t i, const QString &v) override { if (gas(i)) channels[i].name = v; }
    bool GasEnabled(int16_t i) const override { return gas(i) && channels[i].enabled; }
    void setGasEnabled(int16_t i, bool v) override { if (gas(i)) channels[i].enabled = v; }
    int16_t GasPoint(int16_t i) const override { return gas(i) ? channels[i].point : 0; }
    void setGasPoint(int16_t i, int16_t v) override { if (gas(i)) channels[i].point = v; }
    QString GasUnit(int16_t i) const override { return gas(i) ? channels[i].unit : QString(); }
    void setGasUnit(int16_t i, const QString &v) override { if (gas(i)) channels[i].unit = v; }
    float Warning(int16_t i) const override { return level(i).warning; }
    void setWarning(int16_t i, float v) override { level(i).warning = v; }
    float Alarm(int16_t i) const override { return level(i).alarm; }
    void setAlarm(int16_t i, float v) override { level(i).alarm = v; }
    float GasDesit(int16_t i) const override { return gas(i) ? channels[i].desit : 0; }
    void setGasDesit(int16_t i, float v) override { if (gas(i)) channels[i].desit = v; }
    float GasFullScale(int16_t i) const override { return gas(i) ? channels[i].fullScale : 0; }
    void setGasFullScale(int16_t i, float v) override { if (gas(i)) channels[i].fullScale = v; }
    float AutoCalib(int16_t i) const override { return gas(i) ? channels[i].autoCalib : 0; }
    void setAutoCalib(int16_t i, float v) override { if (gas(i)) channels[i].autoCalib = v; }

private:
    // For example, GasName(7) gives an empty QString and setGasName(7, ...) changes nothing.
    static bool gas(int16_t i) { return i >= 0 && i <= 6; }
    // One range check serves both getter and setter by handing out a mutable record even from a
    // const method; Alarm(7) reads channels[7].alarm, while Alarm(-1) or Alarm(8) throws.
    Channel &level(int16_t i) const {
        if (i < 0 || i > 7)
            throw VbError(VbError::SubscriptOutOfRange);
        return const_cast<Channel &>(channels[i]);
    }
};

// Fresh program-wide settings around each test, with a fake DefaultInstrument gas table.
class FreshSettings {
public:
    FreshSettings() {
        Settings() = ProgramSettings();
        Settings().DefaultGasTable = &table;
    }
    // Replacing the whole settings value on the way out drops this object's table pointer along
    // with every other change a test made.
    ~FreshSettings() { Settings() = ProgramSettings(); }
    FakeGasTable table;
};
