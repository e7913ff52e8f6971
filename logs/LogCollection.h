#pragma once
#include "core/Numbers.h"
#include "core/VbError.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class clsInstrument;

// The mechanics every log collection shares: records in order of creation, reachable by key
// (compared without regard to case) or by position counted from 1, the instrument handed to
// every new record, the selected record, the progress mailbox and the failed lines.
//
// Record needs: Key()/setKey(), setSeqNo(), setInstrument(std::shared_ptr<clsInstrument>), and to be
// copyable when a collection uses the store-pass guard below.
template <typename Record>
class LogCollection {
public:
    // Each record names the serial number it was recorded under (GasBaseInfo(4)). A kind whose
    // records carry none hides this with False: it is stored under the instrument record's identity.
    static constexpr bool kRecordsCarrySerialNo = true;

    LogCollection() = default;
    LogCollection(const LogCollection &) = delete;
    LogCollection &operator=(const LogCollection &) = delete;

    // A key already in the list is error 457, as a keyed collection reports it.
    Record *Add(const QString &key, int32_t seqNos) {
        if (indexOf(key) >= 0)
            throw VbError(457, QStringLiteral("This key is already associated with an element of this collection"));
        auto record = std::make_unique<Record>();
        record->setKey(key);
        record->setSeqNo(seqNos);
        if (instruments_)
            record->setInstrument(instruments_);
        records_.push_back(std::move(record));
        return records_.back().get();
    }

    // Null when no record matches; a failed lookup is no error.
    Record *Item(const QString &key) const {
        qsizetype index = indexOf(key);
        return index < 0 ? nullptr : records_[index].get();
    }
    Record *Item(int32_t position) const {
        return position >= 1 && position <= Count() ? records_[position - 1].get() : nullptr;
    }

    int32_t Count() const { return static_cast<int32_t>(records_.size()); }

    // A key that matches no record is error 5, a position out of range error 9.
    void Remove(const QString &key) {
        qsizetype index = indexOf(key);
        if (index < 0)
            throw VbError(VbError::InvalidCall);
        erase(index);
    }
    void Remove(int32_t position) {
        if (position < 1 || position > Count())
            throw VbError(VbError::SubscriptOutOfRange);
        erase(position - 1);
    }

    void Clear() {
        for (int32_t position = Count(); position >= 1; --position)
            Remove(Item(position)->Key());
        passFailed_ = false;
    }

    // Iteration in list order: for (Record &record : collection.NewEnum()).
    class Iterator {
    public:
        using Inner = typename std::vector<std::unique_ptr<Record>>::const_iterator;
        explicit Iterator(Inner inner) : inner_(inner) {}
        Record &operator*() const { return **inner_; }
        Iterator &operator++() {
            ++inner_;
            return *this;
        }
        bool operator==(const Iterator &other) const { return inner_ == other.inner_; }

    private:
        Inner inner_;
    };
    struct Range {
        Iterator first, last;
        Iterator begin() const { return first; }
        Iterator end() const { return last; }
    };
    Range NewEnum() const { return {Iterator(records_.cbegin()), Iterator(records_.cend())}; }
    Iterator begin() const { return Iterator(records_.cbegin()); }
    Iterator end() const { return Iterator(records_.cend()); }

    std::shared_ptr<clsInstrument> Instruments() const { return instruments_; }
    void setInstruments(std::shared_ptr<clsInstrument> instrument) { instruments_ = std::move(instrument); }

    // The selected record by its key; a stored key whose record was removed is error 5.
    Record *SelectedItem() const {
        if (selectedKey_.isEmpty())
            return nullptr;
        Record *record = Item(selectedKey_);
        if (!record)
            throw VbError(VbError::InvalidCall);
        return record;
    }
    void setSelectedItem(const Record *record) { selectedKey_ = record ? record->Key() : QString(); }

    QString MessageString() const { return messageString_; }
    void setMessageString(const QString &text) { messageString_ = text; }
    QString FailLine() const { return failLine_; }
    void setFailLine(const QString &text) { failLine_ = text; }

protected:
    // The line as the records see it: every character outside the codes 32..126 removed.
    static QString PrintableLine(const QString &received) {
        QString line;
        line.reserve(received.size());
        for (QChar c : received)
            if (c.unicode() >= 32 && c.unicode() <= 126)
                line.append(c);
        return line;
    }

    // The two leading characters must read as a number; the key is them followed by " L".
    static bool HasRecordNumber(const QString &line) {
        double ignored = 0;
        return line.size() >= 2 && ParseInstrumentNumber(line.left(2), ignored);
    }
    static QString RecordKey(const QString &line) { return line.left(2) + QStringLiteral(" L"); }

    // The record of a line, created on first use (in either pass).
    Record *RecordOf(const QString &line) {
        QString key = RecordKey(line);
        Record *record = Item(key);
        return record ? record : Add(key, 0);
    }

    void AppendFailLine(const QString &line) { failLine_ += QStringLiteral("\r\n") + line; }

    // Keeps the store pass of one block all or nothing. The link offers every line of a block
    // with TestFlag True, then every line again with TestFlag False; the first test line after
    // a store pass therefore starts a new block. Before a store line touches a record, the
    // record is copied; when a store line fails (False or a thrown error), every record touched
    // in this pass gets its copy back and the rest of the pass is refused, so a resent block
    // starts from the same state as the first attempt.
    //
    // BeginLine runs first for every handled line; False means: refuse, this store pass failed.
    bool BeginLine(bool testFlag) {
        if (testFlag) {
            saved_.clear();
            passFailed_ = false;
        }
        return !passFailed_;
    }
    // Runs the handler of one line on its record under that guard.
    template <typename Handler>
    bool GuardedLine(Record *record, bool testFlag, Handler handler) {
        if (testFlag)
            return handler();
        keep(record);
        bool accepted = false;
        try {
            accepted = handler();
        } catch (...) {
            rollBack();
            throw;
        }
        if (!accepted)
            rollBack();
        return accepted;
    }

private:
    qsizetype indexOf(const QString &key) const {
        for (size_t i = 0; i < records_.size(); ++i)
            if (records_[i]->Key().compare(key, Qt::CaseInsensitive) == 0)
                return static_cast<qsizetype>(i);
        return -1;
    }
    void erase(qsizetype index) {
        saved_.clear();  // a saved copy must never point at a removed record
        records_.erase(records_.begin() + index);
    }
    void keep(Record *record) {
        for (const auto &entry : saved_)
            if (entry.first == record)
                return;
        saved_.emplace_back(record, *record);
    }
    void rollBack() {
        for (auto &entry : saved_)
            *entry.first = std::move(entry.second);
        saved_.clear();
        passFailed_ = true;
    }

    std::vector<std::unique_ptr<Record>> records_;
    std::shared_ptr<clsInstrument> instruments_;
    QString selectedKey_;
    QString messageString_;
    QString failLine_;
    std::vector<std::pair<Record *, Record>> saved_;  // copies taken in the running store pass
    bool passFailed_ = false;
};
