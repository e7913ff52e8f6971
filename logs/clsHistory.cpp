/*
 * Holds one instrument's calibration history as a growing vector of date columns, each with before
 * and after readings for eight gas cells. AddHistory merges downloaded results by date: a known
 * date reuses its column, a new one takes the next column. HistoryUpdate writes them under a
 * Log_Head row of type 3 for the instrument's identity, skipping dates already stored. ReLoad
 * fills the same columns and gas definitions from the database. dCount_ counts the columns that
 * downloads filled and dataCount_ the rows the last ReLoad read; neither method changes the other
 * count.
 */
#include "logs/clsHistory.h"

#include "core/LogDatabase.h"
#include "core/Numbers.h"
#include "core/TextHelpers.h"
#include "core/VbError.h"
#include "instrument/clsInstrument.h"
#include "logs/LogRecordSupport.h"
#include "platform/Database.h"

#include <QFileInfo>

// Column storage starts at kColumns entries, so indexes below 301 are valid before any data
// arrives.
clsHistory::clsHistory() : columns_(kColumns) { ClearDatas(); }

int16_t clsHistory::DataCount() const { return ToInteger(dataCount_); }
int16_t clsHistory::DCount() const { return ToInteger(dCount_); }
// Column storage only grows here, so every index below DCount stays a valid column.
void clsHistory::setDCount(int16_t vData) {
    dCount_ = vData;
    if (vData > 0 && size_t(vData) > columns_.size())
        columns_.resize(vData);
}

void clsHistory::setInstrument(std::shared_ptr<clsInstrument> vData) {
    if (vData)
        instrument_ = std::move(vData);
}

// Only column 0 gets its date reset. Columns 1 to 300 keep their dates but are out of reach,
// because AddHistory searches only the first dCount_ columns.
void clsHistory::ClearDatas() {
    instrument_.reset();
    error_ = false;
    userID_.clear();
    stationID_.clear();
    serialNo_.clear();
    folderID_.clear();
    gasList_.fill(HistoryGasInfo{});
    columns_.resize(kColumns);
    for (Column &column : columns_)
        column.cells.fill(HistoryCell{});
    columns_[0].date = kZeroDate;
    dCount_ = 0;
}

// The bound is the columns held, not DCount, so an unused column can be read without error.
size_t clsHistory::columnIndex(int16_t Index) const {
    if (Index < 0 || size_t(Index) >= columns_.size())
        throw VbError(VbError::SubscriptOutOfRange);
    return size_t(Index);
}

size_t clsHistory::gasIndex(int16_t GasNo) {
    if (GasNo < 0 || GasNo >= kGases)
        throw VbError(VbError::SubscriptOutOfRange);
    return size_t(GasNo);
}

OleDate clsHistory::Dates(int16_t Index) const { return columns_[columnIndex(Index)].date; }
void clsHistory::setDates(int16_t Index, OleDate vData) { columns_[columnIndex(Index)].date = vData; }
float clsHistory::Before(int16_t GasNo, int16_t Index) const {
    return columns_[columnIndex(Index)].cells[gasIndex(GasNo)].Before;
}
void clsHistory::setBefore(int16_t GasNo, int16_t Index, float vData) {
    columns_[columnIndex(Index)].cells[gasIndex(GasNo)].Before = vData;
}
float clsHistory::After(int16_t GasNo, int16_t Index) const {
    return columns_[columnIndex(Index)].cells[gasIndex(GasNo)].After;
}
void clsHistory::setAfter(int16_t GasNo, int16_t Index, float vData) {
    columns_[columnIndex(Index)].cells[gasIndex(GasNo)].After = vData;
}

// The search is linear over the first dCount_ columns. For results dated A, B, A the third one
// goes back to column 0 and DCount stays 2.
void clsHistory::AddHistory(int16_t GasNo, OleDate Dates, float Before, float After) {
    size_t gas = gasIndex(GasNo);
    int32_t index = 0;
    while (index < dCount_ && columns_[index].date != Dates)
        ++index;
    // A new column is appended only when every held column is in use.
    if (index == dCount_) {
        if (size_t(index) == columns_.size())
            columns_.emplace_back();
        columns_[index].date = Dates;
        ++dCount_;
    }
    // A second result for the same gas and date replaces the first.
    columns_[index].cells[gas] = HistoryCell{Before, After};
}

QVariant clsHistory::GasBaseInfo(int32_t Types) const {
    switch (Types) {
    case 1: return OleDateToDateTime(headDate_);
    case 2: return BlankToStar(userID_);
    case 3: return BlankToStar(stationID_);
    case 4: return BlankToStar(serialNo_);
    case 5: return folderID_;
    default: return {};
    }
}

void clsHistory::setGasBaseInfo(int32_t Types, const QVariant &NewValue) {
    switch (Types) {
    case 1: VariantDate(NewValue, headDate_); break;
    case 2: userID_ = BlankToStar(NewValue.toString()); break;
    case 3: stationID_ = BlankToStar(NewValue.toString()); break;
    case 4: serialNo_ = BlankToStar(NewValue.toString()); break;
    case 5: folderID_ = NewValue.toString(); break;
    default: break;
    }
}

namespace {
// These are the only gas codes that GasListInfo and setGasListInfo handle.
bool isGasCode(int32_t Types) { return (Types >= 0 && Types <= 3) || Types == 13 || Types == 14; }
}  // namespace

QVariant clsHistory::GasListInfo(int16_t GasNo, int32_t Types) const {
    // Unknown codes return before GasNo is checked, so a bad GasNo with an unknown code raises
    // nothing.
    if (!isGasCode(Types))
        return VariantNull();
    const HistoryGasInfo &gas = gasList_[gasIndex(GasNo)];
    switch (Types) {
    case 0: return gas.Name;
    case 1: return gas.Full;
    case 2: return gas.Desit;
    case 3: return gas.Point;
    case 13: return gas.Enable;
    // Only code 14 can reach the default case.
    default: return gas.Unit;
    }
}

void clsHistory::setGasListInfo(int16_t GasNo, int32_t Types, const QVariant &NewValue) {
    if (!isGasCode(Types))
        return;
    HistoryGasInfo &gas = gasList_[gasIndex(GasNo)];
    double number = 0;
    switch (Types) {
    case 0: gas.Name = NewValue.toString(); break;
    case 13: gas.Enable = NewValue.toBool(); break;
    case 14: gas.Unit = NewValue.toString(); break;
    // Codes 1 to 3 need a number. Any other value leaves the field as it was.
    default:
        if (!VariantNumber(NewValue, number))
            break;
        if (Types == 1)
            gas.Full = float(number);
        else if (Types == 2)
            gas.Desit = float(number);
        else
            gas.Point = ToInteger(number);
        break;
    }
}

bool clsHistory::ReLoad() {
    if (!QFileInfo::exists(LogDatabasePath()))
        return false;
    Database db = OpenLogDatabase(false);
    auto heads = db.query(QStringLiteral("SELECT * FROM Log_Head WHERE SeqNo = ?"), {seqNo_});
    if (!heads.empty()) {
        const DatabaseRow &row = heads.front();
        // Null columns give these defaults: one blank for IDs, "00/00" for the folder, the current
        // time for dates and -101 for numbers. Enable defaults to true.
        userID_ = BlankToStar(TextColumn(row, QStringLiteral("UserID"), QStringLiteral(" ")));
        stationID_ = BlankToStar(TextColumn(row, QStringLiteral("StationID"), QStringLiteral(" ")));
        serialNo_ = BlankToStar(TextColumn(row, QStringLiteral("SerialNo"), QStringLiteral(" ")));
        folderID_ = TextColumn(row, QStringLiteral("FolderID"), QStringLiteral("00/00"));
        headDate_ = DateColumn(row, QStringLiteral("Dates"), OleNow());
        // Only gases 0 to 6 are read. Gas 7 keeps its earlier values.
        for (int g = 0; g < kGases - 1; ++g) {
            auto name = [g](const char *field) { return QStringLiteral("Gas%1%2").arg(g + 1).arg(QLatin1String(field)); };
            HistoryGasInfo &gas = gasList_[g];
            gas.Name = TextColumn(row, name("Name"), QString());
            gas.Full = float(NumberColumn(row, name("Full"), -101));
            gas.Desit = float(NumberColumn(row, name("Desit"), -101));
            gas.Point = ToInteger(NumberColumn(row, name("Point"), -101));
            gas.Enable = row.isNull(name("Enable")) ? true : row.value(name("Enable")).toInt() != 0;
            gas.Unit = TextColumn(row, name("Unit"), QString());
        }
    }
    auto rows = db.query(NewestFirstRowsQuery(QStringLiteral("cHistory")), {seqNo_});
    // Columns grow to hold every row and never shrink, so columns past the row count keep their
    // older content.
    if (rows.size() > columns_.size())
        columns_.resize(rows.size());
    // dCount_ is left alone, so DCount still reports the last download.
    dataCount_ = int32_t(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        Column &column = columns_[i];
        column.date = DateColumn(rows[i], QStringLiteral("Dates"), OleNow());
        for (int g = 0; g < kGases - 1; ++g) {
            column.cells[g].Before = float(NumberColumn(rows[i], QStringLiteral("Gas%1Before").arg(g + 1), -101));
            column.cells[g].After = float(NumberColumn(rows[i], QStringLiteral("Gas%1After").arg(g + 1), -101));
        }
    }
    return !heads.empty();
}

void clsHistory::HistoryUpdate() {
    // The check comes before the database is opened, so a missing instrument leaves no file or
    // transaction.
    if (!instrument_)
        throw VbError(VbError::InvalidCall, QStringLiteral("No instrument record is given"));
    const clsInstrument &instrument = *instrument_;
    QString user = BlankToStar(instrument.UserID());
    QString station = BlankToStar(instrument.StationID());
    QString serial = BlankToStar(instrument.SerialNo());

    Database db = OpenLogDatabase(true);
    Database::Transaction transaction(db);
    // A negative result means this identity has no history head yet, so one is made below.
    int32_t head = FindIdentityHead(db, user, station, serial, 3);
    if (head < 0) {
        head = db.nextSeqNo(QStringLiteral("Log_Head"));
        QString columns = QStringLiteral("SeqNo,Names,Dates,UserID,StationID,SerialNo,Types,RomNum,Interval,FolderID,Dcount");
        // The head takes the current time as its date. The gas definitions come from the
        // instrument's channels.
        QVariantList values{head,    QStringLiteral("Calibration Histories"), OleDateToIso(OleNow()), user, station, serial, 3,
                            instrument.RomNumber(), instrument.Intervals(), QStringLiteral("-----"), dataCount_};
        for (int16_t c = 0; c < clsInstrument::kChannels; ++c) {
            columns += QStringLiteral(",Gas%1Name,Gas%1Full,Gas%1Desit,Gas%1Enable,Gas%1Point,Gas%1Warn,Gas%1Alarm,Gas%1Unit")
                           .arg(c + 1);
            QString name = instrument.GasName(c);
            values << BlankIfEmpty(name) << SingleToDouble(instrument.GasFullScale(c))
                   << SingleToDouble(instrument.GasDesit(c)) << instrument.GasEnabled(c) << instrument.GasPoint(c)
                   << SingleToDouble(instrument.Warning(c)) << SingleToDouble(instrument.Alarm(c)) << instrument.GasUnit(c);
        }
        db.exec(QStringLiteral("INSERT INTO Log_Head (%1) VALUES (%2)").arg(columns, Placeholders(values.size())),
                values);
    }
    // Both statements are prepared once for the whole log: an entry has some eighty columns, and
    // reading such a statement again for every entry took most of the time of storing it.
    Database::Statement stored =
        db.prepare(QStringLiteral("SELECT SeqNo FROM cHistory WHERE RelNo = ? AND Dates = ? LIMIT 1"));
    QString names = QStringLiteral("SeqNo,RelNo,StationID,UserID,SerialNo,WriteDates,Dates");
    for (int16_t c = 0; c < clsInstrument::kChannels; ++c)
        names += QStringLiteral(",Gas%1Name,Gas%1Desit,Gas%1Point,Gas%1Unit,Gas%1Full,Gas%1Enable,Gas%1AutoCal,"
                                "Gas%1Before,Gas%1After")
                     .arg(c + 1);
    // 7 fixed columns plus 9 per channel. This count must match the names built above.
    const int columnCount = 7 + 9 * clsInstrument::kChannels;
    Database::Statement insert =
        db.prepare(QStringLiteral("INSERT INTO cHistory (%1) VALUES (%2)").arg(names, Placeholders(columnCount)));
    int32_t next = db.nextSeqNo(QStringLiteral("cHistory"));
    // Columns go out in the order AddHistory created them.
    for (int32_t i = 0; i < dCount_; ++i) {
        const Column &column = columns_[i];
        // Stored dates are matched as ISO text, so a date counts as stored only when its text is
        // equal.
        QString when = OleDateToIso(column.date);
        stored.bind(1, head);
        stored.bind(2, when);
        bool alreadyStored = false;
        while (stored.next())  // at most one row; the step past it makes the statement ready again
            alreadyStored = true;
        if (alreadyStored)
            continue;
        // WriteDates is the time of storing and Dates the calibration date. Each row copies the
        // gas settings from the instrument, not from gasList_.
        QVariantList values{next++, head, station, user, serial, OleDateToIso(OleNow()), when};
        for (int16_t c = 0; c < clsInstrument::kChannels; ++c)
            values << instrument.GasName(c) << SingleToDouble(instrument.GasDesit(c)) << instrument.GasPoint(c)
                   << instrument.GasUnit(c) << SingleToDouble(instrument.GasFullScale(c)) << instrument.GasEnabled(c)
                   << ToLong(instrument.AutoCalib(c)) << SingleToDouble(column.cells[c].Before)
                   << SingleToDouble(column.cells[c].After);
        insert.exec(values);
    }
    transaction.commit();
}
