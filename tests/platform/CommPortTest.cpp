#include "platform/CommPort.h"
#include "sim/Simulator.h"
#include "support/PtyPeer.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using testsupport::PtyPeer;

namespace {

QStringList warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &text) {
    if (type == QtWarningMsg)
        warnings << text;
}

// A port opened on the near end of a pseudo-terminal through TQ35X_COM1.
struct PtyPort : testing::Test {
    PtyPeer peer;
    CommPort port;
    QList<int16_t> events;

    void SetUp() override {
        ASSERT_TRUE(peer.ok());
        qputenv("TQ35X_COM1", peer.path().toLocal8Bit());
        QObject::connect(&port, &CommPort::OnComm, [this] { events << port.CommEvent(); });
    }
    void TearDown() override { qunsetenv("TQ35X_COM1"); }
};

// Should the port wait on a FIFO's open or on a terminal's read, the test would hang with it:
// after a while this ends such a wait, again and again until the test is done (a writer that
// comes and goes on the FIFO, lines typed on the terminal), so the test ends and fails on what
// the port then read.
class WaitBreaker {
public:
    WaitBreaker(const QByteArray &fifo, int terminal) : thread_([this, fifo, terminal] { run(fifo, terminal); }) {}
    ~WaitBreaker() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    void run(const QByteArray &fifo, int terminal) {
        using namespace std::chrono_literals;
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, 5s, [this] { return done_; }))
            return;
        while (!wake_.wait_for(lock, 50ms, [this] { return done_; })) {
            const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            // Lines enough to end a read that waits for a whole buffer; the echo drained.
            const QByteArray typed = QByteArray("CTS DSR CD\n").repeated(32);
            [[maybe_unused]] const ssize_t written = ::write(terminal, typed.constData(), typed.size());
            char echo[4096];
            while (::read(terminal, echo, sizeof echo) > 0) {
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace

TEST(CommPortSettings, AcceptsTheControlsFormAndRefusesAnythingElse) {
    CommPort port;
    for (const char *good : {"57600,E,8,1", "19200,e,8,1", "9600,N,7,2", "4800,o,8,1.5", "1200,M,5,1"}) {
        EXPECT_NO_THROW(port.setSettings(good)) << good;
        EXPECT_EQ(port.Settings(), good);
    }
    port.setSettings("57600,E,8,1");
    for (const char *bad : {"", "57600", "57600,E,8", "57600,E,8,1,1", "fast,E,8,1", "0,E,8,1", "57600,X,8,1",
                            "57600,E,9,1", "57600,E,4,1", "57600,E,8,3"}) {
        try {
            port.setSettings(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const CommPortError &e) {
            EXPECT_EQ(e.number(), 380) << bad;
        }
        EXPECT_EQ(port.Settings(), "57600,E,8,1");
    }
}

TEST(CommPortSettings, PortNumberNamesTheDevice) {
    qunsetenv("TQ35X_COM3");
    EXPECT_EQ(CommPort::DevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(CommPort::DevicePath(3), "/dev/ttyS2");
    qputenv("TQ35X_COM3", "/dev/ttyUSB0");
    EXPECT_EQ(CommPort::DevicePath(3), "/dev/ttyUSB0");
    EXPECT_EQ(CommPort::DevicePath(2), "/dev/ttyS1");
    qunsetenv("TQ35X_COM3");
}

// The device, the system's reason, the serial devices there are and how to use one: when the
// open fails, and again at every later use of the port that did not open.
TEST(CommPortSettings, OpeningAMissingDeviceNamesItTheReasonAndTheDevicesThereAre) {
    qputenv("TQ35X_COM4", "/dev/tq35x-no-such-port");
    CommPort port;
    port.setCommPortNumber(4);
    const auto expectCause = [](const QString &message) {
        for (const char *part : {"/dev/tq35x-no-such-port", "No such file or directory",
                                 "Serial devices on this system: ", "TQ35X_COM4=/dev/ttyUSB0", "dialout"})
            EXPECT_TRUE(message.contains(QLatin1String(part))) << part << " in " << message.toStdString();
    };
    try {
        port.setPortOpen(true);
        ADD_FAILURE() << "opened a missing device";
    } catch (const CommPortError &e) {
        EXPECT_EQ(e.number(), 8002);
        expectCause(e.message());
    }
    EXPECT_FALSE(port.PortOpen());
    qunsetenv("TQ35X_COM4");
    try {
        port.Output("x");
        ADD_FAILURE() << "wrote to a closed port";
    } catch (const CommPortError &e) {
        EXPECT_EQ(e.number(), 8018);
        EXPECT_TRUE(e.message().startsWith("Operation valid only when the port is open"));
        expectCause(e.message());
    }
    EXPECT_TRUE(CommPort::SerialDevicesText(2).contains("TQ35X_COM2="));
}

// A pseudo-terminal keeps no parity and only eight data bits. Its refusal of them says nothing of
// the link: nothing is noted, whether the line is asked for at the open or while the port is open,
// and the port stays open and carries bytes.
TEST_F(PtyPort, SettingsAPseudoTerminalCannotKeepAreNotNotedAndThePortStaysOpen) {
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    port.setSettings("57600,E,8,1");
    port.setPortOpen(true);
    for (const char *settings : {"9600,N,7,1", "19200,E,6,2"})  // refused data bits, then both
        port.setSettings(settings);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    ASSERT_TRUE(port.PortOpen());
    peer.write("still");
    ASSERT_TRUE(PtyPeer::waitFor([&] { return port.InBufferCount() == 5; }));
    EXPECT_EQ(port.Input(), "still");
}

// A program that opened the terminal and ended without closing it (killed, or gone without
// tidying up) leaves the line set up as it asked, save the parity the terminal cannot keep.
// Asking for that line again changes nothing but the parity, which the terminal refuses; the
// next program's port must still open, without a note, and carry bytes.
TEST_F(PtyPort, OpensAfterAnEarlierProgramLeftTheTerminalSetUpWithEvenParity) {
    const pid_t earlier = ::fork();
    ASSERT_GE(earlier, 0);
    if (earlier == 0) {
        CommPort other;
        other.setSettings("57600,E,8,1");
        try {
            other.setPortOpen(true);
        } catch (const CommPortError &) {
            ::_exit(1);
        }
        ::_exit(0);  // no close: the line stays as this program set it
    }
    int status = 0;
    ASSERT_EQ(::waitpid(earlier, &status, 0), earlier);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the earlier program could not open the port";

    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    port.setSettings("57600,E,8,1");
    try {
        port.setPortOpen(true);
    } catch (const CommPortError &e) {
        ADD_FAILURE() << e.number() << ": " << e.message().toStdString();
    }
    qInstallMessageHandler(previous);
    ASSERT_TRUE(port.PortOpen());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();

    peer.write("again");
    ASSERT_TRUE(PtyPeer::waitFor([&] { return port.InBufferCount() == 5; }));
    EXPECT_EQ(port.Input(), "again");
    port.Output("back");
    EXPECT_TRUE(PtyPeer::waitFor([&] { return peer.received() == "back"; }));
}

TEST_F(PtyPort, BytesPassUnchangedBothWaysWithAReceiveNotificationPerArrival) {
    port.setSettings("57600,E,8,1");
    port.setPortOpen(true);
    EXPECT_THROW(port.setCommPortNumber(2), CommPortError);
    EXPECT_THROW(port.setPortOpen(true), CommPortError);

    const QByteArray frame("\x02" "0001DR,R,\x03" "FA\x04\r\n\x00\xff", 18);
    port.Output(frame);
    ASSERT_TRUE(PtyPeer::waitFor([&] { return peer.received().size() == frame.size(); }));
    EXPECT_EQ(peer.received(), frame);

    peer.write(frame);
    ASSERT_TRUE(PtyPeer::waitFor([&] { return port.InBufferCount() == frame.size(); }));
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.count(CommPort::comEvReceive), events.size());
    EXPECT_EQ(port.Input(), frame);
    EXPECT_EQ(port.InBufferCount(), 0);

    // A pseudo-terminal has no modem lines: the 100 ms poll finds nothing and reports nothing.
    events.clear();
    PtyPeer::waitFor([] { return false; }, 350);
    EXPECT_TRUE(events.isEmpty());

    peer.write("stale");
    ASSERT_TRUE(PtyPeer::waitFor([&] { return port.InBufferCount() == 5; }));
    port.setInBufferCount(0);
    EXPECT_EQ(port.InBufferCount(), 0);

    // Closed and opened again, the port still works (the peer keeps its end alive).
    port.setPortOpen(false);
    port.setPortOpen(true);
    peer.write("again");
    ASSERT_TRUE(PtyPeer::waitFor([&] { return port.InBufferCount() == 5; }));
    EXPECT_EQ(port.Input(), "again");
}

TEST_F(PtyPort, ADeviceThatHangsUpIsOneLineErrorAndClosesThePort) {
    port.setPortOpen(true);
    peer.hangUp();
    PtyPeer::waitFor([&] { return false; }, 200);
    EXPECT_EQ(events, QList<int16_t>{CommPort::comEventOverrun});
    EXPECT_FALSE(port.PortOpen());
}

// Output faster than the device takes it fills the output buffer: a send-buffer error, the
// port stays open and every byte still reaches the device.
TEST_F(PtyPort, AFullOutputBufferIsASendBufferErrorAndKeepsThePortOpen) {
    port.setPortOpen(true);
    const QByteArray block(65536, 'x');
    for (int i = 0; i < 4; ++i)
        port.Output(block);
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.count(CommPort::comEventTxFull), events.size());
    EXPECT_TRUE(port.PortOpen());
    EXPECT_TRUE(PtyPeer::waitFor([&] { return peer.received().size() == 4 * block.size(); }, 10000))
        << peer.received().size();
}

// A cradle's modem lines, which a pseudo-terminal lacks, through the file that stands in for
// them: lines that change in the same poll are one notification, named after the first of CD,
// DSR, CTS that changed, and the lines read as the file holds them.
TEST_F(PtyPort, ModemLinesFromTheirFileAreOneNotificationAPoll) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("lines"));
    qputenv("TQ35X_COM1_LINES", file.toLocal8Bit());
    sim::Simulator cradle;
    cradle.setModemLineFile(file);
    const auto holding = [this] {
        return QList<bool>{port.CTSHolding(), port.DSRHolding(), port.CDHolding()};
    };

    port.setPortOpen(true);
    EXPECT_EQ(holding(), (QList<bool>{false, false, false})) << "a missing file is every line off";

    struct Step {
        int lines;
        QList<int16_t> events;
        QList<bool> holding;
    };
    const Step steps[] = {
        {sim::Simulator::AllLines, {CommPort::comEvCD}, {true, true, true}},
        {sim::Simulator::CTS | sim::Simulator::DSR, {CommPort::comEvCD}, {true, true, false}},
        {sim::Simulator::CTS, {CommPort::comEvDSR}, {true, false, false}},
        {0, {CommPort::comEvCTS}, {false, false, false}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.lines);
        events.clear();
        cradle.setModemLines(step.lines);
        ASSERT_TRUE(PtyPeer::waitFor([&] { return !events.isEmpty(); }));
        PtyPeer::waitFor([] { return false; }, 250);  // three more polls: no other notification
        EXPECT_EQ(events, step.events);
        EXPECT_EQ(holding(), step.holding);
    }

    cradle.setModemLines(sim::Simulator::AllLines);
    port.setPortOpen(false);
    EXPECT_EQ(holding(), (QList<bool>{false, false, false})) << "a closed port holds no line";
    qunsetenv("TQ35X_COM1_LINES");
}

// The file standing in for the modem lines named as something that is no regular file, or as a
// file that cannot be read. The port never waits on it (a FIFO would hold its open, a terminal
// its read, and the window's thread with them); every line counts as off, and the port says the
// name and why once, however many polls find it so. A missing file is every line off without a
// word: the simulator may not have written it yet.
TEST_F(PtyPort, ALineFileThatIsNoRegularFileIsNeverWaitedOnAndIsReportedOnce) {
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    const auto closeTerminal = qScopeGuard([terminal] { ::close(terminal); });
    ASSERT_TRUE(terminal >= 0 && ::grantpt(terminal) == 0 && ::unlockpt(terminal) == 0);
    const QString terminalPath = QString::fromLocal8Bit(::ptsname(terminal));
    const QString plain = dir.filePath(QStringLiteral("plain"));
    QFile plainFile(plain);
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.write("CTS DSR CD\n");
    plainFile.close();

    struct Case {
        QString path;
        const char *reason;  // in the report; empty: no report
    };
    const Case cases[] = {
        {fifo, "is a FIFO"},
        {terminalPath, "is a terminal, not a regular file"},
        // A character device that is no terminal is not called one.
        {QStringLiteral("/dev/zero"), "is a character device, not a regular file"},
        {dir.filePath(QStringLiteral(".")), "is a directory"},
        {plain + QStringLiteral("/lines"), "cannot be read (Not a directory)"},
        // A regular file whose read fails, even for root: a process's memory, unmapped at 0.
        {QStringLiteral("/proc/self/mem"), "cannot be read (Input/output error)"},
        {dir.filePath(QStringLiteral("not-yet-written")), ""},
    };
    QStringList reports;
    QObject::connect(&port, &CommPort::ModemLineFileUnreadable, [&](const QString &text) { reports << text; });
    const WaitBreaker breaker(QFile::encodeName(fifo), terminal);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        qputenv("TQ35X_COM1_LINES", c.path.toLocal8Bit());
        reports.clear();
        events.clear();
        port.setPortOpen(true);
        PtyPeer::waitFor([] { return false; }, 450);  // four polls more
        EXPECT_FALSE(port.CTSHolding() || port.DSRHolding() || port.CDHolding());
        EXPECT_TRUE(events.isEmpty());
        if (*c.reason) {
            EXPECT_EQ(reports.size(), 1) << reports.join('\n').toStdString();
            const QString report = reports.value(0);
            EXPECT_TRUE(report.contains(c.path)) << report.toStdString();
            EXPECT_TRUE(report.contains(QLatin1String(c.reason))) << report.toStdString();
            EXPECT_TRUE(report.contains(QLatin1String("every line counts as off"))) << report.toStdString();
        } else {
            EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
        }
        port.setPortOpen(false);
    }
    qunsetenv("TQ35X_COM1_LINES");

    // The port still takes its lines from a regular file named in their place.
    qputenv("TQ35X_COM1_LINES", plain.toLocal8Bit());
    port.setPortOpen(true);
    EXPECT_TRUE(port.CTSHolding() && port.DSRHolding() && port.CDHolding());
    port.setPortOpen(false);
    qunsetenv("TQ35X_COM1_LINES");
}
