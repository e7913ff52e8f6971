// Calibration history, latest calibration and the three event logs end to end: the simulated
// instrument holds them, the link downloads them over a pseudo-terminal, the records store them
// under the instrument's identity (one with an apostrophe) and load them back.
#include "DownloadFixture.h"

#include "logs/clsAlarmEvent.h"
#include "logs/clsAlarmEvents.h"
#include "logs/clsHistorys.h"
#include "logs/clsPowerEvent.h"
#include "logs/clsPowerEvents.h"
#include "logs/clsTroubleEvent.h"
#include "logs/clsTroubleEvents.h"

#include <map>

using namespace e2e;

namespace {

// The instrument's memory. There are nine history entries over seven channels, which share six
// distinct times, and latest entries for three channels. There are two alarm events, two trouble
// events, and one power event with three switchings. Each history and latest line ends with the
// before and after values, as the CalibAfter, Before and After checks read them.
const char *const kDescription = R"(user "O'NEIL"
station ST-1
serial SN0001
clock 2024-05-01 12:00:00 stopped
gas 1 LEL 100 1 %LEL
gas 5 CO2 5.00 0.01 VOL%
gas 6 NH3 100 1 ppm
latest 0 2024-04-01 09:00:00 0 50
latest 2 2024-04-01 09:05:00 20.1 20.9
latest 4 2024-03-15 14:30:00 2 100
history 1 2024-01-10 10:00:00 0 50
history 1 2024-04-01 09:00:00 1 50
history 2 2024-01-10 10:00:00 3 100
history 3 2024-01-10 10:00:00 20.5 20.9
history 3 2024-04-01 09:05:00 20.1 20.9
history 4 2024-02-20 08:00:00 OVER 100
history 5 2024-02-20 08:00:00 - 30.0
history 6 2023-12-24 16:45:10 0.12 2.50
history 7 2024-03-15 14:30:00 2 100
alarm-event 1
  start 2024-04-02 07:30:00
  event 2 1
end
alarm-event 2
  start 2024-04-02 07:31:15
  event 1 2 1 0
end
trouble-event 1
  start 2024-04-03 18:00:00
  event 5 8
end
trouble-event 2
  start 2024-04-03 18:00:05
  event 3 7 0 1
end
power-event 1
  on 2024-04-01 06:00:00
  off 2024-04-01 18:00:00
  on 2024-04-02 06:00:00
end
)";

// The head row of a kind for the instrument's identity, looked up by that identity.
int32_t headOf(int types) {
    // Bound values carry the identity, so the apostrophe in the user needs no quoting in this
    // lookup.
    const auto found = rows(QStringLiteral("Select SeqNo From Log_Head Where UserID=? And StationID=? And SerialNo=? "
                                           "And Types=?"),
                            {QStringLiteral("O'NEIL"), QStringLiteral("ST-1"), QStringLiteral("SN0001"), types});
    // A missing head and a duplicated head both give -1, so the ASSERT_GT on the history head
    // catches either.
    return found.size() == 1 ? found.front().value(QStringLiteral("SeqNo")).toInt() : -1;
}

// Keeps the four collections across calls of downloadAndStore. The second call asserts that the
// history again holds one record, so a download replaces the collection's contents rather than
// adding to it.
class HistoryEventsDownload : public DownloadTest {
protected:
    void SetUp() override {
        DownloadTest::SetUp();
        startInstrument(QString::fromLatin1(kDescription));
        alarmEvents.setInstruments(connected);
        troubleEvents.setInstruments(connected);
        powerEvents.setInstruments(connected);
        history.setInstruments(connected);
        // The collections were given the same shared record just above. This call fills its
        // identity, and the user check confirms that the apostrophe came through the link.
        ASSERT_TRUE(link->GetInstrument(connected.get()));
        ASSERT_EQ(connected->UserID(), QStringLiteral("O'NEIL"));
    }

    // One download of every kind, each stored as the download sequences store it.
    void downloadAndStore() {
        // The latest calibration goes into the instrument record itself and is stored from there,
        // giving the single cLatestHist row checked below.
        ASSERT_TRUE(link->GetLatestHistory(connected.get()));
        connected->HistoryUpdate();
        // The seven channels come back merged into one record. That record gets the identity
        // before HistoryUpdate, so its head is stored under it.
        ASSERT_TRUE(link->GetHistory(&history));
        ASSERT_EQ(history.Count(), 1);
        clsHistory &record = *history.Item(1);
        record.setInstrument(connected);
        record.HistoryUpdate();
        ASSERT_TRUE(link->GetAlarmEvent(&alarmEvents));
        storeEach(alarmEvents);
        ASSERT_TRUE(link->GetTroubleEvent(&troubleEvents));
        storeEach(troubleEvents);
        ASSERT_TRUE(link->GetPowerEvent(&powerEvents));
        storeEach(powerEvents);
    }
    clsAlarmEvents alarmEvents;
    clsTroubleEvents troubleEvents;
    clsPowerEvents powerEvents;
    clsHistorys history;
};

// Each event record's event against the stored rows of its table: gas, code, time and flags.
template <typename Collection>
void expectStoredEvents(const Collection &collection, const QString &table, int32_t head) {
    // Events are keyed by their start time as ISO text, so neither the download order nor the row
    // order matters. The alarm and trouble events in the description start at distinct times, so
    // no key collapses.
    std::map<QString, QString> downloaded;
    for (const auto &record : collection)
        downloaded[OleDateToIso(OleDateFromDateTime(record.GasBaseInfo(1).toDateTime()))] =
            QStringLiteral("%1 %2 %3 %4")
                .arg(record.GasNo(0))
                .arg(record.Events(0))
                .arg(record.NowEvent(0))
                .arg(record.NowCalib(0));
    std::map<QString, QString> stored;
    for (const DatabaseRow &row : rows(QStringLiteral("Select * From %1 Where RelNo=?").arg(table), {head}))
        stored[row.value(QStringLiteral("Dates")).toString()] = QStringLiteral("%1 %2 %3 %4")
                                                                   .arg(row.value(QStringLiteral("GasNo")).toInt())
                                                                   .arg(row.value(QStringLiteral("Alarm_Type")).toInt())
                                                                   .arg(row.value(QStringLiteral("NowEv")).toInt())
                                                                   .arg(row.value(QStringLiteral("NowCl")).toInt());
    // Comparing whole maps also checks that the table has exactly as many rows for the head as
    // were downloaded.
    EXPECT_EQ(stored, downloaded);
}

}  // namespace

TEST_F(HistoryEventsDownload, EverythingIsStoredOnceAndLoadsBackEqual) {
    downloadAndStore();

    // Latest calibration: the instrument's per-channel answer in the record and its stored row.
    EXPECT_EQ(iso(connected->CalibDate(0)), QStringLiteral("2024-04-01 09:00:00"));
    EXPECT_EQ(connected->CalibAfter(0), 50.0f);
    EXPECT_EQ(iso(connected->CalibDate(2)), QStringLiteral("2024-04-01 09:05:00"));
    EXPECT_EQ(connected->CalibBefore(2), 20.1f);
    EXPECT_EQ(iso(connected->CalibDate(4)), QStringLiteral("2024-03-15 14:30:00"));
    const auto latest = rows(QStringLiteral("Select * From cLatestHist"));
    ASSERT_EQ(latest.size(), 1u);
    EXPECT_EQ(latest[0].value(QStringLiteral("UserID")).toString(), QStringLiteral("O'NEIL"));
    // All seven columns are compared with the record, including the channels that have no latest
    // line in the description.
    for (int16_t ch = 0; ch < 7; ++ch) {
        const QString n = QString::number(ch + 1);
        EXPECT_EQ(latest[0].value(QStringLiteral("Gas%1CalDate").arg(n)).toString(), iso(connected->CalibDate(ch)));
        EXPECT_EQ(latest[0].value(QStringLiteral("Gas%1After").arg(n)).toFloat(), connected->CalibAfter(ch));
    }

    // Calibration history: the seven channels merged by date, stored under the identity's head,
    // loaded back newest first.
    const clsHistory &downloaded = *history.Item(1);
    // There are six distinct times: 2024-01-10 (channels 1, 2 and 3), 2024-04-01 09:00, 2024-04-01
    // 09:05, 2024-02-20 (channels 4 and 5), 2023-12-24 and 2024-03-15.
    ASSERT_EQ(downloaded.DCount(), 6);
    const int32_t historyHead = headOf(3);
    ASSERT_GT(historyHead, 0);
    clsHistory loaded;
    loaded.setSeqNo(historyHead);
    ASSERT_TRUE(loaded.ReLoad());
    EXPECT_EQ(loaded.GasBaseInfo(2).toString(), QStringLiteral("O'NEIL"));
    ASSERT_EQ(loaded.DataCount(), 6);
    std::map<QString, int16_t> downloadedColumn;
    // Maps each date to its downloaded column, because the loaded record is ordered newest first
    // and need not match the download order.
    for (int16_t i = 0; i < downloaded.DCount(); ++i)
        downloadedColumn[iso(downloaded.Dates(i))] = i;
    QStringList loadedDates;
    for (int16_t i = 0; i < loaded.DataCount(); ++i) {
        const QString date = iso(loaded.Dates(i));
        loadedDates << date;
        ASSERT_EQ(downloadedColumn.count(date), 1u) << date.toStdString();
        for (int16_t gas = 0; gas < 7; ++gas) {
            EXPECT_EQ(loaded.Before(gas, i), downloaded.Before(gas, downloadedColumn[date]))
                << date.toStdString() << gas;
            EXPECT_EQ(loaded.After(gas, i), downloaded.After(gas, downloadedColumn[date])) << date.toStdString() << gas;
        }
    }
    EXPECT_EQ(loadedDates, QStringList({"2024-04-01 09:05:00", "2024-04-01 09:00:00", "2024-03-15 14:30:00",
                                        "2024-02-20 08:00:00", "2024-01-10 10:00:00", "2023-12-24 16:45:10"}));
    const int16_t january = downloadedColumn["2024-01-10 10:00:00"];
    EXPECT_EQ(downloaded.After(1, january), 100.0f);
    EXPECT_EQ(downloaded.Before(2, january), 20.5f);
    // Channel 4's OVER and channel 5's dash come back as -107 and -101 in the before value.
    EXPECT_EQ(downloaded.Before(3, downloadedColumn["2024-02-20 08:00:00"]), -107.0f);
    EXPECT_EQ(downloaded.Before(4, downloadedColumn["2024-02-20 08:00:00"]), -101.0f);

    // Events: one head per kind for the identity, one row per downloaded event.
    ASSERT_EQ(alarmEvents.Count(), 2);
    ASSERT_EQ(troubleEvents.Count(), 2);
    expectStoredEvents(alarmEvents, QStringLiteral("Alarm_Event"), headOf(5));
    expectStoredEvents(troubleEvents, QStringLiteral("Trouble_Event"), headOf(6));
    EXPECT_EQ(troubleEvents.Item(1)->GasNo(0), 4);  // the instrument body
    // Types 5, 6 and 7 are the alarm, trouble and power heads. Each one must reload and carry the
    // user, station and serial that it was stored under.
    for (int types : {5, 6, 7}) {
        SCOPED_TRACE(types);
        std::unique_ptr<EventLogRecord> head;
        if (types == 5)
            head = std::make_unique<clsAlarmEvent>();
        else if (types == 6)
            head = std::make_unique<clsTroubleEvent>();
        else
            head = std::make_unique<clsPowerEvent>();
        head->setSeqNo(headOf(types));
        ASSERT_TRUE(head->ReLoad());
        EXPECT_EQ(head->GasBaseInfo(2).toString(), QStringLiteral("O'NEIL"));
        EXPECT_EQ(head->GasBaseInfo(3).toString(), QStringLiteral("ST-1"));
        EXPECT_EQ(head->GasBaseInfo(4).toString(), QStringLiteral("SN0001"));
    }
    ASSERT_EQ(powerEvents.Count(), 1);
    const clsPowerEvent &power = *powerEvents.Item(1);
    ASSERT_EQ(power.DataCount(), 3);
    // ISO text sorts in time order, so row i pairs with the record's i-th switching, which the
    // description lists in time order.
    const auto powerRows =
        rows(QStringLiteral("Select Dates, Power_Type From Power_Event Where RelNo=? Order By Dates"), {headOf(7)});
    ASSERT_EQ(powerRows.size(), 3u);
    for (int16_t i = 0; i < 3; ++i) {
        EXPECT_EQ(powerRows[i].value(QStringLiteral("Dates")).toString(), iso(power.Dates(i)));
        // A stored Power_Type counts as set when it is nonzero, and must match the record's flag
        // for that switching.
        EXPECT_EQ(powerRows[i].value(QStringLiteral("Power_Type")).toInt() != 0, power.Flags(i));
    }

    // A second download adds no rows: every head is found again by the identity.
    std::map<QString, int64_t> counts;
    // Counts are taken before the second download. Equal counts afterwards show that every head
    // and row was found again by the identity, not inserted twice.
    for (const char *table : {"Log_Head", "cHistory", "cLatestHist", "Alarm_Event", "Trouble_Event", "Power_Event"})
        counts[table] = rowCount(table);
    downloadAndStore();
    for (const auto &[table, count] : counts)
        EXPECT_EQ(rowCount(table), count) << table.toStdString();
}
