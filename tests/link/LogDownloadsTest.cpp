// The log downloads against the instrument simulator: the two passes over each block, refused
// and resent blocks, progress texts, cancel, and the channel loop of the calibration history.
#include "LinkFixture.h"

#include "instrument/clsInstrument.h"
#include "logs/clsAlarmEvents.h"
#include "logs/clsHistorys.h"
#include "logs/clsTroubleEvents.h"

using namespace linktest;

namespace {

// A block body: the envelope (block count, block number, line count), then one line per CR.
QByteArray block(int count, int number, const QStringList &lines) {
    return QStringLiteral("%1,%2,%3").arg(count, 4, 10, QChar(u'0')).arg(number, 4, 10, QChar(u'0')).arg(lines.size(), 2, 10, QChar(u'0')).toLatin1() +
           "\r" + lines.join(u'\r').toLatin1();
}

// The lines of one trouble event of record nn: identity, serial number, event time and the event
// of gas digit 1..5.
QStringList troubleEvent(const QString &nn, const QString &when, int gasDigit, int code) {
    return {nn + QStringLiteral("DAUSER01    ST-1      "), nn + QStringLiteral("DBSN0001       0001"),
            nn + QStringLiteral("DD") + when + QStringLiteral("0000"),
            nn + QStringLiteral("D%1%2100000000000000000000").arg(gasDigit).arg(code, 2, 10, QChar(u'0'))};
}

// A history line of one calibration: date and time yymmddhhnnss, the readings before and after.
QString historyLine(const QString &when, const QString &before, const QString &after) {
    return QStringLiteral("01") + when + before + after;
}

class LogDownloads : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        openOnSimulator();
        link->Connected();
        instrument = std::make_shared<clsInstrument>();
        troubles.setInstruments(instrument);
        history.setInstruments(instrument);
    }
    void TearDown() override {
        DebugMode = false;
        LinkTest::TearDown();
    }

    void serveTroubles(const QList<QByteArray> &blocks) {
        sim.setCommand("TV,R", [blocks](const sim::HostFrame &) { return sim::Reply::blockAnswer(blocks); });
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
// whole, each of its bad lines reaches FailLine, and after the retries the download fails.
TEST_F(LogDownloads, ABlockWithABadLineIsRefusedWhole) {
    QStringList lines = troubleEvent("01", "061231235959", 1, 3);
    lines[2] = QStringLiteral("01DD06xx312359590000");  // event time not numeric
    lines << QStringLiteral("02DB") + QStringLiteral("SN0002      ") + QStringLiteral(" 00x1");
    serveTroubles({block(2, 1, troubleEvent("03", "060101000000", 2, 1)), block(2, 2, lines)});

    EXPECT_FALSE(link->GetTroubleEvent(&troubles));
    EXPECT_EQ(link->Status(), uclHvif::StatusReady);
    EXPECT_FALSE(link->Cancel());
    // The first block was kept, nothing of the refused one.
    ASSERT_EQ(troubles.Count(), 3);
    EXPECT_EQ(troubles.Item(QStringLiteral("03 L"))->DataCount(), 1);
    EXPECT_EQ(troubles.Item(QStringLiteral("01 L"))->DataCount(), 0);
    EXPECT_EQ(troubles.Item(QStringLiteral("01 L"))->GasBaseInfo(2).toString(), QStringLiteral("*"));
    // Tested once per attempt: the first try and three retries, both bad lines each time.
    const QString failed = QStringLiteral("\r\n01DD06xx312359590000\r\n02DBSN0002       00x1");
    EXPECT_EQ(troubles.FailLine(), failed.repeated(4));
    const QString head = QStringLiteral("TV,R,");
    EXPECT_EQ(hostTexts(), QStringList({head, head + QChar(uclHvif::ACK), head + QChar(uclHvif::NAK),
                                        head + QChar(uclHvif::NAK), head + QChar(uclHvif::NAK)}));
}

// A block damaged on the line once is refused, sent again and kept once.
TEST_F(LogDownloads, ADamagedBlockIsResentAndKeptOnce) {
    serveTroubles({block(3, 1, troubleEvent("01", "061231235959", 5, 0)),
                   block(3, 2, troubleEvent("02", "070101000000", 1, 4)),
                   block(3, 3, troubleEvent("03", "070102000000", 2, 6))});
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

// A download starts from an empty collection and an empty FailLine; a reply without lines is a
// successful download of nothing.
TEST_F(LogDownloads, EachDownloadStartsEmpty) {
    troubles.setFailLine(QStringLiteral("\r\nold"));
    serveTroubles({block(1, 1, troubleEvent("01", "061231235959", 1, 3))});
    ASSERT_TRUE(link->GetTroubleEvent(&troubles));
    ASSERT_EQ(troubles.Count(), 1);

    serveTroubles({QByteArray("0001,0001,00")});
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
        return sim::Reply::blockAnswer({block(1, 1,
                                              {QStringLiteral("01CAUSER01    ST-1      "),
                                               QStringLiteral("01CBSN0001       0001"),
                                               QStringLiteral("01CD0612312359590000"),
                                               QStringLiteral("01C1031000000000000000000000")})});
    });
    QStringList messages;
    QObject::connect(link.get(), &uclHvif::AlarmMessage, [&](const QString &text) { messages << text; });
    QObject::connect(link.get(), &uclHvif::InterMessage, [&](const QString &text) { messages << "Inter " + text; });

    ASSERT_TRUE(link->GetAlarmEvent(&alarms));
    EXPECT_EQ(messages, QStringList{QStringLiteral("New Data! Name - Alarm Events")});
    EXPECT_TRUE(alarms.MessageString().isEmpty());
}

// A cancelled download returns False with Cancel still set; the next one clears it.
TEST_F(LogDownloads, CancelEndsTheDownloadAndTheNextOneClearsIt) {
    serveTroubles({block(2, 1, troubleEvent("01", "061231235959", 1, 3)),
                   block(2, 2, troubleEvent("02", "061231235959", 2, 3))});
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
// download but not the other channels, whose entries stay.
TEST_F(LogDownloads, HistoryAsksForEveryChannelAndKeepsTheGoodOnes) {
    sim.setCommand("IH,R", [](const sim::HostFrame &request) {
        const int channel = request.fields().value(0).toInt();
        const QString month = channel == 2 ? QStringLiteral("xx") : QStringLiteral("04");
        return sim::Reply::blockAnswer({block(
            1, 1, {historyLine(QStringLiteral("06") + month + u'0' + QString::number(channel) + QStringLiteral("103000"), QStringLiteral(" 0.0 "), QStringLiteral("100.0"))})});
    });
    EXPECT_FALSE(link->GetHistory(&history));

    QStringList requests;
    for (const QString &text : hostTexts())
        if (!text.contains(QChar(uclHvif::ACK)) && !text.contains(QChar(uclHvif::NAK)))
            requests << text;
    EXPECT_EQ(requests, QStringList({"IH,R,1,", "IH,R,2,", "IH,R,3,", "IH,R,4,", "IH,R,5,", "IH,R,6,", "IH,R,7,"}));
    EXPECT_EQ(hostTexts().filter(QChar(uclHvif::NAK)).size(), 3);
    ASSERT_EQ(history.Count(), 1);
    const clsHistory &record = *history.Item(1);
    ASSERT_EQ(record.DCount(), 6);
    EXPECT_EQ(record.After(0, 0), 100.0f);
    EXPECT_EQ(record.After(1, 0), -101.0f);
    EXPECT_TRUE(history.FailLine().isEmpty());
}

// A channel cancelled while the instrument is silent ends the history download: no further
// channel is asked for.
TEST_F(LogDownloads, ACancelledHistoryChannelStopsTheDownload) {
    sim.setCommand("IH,R", [](const sim::HostFrame &request) {
        if (request.fields().value(0) == "3")
            return sim::Reply::silent();
        return sim::Reply::blockAnswer({block(1, 1, {historyLine(QStringLiteral("060410103000"), QStringLiteral(" 0.0 "), QStringLiteral("100.0"))})});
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
    sim.setCommand("SO,R", [](const sim::HostFrame &) { return sim::Reply::single("1,2,3,4,5,6,7"); });
    link->setReplyHandler({QStringLiteral("SO,R")}, [](const uclHvif::Reply &) { return true; });
    link->setCancel(true);
    EXPECT_TRUE(link->GetLatestHistory(instrument.get()));
    EXPECT_FALSE(link->Cancel());
    EXPECT_EQ(link->Status(), uclHvif::StatusDone);
    EXPECT_EQ(link->Instrument(), instrument.get());
}
