#pragma once
#include "core/Messages.h"
#include "core/ProgramValues.h"
#include "core/TextHelpers.h"
#include "logs/LogCollection.h"

#include <QStringList>
#include <vector>

// The collection of one event download (alarm, trouble or power events). SetDatas picks the
// record of each received line by its record number and hands the line to the record's parser
// for its block code; lines that fail the test pass gather in FailLine. In debug mode the
// header line of an instrument identity not seen since the last Clear is announced in
// MessageString.
template <typename Record>
class EventLogCollection : public LogCollection<Record> {
    using Base = LogCollection<Record>;

public:
    using Parser = bool (Record::*)(const QString &vData, bool TestFlag);
    struct Block {
        QString code;     // the block code, characters 3-4
        int minLength;    // of the cleaned line
        Parser parser;    // none for the identity block, which the collection reads itself
        bool header;      // announced in debug mode
    };

    // Empties the announcement list, then removes every record.
    void Clear() {
        announcedKeys_.clear();
        Base::Clear();
    }

    // One received line, in the test pass (TestFlag True: validate only) or the store pass.
    bool SetDatas(const QString &vData, bool TestFlag) {
        QString line;
        bool result = false;
        if (vData.size() >= lineGate_) {
            line = Base::PrintableLine(vData);
            if (Base::HasRecordNumber(line))
                result = dispatch(*Base::RecordOf(line), line, TestFlag);
        }
        if (TestFlag && !result)
            Base::AppendFailLine(line);
        return result;
    }

protected:
    EventLogCollection(int lineGate, QString kindText, std::vector<Block> blocks)
        : lineGate_(lineGate), kindText_(std::move(kindText)), blocks_(std::move(blocks)) {}

private:
    static constexpr int kAnnouncedSlots = 100;

    bool dispatch(Record &record, const QString &line, bool TestFlag) {
        QString code = line.mid(2, 2);
        for (const Block &block : blocks_) {
            if (block.code != code)
                continue;
            if (line.size() < block.minLength)
                return false;
            if (!block.parser) {
                if (!TestFlag) {
                    record.setGasBaseInfo(2, line.mid(4, 10));
                    record.setGasBaseInfo(3, line.mid(14, 10));
                }
                return true;
            }
            bool result = (record.*block.parser)(line, TestFlag);
            if (block.header && !TestFlag)
                announce(record);
            return result;
        }
        return true;
    }

    // The identity as serial number (12), station (10) and user (10), each padded or cut.
    static QString instrumentKey(const Record &record) {
        auto field = [&record](int types, int width) {
            return record.GasBaseInfo(types).toString().leftJustified(width, u' ', true);
        };
        return field(4, 12) + field(3, 10) + field(2, 10);
    }

    void announce(const Record &record) {
        QString key = instrumentKey(record);
        for (const QString &known : announcedKeys_)
            if (known.trimmed() == key.trimmed())
                return;
        if (!DebugMode)
            return;
        Base::setMessageString(LoadMessage(2001, {kindText_}));
        // A full list keeps announcing further identities at each of their header lines.
        if (announcedKeys_.size() < kAnnouncedSlots)
            announcedKeys_ << key;
    }

    int lineGate_;
    QString kindText_;
    std::vector<Block> blocks_;
    QStringList announcedKeys_;
};
