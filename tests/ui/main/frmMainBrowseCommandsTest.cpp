// The Log Browse page's commands in the real main window over the stored-logs fixture: Print
// reaches the print form (a PDF read back), Export keeps the window's last export, Summary lays
// the page out again and Return goes back to the Data page.
#include "ArtefactsHelper.h"
#include "MainWindowFixture.h"

#include "core/LogDatabase.h"
#include "platform/FlexGrid.h"
#include "support/StoredLogsFixture.h"
#include "ui/print/frmSetPrinter.h"
#include "ui/views/LogBrowseView.h"
#include "ui/views/LogNavigator.h"

#include <QComboBox>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// The text of a printed PDF as pdftotext lays it out.
QString PrintedText(const QString &pdf) {
    EXPECT_TRUE(QFileInfo::exists(pdf));
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(text.waitForFinished(60000));
    return QString::fromUtf8(text.readAllStandardOutput());
}

class BrowseCommandsPage : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        testsupport::InstallStoredLogs();
        SetPrintQueueSource([] { return PrintQueues{}; });
    }
    void TearDown() override {
        SetPrintQueueSource({});
        SelectedLogType = SelectedSeqNo = 0;
        MainWindowTest::TearDown();
    }

    // The window on the Log Browse page with the calibration history of the instrument `serial`,
    // stored under `seqNo`.
    frmMain &openHistory(int32_t seqNo, const QString &serial = testsupport::StoredInstruments()[0].serial) {
        {
            Database db = OpenLogDatabase(false);
            const int32_t stored = testsupport::StoredSeqNo(3, serial);
            db.exec(QStringLiteral("UPDATE Log_Head SET SeqNo = ? WHERE SeqNo = ?"), {seqNo, stored});
            db.exec(QStringLiteral("UPDATE cHistory SET RelNo = ? WHERE RelNo = ?"), {seqNo, stored});
        }
        frmMain &w = LoadWindow();
        w.resize(1000, 700);
        w.show();
        control<QPushButton>("cmdInst(2)")->click();
        SelectedLogType = 3;
        SelectedSeqNo = seqNo;
        control<QPushButton>("cmdDetail")->click();
        EXPECT_EQ(visiblePage(), 3);
        return w;
    }
};

// A log stored beyond SeqNo 32767 prints like any other.
TEST_F(BrowseCommandsPage, PrintOfALogBeyond16BitsReachesThePrinter) {
    openHistory(40000);
    const QString pdf = programFile("history.pdf");
    dialogs.answerModal([](QDialog &list) { list.findChild<QPushButton *>("cmdOk")->click(); });
    dialogs.answerFile(pdf);
    control<QPushButton>("cmdBrowse(0)")->click();
    const QString page = PrintedText(pdf);
    EXPECT_TRUE(page.contains("SN-0001")) << page.toStdString();
    EXPECT_TRUE(page.contains("Before")) << page.toStdString();
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(dialogs.pending(), 0);
}

// The printed history shows its gases with the full scales and decimals the instrument had: H2S,
// with two decimals on SN0003, reads 12.50 before and 100.00 after.
TEST_F(BrowseCommandsPage, APrintedHistoryShowsTheInstrumentsScalesAndDecimals) {
    openHistory(50000, QStringLiteral("SN0003"));
    const QString pdf = programFile("history.pdf");
    dialogs.answerModal([](QDialog &list) { list.findChild<QPushButton *>("cmdOk")->click(); });
    dialogs.answerFile(pdf);
    control<QPushButton>("cmdBrowse(0)")->click();
    QStringList heads, befores, afters;
    for (const QString &line : PrintedText(pdf).split(u'\n')) {
        const QStringList words = line.simplified().split(u' ');
        if (words.contains("Date/Time"))
            heads << words.mid(words.indexOf("Date/Time") + 1, 5);
        else if (words.contains("Before"))
            befores << words.mid(words.indexOf("Before") + 1, 5);
        else if (words.contains("After"))
            afters << words.mid(words.indexOf("After") + 1, 5);
    }
    EXPECT_EQ(heads, (QStringList{"CH4(100%LEL)", "O2(25vol%)", "CO(300ppm)", "H2S(30ppm)", "----(---)"}));
    const QStringList newestBefore{"0", "0.0", "0", "12.50", "-----"}, newestAfter{"100", "100.0", "100", "100.00", "-----"};
    EXPECT_EQ(befores, newestBefore + newestBefore);
    EXPECT_EQ(afters, newestAfter + newestAfter);
}

// Two alarm events of one second, newer than the log's others: the Data page's summary, the
// Log Browse table, the export and the printed report list them alike, the later stored first.
// The date index is dropped while the window runs: SQLite then sorts the rows itself, rows of one
// second in the order it read them, and only the query decides how they go.
TEST_F(BrowseCommandsPage, EventsOfOneSecondKeepOneOrderInEveryView) {
    frmMain &w = LoadWindow();
    w.resize(1000, 700);
    w.show();
    const int32_t seqNo = testsupport::StoredSeqNo(5, "SN-0001");
    {
        Database db = OpenLogDatabase(false);
        db.exec(QStringLiteral("DROP INDEX Alarm_Event_RelNo_Dates"));
        for (const auto &[eventSeqNo, gas] : {std::pair{5000, "STORED-1"}, std::pair{5001, "STORED-2"}})
            db.exec(QStringLiteral("INSERT INTO Alarm_Event (SeqNo, RelNo, GasNo, GasName, Alarm_Type, Dates) "
                                   "VALUES (?, ?, 1, ?, -104, '2030-01-01 12:00:00')"),
                    {eventSeqNo, seqNo, QString::fromLatin1(gas)});
    }
    control<QPushButton>("cmdInst(2)")->click();
    // The log chosen in the Data page's list: its summary, then Detail opens it.
    LogNavigator &navigator = w.logNavigator();
    for (QTreeWidgetItemIterator it(navigator.tvwLog()); *it; ++it)
        if (const QString key = (*it)->data(0, Qt::UserRole).toString();
            key.startsWith(QStringLiteral("SN-0001")) && key.endsWith(QStringLiteral(" E")))
            navigator.FillLogList(key);
    QTreeWidgetItem *item = navigator.listItemOf(QStringLiteral("%1 V").arg(seqNo));
    ASSERT_TRUE(item);
    navigator.lvwLogItemClick(item);
    const QStringList newestFirst{"STORED-2", "STORED-1"};
    const FlexGrid *summary = control<FlexGrid>("vfgLog");
    EXPECT_EQ((QStringList{summary->TextMatrix(1, 1), summary->TextMatrix(2, 1)}), newestFirst);

    control<QPushButton>("cmdDetail")->click();
    ASSERT_EQ(visiblePage(), 3);
    const FlexGrid *table = control<FlexGrid>("vfgBrowse");
    EXPECT_EQ((QStringList{table->TextMatrix(1, 2), table->TextMatrix(2, 2)}), newestFirst);

    dialogs.answerFile(programFile("events.csv"), 1);
    control<QPushButton>("cmdBrowse(2)")->click();
    QFile exported(programFile("events.csv"));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(exported.readAll());
    EXPECT_LT(text.indexOf(",STORED-2,"), text.indexOf(",STORED-1,")) << text.toStdString();
    EXPECT_GE(text.indexOf(",STORED-2,"), 0);

    const QString pdf = programFile("events.pdf");
    dialogs.answerModal([](QDialog &list) { list.findChild<QPushButton *>("cmdOk")->click(); });
    dialogs.answerFile(pdf);
    control<QPushButton>("cmdBrowse(0)")->click();
    const QString printed = PrintedText(pdf);
    EXPECT_GE(printed.indexOf("STORED-2"), 0) << printed.toStdString();
    EXPECT_LT(printed.indexOf("STORED-2"), printed.indexOf("STORED-1")) << printed.toStdString();
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(dialogs.pending(), 0);
}

// The export proposes from the window's last export and keeps the new one there; Summary lays
// the page out with the summary above the table; Return shows the Data page, its list focused.
TEST_F(BrowseCommandsPage, ExportSummaryAndReturnActOnTheWindow) {
    frmMain &w = openHistory(90000);
    w.state().LastExportFile = programFile("earlier.bmp");
    dialogs.answerFile(programFile("history.txt"), 3);
    control<QPushButton>("cmdBrowse(2)")->click();
    EXPECT_EQ(dialogs.asked().back().file.fileName, programFile("earlier.csv"));
    EXPECT_EQ(w.state().LastExportFile, programFile("history.txt"));
    EXPECT_TRUE(QFileInfo::exists(programFile("history.txt")));

    auto *summary = control<FlexGrid>("vfgSummary");
    auto *table = control<FlexGrid>("vfgBrowse");
    const int tableTop = table->y();
    control<QPushButton>("cmdBrowse(3)")->click();
    EXPECT_FALSE(summary->isHidden());
    EXPECT_GT(table->y(), tableTop);
    EXPECT_GE(table->y(), summary->y() + summary->height());
    SaveArtefact(&w, QStringLiteral("LogBrowse-commands-summary"));

    control<QPushButton>("cmdBrowse(4)")->click();
    EXPECT_EQ(visiblePage(), 2);
    EXPECT_EQ(w.focusWidget(), control<QTreeWidget>("lvwLog"));
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(dialogs.pending(), 0);
}

}  // namespace
