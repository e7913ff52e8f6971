// Downloads of every kind of log in which the instrument answers late: one block of the log, the
// first, a middle or the last, comes late once, twice or three times (each late answer after
// the link's time-out, so that the link asks again and the answers to both requests arrive).
// Every download must end with exactly what a clean download stores.
#include "DownloadFixture.h"

#include "logs/clsAlarmEvents.h"
#include "logs/clsAlarms.h"
#include "logs/clsIntervals.h"
#include "logs/clsPowerEvents.h"
#include "logs/clsTroubleEvents.h"

#include <QFile>
#include <functional>

using namespace e2e;

namespace {

// Every log of four blocks or more (47 lines a block), so that two blocks follow the middle one;
// the calibration history of one channel holds at most 99 entries, three blocks. The history is
// that of the first channel: the history download asks for the other six channels after it,
// with the same head, while late answers to the first may still be on their way.
QString description() {
    QString text = QStringLiteral(
        "interval-trend 1\n"
        "  identity USER01 ST-A SN0001\n"
        "  gases CH4 100 1 O2 25.0 0.1 CO 500 1 H2S 30.0 0.1\n"
        "  start 2024-03-01 08:00:00\n"
        "  every 60\n");
    for (int k = 0; k < 180; ++k)
        text += QStringLiteral("  sample %1 20.9 %2 0.5\n").arg(k % 9).arg(k * 2);
    text += QStringLiteral(
        "  event 1 2 5 10\n"
        "  event 5 6 100 30\n"
        "end\n"
        "alarm-trend 1\n"
        "  identity USER01 ST-A SN0001\n"
        "  gases CH4 100 1 O2 25.0 0.1 CO 500 1 H2S 30.0 0.1\n"
        "  start 2024-03-02 10:00:00\n"
        "  every 10\n");
    for (int k = 0; k < 180; ++k)
        text += QStringLiteral("  sample %1 20.9 %2 -\n").arg(k % 40).arg(k);
    text += QStringLiteral("end\n");
    for (const char *kind : {"alarm-event", "trouble-event"}) {
        for (int record = 1; record <= 30; ++record)
            text += QStringLiteral("%1 %2\n  start 2024-04-%3 07:30:00\n  event %4 %5\nend\n")
                        .arg(QLatin1String(kind))
                        .arg(record)
                        .arg(record, 2, 10, QChar(u'0'))
                        .arg(record % 4 + 1)
                        .arg(record % 3 + 1);
    }
    for (int record = 1; record <= 3; ++record) {
        text += QStringLiteral("power-event %1\n").arg(record);
        for (int day = 1; day <= 30; ++day)
            text += QStringLiteral("  on 2024-0%1-%2 06:00:00\n  off 2024-0%1-%2 18:00:00\n")
                        .arg(record + 4)
                        .arg(day, 2, 10, QChar(u'0'));
        text += QStringLiteral("end\n");
    }
    for (int entry = 0; entry < 95; ++entry)
        text += QStringLiteral("history 1 2023-%1-%2 10:%3:00 %4 50\n")
                    .arg(entry / 28 + 1, 2, 10, QChar(u'0'))
                    .arg(entry % 28 + 1, 2, 10, QChar(u'0'))
                    .arg(entry % 60, 2, 10, QChar(u'0'))
                    .arg(entry % 7);
    return text;
}

struct LogKind {
    const char *name;
    QByteArray request;  // the request of the download that is answered late
};

const LogKind kKinds[] = {{"IntervalTrend", "DR,R,"},  {"AlarmTrend", "DJ,R,"},   {"History", "IH,R,1,"},
                          {"AlarmEvents", "VE,R,"},    {"TroubleEvents", "TV,R,"}, {"PowerEvents", "DO,R,"}};

enum class Block { First, Middle, Last };

struct LateCase {
    LogKind kind;
    Block block;
    int times;  // late answers in a row from that block's first answer on
};

void PrintTo(const LateCase &c, std::ostream *os) {
    *os << c.kind.name << (c.block == Block::First ? "First" : c.block == Block::Middle ? "Middle" : "Last") << c.times;
}

std::vector<LateCase> lateCases() {
    std::vector<LateCase> cases;
    for (const LogKind &kind : kKinds)
        for (Block block : {Block::First, Block::Middle, Block::Last})
            for (int times : {1, 2, 3})
                cases.push_back({kind, block, times});
    return cases;
}

class LateAnswers : public DownloadTest, public testing::WithParamInterface<LateCase> {
protected:
    void SetUp() override {
        DownloadTest::SetUp();
        startInstrument(description());
        link->setTimeout(1);
        connected->setRomNumber(120);
    }

    // The blocks of the log the case's download asks for.
    qsizetype blockCount(const LogKind &kind) const {
        const sim::Memory &m = instrument->memory();
        const QByteArray head = kind.request.left(4);
        const QList<QByteArray> &lines = head == "DR,R"   ? m.intervalTrends
                                         : head == "DJ,R" ? m.alarmTrends
                                         : head == "VE,R" ? m.alarmEvents
                                         : head == "TV,R" ? m.troubleEvents
                                         : head == "DO,R" ? m.powerEvents
                                                          : m.history[0];
        return sim::Instrument::logBlocks(lines).size();
    }

    // The download of the kind into a new database, stored as the download sequences store it;
    // the stored rows.
    std::string downloadIntoNewDatabase(const LogKind &kind) {
        QFile::remove(LogDatabasePath());
        CreateLogDatabase(LogDatabasePath());
        const QByteArray head = kind.request.left(4);
        if (head == "DR,R")
            return fetch<clsIntervals>(&uclHvif::GetInterval);
        if (head == "DJ,R")
            return fetch<clsAlarms>(&uclHvif::GetAlarm);
        if (head == "VE,R")
            return fetch<clsAlarmEvents>(&uclHvif::GetAlarmEvent);
        if (head == "TV,R")
            return fetch<clsTroubleEvents>(&uclHvif::GetTroubleEvent);
        if (head == "DO,R")
            return fetch<clsPowerEvents>(&uclHvif::GetPowerEvent);
        EXPECT_TRUE(downloadHistory());
        return StoredRows();
    }
    template <typename Collection>
    std::string fetch(bool (uclHvif::*get)(Collection *)) {
        Collection collection;
        collection.setInstruments(connected);
        EXPECT_TRUE(((*link).*get)(&collection)) << serialLog().toStdString();
        storeEach(collection);
        return StoredRows();
    }

};

}  // namespace

TEST_P(LateAnswers, TheDownloadStoresWhatACleanOneStores) {
    const LateCase &c = GetParam();
    const qsizetype blocks = blockCount(c.kind);
    ASSERT_GE(blocks, c.kind.request.startsWith("IH") ? 3 : 4);
    const std::string clean = downloadIntoNewDatabase(c.kind);
    ASSERT_FALSE(clean.empty());

    AnswerLate(sim, c.kind.request, c.block == Block::First ? 1 : c.block == Block::Middle ? 2 : blocks, c.times);
    sim.clearRecord();
    EXPECT_EQ(downloadIntoNewDatabase(c.kind), clean);
    // No acknowledgement went past the last block: the host acknowledged each block but the last
    // once, and a block again only after refusing it.
    const QByteArray ack = c.kind.request + sim::ACK;
    const QByteArray nak = c.kind.request + sim::NAK;
    const QList<QByteArray> texts = sim.hostTexts();
    EXPECT_LE(texts.count(ack), blocks - 1 + texts.count(nak));
}

INSTANTIATE_TEST_SUITE_P(EveryLog, LateAnswers, testing::ValuesIn(lateCases()),
                         [](const testing::TestParamInfo<LateCase> &info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });
