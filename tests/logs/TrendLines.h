#pragma once
// Builders of received trend lines (the two passes of a block come from LogLines.h): record number, block code, then the fields at the
// positions of the line layouts (counted from 1), padded with blanks.
#include "core/SerialLogSink.h"
#include "instrument/DefaultInstrument.h"
#include "logs/LogLines.h"
#include "support/TestSupport.h"

#include <QString>
#include <QStringList>

namespace trendlines {

inline QString pad(QString text, int length) { return text.leftJustified(length, u' '); }
inline QString two(int value) { return QString::number(value).rightJustified(2, u'0'); }
inline QString four(int value) { return QString::number(value).rightJustified(4, u'0'); }
inline QString five(const QString &text) { return text.rightJustified(5, u' '); }

// Header AD/BD: yymmdd hhnnss interval.
inline QString header(const QString &rec, const QString &code, int yy, int mm, int dd, int hh, int nn, int ss,
                      int interval) {
    return pad(rec + code + two(yy) + two(mm) + two(dd) + two(hh) + two(nn) + two(ss) + four(interval), 24);
}
// Sample A0/B0: four readings of five characters, now-event, now-calibrating, sample number.
inline QString sample(const QString &rec, const QString &code, int number, const QStringList &readings,
                      bool calibrating = false) {
    QString line = rec + code;
    for (const QString &reading : readings)
        line += five(reading);
    return line + u'0' + (calibrating ? u'1' : u'0') + four(number);
}
// Event A1..A5: status digit at 5-6, sample number at 9-12, offset in seconds at 23-26.
inline QString event(const QString &rec, const QString &code, int digit, int number, int offset) {
    return pad(rec + code + two(digit) + "  " + four(number), 22) + four(offset);
}
// Gas table AC/BC: per gas name (3), full scale (5), resolution step (5).
inline QString gasTable(const QString &rec, const QString &code, const QStringList &gases) {
    QString line = rec + code;
    for (const QString &gas : gases)
        line += gas.leftJustified(13, u' ');
    return line;
}
// Summary AE..AI: average, extreme, date yymmdd, time hhnnss.
inline QString summary(const QString &rec, const QString &code, const QString &average, const QString &extreme,
                       const QString &date, const QString &time) {
    return rec + code + five(average) + five(extreme) + date + time;
}

// The instrument of a download. The gas units of a log come from DefaultInstrument, which the
// start-up makes before any download: here channel n has the unit "un".
inline std::shared_ptr<clsInstrument> testInstrument(int16_t measType, int32_t romNumber = 0) {
    for (int16_t channel = 0; channel < clsInstrument::kChannels; ++channel)
        DefaultInstrument()->setGasUnit(channel, QStringLiteral("u%1").arg(channel));
    auto instrument = std::make_shared<clsInstrument>();
    instrument->setMeasType(measType);
    instrument->setRomNumber(romNumber);
    return instrument;
}

// One block as the link hands it over: every line tested, then, when all passed, stored.
using loglines::handBlock;

// Captures the serial-log notes while it lives.
class NoteCapture {
public:
    NoteCapture() {
        InstallSerialLogWriter([this](const QString &line) { notes << line; });
    }
    ~NoteCapture() { InstallSerialLogWriter({}); }
    QStringList notes;
};

}  // namespace trendlines
