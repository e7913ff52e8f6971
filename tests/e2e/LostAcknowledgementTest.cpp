// A download in which the host's acknowledgement of a block is lost on the line: the instrument
// sends that block again after the host's time-out refusal, and the database must end exactly
// as after a clean download.
#include "DownloadFixture.h"

#include "logs/clsIntervals.h"
#include "logs/clsPowerEvents.h"

#include <QFile>

using namespace e2e;

namespace {

// An interval trend and a power-event log of several blocks each; the first block of the trend
// holds event lines, the first block of the power log on and off lines.
QString TrendAndPowerLog() {
    QString text = QStringLiteral(
        "interval-trend 1\n"
        "  identity USER01 ST-A SN0001\n"
        "  gases CH4 100 1 O2 25.0 0.1 CO 500 1 H2S 30.0 0.1\n"
        "  start 2024-03-01 08:00:00\n"
        "  every 60\n");
    for (int k = 0; k < 80; ++k)
        text += QStringLiteral("  sample %1 20.9 %2 0.5\n").arg(k % 9).arg(k * 2);
    text += QStringLiteral(
        "  event 1 2 5 10\n"
        "  event 3 1 12\n"
        "  event 5 6 20 30\n"
        "end\n"
        "power-event 1\n");
    for (int day = 1; day <= 30; ++day)
        text += QStringLiteral("  on 2024-04-%1 06:00:00\n  off 2024-04-%1 18:00:00\n").arg(day, 2, 10, QChar(u'0'));
    text += QStringLiteral("end\n");
    return text;
}

class LostAcknowledgement : public DownloadTest {
protected:
    void SetUp() override {
        DownloadTest::SetUp();
        startInstrument(TrendAndPowerLog());
        link->setTimeout(1);
        connected->setRomNumber(120);
    }

    // Both logs downloaded and stored into a new database; its rows. With lostAcks the host's
    // first acknowledgement of each download is lost.
    std::string downloadIntoNewDatabase(bool lostAcks) {
        QFile::remove(LogDatabasePath());
        CreateLogDatabase(LogDatabasePath());
        clsIntervals intervals;
        clsPowerEvents powers;
        intervals.setInstruments(connected);
        powers.setInstruments(connected);
        if (lostAcks)
            sim.setFault(sim::Fault::LostAck, 1, "DR,R");
        EXPECT_TRUE(link->GetInterval(&intervals));
        if (lostAcks)
            sim.setFault(sim::Fault::LostAck, 1, "DO,R");
        EXPECT_TRUE(link->GetPowerEvent(&powers));
        storeEach(intervals);
        storeEach(powers);
        return DatabaseText();
    }
    qsizetype refusals() const {
        qsizetype count = 0;
        for (const QByteArray &text : sim.hostTexts())
            count += text.endsWith(sim::NAK);
        return count;
    }
};

}  // namespace

TEST_F(LostAcknowledgement, LeavesTheSameDatabaseAsACleanDownload) {
    const std::string clean = downloadIntoNewDatabase(false);
    ASSERT_EQ(refusals(), 0);
    ASSERT_NE(clean.find("Interval_Event:"), std::string::npos);
    ASSERT_NE(clean.find("Power_Event:"), std::string::npos);

    sim.clearRecord();
    const std::string replayed = downloadIntoNewDatabase(true);
    EXPECT_EQ(refusals(), 2);  // one time-out refusal for each lost acknowledgement
    EXPECT_EQ(replayed, clean);
}
