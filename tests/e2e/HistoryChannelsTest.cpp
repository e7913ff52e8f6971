// The calibration history asks for the seven channels one request each, and the answers name no
// channel. Here the answers to one channel's request come late, once, twice or three times in a
// row (each later than the link's time-out, so that the link asks again and every answer still
// comes), at the first, a middle or the last channel, with one block per channel and with several;
// and late answers of another request (the line check before a channel, or the latest calibration
// read just before the history) come while a channel that is itself answered late downloads;
// and a channel is answered late while the instrument says it is busy without being asked:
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

// The history of the instrument described above, with the link's time-out of a second.
class HistoryDownload : public DownloadTest {
protected:
    void startWith(bool severalBlocks) {
        startInstrument(description(severalBlocks));
        link->setTimeout(1);
        connected->setRomNumber(120);
    }

    // The history into a new database, after the latest calibration when `latestFirst` (as the
    // automatic run reads them); the stored rows.
    std::string downloadIntoNewDatabase(bool latestFirst = false) {
        QFile::remove(LogDatabasePath());
        CreateLogDatabase(LogDatabasePath());
        if (latestFirst) {
            EXPECT_TRUE(link->GetLatestHistory(connected.get())) << serialLog().toStdString();
        }
        EXPECT_TRUE(downloadHistory()) << serialLog().toStdString();
        return StoredRows();
    }

    // The first time the request comes, its next `times` answers (of its head) come late, and with
    // `busyAhead` the instrument says once, unasked, that it is busy while it holds the first of
    // them. The simulator holds one slow fault at a time: a later request's replaces an earlier one's.
    void answerLate(const QByteArray &request, int times, bool busyAhead = false) {
        auto armed = std::make_shared<bool>(true);
        QObject::connect(&sim, &sim::Simulator::frameReceived, &sim,
                         [this, request, times, busyAhead, armed](const QByteArray &raw) {
                             if (*armed && sim::HostFrame::parse(raw).text == request) {
                                 *armed = false;
                                 sim.setFault(sim::Fault::Slow, times, request.left(4));
                                 if (busyAhead)
                                     sim.setFault(sim::Fault::BusyAhead, 1, request.left(4));
                             }
                         });
    }
};

class HistoryChannels : public HistoryDownload, public testing::WithParamInterface<HistoryCase> {
protected:
    void SetUp() override {
        HistoryDownload::SetUp();
        startWith(GetParam().severalBlocks);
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

namespace {

// Whose late answers are still on their way when a channel's download starts: the line check's
// (sent before channel 4, as channel 3 was answered late twice and an answer was still owed), or
// those of the latest calibration read before the history (then channel 1 is answered late). A
// late answer of that request comes while the channel waits for its own, which is late at least
// twice, so that one answer of the channel is still owed when it is done.
enum class Stale { LineCheck, LatestCalibration };

struct StaleCase {
    Stale stale;
    int staleTimes;    // late answers of that request
    int channelTimes;  // late answers of the channel downloaded while they come
    int lateMs;        // how late each late answer comes; the link's time-out is about a second
};

void PrintTo(const StaleCase &c, std::ostream *os) {
    *os << (c.stale == Stale::LineCheck ? "LineCheck" : "LatestCalibration") << "X" << c.staleTimes << "ChannelX"
        << c.channelTimes << "Late" << c.lateMs << "ms";
}

std::vector<StaleCase> staleCases() {
    std::vector<StaleCase> cases;
    for (Stale stale : {Stale::LineCheck, Stale::LatestCalibration})
        for (int staleTimes : {2, 3})
            for (int channelTimes : {2, 3})
                for (int lateMs : {1200, 2000, 3000})
                    cases.push_back({stale, staleTimes, channelTimes, lateMs});
    return cases;
}

class StaleAnswers : public HistoryDownload, public testing::WithParamInterface<StaleCase> {
protected:
    void SetUp() override {
        HistoryDownload::SetUp();
        startWith(false);
    }
};

}  // namespace

TEST_P(StaleAnswers, AreNoAnswersOfTheChannel) {
    const StaleCase &c = GetParam();
    const bool latestFirst = c.stale == Stale::LatestCalibration;
    const std::string clean = downloadIntoNewDatabase(latestFirst);
    ASSERT_NE(clean.find("cHistory:"), std::string::npos);

    sim.setSlowDelay(c.lateMs);
    if (latestFirst) {
        answerLate("SO,R,", c.staleTimes);
        answerLate("IH,R,1,", c.channelTimes);
    } else {
        answerLate("IH,R,3,", 2);
        answerLate("RC,R,", c.staleTimes);
        answerLate("IH,R,4,", c.channelTimes);
    }
    EXPECT_EQ(downloadIntoNewDatabase(latestFirst), clean);
    if (!latestFirst) {
        EXPECT_TRUE(sent().contains(QStringLiteral("RC,R,")));
    }
}

INSTANTIATE_TEST_SUITE_P(LateOtherRequests, StaleAnswers, testing::ValuesIn(staleCases()),
                         [](const testing::TestParamInfo<StaleCase> &info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });

namespace {

// A channel answered late while the instrument says it is busy without being asked: every
// `kBusyEveryMs` while a block answer runs (from the late channel's download on), or a single time
// while it holds the channel's first late answer. Either goes out at once, ahead of the answers
// held back. The busy answers carry the history's head like the channel's own answers, but answer
// nothing the link sent.
enum class Busy { AtAnInterval, OnceWhileLate };

struct BusyCase {
    Busy busy;
    int times;  // late answers in a row from the answer to the channel's request on
    int channel;
    bool severalBlocks;
};

void PrintTo(const BusyCase &c, std::ostream *os) {
    *os << (c.busy == Busy::AtAnInterval ? "BusyAtAnInterval" : "BusyOnceWhileLate") << "LateX" << c.times
        << "Channel" << c.channel << (c.severalBlocks ? "Blocks" : "Block");
}

std::vector<BusyCase> busyCases() {
    std::vector<BusyCase> cases;
    for (Busy busy : {Busy::AtAnInterval, Busy::OnceWhileLate})
        for (int times : {1, 2, 3})
            for (const auto &[channel, several] : {std::pair{1, false}, std::pair{4, true}, std::pair{7, false}})
                cases.push_back({busy, times, channel, several});
    return cases;
}

constexpr int kLateMs = 1500;  // later than the link's time-out of about a second, with room to spare
constexpr int kBusyEveryMs = 400;

class BusyAnswers : public HistoryDownload, public testing::WithParamInterface<BusyCase> {
protected:
    void SetUp() override {
        HistoryDownload::SetUp();
        startWith(GetParam().severalBlocks);
    }
};

}  // namespace

TEST_P(BusyAnswers, AreNoAnswersTheChannelWasOwed) {
    const BusyCase &c = GetParam();
    const std::string clean = downloadIntoNewDatabase();
    ASSERT_NE(clean.find("cHistory:"), std::string::npos);

    sim.setSlowDelay(kLateMs);
    answerLate("IH,R," + QByteArray::number(c.channel) + ',', c.times, c.busy == Busy::OnceWhileLate);
    if (c.busy == Busy::AtAnInterval)
        sim.setBusyRepeat(kBusyEveryMs);
    EXPECT_EQ(downloadIntoNewDatabase(), clean);
    EXPECT_TRUE(serialLog().contains(QStringLiteral("IH,R,[SUB]"))) << serialLog().toStdString();  // the busy answers came
}

INSTANTIATE_TEST_SUITE_P(LateChannelsWithBusyAnswers, BusyAnswers, testing::ValuesIn(busyCases()),
                         [](const testing::TestParamInfo<BusyCase> &info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });
