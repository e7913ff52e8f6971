#pragma once
// A link control on the near end of a pseudo-terminal: the instrument simulator, or a raw byte
// peer, on the far end. Ticks of the link's timers can be made as fast as the event loop runs.
#include "core/ProgramFolder.h"
#include "core/ProgramValues.h"
#include "core/Settings.h"
#include "link/uclHvif.h"
#include "platform/CommPort.h"
#include "sim/Simulator.h"
#include "support/PtyPeer.h"
#include "support/SimulatedInstrument.h"

#include <QEvent>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

// Reaches the link's private state where a test needs a state no public member sets yet.
struct LinkTestAccess {
    static void setLinkDown(uclHvif &link) { link.LinkState_ = uclHvif::LinkDown; }
    static bool probing(const uclHvif &link) { return link.LinkState_ == uclHvif::LinkProbing; }
    static void lineError(uclHvif &link, int16_t event) { link.LineError(event); }
    static void modemLineChange(uclHvif &link) { link.ModemLineChange(); }
    // The port's poll of the modem lines, at once.
    static void pollModemLines(uclHvif &link) { link.mscComm->pollModemLines(); }
    // Every line down has lasted long enough to count as the instrument taken out.
    static void linesStayedDown(uclHvif &link) {
        link.tmrLinesDown->stop();
        link.LinesStayedDown();
    }
    // A reply time-out shorter than the whole second setTimeout takes, in 100 ms ticks.
    static void setTimeoutTicks(uclHvif &link, int16_t ticks) { link.TimeoutTicks_ = ticks; }
};

namespace linktest {

// Counts the ticks of a timer as each begins, before the timer's receivers run.
struct TickCounter : QObject {
    int ticks = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Timer)
            ++ticks;
        return false;
    }
};

inline QByteArray frame(const char *text, char terminator) {
    return uclHvif::BuildFrame(QString::fromLatin1(text), QChar(terminator)).toLatin1();
}

// The request "DR,R," and its acknowledgement and refusal frames, byte for byte.
inline const QByteArray kIntervalRequest("\x02" "0001DR,R,\x03" "FA\x04");
inline const QByteArray kIntervalAck("\x02" "0001DR,R,\x06\x03" "F4\x17");
inline const QByteArray kIntervalNak("\x02" "0001DR,R,\x15\x03" "E5\x17");

class LinkTest : public testing::Test {
protected:
    void SetUp() override {
        Settings().LinkDelay = 0;
        FramesSent = NaksSent = ChecksumErrors = 0;
        OperationState = 0;
        auto backend = std::make_unique<FakeIrdaBackend>();
        irda = backend.get();
        link = std::make_unique<uclHvif>(nullptr, std::move(backend));
        link->setSerialFileNo(1);
        link->setRetry(3);
        link->setTimeout(3);
        link->setSettings(QStringLiteral("57600,E,8,1"));
        QObject::connect(link.get(), &uclHvif::StsTransmit, [this] { transmitTicks << tickCounter.ticks; });
        timer()->installEventFilter(&tickCounter);
    }
    void TearDown() override { qunsetenv("TQ35X_COM1"); }

    // Opens the link's port on the simulator.
    void openOnSimulator() {
        ASSERT_NO_FATAL_FAILURE(testsupport::StartOnFirstPort(sim));
        link->setPortOpen(true);
    }
    // Opens the link's port on a raw byte peer.
    void openOnPeer() {
        ASSERT_TRUE(peer.ok());
        qputenv("TQ35X_COM1", peer.path().toLocal8Bit());
        link->setPortOpen(true);
    }

    QTimer *timer() const { return link->findChild<QTimer *>(QStringLiteral("tmrTimer")); }
    QTimer *densityTimer() const { return link->findChild<QTimer *>(QStringLiteral("tmrDenst")); }
    // Ticks as fast as the event loop turns: time-outs without waiting for them.
    void fastTicks() { timer()->setInterval(0); }

    // A handler for the heads that records every reply it is given and accepts it.
    void acceptReplies(const QStringList &heads) {
        link->setReplyHandler(heads, [this](const uclHvif::Reply &reply) {
            replies.push_back(reply);
            return true;
        });
    }

    // The command texts the simulated instrument received, in order.
    QStringList sent() const {
        QStringList texts;
        for (const QByteArray &text : sim.hostTexts())
            texts << QString::fromLatin1(text);
        return texts;
    }

    static QString serialLog() {
        QFile file(ProgramFile(QStringLiteral("SerialLog.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    sim::Simulator sim;
    testsupport::PtyPeer peer;
    FakeIrdaBackend *irda = nullptr;
    std::unique_ptr<uclHvif> link;
    std::vector<uclHvif::Reply> replies;
    TickCounter tickCounter;
    QList<int> transmitTicks;  // the tick count at every frame sent and every serial reception
};

}  // namespace linktest
