#pragma once
#include "logs/LogCollection.h"
#include "logs/TrendLog.h"

#include <QLatin1StringView>
#include <span>

// How both trend collections take one received line: the record of its record number, its
// block code with the minimum length, the identity lines stored here and every other code
// handed to the record's parser under the store-pass guard.
template <typename Record>
class TrendCollection : public LogCollection<Record> {
protected:
    enum class Kind { Parser, UserAndStation, Serial };
    struct BlockCode {
        QLatin1StringView code;
        int minimum;
        Kind kind;
        bool (Record::*parser)(const QString &, bool) = nullptr;
    };
    struct TakenLine {
        bool accepted = true;
        Record *record = nullptr;  // null when the line named no record
        QString code;
    };

    // A line shorter than 20 characters is accepted and ignored. A rejected line of a test
    // pass is added to FailLine; a failure thrown while the line is handled goes to the caller.
    TakenLine TakeLine(const QString &vData, bool testFlag, std::span<const BlockCode> codes) {
        TakenLine taken;
        if (vData.size() < 20)
            return taken;
        const QString line = this->PrintableLine(vData);
        taken.accepted = this->BeginLine(testFlag) && this->HasRecordNumber(line);
        if (taken.accepted) {
            taken.record = this->RecordOf(line);
            taken.code = line.mid(2, 2);
            taken.accepted = handle(line, testFlag, codes, taken.record, taken.code);
        }
        if (!taken.accepted && testFlag)
            this->AppendFailLine(line);
        return taken;
    }

private:
    bool handle(const QString &line, bool testFlag, std::span<const BlockCode> codes, Record *record,
                const QString &code) {
        for (const BlockCode &entry : codes) {
            if (code != entry.code)
                continue;
            if (line.size() < entry.minimum)
                return false;
            return this->GuardedLine(record, testFlag, [&] {
                if (entry.kind == Kind::Parser)
                    return (record->*entry.parser)(line, testFlag);
                if (!testFlag && entry.kind == Kind::UserAndStation) {
                    record->setGasBaseInfo(2, Field(line, 5, 10));
                    record->setGasBaseInfo(3, Field(line, 15, 10));
                } else if (!testFlag) {
                    record->setGasBaseInfo(4, Field(line, 5, 12));
                }
                return true;
            });
        }
        return true;  // a code neither table knows is accepted and ignored
    }
};
