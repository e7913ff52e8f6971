// The link control's frames, members, line errors, modem-line link-up, infrared control and
// serial log.
#include "LinkFixture.h"

#include "core/Messages.h"
#include "core/VbError.h"
#include "support/FileConditions.h"

#include <QDir>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace linktest;
using testsupport::PtyPeer;

TEST(LinkFrames, RequestAckAndNakFramesWithTheirChecksums) {
    EXPECT_EQ(frame("VP,R,", uclHvif::EOT), QByteArray("\x02" "0001VP,R,\x03" "EA\x04"));
    EXPECT_EQ(frame("DR,R,", uclHvif::EOT), kIntervalRequest);
    EXPECT_EQ(frame("DR,R,\x06", uclHvif::ETB), kIntervalAck);
    EXPECT_EQ(frame("DR,R,\x15", uclHvif::ETB), kIntervalNak);
    // STX, "0001" and ETX sum to 198; ":" brings the sum to 256.
    EXPECT_EQ(frame(":", uclHvif::EOT), QByteArray("\x02" "0001:\x03" "00\x04"));
    EXPECT_EQ(uclHvif::ReplyChecksum(QString::fromLatin1("\x02" "0001VP,R,\x03")), 234);
    EXPECT_EQ(uclHvif::StripControlChars(QString::fromLatin1("\x02" "a\x7F\x80\r,b\x03")), QString::fromLatin1("a\x7F,b"));
}

TEST(LinkFrames, ControlCharactersShownForTheSerialLog) {
    EXPECT_EQ(uclHvif::ShowControlChars(QString::fromLatin1("\x02\x03\x04\x05\x06\x15\x17\x1A\x1B")),
              "[STX][ETX][EOT][ENQ][ACK][NAK][ETB][SUB][ESC]");
    EXPECT_EQ(uclHvif::ShowControlChars(QString::fromLatin1(QByteArray("a\x07" "b\x00\x1F\x7F\r\n", 8))),
              QString::fromLatin1("a[07]b[00][1F]\x7F\r\n"));
}

namespace {

class LinkControl : public LinkTest {};

}  // namespace

TEST_F(LinkControl, MembersAndTheirDefaults) {
    const QVariantMap defaults{{"Enabled", true},
                               {"CommPort", 1},
                               {"DTREnable", true},
                               {"RTSEnable", false},
                               {"Settings", "19200,E,8,1"}};
    uclHvif fresh;
    EXPECT_EQ(fresh.WriteProperties(), defaults);
    fresh.ReadProperties({{"Settings", "19200,e,8,1"}});
    EXPECT_EQ(fresh.Settings(), "19200,e,8,1");
    EXPECT_EQ(fresh.Status(), uclHvif::StatusIdle);

    EXPECT_EQ(link->Timeout(), 3);
    try {
        link->setTimeout(3277);
        ADD_FAILURE() << "3277 s accepted";
    } catch (const VbError &e) {
        EXPECT_EQ(e.number(), VbError::Overflow);
    }
    EXPECT_EQ(link->Timeout(), 3);
    link->setFactCal(4, 77);
    EXPECT_EQ(link->FactCal(4), 77);
    EXPECT_THROW(link->FactCal(5), VbError);
    EXPECT_THROW(link->setFactCal(-1, 0), VbError);
}

TEST_F(LinkControl, DisConnectSendsNothing) {
    openOnPeer();
    link->DisConnect();
    EXPECT_EQ(link->Status(), uclHvif::StatusReady);
    PtyPeer::waitFor([] { return false; }, 150);
    EXPECT_TRUE(peer.received().isEmpty());
}

// Every line error but a full send buffer fails the exchange; a full send buffer is logged and
// the exchange waits on (its bytes still go out), and while probing it is left alone entirely.
TEST_F(LinkControl, LineErrorsFailTheExchange) {
    const struct {
        int16_t event;
        const char *text;
        int32_t status;
    } cases[] = {
        {1001, "Break Signal Found. Date = ", uclHvif::StatusFailed},
        {1004, "Flame Error. Date = ", uclHvif::StatusFailed},
        {1006, "Port Over Run. Date = ", uclHvif::StatusFailed},
        {1008, "Receive Buffer Over Flow. Date = ", uclHvif::StatusFailed},
        {1009, "Parity Error. Date = ", uclHvif::StatusFailed},
        {1010, "Send Buffer Over Flow. Date = ", uclHvif::StatusAwaitReply},
        {1011, "Device Control Memory Error. Date = ", uclHvif::StatusFailed},
    };
    for (const auto &c : cases) {
        link->setStatus(uclHvif::StatusAwaitReply);
        LinkTestAccess::lineError(*link, c.event);
        EXPECT_EQ(link->Status(), c.status) << c.event;
        EXPECT_TRUE(serialLog().contains(c.text)) << c.event;
    }
    openOnSimulator();
    sim.setFault(sim::Fault::Silence, -1);
    LinkTestAccess::setLinkDown(*link);
    irda->findDevice("TQ-351");
    ASSERT_TRUE(LinkTestAccess::probing(*link));
    link->setStatus(uclHvif::StatusAwaitReply);
    QFile::remove(ProgramFile("SerialLog.log"));
    LinkTestAccess::lineError(*link, 1010);
    EXPECT_EQ(link->Status(), uclHvif::StatusAwaitReply);
    EXPECT_EQ(serialLog(), QString());
}

// A full send buffer reported while the request is on its way: the answer that follows still
// completes the exchange; without one, the reply time-out resends as usual.
TEST_F(LinkControl, AFullSendBufferLeavesTheExchangeToItsTimeOut) {
    openOnSimulator();
    link->Connected();
    link->setTimeout(1);
    acceptReplies({QStringLiteral("VP,R")});
    sim.setCommand("VP,R", [](const sim::HostFrame &) { return sim::Reply::single("0123"); });
    QObject::connect(&sim, &sim::Simulator::frameReceived,
                     [this](const QByteArray &) { LinkTestAccess::lineError(*link, 1010); });
    {
        uclHvif::Operation operation(*link, QStringLiteral("VP"));
        EXPECT_TRUE(operation.exchange(uclHvif::StatusAwaitReply, QStringLiteral("VP,R,")));
    }
    EXPECT_EQ(replies.size(), 1u);

    sim.setFault(sim::Fault::Silence);
    sim.clearRecord();
    uclHvif::Operation operation(*link, QStringLiteral("VP"));
    EXPECT_TRUE(operation.exchange(uclHvif::StatusAwaitReply, QStringLiteral("VP,R,")));
    EXPECT_EQ(sim.hostTexts(), QList<QByteArray>({"VP,R,", "VP,R,"}));
}

// A port whose device hangs up reports a line error through the real port and the exchange
// fails at once.
TEST_F(LinkControl, ADeviceHangingUpFailsTheExchange) {
    openOnPeer();
    link->setStatus(uclHvif::StatusAwaitReply);
    peer.hangUp();
    ASSERT_TRUE(PtyPeer::waitFor([&] { return link->Status() == uclHvif::StatusFailed; }));
    EXPECT_TRUE(serialLog().contains("Port Over Run. Date = "));
    EXPECT_FALSE(link->PortOpen());
}

// The cradle's modem lines. A line coming up brings a link that is down up: OnConnect comes from
// the message loop once the port's notification has returned, then the serial-log line. A line
// going down is no connect; every line down for longer than a bounce is the instrument taken
// out, which leaves the link down for the next one. Lines back from all down within a bounce leave
// the link up and are reported as such.
TEST_F(LinkControl, ModemLinesConnectAsTheyRiseAndTakeTheLinkDownWhenTheyStayDown) {
    QTemporaryDir folder;
    qputenv("TQ35X_COM1_LINES", folder.filePath(QStringLiteral("lines")).toLocal8Bit());
    sim.setModemLineFile(folder.filePath(QStringLiteral("lines")));
    sim.setModemLines(sim::Simulator::AllLines);
    openOnSimulator();
    qunsetenv("TQ35X_COM1_LINES");
    QStringList logAtConnect;
    int connects = 0;
    QObject::connect(link.get(), &uclHvif::OnConnect, [&] {
        ++connects;
        logAtConnect << serialLog();
    });
    int returns = 0;
    QObject::connect(link.get(), &uclHvif::LinesReturned, [&] { ++returns; });
    const auto settle = [] { PtyPeer::waitFor([] { return false; }, 300); };

    // Up already: lines that fall and rise again while the link is up connect nothing.
    sim.setModemLines(sim::Simulator::CTS);
    settle();
    sim.setModemLines(sim::Simulator::AllLines);
    settle();
    EXPECT_EQ(connects, 0);

    LinkTestAccess::setLinkDown(*link);
    sim.setModemLines(sim::Simulator::CTS | sim::Simulator::DSR);  // a line going down
    settle();
    EXPECT_EQ(connects, 0);
    EXPECT_EQ(serialLog(), QString());
    sim.setModemLines(sim::Simulator::AllLines);
    ASSERT_TRUE(PtyPeer::waitFor([&] { return connects == 1; }));
    EXPECT_FALSE(logAtConnect[0].contains("StartUp Connect Sequence Finished"));
    EXPECT_TRUE(serialLog().contains("---StartUp Connect Sequence Finished---"));

    // Down and up within a bounce: the same instrument, still linked.
    sim.setModemLines(0);
    PtyPeer::waitFor([] { return false; }, 150);
    sim.setModemLines(sim::Simulator::AllLines);
    settle();
    settle();
    EXPECT_EQ(link->InstrumentsTakenOut(), 0);
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(returns, 1) << "lines back from all down may be another instrument swapped in";

    // Down for good: taken out, and the next one put in connects.
    sim.setModemLines(0);
    ASSERT_TRUE(PtyPeer::waitFor([&] { return link->InstrumentsTakenOut() == 1; }));
    EXPECT_TRUE(serialLog().contains("the instrument was taken out"));
    sim.setModemLines(sim::Simulator::AllLines);
    ASSERT_TRUE(PtyPeer::waitFor([&] { return connects == 2; }));
    settle();
    EXPECT_EQ(connects, 2);
    EXPECT_EQ(returns, 1);
}

// An instrument found on the infrared link while the link is down is probed every 12 ticks;
// without an answer the probe gives up after its retries.
TEST_F(LinkControl, InfraredProbeCadence) {
    openOnSimulator();
    sim.setFault(sim::Fault::Silence, -1);
    fastTicks();
    QStringList alarms;
    int alarmTick = 0;
    QList<int16_t> retries;
    QObject::connect(link.get(), &uclHvif::AlarmMessage, [&](const QString &text) {
        alarms << text;
        alarmTick = tickCounter.ticks;
    });
    QObject::connect(link.get(), &uclHvif::ConnectRetry, [&](int16_t n) { retries << n; });

    irda->findDevice("Other device");
    irda->findDevice("TQ-351 #0042");  // found while the link is up: nothing
    EXPECT_FALSE(LinkTestAccess::probing(*link));

    LinkTestAccess::setLinkDown(*link);
    irda->findDevice("TQ-351 #0042");
    EXPECT_TRUE(LinkTestAccess::probing(*link));
    EXPECT_TRUE(serialLog().contains("TREVANTIS ...Conneted. Date = "));
    ASSERT_TRUE(PtyPeer::waitFor([&] { return !alarms.isEmpty(); }));
    EXPECT_EQ(transmitTicks, QList<int>({1, 13, 25}));
    EXPECT_EQ(alarmTick, 37);
    EXPECT_EQ(alarms, QStringList{LoadMessage(5405)});
    EXPECT_TRUE(retries.isEmpty());
    EXPECT_EQ(link->Status(), uclHvif::StatusIdle);
    EXPECT_EQ(sim.hostTexts(), QList<QByteArray>({"RC,R,", "RC,R,", "RC,R,"}));
    EXPECT_EQ(serialLog().count("---StartUp Connect Sequence Started---"), 4);

    // Given up, the link is down: nothing more is sent and no time-out runs.
    const int end = tickCounter.ticks;
    PtyPeer::waitFor([&] { return tickCounter.ticks > end + 100; });
    EXPECT_EQ(sim.hostFrames().size(), 3);
    EXPECT_EQ(link->Status(), uclHvif::StatusIdle);

    // With five retries, every fifth probe reports a connection retry.
    link->setRetry(5);
    alarms.clear();
    irda->findDevice("TQ-351 #0042");
    ASSERT_TRUE(PtyPeer::waitFor([&] { return !alarms.isEmpty(); }));
    EXPECT_EQ(retries, QList<int16_t>{1});
}

// An instrument found while the serial port is closed opens it at 19200 baud on the
// infrared port number, unless the infrared link carries the data itself.
TEST_F(LinkControl, InfraredDiscoveryOpensTheSerialPort) {
    ASSERT_TRUE(peer.ok());
    qputenv("TQ35X_COM2", peer.path().toLocal8Bit());
    Settings().IrCommNumber = 2;
    link->setTimerEnabled(false);

    LinkTestAccess::setLinkDown(*link);
    irda->setState(true);
    irda->findDevice("TQ-351");
    EXPECT_FALSE(link->PortOpen());

    LinkTestAccess::setLinkDown(*link);
    irda->setState(false);
    irda->findDevice("TQ-351");
    EXPECT_TRUE(link->PortOpen());
    EXPECT_EQ(link->CommPort(), 2);
    EXPECT_EQ(link->Settings(), "19200,E,8,1");
    link->setPortOpen(false);
    qunsetenv("TQ35X_COM2");
}

// Infrared data goes through the same framing; its NAK frames always end with ETB.
TEST_F(LinkControl, InfraredDataAndErrors) {
    openOnSimulator();
    sim.setFault(sim::Fault::Silence, -1);
    acceptReplies({"DR,R"});
    int idles = 0;
    QObject::connect(link.get(), &uclHvif::StsIdle, [&] { ++idles; });
    link->setStatus(uclHvif::StatusAwaitBlocks);
    link->DataSend(QString::fromLatin1(kIntervalRequest), true);

    QByteArray damaged = frame("DR,R,0003,0001,01\rL1", uclHvif::ETB);
    damaged[damaged.size() - 2] = damaged[damaged.size() - 2] == '0' ? '1' : '0';
    irda->receive(damaged);
    irda->receive(frame("DR,R,0003,0001,01\rL1", uclHvif::ETB));
    ASSERT_TRUE(PtyPeer::waitFor([&] { return sim.hostFrames().size() == 3; }));
    EXPECT_EQ(sim.hostFrames()[1], kIntervalNak);
    EXPECT_EQ(sim.hostFrames()[2], kIntervalAck);
    EXPECT_EQ(replies.size(), 1u);
    EXPECT_EQ(idles, 0);

    QList<int16_t> errors;
    QObject::connect(link.get(), &uclHvif::IrDAError, [&](int16_t n) { errors << n; });
    link->setStatus(uclHvif::StatusAwaitReply);
    irda->fail(IrdaPort::SocketError, 10060);
    EXPECT_EQ(link->Status(), uclHvif::StatusFailed);
    EXPECT_EQ(errors, QList<int16_t>{10060});
    EXPECT_TRUE(QRegularExpression(R"(\d\d:\d\d:\d\d Soket Error\[.+\]\(10060\)\r\n)").match(serialLog()).hasMatch());
    link->setStatus(uclHvif::StatusAwaitReply);
    irda->fail(1030, 7);
    EXPECT_EQ(link->Status(), uclHvif::StatusFailed);
    EXPECT_TRUE(QRegularExpression(R"(IrDA Error\[.+\]\[1030\] \(7\)\r\n)").match(serialLog()).hasMatch());
}

TEST_F(LinkControl, SerialLogEntries) {
    openOnPeer();
    link->setSerialFileNo(0);
    link->DataSend(QString::fromLatin1(frame("VP,R,", uclHvif::EOT)), true);
    EXPECT_FALSE(QFile::exists(ProgramFile("SerialLog.log")));

    link->setSerialFileNo(1);
    link->AddLog(QStringLiteral("Menu line: \u00b5g/m\u00b3"));
    link->DataSend(QString::fromLatin1(frame("VP,R,", uclHvif::EOT)), true);
    peer.write(frame("DR,R,L1\rL2\x07", uclHvif::ETB));
    ASSERT_TRUE(PtyPeer::waitFor([&] { return serialLog().contains("L2"); }));
    const QString log = serialLog();
    const QRegularExpression entries(
        "^\\d\\d:\\d\\d:\\d\\d Menu line: \u00b5g/m\u00b3\r\n"
        "\\d\\d:\\d\\d:\\d\\d W : \\[STX\\]0001VP,R,\\[ETX\\]EA\\[EOT\\]\r\n"
        "\\d\\d:\\d\\d:\\d\\d R : \\[STX\\]0001DR,R,L1\rL2\\[07\\]\\[ETX\\][0-9A-F]{2}\\[ETB\\]\r\n");
    EXPECT_TRUE(entries.match(log).hasMatch()) << log.toStdString();
}

// A serial log that cannot be written never stops the link; it is reported once, with the
// system's reason, until an entry is written again.
TEST_F(LinkControl, AnUnwritableSerialLogIsReportedOnceWithItsReason) {
    const QString log = ProgramFile("SerialLog.log");
    ASSERT_TRUE(QDir(ProgramFolder()).mkdir("SerialLog.log"));
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtWarningMsg)
            warnings << text;
    });
    EXPECT_NO_THROW(link->AddLog("one"));
    EXPECT_NO_THROW(link->AddLog("two"));
    ASSERT_TRUE(QDir(ProgramFolder()).rmdir("SerialLog.log"));
    link->AddLog("written");
    {
        // A disk that fills in the middle of an entry (a file size limit stands in for it).
        const testsupport::FileSizeLimit full(QFileInfo(log).size() + 8);
        EXPECT_NO_THROW(link->AddLog(QString(100, u'x')));
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, (QStringList{"Cannot write the serial log " + log + ": Is a directory",
                                     "Cannot write the serial log " + log + ": File too large"}));
    EXPECT_TRUE(serialLog().contains(" written\r\n"));
}
