// The export text of each kind of stored log, byte for byte: logs stored as downloads store
// them, opened in the Log Browse view and written with TAB and ",". The whole-text cases run in
// a child process with the user's settings of en_US (date separator "/") or de_DE (decimal
// comma, date separator ".").
#include "BrowseViewFixture.h"

#include "core/Readings.h"
#include "logs/LogRecordSupport.h"
#include "logs/clsHistorys.h"
#include "logs/clsInterval.h"
#include "ui/print/ReportPage.h"
#include "ui/views/BrowseText.h"

#include <QFile>

using namespace browsetest;

namespace {

// Lines written with "|" between fields, each ended by CR LF, the fields then joined by `separator`.
QString Text(const QStringList &lines, const QString &separator = QStringLiteral("\t")) {
    QString text;
    for (const QString &line : lines)
        text += QString(line).replace(u'|', separator) + QLatin1String("\r\n");
    return text;
}

// Six samples a minute apart from 08:01; an alarm of the first gas and a warning of the second in
// the second of sample 2, and an over-range of the third gas between samples 4 and 5.
int32_t StoreIntervalTrend() {
    const std::vector<std::array<double, 4>> values{{1.5, 20.9, 3, 0}, {12.5, 30.0, 4, 0}, {150, 20.7, 600, 0},
                                                    {2.5, 20.6, 6, 0}, {3.5, 20.5, 7, 0},  {4.5, 20.4, 8, 0}};
    return Store<clsIntervals>(
        sim::intervalTrend(1, kTester, Gases("CH4"), At(8, 0), 60, values, {{1, 2, 2, 0}, {2, 1, 2, 0}, {3, 5, 4, 20}}), 1);
}

const QStringList kIntervalHeader{
    "Data Sample (Interval Trend)", "Property|Value",         "Name|iv01080000", "Start Date/Time|2024/03/01 08:00:00",
    "Serial No.|SN-9",              "Station ID|BENCH",       "User ID|TESTER",  "Data Count|8",
    "Interval Time (sec)|60",
};

// The header, the summary without an empty line before it, the table after one: an event in
// the second of a sample carries its readings, an event between samples only words.
TEST_F(LogBrowse, IntervalTrendTextWholeWithTabAndComma) {
    if (!RunsInLocale("en_US.UTF-8"))
        return;
    open(1, StoreIntervalTrend());
    const QStringList lines = kIntervalHeader + QStringList{
        "Gas(FullScale)|Avg|Max|Min",
        "CH4(2000%LEL)|29.1|150.0|-----",
        "O2 (25)|22.2|OVER|20.4",
        "CO (500)|105|OVER|-----",
        "----(---)|-----|-----|-----",
        "",
        "No|Date/Time|CH4(2000%LEL)|O2 (25)|CO (500)|----(---)",
        "1|2024/03/01 08:01:00|1.5|20.9|3|-----",
        "2|2024/03/01 08:02:00|ALARM(12.5)|WARNING(OVER)|4|-----",
        "3|2024/03/01 08:03:00|150.0|20.7|OVER|-----",
        "4|2024/03/01 08:04:00|2.5|20.6|6|-----",
        "5|2024/03/01 08:04:20|-----|-----|OVER|-----",
        "6|2024/03/01 08:05:00|3.5|20.5|7|-----",
        "7|2024/03/01 08:06:00|4.5|20.4|8|-----",
    };
    EXPECT_EQ(view->MakeBrowseText(QStringLiteral("\t")), Text(lines));
    EXPECT_EQ(view->MakeBrowseText(QStringLiteral(",")), Text(lines, QStringLiteral(",")));
    // The text is the whole log whatever the table shows.
    view->chkEvent()->click();
    ASSERT_EQ(table().Rows(), 3);
    EXPECT_EQ(view->MakeBrowseText(QStringLiteral("\t")), Text(lines));
}

// In the second unit the first gas's figures and readings are converted; its limit stays 2000
// in the first unit's terms and its status words stay.
TEST_F(LogBrowse, IntervalTrendTextInTheSecondUnit) {
    if (!RunsInLocale("en_US.UTF-8"))
        return;
    Settings().ShowConverted = true;
    open(1, StoreIntervalTrend());
    const QStringList lines = view->MakeBrowseText(QStringLiteral("|")).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.mid(10, 2), (QStringList{"CH4(100VOL%)|1.5|7.5|-----", "O2 (25)|22.2|OVER|20.4"}));
    EXPECT_EQ(lines[15], "No|Date/Time|CH4(100VOL%)|O2 (25)|CO (500)|----(---)");
    EXPECT_EQ(lines[16], "1|2024/03/01 08:01:00|0.1|20.9|3|-----");
    EXPECT_EQ(lines[17], "2|2024/03/01 08:02:00|ALARM(0.6)|WARNING(OVER)|4|-----");
}

// Samples and events dated on or before 1998/01/01 are not written: the text ends with the heads.
TEST_F(LogBrowse, IntervalTrendTextWithoutDatedLinesEndsWithTheHeads) {
    const int32_t seqNo = StoreIntervalTrend();
    {
        Database db = OpenLogDatabase(false);
        db.exec(QStringLiteral("UPDATE Interval_Data SET Datetimes = '1997-12-31 00:00:00'"));
        db.exec(QStringLiteral("UPDATE Interval_Event SET Datetimes = '1998-01-01 00:00:00'"));
    }
    open(1, seqNo);
    const QString text = view->MakeBrowseText(QStringLiteral("\t"));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n\r\nNo\tDate/Time\tCH4(2000%LEL)\tO2 (25)\tCO (500)\t----(---)\r\n")))
        << text.toStdString();
}

TEST_F(LogBrowse, AlarmTrendTextWholeWithTabAndComma) {
    if (!RunsInLocale("en_US.UTF-8"))
        return;
    open(2, StoreAlarmTrend(3, "CH4", {5, 20.9, 600, -101}));
    const QStringList lines{
        "Data Sample (Alarm Trend)",
        "Property|Value",
        "Name|al01120000",
        "Alarm Date/Time|2024/03/01 12:00:00",
        "Serial No.|SN-9",
        "Station ID|BENCH",
        "User ID|TESTER",
        "Data Count|3",
        "Interval Time (sec)|10",
        "",
        "No|Date/Time|CH4(2000%LEL)|O2 (25 )|CO (500 )|----(---)",
        "1|2024/03/01 11:00:00|5.0|20.9|OVER|-----",
        "2|2024/03/01 11:00:10|5.0|20.9|OVER|-----",
        "3|2024/03/01 11:00:20|5.0|20.9|OVER|-----",
    };
    EXPECT_EQ(view->MakeBrowseText(QStringLiteral("\t")), Text(lines));
    EXPECT_EQ(view->MakeBrowseText(QStringLiteral(",")), Text(lines, QStringLiteral(",")));
    EXPECT_EQ(AlarmTrendText(view->BrowsedAlarm(), QStringLiteral("\t")), Text(lines));
}

// A decimal comma and an identity text holding the separator or a quote are quoted with ",";
// with TAB they stand as they are. Dates take the user's separators.
TEST_F(LogBrowse, FieldsHoldingTheSeparatorAreQuoted) {
    if (!RunsInLocale("de_DE.UTF-8"))
        return;
    const int32_t seqNo = StoreAlarmTrend(1);
    {
        Database db = OpenLogDatabase(false);
        db.exec(QStringLiteral("UPDATE Log_Head SET SerialNo = ?, StationID = ? WHERE SeqNo = ?"),
                {QStringLiteral("SN,9"), QStringLiteral("BENCH \"A\""), seqNo});
    }
    open(2, seqNo);
    const QStringList comma = view->MakeBrowseText(QStringLiteral(",")).split(QStringLiteral("\r\n"));
    EXPECT_EQ(comma[3], "Alarm Date/Time,2024.03.01 12:00:00");
    EXPECT_EQ(comma[4], "Serial No.,\"SN,9\"");
    EXPECT_EQ(comma[5], "Station ID,\"BENCH \"\"A\"\"\"");
    EXPECT_EQ(comma[11], "1,2024.03.01 11:00:00,\"5,0\",\"20,9\",3,-----");
    const QStringList tab = view->MakeBrowseText(QStringLiteral("\t")).split(QStringLiteral("\r\n"));
    EXPECT_EQ(tab[4], "Serial No.\tSN,9");
    EXPECT_EQ(tab[5], "Station ID\t\"BENCH \"\"A\"\"\"");
    EXPECT_EQ(tab[11], "1\t2024.03.01 11:00:00\t5,0\t20,9\t3\t-----");
}

// A history is written as stored: newest first, readings in their decimals, neither converted
// nor tested against a limit, and a channel without a gas keeps its readings.
TEST_F(LogBrowse, CalibrationHistoryTextWhole) {
    if (!RunsInLocale("en_US.UTF-8"))
        return;
    const auto instrument = TesterInstrument();
    for (int16_t c = 0; c < 7; ++c) {
        instrument->setGasName(c, c < 2 ? QStringLiteral("CH4") : QString());
        instrument->setGasEnabled(c, c < 2);
        instrument->setGasPoint(c, c == 0 ? 0 : 1);
    }
    clsHistorys history;
    history.setInstruments(instrument);
    for (const QDateTime &when : {At(9, 0), At(10, 30)})
        for (int16_t channel = 0; channel < 7; ++channel) {
            const QByteArray line = channel == 0   ? sim::historyLine(1, when, "  MAX", "*****")
                                    : channel == 1 ? sim::historyLine(1, when, 1.5, 250, 1)
                                                   : sim::historyLine(1, when, 3.0, 4.0, 1);
            for (bool test : {true, false})
                ASSERT_TRUE(history.SetDatas(channel, QString::fromLatin1(line), test));
        }
    history.Item(1)->setInstrument(instrument);
    history.Item(1)->HistoryUpdate();
    Settings().ShowConverted = true;
    open(3, LastSeqNo(3));
    const clsHistory &log = view->BrowsedHistory();
    QString headDate = FullDateTimeText(0);
    OleDate stored = 0;
    if (VariantDate(log.GasBaseInfo(1), stored))
        headDate = FullDateTimeText(stored);
    const QString titles = GasColumnTitle(&log, 0, true) + u'|' + GasColumnTitle(&log, 1, true) + QStringLiteral("|----(---)").repeated(5);
    EXPECT_EQ(view->MakeBrowseText(QStringLiteral("\t")),
              Text({"Data Sample (Cal. History)", "Serial No.|SN-9", "Station ID|BENCH", "User ID|TESTER",
                    "Last Download|" + headDate, "", "No|Date/Time||" + titles,
                    "1|2024/03/01 10:30:00|Before|MAX|1.5|3.0|3.0|3.0|3.0|3.0",
                    "||After|-----|250.0|4.0|4.0|4.0|4.0|4.0",
                    "2|2024/03/01 09:00:00|Before|MAX|1.5|3.0|3.0|3.0|3.0|3.0",
                    "||After|-----|250.0|4.0|4.0|4.0|4.0|4.0"}));
}

// Event logs are read from the database at each call, newest first, under their fixed heads.
TEST_F(LogBrowse, EventLogTextsWhole) {
    if (!RunsInLocale("en_US.UTF-8"))
        return;
    InstallStoredLogs();
    const QStringList identity{"Serial No.|SN-0001", "Station ID|STATION A", "User ID|USER 01",
                               "Last Download|2024/04/28 09:00:00", ""};
    struct Case {
        int32_t types;
        QStringList lines;
    };
    const Case cases[] = {
        {5, QStringList{"Data Sample (Alarm Events)"} + identity +
                QStringList{"No|Date/Time|Gas|Event", "1|2024/04/25 09:10:00|CO (500)|WARNING",
                            "2|2024/04/25 09:00:00|CH4(100)|ALARM"}},
        {6, QStringList{"Data Sample (Trouble Events)"} + identity +
                QStringList{"No|Date/Time|Gas/Body|Event", "1|2024/04/25 09:01:00|Body|FAIL(Sen.)"}},
        {7, QStringList{"Data Sample (Power Events)"} + identity +
                QStringList{"No|Date/Time|Power", "1|2024/04/25 10:00:00|OFF", "2|2024/04/25 09:00:00|ON"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.types);
        open(c.types, fixtureLog(c.types));
        EXPECT_EQ(view->MakeBrowseText(QStringLiteral("\t")), Text(c.lines));
        EXPECT_EQ(view->MakeBrowseText(QStringLiteral(",")), Text(c.lines, QStringLiteral(",")));
    }

    // Rows added since the log was opened are written; a code without a word and Null columns
    // give empty fields.
    const int32_t seqNo = fixtureLog(5);
    open(5, seqNo);
    {
        Database db = OpenLogDatabase(false);
        const QString insert =
            QStringLiteral("INSERT INTO Alarm_Event (SeqNo, RelNo, Dates, GasName, Alarm_Type) VALUES (?, ?, ?, ?, ?)");
        db.exec(insert, {9001, seqNo, QStringLiteral("2024-04-26 10:00:00"), QStringLiteral("CO"), -116});
        db.exec(insert, {9002, seqNo, QVariant(), QVariant(), QVariant()});
    }
    const QStringList lines = view->MakeBrowseText(QStringLiteral("|")).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.mid(7), (QStringList{"1|2024/04/26 10:00:00|CO|", "2|2024/04/25 09:10:00|CO (500)|WARNING",
                                         "3|2024/04/25 09:00:00|CH4(100)|ALARM", "4|||", ""}));
}

// Nothing selected gives no text; an event log whose head row or database is gone fails.
TEST_F(LogBrowse, TextOfNoLogAndOfLostEventLogs) {
    EXPECT_EQ(view->MakeBrowseText(QStringLiteral("\t")), "");
    SelectedLogType = 4;
    EXPECT_EQ(view->MakeBrowseText(QStringLiteral("\t")), "");
    InstallStoredLogs();
    const int32_t seqNo = fixtureLog(6);
    open(6, seqNo);
    {
        Database db = OpenLogDatabase(false);
        db.exec(QStringLiteral("DELETE FROM Log_Head WHERE SeqNo = ?"), {seqNo});
    }
    EXPECT_THROW(view->MakeBrowseText(QStringLiteral("\t")), LogNotStored);
    QFile::remove(LogDatabasePath());
    EXPECT_THROW(view->MakeBrowseText(QStringLiteral("\t")), DatabaseError);
}

}  // namespace
