// Late answers: an instrument that answers after the reply time-out has sent the request again
// answers it twice, and the second answer arrives while the link waits for the next request.
// Only an answer to the request that waits ends its exchange; anything else is dropped.
#include "LinkFixture.h"

#include "instrument/DefaultInstrument.h"
#include "instrument/clsInstrument.h"
#include "logs/clsAlarms.h"
#include "logs/clsIntervals.h"
#include "sim/Instrument.h"

#include <functional>
#include <memory>

using namespace linktest;
using testsupport::PtyPeer;

namespace {

// An answer this much later than its request comes after the one-second time-out has sent the
// request again, and the instrument answers both, one after the other: the second answer comes
// a further delay after the first, while the link already waits for the next request, and
// before the answer to that request, which the instrument sends after it.
constexpr int kLateMs = 1800;

class LateAnswers : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        link->setPollInterval(1);
    }
    // The standard instrument on the simulator, read into the record with nothing changed.
    void startInstrument(const QString &description = {}) {
        ASSERT_NO_FATAL_FAILURE(openOnSimulator());
        link->Connected();
        instrument = testsupport::DescribedInstrument(sim, description);
        ASSERT_TRUE(instrument);
        ASSERT_TRUE(link->GetInstrument(&record));
        sim.clearRecord();
        link->setTimeout(1);
        link->setRetry(5);  // room for answers three time-outs late on a loaded machine
    }
    // The instrument's next `times` answers to the head (every head when empty) come late.
    void late(int times, const QByteArray &head = {}) {
        sim.setSlowDelay(kLateMs);
        sim.setFault(sim::Fault::Slow, times, head);
    }
    sim::Memory &memory() { return instrument->memory(); }

    std::unique_ptr<sim::Instrument> instrument;
    clsInstrument record;
};

}  // namespace

// Replies to other requests than the one waiting, and a reply when none waits, are noted and
// dropped: nothing is stored, nothing is sent for them (no resend, acknowledgement or refusal),
// and the exchange ends on its own answer.
TEST_F(LateAnswers, RepliesToOtherRequestsAreDroppedUnanswered) {
    openOnPeer();
    record.setUserID(QStringLiteral("MINE"));
    link->setInstrument(&record);
    const QByteArray request = frame("VP,R,", uclHvif::EOT);
    peer.onReceive([this, request](const QByteArray &piece) {
        if (piece != request)
            return;
        peer.write(frame("XZ,W,\x15", uclHvif::EOT) + frame("DR,R,0002,0001,01\rL1", uclHvif::ETB) +
                   frame("XZ,R,OTHER", uclHvif::EOT) + frame("VP,R,120", uclHvif::EOT));
    });
    uclHvif::Operation operation(*link, QStringLiteral("Read"));
    ASSERT_TRUE(operation.exchange(uclHvif::StatusAwaitReply, QStringLiteral("VP,R,")));
    EXPECT_EQ(record.RomNumber(), 120);
    EXPECT_EQ(record.UserID(), "MINE");
    EXPECT_EQ(peer.received(), request);
    EXPECT_EQ(FramesSent, 1);
    EXPECT_EQ(NaksSent, 0);
    QString log = serialLog();
    EXPECT_EQ(log.count("<<< Stale reply "), 3) << log.toStdString();
    EXPECT_TRUE(log.contains("<<< Stale reply XZ,W dropped: awaiting VP,R >>>")) << log.toStdString();
    EXPECT_FALSE(log.contains("NAK received"));

    // The answer came: a second one is stale as well, and stores nothing.
    peer.write(frame("VP,R,999", uclHvif::EOT));
    EXPECT_TRUE(PtyPeer::waitFor([] { return serialLog().count("<<< Stale reply ") == 4; }));
    EXPECT_EQ(record.RomNumber(), 120);
    EXPECT_EQ(link->Status(), uclHvif::StatusDone);
    EXPECT_EQ(peer.received(), request);
}

// Update of user and station: the user's write is answered late, the station's not at all. The
// second echo of the user's write must not pass for the station's answer.
TEST_F(LateAnswers, ALateEchoOfTheUserWriteDoesNotAnswerTheStationWrite) {
    ASSERT_NO_FATAL_FAILURE(startInstrument());
    const QByteArray oldStation = memory().stationId;
    record.setUserID(QStringLiteral("NEWUSER"));
    record.setChange_UserID(true);
    record.setStationID(QStringLiteral("NEWSTATION"));
    record.setChange_StationID(true);
    late(2, "XZ,W");
    sim.setCommand("XS,W", [](const sim::HostFrame &) { return sim::Reply::silent(); });  // ignored

    EXPECT_FALSE(link->SetInstrument(&record));
    EXPECT_FALSE(record.Change_UserID());
    EXPECT_TRUE(record.Change_StationID());
    EXPECT_EQ(memory().stationId, oldStation);
    const QStringList texts = sent();
    EXPECT_EQ(texts.count("XS,W,NEWSTATION"), 6) << texts.join(u' ').toStdString();
    EXPECT_GE(texts.count("XZ,W,NEWUSER   "), 2);
    EXPECT_TRUE(serialLog().contains("<<< Stale reply XZ,W dropped: "));
}

// A level write is answered only by the echo of its own values: an echo of other levels (an
// earlier write of the same list, answered late) does not pass for it.
TEST_F(LateAnswers, ALevelEchoOfOtherValuesDoesNotAnswerTheWrite) {
    ASSERT_NO_FATAL_FAILURE(startInstrument());
    const QByteArray earlier = "00000,*****,00000,00000,00000,*****,*****";
    sim.setCommand("A1,W", [earlier](const sim::HostFrame &) { return sim::Reply::single(earlier); });
    record.setWarning(0, 12);
    record.setChange_Warn(0, true);

    EXPECT_FALSE(link->SetInstrument(&record));
    EXPECT_TRUE(record.Change_Warn(0));
    EXPECT_EQ(sent().size(), 6);

    // The echo of the values written is accepted, "*****" standing for a channel without gas.
    sim.setCommand("A1,W", [](const sim::HostFrame &f) {
        QList<QByteArray> fields = f.fields();
        fields[1] = "*****";
        return sim::Reply::single(fields.join(','));
    });
    EXPECT_TRUE(link->SetInstrument(&record));
    EXPECT_FALSE(record.Change_Warn(0));
}

// Every answer comes late: the interval trend's second answer, an empty log, arrives while the
// alarm trend's request waits, well before the alarm trend itself, and must not end that
// download as a log without lines.
TEST_F(LateAnswers, ALateIntervalAnswerDoesNotEndTheAlarmTrendDownload) {
    ASSERT_NO_FATAL_FAILURE(startInstrument(QStringLiteral("alarm-trend 1\n"
                                                           "  start 2026-12-14 13:59:00\n"
                                                           "  every 5\n"
                                                           "  sample 0 20.9 0 2.0\n"
                                                           "  sample 1 20.9 0 2.0\n"
                                                           "end\n")));
    DefaultInstrument();  // the settings' gas table gives the gas columns their units
    const auto connected = std::make_shared<clsInstrument>();
    clsIntervals intervals;
    clsAlarms alarms;
    intervals.setInstruments(connected);
    alarms.setInstruments(connected);
    late(-1);

    ASSERT_TRUE(link->GetInterval(&intervals));
    EXPECT_EQ(intervals.Count(), 0);
    ASSERT_TRUE(link->GetAlarm(&alarms)) << serialLog().toStdString();
    ASSERT_EQ(alarms.Count(), 1);
    EXPECT_EQ(alarms.Item(1)->DataCount(), 2);
    EXPECT_TRUE(serialLog().contains("<<< Stale reply DR,R dropped: ")) << serialLog().toStdString();
}

// Two zero calibrations in one run; before the second every channel fails and the instrument
// answers late. The second reports the failure, not the first one's result.
TEST_F(LateAnswers, ALateCalibrationReportsItsOwnResult) {
    ASSERT_NO_FATAL_FAILURE(startInstrument());
    ASSERT_TRUE(link->ZeroCal(QStringLiteral("1111111")));
    for (int16_t i = 0; i < 7; ++i)
        EXPECT_TRUE(link->ZeroStatus(i)) << i;

    sim.clearRecord();
    memory().zeroResult = "1111111";
    late(-1);
    EXPECT_TRUE(link->ZeroCal(QStringLiteral("1111111")));
    for (int16_t i = 0; i < 7; ++i)
        EXPECT_FALSE(link->ZeroStatus(i)) << i;
    const QStringList texts = sent();
    EXPECT_GE(texts.count("SZ,E,1111111"), 2) << texts.join(u' ').toStdString();
    EXPECT_TRUE(serialLog().contains("<<< Stale reply SZ,E dropped: "));
}

// A calibration whose poll is never answered leaves no result: the earlier calibration's result
// is not read as this one's.
TEST_F(LateAnswers, AFailedCalibrationLeavesNoResult) {
    struct Case {
        const char *name;
        std::function<bool()> calibrate;
        bool (uclHvif::*status)(int16_t) const;
        QByteArray poll;
    };
    const Case cases[] = {
        {"zero", [this] { return link->ZeroCal(QStringLiteral("1111111")); }, &uclHvif::ZeroStatus, "SZ,C"},
        {"span", [this] { return link->SpanCal(QStringLiteral("1000000,   50")); }, &uclHvif::SpanStatus, "S2,C"},
    };
    ASSERT_NO_FATAL_FAILURE(startInstrument());
    fastTicks();
    for (const Case &c : cases) {
        sim.clearFaults();
        ASSERT_TRUE(c.calibrate()) << c.name;
        ASSERT_TRUE((link.get()->*c.status)(0)) << c.name;
        sim.setFault(sim::Fault::Silence, -1, c.poll);
        EXPECT_FALSE(c.calibrate()) << c.name;
        for (int16_t i = 0; i < 7; ++i)
            EXPECT_FALSE((link.get()->*c.status)(i)) << c.name << ' ' << i;
    }
}
