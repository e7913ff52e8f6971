#pragma once
#include "core/OleDate.h"
#include "core/Readings.h"

#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class clsInstrument;

// The stored form of one gas channel of a calibration history.
struct HistoryGasInfo {
    QString Name;
    float Full = -101;
    float Desit = -101;
    int16_t Point = 0;
    bool Enable = false;
    QString Unit;
};

// The readings before and after one calibration of one gas.
struct HistoryCell {
    float Before = -101;
    float After = -101;
};

// The calibration history of one instrument: calibration dates and, per date and gas channel,
// the readings before and after the calibration. Filled either by the history download
// (AddHistory, stored by HistoryUpdate) or from the database (ReLoad, newest date first).
class clsHistory : public GasColumnRecord {
public:
    static constexpr int kGases = 8;      // gas channels 0 to 6 and a spare 7
    static constexpr int kColumns = 301;  // date columns always held; more are added as needed

    clsHistory();
    clsHistory(const clsHistory &) = delete;
    clsHistory &operator=(const clsHistory &) = delete;

    // The number of dates the last ReLoad read.
    int16_t DataCount() const;
    QString Key() const { return key_; }
    void setKey(const QString &vData) { key_ = vData; }
    // Nothing in the program sets it; the download sequence reads it after HistoryUpdate.
    bool Error() const { return error_; }
    void setError(bool vData) { error_ = vData; }
    int32_t SeqNo() const { return seqNo_; }
    void setSeqNo(int32_t vData) { seqNo_ = vData; }

    // Reads the stored history SeqNo: header and gas definitions of its head row, and its
    // history rows newest first. Returns whether the head row was found; the rows pointing to
    // SeqNo are read either way. A missing database reads nothing. Database failures go to the
    // caller.
    bool ReLoad();

    // Merges one calibration result: a new date takes the next column, a known one its own.
    // VbError 9 for a GasNo outside 0 to 7.
    void AddHistory(int16_t GasNo, OleDate Dates, float Before, float After);

    void ClearDatas();

    // The number of distinct dates AddHistory collected.
    int16_t DCount() const;
    void setDCount(int16_t vData);

    // Header by code: 1 HeadDate (QDateTime), 2 UserID, 3 StationID, 4 SerialNo, 5 FolderID;
    // an invalid QVariant for other codes.
    QVariant GasBaseInfo(int32_t Types) const;
    void setGasBaseInfo(int32_t Types, const QVariant &NewValue);
    // Gas GasNo 0 to 7 by code: 0 Name, 1 Full, 2 Desit, 3 Point, 13 Enable, 14 Unit; a null
    // QVariant for other codes; VbError 9 for another GasNo.
    QVariant GasListInfo(int16_t GasNo, int32_t Types) const;
    void setGasListInfo(int16_t GasNo, int32_t Types, const QVariant &NewValue);

    std::shared_ptr<clsInstrument> Instrument() const { return instrument_; }
    // An empty pointer leaves the instrument in place; only ClearDatas removes it.
    void setInstrument(std::shared_ptr<clsInstrument> vData);

    // Date column Index and its readings; VbError 9 outside the columns held (GasNo 0 to 7).
    OleDate Dates(int16_t Index) const;
    void setDates(int16_t Index, OleDate vData);
    float Before(int16_t GasNo, int16_t Index) const;
    void setBefore(int16_t GasNo, int16_t Index, float vData);
    float After(int16_t GasNo, int16_t Index) const;
    void setAfter(int16_t GasNo, int16_t Index, float vData);

    // Stores the downloaded history under the history log of the instrument's identity (made
    // the first time), one row per date not stored yet. One transaction; database failures go
    // to the caller.
    void HistoryUpdate();

    // The column titles of the views: name, full scale and unit of gas 0 to 7.
    Kind gasColumnKind() const override { return Kind::History; }
    QString gasColumnName(int16_t gasNo) const override { return gasList_[gasIndex(gasNo)].Name; }
    float gasColumnFullScale(int16_t gasNo) const override { return gasList_[gasIndex(gasNo)].Full; }
    QString gasColumnUnit(int16_t gasNo) const override { return gasList_[gasIndex(gasNo)].Unit; }

private:
    struct Column {
        OleDate date = kZeroDate;
        std::array<HistoryCell, kGases> cells;
    };
    // VbError 9 outside the columns held and outside gases 0 to 7.
    size_t columnIndex(int16_t Index) const;
    static size_t gasIndex(int16_t GasNo);

    QString key_;
    int32_t seqNo_ = 0;
    int32_t dataCount_ = 0;
    int32_t dCount_ = 0;
    std::shared_ptr<clsInstrument> instrument_;
    bool error_ = false;
    QString userID_;
    QString stationID_;
    QString serialNo_;
    QString folderID_;
    OleDate headDate_ = kZeroDate;
    std::array<HistoryGasInfo, kGases> gasList_;
    std::vector<Column> columns_;
};
