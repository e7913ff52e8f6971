// The settings export file: its header and lines byte for byte, the file's creation per record
// suffix, suffixes that would leave the program folder, and the Get & Save command writing it
// after reading a simulated instrument.
#include "TransfersHost.h"

#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/VbError.h"
#include "instrument/clsInstrument.h"
#include "ui/main/SettingsExport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

using namespace transfers;

namespace {

// 44 fixed titles followed by four per gas for seven gases give 72 columns, which is the 71 commas
// checked in HeaderAndLineByteForByte.
QString ExpectedHeader() {
    QString header = QStringLiteral(
        "PC Date/Time,Instrument Date/Time,Serial No.,(Serial No.),Station ID,User ID,Interval Trend Time (Sec),"
        "Logger Over Write,Measurement Type,HC PATTERN,DISPLAY ELEMENTS,Program No,SUM,Flow Adjust,"
        "Coefficient(Zero/LEL),Coefficient(Zero/VOL),Coefficient(Zero/CO2),"
        "Coefficient(Span/LEL),Coefficient(Span/VOL),Coefficient(Span/CO2),"
        "CH4(HC)ZeroHigh(LEL/Square),CH4(HC)ZeroHigh(LEL/Temp),CH4(HC)ZeroHigh(VOL/Square),CH4(HC)ZeroHigh(VOL/Temp),"
        "CH4(HC)ZeroLow(LEL/Square),CH4(HC)ZeroLow(LEL/Temp),CH4(HC)ZeroLow(VOL/Square),CH4(HC)ZeroLow(VOL/Temp),"
        "CH4(HC)SpanHigh(LEL/Square),CH4(HC)SpanHigh(LEL/Temp),CH4(HC)SpanHigh(VOL/Square),CH4(HC)SpanHigh(VOL/Temp),"
        "CH4(HC)SpanLow(LEL/Square),CH4(HC)SpanLow(LEL/Temp),CH4(HC)SpanLow(VOL/Square),CH4(HC)SpanLow(VOL/Temp),"
        "CO2ZeroHigh(Square),CO2ZeroHigh(Temp),CO2ZeroLow(Square),CO2ZeroLow(Temp),"
        "CO2SpanHigh(Square),CO2SpanHigh(Temp),CO2SpanLow(Square),CO2SpanLow(Temp)");
    for (int n = 1; n <= 7; ++n)
        header += QStringLiteral(",Gas(Gas%1),Warning(Gas%1),Alarm(Gas%1),Auto Cal.(Gas%1)").arg(n);
    return header;
}

QString ReadAll(const QString &path) {
    QFile file(path);
    // An unreadable or missing file reads as an empty string, so a check against expected text
    // fails rather than throws.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class SettingsExport : public testing::Test {
protected:
    // Every test starts in English. TearDown clears the suffix and the language choice so that the
    // next test writes the plain file name.
    void SetUp() override { SelectMessageLanguage(MessageLanguage::English); }
    void TearDown() override {
        Settings().RecordSuffix.clear();
        SelectMessageLanguage(std::nullopt);
    }
};

}  // namespace

TEST_F(SettingsExport, HeaderAndLineByteForByte) {
    EXPECT_EQ(SettingsExportHeader(), ExpectedHeader());
    EXPECT_EQ(SettingsExportHeader().count(QLatin1Char(',')), 71);

    clsInstrument record;
    // The field is wrapped in quotes and its inner quotes are doubled, giving "A,""B""" in the
    // line.
    record.setSerialNo(QStringLiteral("A,\"B\""));  // a comma and quotes: the field is quoted
    record.setDummySerial(QStringLiteral("D-1"));
    record.setStationID(QStringLiteral("   "));  // blank: "*"
    record.setUserID(QStringLiteral("USER"));
    record.setIntervals(-60);
    // 0 writes OFF and 1 writes ON. Measurement type 4 has no name, 3 is TQ-353 and 2 is TQ-352;
    // HC type 0 is Auto and 1 is Manual; display mode 1 is 2 Elem and 0 is 4 Elem.
    record.setLogOverWrite(0);
    record.setMeasType(4);  // no type name: an empty field
    record.setHCType(0);
    record.setDispMode(1);
    record.setRomNumber(120);
    record.setSUM(QStringLiteral("3A7F"));
    record.setFlowAdjust(7);
    record.setCompensationCoefficient(false, QStringLiteral("LEL"), QStringLiteral(" 1.5"));
    record.setCompensationCoefficient(true, QStringLiteral("CO2"), QStringLiteral("-2.0"));
    record.setCA(false, false, QStringLiteral("ca-vt"));
    record.setCM(true, QStringLiteral("cm-s"));
    record.setCX(false, QStringLiteral("cx-t"));
    for (int16_t channel = 0; channel < 7; ++channel)
        record.setGasEnabled(channel, channel < 2);
    record.setGasName(0, QStringLiteral("CH4"));
    record.setGasPoint(0, 0);
    // Warning and alarm values follow the gas point. With point 0 they are whole numbers
    // right-aligned in five places ("   10"); with point 1 they have one decimal (" 25.0"). A -101
    // is written as 00000.
    record.setWarning(0, 10);
    record.setAlarm(0, 50);
    record.setAutoCalib(0, -101);
    record.setGasName(1, QStringLiteral("O2"));
    record.setGasPoint(1, 1);
    record.setWarning(1, 25);
    record.setAlarm(1, -101);
    record.setAutoCalib(1, 20.9f);
    // The instrument's clock is five minutes behind, so its time is 12:00 - 0:05 = 11:55.
    record.setSysDateOffset(TimeSerial(0, 5, 0));

    const OleDate now = DateSerial(2024, 5, 1) + TimeSerial(12, 0, 0);
    QString expected = QStringLiteral(
        "2024/05/01 12:00:00,2024/05/01 11:55:00,\"A,\"\"B\"\"\",D-1,*,USER,-60,OFF,,Auto,2 Elem,00120,3A7F,7,"
        " 1.5,,,,,-2.0,"
        ",,,ca-vt,,,,,,,,,,,cm-s,,"
        ",,,,,,,cx-t,"
        "CH4,   10,   50,00000,O2, 25.0,00000, 20.9");
    // Channels 3 to 7 are disabled, and each one fills its four columns with dashes.
    for (int n = 3; n <= 7; ++n)
        expected += QStringLiteral(",-----,-----,-----,-----");
    EXPECT_EQ(SettingsExportLine(record, now), expected);

    // A clock read just now: both times are the same; the other fixed values.
    record.setSysDateOffset(0);
    record.setLogOverWrite(1);
    record.setMeasType(3);
    record.setHCType(1);
    record.setDispMode(0);
    record.setRomNumber(123456);
    // The serial's quoted comma still splits here, so every field after it sits one index later.
    // Index 8 is therefore the overwrite field, not the measurement type.
    const QStringList fields = SettingsExportLine(record, now).split(QLatin1Char(','));
    EXPECT_EQ(fields.mid(1, 1), QStringList{QStringLiteral("2024/05/01 12:00:00")});
    // 123456 has more than five digits, so it is written as it stands without padding.
    EXPECT_EQ(fields.mid(8, 6), (QStringList{"ON", "TQ-353", "Manual", "4 Elem", "123456", "3A7F"}));

    // The program number has at least five digits, a minus sign before them.
    const std::pair<int32_t, const char *> programs[] = {
        {0, "00000"}, {7, "00007"}, {99999, "99999"}, {-5, "-00005"}, {-123456, "-123456"}};
    for (const auto &[number, text] : programs) {
        clsInstrument plain;
        plain.setRomNumber(number);
        // A plain record has no comma in its serial, so section 11 is the program number's column.
        EXPECT_EQ(SettingsExportLine(plain, now).section(QLatin1Char(','), 11, 11), QString::fromLatin1(text)) << number;
    }
}

// The Japanese table gives the titles of columns 1 to 7 and 45 to 72; it holds them in English.
TEST_F(SettingsExport, JapaneseHeaderTakesTheJapaneseTable) {
    SelectMessageLanguage(MessageLanguage::Japanese);
    EXPECT_EQ(SettingsExportHeader(), ExpectedHeader());
    deviceUpdateLog(clsInstrument());
    // The export file is written with the same header under Japanese.
    EXPECT_TRUE(ReadAll(ProgramFile(QStringLiteral("TQ-35X_Setting.csv"))).startsWith(ExpectedHeader() + "\r\n"));
}

// Dates and times take the user's separators: Finnish writes a point in both.
TEST_F(SettingsExport, DatesTakeTheUsersSeparators) {
    if (!testsupport::RunsInLocale("fi_FI.UTF-8"))
        return;
    // Setting the Finnish locale can succeed while the system locale still reports another name;
    // the test is skipped then rather than failed.
    if (QLocale::system().name() != QLatin1String("fi_FI"))
        GTEST_SKIP() << "the system locale did not take the Finnish settings";
    clsInstrument record;
    record.setSysDateOffset(TimeSerial(0, 5, 0));
    const OleDate now = DateSerial(2024, 5, 1) + TimeSerial(12, 0, 0);
    EXPECT_TRUE(SettingsExportLine(record, now).startsWith(QStringLiteral("2024.05.01 12.00.00,2024.05.01 11.55.00,")))
        << SettingsExportLine(record, now).toStdString();
}

TEST_F(SettingsExport, OneFilePerSuffixWithItsHeaderThenOneLinePerCall) {
    clsInstrument record;
    deviceUpdateLog(record);
    deviceUpdateLog(record);
    const QString plain = ReadAll(ProgramFile(QStringLiteral("TQ-35X_Setting.csv")));
    const QStringList lines = plain.split(QStringLiteral("\r\n"));
    // Two calls give one header, not two: the file exists after the first call, so the second call
    // only adds its line.
    ASSERT_EQ(lines.size(), 4);  // header, two lines, the end after the last CR LF
    EXPECT_EQ(lines[0], ExpectedHeader());
    EXPECT_EQ(lines[3], QString());
    // Every line break is CR LF; a bare LF anywhere fails the test.
    EXPECT_FALSE(plain.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));

    // The suffix goes between the base name and .csv, so a different suffix opens a new file with
    // its own header.
    Settings().RecordSuffix = QStringLiteral("_Werk Süd");
    deviceUpdateLog(record);
    const QByteArray suffixed = [] {
        QFile file(ProgramFile(QStringLiteral("TQ-35X_Setting_Werk Süd.csv")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // Header, one line, and the empty piece after the last CR LF.
    EXPECT_EQ(QString::fromUtf8(suffixed).split(QStringLiteral("\r\n")).size(), 3);
    EXPECT_EQ(ReadAll(ProgramFile(QStringLiteral("TQ-35X_Setting.csv"))), plain);  // the old file unchanged
}

TEST_F(SettingsExport, ASuffixNeverNamesAFileOutsideTheProgramFolder) {
    clsInstrument record;
    // Other tests running at the same time write beside the program folder too: look only for
    // what a refused suffix would have written there.
    const QStringList written = {QStringLiteral("x"), QStringLiteral("x.csv")};
    // Lists files in the folder above the program folder that are either named x or x.csv, or
    // start with the export's base name.
    const auto writtenBeside = [&] {
        QStringList found = QDir(ProgramFolder() + QStringLiteral("/..")).entryList(QDir::Files);
        found.removeIf([&](const QString &name) { return !written.contains(name) && !name.startsWith("TQ-35X_Setting"); });
        return found;
    };
    const QStringList before = writtenBeside();
    // Each of these suffixes holds a path separator or "..". Both building the path and exporting
    // must raise VbError.
    for (const QString suffix : {"/../x", "../x", "..", "a/b", "a\\b"}) {
        SCOPED_TRACE(suffix.toStdString());
        Settings().RecordSuffix = suffix;
        EXPECT_THROW(SettingsExportPath(suffix), VbError);
        EXPECT_THROW(deviceUpdateLog(record), VbError);
    }
    EXPECT_EQ(QDir(ProgramFolder()).entryList(QDir::Files).filter(QStringLiteral("csv")), QStringList{});
    EXPECT_EQ(writtenBeside(), before);
    // A dot on its own is accepted, and the suffix is appended with no separator.
    EXPECT_EQ(SettingsExportPath(QStringLiteral("a.b")), ProgramFile(QStringLiteral("TQ-35X_Settinga.b.csv")));
}

// Get & Save reads the instrument, releases every command and records the settings it read.
TEST_F(TransfersTest, GetAndSaveRecordsTheSettingsItRead) {
    ServiceMode = true;
    connectInstrument(QStringLiteral(R"(user "U1"
station "ST 9"
serial SN0042
dummy DS-7
program 120
sum 3A7F
interval 60
overwrite 1
meastype 2
flow -3
clock 2024-05-01 12:00:00
gas 0 CH4 100 1 %LEL
gas 1 O2 25.0 0.1 vol%
gas 2 off
gas 3 off
gas 4 off
warning 0 10
alarm 0 50
warning 1 19.5
alarm 1 18.0
)"));
    // Enabling button 10 first makes it clickable; index 10 is the Get & Save command.
    button(10)->setEnabled(true);
    transfers->cmdDown_Click(10);

    const QString file = ReadAll(ProgramFile(QStringLiteral("TQ-35X_Setting.csv")));
    const QStringList lines = file.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], ExpectedHeader());
    // The computer's time can be anything. The instrument's time is the simulated clock, with the
    // seconds left open because the clock may have moved on during the read.
    const QRegularExpression stamp(
        QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d,2024/05/01 12:00:\\d\\d,"));
    EXPECT_TRUE(stamp.match(lines[1]).hasMatch()) << lines[1].toStdString();
    QString rest = lines[1];
    rest.remove(stamp);
    const QStringList fields = rest.split(QLatin1Char(','));
    // Removing the two times and their commas leaves the other 70 of the 72 columns.
    ASSERT_EQ(fields.size(), 70);
    EXPECT_EQ(fields.mid(0, 12), (QStringList{"SN0042", "DS-7", "ST 9", "U1", "60", "ON", "TQ-352", "Auto", "4 Elem",
                                              "00120", "3A7F", "-3"}));
    // 12 fixed fields plus 30 coefficient and calibration fields put gas 1 at index 42. O2's
    // warning and alarm are written with one decimal.
    EXPECT_EQ(fields.mid(42, 8), (QStringList{"CH4", "   10", "   50", "00000", "O2", " 19.5", " 18.0", "00000"}));
    // Gases 3 to 7 are off: 5 × 4 = 20 dashed fields.
    EXPECT_EQ(fields.mid(50), QStringList(20, QStringLiteral("-----")));
    for (QPushButton *b : controls.cmdDown)
        EXPECT_TRUE(b->isEnabled());
    EXPECT_FALSE(upload->IsLoaded());

    // Each further Get & Save adds one line.
    transfers->cmdDown_Click(10);
    // The header plus two lines end in three CR LF.
    EXPECT_EQ(ReadAll(ProgramFile(QStringLiteral("TQ-35X_Setting.csv"))).count(QStringLiteral("\r\n")), 3);
}

TEST_F(TransfersTest, GetAndSaveWithAnUnusableSuffixReportsItAfterReadingTheInstrument) {
    ServiceMode = true;
    connectInstrument(QStringLiteral("user U1\nserial SN1\n"));
    Settings().RecordSuffix = QStringLiteral("/../escape");
    // The message box that reports the refused suffix is answered with OK.
    dialogs.answer(MsgResult::OK);

    transfers->cmdDown_Click(10);

    Settings().RecordSuffix.clear();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages().front().icon, MsgIcon::Exclamation);
    EXPECT_TRUE(dialogs.messages().front().text.contains(QStringLiteral("/../escape")));
    // The instrument is still read and the connection is kept. Only the writing of the line is
    // refused, so nothing is written in the folder or beside it.
    EXPECT_TRUE(connected->CommFlags());
    for (QPushButton *b : controls.cmdDown)
        EXPECT_TRUE(b->isEnabled());
    EXPECT_FALSE(upload->IsLoaded());
    EXPECT_EQ(QDir(ProgramFolder()).entryList({QStringLiteral("*.csv")}, QDir::Files), QStringList{});
    EXPECT_FALSE(QFile::exists(ProgramFolder() + QStringLiteral("/../escape.csv")));
}

TEST_F(TransfersTest, GetAndSaveWhoseDownloadFailsWritesNoLine) {
    ServiceMode = true;
    connectInstrument(QStringLiteral("user U1\nserial SN1\n"));
    // The simulator answers every request with a NAK until clearFaults, so the download fails.
    sim.setFault(sim::Fault::Nak, -1);
    // A snapshot of the enabled buttons, so the test can check that a failed Get & Save restores
    // the same states.
    const std::vector<bool> before = enabledStates();

    transfers->cmdDown_Click(10);

    sim.clearFaults();
    EXPECT_FALSE(QFile::exists(ProgramFile(QStringLiteral("TQ-35X_Setting.csv"))));
    EXPECT_EQ(enabledStates(), before);
    const std::vector<PaneLine> lines = paneLines();
    ASSERT_GE(lines.size(), 2u);
    // The failure appears in red as the second-last pane line, holding message 5416 without its
    // last two characters.
    EXPECT_EQ(lines[lines.size() - 2], (PaneLine{LoadMessage(5416).chopped(2), kRed}));
}
