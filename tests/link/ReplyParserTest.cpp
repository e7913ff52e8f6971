// The reply parser, fed frame by frame through a raw byte peer on the pseudo-terminal.
#include "LinkFixture.h"

#include "core/VbError.h"

using namespace linktest;
using testsupport::PtyPeer;

namespace {

class ReplyParser : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        link->setRetry(0);  // a refused frame only fails the exchange: no answer to the peer
        openOnPeer();
        QObject::connect(link.get(), &uclHvif::StsIdle, [this] { ++notifications; });
        acceptReplies({"DR,R", "XC,E"});
        link->setReplyHandler({"UG,R"}, [](const uclHvif::Reply &reply) -> bool {
            throw VbError(VbError::TypeMismatch, reply.Field(0));
        });
    }

    // Sends bytes from the instrument's side as the answer to the request (by default the
    // request of the frame's own head, "DR,R,"), which the link sent and waits for; returns the
    // serial-log lines they caused, without the time in front.
    QStringList receive(const QByteArray &bytes, QByteArray request = {}) {
        if (request.isEmpty())
            request = bytes.mid(5, 5);
        link->setStatus(uclHvif::StatusAwaitReply);
        link->DataSend(uclHvif::BuildFrame(QString::fromLatin1(request), QChar(uclHvif::EOT)), true);
        QFile::remove(ProgramFile(QStringLiteral("SerialLog.log")));
        replies.clear();
        const int before = notifications;
        peer.write(bytes);
        EXPECT_TRUE(PtyPeer::waitFor([&] { return notifications > before; }));
        QStringList lines = serialLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (QString &line : lines)
            line = line.mid(9);
        return lines;
    }

    int notifications = 0;
};

QByteArray withChecksum(const QByteArray &covered, const char *digits, char terminator) {
    return covered + digits + terminator;
}

}  // namespace

TEST_F(ReplyParser, ChecksLengthAndRefusalInOrder) {
    struct Case {
        const char *name;
        QByteArray frame;
        int32_t status;  // after the frame: done (accepted), failed (refused) or still waiting
        const char *line;  // the parser's own line, or none
        int checksumErrors;
        QByteArray request = {};  // the request answered, when not the frame's own
    };
    const QByteArray shortAck = frame("XC,E,\x06", uclHvif::EOT);
    const int32_t done = uclHvif::StatusDone, failed = uclHvif::StatusFailed, waiting = uclHvif::StatusAwaitReply;
    const Case cases[] = {
        {"15 characters with ACK", shortAck, done, nullptr, 0},
        {"14 characters", frame("XC,E,", uclHvif::EOT), failed, "<<< Format error >>>", 0},
        {"10 characters, wrong checksum", withChecksum("\x02" "0001X\x03", "00", 0x04), failed,
         "<<< Check SUM error >>>", 1},
        {"checksum digits not hexadecimal", withChecksum("\x02" "0001XC,E,\x06\x03", "G1", 0x04), failed,
         "<<< Response error >>>", 0},
        {"NAK at position 11", frame("XC,E,\x15", uclHvif::EOT), failed, "<<< NAK received >>>", 0},
        {"lower-case head", frame("dr,r,12", uclHvif::EOT), failed, nullptr, 0},
        {"form letter without handler", frame("DR,E,12", uclHvif::EOT), failed, nullptr, 0},
        {"link probe reply", frame("RC,R,1", uclHvif::EOT), failed, nullptr, 0},
        {"handler raises an error", frame("UG,R,x", uclHvif::EOT), failed, "<<< Response error >>>", 0},
        {"answer to another request", shortAck, waiting, "<<< Stale reply XC,E dropped: awaiting DR,R >>>", 0,
         "DR,R,"},
        {"refusal of another request", frame("XC,E,\x15", uclHvif::EOT), waiting,
         "<<< Stale reply XC,E dropped: awaiting DR,R >>>", 0, "DR,R,"},
    };
    for (const Case &c : cases) {
        ChecksumErrors = 0;
        const QStringList lines = receive(c.frame, c.request);
        ASSERT_FALSE(lines.isEmpty()) << c.name;
        EXPECT_TRUE(lines[0].startsWith("R : [STX]0001")) << c.name;
        EXPECT_EQ(replies.size(), c.status == done ? 1u : 0u) << c.name;
        EXPECT_EQ(link->Status(), c.status) << c.name;
        EXPECT_EQ(lines.mid(1), c.line ? QStringList{c.line} : QStringList{}) << c.name;
        EXPECT_EQ(ChecksumErrors, c.checksumErrors) << c.name;
    }
}

TEST_F(ReplyParser, SplitsTheBodyIntoFields) {
    struct Case {
        const char *body;
        QStringList fields;
    };
    const Case cases[] = {
        {"12\r34", {"12", "34"}},
        {"12,34", {"12", "34"}},
        {",ab,,cd,", {"ab", "cd"}},
        {" FAIL,x y ", {" FAIL", "x y "}},
    };
    for (const Case &c : cases) {
        receive(frame((QByteArray("DR,R,") + c.body).constData(), uclHvif::EOT));
        ASSERT_EQ(replies.size(), 1u) << c.body;
        EXPECT_EQ(replies[0].Head, "DR,R");
        EXPECT_EQ(replies[0].Fields, c.fields) << c.body;
    }

    // Every field is kept, however many the block holds.
    QByteArray body = "DR,R,";
    QStringList many;
    for (int i = 0; i < 60; ++i) {
        many << QString::number(1000 + i);
        body += QByteArray::number(1000 + i) + '\r';
    }
    receive(frame(body.constData(), uclHvif::ETB));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].Fields, many);
    EXPECT_EQ(replies[0].Field(60), QString());
    EXPECT_EQ(replies[0].Terminator, QChar(uclHvif::ETB));
}
