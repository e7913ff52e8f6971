// The settings file's round trip through the real main window: each hand-edited line is read as
// the program starts and written as the window closes, so every value the window carries (the
// font and the gas colours on the Option page's buttons, the Data page's boxes, the graph
// colours, the window's state and size) goes through the window's own collection before the write.
#include "MainWindowFixture.h"

#include <QMap>
#include <charconv>
#include <concepts>
#include <vector>

namespace {

// The values the file carries, by key ("Gas Inst 1", "ChgGas 1 1" for the table lines), each as
// exact text: a Single or a double by the shortest text that reads back as it, texts between
// quote marks.
QString Field(std::floating_point auto value) {
    char text[32];
    return QString::fromLatin1(text, std::to_chars(text, text + sizeof text, value).ptr - text);
}
QString Field(int32_t value) { return QString::number(value); }
QString Field(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }
QString Field(const QString &text) { return u'\'' + text + u'\''; }
template <typename... Value>
QString Fields(const Value &...values) {
    return QStringList{Field(values)...}.join(u' ');
}

QMap<QString, QString> FileValues() {
    const ProgramSettings &s = Settings();
    const SettingsInstrument &table = s.defaultGasTable();
    QMap<QString, QString> v;
    v["Execute Count"] = Fields(s.ExecuteCount);
    v["Serial Log File"] = Fields(s.SerialLogEnabled);
    v["Factory Record Suffix"] = Fields(s.RecordSuffix);
    v["IrCOMM Num"] = Fields(s.IrCommNumber);
    v["COMM Settings"] = Fields(s.CommSettings);
    v["Timeout"] = Fields(s.LinkTimeout);
    v["Retry"] = Fields(s.LinkRetry);
    v["Delay"] = Fields(s.LinkDelay);
    v["Auto Load Mode"] = Fields(s.AutoCalibrationEnabled, s.AutoLoadEnabled, s.AutoRemoveEnabled);
    v["Font"] = Fields(s.UiFont.family(), s.UiFont.pointSizeF(), s.UiFont.bold(), s.UiFont.italic(),
                       s.UiFont.underline());
    v["Graph Color"] = Fields(s.GraphScaleColor, s.GraphBackColor, s.GraphCursorColor);
    v["Calib. Range"] =
        Fields(s.CalibrationRange[0], s.CalibrationRange[1], s.CalibrationRange[2], s.CalibrationRange[3]);
    v["DefaultValue1"] = Fields(table.Intervals());
    v["DefaultValue2"] = Fields(table.LogOverWrite());
    for (int16_t i = 0; i < 7; ++i)
        v[QStringLiteral("Gas Inst %1").arg(i + 1)] =
            Fields(table.GasName(i), table.GasEnabled(i), s.GasLocked[i], table.GasPoint(i), table.GasUnit(i),
                   table.Warning(i), table.Alarm(i), table.GasDesit(i), table.GasFullScale(i), table.AutoCalib(i),
                   s.FactoryAutoCal[i], s.GasGraphColor[i]);
    QStringList conversion;
    for (const ConversionEntry &entry : s.ConversionTable)
        conversion << Fields(entry.GasName, entry.Factor);
    v["Conv Param"] = conversion.join(u' ');
    for (int gas = 0; gas < 8; ++gas)
        for (int no = 0; no < 9; ++no) {
            const GasChangeEntry &e = s.GasChangeTable[gas][no];
            v[QStringLiteral("ChgGas %1 %2").arg(gas + 1).arg(no + 1)] = Fields(
                e.Name, e.Enabled, e.Locked, e.Points, e.Unit, e.Warning, e.Alarm, e.Desit, e.FullScale, e.AutoCal);
        }
    v["CalUnitOnWait"] = Fields(s.CalUnitOnWait);
    v["CalSpanOnWait"] = Fields(s.CalSpanOnWait);
    v["CalSpanOffWait"] = Fields(s.CalSpanOffWait);
    v["Data Select"] = Fields(s.DataSelect[0], s.DataSelect[1], s.DataSelect[2]);
    v["Size Values"] = Fields(s.MainWindowState, s.MainWindowWidth, s.MainWindowHeight);
    v["Prt Width"] = Fields(s.PrintLineWidths[0], s.PrintLineWidths[1]);
    v["Completely View"] = Fields(s.CompletelyView);
    v["Trend Search"] = Fields(s.TrendSearchBefore, s.TrendSearchAfter);
    v["TQ-35X"] = s.DeletePassword.storedForm();
    v["LIMITDAYS"] = Fields(s.LimitDays);
    return v;
}

class SettingsRoundTrip : public MainWindowTest {
protected:
    SettingsRoundTrip() { builtIn.set(QStringLiteral("Tasgo")); }

    // A new run of the program: fresh settings, then the main window's start, which reads the
    // file. The automatic mode is left out: without a port its run at the start only shows why.
    void StartAsTheProgram() {
        window.reset();
        ResetProgramSettings();
        Settings().DeletePassword = builtIn;
        window = std::make_unique<frmMain>();
        window->routines().OnConnect = {};
        window->Load();
    }

    // The window's close, which collects its values and writes the file. Gives back the file's
    // lines but the two that every write changes: the update time and the count of writes.
    QStringList CloseAsTheProgram() {
        window->Unload();
        QFile file(SettingsFilePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        lines.removeIf([](const QString &line) {
            return line.startsWith(";      Last update = ") || line.startsWith("Execute Count\t");
        });
        return lines;
    }

    // The built-in password, hashed once for all cases, as deriving it is slow.
    StoredPassword builtIn;
};

}  // namespace

// Edge values of every key, as a hand-edited file may hold them: each line is read as the program
// starts and written as the window closes, then read and written once more. What the reader
// takes, the window gives back to the writer (but its own placement, which the window system
// has the last word on); the second write is the first and reads as the same values, so nothing
// the reader takes is lost or changed on the way.
TEST_F(SettingsRoundTrip, WhatTheReaderKeepsIsWrittenBackSoThatItReadsTheSame) {
    StoredPassword other;
    other.set("Other");
    struct Case {
        QString line;  // in the hand-edited file
        const char *key;
        QString readsAs;
    };
    std::vector<Case> cases = {
        {"Execute Count\t2147483647", "Execute Count", "2147483647"},
        {"Execute Count\t-2147483648", "Execute Count", "-2147483648"},
        {"Execute Count\t2.5", "Execute Count", "2"},
        {"Serial Log File\ton", "Serial Log File", "True"},
        {"Serial Log File\t'OFF'", "Serial Log File", "False"},
        {"Factory Record Suffix\t'_Werk\tSüd;1'", "Factory Record Suffix", "'_Werk\tSüd;1'"},
        {"Factory Record Suffix\t 日本 ", "Factory Record Suffix", "' 日本 '"},
        {"Factory Record Suffix\t''", "Factory Record Suffix", "''"},
        {"IrCOMM Num\t32767", "IrCOMM Num", "32767"},
        {"IrCOMM Num\t-32768", "IrCOMM Num", "-32768"},
        {"IrCOMM Num\t0.5", "IrCOMM Num", "0"},
        {"IrCOMM Num\tx", "IrCOMM Num", "1"},
        {"COMM Settings\t'57600\tE,8,1'", "COMM Settings", "'57600\tE,8,1'"},
        {"COMM Settings\t'57600,E;8,1'", "COMM Settings", "'57600,E;8,1'"},
        {"COMM Settings\t''", "COMM Settings", "'57600,E,8,1'"},  // says nothing, as the writer's empty line
        {"Timeout\t3276.5", "Timeout", "3276"},
        {"Timeout\t1.5", "Timeout", "2"},
        {"Timeout\t0", "Timeout", "3"},
        {"Retry\t32767", "Retry", "32767"},
        {"Retry\t-32768", "Retry", "-32768"},
        {"Retry\t2.5", "Retry", "2"},
        {"Retry\t0", "Retry", "3"},  // written as 3
        {"Delay\t5", "Delay", "5"},
        {"Delay\t0.123456789", "Delay", "0.1234568"},
        {"Delay\t1e-45", "Delay", "1e-45"},
        {"Auto Load Mode\tTRUE\ttrue\tx", "Auto Load Mode", "True True False"},
        {"Auto Load Mode\tTrue", "Auto Load Mode", "True False False"},
        {"Font\t'ＭＳ ゴシック'\t72\tTRUE\ttrue\tTrue", "Font", "'ＭＳ ゴシック' 72 True True True"},
        {"Font\t'A;B\tC'\t6\tx", "Font", "'A;B\tC' 6 False False False"},
        {"Font\t''\t9.123456", "Font", "'' 9.1235 False False False"},
        {"Font\t'Arial'\t71.99996", "Font", "'Arial' 72 False False False"},
        {"Graph Color\t2147483647\t-2147483648\t0.5", "Graph Color", "2147483647 -2147483648 0"},
        {"Calib. Range\t40\t2147483647\t120\t90", "Calib. Range", "40 2147483008 120 90"},
        {"Calib. Range\t-2147483648\t12345678\t0.5\t1.5", "Calib. Range", "-2147483008 12345680 0 2"},
        {"Calib. Range\t40\t2147483648\t120\t90", "Calib. Range", "40 2147483008 120 90"},
        {"Calib. Range\t40\t-1e300\t120\t90", "Calib. Range", "40 -2147483008 120 90"},
        {"Graph Color\t1\t99999999999\t3", "Graph Color", "1 15790320 3"},  // one bad value takes its fallback
        {"DefaultValue1\t32767", "DefaultValue1", "32767"},
        {"DefaultValue1\t-32768", "DefaultValue1", "-32768"},
        {"DefaultValue2\t1.5", "DefaultValue2", "2"},
        {"DefaultValue2\tx", "DefaultValue2", "1"},
        {"Gas Inst\t1\t'日本語\t;'\tTRUE\tTrue\t32767\t''\t3.4028234e38\t-1e-45\t1.00000012\t0.1\t12345678\t-101\t"
         "2147483647",
         "Gas Inst 1", "'日本語\t;' True True 32767 '' 3.402823e+38 -1e-45 1 0.1 12345680 -101 0"},  // no colour
        {"Gas Inst\t7\t''\tfalse\tx\t-32768\t'µg/m³'\t-3.4028234e38\t0\t2.5\tx\t0\t0\t-2147483648", "Gas Inst 7",
         "'' False False -32768 'µg/m³' -3.402823e+38 0 2.5 0 0 0 0"},
        {"Gas Inst\t2\t'new'\tTRUE\tTRUE\t99999\t'ppm'\t1e39\t30", "Gas Inst 2",
         "'new' True True 0 'ppm' 0 30 0 0 0 0 0"},
        {"Conv Param\t''\t0.05\t'C\tH;4'\t1.00000012\t日本\t3.4028234e38", "Conv Param",
         "'' 0.05 'C\tH;4' 1 '日本' 3.402823e+38"},
        // A factor has nothing to fall back on: the line is refused as one whose factor is no
        // number, and the table held before stays.
        {"Conv Param\tCH4\t0.5\tHC\t1e39", "Conv Param", "'CH4' 0.05 'HC' 0.02"},
        {"ChgGas\t1\t1\t'名前'\tTRUE\tTrue\t2.5\t''\t1.00000012\t-0.5\t12345678\t1e-45\t3.4028234e38", "ChgGas 1 1",
         "'名前' True True 2 '' 1 -0.5 12345680 1e-45 3.402823e+38"},
        {"ChgGas\t7\t8\t'a;b\tc'\tx\tx\t-32768\t'\t'\t0\t0\t0\t0\t0", "ChgGas 7 8",
         "'a;b\tc' False False -32768 '\t' 0 0 0 0 0"},
        {"CalUnitOnWait\t32767", "CalUnitOnWait", "32767"},
        {"CalUnitOnWait\t0", "CalUnitOnWait", "0"},
        {"CalSpanOnWait\t-32768", "CalSpanOnWait", "-32768"},
        {"CalSpanOnWait\tx", "CalSpanOnWait", "120"},
        {"CalSpanOffWait\t1.5", "CalSpanOffWait", "2"},
        {"CalSpanOffWait\tx", "CalSpanOffWait", "30"},
        {"Data Select\tTrue\tfalse\tTRUE", "Data Select", "True False True"},
        {"Size Values\t2.5\t491505\t1", "Size Values", "2 491505 1"},
        {"Size Values\t0\t7680.123456\t5760", "Size Values", "0 7680.124 5760"},
        {"Size Values\t99999\t7000\t5000", "Size Values", "1 7000 5000"},  // one bad value takes its fallback
        {"Prt Width\t1.00000012\t3.4028234e38", "Prt Width", "1 3.402823e+38"},
        {"Prt Width\t0.5\tx", "Prt Width", "0.5 1"},
        {"Completely View\tTRUE", "Completely View", "True"},
        {"Completely View\tx", "Completely View", "False"},
        {"Trend Search\t-32768\t32767", "Trend Search", "-32768 32767"},
        {"Trend Search\t2.5\t-2.5", "Trend Search", "2 -2"},
        {"TQ-35X\t" + other.storedForm(), "TQ-35X", other.storedForm()},
        {"TQ-35X\t''", "TQ-35X", builtIn.storedForm()},  // says nothing, as the writer's empty line
        {"LIMITDAYS\t32767", "LIMITDAYS", "32767"},
        {"LIMITDAYS\t-32768", "LIMITDAYS", "-32768"},
        {"LIMITDAYS\t0", "LIMITDAYS", "0"},
    };
    // An apostrophe at the start, in the middle, at the end or alone in every text the file keeps:
    // doubled between the quote marks, as the writer gives it.
    for (const QString text : {"'start", "mid'dle", "end'", "'"}) {
        const QString quoted = u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
        const QString shown = Field(text);
        cases.push_back({"Factory Record Suffix\t" + quoted, "Factory Record Suffix", shown});
        cases.push_back({"COMM Settings\t" + quoted, "COMM Settings", shown});
        cases.push_back({"Font\t" + quoted + "\t10\tTrue", "Font", shown + " 10 True False False"});
        cases.push_back({"Gas Inst\t1\t" + quoted + "\tTRUE\tFalse\t1\t" + quoted + "\t1\t2\t0.5\t100\t50\t40\t255",
                         "Gas Inst 1", shown + " True False 1 " + shown + " 1 2 0.5 100 50 40 255"});
        cases.push_back({"Conv Param\t" + quoted + "\t0.5\tHC\t0.25", "Conv Param", shown + " 0.5 'HC' 0.25"});
        cases.push_back({"ChgGas\t1\t1\t" + quoted + "\tTRUE\tFalse\t1\t" + quoted + "\t1\t2\t0.5\t100\t50",
                         "ChgGas 1 1", shown + " True False 1 " + shown + " 1 2 0.5 100 50"});
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // A run after the first: the first run's own window size (a count of 1) would replace the
        // stored one.
        WriteProgramFile(QStringLiteral("TQ-35X.ini"), ("Execute Count\t41\r\n" + c.line + "\r\n").toUtf8());
        StartAsTheProgram();
        const QMap<QString, QString> read = FileValues();
        EXPECT_EQ(read.value(c.key).toStdString(), c.readsAs.toStdString());
        const QStringList firstWrite = CloseAsTheProgram();
        QMap<QString, QString> written = FileValues();
        for (auto value = read.cbegin(); value != read.cend(); ++value) {
            if (value.key() != "Size Values") {
                EXPECT_EQ(written.value(value.key()).toStdString(), value.value().toStdString())
                    << "collected by the window: " << value.key().toStdString();
            }
        }
        // Each write stores the count one up, up to its largest value.
        const int32_t count = Settings().ExecuteCount;
        written["Execute Count"] = Fields(count == std::numeric_limits<int32_t>::max() ? count : count + 1);

        StartAsTheProgram();
        const QMap<QString, QString> readAgain = FileValues();
        for (auto value = written.cbegin(); value != written.cend(); ++value)
            EXPECT_EQ(readAgain.value(value.key()).toStdString(), value.value().toStdString())
                << value.key().toStdString();
        const QStringList secondWrite = CloseAsTheProgram();
        for (qsizetype i = 0; i < std::max(firstWrite.size(), secondWrite.size()); ++i)
            EXPECT_EQ(secondWrite.value(i).toStdString(), firstWrite.value(i).toStdString());
    }
}
