// The calibration history asks for the seven channels one request each, and the answers name no
// channel. Here the answers to one channel's request come late, once, twice or three times in a
// row (each later than the link's time-out, so that the link asks again and every answer still
// comes), at the first, a middle or the last channel, with one block per channel and with several:
// every channel must keep its own entries, exactly as a clean download stores them.
#include "DownloadFixture.h"

#include <QFile>

using namespace e2e;

namespace {

struct HistoryCase {
    int lateMs;   // how late each late answer comes; the link's time-out is about a second
    int times;    // late answers in a row from the answer to the channel's request on
    int channel;  // 1 .. 7
    bool severalBlocks;
};

void PrintTo(const HistoryCase &c, std::ostream *os) {
    *os << "Late" << c.lateMs << "msX" << c.times << "Channel" << c.channel << (c.severalBlocks ? "Blocks" : "Block");
}

std::vector<HistoryCase> historyCases() {
    std::vector<HistoryCase> cases;
    for (bool several : {false, true})
        for (int channel : {1, 4, 7})
            for (int lateMs : {1200, 2000, 3000})
                for (int times : {1, 2, 3})
                    cases.push_back({lateMs, times, channel, several});
    return cases;
}

// Channels 2 and 6 hold no calibration; the others hold entries of their own dates, one block's
// worth each or (severalBlocks) two blocks' worth.
QString description(bool severalBlocks) {
    QString text;
    for (int channel = 1; channel <= 7; ++channel) {
        if (channel == 2 || channel == 6)
            continue;
        const int entries = severalBlocks ? 50 + channel : channel;
        for (int entry = 0; entry < entries; ++entry)
            text += QStringLiteral("history %1 2023-%2-%3 %4:%5:00 %6 50\n")
                        .arg(channel)
                        .arg(entry / 28 + 1, 2, 10, QChar(u'0'))
                        .arg(entry % 28 + 1, 2, 10, QChar(u'0'))
                        .arg(channel + 8, 2, 10, QChar(u'0'))
                        .arg(entry % 60, 2, 10, QChar(u'0'))
                        .arg(entry % 7 + channel);
    }
    return text;
}

class HistoryChannels : public DownloadTest, public testing::WithParamInterface<HistoryCase> {
protected:
    void SetUp() override {
        DownloadTest::SetUp();
        startInstrument(description(GetParam().severalBlocks));
        link->setTimeout(1);
        connected->setRomNumber(120);
    }

    std::string downloadIntoNewDatabase() {
        QFile::remove(LogDatabasePath());
        CreateLogDatabase(LogDatabasePath());
        EXPECT_TRUE(downloadHistory()) << serialLog().toStdString();
        return StoredRows();
    }
};

}  // namespace

TEST_P(HistoryChannels, EachChannelKeepsItsOwnEntries) {
    const HistoryCase &c = GetParam();
    const std::string clean = downloadIntoNewDatabase();
    ASSERT_NE(clean.find("cHistory:"), std::string::npos);
    EXPECT_FALSE(sent().contains(QStringLiteral("RC,R,")));  // nothing owed: no line check

    const QByteArray request = "IH,R," + QByteArray::number(c.channel) + ',';
    sim.setSlowDelay(c.lateMs);
    QObject::connect(&sim, &sim::Simulator::frameReceived, &sim, [this, request, c](const QByteArray &raw) {
        if (sim::HostFrame::parse(raw).text == request)
            sim.setFault(sim::Fault::Slow, c.times, "IH,R");
    });
    EXPECT_EQ(downloadIntoNewDatabase(), clean);
}

INSTANTIATE_TEST_SUITE_P(LateChannels, HistoryChannels, testing::ValuesIn(historyCases()),
                         [](const testing::TestParamInfo<HistoryCase> &info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });
