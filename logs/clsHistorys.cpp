/*
 * Parses calibration-history lines into one history record, keyed "01 L", which is made on the
 * first line.
 */
#include "logs/clsHistorys.h"

#include "core/Readings.h"
#include "logs/LogRecordSupport.h"

bool clsHistorys::SetDatas(int16_t GasNo, const QString &vData, bool TestFlag) {
    // Lines of 20 characters or fewer fail before the record is made.
    if (vData.size() <= 20)
        return false;
    QString line = PrintableLine(vData);
    const QString key = QStringLiteral("01 L");
    clsHistory *record = Item(key);
    if (!record)
        record = Add(key, 0);

    bool result = false;
    OleDate when = kZeroDate;
    int date[3];
    int time[3];
    // The date is three two-digit numbers from offset 2 (year after 2000, month, day) and the time
    // three from offset 8.
    if (ReadNumberPairs(line, 2, 3, date)) {
        when = DateSerial(2000 + date[0], date[1], date[2]);
        if (ReadNumberPairs(line, 8, 3, time)) {
            when += TimeSerial(time[0], time[1], time[2]);
            result = true;
        }
    }
    float before = ParseReading(line.mid(14, 5));
    float after = ParseReading(line.mid(19, 5));
    // The store pass adds the result even when parsing failed. It uses the zero date, or the date
    // without a time.
    if (!TestFlag)
        record->AddHistory(GasNo, when, before, after);
    return result;
}
