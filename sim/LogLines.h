#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <array>
#include <vector>

// Log lines as the instrument formats them, built from values: for the simulator's logs and
// for fixtures of tests elsewhere. Every line starts with a two-digit record number and a
// two-character block code; readings are five characters, right-aligned.
namespace sim {

// One gas column of a log's gas table; a name of "***" marks a column not in use.
struct LogGas {
    QByteArray name = "***";  // three characters
    double fullScale = 0;
    double step = 1;
    int decimals() const;
};
using LogGasTable = std::array<LogGas, 4>;

struct LogIdentity {
    QByteArray userId;     // up to 10 characters
    QByteArray stationId;  // up to 10
    QByteArray serialNo;   // up to 12
};

// A date and time as the instrument writes it: yymmddhhnnss.
QByteArray stamp12(const QDateTime &when);

// Reading status codes (-101 no data ... -116) in the words the instrument sends.
QByteArray reading5(double value, int decimals);

// Single lines. `code` is the two-character block code ("AA", "BA", "CA", "DA" ...).
QByteArray identityLine(int record, const char *code, const LogIdentity &id);
QByteArray serialLine(int record, const char *code, const QByteArray &serialNo, int count);
QByteArray gasTableLine(int record, const char *code, const LogGasTable &gases);
// "AD"/"BD": date and time, interval in seconds, sample count.
QByteArray trendHeaderLine(int record, const char *code, const QDateTime &when, int interval, int count);
// "AE".."AI": average, extreme and its time ("******" when `when` is not valid).
QByteArray summaryLine(int record, const char *code, double average, double extreme, const QDateTime &when, int decimals);
// "A0": four readings, the now-event and now-calibrating flags, the sample number.
QByteArray intervalSampleLine(int record, const std::array<double, 4> &values, const LogGasTable &gases,
                              bool nowEvent, bool nowCalib, int number);
// "A1".."A5": an event of gas 1..4 (5: all four) with its status digit (0..11 for -102..-113),
// the sample it follows and an offset in seconds.
QByteArray intervalEventLine(int record, int gasDigit, int statusDigit, int sampleNumber, int offset);
// "B0".."B4": four readings and the sample number 1..720 (361 is the alarm point).
QByteArray alarmSampleLine(int record, const std::array<double, 4> &values, const LogGasTable &gases, int number);
// "CD"/"DD": the event's date and time.
QByteArray eventTimeLine(int record, const char *code, const QDateTime &when);
// "C1".."C4" (alarm) or "D1".."D5" (trouble, 5 the instrument body): status digit and flags.
QByteArray eventLine(int record, char letter, int gasDigit, int statusDigit, bool nowEvent, bool nowCalib);
// "FD": a power on or off.
QByteArray powerLine(int record, const QDateTime &when, bool on);
// A calibration-history entry: entry number, date and time, readings before and after.
QByteArray historyLine(int number, const QDateTime &when, const QByteArray &before, const QByteArray &after);
QByteArray historyLine(int number, const QDateTime &when, double before, double after, int decimals);

// Whole logs, in the order the instrument sends their lines.
struct IntervalEventEntry {
    int gasDigit = 1;
    int statusDigit = 0;
    int afterSample = 0;  // the event line follows this sample (0: before the first)
    int offset = 0;
};
QList<QByteArray> intervalTrend(int record, const LogIdentity &id, const LogGasTable &gases, const QDateTime &start,
                                int interval, const std::vector<std::array<double, 4>> &samples,
                                const std::vector<IntervalEventEntry> &events = {});
// Samples numbered from `firstNumber`; the header time is the alarm point (sample 361).
QList<QByteArray> alarmTrend(int record, const LogIdentity &id, const LogGasTable &gases, const QDateTime &alarmPoint,
                             int interval, const std::vector<std::array<double, 4>> &samples, int firstNumber = 1);
// letter 'C' for an alarm event, 'D' for a trouble event.
QList<QByteArray> eventLog(int record, char letter, const LogIdentity &id, const LogGasTable &gases, const QDateTime &when,
                           int gasDigit, int statusDigit, bool nowEvent = false, bool nowCalib = false);
QList<QByteArray> powerLog(int record, const QList<QPair<QDateTime, bool>> &events);

}  // namespace sim
