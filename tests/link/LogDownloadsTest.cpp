// The log downloads against the instrument simulator: the two passes over each block, refused
// and resent blocks, progress texts, cancel, and the channel loop of the calibration history.
#include "LinkFixture.h"

#include "instrument/DefaultInstrument.h"
#include "instrument/clsInstrument.h"
#include "logs/clsAlarmEvents.h"
#include "logs/clsHistorys.h"
#include "logs/clsIntervals.h"
#include "logs/clsTroubleEvents.h"
#include "sim/Instrument.h"

#include <QElapsedTimer>

using namespace linktest;

namespace {

// The lines of one trouble event: identity, serial number, gas table, event time and the event
// of gas digit 1..5 with its status digit.
QList<QByteArray> troubleEvent(int record, const QDateTime &when, int gasDigit, int statusDigit) {
    const sim::LogIdentity id{"USER01", "ST-1", "SN0001"};
    const sim::LogGasTable gases{sim::LogGas{"CH4", 100, 1}, sim::LogGas{"O2 ", 25, 0.1}, sim::LogGas{}, sim::LogGas{}};
    return sim::eventLog(record, 'D', id, gases, when, gasDigit, statusDigit);
}

QDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// One block answer holding the lines, all in one block.
sim::Reply oneBlock(const QList<QByteArray> &lines) {
    return sim::Reply::blockAnswer(sim::Instrument::logBlocks(lines, 100));
}

class LogDownloads : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        openOnSimulator();
        link->Connected();
        DefaultInstrument();  // the settings' gas table gives the gas columns their units
        instrument = std::make_shared<clsInstrument>();
        troubles.setInstruments(instrument);
        history.setInstruments(instrument);
    }
    void TearDown() override {
        DebugMode = false;
        OperationState = 0;
        LinkTest::TearDown();
    }

    // The trouble-event log, five lines (one event) a block.
    void serveTroubles(const QList<QByteArray> &lines) {
        sim.setCommand("TV,R", [lines](const sim::HostFrame &) {
            return sim::Reply::blockAnswer(sim::Instrument::logBlocks(lines, 5));
        });
    }
    QStringList hostTexts() {
        QStringList texts;
        for (const QByteArray &text : sim.hostTexts())
            texts << QString::fromLatin1(text);
        return texts;
    }

    std::shared_ptr<clsInstrument> instrument;
    clsTroubleEvents troubles;
    clsHistorys history;
};

}  // namespace

// Every line of a block is tested before any is kept: a block with a bad line is refused as a
// whole, each of its bad lines reaches FailLine, and after the retries the download fails, also
// in a single download command that has sent more refusals than it has retries.
TEST_F(LogDownloads, ABlockWithABadLineIsRefusedWhole) {
    OperationState = 1;
    QList<QByteArray> bad = troubleEvent(1, at(2006, 12, 31, 23, 59, 59), 1, 3);
    bad[1].replace(18, 2, "x1");  // count not numeric
    bad[3].replace(6, 2, "xx");   // event time not numeric
    serveTroubles(troubleEvent(3, at(2006, 1, 1), 2, 1) + bad);

    EXPECT_FALSE(link->GetTroubleEvent(&troubles));
    EXPECT_EQ(link->Status(), uclHvif::StatusReady);
    EXPECT_FALSE(link->Cancel());
    // The first block was kept, nothing of the refused one.
    ASSERT_EQ(troubles.Count(), 2);
    EXPECT_EQ(troubles.Item(QStringLiteral("03 L"))->DataCount(), 1);
    EXPECT_EQ(troubles.Item(QStringLiteral("01 L"))->DataCount(), 0);
    EXPECT_EQ(troubles.Item(QStringLiteral("01 L"))->GasBaseInfo(2).toString(), QStringLiteral("*"));
    // Tested once per attempt: the first try and three retries, both bad lines each time.
    const QString failed =
        QStringLiteral("\r\n") + QString::fromLatin1(bad[1]) + QStringLiteral("\r\n") + QString::fromLatin1(bad[3]);
    EXPECT_EQ(troubles.FailLine(), failed.repeated(4));
    const QString head = QStringLiteral("TV,R,");
    EXPECT_EQ(hostTexts(), QStringList({head, head + QChar(uclHvif::ACK), head + QChar(uclHvif::NAK),
                                        head + QChar(uclHvif::NAK), head + QChar(uclHvif::NAK)}));
}

// A block damaged on the line once is refused, sent again and kept once.
TEST_F(LogDownloads, ADamagedBlockIsResentAndKeptOnce) {
    serveTroubles(troubleEvent(1, at(2006, 12, 31, 23, 59, 59), 5, 0) + troubleEvent(2, at(2007, 1, 1), 1, 4) +
                  troubleEvent(3, at(2007, 1, 2), 2, 6));
    QObject::connect(&sim, &sim::Simulator::frameReceived, [this](const QByteArray &raw) {
        if (sim.hostTexts().size() == 2 && sim::HostFrame::parse(raw).isAck())
            sim.setFault(sim::Fault::BadChecksum);  // block 2 arrives damaged
    });

    ASSERT_TRUE(link->GetTroubleEvent(&troubles));
    EXPECT_EQ(link->Status(), uclHvif::StatusDone);
    EXPECT_EQ(NaksSent, 1);
    EXPECT_EQ(ChecksumErrors, 1);
    ASSERT_EQ(troubles.Count(), 3);
    const auto *second = troubles.Item(QStringLiteral("02 L"));
    EXPECT_EQ(second->DataCount(), 1);
    EXPECT_EQ(second->GasNo(0), 0);
    EXPECT_EQ(second->Events(0), -106);
    EXPECT_EQ(troubles.Item(QStringLiteral("01 L"))->GasNo(0), 4);
    EXPECT_TRUE(troubles.FailLine().isEmpty());
}

// A block whose acknowledgement was lost comes again after the time-out's refusal: it is
// acknowledged and kept once, recognised by its block number. A block without a number cannot be
// placed: it is refused, and the download fails with nothing kept.
TEST_F(LogDownloads, ABlockSentAgainAfterALostAcknowledgementIsKeptOnce) {
    link->setTimeout(1);
    const QList<QByteArray> lines = troubleEvent(1, at(2006, 12, 31, 23, 59, 59), 5, 0) +
                                    troubleEvent(2, at(2007, 1, 1), 1, 4) + troubleEvent(3, at(2007, 1, 2), 2, 6);
    for (const bool numbered : {false, true}) {
        SCOPED_TRACE(numbered);
        QList<QByteArray> blocks = sim::Instrument::logBlocks(lines, 5);
        if (!numbered)
            for (QByteArray &block : blocks)
                block.replace(5, 4, "----");  // envelope field 1
        sim.setCommand("TV,R", [blocks](const sim::HostFrame &) { return sim::Reply::blockAnswer(blocks); });
        sim.clearRecord();
        QFile::remove(ProgramFile(QStringLiteral("SerialLog.log")));
        sim.setFault(sim::Fault::LostAck, 1, "TV,R");

        if (!numbered) {
            fastTicks();
            EXPECT_FALSE(link->GetTroubleEvent(&troubles));
            EXPECT_EQ(troubles.Count(), 0);
            EXPECT_EQ(serialLog().count(QStringLiteral("<<< Block without a block number >>>")), 4);
            timer()->setInterval(100);
            continue;
        }
        ASSERT_TRUE(link->GetTroubleEvent(&troubles));
        ASSERT_EQ(troubles.Count(), 3);
        for (const auto &record : troubles)
            EXPECT_EQ(record.DataCount(), 1);
        const QString head = QStringLiteral("TV,R,");
        const QString ack = head + QChar(uclHvif::ACK);
        EXPECT_EQ(hostTexts(), QStringList({head, ack, head + QChar(uclHvif::NAK), ack, ack}));
        EXPECT_EQ(serialLog().count(QStringLiteral("<<< Block received again")), 1);
    }

    // The last block twice in one write: the download is done with the first, and the second,
    // which answers no request, is dropped.
    QObject::connect(&sim, &sim::Simulator::frameReceived, [this](const QByteArray &raw) {
        const sim::HostFrame frame = sim::HostFrame::parse(raw);
        if (frame.isAck() && sim.hostTexts().count(frame.text) == 2)
            sim.setFault(sim::Fault::Merged);
    });
    sim.clearRecord();
    QFile::remove(ProgramFile(QStringLiteral("SerialLog.log")));
    ASSERT_TRUE(link->GetTroubleEvent(&troubles));
    testsupport::PtyPeer::waitFor([] { return false; }, 100);
    EXPECT_EQ(serialLog().count(QStringLiteral("<<< Stale reply TV,R dropped: no request awaits an answer >>>")), 1);
    ASSERT_EQ(troubles.Count(), 3);
    for (const auto &record : troubles)
        EXPECT_EQ(record.DataCount(), 1);
}

// The duplicate-sample notes of a block whose keeping failed part way are written once, when
// the block comes again and is kept.
TEST_F(LogDownloads, DuplicateNotesOfARefusedBlockAreWrittenOnce) {
    clsIntervals intervals;  // no instrument yet: the gas table line fails when it is kept
    const sim::LogGasTable gases{sim::LogGas{"CH4", 100, 1}, sim::LogGas{"O2 ", 25, 0.1}, sim::LogGas{}, sim::LogGas{}};
    const QByteArray sample = sim::intervalSampleLine(1, {10, 20.9, 0, 0}, gases, false, false, 1);
    const QList<QByteArray> lines = {sim::trendHeaderLine(1, "AD", at(2006, 4, 10, 12), 60, 1), sample, sample,
                                     sim::gasTableLine(1, "AC", gases)};
    sim.setCommand("DR,R", [lines](const sim::HostFrame &) { return oneBlock(lines); });
    QObject::connect(&sim, &sim::Simulator::frameReceived, [&](const QByteArray &raw) {
        if (sim::HostFrame::parse(raw).isNak())
            intervals.Item(1)->setInstrument(instrument);
    });

    ASSERT_TRUE(link->GetInterval(&intervals));
    EXPECT_EQ(NaksSent, 1);
    EXPECT_EQ(intervals.Item(1)->DataCount(), 1);
    EXPECT_EQ(serialLog().count(QStringLiteral("<<< Duplicate data >>>")), 1);
}

// The busy short answer in place of a block holds no block: the link waits its time-out and
// asks again (the request, or the missing block), within its retries. Still busy after them, the
// download fails with nothing taken as received.
TEST_F(LogDownloads, ABusyAnswerIsAskedAgainWithinTheRetriesAndNeverEndsTheDownload) {
    fastTicks();
    const QList<QByteArray> lines =
        troubleEvent(1, at(2006, 12, 31), 1, 3) + troubleEvent(2, at(2007, 1, 1), 2, 3) + troubleEvent(3, at(2007, 1, 2), 5, 0);
    serveTroubles(lines);
    const QString head = QStringLiteral("TV,R,");
    const QString ack = head + QChar(uclHvif::ACK);
    const QString nak = head + QChar(uclHvif::NAK);

    // Busy once, in place of the first block: the request goes out again.
    sim.setFault(sim::Fault::Busy, 1, "TV,R");
    ASSERT_TRUE(link->GetTroubleEvent(&troubles));
    EXPECT_EQ(troubles.Count(), 3);
    EXPECT_EQ(hostTexts(), QStringList({head, head, ack, ack}));
    EXPECT_EQ(serialLog().count(QStringLiteral("<<< Instrument busy >>>")), 1);

    // Busy once, in place of the second block: that block is asked for again. The busy answer
    // before could as well have been said unasked, the first block answering the request late and
    // its copy still on its way: the line is settled before the next download of the head.
    sim.clearRecord();
    bool firstBlockAcknowledged = false;
    const auto busyAfterFirstBlock =
        QObject::connect(&sim, &sim::Simulator::frameReceived, [this, &firstBlockAcknowledged](const QByteArray &raw) {
            if (!firstBlockAcknowledged && sim::HostFrame::parse(raw).isAck()) {
                firstBlockAcknowledged = true;
                sim.setFault(sim::Fault::Busy, 1, "TV,R");
            }
        });
    ASSERT_TRUE(link->GetTroubleEvent(&troubles));
    QObject::disconnect(busyAfterFirstBlock);
    EXPECT_EQ(troubles.Count(), 3);
    for (const auto &record : troubles)
        EXPECT_EQ(record.DataCount(), 1);
    EXPECT_EQ(hostTexts(), QStringList({QStringLiteral("RC,R,"), head, ack, nak, ack}));

    // Always busy: the request and three more, then the download fails. The busy answer in the
    // download before settles the line first, as above.
    sim.clearRecord();
    sim.setFault(sim::Fault::Busy, -1, "TV,R");
    EXPECT_FALSE(link->GetTroubleEvent(&troubles));
    EXPECT_EQ(link->Status(), uclHvif::StatusReady);
    EXPECT_FALSE(link->Cancel());
    EXPECT_EQ(troubles.Count(), 0);
    EXPECT_EQ(hostTexts(), QStringList({QStringLiteral("RC,R,"), head, head, head, head}));

    // Each calibration-history channel likewise.
    sim.setFault(sim::Fault::Busy, -1, "IH,R");
    EXPECT_FALSE(link->GetHistory(&history));
    EXPECT_EQ(history.Count(), 0);
}

// An instrument that stays busy after its first block and says so unasked every 300 ms, well
// within the reply time-out: the busy answers hold no wait open. The missing block is asked for
// one time-out after each frame sent, counting a retry; after the retries the download fails by
// itself, and the serial log and the progress lines say why.
TEST_F(LogDownloads, AnInstrumentThatStaysBusyFailsTheDownloadAfterTheRetries) {
    serveTroubles(troubleEvent(1, at(2006, 12, 31), 1, 3) + troubleEvent(2, at(2007, 1, 1), 2, 3));
    const int16_t timeoutTicks = 5;
    LinkTestAccess::setTimeoutTicks(*link, timeoutTicks);
    sim.setFault(sim::Fault::Busy, -1, "TV,R", 1);
    sim.setBusyRepeat(300);
    QStringList progress;
    QObject::connect(link.get(), &uclHvif::AlarmMessage, [&progress](const QString &text) { progress << text; });
    // Only stops a download that would never end: ten times the longest the retries can wait.
    QTimer runaway;
    runaway.setSingleShot(true);
    QObject::connect(&runaway, &QTimer::timeout, [this] { link->setCancel(true); });
    runaway.start(10 * (link->Retry() + 1) * (timeoutTicks + 1) * 100);

    EXPECT_FALSE(link->GetTroubleEvent(&troubles));
    EXPECT_FALSE(link->Cancel());
    EXPECT_EQ(link->Status(), uclHvif::StatusReady);
    const QString head = QStringLiteral("TV,R,");
    const QString nak = head + QChar(uclHvif::NAK);
    EXPECT_EQ(hostTexts(), QStringList({head, head + QChar(uclHvif::ACK), nak, nak, nak}));
    const QString why = QStringLiteral("The instrument stayed busy: download failed");
    EXPECT_EQ(serialLog().count(why), 1) << serialLog().toStdString();
    EXPECT_TRUE(progress.contains(why)) << progress.join(u'\n').toStdString();
}

// An instrument that never hears the acknowledgement sends the same block after every time-out
// refusal: the blocks that come again count against the retries, and the download fails.
TEST_F(LogDownloads, AnAcknowledgementThatIsAlwaysLostFailsTheDownloadAfterTheRetries) {
    fastTicks();
    serveTroubles(troubleEvent(1, at(2006, 12, 31), 1, 3) + troubleEvent(2, at(2007, 1, 1), 2, 3));
    sim.setFault(sim::Fault::LostAck, -1, "TV,R");
    EXPECT_FALSE(link->GetTroubleEvent(&troubles));
    EXPECT_EQ(link->Status(), uclHvif::StatusReady);
    const QString head = QStringLiteral("TV,R,");
    const QString ack = head + QChar(uclHvif::ACK);
    const QString nak = head + QChar(uclHvif::NAK);
    EXPECT_EQ(hostTexts(), QStringList({head, ack, nak, ack, nak, ack, nak, ack}));

    // With time-outs of a second, Cancel ends it at once.
    timer()->setInterval(100);
    link->setTimeout(1);
    QTimer::singleShot(300, [this] { link->setCancel(true); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(link->GetTroubleEvent(&troubles));
    EXPECT_TRUE(link->Cancel());
    EXPECT_LT(clock.elapsed(), 1000);
}

// A download starts from an empty collection and an empty FailLine; a reply without lines is a
// successful download of nothing.
TEST_F(LogDownloads, EachDownloadStartsEmpty) {
    troubles.setFailLine(QStringLiteral("\r\nold"));
    serveTroubles(troubleEvent(1, at(2006, 12, 31), 1, 3));
    ASSERT_TRUE(link->GetTroubleEvent(&troubles));
    ASSERT_EQ(troubles.Count(), 1);

    serveTroubles({});
    ASSERT_TRUE(link->GetTroubleEvent(&troubles));
    EXPECT_EQ(troubles.Count(), 0);
    EXPECT_TRUE(troubles.FailLine().isEmpty());
}

// No collection: nothing is sent and Status stays as it was.
TEST_F(LogDownloads, WithoutACollectionNothingIsSent) {
    link->setStatus(uclHvif::StatusDone);
    EXPECT_FALSE(link->GetTroubleEvent(nullptr));
    EXPECT_FALSE(link->GetAlarmEvent(nullptr));
    EXPECT_FALSE(link->GetPowerEvent(nullptr));
    EXPECT_FALSE(link->GetInterval(nullptr));
    EXPECT_FALSE(link->GetAlarm(nullptr));
    EXPECT_FALSE(link->GetHistory(nullptr));
    EXPECT_FALSE(link->GetLatestHistory(nullptr));
    EXPECT_EQ(link->Status(), uclHvif::StatusDone);
    EXPECT_TRUE(sim.hostFrames().isEmpty());
}

// In debug mode the collection announces a new instrument; the link raises the text once as
// AlarmMessage, also when it was left by the last block, and empties the mailbox.
TEST_F(LogDownloads, ProgressTextsAreRaisedOnceAndTaken) {
    DebugMode = true;
    clsAlarmEvents alarms;
    alarms.setInstruments(instrument);
    sim.setCommand("VE,R", [](const sim::HostFrame &) {
        return oneBlock(sim::eventLog(1, 'C', {"USER01", "ST-1", "SN0001"}, {}, at(2006, 12, 31), 1, 3));
    });
    QStringList messages;
    QObject::connect(link.get(), &uclHvif::AlarmMessage, [&](const QString &text) { messages << text; });
    QObject::connect(link.get(), &uclHvif::InterMessage, [&](const QString &text) { messages << "Inter " + text; });

    ASSERT_TRUE(link->GetAlarmEvent(&alarms));
    EXPECT_EQ(messages, QStringList{QStringLiteral("New Data! Name - Alarm Events")});
    EXPECT_TRUE(alarms.MessageString().isEmpty());
}

// A cancelled download returns False with Cancel still set; the next one clears it and gets the
// whole log. Cancel is pressed while block 2 is on its way: whether the link sees it at a tick
// or at block 2's arrival is left to timing, so a block left unread on the port is not forced
// here (Exchange.WhatWaitsOnThePortBeforeARequestIsNoAnswerToIt is the test of that).
TEST_F(LogDownloads, CancelEndsTheDownloadAndTheNextOneClearsIt) {
    serveTroubles(troubleEvent(1, at(2006, 12, 31), 1, 3) + troubleEvent(2, at(2006, 12, 31), 2, 3));
    const auto cancel = QObject::connect(&sim, &sim::Simulator::frameReceived, [this](const QByteArray &raw) {
        if (sim::HostFrame::parse(raw).isAck())
            link->setCancel(true);  // Cancel pressed while block 2 is on its way
    });
    EXPECT_FALSE(link->GetTroubleEvent(&troubles));
    EXPECT_TRUE(link->Cancel());
    EXPECT_EQ(link->Status(), uclHvif::StatusReady);

    QObject::disconnect(cancel);
    sim.clearRecord();
    EXPECT_TRUE(link->GetTroubleEvent(&troubles));
    EXPECT_FALSE(link->Cancel());
    EXPECT_EQ(troubles.Count(), 2);
}

// The seven channels are asked for in order; a channel whose block is refused fails the
// download but does not stop the other channels. Nothing of the history is kept then: it is
// stored one row per date with every channel's values, and a date stored without a channel
// would never be stored again.
TEST_F(LogDownloads, HistoryAsksForEveryChannelAndKeepsNothingWhenOneFails) {
    sim.setCommand("IH,R", [](const sim::HostFrame &request) {
        const int channel = request.fields().value(0).toInt();
        QByteArray line = sim::historyLine(1, at(2006, 4, channel, 10, 30), " 0.0", "100.0");
        if (channel == 2)
            line.replace(4, 2, "xx");  // month not numeric
        return oneBlock({line});
    });
    EXPECT_FALSE(link->GetHistory(&history));

    QStringList requests;
    for (const QString &text : hostTexts())
        if (!text.contains(QChar(uclHvif::ACK)) && !text.contains(QChar(uclHvif::NAK)))
            requests << text;
    EXPECT_EQ(requests, QStringList({"IH,R,1,", "IH,R,2,", "IH,R,3,", "IH,R,4,", "IH,R,5,", "IH,R,6,", "IH,R,7,"}));
    EXPECT_EQ(hostTexts().filter(QChar(uclHvif::NAK)).size(), 3);
    EXPECT_EQ(history.Count(), 0);
    EXPECT_TRUE(history.FailLine().isEmpty());
}

// A channel cancelled while the instrument is silent ends the history download: no further
// channel is asked for.
TEST_F(LogDownloads, ACancelledHistoryChannelStopsTheDownload) {
    sim.setCommand("IH,R", [](const sim::HostFrame &request) {
        if (request.fields().value(0) == "3")
            return sim::Reply::silent();
        return oneBlock({sim::historyLine(1, at(2006, 4, 10, 10, 30), " 0.0", "100.0")});
    });
    QObject::connect(&sim, &sim::Simulator::frameReceived, [this](const QByteArray &raw) {
        if (sim::HostFrame::parse(raw).text == "IH,R,3,")
            link->setCancel(true);
    });
    EXPECT_FALSE(link->GetHistory(&history));
    EXPECT_TRUE(link->Cancel());
    QStringList requests = hostTexts().filter(QStringLiteral("IH,R,"));
    EXPECT_FALSE(requests.contains(QStringLiteral("IH,R,4,")));
    EXPECT_TRUE(requests.contains(QStringLiteral("IH,R,3,")));
}

// Every download clears a Cancel left over from an earlier one, the latest-calibration read
// included.
TEST_F(LogDownloads, TheLatestCalibrationReadClearsALeftOverCancel) {
    sim.setCommand("SO,R", [](const sim::HostFrame &) {
        return sim::Reply::single(QByteArray("060401103000 0.0 100.0,").repeated(7).chopped(1));
    });
    link->setCancel(true);
    EXPECT_TRUE(link->GetLatestHistory(instrument.get()));
    EXPECT_FALSE(link->Cancel());
    EXPECT_EQ(link->Status(), uclHvif::StatusDone);
    EXPECT_EQ(link->Instrument(), instrument.get());
    EXPECT_EQ(instrument->CalibAfter(0), 100.0f);
}

// A history answer whose eleventh character is ACK is a block only when it ends the exchange.
TEST_F(LogDownloads, AnAcknowledgementInAHistoryBlockCountsOnlyAtTheEnd) {
    const QByteArray line = sim::historyLine(1, at(2006, 4, 10, 10, 30), " 0.0", "100.0");
    const auto serve = [this, line](bool twoBlocksOnChannel2) {
        sim.setCommand("IH,R", [line, twoBlocksOnChannel2](const sim::HostFrame &request) {
            const bool two = twoBlocksOnChannel2 && request.fields().value(0) == "2";
            QList<QByteArray> blocks = sim::Instrument::logBlocks(two ? QList<QByteArray>{line, line} : QList<QByteArray>{line}, 1);
            for (QByteArray &block : blocks)
                block.prepend(sim::ACK);  // on channel 2 the first block ends with ETB
            return sim::Reply::blockAnswer(blocks);
        });
    };
    serve(false);
    EXPECT_TRUE(link->GetHistory(&history));
    ASSERT_EQ(history.Count(), 1);
    EXPECT_EQ(history.Item(1)->DCount(), 1);

    serve(true);
    sim.clearRecord();
    EXPECT_FALSE(link->GetHistory(&history));
    EXPECT_EQ(hostTexts().filter(QChar(uclHvif::NAK)).size(), 3);  // only channel 2 was refused
    EXPECT_EQ(history.Count(), 0);
}
