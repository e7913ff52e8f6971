// Interval and alarm trends end to end: the simulated instrument holds them, the link downloads
// them block by block over a pseudo-terminal, the records store them and load them back.
#include "DownloadFixture.h"

#include "logs/clsAlarm.h"
#include "logs/clsAlarms.h"
#include "logs/clsInterval.h"
#include "logs/clsIntervals.h"

using namespace e2e;

namespace {

// Two interval trends of four gases, with events of single gases and of all four, a status word
// among the readings, and an alarm trend whose first samples were not kept.
QString IntervalAndAlarmTrends() {
    QString text = QStringLiteral(
        "interval-trend 1\n"
        "  identity USER01 ST-A SN0001\n"
        "  gases CH4 100 1 O2 25.0 0.1 CO 500 1 H2S 30.0 0.1\n"
        "  start 2024-03-01 08:00:00\n"
        "  every 60\n");
    for (int k = 0; k < 60; ++k)
        text += QStringLiteral("  sample %1 %2 %3 %4\n")
                    .arg(k % 7)
                    .arg(20.9 - k * 0.1, 0, 'f', 1)
                    .arg(k * 3)
                    .arg(k % 5 * 0.5, 0, 'f', 1);
    text += QStringLiteral(
        "  event 1 2 5 10\n"    // gas 1 ALARM 10 s after sample 5
        "  event 3 1 12\n"      // gas 3 WARNING at sample 12
        "  event 5 6 20 30\n"   // all gases CALIB. 30 s after sample 20
        "  event 2 3 20 30\n"   // gas 2 STEL at the same time: a second entry
        "end\n"
        "interval-trend 2\n"
        "  identity USER01 ST-A SN0001\n"
        "  gases CH4 100 1 O2 25.0 0.1 *** 0 0 H2S 30.0 0.1\n"
        "  start 2024-03-01 12:00:00\n"
        "  every 30\n");
    for (int k = 0; k < 30; ++k)
        text += QStringLiteral("  sample %1 20.5 - 0.5\n").arg(k == 17 ? QStringLiteral("OVER") : QString::number(k));
    text += QStringLiteral(
        "  event 4 0 29 5\n"
        "end\n"
        "alarm-trend 1\n"
        "  identity USER01 ST-A SN0001\n"
        "  gases CH4 100 1 O2 25.0 0.1 CO 500 1 H2S 30.0 0.1\n"
        "  start 2024-03-02 10:00:00\n"
        "  every 10\n"
        "  first 300\n");
    for (int k = 0; k < 120; ++k)
        text += QStringLiteral("  sample %1 20.9 %2 -\n")
                    .arg(k < 61 ? k : 60)
                    .arg(k == 61 ? QStringLiteral("ALRM") : QStringLiteral("3"));
    text += QStringLiteral("end\n");
    return text;
}

// The SeqNo of each stored log of a kind, in the order of their start times.
std::vector<int32_t> storedLogs(int types) {
    std::vector<int32_t> seqNos;
    for (const DatabaseRow &row :
         rows(QStringLiteral("Select SeqNo From Log_Head Where Types=? Order By Dates"), {types}))
        seqNos.push_back(row.value(QStringLiteral("SeqNo")).toInt());
    return seqNos;
}

// Header and gas definitions, field by field.
template <typename Log>
void expectSameHead(const Log &loaded, const Log &downloaded) {
    for (int32_t types = 0; types <= 6; ++types)
        EXPECT_EQ(loaded.GasBaseInfo(types), downloaded.GasBaseInfo(types)) << "GasBaseInfo " << types;
    for (int16_t gas = 0; gas < 4; ++gas) {
        // An empty name (and an alarm trend's empty unit) is stored as one blank.
        for (int32_t types : {0, 14})
            EXPECT_EQ(loaded.GasListInfo(gas, types).toString().trimmed(),
                      downloaded.GasListInfo(gas, types).toString().trimmed())
                << "GasListInfo " << gas << "," << types;
        for (int32_t types : {1, 2, 3, 4, 5, 13})
            EXPECT_EQ(loaded.GasListInfo(gas, types), downloaded.GasListInfo(gas, types))
                << "GasListInfo " << gas << "," << types;
    }
}

void expectSameLog(const clsInterval &loaded, const clsInterval &downloaded) {
    expectSameHead(loaded, downloaded);
    for (int16_t gas = 0; gas < 4; ++gas)
        for (int32_t types : {8, 9, 10, 11, 12})
            EXPECT_EQ(loaded.GasListInfo(gas, types), downloaded.GasListInfo(gas, types))
                << "GasListInfo " << gas << "," << types;
    ASSERT_EQ(loaded.DataCount(), downloaded.DataCount());
    for (int16_t i = 0; i < downloaded.DataCount(); ++i) {
        ASSERT_EQ(iso(loaded.DateTimes(i)), iso(downloaded.DateTimes(i))) << "sample " << i;
        for (int16_t gas = 0; gas < 4; ++gas) {
            EXPECT_EQ(loaded.GasValue(gas, i), downloaded.GasValue(gas, i)) << "sample " << i << " gas " << gas;
            EXPECT_EQ(loaded.GasNowCalib(gas, i), downloaded.GasNowCalib(gas, i));
        }
    }
    ASSERT_EQ(loaded.EventCount(), downloaded.EventCount());
    for (int16_t i = 0; i < downloaded.EventCount(); ++i) {
        ASSERT_EQ(iso(loaded.EventDateTimes(i)), iso(downloaded.EventDateTimes(i))) << "event " << i;
        for (int16_t gas = 0; gas < 4; ++gas)
            EXPECT_EQ(loaded.GasEvent(gas, i), downloaded.GasEvent(gas, i)) << "event " << i << " gas " << gas;
    }
}

// From sample index `from` on; the samples before it were not received.
void expectSameLog(const clsAlarm &loaded, const clsAlarm &downloaded, int16_t from) {
    expectSameHead(loaded, downloaded);
    ASSERT_EQ(loaded.DataCount(), downloaded.DataCount());
    for (int16_t i = from; i < downloaded.DataCount(); ++i) {
        ASSERT_EQ(iso(loaded.DateTimes(i)), iso(downloaded.DateTimes(i))) << "sample " << i;
        for (int16_t gas = 0; gas < 4; ++gas)
            EXPECT_EQ(loaded.Value(gas, i), downloaded.Value(gas, i)) << "sample " << i << " gas " << gas;
    }
}

class TrendDownload : public DownloadTest {
protected:
    void SetUp() override {
        DownloadTest::SetUp();
        startInstrument(IntervalAndAlarmTrends());
        connected->setRomNumber(120);
        intervals.setInstruments(connected);
        alarms.setInstruments(connected);
    }

    // The next block the instrument sends after its first acknowledged one arrives damaged.
    void damageSecondBlock() {
        QObject::connect(&sim, &sim::Simulator::frameReceived, [this, done = false](const QByteArray &raw) mutable {
            if (!done && sim::HostFrame::parse(raw).isAck()) {
                done = true;
                sim.setFault(sim::Fault::BadChecksum);
            }
        });
    }
    int acknowledgements() const {
        int count = 0;
        for (const QByteArray &text : sim.hostTexts())
            count += text.endsWith(sim::ACK);
        return count;
    }
    clsIntervals intervals;
    clsAlarms alarms;
};

}  // namespace

TEST_F(TrendDownload, IntervalTrendsAreStoredOnceAndLoadBackEqual) {
    damageSecondBlock();
    ASSERT_TRUE(link->GetInterval(&intervals));
    EXPECT_GE(acknowledgements(), 2);  // at least three blocks
    EXPECT_EQ(NaksSent, 1);            // the damaged block was refused once and sent again
    EXPECT_EQ(ChecksumErrors, 1);
    EXPECT_TRUE(intervals.FailLine().isEmpty());
    ASSERT_EQ(intervals.Count(), 2);
    const clsInterval &first = *intervals.Item(1);
    const clsInterval &second = *intervals.Item(2);
    ASSERT_EQ(first.DataCount(), 60);
    ASSERT_EQ(second.DataCount(), 30);

    storeEach(intervals);
    EXPECT_EQ(rowCount(QStringLiteral("Interval_Data")), 90);
    const std::vector<int32_t> logs = storedLogs(1);
    ASSERT_EQ(logs.size(), 2u);
    for (size_t n = 0; n < logs.size(); ++n) {
        clsInterval loaded;
        loaded.setSeqNo(logs[n]);
        loaded.ReLoad();
        SCOPED_TRACE(n);
        expectSameLog(loaded, *intervals.Item(int32_t(n + 1)));
    }

    // What the instrument held: the first log's events, one entry per time and gas...
    const OleDate start = OleDateFromDateTime(QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
    const auto at = [start](int seconds) { return iso(start + seconds / 86400.0); };
    ASSERT_EQ(first.EventCount(), 4);
    EXPECT_EQ(iso(first.EventDateTimes(0)), at(5 * 60 + 10));
    EXPECT_EQ(first.GasEvent(0, 0), QVariant(-104.0f));
    EXPECT_EQ(first.GasEvent(1, 0), QVariant(-101.0f));
    EXPECT_EQ(iso(first.EventDateTimes(1)), at(12 * 60));
    EXPECT_EQ(first.GasEvent(2, 1), QVariant(-103.0f));
    EXPECT_EQ(iso(first.EventDateTimes(2)), at(20 * 60 + 30));
    for (int16_t gas = 0; gas < 4; ++gas)
        EXPECT_EQ(first.GasEvent(gas, 2), QVariant(-108.0f));
    EXPECT_EQ(iso(first.EventDateTimes(3)), at(20 * 60 + 30));
    EXPECT_EQ(first.GasEvent(1, 3), QVariant(-105.0f));
    // ...and the second log's status word as a sample value and an event at its time.
    EXPECT_EQ(second.GasValue(0, 17), QVariant(-107.0f));
    EXPECT_EQ(second.GasValue(2, 17), QVariant(-101.0f));
    ASSERT_EQ(second.EventCount(), 2);
    EXPECT_EQ(iso(second.EventDateTimes(0)), iso(second.DateTimes(17)));
    EXPECT_EQ(second.GasEvent(0, 0), QVariant(-107.0f));

    // A second download stores nothing new.
    const int64_t heads = rowCount(QStringLiteral("Log_Head"));
    const int64_t events = rowCount(QStringLiteral("Interval_Event"));
    ASSERT_TRUE(link->GetInterval(&intervals));
    storeEach(intervals);
    EXPECT_EQ(rowCount(QStringLiteral("Log_Head")), heads);
    EXPECT_EQ(rowCount(QStringLiteral("Interval_Data")), 90);
    EXPECT_EQ(rowCount(QStringLiteral("Interval_Event")), events);
}

TEST_F(TrendDownload, AlarmTrendIsStoredOnceAndLoadsBackEqual) {
    damageSecondBlock();
    ASSERT_TRUE(link->GetAlarm(&alarms));
    EXPECT_GE(acknowledgements(), 2);
    EXPECT_EQ(NaksSent, 1);
    ASSERT_EQ(alarms.Count(), 1);
    const clsAlarm &downloaded = *alarms.Item(1);
    ASSERT_EQ(downloaded.DataCount(), 419);
    // Sample 361 falls on the alarm point.
    EXPECT_EQ(iso(downloaded.DateTimes(360)), QStringLiteral("2024-03-02 10:00:00"));
    EXPECT_EQ(downloaded.Value(2, 360), -104.0f);

    storeEach(alarms);
    const std::vector<int32_t> logs = storedLogs(2);
    ASSERT_EQ(logs.size(), 1u);
    clsAlarm loaded;
    loaded.setSeqNo(logs[0]);
    loaded.ReLoad();
    expectSameLog(loaded, downloaded, 299);
    // Samples 1 to 299 were not received: no data, each at its own time before the alarm point.
    for (int16_t i : {0, 150, 298}) {
        EXPECT_EQ(iso(loaded.DateTimes(i)), iso(loaded.DateTimes(360) + (i - 360) * 10 / 86400.0));
        for (int16_t gas = 0; gas < 4; ++gas)
            EXPECT_EQ(loaded.Value(gas, i), -101.0f);
    }
    const int64_t rows = rowCount(QStringLiteral("Alarm_Data"));
    EXPECT_EQ(rows, 419);

    ASSERT_TRUE(link->GetAlarm(&alarms));
    storeEach(alarms);
    EXPECT_EQ(storedLogs(2).size(), 1u);
    EXPECT_EQ(rowCount(QStringLiteral("Alarm_Data")), rows);
}
