/*
 * Checks the alarm, trouble and power event collections one line at a time: the length gate each
 * one applies, how a line's two leading characters pick its record, how refused lines gather in
 * FailLine during the checking pass, and when debug mode announces a new log. testPass runs the
 * checking pass of a fresh collection on one line and returns its result, FailLine and record
 * count for comparison.
 */
#include "core/Messages.h"
#include "core/ProgramValues.h"
#include "instrument/clsInstrument.h"
#include "logs/clsAlarmEvents.h"
#include "logs/clsPowerEvents.h"
#include "logs/clsTroubleEvents.h"
#include "logs/LogLines.h"

#include <gtest/gtest.h>

using namespace loglines;

namespace {

struct Outcome {
    bool result;
    QString failLine;
    int32_t count;
};

template <typename Collection>
Outcome testPass(const QString &received) {
    Collection collection;
    bool result = collection.SetDatas(received, true);
    return {result, collection.FailLine(), collection.Count()};
}

// Sets the global DebugMode for one scope and clears it on leaving, even when an assertion returns
// early.
class DebugModeOn {
public:
    DebugModeOn() { DebugMode = true; }
    ~DebugModeOn() { DebugMode = false; }
};

}  // namespace

TEST(EventCollections, LineGateCleaningAndRecordNumber) {
    const QString x19 = QStringLiteral("01CX") + QString(15, u'x');
    const QString x20 = x19 + u'x';
    // STX plus 23 characters counts as 24 at the gate, but only 23 once the control character is
    // dropped, one short of an identity block.
    const QString shortIdentity = QStringLiteral("\x02") + identity("01", "CA", "USER", "STATION").left(23);
    struct Case {
        const char *what;
        Outcome outcome;
        Outcome expected;
    } cases[] = {
        {"19 characters fail the alarm gate", testPass<clsAlarmEvents>(x19), {false, "\r\n", 0}},
        {"19 characters fail the trouble gate", testPass<clsTroubleEvents>(x19), {false, "\r\n", 0}},
        {"20 characters pass the alarm gate, unknown code", testPass<clsAlarmEvents>(x20), {true, "", 1}},
        {"20 characters fail the power gate", testPass<clsPowerEvents>(x20), {false, "\r\n", 0}},
        {"21 characters pass the power gate", testPass<clsPowerEvents>(x20 + u'x'), {true, "", 1}},
        {"letters as record number", testPass<clsAlarmEvents>("AB" + x20.mid(2)), {false, "\r\nAB" + x20.mid(2), 0}},
        {"a C code in the trouble collection", testPass<clsTroubleEvents>(event("01", "C1", "03", "10")),
         {true, "", 1}},
        {"C5 is no alarm event block", testPass<clsAlarmEvents>(event("01", "C5", "03", "10")), {true, "", 1}},
        {"control character counted by the gate, dropped before the code", testPass<clsAlarmEvents>(shortIdentity),
         {false, "\r\n" + shortIdentity.mid(1), 1}},
        {"identity block of 24 cleaned characters",
         testPass<clsAlarmEvents>(QStringLiteral("\x02") + identity("01", "CA", "USER", "STATION")), {true, "", 1}},
        {"gas table of 55 characters", testPass<clsTroubleEvents>(line("01", "DC", "", 55)),
         {false, "\r\n" + line("01", "DC", "", 55), 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.outcome.result, c.expected.result);
        EXPECT_EQ(c.outcome.failLine, c.expected.failLine);
        EXPECT_EQ(c.outcome.count, c.expected.count);
    }
}

// Keys take the two characters as they stand, spaces included, so " 1" and "1 " are two records,
// each given the collection's instrument.
TEST(EventCollections, RecordsByTheirTwoCharactersAndFailedLinesInOrder) {
    clsAlarmEvents events;
    auto instrument = std::make_shared<clsInstrument>();
    events.setInstruments(instrument);
    EXPECT_TRUE(events.SetDatas(line(" 1", "CX", "", 20), true));
    EXPECT_TRUE(events.SetDatas(line("1 ", "CX", "", 20), false));
    ASSERT_EQ(events.Count(), 2);
    EXPECT_EQ(events.Item(1)->Key(), " 1 L");
    EXPECT_EQ(events.Item(2)->Key(), "1  L");
    EXPECT_EQ(events.Item(2)->Instrument(), instrument);

    const QString first = eventTime("01", "CD", "06AB10123456");
    const QString second = event("02", "C0", "03", "10");
    EXPECT_FALSE(events.SetDatas(first, true));
    EXPECT_FALSE(events.SetDatas(second, true));
    EXPECT_FALSE(events.SetDatas(second, false));  // the store pass never writes FailLine
    // Refused lines gather in arrival order, each after "\r\n".
    EXPECT_EQ(events.FailLine(), "\r\n" + first + "\r\n" + second);
}

// The checking pass parses the identity but keeps nothing, leaving *; the storing pass keeps it
// trimmed, and the empty station identity reads *.
TEST(EventCollections, IdentityBlockIsStoredOnlyInTheStorePass) {
    clsTroubleEvents events;
    ASSERT_TRUE(events.SetDatas(identity("01", "DA", "  U1", ""), true));
    EXPECT_EQ(events.Item("01 L")->GasBaseInfo(2).toString(), "*");
    ASSERT_TRUE(events.SetDatas(identity("01", "DA", "  U1", ""), false));
    EXPECT_EQ(events.Item("01 L")->GasBaseInfo(2).toString(), "U1");
    EXPECT_EQ(events.Item("01 L")->GasBaseInfo(3).toString(), "*");
}

// The announcement, message 2001 with the collection's name, comes only in debug mode and once per
// identity in a download: records 01 and 02 share one identity, and a later header with that
// identity adds nothing.
TEST(EventCollections, DebugModeAnnouncesEachIdentityOncePerDownload) {
    const QString announcement = LoadMessage(2001, {"Alarm Events"});
    const QStringList instrumentLines{identity("01", "CA", "U1", "S1"), serial("01", "CB", "SN1", "0001"),
                                      eventTime("01", "CD", "061231235959"), identity("02", "CA", "U1", "S1"),
                                      serial("02", "CB", "SN1", "0001")};
    clsAlarmEvents events;
    ASSERT_TRUE(handBlock(events, instrumentLines));
    EXPECT_EQ(events.MessageString(), "") << "no announcement without debug mode";

    DebugModeOn debug;
    events.Clear();
    ASSERT_TRUE(handBlock(events, instrumentLines));
    EXPECT_EQ(events.MessageString(), announcement);
    // Clears the message so that only what the next block adds shows.
    events.setMessageString("");
    ASSERT_TRUE(handBlock(events, {eventTime("02", "CD", "061231235959")}));
    EXPECT_EQ(events.MessageString(), "") << "the same identity in a second record";

    // A header that its parser refuses in the store pass is still announced.
    events.Clear();
    EXPECT_FALSE(events.SetDatas(eventTime("03", "CD", "06AB31235959"), false));
    EXPECT_EQ(events.MessageString(), announcement);

    clsPowerEvents powerEvents;
    ASSERT_TRUE(handBlock(powerEvents, {power("01", "060410123456", "1111")}));
    EXPECT_EQ(powerEvents.MessageString(), LoadMessage(2001, {"Power Events"}));
}
