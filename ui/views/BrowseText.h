#pragma once
// The export text of a stored log: the whole log as lines of fields, whatever its views show,
// for the clipboard (TAB between fields) and for CSV and text files ("," or TAB). Each kind of
// log has a layout of its own: a fixed title line, the log's identity as label/value lines, the
// column heads and one line per row. Every line ends in CR LF; dates are "yyyy/mm/dd hh:nn:ss"
// with the user's date and time separators. A field holding the separator, a double quote, CR
// or LF is written between double quotes, its quotes doubled; every other field as it stands.
//
// The trend and history texts are made from the loaded records; an event log's text reads the
// database. Failures go to the caller.
#include <QString>
#include <cstdint>

class clsAlarm;
class clsHistory;
class clsInterval;

// An interval trend: header, per-gas average, maximum and minimum, then samples and events in
// one time order. The walk leaves the written events marked taken in the record.
QString IntervalTrendText(clsInterval &log, const QString &separator);
// An alarm trend: header, then one line per sample.
QString AlarmTrendText(const clsAlarm &log, const QString &separator);
// A calibration history: identity, then per calibration a "Before" and an "After" line, in the
// record's order, readings neither converted nor tested against a limit.
QString HistoryText(const clsHistory &history, const QString &separator);
// The alarm-event (types 5), trouble-event (6) or power-event (7) log whose Log_Head row is
// `seqNo`, read from the database, newest first. Throws DatabaseError when the database cannot
// be read and LogNotStored when the log's head row is gone.
QString EventLogText(int32_t types, int32_t seqNo, const QString &separator);
