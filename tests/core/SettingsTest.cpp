/*
 * Checks how the program's tab-separated settings file is written from, and read back into, the
 * global Settings() object and the FakeGasTable that DefaultGasTable points at. The fixture's
 * FillEverySetting gives every key a value, and WriteAndReadBack writes those values, clears
 * memory and reads them back, returning a copy of what was written for comparison. Other tests put
 * raw text into the file with WriteSettingsText, call ReadSettingsFile and inspect the settings or
 * the returned notes. They cover fallbacks, clamping, quoting, code pages, the stored password
 * forms, and what a failed write leaves on disk.
 */
#include "core/Messages.h"
#include "core/Settings.h"
#include "core/VbError.h"
#include "core/FakeGasTable.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty array, so callers compare bytes without a separate
// check for a missing file.
QByteArray ReadBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole settings file with the text as UTF-8. A failed open makes the ASSERT end only
// this helper and mark the test failed; the calling test keeps running.
void WriteSettingsText(const QString &text) {
    QFile file(SettingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// The file's lines, CR LF ends removed.
QStringList SettingsLines() { return QString::fromUtf8(ReadBytes(SettingsFilePath())).split(QStringLiteral("\r\n")); }

// Returns the first line whose key is followed directly by a tab, so "Delay" never matches a
// longer key that starts with it. Matching is case-sensitive. No such line gives an empty string,
// which differs from a key written with an empty value, such as "TQ-35X\t".
QString LineOf(const QString &key) {
    for (const QString &line : SettingsLines())
        if (line.startsWith(key + u'\t'))
            return line;
    return QString();
}

// The older stored form of a password: each character's code plus its position, as two
// characters of base 'A' (low nibble, then the rest), applied twice.
QString EncodeOld(const QString &text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Adding the position makes repeated letters encode differently. For example 'T' (84) at
        // position 0 gives 84 % 16 = 4 and 84 / 16 = 5, so the characters are 'E' then 'F'.
        const int v = text[i].unicode() + int(i);
        out += QChar(char16_t(u'A' + v % 16));
        out += QChar(char16_t(u'A' + v / 16));
    }
    return out;
}

// A fixed hashed form, so the golden file does not depend on a random salt.
const QString kStoredTasgo = [] {
    StoredPassword password;
    password.set(QStringLiteral("Tasgo"));
    return password.storedForm();
}();

class SettingsFile : public testing::Test {
protected:
    // Writes the settings, then reads them into fresh ones: what was written comes back.
    struct Written {
        // Copied after the write and before memory is reset, so it holds what was sent to the
        // file.
        ProgramSettings settings;
        FakeGasTable table;
    };
    // The order matters: write first, copy, then clear both the settings and the table. That way
    // every value that matches afterwards can only have come from the file. WriteSettingsFile
    // stores one more than the in-memory ExecuteCount and leaves memory as it was, which is why
    // the read-back count is the written one plus 1.
    Written WriteAndReadBack() {
        WriteSettingsFile();
        Written written{Settings(), fresh.table};
        // Assigning a new ProgramSettings also replaces DefaultGasTable, so the next lines point
        // it at the cleared table before reading.
        Settings() = ProgramSettings();
        fresh.table = FakeGasTable();
        Settings().DefaultGasTable = &fresh.table;
        ReadSettingsFile();
        return written;
    }
    // A value for every key, none of them a start value or a fallback.
    void FillEverySetting() {
        ProgramSettings &s = Settings();
        s.ExecuteCount = 41;
        s.SerialLogEnabled = true;
        s.RecordSuffix = "_A1";
        s.IrCommNumber = 4;
        s.CommSettings = "19200,E,8,1";
        s.LinkTimeout = 7;
        s.LinkRetry = 5;
        s.LinkDelay = 0.05f;
        s.AutoCalibrationEnabled = true;
        s.AutoLoadEnabled = false;
        s.AutoRemoveEnabled = true;
        s.UiFont.setFamily("Arial");
        s.UiFont.setPointSizeF(9.75);
        s.UiFont.setBold(true);
        s.UiFont.setItalic(false);
        s.UiFont.setUnderline(true);
        s.GraphScaleColor = 255;
        s.GraphBackColor = 15790320;
        s.GraphCursorColor = 65280;
        s.CalibrationRange = {50, 71, 151, 99};
        fresh.table.intervals = 600;
        fresh.table.logOverWrite = 0;
        for (int16_t i = 0; i < 7; ++i) {
            FakeGasTable::Channel &c = fresh.table.channels[i];
            // The values depend on i so each channel differs from the others; channel 3 gets an
            // empty unit. For i = 2 the aggregate takes "G2", "u2", true, 2, 12.5, 52, 0.3, 300
            // and 25.25.
            c = {QStringLiteral("G%1").arg(i), i == 3 ? QString() : QStringLiteral("u%1").arg(i), i % 2 == 0,
                 int16_t(i % 3), 10.5f + i, 50.0f + i, 0.1f * float(i + 1), 100.0f * float(i + 1), 25.25f};
            // Only channel 1 is locked and only channel 6 gets -101, so a field read into the
            // wrong channel shows up as a mismatch.
            s.GasLocked[i] = i == 1;
            s.FactoryAutoCal[i] = i == 6 ? -101 : 12.5f;
            s.GasGraphColor[i] = 1000 * i;
        }
        s.ConversionTable = {{"CH4", 0.05f}, {"HC", 0.02f}};
        // Fills a sparse pattern, for example [0][0], [0][5], [1][4] and [6][4], so both filled
        // and empty entries are checked. Only the entries with no == 0, [0][0] and [5][0], are
        // locked.
        for (int gas = 0; gas < 7; ++gas)
            for (int no = 0; no < 8; ++no)
                if ((gas + no) % 5 == 0)
                    s.GasChangeTable[gas][no] = {true, QStringLiteral("A%1%2").arg(gas).arg(no), no == 0, "ppm",
                                                 1000, 0.5f, 1, 10, 30.5f, 25};
        s.CalUnitOnWait = 46;
        s.CalSpanOnWait = 91;
        s.CalSpanOffWait = 44;
        s.DataSelect = {true, false, true};
        s.MainWindowState = 2;
        s.MainWindowWidth = 11640;
        s.MainWindowHeight = 8250;
        s.PrintLineWidths = {1.5f, 2};
        s.CompletelyView = true;
        s.TrendSearchBefore = -20;
        s.TrendSearchAfter = 30;
        // Uses the fixed hash rather than set(), so the password line matches the text the golden
        // test replaces.
        s.DeletePassword.setStoredForm(kStoredTasgo);
        s.LimitDays = 14;
    }

    // Holds the gas table that FillEverySetting fills and WriteAndReadBack clears and refills.
    FreshSettings fresh;
};

}  // namespace

TEST_F(SettingsFile, WritesBannerCommentsAndEveryItemInOrder) {
    FillEverySetting();
    WriteSettingsFile();
    QString text = QString::fromUtf8(ReadBytes(SettingsFilePath()));
    // The update time is the present one.
    static const QRegularExpression updateLine(QStringLiteral(";      Last update = [^\r\n]+\r\n"));
    // Asserted first, so a missing banner line fails here and is not hidden inside a whole-file
    // mismatch.
    ASSERT_TRUE(text.contains(updateLine));
    text.replace(updateLine, QStringLiteral(";      Last update = (now)\r\n"));
    text.replace(kStoredTasgo, QStringLiteral("(stored password)"));
    // Compared as std::string so that a failure prints both texts in full.
    EXPECT_EQ(text.toUtf8().toStdString(), ReadBytes(testsupport::dataFile("settings-golden.ini")).toStdString());
}

TEST_F(SettingsFile, EveryKeySurvivesAWriteAndARead) {
    FillEverySetting();
    const auto [written, writtenTable] = WriteAndReadBack();

    const ProgramSettings &s = Settings();
    // Each write counts one more run: 41 in memory is written as 42.
    EXPECT_EQ(s.ExecuteCount, written.ExecuteCount + 1);
    EXPECT_EQ(s.SerialLogEnabled, written.SerialLogEnabled);
    EXPECT_EQ(s.RecordSuffix, written.RecordSuffix);
    EXPECT_EQ(s.IrCommNumber, written.IrCommNumber);
    EXPECT_EQ(s.CommSettings, written.CommSettings);
    EXPECT_EQ(s.LinkTimeout, written.LinkTimeout);
    EXPECT_EQ(s.LinkRetry, written.LinkRetry);
    EXPECT_EQ(s.LinkDelay, written.LinkDelay);
    EXPECT_EQ(s.AutoCalibrationEnabled, written.AutoCalibrationEnabled);
    EXPECT_EQ(s.AutoLoadEnabled, written.AutoLoadEnabled);
    EXPECT_EQ(s.AutoRemoveEnabled, written.AutoRemoveEnabled);
    EXPECT_EQ(s.UiFont.family(), written.UiFont.family());
    EXPECT_EQ(s.UiFont.pointSizeF(), written.UiFont.pointSizeF());
    EXPECT_EQ(s.UiFont.bold(), written.UiFont.bold());
    EXPECT_EQ(s.UiFont.italic(), written.UiFont.italic());
    EXPECT_EQ(s.UiFont.underline(), written.UiFont.underline());
    EXPECT_EQ(s.GraphScaleColor, written.GraphScaleColor);
    EXPECT_EQ(s.GraphBackColor, written.GraphBackColor);
    EXPECT_EQ(s.GraphCursorColor, written.GraphCursorColor);
    EXPECT_EQ(s.CalibrationRange, written.CalibrationRange);
    EXPECT_EQ(fresh.table.intervals, writtenTable.intervals);
    EXPECT_EQ(fresh.table.logOverWrite, writtenTable.logOverWrite);
    for (int i = 0; i < 7; ++i) {
        const FakeGasTable::Channel &a = fresh.table.channels[i], &b = writtenTable.channels[i];
        EXPECT_EQ(a.name, b.name) << i;
        EXPECT_EQ(a.unit, b.unit) << i;
        EXPECT_EQ(a.enabled, b.enabled) << i;
        EXPECT_EQ(a.point, b.point) << i;
        EXPECT_EQ(a.warning, b.warning) << i;
        EXPECT_EQ(a.alarm, b.alarm) << i;
        EXPECT_EQ(a.desit, b.desit) << i;
        EXPECT_EQ(a.fullScale, b.fullScale) << i;
        EXPECT_EQ(a.autoCalib, b.autoCalib) << i;
    }
    EXPECT_EQ(s.GasLocked, written.GasLocked);
    EXPECT_EQ(s.FactoryAutoCal, written.FactoryAutoCal);
    EXPECT_EQ(s.GasGraphColor, written.GasGraphColor);
    ASSERT_EQ(s.ConversionTable.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(s.ConversionTable[i].GasName, written.ConversionTable[i].GasName);
        EXPECT_EQ(s.ConversionTable[i].Factor, written.ConversionTable[i].Factor);
    }
    for (int gas = 0; gas < 7; ++gas)
        for (int no = 0; no < 8; ++no) {
            const GasChangeEntry &a = s.GasChangeTable[gas][no], &b = written.GasChangeTable[gas][no];
            EXPECT_TRUE(a.Enabled == b.Enabled && a.Name == b.Name && a.Locked == b.Locked && a.Unit == b.Unit &&
                        a.FullScale == b.FullScale && a.Desit == b.Desit && a.Points == b.Points &&
                        a.Warning == b.Warning && a.Alarm == b.Alarm && a.AutoCal == b.AutoCal)
                << gas << " " << no;
        }
    EXPECT_EQ(s.CalUnitOnWait, written.CalUnitOnWait);
    EXPECT_EQ(s.CalSpanOnWait, written.CalSpanOnWait);
    EXPECT_EQ(s.CalSpanOffWait, written.CalSpanOffWait);
    EXPECT_EQ(s.DataSelect, written.DataSelect);
    EXPECT_EQ(s.MainWindowState, written.MainWindowState);
    EXPECT_EQ(s.MainWindowWidth, written.MainWindowWidth);
    EXPECT_EQ(s.MainWindowHeight, written.MainWindowHeight);
    EXPECT_EQ(s.PrintLineWidths, written.PrintLineWidths);
    EXPECT_EQ(s.CompletelyView, written.CompletelyView);
    EXPECT_EQ(s.TrendSearchBefore, written.TrendSearchBefore);
    EXPECT_EQ(s.TrendSearchAfter, written.TrendSearchAfter);
    // The file holds a hash, so only matching can be checked. The lower-case entry shows that the
    // case of the letters is ignored.
    EXPECT_TRUE(s.DeletePassword.matches("tasgo"));
    EXPECT_EQ(s.LimitDays, written.LimitDays);
    // What "Conv Param" sets besides the table.
    EXPECT_FALSE(s.ShowConverted);
    EXPECT_EQ(s.ConvertedUnits[0], "%LEL");
    EXPECT_EQ(s.ConvertedUnits[1], "VOL%");
}

// An apostrophe is the file's quote mark: a text holding one, wherever it stands, is written so
// that it reads back as it was, and the values after it on its line stay in their places.
TEST_F(SettingsFile, TextsWithApostrophesReadBackAsWritten) {
    // The five texts put the apostrophe at the start, in the middle, at the end, alone, and twice
    // in a row.
    for (const QString text : {"'start", "mid'dle", "end'", "'", "''"}) {
        SCOPED_TRACE(text.toStdString());
        // Refilled on every pass, because WriteAndReadBack cleared the previous pass's settings
        // and table.
        FillEverySetting();
        ProgramSettings &s = Settings();
        s.RecordSuffix = text;
        s.CommSettings = text;
        s.UiFont.setFamily(text);
        fresh.table.channels[0].name = text;
        fresh.table.channels[0].unit = text;
        s.ConversionTable = {{text, 0.5f}, {"HC", 0.02f}};
        s.GasChangeTable[0][0].Name = text;
        s.GasChangeTable[0][0].Unit = text;
        const auto [written, writtenTable] = WriteAndReadBack();

        EXPECT_EQ(s.RecordSuffix, text);
        EXPECT_EQ(s.CommSettings, text);
        EXPECT_EQ(s.UiFont.family(), text);
        // The size and bold flag come after the family on the "Font" line. They match only if the
        // apostrophe did not shift the tokens after it.
        EXPECT_EQ(s.UiFont.pointSizeF(), written.UiFont.pointSizeF());
        EXPECT_EQ(s.UiFont.bold(), written.UiFont.bold());
        EXPECT_EQ(fresh.table.channels[0].name, text);
        EXPECT_EQ(fresh.table.channels[0].unit, text);
        EXPECT_EQ(fresh.table.channels[0].enabled, writtenTable.channels[0].enabled);
        EXPECT_EQ(fresh.table.channels[0].warning, writtenTable.channels[0].warning);
        // The graph colour shares a line with the channel name and unit, so it shows whether later
        // tokens kept their places.
        EXPECT_EQ(s.GasGraphColor[0], written.GasGraphColor[0]);
        ASSERT_EQ(s.ConversionTable.size(), 2);
        EXPECT_EQ(s.ConversionTable[0].GasName, text);
        EXPECT_EQ(s.ConversionTable[0].Factor, 0.5f);
        EXPECT_EQ(s.ConversionTable[1].GasName, "HC");
        EXPECT_EQ(s.GasChangeTable[0][0].Name, text);
        EXPECT_EQ(s.GasChangeTable[0][0].Unit, text);
        EXPECT_EQ(s.GasChangeTable[0][0].AutoCal, written.GasChangeTable[0][0].AutoCal);
    }
}

TEST_F(SettingsFile, NoFileChangesNothingAndTheFirstWriteCountsOne) {
    Settings().LinkRetry = 9;
    // With no settings file, reading leaves every value in memory as it was.
    ReadSettingsFile();
    EXPECT_EQ(Settings().LinkRetry, 9);
    WriteSettingsFile();
    // The count in memory is 0, so the first write stores 1.
    EXPECT_EQ(LineOf("Execute Count"), "Execute Count\t1");
    EXPECT_EQ(LineOf("Timeout"), "Timeout\t3");  // 0 in memory
    EXPECT_EQ(LineOf("Retry"), "Retry\t9");
    EXPECT_EQ(LineOf("LIMITDAYS"), "");  // only written when it is set
    EXPECT_EQ(LineOf("TQ-35X"), "TQ-35X\t");  // no password yet

    // A file holding only the count: reading sets 1 and the next write stores 2.
    WriteSettingsText("Execute Count\t1\r\n");
    ReadSettingsFile();
    EXPECT_EQ(Settings().ExecuteCount, 1);
    WriteSettingsFile();
    EXPECT_EQ(LineOf("Execute Count"), "Execute Count\t2");
    // The password line is the last thing written and still ends in CR LF.
    EXPECT_TRUE(ReadBytes(SettingsFilePath()).endsWith("TQ-35X\t\r\n"));
}

TEST_F(SettingsFile, NonNumericValuesTakeTheKeysFallbacks) {
    ProgramSettings &s = Settings();
    s.ExecuteCount = 5;
    s.LinkRetry = 7;
    WriteSettingsText("Execute Count\tx\r\nIrCOMM Num\tx\r\nTimeout\tabc\r\nRetry\tx\r\nDelay\tx\r\n"
                      "Font\t'Arial'\tx\r\nGraph Color\tx\r\nCalib. Range\tx\t7.5\r\n"
                      "DefaultValue1\tx\r\nDefaultValue2\tx\r\nCalUnitOnWait\tx\r\nCalSpanOnWait\tx\r\n"
                      "CalSpanOffWait\tx\r\nSize Values\tx\r\nPrt Width\tx\t3\r\nTrend Search\tx\t8\r\n"
                      "LIMITDAYS\tx\r\nGas Inst\t2\t'N'\tTRUE\tTRUE\tx\t'U'\tx\tx\tx\tx\tx\tx\tx\r\n"
                      "ChgGas\t1\t2\t'N'\tTRUE\tFALSE\tx\t'U'\tx\tx\tx\tx\tx\r\n"
                      "COMM Settings\t9600,N,8,1\r\n");
    // Set after the file text is written but before it is read. The 0 expected below shows that a
    // non-number overwrites the value with its fallback instead of keeping the one in memory.
    s.LinkDelay = 3;
    s.GasGraphColor[1] = 9;
    ReadSettingsFile();
    EXPECT_EQ(s.ExecuteCount, 0);
    EXPECT_EQ(s.IrCommNumber, 1);
    EXPECT_EQ(s.LinkTimeout, 3);
    EXPECT_EQ(s.LinkRetry, 3);
    EXPECT_EQ(s.LinkDelay, 0);
    EXPECT_EQ(s.UiFont.pointSizeF(), 9);
    // Values missing at the end of a line read as empty, so they take their fallbacks too.
    EXPECT_EQ(s.GraphScaleColor, 1);
    EXPECT_EQ(s.GraphBackColor, 15790320);
    EXPECT_EQ(s.GraphCursorColor, 16728128);
    // "x" takes 0, and 7.5 reads as 8 because halves round to the even whole number.
    EXPECT_EQ(s.CalibrationRange, (std::array<float, 8>{0, 8, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(fresh.table.intervals, 5);
    EXPECT_EQ(fresh.table.logOverWrite, 1);
    EXPECT_EQ(s.CalUnitOnWait, 120);
    EXPECT_EQ(s.CalSpanOnWait, 120);
    EXPECT_EQ(s.CalSpanOffWait, 30);
    EXPECT_EQ(s.MainWindowState, 1);
    EXPECT_EQ(s.MainWindowWidth, 7680);
    EXPECT_EQ(s.MainWindowHeight, 5760);
    // "x" takes the fallback 1, while the valid 3 next to it on the line is still used.
    EXPECT_EQ(s.PrintLineWidths, (std::array<float, 2>{1, 3}));
    EXPECT_EQ(s.TrendSearchBefore, 0);
    EXPECT_EQ(s.TrendSearchAfter, 8);
    EXPECT_EQ(s.LimitDays, 0);
    // "Gas Inst 2" fills channels[1], because channel numbers in the file start at 1.
    const FakeGasTable::Channel &gas = fresh.table.channels[1];
    EXPECT_EQ(gas.name, "N");
    EXPECT_EQ(gas.unit, "U");
    EXPECT_TRUE(gas.enabled);
    EXPECT_EQ(gas.point, 0);
    EXPECT_EQ(gas.fullScale, 0);
    EXPECT_TRUE(s.GasLocked[1]);
    EXPECT_EQ(s.GasGraphColor[1], 0);
    // "ChgGas 1 2" fills GasChangeTable[0][1]; both numbers start at 1 in the file.
    const GasChangeEntry &change = s.GasChangeTable[0][1];
    EXPECT_EQ(change.Name, "N");
    EXPECT_TRUE(change.Enabled);
    EXPECT_EQ(change.Points, 0);
    EXPECT_EQ(change.AutoCal, 0);
    EXPECT_EQ(s.CommSettings, "9600,N,8,1");  // the last line was still read
}

TEST_F(SettingsFile, ALineThatFailsIsSkippedWholeAndReadingGoesOn) {
    ProgramSettings &s = Settings();
    s.LinkRetry = 4;
    s.ConversionTable = {{"CH4", 0.05f}};
    s.DeletePassword.set("keep");
    fresh.table.channels[1].name = "old";
    // The line with one more token than a line holds: its first ones would apply if it were read.
    const auto tooLong = [](QString line) {
        while (line.count(u'\t') < 51)
            line += QStringLiteral("\t1");
        return line + QStringLiteral("\r\n");
    };
    // Every line here but the last is meant to fail. 99999 is refused for Retry and the line is
    // skipped, unlike the non-number in the test above, which took a fallback. Gas number 9,
    // alternative 10 and "x" are out of reach. A "Conv Param" line with a missing, non-numeric or
    // unpaired factor fails, and so does a damaged hash.
    WriteSettingsText("Retry\t99999\r\n" + tooLong("Gas Inst\t2\t'new'\tTRUE\tTRUE") +
                      "Gas Inst\t9\t'X'\r\n"
                      "Gas Inst\tx\t'X'\r\n"
                      "ChgGas\t9\t1\t'X'\r\n"
                      "ChgGas\t1\t10\t'X'\r\n"
                      "ChgGas\tx\t1\t'X'\r\n"
                      "Conv Param\tCH4\r\n"
                      "Conv Param\tCH4\tabc\r\n"
                      "Conv Param\tA\t1\tB\r\n" +
                      tooLong("Conv Param") +
                      "TQ-35X\t$PBKDF2-SHA256$x$y$z\r\n"
                      "Delay\t0.5\r\n");
    ReadSettingsFile();
    EXPECT_EQ(s.LinkRetry, 4);
    EXPECT_EQ(fresh.table.channels[1].name, "old");
    // The over-long "Gas Inst" line would have locked channel 2, so this shows none of its leading
    // tokens applied.
    EXPECT_FALSE(s.GasLocked[1]);
    for (const auto &alternatives : s.GasChangeTable)
        for (const GasChangeEntry &entry : alternatives)
            EXPECT_EQ(entry.Name, "");
    ASSERT_EQ(s.ConversionTable.size(), 1);
    EXPECT_EQ(s.ConversionTable[0].GasName, "CH4");
    // The password set before the read still matches, again regardless of case.
    EXPECT_TRUE(CheckDeletePassword("KEEP"));
    // The good line after all the failed ones is still read.
    EXPECT_EQ(s.LinkDelay, 0.5f);
}

TEST_F(SettingsFile, KeysMatchInAnyCaseButNotWithBlanks) {
    // "Delay " with a trailing blank is not a key, and the line starting with a blank before ';'
    // is ignored. Inside quotes the ';' stays part of the value. An empty value leaves
    // RecordSuffix as it was.
    WriteSettingsText("timeout\t7\r\nRETRY\t6\r\nDelay \t0.5\r\n ;comment\r\nCOMM Settings\t'57600,E;8'\r\n"
                      "Factory Record Suffix\t\r\nSerial Log File\ton\r\nDelay\t0.25;note\r\n");
    // Set after the file text is written but before it is read, so 373 shows that the empty value
    // kept it.
    Settings().RecordSuffix = "keep";
    ReadSettingsFile();
    ProgramSettings &s = Settings();
    EXPECT_EQ(s.LinkTimeout, 7);
    EXPECT_EQ(s.LinkRetry, 6);
    EXPECT_EQ(s.LinkDelay, 0);  // "Delay " is no key; "0.25;note" loses its value to the comment
    EXPECT_EQ(s.CommSettings, "57600,E;8");
    EXPECT_EQ(s.RecordSuffix, "keep");
    // "on" reads as true for this flag, while "yes" below reads as false.
    EXPECT_TRUE(s.SerialLogEnabled);
    WriteSettingsText("Serial Log File\tyes\r\n");
    ReadSettingsFile();
    EXPECT_FALSE(s.SerialLogEnabled);
}

// No time-out takes the fallback, as the writer heals it; a longer one than the link can count
// takes the longest it can.
TEST_F(SettingsFile, TimeoutIsClampedToWhatTheLinkCanCount) {
    const std::pair<const char *, int16_t> cases[] = {
        {"5", 5},       {"1", 1},         {"0", 3},       {"-4", 3},   {"0.4", 3},  {"-99999", 3},
        {"3276", 3276}, {"3277", 3276},   {"99999", 3276}, {"1e9", 3276}, {"2.5", 2},
    };
    // Traced: "3277" and "1e9" clamp to 3276. "2.5" rounds half to even, giving 2. "0.4" rounds to
    // 0, and like "0" and "-4" it takes the fallback 3.
    for (auto [text, seconds] : cases) {
        WriteSettingsText(QStringLiteral("Timeout\t%1\r\n").arg(QLatin1String(text)));
        ReadSettingsFile();
        EXPECT_EQ(Settings().LinkTimeout, seconds) << text;
    }
}

TEST_F(SettingsFile, CalibrationRangesReadAsWholeNumbersHalvesToEven) {
    WriteSettingsText("Calib. Range\t50.5\t51.5\t-0.5\t7\r\n");
    ReadSettingsFile();
    // 50.5 rounds to 50 and 51.5 to 52. -0.5 rounds to -0, which compares equal to 0. The four
    // unlisted places stay 0.
    EXPECT_EQ(Settings().CalibrationRange, (std::array<float, 8>{50, 52, 0, 7, 0, 0, 0, 0}));
}

TEST_F(SettingsFile, ConvParamReplacesTheTable) {
    Settings().ShowConverted = true;
    // Three entries before the read and two after show that the line replaces the table rather
    // than adding to it.
    Settings().ConversionTable = {{"X", 1}, {"Y", 2}, {"Z", 3}};
    WriteSettingsText("Conv Param\tCH4\t0.05\tPO\t0.5\r\n");
    ReadSettingsFile();
    const ProgramSettings &s = Settings();
    ASSERT_EQ(s.ConversionTable.size(), 2);
    EXPECT_EQ(s.ConversionTable[0].GasName, "CH4");
    EXPECT_EQ(s.ConversionTable[0].Factor, 0.05f);
    EXPECT_EQ(s.ConversionTable[1].GasName, "PO");
    EXPECT_EQ(s.ConversionTable[1].Factor, 0.5f);
    EXPECT_FALSE(s.ShowConverted);
    EXPECT_EQ(s.ConvertedUnits[0], "%LEL");
    EXPECT_EQ(s.ConvertedUnits[1], "VOL%");
}

TEST_F(SettingsFile, ChgGasAndGasInstFillTheirTablesByNumber) {
    // Both "TRUE" and "True" read as true. On the "Gas Inst" line, 11 and 22 land in warning and
    // alarm, -101 in FactoryAutoCal and the last token, 42, in GasGraphColor.
    WriteSettingsText("ChgGas\t8\t9\t''\tTRUE\tTrue\t2\t'%'\t1\t2\t0.1\t50\t3\r\n"
                      "Gas Inst\t8\t'spare'\tTRUE\tTRUE\t1\t'u'\t11\t22\t1\t1\t1\t-101\t42\r\n");
    ReadSettingsFile();
    const ProgramSettings &s = Settings();
    const GasChangeEntry &e = s.GasChangeTable[7][8];
    EXPECT_TRUE(e.Enabled);
    EXPECT_TRUE(e.Locked);
    EXPECT_EQ(e.Name, "");
    EXPECT_EQ(e.Unit, "%");
    EXPECT_EQ(e.Points, 2);
    EXPECT_EQ(e.Desit, 0.1f);
    EXPECT_EQ(e.FullScale, 50);
    EXPECT_EQ(e.AutoCal, 3);
    // Channel 8 reaches only the record's spare levels and the program-wide tables.
    EXPECT_EQ(fresh.table.channels[7].name, "");
    EXPECT_EQ(fresh.table.channels[7].warning, 11);
    EXPECT_EQ(fresh.table.channels[7].alarm, 22);
    EXPECT_TRUE(s.GasLocked[7]);
    EXPECT_EQ(s.FactoryAutoCal[7], -101);
    EXPECT_EQ(s.GasGraphColor[7], 42);
}

TEST_F(SettingsFile, NumbersAreWrittenWithAPointAndReadInEitherForm) {
    Settings().LinkDelay = 0.05f;
    // 12345678 is written with seven significant digits and an exponent, as 1.234568E+07.
    Settings().PrintLineWidths = {1.5f, 12345678};
    WriteSettingsFile();
    EXPECT_EQ(LineOf("Delay"), "Delay\t0.05");
    EXPECT_EQ(LineOf("Prt Width"), "Prt Width\t1.5\t1.234568E+07");
    const QLocale german(QLocale::German, QLocale::Germany);
    // The parser takes a point in any case or the given locale's comma, and surrounding blanks are
    // allowed.
    const std::pair<const char *, double> cases[] = {{"0.05", 0.05}, {"0,05", 0.05}, {" 2 ", 2}, {"-1,5", -1.5}};
    for (auto [text, value] : cases) {
        double read = 0;
        EXPECT_TRUE(ParseSettingsNumber(QString::fromLatin1(text), read, german)) << text;
        EXPECT_EQ(read, value) << text;
    }
    double read = 0;
    // Under the C locale a comma is refused. Text and an empty string fail in any locale.
    EXPECT_FALSE(ParseSettingsNumber("0,05", read, QLocale::c()));
    EXPECT_FALSE(ParseSettingsNumber("abc", read, german));
    EXPECT_FALSE(ParseSettingsNumber("", read, german));
}

TEST_F(SettingsFile, PasswordIsStoredHashedAndReadInBothForms) {
    // The older form, as earlier files hold it.
    WriteSettingsText("TQ-35X\t" + EncodeOld(EncodeOld("Tasgo")) + "\r\n");
    ReadSettingsFile();
    for (const char *entry : {"Tasgo", "TASGO", "tasgo"})
        EXPECT_TRUE(CheckDeletePassword(entry)) << entry;
    // A trailing blank fails, so entries are not trimmed before checking.
    for (const char *entry : {"Tasg", "Tasgo ", ""})
        EXPECT_FALSE(CheckDeletePassword(entry)) << entry;

    WriteSettingsFile();
    // mid(7) drops "TQ-35X" and its tab, six characters plus one.
    const QString stored = LineOf("TQ-35X").mid(7);
    EXPECT_TRUE(stored.startsWith("$PBKDF2-SHA256$100000$")) << qPrintable(stored);
    const QByteArray file = ReadBytes(SettingsFilePath());
    // Checked upper-cased, so the plain password appears in the file in no case at all.
    EXPECT_FALSE(file.toUpper().contains("TASGO"));
    EXPECT_FALSE(file.contains(EncodeOld(EncodeOld("Tasgo")).toLatin1()));

    // Memory is cleared so that the password can only come from the file. The equal stored form
    // below shows that reading does not hash it again.
    Settings().DeletePassword = StoredPassword();
    ReadSettingsFile();
    EXPECT_TRUE(CheckDeletePassword("tAsGo"));
    EXPECT_EQ(Settings().DeletePassword.storedForm(), stored);

    SetDeletePassword("Neu-Geheim");
    EXPECT_TRUE(CheckDeletePassword("NEU-GEHEIM"));
    EXPECT_FALSE(CheckDeletePassword("Tasgo"));
    const QString first = Settings().DeletePassword.storedForm();
    SetDeletePassword("Neu-Geheim");
    EXPECT_NE(Settings().DeletePassword.storedForm(), first);  // a new salt each time
}

// Hashes written by earlier versions of the program still match their passwords, and only them:
// a count of rounds other than today's, a password with letters beyond ASCII that upper-case
// into two, and one longer than a SHA-256 block, which the HMAC hashes into its key first.
TEST(StoredPasswordForm, HashesWrittenEarlierMatchTheirPasswords) {
    const struct {
        const char *password, *storedForm;
    } cases[] = {
        {"Tasgo", "$PBKDF2-SHA256$100000$MDEyMzQ1Njc4OWFiY2RlZg==$L+Rjdb+LF9v/tUZQBlFZJEH/aLUe5z+LQAbfvOcnBME="},
        {"Grüße-Straße", "$PBKDF2-SHA256$1$c2FsdA==$JPPHgaxW6XzZ0LyIo33okECVoPbfP4e+bddEoFWJ5sc="},
        {"A password well over the sixty-four bytes of one SHA-256 block, typed at the prompt",
         "$PBKDF2-SHA256$1000$TmFDbCBvZiBzaXh0ZWVuIQ==$fdjo0KP8PagLvetqr+K++KSZOlntno4Vln5jQtApxPM="},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.password);
        StoredPassword stored;
        // The stored text is taken as it stands. It keeps its own round count and salt, as 508
        // checks.
        stored.setStoredForm(QString::fromLatin1(c.storedForm));
        const QString password = QString::fromUtf8(c.password);
        EXPECT_TRUE(stored.matches(password));
        // Lower-casing "Grüße-Straße" changes nothing, yet it must still match the stored
        // upper-case form.
        EXPECT_TRUE(stored.matches(password.toLower()));
        // Comparing one character less and one more shows that a prefix or an extension of the
        // password does not match.
        EXPECT_FALSE(stored.matches(password.chopped(1)));
        EXPECT_FALSE(stored.matches(password + u'.'));
        EXPECT_EQ(stored.storedForm(), QString::fromLatin1(c.storedForm));
    }
}

// However often the password key comes, the last line that holds a password wins, and a
// damaged one is skipped.
TEST_F(SettingsFile, TheLastGoodPasswordLineWins) {
    StoredPassword hashed;
    hashed.set("Hashed");
    const QString oldForm = "TQ-35X\t" + EncodeOld(EncodeOld("Older")) + "\r\n";
    const struct {
        QString text;
        const char *password;
    } cases[] = {
        {oldForm.repeated(40), "Older"},
        {oldForm.repeated(20) + "TQ-35X\t" + hashed.storedForm() + "\r\n", "Hashed"},
        {"TQ-35X\t" + hashed.storedForm() + "\r\n" + oldForm.repeated(20), "Older"},
        {oldForm + "TQ-35X\t$PBKDF2-SHA256$x$y$z\r\n", "Older"},
        {"D'TQ-35X'\t" + EncodeOld(EncodeOld("Quoted")) + "\r\n", "Quoted"},
    };
    for (const auto &c : cases) {
        // Reset before each case, so 533 proves the file replaced the password.
        SetDeletePassword("start");
        WriteSettingsText(c.text);
        ReadSettingsFile();
        EXPECT_TRUE(CheckDeletePassword(c.password)) << c.password;
        EXPECT_FALSE(CheckDeletePassword("start")) << c.password;
    }
}

// A file the old system wrote in its code page reads in that code page and is written back as
// UTF-8; a UTF-8 file, with or without a byte-order mark, reads as UTF-8 in either language. Each
// line is taken on its own: a line in the code page (a comment someone added in another editor)
// leaves the UTF-8 lines beside it as they are, and the other way round.
TEST_F(SettingsFile, LegacyEncodedFilesReadInTheirCodePage) {
    const QString german = QString::fromUtf8("Müller €");
    const QString japanese = QString::fromUtf8("日本語ｱ");
    const QByteArray byteOrderMark("\xEF\xBB\xBF");
    // Comment lines in the code page placed before UTF-8 lines check that each line is decoded on
    // its own.
    const QByteArray latin1Comment = QStringEncoder("windows-1252")(QString::fromUtf8("; Labor Süd\r\n"));
    const QByteArray shiftJisComment = QStringEncoder("Shift_JIS")(QString::fromUtf8("; 研究所\r\n"));
    const struct {
        MessageLanguage language;
        QByteArray start, bytes;
        QString suffix;
    } cases[] = {
        {MessageLanguage::English, {}, QStringEncoder("windows-1252")(german), german},
        {MessageLanguage::Japanese, {}, QStringEncoder("Shift_JIS")(japanese), japanese},
        {MessageLanguage::English, {}, german.toUtf8(), german},
        {MessageLanguage::Japanese, {}, german.toUtf8(), german},
        {MessageLanguage::Japanese, byteOrderMark, japanese.toUtf8(), japanese},
        {MessageLanguage::English, latin1Comment, german.toUtf8(), german},
        {MessageLanguage::Japanese, shiftJisComment, japanese.toUtf8(), japanese},
        {MessageLanguage::Japanese, byteOrderMark + shiftJisComment, german.toUtf8(), german},
        {MessageLanguage::English, latin1Comment, QStringEncoder("windows-1252")(german), german},
        {MessageLanguage::Japanese, shiftJisComment, QStringEncoder("Shift_JIS")(japanese), japanese},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.suffix.toStdString());
        SelectMessageLanguage(c.language);
        QFile file(SettingsFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.start + "Factory Record Suffix\t" + c.bytes + "\r\nRetry\t6\r\n");
        file.close();
        // Cleared first, so a matching suffix can only have come from the file.
        Settings().RecordSuffix.clear();
        ReadSettingsFile();
        EXPECT_EQ(Settings().RecordSuffix, c.suffix);
        // The Retry line after the decoded line shows that reading went on past it.
        EXPECT_EQ(Settings().LinkRetry, 6);
        WriteSettingsFile();
        // Whatever encoding was read, the suffix is written back as UTF-8.
        EXPECT_TRUE(ReadBytes(SettingsFilePath()).contains("Factory Record Suffix\t" + c.suffix.toUtf8() + "\r\n"));
    }
    // Clears the language chosen in the loop so it does not carry into later tests.
    SelectMessageLanguage(std::nullopt);
}

TEST_F(SettingsFile, OldPasswordCodecGivesBackEveryLatin1Character) {
    QString every;
    for (int code = 0; code < 256; ++code)
        every += QChar(char16_t(code));
    const QString stored = EncodeOld(EncodeOld(every));
    for (QChar c : stored)
        EXPECT_TRUE(c.unicode() > 32 && c.unicode() < 127 && c != u'\'' && c != u';') << int(c.unicode());
    EXPECT_EQ(DecodeSettingsPassword(DecodeSettingsPassword(stored)), every);
    // Five characters make two pairs and one leftover, which is dropped.
    EXPECT_EQ(DecodeSettingsPassword(stored.left(5)).size(), 2);  // a last single character is ignored
}

TEST_F(SettingsFile, AFailedWriteKeepsTheOldFile) {
    WriteSettingsFile();
    const QByteArray old = ReadBytes(SettingsFilePath());
    // With no gas table the write throws InvalidCall.
    Settings().DefaultGasTable = nullptr;
    try {
        WriteSettingsFile();
        ADD_FAILURE() << "no error";
    } catch (const VbError &e) {
        EXPECT_EQ(e.number(), VbError::InvalidCall);
    }
    EXPECT_EQ(ReadBytes(SettingsFilePath()), old);
    // The folder holds only the settings file afterwards, so the failed write left no temporary
    // file behind.
    EXPECT_EQ(QDir(testsupport::programFolder()).entryList(QDir::Files), QStringList{"TQ-35X.ini"});
}

// A hand-edited count at its largest value stays there: the settings are still saved.
TEST_F(SettingsFile, ExecuteCountStopsAtItsLargestValue) {
    const int32_t largest = std::numeric_limits<int32_t>::max();
    // Starting at largest - 1, the count reaches the largest value and then stays there, and each
    // write still succeeds.
    for (int32_t count : {largest - 1, largest}) {
        Settings().ExecuteCount = count;
        WriteSettingsFile();
        EXPECT_EQ(LineOf("Execute Count"), QStringLiteral("Execute Count\t%1").arg(largest));
    }
    ReadSettingsFile();
    EXPECT_EQ(Settings().ExecuteCount, largest);
}

// A write killed half-way may leave its temporary file; the next write removes it and nothing
// else: files a user keeps beside the settings file, whatever their names, stay.
TEST_F(SettingsFile, OnlyTheWritersOwnLeftTemporaryFileIsRemoved) {
    const QDir folder(testsupport::programFolder());
    // ".TQ-35X.ini.a1B2c.tq35x-save" has five characters in the middle. It must stay, while the
    // same name with six, added below, is removed.
    const QStringList kept = {"TQ-35X.ini.2024Q1", "TQ-35X.ini.a1B2c3", "TQ-35X.ini.backup",
                              ".TQ-35X.ini.a1B2c.tq35x-save", "other.a1B2c3"};
    for (const QString &name : kept + QStringList{".TQ-35X.ini.a1B2c3.tq35x-save"}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    WriteSettingsFile();
    QStringList expected = kept + QStringList{"TQ-35X.ini"};
    expected.sort();
    // QDir::Hidden is needed for the listing to include the names that start with a dot.
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    EXPECT_TRUE(LineOf("Execute Count").startsWith("Execute Count"));
}

TEST_F(SettingsFile, AFileThatCannotBeReplacedIsReported) {
    // A folder with the settings file's name means the write cannot replace it.
    QDir(testsupport::programFolder()).mkdir("TQ-35X.ini");
    try {
        WriteSettingsFile();
        ADD_FAILURE() << "no error";
    } catch (const VbError &e) {
        EXPECT_EQ(e.number(), 75);
    }
}

TEST_F(SettingsFile, ResetDefaultsSetsStartValues) {
    ProgramSettings &s = Settings();
    s.CommSettings = "19200,E,8,1";
    // With {0, 60, 0, 80}, the first and third entries become 50 and 151 while 60 and 80 stay.
    s.CalibrationRange = {0, 60, 0, 80};
    s.PrintLineWidths = {0.5f, 150};
    s.ConversionTable = {{"X", 1}, {"Y", 2}, {"Z", 3}};
    s.ShowConverted = true;
    s.CalUnitOnWait = 7;
    s.GasChangeTable[7][8].Name = "kept";
    ResetSettingsDefaults();
    // A usable "19200,E,8,1" is kept; "abc" later is replaced with "57600,E,8,1".
    EXPECT_EQ(s.CommSettings, "19200,E,8,1");
    EXPECT_EQ(s.IrCommNumber, 1);
    EXPECT_EQ(s.CalibrationRange, (std::array<float, 8>{50, 60, 151, 80, 0, 0, 0, 0}));
    EXPECT_EQ(s.PrintLineWidths, (std::array<float, 2>{1, 1}));
    ASSERT_EQ(s.ConversionTable.size(), 2);
    EXPECT_EQ(s.ConversionTable[1].GasName, "HC");
    EXPECT_EQ(s.ConversionTable[1].Factor, 0.02f);
    EXPECT_FALSE(s.ShowConverted);
    EXPECT_TRUE(CheckDeletePassword("TASGO"));
    // CalUnitOnWait keeps the 7 set above, while the two span waits take 90 and 45.
    EXPECT_EQ(s.CalUnitOnWait, 7);
    EXPECT_EQ(s.CalSpanOnWait, 90);
    EXPECT_EQ(s.CalSpanOffWait, 45);
    EXPECT_EQ(s.TrendSearchBefore, -10);
    EXPECT_EQ(s.TrendSearchAfter, 10);
    EXPECT_EQ(s.UiFont.pointSizeF(), 9);
    EXPECT_EQ(s.GasGraphColor[1], 0 + 256 * 128 + 65536 * 255);
    EXPECT_EQ(fresh.table.intervals, 300);
    EXPECT_EQ(fresh.table.logOverWrite, 1);
    const FakeGasTable::Channel &o2 = fresh.table.channels[2];
    EXPECT_EQ(o2.name, "O2");
    EXPECT_EQ(o2.unit, "VOL%");
    EXPECT_EQ(o2.warning, 19.5f);
    EXPECT_EQ(o2.desit, 0.1f);
    EXPECT_EQ(s.FactoryAutoCal[2], 12);
    EXPECT_FALSE(fresh.table.channels[5].enabled);
    EXPECT_TRUE(s.GasChangeTable[5][0].Enabled);
    EXPECT_EQ(s.GasChangeTable[5][0].Points, 1);
    EXPECT_EQ(s.GasChangeTable[0][1].Name, "HC");
    // Entry [7][8] is left as it was by the reset.
    EXPECT_EQ(s.GasChangeTable[7][8].Name, "kept");

    SetDeletePassword("other");
    s.CommSettings = "abc";
    ResetSettingsDefaults();
    // A password already set is kept by the reset; an empty one takes the built-in default.
    EXPECT_TRUE(CheckDeletePassword("OTHER"));
    EXPECT_EQ(s.CommSettings, "57600,E,8,1");
}

// Values the program cannot use take their defaults, each noted for the serial log; a value that
// is no number keeps its plain fallback without a note.
TEST_F(SettingsFile, ValuesOutsideWhatTheProgramCanUseTakeTheirDefaults) {
    const struct {
        const char *line;
        float delay;
        double fontSize;
        float width, height;
        int notes;
    } cases[] = {
        {"Delay\t1000000", 0.05f, 9, 0, 0, 1},
        {"Delay\t1e30", 0.05f, 9, 0, 0, 1},
        {"Delay\t-0.5", 0.05f, 9, 0, 0, 1},
        {"Delay\t5", 5, 9, 0, 0, 0},
        {"Delay\t0", 0, 9, 0, 0, 0},
        {"Delay\tx", 0, 9, 0, 0, 0},
        {"Font\t'Courier'\t3e38\tTrue", 3, 9, 0, 0, 1},
        {"Font\t'Courier'\t0", 3, 9, 0, 0, 1},
        {"Font\t'Courier'\t-3", 3, 9, 0, 0, 1},
        {"Font\t'Courier'\t72", 3, 72, 0, 0, 0},
        {"Font\t'Courier'\t6", 3, 6, 0, 0, 0},
        {"Size Values\t0\t1e9\t1e9", 3, 9, 7680, 5760, 2},
        {"Size Values\t0\t-15\t6000", 3, 9, 7680, 6000, 1},
        {"Size Values\t2\t491505\t8250", 3, 9, 491505, 8250, 0},
        {"Size Values\t99999\t7000\t5000", 3, 9, 7000, 5000, 1},
        {"Gas Inst\t5\t'CO2'\tTRUE\tFalse\t1\t'VOL%'\t5\t10\t0.1\t20\t5\t5\t16777215", 3, 9, 0, 0, 0},
        {"Gas Inst\t5\t'CO2'\tTRUE\tFalse\t1\t'VOL%'\t5\t10\t0.1\t20\t5\t5\t16777216", 3, 9, 0, 0, 1},
        {"Gas Inst\t5\t'CO2'\tTRUE\tFalse\t1\t'VOL%'\t5\t10\t0.1\t20\t5\t5\t-1", 3, 9, 0, 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        ProgramSettings &s = Settings();
        // Reset on each pass so every case starts from the same delay, font and window size.
        s.LinkDelay = 3;
        s.UiFont = QFont(QStringLiteral("Arial"), 9);
        s.MainWindowWidth = s.MainWindowHeight = 0;
        WriteSettingsText(QString::fromLatin1(c.line) + "\r\n");
        const SettingsReadNotes notes = ReadSettingsFile();
        EXPECT_EQ(s.LinkDelay, c.delay);
        EXPECT_EQ(s.UiFont.pointSizeF(), c.fontSize);
        if (QByteArray(c.line).startsWith("Font")) {
            EXPECT_EQ(s.UiFont.family(), "Courier");  // the rest of the line applies
        }
        EXPECT_EQ(s.MainWindowWidth, c.width);
        EXPECT_EQ(s.MainWindowHeight, c.height);
        ASSERT_EQ(notes.Defaulted.size(), c.notes) << notes.Defaulted.join('|').toStdString();
        if (c.notes > 0) {
            // The first note names the key, as the text before the line's first tab.
            EXPECT_TRUE(notes.Defaulted.front().startsWith(QStringLiteral("Settings file: ") +
                                                           QString::fromLatin1(c.line).section(u'\t', 0, 0)));
        }
        EXPECT_FALSE(notes.PasswordUnreadable);
    }
    // What was read is written back, never the value refused.
    WriteSettingsText("Delay\t1e30\r\nFont\t'Arial'\t3e38\r\n");
    ReadSettingsFile();
    WriteSettingsFile();
    EXPECT_EQ(LineOf("Delay"), "Delay\t0.05");
    EXPECT_EQ(LineOf("Font"), "Font\t'Arial'\t9\tFalse\tFalse\tFalse");
}

// A password line that cannot be read leaves the password held before it (at start-up the
// built-in one) and says so; a good line anywhere in the file, or no line at all, says nothing.
TEST_F(SettingsFile, AnUnreadableStoredPasswordIsReported) {
    StoredPassword builtIn, hashed;
    builtIn.set("Tasgo");
    hashed.set("Hashed");
    const QString damaged = QStringLiteral("TQ-35X\t$PBKDF2-SHA256$x$y$z\r\n");
    const QString good = "TQ-35X\t" + hashed.storedForm() + "\r\n";
    const struct {
        QString text;
        bool unreadable;
        // These references point at builtIn and hashed, which outlive the array.
        const StoredPassword &password;
    } cases[] = {
        {damaged, true, builtIn},
        {"TQ-35X\t" + hashed.storedForm().chopped(4) + "\r\n", true, builtIn},
        {damaged + good, false, hashed},
        {good + damaged, false, hashed},
        {QStringLiteral("Retry\t3\r\n"), false, builtIn},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Reset on each pass so the expected stored form never depends on the previous case.
        Settings().DeletePassword = builtIn;
        WriteSettingsText(c.text);
        EXPECT_EQ(ReadSettingsFile().PasswordUnreadable, c.unreadable);
        EXPECT_EQ(Settings().DeletePassword.storedForm(), c.password.storedForm());
    }
}

// The built-in password is hashed only when it is first checked or written; from then on it keeps
// that one salt, and a password read from the file replaces it.
TEST_F(SettingsFile, TheDefaultPasswordIsHashedOnceWhenFirstUsed) {
    ProgramSettings &s = Settings();
    s.DeletePassword = StoredPassword();
    // After a reset with no password, the built-in one is there and already hashed at today's
    // round count.
    ResetSettingsDefaults();
    EXPECT_FALSE(s.DeletePassword.isEmpty());
    const QString written = s.DeletePassword.storedForm();
    EXPECT_TRUE(written.startsWith("$PBKDF2-SHA256$100000$")) << qPrintable(written);
    // Asking a second time gives the same text, so no new salt was drawn.
    EXPECT_EQ(s.DeletePassword.storedForm(), written);
    EXPECT_TRUE(CheckDeletePassword("tasgo"));
    EXPECT_FALSE(CheckDeletePassword("tasg"));

    s.DeletePassword = StoredPassword();
    ResetSettingsDefaults();
    StoredPassword other;
    other.set("Other");
    // A password read from the file replaces the built-in one, which then no longer matches.
    WriteSettingsText("TQ-35X\t" + other.storedForm() + "\r\n");
    ReadSettingsFile();
    EXPECT_TRUE(CheckDeletePassword("other"));
    EXPECT_FALSE(CheckDeletePassword("tasgo"));
}
