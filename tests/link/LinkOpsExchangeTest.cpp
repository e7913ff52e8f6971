// The link's operations against the simulated instrument over a pseudo-terminal: the
// instrument read, settings writes, calibration, clock, logger clear and power off.
#include "LinkFixture.h"
#include "LinkOpsAccess.h"

#include "core/Numbers.h"
#include "core/VbError.h"
#include "instrument/clsInstrument.h"
#include "sim/Instrument.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <functional>

using namespace linktest;

namespace {

class Operations : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        openOnSimulator();
        instrument = std::make_unique<sim::Instrument>(sim);
        link->setPollInterval(1);
        link->Connected();
    }

    sim::Memory &memory() { return instrument->memory(); }
    // The instrument refuses every request of the head.
    void refuse(const char *head) {
        sim.setCommand(head, [](const sim::HostFrame &) { return sim::Reply::shortAnswer(sim::NAK); });
    }
    // A record read from the instrument, nothing marked changed.
    void readRecord() {
        ASSERT_TRUE(link->GetInstrument(&record));
        sim.clearRecord();
    }
    static QStringList repeated(const QString &text, int times) {
        QStringList list;
        for (int i = 0; i < times; ++i)
            list << text;
        return list;
    }

    std::unique_ptr<sim::Instrument> instrument;
    clsInstrument record;
};

// Every change flag that a settings write sends.
bool AnyWritableFlag(const clsInstrument &r) {
    bool any = r.Change_UserID() || r.Change_StationID() || r.Change_SerialNo() || r.Change_DummySerial() ||
               r.Change_Interval() || r.Change_LogOverWrite() || r.Change_FlowAdjust() || r.Change_MeasType() ||
               r.Change_HCType() || r.Change_DispMode();
    for (int16_t i = 0; i < 7; ++i)
        any = any || r.Change_GasEnable(i) || r.Change_Warn(i) || r.Change_Alarm(i) || r.Change_AutoCal(i);
    return any;
}

const QStringList kReadTable = {"VP,R,", "VS,R,", "HA,R,", "XZ,R,", "XS,R,", "IN,R,", "HN,R,", "HC,R,",
                                "XP,R,", "XW,R,", "HF,R,", "UG,R,", "GJ,R,", "A1,R,", "A2,R,", "C1,R,",
                                "CA,R,", "CC,R,", "CD,R,", "CL,R,", "CF,R,", "CM,R,", "CV,R,", "CW,R,",
                                "CY,R,", "CX,R,", "LP,R,", "XI,R,"};

}  // namespace

TEST_F(Operations, GetInstrumentWalksTheReadTable) {
    memory().romNumber = 121;
    record.setUserID(QStringLiteral("OLD"));
    EXPECT_TRUE(link->GetInstrument(&record));
    EXPECT_EQ(sent(), kReadTable);
    EXPECT_EQ(link->Status(), uclHvif::StatusDone);
    EXPECT_EQ(link->Instrument(), &record);

    EXPECT_EQ(record.RomNumber(), 121);
    EXPECT_EQ(record.SUM(), "3A7F");
    EXPECT_EQ(record.AnalogValue(10), 0xB00);
    EXPECT_EQ(record.UserID(), "USER");
    EXPECT_EQ(record.StationID(), "STATION");
    EXPECT_EQ(record.SerialNo(), "SN0000000001");
    EXPECT_EQ(record.DummySerial(), "DUMMY000001");
    EXPECT_EQ(OleDateToIso(record.SysDate()).left(13), "2024-01-01 12");
    EXPECT_EQ(record.Intervals(), 60);
    EXPECT_EQ(record.MeasType(), 1);
    EXPECT_EQ(record.GasName(2), "O2");
    EXPECT_EQ(record.GasPoint(2), 1);
    EXPECT_EQ(record.GasUnit(0), "%LEL");
    EXPECT_FALSE(record.GasEnabled(1));
    EXPECT_EQ(record.Warning(2), 19.5f);
    EXPECT_EQ(record.Alarm(3), 50);
    EXPECT_EQ(record.Alarm(1), -101);
    EXPECT_EQ(record.CompensationCoefficient(true, "CO2"), "  1.0");
    EXPECT_EQ(record.CX(false), "  0.0");
    EXPECT_FALSE(AnyWritableFlag(record));
    EXPECT_EQ(record.FailLine(), "");
}

// Windows grey their link commands by the operation signal: one start and one end per
// operation, however it ends.
TEST_F(Operations, AnOperationSignalsItsStartAndEnd) {
    QList<bool> changes;
    QObject::connect(link.get(), &uclHvif::OperationRunningChanged, [&](bool running) { changes << running; });
    EXPECT_TRUE(link->GetInstrument(&record));
    EXPECT_EQ(changes, (QList<bool>{true, false}));

    changes.clear();
    refuse("XZ,R");
    EXPECT_FALSE(link->GetInstrument(&record));
    EXPECT_EQ(changes, (QList<bool>{true, false}));
}

// After the first reply refused beyond its retries nothing more is asked; the record keeps its
// cleared values from there on and the failure is noted.
TEST_F(Operations, ARefusedReplyStopsTheRead) {
    refuse("XZ,R");
    record.setStationID(QStringLiteral("OLD"));
    EXPECT_FALSE(link->GetInstrument(&record));
    EXPECT_EQ(sent(), QStringList({"VP,R,", "VS,R,", "HA,R,"}) + repeated("XZ,R,", 4));
    EXPECT_EQ(link->Status(), uclHvif::StatusFailed);
    EXPECT_EQ(record.RomNumber(), 120);
    EXPECT_EQ(record.StationID(), "*");
    EXPECT_EQ(record.GasName(0), "");
    EXPECT_EQ(record.FailLine(), "\r\nXZ,R, refused");
    EXPECT_TRUE(serialLog().contains("<<< GetInstrument stopped at XZ,R,: refused >>>"));
}

// A row whose minimum program number is not below the instrument's is skipped, without
// failing the read.
TEST_F(Operations, RowsAboveTheProgramNumberAreSkipped) {
    memory().romNumber = -1;
    EXPECT_TRUE(link->GetInstrument(&record));
    EXPECT_EQ(sent(), QStringList({"VP,R,"}));
    EXPECT_EQ(record.RomNumber(), -1);
    EXPECT_TRUE(link->GetCompensation(&record));
    EXPECT_EQ(sent(), QStringList({"VP,R,"}));
}

TEST_F(Operations, GetCompensationReadsOnlyTheCoefficients) {
    record.setUserID(QStringLiteral("KEEP"));
    memory().compensation["CD"] = {" 1.25", "-0.50"};
    EXPECT_TRUE(link->GetCompensation(&record));
    EXPECT_EQ(sent(), kReadTable.mid(15, 11));
    EXPECT_EQ(record.CD(true), " 1.25");
    EXPECT_EQ(record.CD(false), "-0.50");
    EXPECT_EQ(record.UserID(), "KEEP");
    EXPECT_TRUE(record.Change_UserID());
}

TEST_F(Operations, NoRecordSendsNothing) {
    link->setInstrument(&record);
    EXPECT_FALSE(link->GetInstrument(nullptr));
    EXPECT_FALSE(link->SetInstrument(nullptr));
    EXPECT_FALSE(link->SetUG(nullptr, 1));
    EXPECT_FALSE(link->SetInitValue(nullptr));
    EXPECT_EQ(link->Instrument(), &record);
    EXPECT_TRUE(sent().isEmpty());
}

// Every group is written in its fixed order, each only when flagged, and its flags cleared.
TEST_F(Operations, SetInstrumentWritesTheFlaggedGroupsInOrder) {
    readRecord();
    record.setUserID(QStringLiteral("AB"));
    record.setStationID(QStringLiteral("ST"));
    record.setSerialNo(QStringLiteral("SN-2"));
    record.setDummySerial(QStringLiteral("D"));
    record.setGasEnabled(1, false);
    record.setLogOverWrite(1);
    record.setAlarm(0, 60);
    record.setWarning(0, 0);
    record.setWarning(3, 20);
    record.setAutoCalib(2, 20.9f);
    record.setIntervals(600);
    record.setMeasType(2);
    record.setHCType(1);
    record.setDispMode(1);

    EXPECT_TRUE(link->SetInstrument(&record));
    const QString warnings = "    0,00000, 19.5,   20,  5.0,00000,00000";
    EXPECT_EQ(sent(), QStringList({
                          "XZ,W,AB        ",
                          "XS,W,ST        ",
                          "IN,W,SN-2        ",
                          "HN,W,D           ",
                          "GJ,W,1011100,CH4   100    1%LEL,******************,O2   25.0  0.1vol%,"
                          "CO    500    1ppm ,H2S  30.0  0.1ppm ,******************,******************",
                          "XW,W,1",
                          "A1,W,    0,00000,  0.0,    0,  0.0,00000,00000",
                          "A2,W,   60,00000, 18.0,   50, 10.0,00000,00000",
                          "A1,W," + warnings,
                          "SA,W,00000,00000, 20.9,00000,00000,00000,00000",  // span values are not read
                          "XP,W,0258",
                          "UG,W,2",
                          "LP,W,1",
                          "XI,W,1",
                      }));
    EXPECT_FALSE(AnyWritableFlag(record));
    EXPECT_EQ(memory().userId, "AB        ");
    EXPECT_EQ(memory().interval, 600);
    EXPECT_TRUE(serialLog().contains("---Instrument Upload Finished---"));
}

// The gas-definition frame, byte for byte as the instrument's side builds it.
TEST_F(Operations, GasDefinitionFrame) {
    readRecord();
    for (int16_t i = 1; i < 7; ++i)
        record.setGasEnabled(i, false);
    EXPECT_TRUE(link->SetInstrument(&record));
    const QByteArray text = "GJ,W,1000000,CH4   100    1%LEL," + QByteArray(18, '*') + ',' + QByteArray(18, '*') + ',' +
                            QByteArray(18, '*') + ',' + QByteArray(18, '*') + ',' + QByteArray(18, '*') + ',' +
                            QByteArray(18, '*');
    EXPECT_EQ(text.size() - 5, 140);
    EXPECT_EQ(sim.hostFrames(), QList<QByteArray>({sim::buildFrame(text)}));
}

// Only what is flagged goes out; a refused write stops the upload and keeps the flags of every
// group not accepted.
TEST_F(Operations, SetInstrumentStopsAtTheFirstRefusal) {
    readRecord();
    record.setIntervals(60);  // unchanged: not flagged
    EXPECT_FALSE(link->SetInstrument(&record));  // nothing to send
    EXPECT_TRUE(sent().isEmpty());

    refuse("XS,W");
    record.setUserID(QStringLiteral("AB"));
    record.setStationID(QStringLiteral("ST"));
    record.setIntervals(30);
    EXPECT_FALSE(link->SetInstrument(&record));
    EXPECT_EQ(sent(), QStringList({"XZ,W,AB        "}) + repeated("XS,W,ST        ", 4));
    EXPECT_FALSE(record.Change_UserID());
    EXPECT_TRUE(record.Change_StationID());
    EXPECT_TRUE(record.Change_Interval());
    EXPECT_TRUE(serialLog().contains("---Instrument Upload Failed---"));
}

// Warnings that are set go to 0 before the alarms are written; when every warning is 0 or unset
// that pre-write is the last warning write.
TEST_F(Operations, WarningPreWrite) {
    readRecord();
    record.setAlarm(2, 18);
    record.setWarning(2, 19.5f);
    record.setWarning(0, 0);
    EXPECT_TRUE(link->SetInstrument(&record));
    EXPECT_EQ(sent(), QStringList({"A1,W,    0,00000,  0.0,    0,  0.0,00000,00000",
                                   "A2,W,   50,00000, 18.0,   50, 10.0,00000,00000",
                                   "A1,W,    0,00000, 19.5,   25,  5.0,00000,00000"}));
    EXPECT_FALSE(AnyWritableFlag(record));

    sim.clearRecord();
    for (int16_t i = 0; i < 7; ++i)
        record.setWarning(i, i % 2 ? -101 : 0);
    record.setAlarm(0, 40);
    EXPECT_TRUE(link->SetInstrument(&record));
    EXPECT_EQ(sent(), QStringList({"A1,W,    0,00000,  0.0,00000,  0.0,00000,    0",
                                   "A2,W,   40,00000, 18.0,   50, 10.0,00000,00000"}));
    EXPECT_FALSE(AnyWritableFlag(record));
}

// A value that would lose digits in its five characters is never cut: the write is refused and
// nothing is sent for it or after it.
TEST_F(Operations, ValuesThatDoNotFitAreNotSent) {
    readRecord();
    record.setStationID(QStringLiteral("ST"));
    record.setAlarm(2, 123.45f);  // "123.5" fits with one decimal
    record.setAlarm(0, 123456);
    record.setIntervals(30);
    EXPECT_FALSE(link->SetInstrument(&record));
    EXPECT_EQ(sent(), QStringList({"XS,W,ST        "}));
    EXPECT_TRUE(record.Change_Alarm(0));
    EXPECT_TRUE(record.Change_Interval());
    EXPECT_TRUE(serialLog().contains("<<< A2,W, not sent: channel 0 value 123456 does not fit in five characters >>>"));

    sim.clearRecord();
    record.setAlarm(0, 50);
    record.setMeasType(12);
    EXPECT_FALSE(link->SetInstrument(&record));
    EXPECT_FALSE(sent().contains("UG,W,1"));
    EXPECT_FALSE(sent().contains("UG,W,12"));
    EXPECT_TRUE(serialLog().contains("<<< UG,W, not sent: 12 is not a single digit >>>"));
}

// A text goes on the line one byte a character: a Latin-1 unit as its own byte under a matching
// checksum; a gas name, an identity or a frame with any other character is never sent (never as
// "?"), but refused, logged and reported.
TEST_F(Operations, TextsThatCannotGoOnTheLineAreRefused) {
    readRecord();
    record.setGasUnit(0, QString::fromUtf8("\u00B5g"));
    record.setChange_GasEnable(0, true);
    EXPECT_TRUE(link->SetInstrument(&record));
    ASSERT_EQ(sim.hostFrames().size(), 1);
    EXPECT_TRUE(sim::HostFrame::parse(sim.hostFrames().front()).checksumOk);
    EXPECT_TRUE(sim.hostFrames().front().contains("\xB5g  "));

    sim.clearRecord();
    record.setGasName(2, QString::fromUtf8("CO\u2082"));
    record.setChange_GasEnable(2, true);
    EXPECT_FALSE(link->SetInstrument(&record));
    EXPECT_TRUE(record.Change_GasEnable(2));
    EXPECT_TRUE(serialLog().contains(
        "<<< GJ,W, not sent: channel 2 gas name or unit holds a character that cannot go on the line >>>"));

    record.setGasName(2, QStringLiteral("CO2"));
    record.setUserID(QString::fromUtf8("\u4E00"));
    EXPECT_FALSE(link->SetInstrument(&record));
    EXPECT_TRUE(record.Change_UserID());
    EXPECT_TRUE(serialLog().contains(QRegularExpression(QString::fromUtf8("<<< XZ,W,\u4E00 +not sent: it holds a character"))));

    EXPECT_THROW(link->DataSend(uclHvif::BuildFrame(QString::fromUtf8("XZ,W,\u4E00"), QChar(uclHvif::EOT)), true),
                 VbError);
    EXPECT_TRUE(serialLog().contains("<<< Frame not sent: "));
    testsupport::PtyPeer::waitFor([] { return false; }, 100);
    EXPECT_TRUE(sim.hostFrames().isEmpty());
}

// Numbers go on the wire with "." whatever the user's decimal separator. The check runs in a
// child process whose system locale is German.
TEST_F(Operations, WireNumbersUseAPointInAnyLocale) {
    if (!testsupport::RunsInLocale("de_DE.UTF-8"))
        return;
    if (DisplayNumber(19.5, 1) != "19,5")
        GTEST_SKIP() << "the system locale did not take the German decimal comma";
    readRecord();
    record.setWarning(2, 19.5f);
    EXPECT_TRUE(link->SetInstrument(&record));
    EXPECT_EQ(sent(), QStringList({"A1,W,   10,00000, 19.5,   25,  5.0,00000,00000"}));
}

TEST_F(Operations, SingleSettingWrites) {
    readRecord();
    EXPECT_TRUE(link->SetUG(&record, 3));
    EXPECT_EQ(record.MeasType(), 3);
    EXPECT_FALSE(record.Change_MeasType());
    EXPECT_EQ(memory().measType, 3);

    refuse("LP,W");
    EXPECT_FALSE(link->SetLP(&record, 1));
    EXPECT_EQ(record.HCType(), 1);
    EXPECT_TRUE(record.Change_HCType());

    sim.clearRecord();
    EXPECT_FALSE(link->SetXI(&record, 10));
    EXPECT_FALSE(link->SetXI(&record, -1));
    EXPECT_EQ(record.DispMode(), 0);
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_TRUE(serialLog().contains("<<< XI,W, not sent: 10 is not a single digit >>>"));

    EXPECT_TRUE(link->SetC1(&record, " 1.1", " 1.2", " 2.1", " 2.2", " 3.1", " 3.2"));
    EXPECT_EQ(sent().last(), "C1,W, 1.1, 1.2, 2.1, 2.2, 3.1, 3.2");
    EXPECT_EQ(record.CompensationCoefficient(false, "VOL"), " 2.1");
}

TEST_F(Operations, ExecCompensation) {
    readRecord();
    memory().compensation["C1"] = {"9", "8", "7", "6", "5", "4"};
    EXPECT_TRUE(link->ExecCompensation(QStringLiteral("CG")));
    EXPECT_TRUE(link->ExecCompensation(QStringLiteral("C1"), QStringLiteral("R")));
    EXPECT_EQ(sent(), QStringList({"CG,E,", "C1,R,"}));
    EXPECT_EQ(record.CompensationCoefficient(true, "CO2"), "4");
    refuse("CG,E");
    EXPECT_FALSE(link->ExecCompensation(QStringLiteral("CG")));
    EXPECT_TRUE(serialLog().contains(QRegularExpression("\\d\\d:\\d\\d:\\d\\d CG Fail .+\r\n")));
}

// Zero and span calibration: the start, busy polls, then the result per channel. A cancel left
// over from an earlier download does not fail them.
TEST_F(Operations, CalibrationWithBusyPolls) {
    memory().busyPolls = 2;
    memory().zeroResult = "0000100";
    link->setCancel(true);
    EXPECT_TRUE(link->ZeroCal(QStringLiteral("1111111")));
    EXPECT_EQ(sent(), QStringList({"SZ,E,1111111"}) + repeated("SZ,C,", 3));
    EXPECT_TRUE(link->ZeroStatus(0));
    EXPECT_FALSE(link->ZeroStatus(4));

    sim.clearRecord();
    memory().spanResult = "0100000";
    const QString span = "1010000,   50,00000,  1.5,00000,00000,00000,00000";
    EXPECT_TRUE(link->SpanCal(span));
    EXPECT_EQ(sent(), QStringList({"S2,E," + span}) + repeated("S2,C,", 3));
    EXPECT_TRUE(link->SpanStatus(0));
    EXPECT_FALSE(link->SpanStatus(1));
}

TEST_F(Operations, CalibrationFailures) {
    refuse("SZ,E");
    EXPECT_FALSE(link->ZeroCal(QStringLiteral("1111111")));
    EXPECT_EQ(sent(), repeated("SZ,E,1111111", 4));
    EXPECT_TRUE(serialLog().contains("---Calibration Upload Failed---. Date = "));

    // Polls are bounded in time: they go on until the limit, however many a loaded machine fits in it.
    sim.clearRecord();
    memory().busyPolls = 1000000;
    link->setPollLimit(50);
    QElapsedTimer polling;
    polling.start();
    EXPECT_FALSE(link->SpanCal(QStringLiteral("1000000")));
    EXPECT_GE(polling.elapsed(), 50);
    EXPECT_GE(sent().count("S2,C,"), 1);
    EXPECT_TRUE(serialLog().contains("<<< S2,C, no result within 0.05 s >>>"));

    // Cancel ends them.
    link->setPollLimit(60000);
    link->setPollInterval(20);
    QObject::connect(&sim, &sim::Simulator::frameReceived, link.get(), [this](const QByteArray &raw) {
        if (raw.contains("S2,C,"))
            link->setCancel(true);
    });
    EXPECT_FALSE(link->SpanCal(QStringLiteral("1000000")));
    EXPECT_TRUE(link->Cancel());
}

TEST_F(Operations, SetDateTime) {
    EXPECT_TRUE(link->SetDateTime(DateSerial(2007, 3, 2) + TimeSerial(14, 5, 9)));
    EXPECT_EQ(sent(), QStringList({"HC,W,070302140509"}));
    EXPECT_EQ(memory().clock, QDateTime(QDate(2007, 3, 2), QTime(14, 5, 9)));
}

TEST_F(Operations, BodyDataClear) {
    memory().busyPolls = 2;
    memory().intervalTrends = {"line"};
    EXPECT_TRUE(link->BodyDataClear());
    EXPECT_EQ(sent(), QStringList({"XC,E,"}) + repeated("XC,C,", 3));
    EXPECT_TRUE(memory().intervalTrends.isEmpty());
    QString log = serialLog();
    EXPECT_LT(log.indexOf("--- Data Remove Start Sequence---"), log.indexOf("--- Data Remove Finished---."));

    sim.clearRecord();
    refuse("XC,E");
    EXPECT_FALSE(link->BodyDataClear());
    EXPECT_EQ(sent(), repeated("XC,E,", 4));
    log = serialLog();
    EXPECT_GT(log.indexOf("--- Data Remove Failed---."), log.lastIndexOf("--- Data Remove Start Sequence---"));
}

// The initial set-up runs its three steps whatever the first gave.
TEST_F(Operations, SetInitValueRunsAllThreeSteps) {
    readRecord();
    refuse("XZ,W");
    EXPECT_FALSE(link->SetInitValue(&record));
    const QStringList texts = sent();
    EXPECT_EQ(texts.first(), "XZ,W,USER      ");
    EXPECT_EQ(texts.count("XZ,W,USER      "), 4);
    EXPECT_TRUE(texts.filter(QRegularExpression("^HC,W,\\d{12}$")).size() == 1);
    EXPECT_EQ(texts.last(), "XC,C,");
    EXPECT_TRUE(record.Change_StationID());
}

TEST_F(Operations, PowerOffWithAnAnswer) {
    // The pause runs on fast ticks once the answer is in.
    QObject::connect(link.get(), &uclHvif::StsIdle, [this] {
        if (link->Status() == uclHvif::StatusDone)
            fastTicks();
    });
    EXPECT_TRUE(link->BodyPowerOff());
    EXPECT_EQ(sent(), QStringList({"RO,W,"}));
    EXPECT_FALSE(sim.poweredOn());
    EXPECT_TRUE(link->PortOpen());
    EXPECT_TRUE(LinkOpsTestAccess::linkDown(*link));
    EXPECT_EQ(link->Status(), uclHvif::StatusIdle);
    const QString log = serialLog();
    EXPECT_TRUE(log.contains("<<< RO,W, acknowledged >>>"));
    EXPECT_LT(log.indexOf("---Auto Power OFF Start Sequence---."), log.indexOf("---Auto Power OFF Finished---."));
    link->Connected();
    EXPECT_FALSE(LinkOpsTestAccess::linkDown(*link));
}

TEST_F(Operations, PowerOffWithoutAnAnswer) {
    fastTicks();
    sim.setPoweredOn(false);
    EXPECT_TRUE(link->BodyPowerOff());
    EXPECT_EQ(sent(), repeated("RO,W,", 4));
    EXPECT_TRUE(link->PortOpen());
    EXPECT_TRUE(LinkOpsTestAccess::linkDown(*link));
    EXPECT_EQ(link->Status(), uclHvif::StatusIdle);
    EXPECT_TRUE(serialLog().contains("<<< RO,W, not acknowledged >>>"));
    EXPECT_TRUE(serialLog().contains("---Auto Power OFF Finished---."));
}

// A port that will not open again still leaves the link reset.
TEST_F(Operations, PowerOffWhenThePortWillNotReopen) {
    fastTicks();
    qputenv("TQ35X_COM1", "/nonexistent/tty");
    EXPECT_TRUE(link->BodyPowerOff());
    EXPECT_FALSE(link->PortOpen());
    EXPECT_TRUE(LinkOpsTestAccess::linkDown(*link));
    EXPECT_EQ(link->Status(), uclHvif::StatusIdle);
    EXPECT_TRUE(serialLog().contains("<<< Port not opened: "));
    EXPECT_TRUE(serialLog().contains("---Auto Power OFF Finished---."));
}

// The windows read whether an operation runs; the pause of the power-off can be shortened.
TEST_F(Operations, OperationRunningWhileWaitingAndThePowerOffPauseIsSettable) {
    QVector<bool> runningWhileSending;
    QObject::connect(link.get(), &uclHvif::StsTransmit, [&] { runningWhileSending << link->OperationRunning(); });
    EXPECT_FALSE(link->OperationRunning());
    link->setPowerOffPause(300);
    EXPECT_EQ(link->PowerOffPause(), 300);
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_TRUE(link->BodyPowerOff());
    EXPECT_GE(elapsed.elapsed(), 200);  // three ticks of the 100 ms timer, the first one early
    EXPECT_LT(elapsed.elapsed(), 5000);  // not the default pause
    EXPECT_FALSE(runningWhileSending.isEmpty());
    EXPECT_TRUE(std::all_of(runningWhileSending.begin(), runningWhileSending.end(), [](bool b) { return b; }));
    EXPECT_FALSE(link->OperationRunning());
}

// Exactly the changes SetInstrument writes count: the decimals and the flow adjustment are
// flagged by their setters but never written by it.
TEST(SettingsToWrite, OnlyTheChangesSetInstrumentWrites) {
    const struct {
        const char *change;
        std::function<void(clsInstrument &)> apply;
        bool written;
    } cases[] = {
        {"nothing", [](clsInstrument &) {}, false},
        {"decimals", [](clsInstrument &r) { r.setGasPoint(1, 2); }, false},
        {"flow", [](clsInstrument &r) { r.setFlowAdjust(3); }, false},
        {"user", [](clsInstrument &r) { r.setUserID(QStringLiteral("U")); }, true},
        {"dummy serial", [](clsInstrument &r) { r.setDummySerial(QStringLiteral("D")); }, true},
        {"enable of channel 6", [](clsInstrument &r) { r.setGasEnabled(6, true); }, true},
        {"warning", [](clsInstrument &r) { r.setWarning(3, 5); }, true},
        {"alarm", [](clsInstrument &r) { r.setAlarm(0, 5); }, true},
        {"span", [](clsInstrument &r) { r.setAutoCalib(2, 5); }, true},
        {"overwrite", [](clsInstrument &r) { r.setLogOverWrite(1); }, true},
        {"interval", [](clsInstrument &r) { r.setIntervals(30); }, true},
        {"display", [](clsInstrument &r) { r.setDispMode(1); }, true},
    };
    for (const auto &c : cases) {
        clsInstrument record;
        record.ClearChangeFlags();
        c.apply(record);
        EXPECT_EQ(uclHvif::HasSettingsToWrite(record), c.written) << c.change;
    }
}
