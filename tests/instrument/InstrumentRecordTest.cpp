/*
 * Tests clsInstrument in memory: which setters raise which change flags, how identity texts are
 * stored, what happens with indexes outside each array, what ClearDatas resets and keeps, and how
 * coefficient texts are stored per selector. The setFlags helper gathers the names of all set
 * flags, checking channel indexes from -1 to 8 so that a flag set outside channels 0 to 6 would
 * show up. Most tests build a fresh record per case, act on it, then compare the flags and values
 * it reports.
 */
#include "core/OleDate.h"
#include "core/VbError.h"
#include "instrument/clsInstrument.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <type_traits>

// The record is meant to be shared through pointers or references, so copying it must not compile.
static_assert(!std::is_copy_constructible_v<clsInstrument> && !std::is_copy_assignable_v<clsInstrument>,
              "the record is shared by reference, never copied");

namespace {

// Names of every readable change flag that is set, per-channel flags as "Change_Warn(3)".
QStringList setFlags(const clsInstrument &r) {
    // Flags come out in a fixed order, scalar flags first and then channels by index, so whole
    // lists can be compared with EXPECT_EQ.
    QStringList names;
    const std::pair<const char *, bool> scalars[] = {
        {"Change_UserID", r.Change_UserID()},         {"Change_StationID", r.Change_StationID()},
        {"Change_SerialNo", r.Change_SerialNo()},     {"Change_DummySerial", r.Change_DummySerial()},
        {"Change_Interval", r.Change_Interval()},     {"Change_LogOverWrite", r.Change_LogOverWrite()},
        {"Change_FlowAdjust", r.Change_FlowAdjust()}, {"Change_MeasType", r.Change_MeasType()},
        {"Change_HCType", r.Change_HCType()},         {"Change_DispMode", r.Change_DispMode()},
    };
    for (const auto &[name, set] : scalars)
        if (set)
            names << name;
    // Indexes -1, 7 and 8 are included to prove that no flag is ever set for them.
    for (int16_t i = -1; i <= 8; ++i) {
        const std::pair<const char *, bool> channel[] = {
            {"Change_GasEnable", r.Change_GasEnable(i)}, {"Change_GasPoint", r.Change_GasPoint(i)},
            {"Change_Warn", r.Change_Warn(i)},           {"Change_Alarm", r.Change_Alarm(i)},
            {"Change_AutoCal", r.Change_AutoCal(i)},
        };
        for (const auto &[name, set] : channel)
            if (set)
                names << QStringLiteral("%1(%2)").arg(name).arg(i);
    }
    return names;
}

// Gives channel Index a value in every per-channel member but the levels.
void setEveryChannelMember(clsInstrument &r, int16_t i) {
    // Warning and Alarm are left out because they raise errors at some indexes that these members
    // accept.
    r.setGasName(i, "CO");
    r.setGasDesit(i, 0.5f);
    r.setGasPoint(i, 2);
    r.setGasUnit(i, "ppm");
    r.setGasFullScale(i, 300);
    r.setGasEnabled(i, true);
    r.setAutoCalib(i, 50);
    r.setCalibDate(i, 45000);
    r.setCalibBefore(i, 1);
    r.setCalibAfter(i, 2);
    r.setLogMax(i, 3);
    r.setLogMin(i, 4);
    r.setLogAvr(i, 5);
    r.setLogMaxDate(i, 6);
    r.setLogMinDate(i, 7);
}

// One table row per setter: a label for failure messages, the call to make, and the exact flag
// names it should set.
struct FlagCase {
    const char *what;
    std::function<void(clsInstrument &)> act;
    QStringList flags;
};

}  // namespace

TEST(InstrumentRecord, EachSetterSetsOnlyItsOwnFlag) {
    const FlagCase cases[] = {
        {"UserID", [](clsInstrument &r) { r.setUserID("  AB  "); }, {"Change_UserID"}},
        {"UserID blank", [](clsInstrument &r) { r.setUserID("   "); }, {"Change_UserID"}},
        {"StationID", [](clsInstrument &r) { r.setStationID("S1"); }, {"Change_StationID"}},
        {"SerialNo", [](clsInstrument &r) { r.setSerialNo("N1"); }, {"Change_SerialNo"}},
        {"DummySerial", [](clsInstrument &r) { r.setDummySerial("D1"); }, {"Change_DummySerial"}},
        {"Intervals same value", [](clsInstrument &r) { r.setIntervals(0); }, {}},
        {"Intervals new value", [](clsInstrument &r) { r.setIntervals(60); }, {"Change_Interval"}},
        {"LogOverWrite same value", [](clsInstrument &r) { r.setLogOverWrite(0); }, {"Change_LogOverWrite"}},
        {"FlowAdjust", [](clsInstrument &r) { r.setFlowAdjust(0); }, {"Change_FlowAdjust"}},
        {"MeasType", [](clsInstrument &r) { r.setMeasType(2); }, {"Change_MeasType"}},
        {"HCType", [](clsInstrument &r) { r.setHCType(1); }, {"Change_HCType"}},
        {"DispMode", [](clsInstrument &r) { r.setDispMode(1); }, {"Change_DispMode"}},
        {"GasEnabled", [](clsInstrument &r) { r.setGasEnabled(2, false); }, {"Change_GasEnable(2)"}},
        {"GasPoint", [](clsInstrument &r) { r.setGasPoint(6, 1); }, {"Change_GasPoint(6)"}},
        {"Warning", [](clsInstrument &r) { r.setWarning(0, 10); }, {"Change_Warn(0)"}},
        {"Alarm", [](clsInstrument &r) { r.setAlarm(4, 20); }, {"Change_Alarm(4)"}},
        {"AutoCalib", [](clsInstrument &r) { r.setAutoCalib(5, 50); }, {"Change_AutoCal(5)"}},
        {"Warning spare record", [](clsInstrument &r) { r.setWarning(7, 10); }, {}},
        {"Alarm spare record", [](clsInstrument &r) { r.setAlarm(7, 10); }, {}},
        {"GasEnabled(7)", [](clsInstrument &r) { r.setGasEnabled(7, true); }, {}},
        {"GasPoint(-1)", [](clsInstrument &r) { r.setGasPoint(-1, 2); }, {}},
        {"flag setter (7)", [](clsInstrument &r) { r.setChange_Warn(7, true); }, {}},
        {"flag setter (3)", [](clsInstrument &r) { r.setChange_AutoCal(3, true); }, {"Change_AutoCal(3)"}},
        {"members without a flag",
         [](clsInstrument &r) {
             // None of these members has a change flag, so setting every one of them must leave
             // the flag list empty.
             r.setGasName(1, "CO");
             r.setGasDesit(1, 0.5f);
             r.setGasUnit(1, "ppm");
             r.setGasFullScale(1, 500);
             r.setCalibDate(1, 40000);
             r.setCalibBefore(1, 1);
             r.setCalibAfter(1, 2);
             r.setLogMax(1, 3);
             r.setLogMin(1, 4);
             r.setLogAvr(1, 5);
             r.setLogMaxDate(1, 6);
             r.setLogMinDate(1, 7);
             r.setRomNumber(123);
             r.setSUM("ABCD");
             r.setSysDate(40000.5);
             r.setSysDateOffset(0.01);
             r.setCommFlags(true);
             r.setMessageString("m");
             r.setFailLine("f");
             r.setAnalogValue(3, 100);
             r.setLimitValue(2, 1.5f);
             r.setCompensationCoefficient(true, "LEL", "1.0");
             r.setCA(true, true, "2.0");
             r.setCX(false, "3.0");
         },
         {}},
    };
    for (const FlagCase &c : cases) {
        // A fresh record per case keeps flags from one case out of the next.
        auto record = std::make_shared<clsInstrument>();
        c.act(*record);
        EXPECT_EQ(setFlags(*record), c.flags) << c.what;
        // ClearChangeFlags must clear every flag that any setter can raise.
        record->ClearChangeFlags();
        EXPECT_TRUE(setFlags(*record).isEmpty()) << c.what;
    }
}

// UserID, StationID and SerialNo are trimmed and a blank one becomes "*", but DummySerial is kept
// exactly as given, tabs included.
TEST(InstrumentRecord, IdentityTextsKeepTheirStoredForm) {
    clsInstrument r;
    EXPECT_EQ(r.UserID(), "*");
    r.setUserID("  AB  ");
    EXPECT_EQ(r.UserID(), "AB");
    r.setUserID("   ");
    EXPECT_EQ(r.UserID(), "*");
    r.setStationID(" two words ");
    EXPECT_EQ(r.StationID(), "two words");
    r.setSerialNo("");
    EXPECT_EQ(r.SerialNo(), "*");
    r.setDummySerial("\tX\t");
    EXPECT_EQ(r.DummySerial(), "\tX\t");
}

// The interval flag is raised only by a different value and then stays set, even when the same
// value is written again; only setChange_Interval(false) lowers it.
TEST(InstrumentRecord, IntervalFlagFollowsChangesOnly) {
    clsInstrument r;
    r.setIntervals(60);
    r.setChange_Interval(false);
    r.setIntervals(60);
    EXPECT_FALSE(r.Change_Interval());
    r.setIntervals(30);
    EXPECT_TRUE(r.Change_Interval());
    r.setIntervals(30);
    EXPECT_TRUE(r.Change_Interval());
    EXPECT_EQ(r.Intervals(), 30);
}

// Indexes -1, 7, 8 and 32767 read as zero, empty or kZeroDate, and writes to them change neither
// channels 0 to 6 nor any flag.
TEST(InstrumentRecord, ChannelIndexOutsideZeroToSixReadsEmptyAndWritesNothing) {
    clsInstrument r;
    for (int16_t i : {int16_t(-1), int16_t(7), int16_t(8), int16_t(32767)}) {
        setEveryChannelMember(r, i);
        EXPECT_EQ(r.GasName(i), QString()) << i;
        EXPECT_EQ(r.GasDesit(i), 0) << i;
        EXPECT_EQ(r.GasPoint(i), 0) << i;
        EXPECT_EQ(r.GasUnit(i), QString()) << i;
        EXPECT_EQ(r.GasFullScale(i), 0) << i;
        EXPECT_FALSE(r.GasEnabled(i)) << i;
        EXPECT_EQ(r.AutoCalib(i), 0) << i;
        EXPECT_EQ(r.CalibDate(i), kZeroDate) << i;
        EXPECT_EQ(r.CalibBefore(i), 0) << i;
        EXPECT_EQ(r.CalibAfter(i), 0) << i;
        EXPECT_EQ(r.LogMax(i), 0) << i;
        EXPECT_EQ(r.LogMin(i), 0) << i;
        EXPECT_EQ(r.LogAvr(i), 0) << i;
        EXPECT_EQ(r.LogMaxDate(i), kZeroDate) << i;
        EXPECT_EQ(r.LogMinDate(i), kZeroDate) << i;
    }
    // Channels 0 to 6 keep a new record's values: empty name, Desit 1, AutoCalib -101, disabled.
    for (int16_t i = 0; i < clsInstrument::kChannels; ++i) {
        EXPECT_EQ(r.GasName(i), QString()) << i;
        EXPECT_EQ(r.GasDesit(i), 1) << i;
        EXPECT_EQ(r.AutoCalib(i), -101) << i;
        EXPECT_FALSE(r.GasEnabled(i)) << i;
    }
    EXPECT_TRUE(setFlags(r).isEmpty());
}

// Warning, Alarm and LimitValue take indexes 0 to 7 and AnalogValue takes 0 to 10; outside these,
// reads and writes raise VbError number 9.
TEST(InstrumentRecord, LevelsConvertersAndLimitsRaiseOutOfRange) {
    struct RangeCase {
        const char *what;
        std::function<void(clsInstrument &)> act;
        bool raises;
    };
    const RangeCase cases[] = {
        {"Warning(7)", [](clsInstrument &r) { r.setWarning(7, 12.5f); EXPECT_EQ(r.Warning(7), 12.5f); }, false},
        {"Alarm(7)", [](clsInstrument &r) { r.setAlarm(7, 25); EXPECT_EQ(r.Alarm(7), 25); }, false},
        {"AnalogValue(10)", [](clsInstrument &r) { r.setAnalogValue(10, -7); EXPECT_EQ(r.AnalogValue(10), -7); }, false},
        {"LimitValue(7)", [](clsInstrument &r) { r.setLimitValue(7, -104); EXPECT_EQ(r.LimitValue(7), -104); }, false},
        {"read Warning(8)", [](clsInstrument &r) { r.Warning(8); }, true},
        {"write Warning(8)", [](clsInstrument &r) { r.setWarning(8, 1); }, true},
        {"read Alarm(-1)", [](clsInstrument &r) { r.Alarm(-1); }, true},
        {"write Alarm(-1)", [](clsInstrument &r) { r.setAlarm(-1, 1); }, true},
        {"read AnalogValue(11)", [](clsInstrument &r) { r.AnalogValue(11); }, true},
        {"write AnalogValue(-1)", [](clsInstrument &r) { r.setAnalogValue(-1, 1); }, true},
        {"read LimitValue(8)", [](clsInstrument &r) { r.LimitValue(8); }, true},
        {"write LimitValue(-1)", [](clsInstrument &r) { r.setLimitValue(-1, 1); }, true},
    };
    for (const RangeCase &c : cases) {
        clsInstrument r;
        try {
            c.act(r);
            EXPECT_FALSE(c.raises) << c.what;
        } catch (const VbError &e) {
            EXPECT_TRUE(c.raises) << c.what;
            EXPECT_EQ(e.number(), 9) << c.what;
        }
        // A failed call must leave no flag and no changed level, so levels 0 to 6 stay at their
        // starting -101.
        EXPECT_TRUE(setFlags(r).isEmpty()) << c.what;
        for (int16_t i = 0; i < clsInstrument::kChannels; ++i) {
            EXPECT_EQ(r.Warning(i), -101) << c.what;
            EXPECT_EQ(r.Alarm(i), -101) << c.what;
        }
    }
}

TEST(InstrumentRecord, ClearDatasResetsItsMembersAndKeepsTheOthers) {
    clsInstrument r;
    EXPECT_EQ(r.Warning(7), 0);  // a new record's spare starts at zero
    r.setUserID("U");
    r.setStationID("S");
    r.setSerialNo("N");
    r.setDummySerial("D");
    r.setRomNumber(351);
    r.setSUM("1A2B");
    r.setSysDate(45000.25);
    r.setSysDateOffset(0.5);
    r.setIntervals(60);
    r.setLogOverWrite(1);
    r.setFlowAdjust(3);
    r.setMeasType(3);
    r.setHCType(1);
    r.setDispMode(1);
    r.setCommFlags(true);
    r.setMessageString("read");
    r.setFailLine("bad line");
    r.setAnalogValue(10, 999);
    r.setLimitValue(7, 2.5f);
    r.setCompensationCoefficient(false, "CO2", "0.12");
    r.setCA(true, false, "ca");
    r.setCY(true, "cy");
    // The loop runs to 7 so the spare level is filled too.
    for (int16_t i = 0; i <= 7; ++i) {
        r.setWarning(i, 10 + i);
        r.setAlarm(i, 20 + i);
    }
    for (int16_t i = 0; i < clsInstrument::kChannels; ++i)
        setEveryChannelMember(r, i);
    ASSERT_FALSE(setFlags(r).isEmpty());

    // Every member set above is either reset or kept, and the checks below list which.
    r.ClearDatas();

    EXPECT_TRUE(setFlags(r).isEmpty());
    EXPECT_EQ(r.MessageString(), QString());
    EXPECT_FALSE(r.CommFlags());
    EXPECT_EQ(QStringList({r.UserID(), r.StationID(), r.SerialNo(), r.DummySerial()}),
              QStringList({"*", "*", "*", "*"}));
    EXPECT_EQ(r.RomNumber(), 0);
    EXPECT_EQ(r.SysDate(), kZeroDate);
    EXPECT_EQ(r.SysDateOffset(), kZeroDate);
    EXPECT_EQ(r.Intervals(), 0);
    // Names, levels, AutoCalib, Desit, Point, enable and calibration values go back to their
    // new-record values.
    for (int16_t i = 0; i < clsInstrument::kChannels; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.GasName(i), QString());
        EXPECT_EQ(r.AutoCalib(i), -101);
        EXPECT_EQ(r.GasDesit(i), 1);
        EXPECT_FALSE(r.GasEnabled(i));
        EXPECT_EQ(r.GasPoint(i), 0);
        EXPECT_EQ(r.Alarm(i), -101);
        EXPECT_EQ(r.Warning(i), -101);
        EXPECT_EQ(r.CalibAfter(i), -101);
        EXPECT_EQ(r.CalibBefore(i), -101);
        EXPECT_EQ(OleDateToIso(r.CalibDate(i)), "1899-09-20 00:00:00");
        // kept
        EXPECT_EQ(r.GasUnit(i), "ppm");
        EXPECT_EQ(r.GasFullScale(i), 300);
        EXPECT_EQ(r.LogMax(i), 3);
        EXPECT_EQ(r.LogMin(i), 4);
        EXPECT_EQ(r.LogAvr(i), 5);
        EXPECT_EQ(r.LogMaxDate(i), 6);
        EXPECT_EQ(r.LogMinDate(i), 7);
    }
    // The spare level at index 7 is kept while 0 to 6 go back to -101.
    EXPECT_EQ(r.Warning(7), 17);
    EXPECT_EQ(r.Alarm(7), 27);
    EXPECT_EQ(r.SUM(), "1A2B");
    EXPECT_EQ(r.LogOverWrite(), 1);
    EXPECT_EQ(r.FlowAdjust(), 3);
    EXPECT_EQ(r.MeasType(), 3);
    EXPECT_EQ(r.HCType(), 1);
    EXPECT_EQ(r.DispMode(), 1);
    EXPECT_EQ(r.FailLine(), "bad line");
    EXPECT_EQ(r.AnalogValue(10), 999);
    EXPECT_EQ(r.LimitValue(7), 2.5f);
    EXPECT_EQ(r.CompensationCoefficient(false, "CO2"), "0.12");
    EXPECT_EQ(r.CA(true, false), "ca");
    EXPECT_EQ(r.CY(true), "cy");
}

// Each selector combination holds its own text: writing unique texts and reading them back in the
// same order shows that no two selectors share storage.
TEST(InstrumentRecord, CoefficientsKeepOneTextPerSelector) {
    clsInstrument r;
    QStringList written;
    // The lambda records each text in write order, so the read list can be compared with it in one
    // step.
    auto text = [&written](const QString &name) {
        written << name;
        return name;
    };
    for (bool a : {false, true}) {
        for (const char *sensor : {"LEL", "VOL", "CO2"})
            r.setCompensationCoefficient(a, sensor, text(QStringLiteral("K%1%2").arg(a).arg(sensor)));
        for (bool b : {false, true}) {
            r.setCA(a, b, text(QStringLiteral("CA%1%2").arg(a).arg(b)));
            r.setCC(a, b, text(QStringLiteral("CC%1%2").arg(a).arg(b)));
        }
        r.setCD(a, text(QStringLiteral("CD%1").arg(a)));
        r.setCL(a, text(QStringLiteral("CL%1").arg(a)));
        r.setCF(a, text(QStringLiteral("CF%1").arg(a)));
        r.setCM(a, text(QStringLiteral("CM%1").arg(a)));
        r.setCV(a, text(QStringLiteral("CV%1").arg(a)));
        r.setCW(a, text(QStringLiteral("CW%1").arg(a)));
        r.setCY(a, text(QStringLiteral("CY%1").arg(a)));
        r.setCX(a, text(QStringLiteral("CX%1").arg(a)));
    }
    QStringList read;
    for (bool a : {false, true}) {
        for (const char *sensor : {"LEL", "VOL", "CO2"})
            read << r.CompensationCoefficient(a, sensor);
        for (bool b : {false, true})
            read << r.CA(a, b) << r.CC(a, b);
        read << r.CD(a) << r.CL(a) << r.CF(a) << r.CM(a) << r.CV(a) << r.CW(a) << r.CY(a) << r.CX(a);
    }
    EXPECT_EQ(read, written);

    // The sensor name is compared exactly; an unknown one is neither read nor written.
    r.setCompensationCoefficient(true, "lel", "changed");
    r.setCompensationCoefficient(true, "", "changed");
    EXPECT_EQ(r.CompensationCoefficient(true, "lel"), QString());
    EXPECT_EQ(r.CompensationCoefficient(true, "LEL"), "K1LEL");
    // 1 converts to true and reads the same selector.
    EXPECT_EQ(r.CompensationCoefficient(1, "LEL"), "K1LEL");
}
