// Exchanges with the instrument simulator over a pseudo-terminal: block downloads with their
// acknowledgements, refusals, retries and time-outs, and the faults of a real line.
#include "LinkFixture.h"

#include "core/VbError.h"

#include <limits>

using namespace linktest;
using testsupport::PtyPeer;

namespace {

class Exchange : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        openOnSimulator();
        sim.setCommand("DR,R", [](const sim::HostFrame &) {
            return sim::Reply::blockAnswer({"0003,0001,03\rL1\rL2\rL3", "0003,0002,02\rL4\rL5", "0003,0003,01\rL6"});
        });
        sim.setCommand("XC,E", [](const sim::HostFrame &) { return sim::Reply::shortAnswer(sim::ACK); });
    }

    bool download() {
        uclHvif::Operation op(*link, QStringLiteral("GetInterval"));
        return !op.refused() && op.exchange(uclHvif::StatusAwaitBlocks, QStringLiteral("DR,R,"));
    }
    bool command() {
        uclHvif::Operation op(*link, QStringLiteral("Command"));
        return !op.refused() && op.exchange(uclHvif::StatusAwaitAck, QStringLiteral("XC,E,"));
    }
    QStringList hostFrames() {
        QStringList frames;
        for (const QByteArray &f : sim.hostFrames())
            frames << QString::fromLatin1(f);
        return frames;
    }
    static QStringList frames(std::initializer_list<QByteArray> list) {
        QStringList out;
        for (const QByteArray &f : list)
            out << QString::fromLatin1(f);
        return out;
    }
};

}  // namespace

// The download whose second block is refused once, frame by frame.
TEST_F(Exchange, IntervalDownloadWithOneRefusedBlock) {
    link->setReplyHandler({"DR,R"}, [this](const uclHvif::Reply &reply) {
        replies.push_back(reply);
        if (replies.size() == 1)
            sim.setFault(sim::Fault::BadChecksum);  // the next block arrives damaged
        return true;
    });
    ASSERT_TRUE(download());
    EXPECT_EQ(link->Status(), uclHvif::StatusDone);
    EXPECT_EQ(hostFrames(), frames({kIntervalRequest, kIntervalAck, kIntervalNak, kIntervalAck}));
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[0].Terminator, QChar(uclHvif::ETB));
    EXPECT_EQ(replies[2].Terminator, QChar(uclHvif::EOT));
    EXPECT_EQ(replies[1].Fields.mid(replies[1].FieldCount() - 2), QStringList({"L4", "L5"}));
    EXPECT_EQ(FramesSent, 3);
    EXPECT_EQ(NaksSent, 1);
    EXPECT_EQ(ChecksumErrors, 1);
    EXPECT_TRUE(ReplySeen);

    const QString log = serialLog();
    EXPECT_TRUE(log.contains(" W : [STX]0001DR,R,[ETX]FA[EOT]\r\n")) << log.toStdString();
    EXPECT_TRUE(log.contains(" W : [STX]0001DR,R,[ACK][ETX]F4[ETB]\r\n"));
    EXPECT_TRUE(log.contains(" W : [STX]0001DR,R,[NAK][ETX]E5[ETB]\r\n"));
    EXPECT_TRUE(log.contains("<<< Check SUM error >>>"));
    EXPECT_EQ(log.count(" R : [STX]0001DR,R,"), 4);
}

// No forced accept: a block refused after its retries fails the download, whatever the NAK
// count, and is never acknowledged.
TEST_F(Exchange, ABlockRefusedAfterItsRetriesFailsTheDownload) {
    OperationState = 1;
    NaksSent = 4;
    acceptReplies({"DR,R"});
    sim.setFault(sim::Fault::BadChecksum, -1);
    EXPECT_FALSE(download());
    EXPECT_EQ(link->Status(), uclHvif::StatusFailed);
    EXPECT_TRUE(replies.empty());
    const QStringList sent = hostFrames();
    ASSERT_EQ(sent.size(), 4);
    // The NAK frames repeat the request's terminator until a block has been acknowledged.
    EXPECT_EQ(sent[1], QString::fromLatin1(frame("DR,R,\x15", uclHvif::EOT)));
    EXPECT_EQ(sent.count(sent[1]), 3);
    EXPECT_EQ(NaksSent, 7);
    EXPECT_TRUE(ReplySeen);
}

// A silent instrument: the request goes out four times, 31 ticks apart, then the exchange
// fails with no reply seen.
TEST_F(Exchange, SilentInstrumentTimesOutAfterItsRetries) {
    fastTicks();
    sim.setFault(sim::Fault::Silence, -1);
    EXPECT_FALSE(command());
    EXPECT_EQ(link->Status(), uclHvif::StatusFailed);
    EXPECT_FALSE(ReplySeen);
    EXPECT_EQ(transmitTicks, QList<int>({0, 31, 62, 93}));
    EXPECT_EQ(tickCounter.ticks, 124);
    EXPECT_EQ(sim.hostFrames().size(), 4);
}

// An exchange started while the link is down still times out.
TEST_F(Exchange, AnExchangeWhileTheLinkIsDownStillTimesOut) {
    fastTicks();
    LinkTestAccess::setLinkDown(*link);
    sim.setFault(sim::Fault::Silence, -1);
    EXPECT_FALSE(command());
    EXPECT_EQ(link->Status(), uclHvif::StatusFailed);
    EXPECT_EQ(sim.hostFrames().size(), 4);
    // Without an operation waiting, a link that is down has no reply time-out.
    link->setStatus(uclHvif::StatusAwaitReply);
    PtyPeer::waitFor([&] { return tickCounter.ticks > 300; });
    EXPECT_EQ(link->Status(), uclHvif::StatusAwaitReply);
}

TEST_F(Exchange, DuringABlockDownloadATimeOutAsksForTheMissingBlock) {
    fastTicks();
    link->setReplyHandler({"DR,R"}, [this](const uclHvif::Reply &reply) {
        replies.push_back(reply);
        if (replies.size() == 1)
            sim.setFault(sim::Fault::Silence);  // block 2 is lost on the line
        return true;
    });
    ASSERT_TRUE(download());
    EXPECT_EQ(hostFrames(), frames({kIntervalRequest, kIntervalAck, kIntervalNak, kIntervalAck}));
    EXPECT_EQ(replies.size(), 3u);
}

// A lone CR makes the link send its last frame again; from the second on it reports a
// connection retry; once the retries are used up the exchange fails at once.
TEST_F(Exchange, LoneCrAnswers) {
    acceptReplies({"XC,E"});
    QList<int16_t> retries;
    QObject::connect(link.get(), &uclHvif::ConnectRetry, [&](int16_t n) { retries << n; });

    sim.setFault(sim::Fault::LoneCr, 2);
    EXPECT_TRUE(command());
    EXPECT_EQ(sim.hostFrames().size(), 3);
    EXPECT_EQ(retries, QList<int16_t>{2});

    sim.clearRecord();
    sim.setFault(sim::Fault::LoneCr, -1);
    EXPECT_FALSE(command());
    EXPECT_EQ(link->Status(), uclHvif::StatusFailed);
    EXPECT_EQ(sim.hostFrames().size(), 4);
    EXPECT_TRUE(ReplySeen);
}

// The same answer twice in one write: both frames are handled, in order, in one notification;
// the first ends the exchange, so the second answers no request and is dropped.
TEST_F(Exchange, TwoFramesInOneWrite) {
    acceptReplies({"XC,E"});
    int notifications = 0;
    QObject::connect(link.get(), &uclHvif::StsIdle, [&] { ++notifications; });
    sim.setFault(sim::Fault::Merged);
    EXPECT_TRUE(command());
    PtyPeer::waitFor([] { return serialLog().contains("<<< Stale reply "); }, 500);
    EXPECT_EQ(replies.size(), 1u);
    EXPECT_EQ(serialLog().count("<<< Stale reply XC,E dropped: no request awaits an answer >>>"), 1);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(sim.hostFrames().size(), 1);
}

// A block whose body holds CRs, arriving in two pieces cut after a CR, is waited for, not
// asked for again.
TEST_F(Exchange, AFrameSplitAfterACrIsWaitedFor) {
    acceptReplies({"DR,R"});
    sim.setFault(sim::Fault::Split, -1);
    sim.setSplitDelay(30);
    ASSERT_TRUE(download());
    EXPECT_EQ(hostFrames(), frames({kIntervalRequest, kIntervalAck, kIntervalAck}));
    EXPECT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[0].Fields.mid(replies[0].FieldCount() - 3), QStringList({"L1", "L2", "L3"}));
}

// Line noise before the STX, even noise holding a terminator, is logged and dropped, and the
// frame after it is taken.
TEST_F(Exchange, JunkBeforeStxIsDropped) {
    acceptReplies({"DR,R"});
    sim.setJunk(QByteArray("~\x04#", 3));
    sim.setFault(sim::Fault::Junk, -1);
    ASSERT_TRUE(download());
    EXPECT_EQ(hostFrames(), frames({kIntervalRequest, kIntervalAck, kIntervalAck}));
    EXPECT_EQ(ChecksumErrors, 0);
    EXPECT_EQ(serialLog().count(" R : ~[EOT]#\r\n"), 3);
}

// The terminator follows the checksum: a single answer that ends with ETB, as if more followed,
// still ends its exchange, with nothing acknowledged.
TEST_F(Exchange, ASingleAnswerEndsItsExchangeWhateverItsTerminator) {
    acceptReplies({"XC,E"});
    sim.setFault(sim::Fault::SwappedEnd, 1, "XC,E");
    ASSERT_TRUE(command());
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].Terminator, QChar(uclHvif::ETB));
    EXPECT_EQ(sim.hostFrames().size(), 1);
}

// Cancel with data arriving: the exchange is abandoned at the reception; nothing is logged as
// received and nothing is sent.
TEST_F(Exchange, CancelWhenDataArrives) {
    acceptReplies({"DR,R"});
    link->setTimerEnabled(false);  // only the reception may end the exchange
    sim.setFault(sim::Fault::Slow);
    sim.setSlowDelay(50);
    QObject::connect(link.get(), &uclHvif::StsTransmit, [this] { link->setCancel(true); });
    EXPECT_FALSE(download());
    EXPECT_EQ(link->Status(), uclHvif::StatusCanceled);
    EXPECT_TRUE(link->Cancel());
    EXPECT_TRUE(replies.empty());
    EXPECT_EQ(sim.hostFrames().size(), 1);
    EXPECT_FALSE(serialLog().contains(" R : "));
}

// Cancel with a silent instrument: the next tick ends the wait.
TEST_F(Exchange, CancelWhileTheInstrumentIsSilent) {
    sim.setFault(sim::Fault::Silence, -1);
    QObject::connect(link.get(), &uclHvif::StsTransmit, [this] { link->setCancel(true); });
    EXPECT_FALSE(command());
    EXPECT_EQ(link->Status(), uclHvif::StatusCanceled);
    EXPECT_EQ(tickCounter.ticks, 1);
    EXPECT_EQ(sim.hostFrames().size(), 1);
}

// A cancel that comes before a request goes out (a termination signal handled just after a
// reply, or during the link delay before the next request) ends the operation with nothing more
// on the line.
TEST_F(Exchange, ACancelBeforeTheRequestGoesOutSendsNothingMore) {
    acceptReplies({"XC,E"});
    uclHvif::Operation op(*link, QStringLiteral("Command"));
    ASSERT_TRUE(op.exchange(uclHvif::StatusAwaitAck, QStringLiteral("XC,E,")));
    link->setCancel(true);
    EXPECT_FALSE(op.exchange(uclHvif::StatusAwaitAck, QStringLiteral("XC,E,")));
    EXPECT_EQ(link->Status(), uclHvif::StatusCanceled);

    link->setCancel(false);
    Settings().LinkDelay = 4;
    LastReceiveTime = std::chrono::steady_clock::now();
    QTimer::singleShot(100, [this] { link->setCancel(true); });
    EXPECT_FALSE(op.exchange(uclHvif::StatusAwaitAck, QStringLiteral("XC,E,")));
    EXPECT_EQ(link->Status(), uclHvif::StatusCanceled);
    EXPECT_EQ(sim.hostFrames().size(), 1);
}

// A block the instrument sent for an earlier request (a download cancelled at a tick, with its
// next block already on the way) may still wait on the port, unread, when the next request goes
// out: it is no answer to that request and is dropped, and the request's own answer is taken.
TEST_F(Exchange, WhatWaitsOnThePortBeforeARequestIsNoAnswerToIt) {
    acceptReplies({"DR,R"});
    link->setPortOpen(false);
    openOnPeer();  // a raw far end: the test says what comes, and when
    peer.write(frame("DR,R,0001,0001,01\rL9", uclHvif::EOT));
    peer.onReceive([this](const QByteArray &) { peer.write(frame("DR,R,0001,0001,01\rL1", uclHvif::EOT)); });
    ASSERT_TRUE(download());
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].Fields.last(), QStringLiteral("L1"));
}

// A second operation started while one waits is refused and logged; the first goes on.
TEST_F(Exchange, ASecondOperationWhileOneWaitsIsRefused) {
    acceptReplies({"DR,R", "XC,E"});
    bool secondRefused = false;
    bool started = false;
    QObject::connect(link.get(), &uclHvif::StsTransmit, [&] {
        if (!started) {
            started = true;
            secondRefused = !command();
        }
    });
    EXPECT_TRUE(download());
    EXPECT_TRUE(secondRefused);
    EXPECT_EQ(sim.hostFrames().first(), kIntervalRequest);
    EXPECT_FALSE(sim.hostTexts().contains("XC,E,"));
    EXPECT_TRUE(serialLog().contains("<<< Command refused: another operation is waiting >>>"));
    // Once the first has ended, the next one runs.
    EXPECT_TRUE(command());
}

// The instrument's NAK short answer to a single exchange makes the link repeat the request.
TEST_F(Exchange, ARefusedReplyRepeatsTheRequest) {
    acceptReplies({"XC,E"});
    sim.setFault(sim::Fault::Nak);
    EXPECT_TRUE(command());
    EXPECT_EQ(sim.hostTexts(), QList<QByteArray>({"XC,E,", "XC,E,"}));
    EXPECT_TRUE(serialLog().contains("<<< NAK received >>>"));
}

TEST_F(Exchange, TheLinkDelayPausesAfterTheLastReception) {
    acceptReplies({"XC,E"});
    Settings().LinkDelay = 0.2f;
    LastReceiveTime = std::chrono::steady_clock::now();
    QElapsedTimer clock;
    clock.start();
    link->DataSend(QString::fromLatin1(frame("XC,E,", uclHvif::EOT)), true);
    EXPECT_GE(clock.elapsed(), 190);
}

// A delay the link cannot sensibly wait (from a hand-edited settings file) is not waited: the
// send pauses the default delay. A delay it can wait ends at a Cancel.
TEST_F(Exchange, TheLinkDelayIsBoundedAndEndsAtACancel) {
    acceptReplies({"XC,E"});
    const auto sendAfterAReception = [this] {
        LastReceiveTime = std::chrono::steady_clock::now();
        QElapsedTimer clock;
        clock.start();
        link->DataSend(QString::fromLatin1(frame("XC,E,", uclHvif::EOT)), true);
        return clock.elapsed();
    };
    for (float delay : {1e6f, 1e30f, -1.0f, std::numeric_limits<float>::infinity()}) {
        Settings().LinkDelay = delay;
        EXPECT_LT(sendAfterAReception(), 1000) << delay;
    }
    Settings().LinkDelay = 4;
    QTimer::singleShot(100, [this] { link->setCancel(true); });
    EXPECT_LT(sendAfterAReception(), 2000);
    EXPECT_TRUE(sim.hostTexts().contains("XC,E,"));
}

// The reply time-out does not run out while a send waits out the link delay: the unanswered
// request before it is not sent again in the middle of the pause.
TEST_F(Exchange, TheReplyTimeOutIsHeldWhileTheLinkDelayPauses) {
    sim.setFault(sim::Fault::Silence, -1);
    link->setStatus(uclHvif::StatusAwaitAck);
    link->DataSend(QString::fromLatin1(frame("XC,E,", uclHvif::EOT)), true);
    fastTicks();
    Settings().LinkDelay = 0.1f;
    LastReceiveTime = std::chrono::steady_clock::now();
    link->DataSend(QString::fromLatin1(frame("DR,R,", uclHvif::EOT)), true);
    timer()->stop();
    PtyPeer::waitFor([&] { return sim.hostTexts().size() > 2; }, 200);
    EXPECT_EQ(sim.hostTexts(), QList<QByteArray>({"XC,E,", "DR,R,"}));
}

// The current-reading poll: a request every second; an unanswered one is noted in the serial
// log on the next second and the link is ready again.
TEST_F(Exchange, CurrentReadingPollTimeOut) {
    sim.setFault(sim::Fault::Silence, -1);
    link->DisConnect();
    densityTimer()->setInterval(5);
    link->setRunDensty(true);
    EXPECT_TRUE(link->RunDensty());
    ASSERT_TRUE(PtyPeer::waitFor([&] { return serialLog().contains("--- Current reading download time out.Date= "); }));
    EXPECT_EQ(sim.hostTexts().first(), "DN,R,");
    // Switching the poll off waits out a pending request.
    link->setRunDensty(false);
    EXPECT_FALSE(link->RunDensty());
    EXPECT_EQ(link->Status(), uclHvif::StatusReady);
}
