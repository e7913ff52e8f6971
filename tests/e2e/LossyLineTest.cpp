// Downloads over a line that loses frames both ways: a frame of the host's that the instrument never
// hears, or an answer of the instrument's that never arrives. Every pattern that the link's retries
// allow must store exactly what a clean download stores, and a resent copy of a block must never
// end a download, whatever terminator it carries.
#include "DownloadFixture.h"

#include "logs/clsIntervals.h"

#include <QFile>
#include <cstring>
#include <random>

using namespace e2e;

namespace {

// Four interval trends (about 17 blocks in all) and the calibration histories of three channels.
QString TrendsAndHistories() {
    QString text;
    for (int record = 1; record <= 4; ++record) {
        text += QStringLiteral(
                    "interval-trend %1\n"
                    "  identity USER01 ST-A SN0001\n"
                    "  gases CH4 100 1 O2 25.0 0.1 CO 500 1 H2S 30.0 0.1\n"
                    "  start 2024-03-0%1 08:00:00\n"
                    "  every 60\n")
                    .arg(record);
        for (int k = 0; k < 180; ++k)
            text += QStringLiteral("  sample %1 20.9 %2 0.5\n").arg((k + record) % 9).arg(k * 2);
        text += QStringLiteral("  event 1 2 5 10\nend\n");
    }
    for (int channel : {1, 3, 5})
        for (int entry = 0; entry < 3; ++entry)
            text += QStringLiteral("history %1 2023-0%2-1%3 10:00:00 %4 50\n").arg(channel).arg(channel).arg(entry).arg(entry);
    return text;
}

// What happens to one frame of the host's: it goes through, it is lost on its way to the
// instrument, or the instrument's answer to it is lost on its way back.
enum class Loss { None, Frame, Answer };

class LossyLine : public DownloadTest {
protected:
    void SetUp() override {
        DownloadTest::SetUp();
        startInstrument(TrendsAndHistories());
        LinkTestAccess::setTimeoutTicks(*link, 4);
        connected->setRomNumber(120);
        QObject::connect(&sim, &sim::Simulator::frameReceived, &sim, [this](const QByteArray &raw) {
            sim.setFault(sim::Fault::Silence, 0);  // an answer never made is lost with nothing
            switch (lose ? lose(sim::HostFrame::parse(raw)) : Loss::None) {
            case Loss::None: break;
            case Loss::Frame: sim.setFault(sim::Fault::LostFrame, 1); break;
            case Loss::Answer: sim.setFault(sim::Fault::Silence, 1); break;
            }
        });
    }

    // The interval trends (and with history the calibration histories) downloaded into a new
    // database; its rows.
    std::string downloadIntoNewDatabase(bool history = false) {
        QFile::remove(LogDatabasePath());
        CreateLogDatabase(LogDatabasePath());
        clsIntervals intervals;
        intervals.setInstruments(connected);
        EXPECT_TRUE(link->GetInterval(&intervals)) << serialLog().toStdString();
        storeEach(intervals);
        if (history) {
            EXPECT_TRUE(downloadHistory()) << serialLog().toStdString();
        }
        return StoredRows();
    }

    std::function<Loss(const sim::HostFrame &)> lose;
};

}  // namespace

TEST_F(LossyLine, EveryAcknowledgementOfALongLogLostOnce) {
    const std::string clean = downloadIntoNewDatabase();
    const qsizetype blocks = sim::Instrument::logBlocks(instrument->memory().intervalTrends).size();
    ASSERT_GE(blocks, 16);

    bool lastAckLost = false;
    lose = [&lastAckLost](const sim::HostFrame &frame) {
        if (!frame.isAck())
            return Loss::None;
        lastAckLost = !lastAckLost;
        return lastAckLost ? Loss::Frame : Loss::None;
    };
    sim.clearRecord();
    EXPECT_EQ(downloadIntoNewDatabase(), clean);
    qsizetype refusals = 0;
    for (const QByteArray &text : sim.hostTexts())
        refusals += text.endsWith(sim::NAK);
    EXPECT_EQ(refusals, blocks - 1);  // one time-out refusal for each lost acknowledgement, no more
}

// Each case a pattern over the host's frames in the order they go out: "." through, "F" the frame
// lost, "A" its answer lost.
TEST_F(LossyLine, LostAcknowledgementsAndLostAnswersMixed) {
    const std::string clean = downloadIntoNewDatabase(true);
    for (const char *pattern : {"A", "AA", "F", "FA", "AF", ".A", ".F", ".FA", ".AF", ".FF", ".AA", ".A.F.A.F",
                                ".F.A.F.A", "A.AF.FA.F", "..F..A..F..A", "..AA....FF....AF....FA"}) {
        SCOPED_TRACE(pattern);
        int index = 0;
        lose = [&index, pattern](const sim::HostFrame &) {
            const int at = index++;
            return at >= int(std::strlen(pattern)) ? Loss::None
                   : pattern[at] == 'F'            ? Loss::Frame
                   : pattern[at] == 'A'            ? Loss::Answer
                                                   : Loss::None;
        };
        EXPECT_EQ(downloadIntoNewDatabase(true), clean);
    }
}

// Each frame of the host's is lost with a chance of one in twenty, and so is each answer, at most
// two losses in a row.
TEST_F(LossyLine, RandomLossesBothWays) {
    const std::string clean = downloadIntoNewDatabase(true);
    for (unsigned seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        int inRow = 0;
        lose = [&](const sim::HostFrame &) {
            std::uniform_int_distribution<int> percent(0, 99);
            const bool frameLost = inRow < 2 && percent(random) < 5;
            const bool answerLost = !frameLost && inRow < 2 && percent(random) < 5;
            inRow = frameLost || answerLost ? inRow + 1 : 0;
            return frameLost ? Loss::Frame : answerLost ? Loss::Answer : Loss::None;
        };
        EXPECT_EQ(downloadIntoNewDatabase(true), clean);
    }
}

// The host's first acknowledgement is lost, and the copy of block 1 that answers its refusal ends
// with EOT in place of ETB: a byte after the checksum that no check covers.
TEST_F(LossyLine, ACopyEndingTheAnswerDoesNotEndTheDownload) {
    const std::string clean = downloadIntoNewDatabase();
    sim.setFault(sim::Fault::LostAck, 1, "DR,R");
    sim.setFault(sim::Fault::SwappedEnd, 1, "DR,R", 1);
    EXPECT_EQ(downloadIntoNewDatabase(), clean);
    EXPECT_TRUE(serialLog().contains(QLatin1String("received again"))) << serialLog().toStdString();
}

// Every fault a serial line brings, mixed at random over the host's frames, at most two in a row:
// lost frames both ways, a damaged checksum, a swapped terminator, an answer later than the
// time-out, an answer twice, junk before a frame and a frame in two pieces.
TEST_F(LossyLine, EveryKindOfFaultMixed) {
    const std::string clean = downloadIntoNewDatabase(true);
    sim.setSlowDelay(600);  // one and a half reply time-outs
    const sim::Fault answerFaults[] = {sim::Fault::BadChecksum, sim::Fault::SwappedEnd, sim::Fault::Slow,
                                       sim::Fault::Merged,      sim::Fault::Junk,       sim::Fault::Split};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        int inRow = 0;
        lose = [&](const sim::HostFrame &) {
            for (sim::Fault fault : answerFaults)
                sim.setFault(fault, 0);
            const int roll = std::uniform_int_distribution<int>(0, 99)(random);
            if (inRow == 2 || roll >= 18) {
                inRow = 0;
                return Loss::None;
            }
            ++inRow;
            if (roll < 3)
                return Loss::Frame;
            if (roll < 6)
                return Loss::Answer;
            sim.setFault(answerFaults[(roll - 6) / 2], 1);
            return Loss::None;
        };
        EXPECT_EQ(downloadIntoNewDatabase(true), clean);
        lose = nullptr;
        sim.clearFaults();
    }
}
