/*
 * Keeps one program-wide clsInstrument and lets the settings read and write it through an adapter
 * that forwards every gas-table getter and setter to that record. The record and its adapter are
 * built together inside a function-local static on the first call to Default(). A namespace-scope
 * initializer registers a maker with the settings, so either side can cause that construction
 * first. GasColumnTitle wraps a record in a read-only column view and passes that view to the
 * pointer overload.
 */
#include "instrument/DefaultInstrument.h"

#include "core/Readings.h"
#include "core/Settings.h"

namespace {

// The settings file's view of an instrument record.
class InstrumentGasTable : public SettingsInstrument {
public:
    // Holds a reference, not ownership, so the record must outlive the table; Default() keeps both
    // in one static object.
    explicit InstrumentGasTable(clsInstrument &record) : r_(record) {}

    int16_t Intervals() const override { return r_.Intervals(); }
    void setIntervals(int16_t value) override { r_.setIntervals(value); }
    int16_t LogOverWrite() const override { return r_.LogOverWrite(); }
    void setLogOverWrite(int16_t value) override { r_.setLogOverWrite(value); }
    QString GasName(int16_t i) const override { return r_.GasName(i); }
    void setGasName(int16_t i, const QString &value) override { r_.setGasName(i, value); }
    bool GasEnabled(int16_t i) const override { return r_.GasEnabled(i); }
    void setGasEnabled(int16_t i, bool value) override { r_.setGasEnabled(i, value); }
    int16_t GasPoint(int16_t i) const override { return r_.GasPoint(i); }
    void setGasPoint(int16_t i, int16_t value) override { r_.setGasPoint(i, value); }
    QString GasUnit(int16_t i) const override { return r_.GasUnit(i); }
    void setGasUnit(int16_t i, const QString &value) override { r_.setGasUnit(i, value); }
    float Warning(int16_t i) const override { return r_.Warning(i); }
    void setWarning(int16_t i, float value) override { r_.setWarning(i, value); }
    float Alarm(int16_t i) const override { return r_.Alarm(i); }
    void setAlarm(int16_t i, float value) override { r_.setAlarm(i, value); }
    float GasDesit(int16_t i) const override { return r_.GasDesit(i); }
    void setGasDesit(int16_t i, float value) override { r_.setGasDesit(i, value); }
    float GasFullScale(int16_t i) const override { return r_.GasFullScale(i); }
    void setGasFullScale(int16_t i, float value) override { r_.setGasFullScale(i, value); }
    float AutoCalib(int16_t i) const override { return r_.AutoCalib(i); }
    void setAutoCalib(int16_t i, float value) override { r_.setAutoCalib(i, value); }

private:
    clsInstrument &r_;
};

// An instrument's gases as column titles see them.
class InstrumentColumns : public GasColumnRecord {
public:
    explicit InstrumentColumns(const clsInstrument &record) : r_(record) {}

    Kind gasColumnKind() const override { return Kind::Instrument; }
    QString gasColumnName(int16_t gasNo) const override { return r_.GasName(gasNo); }
    float gasColumnFullScale(int16_t gasNo) const override { return r_.GasFullScale(gasNo); }
    QString gasColumnUnit(int16_t gasNo) const override { return r_.GasUnit(gasNo); }

private:
    const clsInstrument &r_;
};

struct DefaultRecord {
    std::shared_ptr<clsInstrument> record = std::make_shared<clsInstrument>();
    // Declared after record so it is built after it; in the other order *record would dereference
    // a still-empty pointer.
    InstrumentGasTable table{*record};
};

DefaultRecord &Default() {
    // Built once, on the first call, so whichever side asks first gets a finished record, whatever
    // order the files' statics start in.
    static DefaultRecord made;
    return made;
}

// The settings make the record on their first use of its gas table, whatever the start-up order.
[[maybe_unused]] const bool makerInstalled = [] {
    // Only the maker is registered here; Default() runs when the settings first call it.
    SetDefaultGasTableMaker([]() -> SettingsInstrument & { return Default().table; });
    return true;
}();

}  // namespace

const std::shared_ptr<clsInstrument> &DefaultInstrument() {
    // Set on every call, so after any call the settings and the caller work on the same record.
    Settings().DefaultGasTable = &Default().table;
    return Default().record;
}

QString GasColumnTitle(const clsInstrument &record, int16_t gasNo, bool withFullScale) {
    const InstrumentColumns columns(record);
    // columns is a stack object holding a reference to record, and it ends when this call returns.
    return GasColumnTitle(&columns, gasNo, withFullScale);
}
