/*
 * Collects power-on and power-off entries from FD lines through SetDataF0 into a vector. Update
 * writes those not yet stored under the instrument identity's Log_Head row of Types 7, creating
 * that row when none exists.
 */
#include "logs/clsPowerEvent.h"

#include "core/LogDatabase.h"
#include "core/Numbers.h"
#include "core/TextHelpers.h"
#include "instrument/clsInstrument.h"
#include "platform/Database.h"

#include <algorithm>

clsPowerEvent::clsPowerEvent() : EventLogRecord(false) { ClearDatas(); }

void clsPowerEvent::ClearDatas() {
    error_ = false;
    setSeqNo(0);
    entries_.clear();
    clearHeader();
}

namespace {
// Shared range check: indexes outside the held entries are neither read nor written.
bool held(const std::vector<PowerEntry> &entries, int16_t Index) { return Index >= 0 && size_t(Index) < entries.size(); }
}  // namespace

bool clsPowerEvent::Flags(int16_t Index) const { return held(entries_, Index) && entries_[Index].Flags; }
void clsPowerEvent::setFlags(int16_t Index, bool vData) {
    if (held(entries_, Index))
        entries_[Index].Flags = vData;
}
OleDate clsPowerEvent::Dates(int16_t Index) const { return held(entries_, Index) ? entries_[Index].Dates : kZeroDate; }
void clsPowerEvent::setDates(int16_t Index, OleDate vData) {
    if (held(entries_, Index))
        entries_[Index].Dates = vData;
}

int16_t clsPowerEvent::DataCount() const { return ToInteger(double(entries_.size())); }
// A negative count clears the list; added entries take the current time and Flags False.
void clsPowerEvent::setDataCount(int16_t vData) { entries_.resize(std::max<int16_t>(vData, 0), PowerEntry{OleNow(), false}); }

bool clsPowerEvent::SetDataF0(const QString &vData, bool TestFlag) {
    int fields[6];
    // Six numbers (year, month, day, hour, minute, second) must read from offset 4, or the line
    // fails in both passes.
    if (!ReadNumberPairs(vData, 4, 6, fields))
        return false;
    if (!TestFlag) {
        // The two-digit year is counted from 2000.
        OleDate when = DateSerial(2000 + fields[0], fields[1], fields[2]) + TimeSerial(fields[3], fields[4], fields[5]);
        // Zero-based mid(16, 4) is characters 17-20, where "1111" marks power on.
        entries_.push_back(PowerEntry{when, vData.mid(16, 4) == QLatin1String("1111")});
    }
    return true;
}

void clsPowerEvent::Update() {
    // Empty lists touch neither the instrument nor the database.
    if (entries_.empty())
        return;
    clsInstrument &instrument = requireInstrument();
    Database db = OpenLogDatabase(true);
    Database::Transaction transaction(db);
    int32_t head = FindIdentityHead(db, instrument.UserID(), instrument.StationID(), instrument.SerialNo(), 7);
    if (head < 0) {
        head = db.nextSeqNo(QStringLiteral("Log_Head"));
        // Dcount records the entry count only when the head is created.
        db.exec(QStringLiteral("INSERT INTO Log_Head (SeqNo,Names,Dates,UserID,StationID,SerialNo,Types,RomNum,"
                               "Interval,FolderID,Dcount) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                {head, QStringLiteral("Power Events"), OleDateToIso(instrument.SysDate()), BlankToStar(instrument.UserID()),
                 BlankToStar(instrument.StationID()), BlankToStar(instrument.SerialNo()), 7, instrument.RomNumber(),
                 instrument.Intervals(), QStringLiteral("-----"), qlonglong(entries_.size())});
    }
    int32_t next = db.nextSeqNo(QStringLiteral("Power_Event"));
    for (const PowerEntry &entry : entries_) {
        QString when = OleDateToIso(entry.Dates);
        // Entries whose time is already stored under this head are skipped, so repeating a
        // download adds no duplicates, and the SeqNo counter advances only for rows inserted.
        if (!db.query(QStringLiteral("SELECT SeqNo FROM Power_Event WHERE RelNo = ? AND Dates = ? LIMIT 1"), {head, when})
                 .empty())
            continue;
        db.exec(QStringLiteral("INSERT INTO Power_Event (SeqNo,RelNo,Dates,Power_Type) VALUES (?,?,?,?)"),
                {next++, head, when, entry.Flags});
    }
    transaction.commit();
}
