#include "PtyClient.h"
#include "sim/Simulator.h"
#include "sim/SimulatorThread.h"

#include <gtest/gtest.h>

using namespace sim;

namespace {

QByteArray req(const QByteArray &text) {
    return buildFrame(text, EOT);
}

QByteArray ackFrame(const QByteArray &head, char answer = ACK) {
    return buildFrame(head + answer, ETB);
}

// A simulator with a single reply, a short answer and a three-block answer.
class SimulatorFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start()) << qPrintable(sim.errorString());
        sim.setCommand("VP,R", [](const HostFrame &) { return Reply::single("0123"); });
        sim.setCommand("XC,E", [](const HostFrame &) { return Reply::shortAnswer(ACK); });
        sim.setCommand("DR,R", [](const HostFrame &) {
            return Reply::blockAnswer({"0003,0001,01\rL1", "0003,0002,01\rL2\rL2b", "0003,0003,01\rL3"});
        });
        sim.setCommand("IH,R", [](const HostFrame &f) {
            return Reply::blockAnswer({"A" + f.fields().value(0), "B" + f.fields().value(0)});
        });
        client = std::make_unique<PtyClient>(sim.slavePath());
        ASSERT_TRUE(client->isOpen());
    }
    Simulator sim;
    std::unique_ptr<PtyClient> client;
};

}  // namespace

TEST(SimProtocol, ChecksumAndFrames) {
    EXPECT_EQ(buildFrame("VP,R,"), QByteArray("\x02" "0001VP,R,\x03" "EA\x04"));
    EXPECT_EQ(buildFrame("DR,R,"), QByteArray("\x02" "0001DR,R,\x03" "FA\x04"));
    EXPECT_EQ(buildFrame(QByteArray("DR,R,") + ACK, ETB), QByteArray("\x02" "0001DR,R,\x06\x03" "F4\x17"));
    EXPECT_EQ(buildFrame(QByteArray("DR,R,") + NAK, ETB), QByteArray("\x02" "0001DR,R,\x15\x03" "E5\x17"));
    // STX + "0001" + ETX sum to 198; 58 more make 256, a checksum of "00".
    const QByteArray frame = buildFrame(QByteArray(1, char(58)));
    EXPECT_EQ(frame.mid(frame.size() - 3, 2), "00");
    EXPECT_EQ(frameChecksum(QByteArray("\x02" "0001VP,R,\x03")), 0xEA);
}

TEST(SimProtocol, ParsesHostFrames) {
    const HostFrame f = HostFrame::parse(req("IH,R,3,"));
    EXPECT_TRUE(f.checksumOk);
    EXPECT_EQ(f.head(), "IH,R");
    EXPECT_EQ(f.fields(), QList<QByteArray>{"3"});
    EXPECT_FALSE(f.isAck());
    EXPECT_TRUE(HostFrame::parse(ackFrame("IH,R,3,")).isAck());
    EXPECT_TRUE(HostFrame::parse(buildFrame(QByteArray("DR,R,") + NAK, EOT)).isNak());
    QByteArray bad = req("VP,R,");
    bad[bad.size() - 2] = 'B';
    EXPECT_TRUE(HostFrame::parse(bad).wellFormed);
    EXPECT_FALSE(HostFrame::parse(bad).checksumOk);
    EXPECT_FALSE(HostFrame::parse("\x02" "01\x04").wellFormed);
}

TEST_F(SimulatorFixture, SingleAndShortAnswers) {
    client->send(req("VP,R,"));
    EXPECT_EQ(client->readFrame(), req("VP,R,0123"));
    client->send(req("XC,E,"));
    const QByteArray shortAnswer = client->readFrame();
    EXPECT_EQ(shortAnswer.size(), 15);
    EXPECT_EQ(shortAnswer.at(10), ACK);
    EXPECT_EQ(shortAnswer, buildFrame(QByteArray("XC,E,") + ACK));
}

TEST_F(SimulatorFixture, RefusesUnknownCommandsAndBadChecksums) {
    client->send(req("ZZ,R,"));
    EXPECT_EQ(client->readFrame(), buildFrame(QByteArray("ZZ,R,") + NAK));
    QByteArray bad = req("VP,R,");
    bad[bad.size() - 2] = 'B';
    client->send(bad);
    EXPECT_EQ(client->readFrame(), buildFrame(QByteArray("VP,R,") + NAK));
    // Junk before the STX is ignored by the instrument.
    client->send("\r\x7Fzz" + req("VP,R,"));
    EXPECT_EQ(client->readFrame(), req("VP,R,0123"));
}

TEST_F(SimulatorFixture, BlockAnswerWaitsForAcknowledgementAndResendsOnNak) {
    client->send(req("DR,R,"));
    EXPECT_EQ(client->readFrame(), buildFrame("DR,R,0003,0001,01\rL1", ETB));
    EXPECT_EQ(client->readFor(60), QByteArray());  // nothing more before the acknowledgement
    client->send(ackFrame("DR,R,"));
    const QByteArray second = buildFrame("DR,R,0003,0002,01\rL2\rL2b", ETB);
    EXPECT_EQ(client->readFrame(), second);
    client->send(ackFrame("DR,R,", NAK));
    EXPECT_EQ(client->readFrame(), second);
    client->send(ackFrame("DR,R,"));
    EXPECT_EQ(client->readFrame(), buildFrame("DR,R,0003,0003,01\rL3", EOT));
    client->send(ackFrame("DR,R,"));  // nothing follows the last block
    EXPECT_EQ(client->readFor(60), QByteArray());

    // A request sent again before any acknowledgement starts over; the history head carries
    // the channel in its acknowledgement.
    client->send(req("IH,R,2,"));
    EXPECT_EQ(client->readFrame(), buildFrame("IH,R,A2", ETB));
    client->send(buildFrame(QByteArray("IH,R,2,") + NAK, EOT));
    EXPECT_EQ(client->readFrame(), buildFrame("IH,R,A2", ETB));
    client->send(ackFrame("IH,R,2,"));
    EXPECT_EQ(client->readFrame(), buildFrame("IH,R,B2", EOT));

    EXPECT_EQ(sim.hostTexts().first(), "DR,R,");
    EXPECT_EQ(sim.hostTexts().size(), 8);
    EXPECT_EQ(sim.hostFrames().at(1), ackFrame("DR,R,"));
}

TEST_F(SimulatorFixture, FaultModes) {
    const QByteArray good = req("VP,R,0123");
    QByteArray badSum = good;
    badSum.replace(good.size() - 3, 2, "25");  // "24" plus one
    ASSERT_EQ(good.mid(good.size() - 3, 2), "24");
    struct Case {
        Fault fault;
        QByteArray expected;
    };
    const Case cases[] = {
        {Fault::BadChecksum, badSum},
        {Fault::Nak, buildFrame(QByteArray("VP,R,") + NAK)},
        {Fault::Busy, buildFrame(QByteArray("VP,R,") + SUB)},
        {Fault::LoneCr, "\r"},
        {Fault::Junk, "\x7F#?" + good},
        {Fault::Merged, good + good},
        {Fault::Slow, good},
        {Fault::Split, good},
        {Fault::SwappedEnd, good.chopped(1) + ETB},
    };
    for (const Case &c : cases) {
        sim.setFault(c.fault);
        client->send(req("VP,R,"));
        EXPECT_EQ(client->readFor(c.fault == Fault::Slow ? 450 : 120), c.expected) << int(c.fault);
        client->send(req("VP,R,"));  // the fault was used up
        EXPECT_EQ(client->readFrame(), good) << int(c.fault);
    }
    sim.setFault(Fault::Silence);
    client->send(req("VP,R,"));
    EXPECT_EQ(client->readFor(80), QByteArray());
    sim.setFault(Fault::BadChecksum, -1);
    for (int i = 0; i < 3; ++i) {
        client->send(req("VP,R,"));
        EXPECT_EQ(client->readFrame(), badSum);
    }
    sim.clearFaults();
    sim.setFault(Fault::Busy, 2);
    for (int i = 0; i < 2; ++i) {
        client->send(req("VP,R,"));
        EXPECT_EQ(client->readFrame().at(10), SUB);
    }
    client->send(req("VP,R,"));
    EXPECT_EQ(client->readFrame(), good);

    // A fault bound to one command leaves the others alone.
    sim.setFault(Fault::Nak, -1, "XC,E");
    client->send(req("VP,R,"));
    EXPECT_EQ(client->readFrame(), good);
    client->send(req("XC,E,"));
    EXPECT_EQ(client->readFrame(), buildFrame(QByteArray("XC,E,") + NAK));
}

TEST_F(SimulatorFixture, SlowAnswerComesOnlyAfterTheDelay) {
    sim.setSlowDelay(150);
    sim.setFault(Fault::Slow);
    client->send(req("VP,R,"));
    EXPECT_EQ(client->readFor(40), QByteArray());
    EXPECT_EQ(client->readFrame(), req("VP,R,0123"));
}

TEST_F(SimulatorFixture, SplitFrameIsCutAfterItsFirstCr) {
    sim.setSplitDelay(100);
    sim.setFault(Fault::Split);
    client->send(req("DR,R,"));
    EXPECT_EQ(client->readFor(50), QByteArray("\x02" "0001DR,R,0003,0001,01\r"));
    EXPECT_EQ(client->readFrame(), QByteArray("L1\x03") + buildFrame("DR,R,0003,0001,01\rL1", ETB).right(3));
}

TEST_F(SimulatorFixture, MergedBlocksTakeTwoAcknowledgements) {
    sim.setFault(Fault::Merged);
    client->send(req("DR,R,"));
    const QByteArray first = buildFrame("DR,R,0003,0001,01\rL1", ETB);
    const QByteArray second = buildFrame("DR,R,0003,0002,01\rL2\rL2b", ETB);
    EXPECT_EQ(client->readFor(100), first + second);
    client->send(ackFrame("DR,R,"));
    EXPECT_EQ(client->readFor(60), QByteArray());
    client->send(ackFrame("DR,R,"));
    EXPECT_EQ(client->readFrame(), buildFrame("DR,R,0003,0003,01\rL3", EOT));
}

TEST_F(SimulatorFixture, FaultsApplyToEachBlockAndItsResend) {
    sim.setFault(Fault::BadChecksum);
    client->send(req("DR,R,"));
    const QByteArray first = buildFrame("DR,R,0003,0001,01\rL1", ETB);
    EXPECT_NE(client->readFrame(), first);
    client->send(buildFrame(QByteArray("DR,R,") + NAK, EOT));
    EXPECT_EQ(client->readFrame(), first);
}

// A lost acknowledgement leaves the instrument waiting on the block it sent; the host's later
// refusal brings that block again, and the next acknowledgement moves on as usual.
TEST_F(SimulatorFixture, LostAcknowledgementBringsTheSameBlockAgain) {
    sim.setFault(Fault::LostAck, 1, "DR,R");
    client->send(req("DR,R,"));
    const QByteArray first = buildFrame("DR,R,0003,0001,01\rL1", ETB);
    EXPECT_EQ(client->readFrame(), first);
    client->send(ackFrame("DR,R,"));
    EXPECT_EQ(client->readFor(60), QByteArray());
    client->send(ackFrame("DR,R,", NAK));
    EXPECT_EQ(client->readFrame(), first);
    client->send(ackFrame("DR,R,"));
    EXPECT_EQ(client->readFrame(), buildFrame("DR,R,0003,0002,01\rL2\rL2b", ETB));
    EXPECT_EQ(sim.hostTexts().count(QByteArray("DR,R,") + ACK), 2);  // the lost one is still recorded
}

// Whatever the host sends, the instrument never reads outside its log: an acknowledgement of
// the last block ends the answer, and neither further acknowledgements nor refusals bring
// anything. An acknowledgement too many in the middle moves it on by one block, as any other.
TEST_F(SimulatorFixture, AcknowledgementsPastTheLastBlockEndTheAnswer) {
    const QByteArray second = buildFrame("DR,R,0003,0002,01\rL2\rL2b", ETB);
    const QByteArray third = buildFrame("DR,R,0003,0003,01\rL3", EOT);
    client->send(req("DR,R,"));
    EXPECT_EQ(client->readFrame(), buildFrame("DR,R,0003,0001,01\rL1", ETB));
    client->send(ackFrame("DR,R,"));
    EXPECT_EQ(client->readFrame(), second);
    client->send(ackFrame("DR,R,"));
    EXPECT_EQ(client->readFrame(), third);
    for (int i = 0; i < 5; ++i) {
        client->send(ackFrame("DR,R,"));
        client->send(ackFrame("DR,R,", NAK));
    }
    EXPECT_EQ(client->readFor(150), QByteArray());

    // Two acknowledgements of the first block: the second takes the place of the second
    // block's, so the third block follows; its acknowledgement ends the answer.
    client->send(req("DR,R,"));
    client->readFrame();
    client->send(ackFrame("DR,R,") + ackFrame("DR,R,"));
    EXPECT_EQ(client->readFor(150), second + third);
    client->send(ackFrame("DR,R,"));
    client->send(ackFrame("DR,R,", NAK));
    EXPECT_EQ(client->readFor(100), QByteArray());

    // A log of one block, acknowledged and refused many times in a row.
    client->send(req("IH,R,3,"));
    EXPECT_EQ(client->readFrame(), buildFrame("IH,R,A3", ETB));
    for (int i = 0; i < 4; ++i)
        client->send(ackFrame("IH,R,3,"));
    EXPECT_EQ(client->readFrame(), buildFrame("IH,R,B3", EOT));
    for (int i = 0; i < 4; ++i)
        client->send(ackFrame("IH,R,3,", NAK));
    EXPECT_EQ(client->readFor(100), QByteArray());
    // The instrument still answers.
    client->send(req("VP,R,"));
    EXPECT_EQ(client->readFrame(), req("VP,R,0123"));
}

// The line keeps order: the answers made after a late one wait behind it.
TEST_F(SimulatorFixture, ALateAnswerHoldsBackTheAnswersAfterIt) {
    sim.setSlowDelay(300);
    sim.setFault(Fault::Slow, 1, "VP,R");
    client->send(req("VP,R,"));
    client->send(req("XC,E,"));
    EXPECT_EQ(client->readFrame(), req("VP,R,0123"));
    EXPECT_EQ(client->readFrame(), buildFrame(QByteArray("XC,E,") + ACK));
}

// A fault can pass its first answers untouched; a lost frame of the host's is never answered.
TEST_F(SimulatorFixture, AFaultAfterItsFirstAnswersAndALostHostFrame) {
    sim.setFault(Fault::SwappedEnd, 1, "VP,R", 1);
    client->send(req("VP,R,"));
    EXPECT_EQ(client->readFrame(), req("VP,R,0123"));
    client->send(req("VP,R,"));
    EXPECT_EQ(client->readFrame(), req("VP,R,0123").chopped(1) + ETB);

    sim.setFault(Fault::LostFrame, 1, "VP,R");
    client->send(req("VP,R,"));
    EXPECT_EQ(client->readFor(120), QByteArray());
    client->send(req("VP,R,"));
    EXPECT_EQ(client->readFrame(), req("VP,R,0123"));
}

TEST_F(SimulatorFixture, HostMayCloseAndReopenItsEnd) {
    client->close();
    client->open();
    ASSERT_TRUE(client->isOpen());
    client->send(req("VP,R,"));
    EXPECT_EQ(client->readFrame(), req("VP,R,0123"));
}

TEST_F(SimulatorFixture, PoweredOffInstrumentIsSilent) {
    sim.setCommand("RO,W", [](const HostFrame &) {
        Reply r = Reply::shortAnswer(ACK);
        r.powerOffAfter = true;
        return r;
    });
    client->send(req("RO,W,"));
    EXPECT_EQ(client->readFrame(), buildFrame(QByteArray("RO,W,") + ACK));
    EXPECT_FALSE(sim.poweredOn());
    client->send(req("VP,R,"));
    EXPECT_EQ(client->readFor(80), QByteArray());
    sim.setPoweredOn(true);
    client->send(req("VP,R,"));
    EXPECT_EQ(client->readFrame(), req("VP,R,0123"));
    EXPECT_EQ(sim.hostTexts().size(), 3);
}

// Switched off in the middle of a block answer and on again, the instrument goes on with none of
// it: an acknowledgement of the old answer still on the line brings no further block.
TEST_F(SimulatorFixture, SwitchedOffMidAnswerForgetsIt) {
    const QByteArray first = buildFrame("DR,R,0003,0001,01\rL1", ETB);
    client->send(req("DR,R,"));
    EXPECT_EQ(client->readFrame(), first);
    sim.setPoweredOn(false);
    sim.setPoweredOn(true);
    client->send(ackFrame("DR,R,"));
    EXPECT_EQ(client->readFor(80), QByteArray());
    client->send(req("DR,R,"));
    EXPECT_EQ(client->readFrame(), first);
}

TEST(SimulatorThread, ServesWhileTheHostBlocks) {
    SimulatorThread thread;
    ASSERT_TRUE(thread.started());
    thread.call([](Simulator &s) { s.setCommand("VP,R", [](const HostFrame &) { return Reply::single("7"); }); });
    PtyClient client(thread.slavePath());
    client.send(req("VP,R,"));
    EXPECT_EQ(client.readFrame(), req("VP,R,7"));
    EXPECT_EQ(thread.simulator().hostTexts(), QList<QByteArray>{"VP,R,"});

    Instrument &instrument = thread.installInstrument();
    thread.call([&instrument](Simulator &) { instrument.memory().romNumber = 42; });
    client.send(req("VP,R,"));
    EXPECT_EQ(client.readFrame(), req("VP,R,42"));
}
