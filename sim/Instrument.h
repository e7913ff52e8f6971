#pragma once
#include "sim/LogLines.h"
#include "sim/Simulator.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <array>

namespace sim {

constexpr int kChannels = 7;
constexpr int kAnalogValues = 11;
constexpr int kLinesPerBlock = 47;

// The instrument's memory, held as the instrument keeps it: texts in their wire widths.
struct Memory {
    // Identity, blank-padded to 10, 10, 12 and 12 characters.
    QByteArray userId = "USER      ";
    QByteArray stationId = "STATION   ";
    QByteArray serialNo = "SN0000000001";
    QByteArray dummySerial = "DUMMY000001 ";

    int32_t romNumber = 120;
    QByteArray sum = "3A7F";  // program checksum, hexadecimal text
    std::array<int16_t, kAnalogValues> analog{};

    int16_t interval = 60;  // seconds
    int16_t overwrite = 0;
    int16_t flow = 0;
    int16_t measType = 1;
    int16_t hcType = 0;
    int16_t dispMode = 0;

    // Gas channel: enabled flag and its 18-character definition (name 4, full scale 5,
    // resolution step 5, unit 4); a disabled channel answers 18 "*".
    std::array<bool, kChannels> gasEnabled{};
    std::array<QByteArray, kChannels> gasDefinition;
    // Levels and current readings, five characters each; disabled channels answer "*****".
    std::array<QByteArray, kChannels> warning;
    std::array<QByteArray, kChannels> alarm;
    std::array<QByteArray, kChannels> span;
    std::array<QByteArray, kChannels> reading;

    // Compensation: "C1" six coefficients, "CA" and "CC" four terms, the other eight two.
    QMap<QByteArray, QList<QByteArray>> compensation;

    // Latest calibration per channel, 22 characters: yymmdd hhnnss before(5) after(5).
    std::array<QByteArray, kChannels> latestCalibration;

    QByteArray eeprom;
    QByteArray fram;

    // Calibration and erase polls answer SUB (busy) this many times before the result.
    int busyPolls = 0;
    QByteArray zeroResult = "0000000";
    QByteArray spanResult = "0000000";

    // Logs, one line per entry as the instrument sends them (all records in order).
    QList<QByteArray> intervalTrends;  // "DR,R"
    QList<QByteArray> alarmTrends;     // "DJ,R"
    QList<QByteArray> alarmEvents;     // "VE,R"
    QList<QByteArray> troubleEvents;   // "TV,R"
    QList<QByteArray> powerEvents;     // "DO,R"
    std::array<QList<QByteArray>, kChannels> history;  // "IH,R,n"

    // The instrument's clock: runs on from `clock` as set at `clockSetAt` (system time).
    QDateTime clock;
    QDateTime clockSetAt;
    bool clockRuns = true;

    // A four-gas instrument of measurement type 1 with a plain memory image.
    static Memory standard();

    QDateTime now() const;
    void setClock(const QDateTime &value);
    // Sets a channel's gas from values (the wire forms are built here).
    void setGas(int channel, const QByteArray &name, double fullScale, double step, const QByteArray &unit);
    void disableGas(int channel);
    int decimals(int channel) const;
    void setLatestCalibration(int channel, const QDateTime &when, double before, double after);
    // The identity and the four gas columns of the logs, as this instrument writes them: each
    // column the gas of the channel `LogColumnChannel` gives for the measurement type.
    LogIdentity logIdentity() const;
    LogGasTable logGases() const;
};

// The five-character right-aligned form of a number with `decimals` decimals, only the last
// five characters kept; "*****" for values of -101 and below (no value).
QByteArray field5(double value, int decimals);

// An instrument: the memory and the handlers of every command the program sends, plugged
// into a simulator's command table.
class Instrument {
public:
    explicit Instrument(Simulator &simulator, Memory memory = Memory::standard());
    Instrument(const Instrument &) = delete;
    Instrument &operator=(const Instrument &) = delete;

    Memory &memory() { return memory_; }
    const Memory &memory() const { return memory_; }

    // Block bodies of a log: the three envelope fields, then at most `perBlock` lines each.
    static QList<QByteArray> logBlocks(const QList<QByteArray> &lines, int perBlock = kLinesPerBlock);
    // Block bodies of a memory image: 128 bytes a block as hexadecimal text.
    static QList<QByteArray> dumpBlocks(const QByteArray &bytes);

private:
    void install(Simulator &simulator);
    Reply readIdentity(const QByteArray &value, int width) const;
    Reply writeIdentity(const HostFrame &request, QByteArray &target, int width);
    Reply readLevels(const std::array<QByteArray, kChannels> &levels) const;
    Reply writeLevels(const HostFrame &request, std::array<QByteArray, kChannels> &levels);
    Reply poll(const QByteArray &result);
    void calibrate(const QByteArray &flags, const QList<QByteArray> &spanValues);
    QByteArray gasField(int channel) const;

    Memory memory_;
    int busyLeft_ = 0;
    bool erasing_ = false;
};

}  // namespace sim
