// The reply handlers of identity, settings, gas channels, calibration, coefficients, latest
// calibration and current readings, fed whole frames through the reply parser.
#include "LinkFixture.h"
#include "LinkOpsAccess.h"

#include "instrument/clsInstrument.h"
#include "link/WireReading.h"

#include <vector>

using namespace linktest;

namespace {

class Replies : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        link->setInstrument(&record);
    }
    // A reply frame of the instrument: the head, ",", the body.
    bool parse(const QString &text, QChar terminator = QChar(uclHvif::EOT)) {
        return LinkOpsTestAccess::parse(*link, uclHvif::BuildFrame(text, terminator));
    }
    // A short answer to a request that awaits one: the head and the answer character at position 11.
    bool answer(const QString &head, char16_t character) {
        link->setStatus(uclHvif::StatusAwaitAck);
        return parse(head + u',' + QChar(character));
    }
    QString logAfter(qsizetype from) const { return serialLog().mid(from); }

    clsInstrument record;
};

QString Fields(const QStringList &fields) { return fields.join(u','); }

}  // namespace

// Single values read: what is stored and which change flag is cleared; a field that is not of
// its form leaves the member and its flag alone.
TEST_F(Replies, SingleValueReads) {
    struct Case {
        const char *frame;
        bool accepted;
        std::function<bool(const clsInstrument &)> check;
    };
    const Case cases[] = {
        {"XP,R,0258", true, [](const clsInstrument &r) { return r.Intervals() == 600 && !r.Change_Interval(); }},
        {"XP,R,02G8", false, [](const clsInstrument &r) { return r.Intervals() == 7 && r.Change_Interval(); }},
        {"HF,R,FFFF", true, [](const clsInstrument &r) { return r.FlowAdjust() == -1 && !r.Change_FlowAdjust(); }},
        {"XW,R, 1", true, [](const clsInstrument &r) { return r.LogOverWrite() == 1 && !r.Change_LogOverWrite(); }},
        {"LP,R,A", false, [](const clsInstrument &r) { return r.HCType() == 5 && r.Change_HCType(); }},
        {"XI,R,2.5", true, [](const clsInstrument &r) { return r.DispMode() == 2; }},  // halves to even
        {"UG,R, 3 ", true, [](const clsInstrument &r) { return r.MeasType() == 3 && !r.Change_MeasType(); }},
        {"VP,R,120", true, [](const clsInstrument &r) { return r.RomNumber() == 120; }},
        {"VS,R,003A", true, [](const clsInstrument &r) { return r.SUM() == "003A"; }},
        {"VS,R,3Z", false, [](const clsInstrument &r) { return r.SUM() == "SUM"; }},
        {"XZ,R,  AB  ", true, [](const clsInstrument &r) { return r.UserID() == "AB" && !r.Change_UserID(); }},
        {"XS,R,          ", true, [](const clsInstrument &r) { return r.StationID() == "*" && !r.Change_StationID(); }},
        {"IN,R,SN01", true, [](const clsInstrument &r) { return r.SerialNo() == "SN01" && !r.Change_SerialNo(); }},
        {"IN,R,            ", true, [](const clsInstrument &r) { return r.SerialNo() == "*"; }},  // never set
        // Busy: no serial number, not even a blank one; the read is asked again.
        {"IN,R,\x1A", false, [](const clsInstrument &r) { return r.SerialNo() == "OLD"; }},
        {"HN,R,D1", true, [](const clsInstrument &r) { return r.DummySerial() == "D1" && !r.Change_DummySerial(); }},
    };
    for (const Case &c : cases) {
        record.ClearDatas();
        record.setIntervals(7);
        record.setHCType(5);
        record.setSUM(QStringLiteral("SUM"));
        record.setUserID(QStringLiteral("OLD"));
        record.setStationID(QStringLiteral("OLD"));
        record.setSerialNo(QStringLiteral("OLD"));
        EXPECT_EQ(parse(QLatin1String(c.frame)), c.accepted) << c.frame;
        EXPECT_TRUE(c.check(record)) << c.frame;
    }
}

// Conversions that cannot be made end in the error tail.
TEST_F(Replies, UnconvertibleValuesAreResponseErrors) {
    for (const char *frame : {"UG,R,X", "XP,R,10000", "XW,R,40000"}) {
        const qsizetype from = serialLog().size();
        EXPECT_FALSE(parse(QLatin1String(frame))) << frame;
        EXPECT_TRUE(logAfter(from).contains("<<< Response error >>>")) << frame;
    }
}

// Write echoes are judged against the record; they store nothing and clear no flag.
TEST_F(Replies, WriteEchoes) {
    record.setUserID(QStringLiteral("AB"));
    record.setMeasType(3);
    record.setLogOverWrite(1);
    record.setIntervals(60);
    struct Case {
        const char *frame;
        bool accepted;
    } cases[] = {
        {"XZ,W,AB        ", true},  // trailing blanks
        {"XZ,W,AC        ", false},
        {"UG,W,3", true},
        {"UG,W,03", false},  // compared as text
        {"XW,W,1", true},
        {"XW,W,0", false},
        {"XP,W,003C", true},
        {"XP,W,003D", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parse(QLatin1String(c.frame)), c.accepted) << c.frame;
    EXPECT_TRUE(record.Change_UserID());
    EXPECT_EQ(record.UserID(), "AB");
}

// A level echo carries the seven values written, by value, or "*****" for a channel without
// gas; an echo of other levels is refused.
TEST_F(Replies, LevelEchoesCarryTheValuesWritten) {
    struct Case {
        const char *echo;
        bool accepted;
    } cases[] = {
        {"   10,00000,00000, 20.5,   20,00000,00000", true},
        {"   10,*****,00000, 20.5,   20,*****,*****", true},
        {"10.00,    0,0,20.50,20,0,0", true},  // the same values
        {"   10,*****,00000, 20.5,   21,*****,*****", false},
        {"00000,00000,00000,00000,00000,00000,00000", false},  // the pre-write's zeros
        {"   10,*****,00000, 20.5,   20,*****", false},
        {"   10,xxxxx,00000, 20.5,   20,*****,*****", false},
    };
    for (const char *head : {"A1,W,", "A2,W,", "SA,W,"}) {
        LinkOpsTestAccess::setLastFrame(
            *link, uclHvif::BuildFrame(QLatin1String(head) + "   10,00000,00000, 20.5,   20,00000,00000", QChar(uclHvif::EOT)));
        for (const Case &c : cases)
            EXPECT_EQ(parse(QLatin1String(head) + QLatin1String(c.echo)), c.accepted) << head << c.echo;
    }
}

// The gas-definition and clock echoes must repeat the request byte for byte.
TEST_F(Replies, GasAndClockEchoesRepeatTheRequest) {
    const QString request = uclHvif::BuildFrame(QStringLiteral("HC,W,070302140509"), QChar(uclHvif::EOT));
    LinkOpsTestAccess::setLastFrame(*link, request);
    EXPECT_TRUE(parse(QStringLiteral("HC,W,070302140509")));
    const qsizetype from = serialLog().size();
    EXPECT_FALSE(parse(QStringLiteral("HC,W,070302140508")));
    EXPECT_TRUE(logAfter(from).contains("<<< Response error >>>"));
}

// Levels: seven fields or a silent refusal; a channel field of letters leaves its channel and
// flag alone while the others are stored.
TEST_F(Replies, ChannelLevels) {
    for (int16_t i = 0; i < 7; ++i)
        record.setAlarm(i, 99);
    EXPECT_FALSE(parse(QStringLiteral("A2,R,   50,*****,ALARM,   20, 10.5,*****,    0")));
    const float expected[7] = {50, -101, 99, 20, 10.5f, -101, 0};
    for (int16_t i = 0; i < 7; ++i) {
        EXPECT_EQ(record.Alarm(i), expected[i]) << i;
        EXPECT_EQ(record.Change_Alarm(i), i == 2) << i;
    }
    const qsizetype from = serialLog().size();
    EXPECT_FALSE(parse(QStringLiteral("A1,R,1,2,3,4,5,6")));
    EXPECT_TRUE(parse(QStringLiteral("SA,R,1,2,3,4,5,6,7")));
    EXPECT_EQ(record.AutoCalib(6), 7);
    EXPECT_EQ(record.Warning(0), -101);
    EXPECT_EQ(logAfter(from), QString());
}

// Gas definitions: channel 6 alone decides the result; every malformed channel is noted in the
// record's FailLine.
TEST_F(Replies, GasDefinitions) {
    const QString ch4 = QStringLiteral("CH4   100    1%LEL");
    const QString o2 = QStringLiteral("O2   25.0  0.1vol%");
    const QString off = QString(18, u'*');
    const QString short17 = QStringLiteral("CO   500    1ppm ").left(17);

    record.setChange_GasEnable(3, true);
    EXPECT_TRUE(parse(QStringLiteral("GJ,R,") + Fields({ch4, off, o2, short17, o2, off, o2})));
    EXPECT_EQ(record.GasName(0), "CH4");
    EXPECT_TRUE(record.GasEnabled(0));
    EXPECT_EQ(record.GasFullScale(0), 100);
    EXPECT_EQ(record.GasDesit(0), 1);
    EXPECT_EQ(record.GasPoint(0), 0);
    EXPECT_EQ(record.GasUnit(0), "%LEL");
    EXPECT_EQ(record.GasDesit(2), 0.1f);
    EXPECT_EQ(record.GasPoint(2), 1);
    EXPECT_EQ(record.GasUnit(6), "vol%");
    EXPECT_FALSE(record.Change_GasEnable(0));
    EXPECT_TRUE(record.Change_GasEnable(3));
    EXPECT_EQ(record.GasName(3), "");
    // A channel turned off.
    EXPECT_FALSE(record.GasEnabled(1));
    EXPECT_EQ(record.GasFullScale(1), -101);
    EXPECT_EQ(record.GasDesit(1), 0);
    EXPECT_EQ(record.GasPoint(1), -101);
    EXPECT_EQ(record.FailLine(), QStringLiteral("\r\nGJ,R channel 3: ") + short17);

    record.setFailLine(QString());
    EXPECT_FALSE(parse(QStringLiteral("GJ,R,") + Fields({o2, o2, o2, o2, o2, o2, short17})));
    EXPECT_EQ(record.GasName(5), "O2");
    EXPECT_EQ(record.FailLine(), QStringLiteral("\r\nGJ,R channel 6: ") + short17);

    qsizetype from = serialLog().size();
    EXPECT_FALSE(parse(QStringLiteral("GJ,R,") + Fields({o2, o2, o2, o2, o2, o2})));
    EXPECT_TRUE(logAfter(from).contains("<<< Format error >>>"));

    // A full scale that is not a number ends the reply with the earlier channels stored.
    record.ClearDatas();
    from = serialLog().size();
    EXPECT_FALSE(parse(QStringLiteral("GJ,R,") + Fields({ch4, QStringLiteral("O2   2x.0  0.1vol%"), o2, o2, o2, o2, o2})));
    EXPECT_TRUE(logAfter(from).contains("<<< Response error >>>"));
    EXPECT_EQ(record.GasName(0), "CH4");
    EXPECT_EQ(record.GasName(2), "");
}

TEST_F(Replies, InstrumentClock) {
    EXPECT_TRUE(parse(QStringLiteral("HC,R,991231235959")));
    EXPECT_EQ(OleDateToIso(record.SysDate()), "2099-12-31 23:59:59");
    EXPECT_NEAR(record.SysDateOffset(), OleNow() - record.SysDate(), 2.0 / 86400);
    for (const char *frame : {"HC,R,9912AB235959", "HC,R,99123123595", "HC,R,991331235959"}) {
        EXPECT_FALSE(parse(QLatin1String(frame))) << frame;
        EXPECT_EQ(OleDateToIso(record.SysDate()), "2099-12-31 23:59:59") << frame;
    }
}

TEST_F(Replies, ConverterValues) {
    const QString ten = QStringLiteral("0001,0002,0003,0004,0005,0006,0007,0008,0009,000A");
    EXPECT_TRUE(parse(QStringLiteral("HA,R,") + ten + QStringLiteral(",FFFF")));
    EXPECT_EQ(record.AnalogValue(9), 10);
    EXPECT_EQ(record.AnalogValue(10), -1);
    EXPECT_TRUE(parse(QStringLiteral("HA,R,") + ten + QStringLiteral(",ZZ")));
    EXPECT_EQ(record.AnalogValue(10), -1);  // kept
    const qsizetype from = serialLog().size();
    EXPECT_FALSE(parse(QStringLiteral("HA,R,") + ten));
    EXPECT_TRUE(logAfter(from).contains("<<< Response error >>>"));
}

// Calibration replies and acknowledgement answers.
TEST_F(Replies, CalibrationAndAcknowledgements) {
    EXPECT_TRUE(parse(QStringLiteral("SZ,C,0000100")));
    EXPECT_EQ(LinkOpsTestAccess::zeroResult(*link), "0000100");
    EXPECT_TRUE(link->ZeroStatus(0));
    EXPECT_FALSE(link->ZeroStatus(4));
    EXPECT_FALSE(link->ZeroStatus(7));
    EXPECT_FALSE(link->ZeroStatus(-1));
    EXPECT_TRUE(answer(QStringLiteral("SZ,C"), uclHvif::SUB));  // busy
    EXPECT_EQ(LinkOpsTestAccess::zeroResult(*link), "");
    EXPECT_FALSE(link->ZeroStatus(0));
    qsizetype from = serialLog().size();
    EXPECT_FALSE(parse(QStringLiteral("SZ,C,00")));
    EXPECT_TRUE(logAfter(from).contains("<<< Response error >>>"));

    EXPECT_TRUE(parse(QStringLiteral("S2,C,0100000")));
    EXPECT_FALSE(link->SpanStatus(1));
    EXPECT_TRUE(link->SpanStatus(0));
    EXPECT_TRUE(parse(QStringLiteral("S2,C,01")));
    EXPECT_EQ(LinkOpsTestAccess::spanResult(*link), "");
    EXPECT_TRUE(parse(QStringLiteral("S1,E,0000000")));
    EXPECT_FALSE(parse(QStringLiteral("S1,E,00")));
    EXPECT_TRUE(parse(QStringLiteral("SZ,R,1,2,3,4,5,6,7")));
    from = serialLog().size();
    EXPECT_FALSE(parse(QStringLiteral("S1,R,1,2,3")));
    EXPECT_TRUE(logAfter(from).contains("<<< Format error >>>"));

    EXPECT_TRUE(answer(QStringLiteral("XC,C"), uclHvif::SUB));
    EXPECT_FALSE(LinkOpsTestAccess::clearAcknowledged(*link));
    EXPECT_TRUE(answer(QStringLiteral("XC,C"), uclHvif::ACK));
    EXPECT_TRUE(LinkOpsTestAccess::clearAcknowledged(*link));

    for (const char *head : {"SZ,E", "S2,E", "XC,E", "RO,W", "UX,E", "DW,E", "CG,E"}) {
        EXPECT_TRUE(answer(QLatin1String(head), uclHvif::ACK)) << head;
        from = serialLog().size();
        EXPECT_FALSE(answer(QLatin1String(head), uclHvif::SUB)) << head;
        EXPECT_TRUE(logAfter(from).contains("<<< Response error >>>")) << head;
    }
    from = serialLog().size();
    EXPECT_FALSE(answer(QStringLiteral("RO,W"), uclHvif::NAK));
    EXPECT_TRUE(logAfter(from).contains("<<< NAK received >>>"));
}

// Coefficient texts are kept exactly as received, in their fixed order.
TEST_F(Replies, Coefficients) {
    EXPECT_TRUE(parse(QStringLiteral("C1,W, 1.1, 1.2, 2.1, 2.2, 3.1, 3.2")));
    EXPECT_EQ(record.CompensationCoefficient(false, "LEL"), " 1.1");
    EXPECT_EQ(record.CompensationCoefficient(true, "LEL"), " 1.2");
    EXPECT_EQ(record.CompensationCoefficient(false, "VOL"), " 2.1");
    EXPECT_EQ(record.CompensationCoefficient(true, "CO2"), " 3.2");
    EXPECT_TRUE(parse(QStringLiteral("CA,E,a,b,c,d")));
    EXPECT_EQ(record.CA(true, true), "a");
    EXPECT_EQ(record.CA(true, false), "b");
    EXPECT_EQ(record.CA(false, true), "c");
    EXPECT_EQ(record.CA(false, false), "d");
    EXPECT_TRUE(parse(QStringLiteral("CX,R,sq,tm")));
    EXPECT_EQ(record.CX(true), "sq");
    EXPECT_EQ(record.CX(false), "tm");
    const qsizetype from = serialLog().size();
    EXPECT_FALSE(parse(QStringLiteral("CC,E,a,b,c")));
    EXPECT_FALSE(parse(QStringLiteral("CD,R,a,b,c")));
    EXPECT_EQ(logAfter(from).count("<<< Response error >>>"), 2);
    EXPECT_EQ(record.CC(true, true), "");
    EXPECT_EQ(record.CD(true), "");
}

// Latest calibration: the five fields go to channels by measurement type.
TEST_F(Replies, LatestCalibration) {
    const QString none = QStringLiteral("000101000000*****00000");
    const QString f2 = QStringLiteral("070302140509   20 25.5");
    record.setMeasType(2);
    EXPECT_TRUE(parse(QStringLiteral("SO,R,") + Fields({none, none, f2, none, none, none, none})));
    EXPECT_EQ(OleDateToIso(record.CalibDate(6)), "2007-03-02 14:05:09");
    EXPECT_EQ(record.CalibBefore(6), 20);
    EXPECT_EQ(record.CalibAfter(6), 25.5f);
    EXPECT_EQ(record.CalibBefore(0), -101);
    EXPECT_EQ(record.CalibAfter(0), 0);

    record.ClearDatas();
    record.setMeasType(1);
    const QString f1 = QStringLiteral("07030214050") + QStringLiteral("   20 25.5");  // 21 characters
    EXPECT_TRUE(parse(QStringLiteral("SO,R,") + Fields({none, f1, f2, none, none, none, none})));
    EXPECT_EQ(record.CalibBefore(4), 20);
    EXPECT_EQ(OleDateToIso(record.CalibDate(2)), "1899-09-20 00:00:00");  // channel of field 1 untouched
    EXPECT_EQ(OleDateToIso(record.CalibDate(0)), "2000-01-01 00:00:00");

    // Only the last field decides the result.
    EXPECT_FALSE(parse(QStringLiteral("SO,R,") + Fields({none, none, none, none, f1, none, none})));
    EXPECT_FALSE(parse(QStringLiteral("SO,R,") + Fields({none, none, none, none, none, none})));
}

// Current readings: numbers, "*****" and " FAIL" are stored, any other text keeps the channel's
// value; Densty is raised once with the seven readings.
TEST_F(Replies, CurrentReadings) {
    record.setLimitValue(3, 42);
    std::vector<std::array<float, 7>> densty;
    QObject::connect(link.get(), &uclHvif::Densty, [&](float a, float b, float c, float d, float e, float f, float g) {
        densty.push_back({a, b, c, d, e, f, g});
    });
    EXPECT_TRUE(parse(QStringLiteral("DN,R, 12.5,*****, FAIL,ABCDE,    1,    2,    3")));
    ASSERT_EQ(densty.size(), 1u);
    const std::array<float, 7> expected = {12.5f, -101, -110, 42, 1, 2, 3};
    EXPECT_EQ(densty[0], expected);
    const qsizetype from = serialLog().size();
    EXPECT_FALSE(parse(QStringLiteral("DN,R,1,2,3")));
    EXPECT_TRUE(logAfter(from).contains("<<< Format error >>>"));
    EXPECT_EQ(densty.size(), 1u);
}

// A reply that needs the record while none is set is refused, never a crash.
TEST_F(Replies, NoRecordRefusesTheReply) {
    link->setInstrument(nullptr);
    EXPECT_FALSE(parse(QStringLiteral("XZ,R,AB")));
    EXPECT_TRUE(serialLog().contains("<<< Response error >>>"));
}

// Values in their five wire characters; nothing for a value that would lose digits.
TEST(WireReading, FiveCharacters) {
    const struct {
        float value;
        int16_t decimals;
        std::optional<QString> wire;
    } cases[] = {
        {-150, 1, "00000"},  {-101, 0, "00000"},     {3.2f, 1, "  3.2"},  {0.05f, 2, " 0.05"},
        {99999, 0, "99999"}, {100000, 0, std::nullopt}, {12345.6f, 1, std::nullopt},
        {5, 7, "    5"},     {-5, 0, "   -5"},       {19.5f, 1, " 19.5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WireReading5(c.value, c.decimals), c.wire) << c.value << " " << c.decimals;
}
