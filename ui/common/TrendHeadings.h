#pragma once
// The headings of a trend log that the Log Browse page and the printed trend reports share.
#include "core/Messages.h"
#include "core/DateText.h"
#include "core/Readings.h"
#include "logs/LogRecordSupport.h"

#include <QStringList>
#include <QVariantList>
#include <array>
#include <cstdint>

// The header rows of a trend log as its summary and its report list them, each a caption and a
// value: "Property" and "Value", then the log's name, its time under the caption `timeCaption`
// (5607 "Start Date/Time" for an interval trend, 5616 "Alarm Date/Time" for an alarm trend), the
// instrument's serial number, station and user, `count` and the logging interval in seconds.
template <typename Log>
std::array<QVariantList, 8> TrendPropertyRows(const Log &log, int timeCaption, int32_t count) {
    return {{
        {LoadMessage(5604), LoadMessage(5605)},
        {LoadMessage(5606), log.GasBaseInfo(0)},
        {LoadMessage(timeCaption), log.GasBaseInfo(1)},
        {LoadMessage(5608), log.GasBaseInfo(4)},
        {LoadMessage(5609), log.GasBaseInfo(3)},
        {LoadMessage(5610), log.GasBaseInfo(2)},
        {LoadMessage(5611), count},
        {LoadMessage(5612), log.GasBaseInfo(6)},
    }};
}

// "No", "Date/Time" and the titles of the four gases with their full scales: the column heads
// of a trend's table.
inline QStringList TrendHeading(const GasColumnRecord &log) {
    QStringList heading{LoadMessage(5620), LoadMessage(5621)};
    for (int16_t g = 0; g < 4; ++g)
        heading << GasColumnTitle(&log, g, true);
    return heading;
}

// "mm/dd hh:nn:ss" of a trend summary's date (the time of a maximum or a minimum); the empty text
// for a value that holds no date.
inline QString MonthDayTimeOf(const QVariant &value) {
    OleDate date = 0;
    return VariantDate(value, date) ? MonthDayTimeText(date) : QString();
}
