// Reports printed for real: the printer list answered through the dialog seam, the "PDF file"
// entry (no print queue exists here), the PDF read back with poppler's tools.
#include "ui/main/MainWindowFixture.h"

#include "core/LogDatabase.h"
#include "core/TextForms.h"
#include "logs/clsAlarm.h"
#include "logs/clsInterval.h"
#include "platform/FlexGrid.h"
#include "support/FileConditions.h"
#include "support/StoredLogsFixture.h"
#include "ui/graph/uclZelGraph.h"
#include "ui/print/PrinterSurface.h"
#include "ui/print/frmPrint.h"
#include "ui/print/frmSetPrinter.h"
#include "ui/views/BrowseTables.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

namespace {

// Runs one poppler tool and returns its standard output. A tool that cannot start or does not
// finish within 60 seconds records a failure but still returns whatever was read, which may be
// empty; the callers' parsing then yields zeros or empty text.
QString Run(const QString &tool, const QStringList &arguments) {
    QProcess process;
    process.start(tool, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << tool.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// With no usable pdfinfo output, pages stay 0 and both sizes stay 0, so the page and orientation
// checks fail instead of passing by accident.
struct PdfInfo {
    int pages = 0;
    double width = 0, height = 0;  // points
};

// Reads the "Pages:" and "Page size: W x H" lines of pdfinfo; an unmatched pattern captures an
// empty string, which converts to 0.
PdfInfo Info(const QString &file) {
    const QString text = Run("pdfinfo", {file});
    PdfInfo info;
    info.pages = QRegularExpression("Pages:\\s+(\\d+)").match(text).captured(1).toInt();
    const auto size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(text);
    info.width = size.captured(1).toDouble();
    info.height = size.captured(2).toDouble();
    return info;
}

// -layout keeps each printed row on one text line, which the ordered searches and lineOf rely on.
// -f and -l with the same number restrict the text to that one page, and "-" sends it to standard
// output.
QString PageText(const QString &file, int page) {
    return Run("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page), file, "-"});
}

// An unreadable file gives an empty array, so a comparison with earlier bytes fails rather than
// stopping the test.
QByteArray Bytes(const QString &file) {
    QFile read(file);
    return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
}

// Page 1 as a picture among the build's artefacts, for a person to look at.
void SavePage(const QString &file, const QString &name) {
    // Renders at 70 dots per inch, first page only; -singlefile keeps pdftoppm from adding a page
    // number, so the PNG takes exactly the given name plus its extension.
    Run("pdftoppm", {"-png", "-r", "70", "-f", "1", "-l", "1", "-singlefile", file,
                     QDir(TQ_ARTEFACT_DIR).filePath(name)});
}

// Each test prints through the real frmPrint into PDF files under the program folder, with every
// dialog answered ahead of time through the fixture's dialogs object.
class PrintToPdf : public MainWindowTest {
protected:
    // The base fixture is set up first. The print queue source then hands out the member queues at
    // each print, so a test that assigns queues changes the printer list of its next print; left
    // untouched, the list is the one choosePdf expects, with "PDF file" preselected.
    void SetUp() override {
        MainWindowTest::SetUp();
        testsupport::InstallStoredLogs();
        QDir().mkpath(TQ_ARTEFACT_DIR);
        SetPrintQueueSource([this] { return queues; });
    }
    // The queue source is cleared before the base teardown because its function captures this
    // fixture.
    void TearDown() override {
        SetPrintQueueSource({});
        MainWindowTest::TearDown();
    }

    // The printer list answered with its preselected "PDF file" entry, then the file.
    void choosePdf(const QString &file) {
        // The two answers are queued in the order the print asks for them, first the printer list
        // and then the save dialog; the checks run inside the list while it is open.
        dialogs.answerModal([](QDialog &list) {
            auto *printers = list.findChild<QComboBox *>("cmbList");
            ASSERT_TRUE(printers);
            EXPECT_EQ(list.windowTitle(), "Printer List");
            EXPECT_EQ(printers->currentText(), "PDF file");
            list.findChild<QPushButton *>("cmdOk")->click();
        });
        dialogs.answerFile(file);
    }

    // Only the kind and the log's SeqNo are set; every other field of the request keeps its
    // default.
    static void print(int32_t kind, int32_t seqNo) {
        PrintRequest request;
        request.DataType = kind;
        request.SeqNo = seqNo;
        print(request);
    }

    // A fresh form per print, so nothing from an earlier print carries over; GoPrinter runs the
    // whole flow, printer list, save dialog and any message boxes, all answered from the queued
    // answers.
    static void print(const PrintRequest &request) {
        frmPrint form;
        form.GoPrinter(request);
    }

    // Hidden files are listed too, so a dot-named temporary or leftover file next to a PDF is
    // counted.
    QStringList filesIn(const QString &folder) const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Read by the queue source at each print; only the printer list test assigns it.
    PrintQueues queues;
};

// Kinds 3, 5, 6 and 7 each load a log stored by the fixture, chosen by serial number, and must fit
// one portrait page whose text holds the title and the listed labels in order.
TEST_F(PrintToPdf, EachStoredLogReportPrintsOnOnePortraitPage) {
    const struct { int kind; const char *serial; const char *title; QStringList lines; } reports[] = {
        {3, "SN-0001", "Data Sample (Calibration History)", {"Serial No.", "SN-0001", "Before", "After"}},
        {5, "SN-0001", "Data Sample (Alarm Event)", {"User ID", "USER 01", "Date/Time", "Gas", "Event"}},
        {6, "SN0003", "Data Sample (Trouble Event)", {"Station ID", "Gas/Body", "Event"}},
        {7, "SN 0002", "Data Sample (Power Event)", {"SN 0002", "Power", "OFF", "ON"}},
    };
    for (const auto &r : reports) {
        // One file name per kind, so no report meets an earlier one's file and no overwrite
        // question is asked.
        const QString file = programFile(QStringLiteral("kind%1.pdf").arg(r.kind));
        choosePdf(file);
        print(r.kind, testsupport::StoredSeqNo(r.kind, r.serial));
        ASSERT_TRUE(QFileInfo::exists(file)) << r.kind;
        const PdfInfo info = Info(file);
        EXPECT_EQ(info.pages, 1) << r.kind;
        // Portrait means narrower than high, in pdfinfo's points.
        EXPECT_LT(info.width, info.height) << r.kind;
        const QString text = PageText(file, 1);
        EXPECT_TRUE(text.contains(r.title)) << text.toStdString();
        qsizetype at = 0;
        // Each label is searched from where the previous one was found, so the labels must appear
        // in this order; two may start at the same place.
        for (const QString &line : r.lines) {
            at = text.indexOf(line, at);
            EXPECT_GE(at, 0) << r.kind << " " << line.toStdString();
        }
        SavePage(file, QStringLiteral("Print-kind%1").arg(r.kind));
    }
    // Every queued answer was used and no message box appeared, so all four prints went through
    // without an error.
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(dialogs.messages().empty());
}

// The fixture's trends as tables and as graphs, each on one portrait page; the interval trend's
// table is the Log Browse table as the page fills it.
TEST_F(PrintToPdf, TrendReportsPrintAsTablesAndAsGraphs) {
    // Both trends are loaded before any request points at them; the requests hold their addresses,
    // so these objects must outlive every print below.
    clsInterval interval;
    interval.setSeqNo(testsupport::StoredSeqNo(1, "SN-0001"));
    ASSERT_TRUE(interval.ReLoad());
    clsAlarm alarm;
    alarm.setSeqNo(testsupport::StoredSeqNo(2, "SN-0001"));
    ASSERT_TRUE(alarm.ReLoad());
    FlexGrid summary, browse;  // filled as the Log Browse page fills them, the summary first
    FillIntervalSummary(summary, interval);
    FillIntervalTable(browse, interval, false);
    // The text of the table's last row in column 1; finding it on page 1 shows the interval table
    // fits one page.
    const QString lastRow = browse.TextMatrix(browse.Rows() - 1, 1);
    // Gas 0's name of each trend, expected in the property block and in the graph's caption.
    const QString intervalName = interval.GasBaseInfo(0).toString(), alarmName = alarm.GasBaseInfo(0).toString();

    // The alarm trend's samples 351 to 370 make a table of 370 rows.
    const struct {
        int kind;
        // 0 prints the table and -1 the graph, as the file names below read it.
        int16_t printType;
        // The page count expected from pdfinfo: six for the alarm table, one for each other
        // report.
        int pages;
        const char *title;
        QStringList lines;
    } reports[] = {
        {1, 0, 1, "Data Sample (Interval Trend)",
         {"Property", intervalName, "Start Date/Time", "Gas(FullScale)", "Min Date/Time", "No", "Date/Time",
          browse.TextMatrix(0, 2), lastRow}},
        {1, -1, 1, "Data Sample (Interval Trend)",
         {"Property", "Gas(FullScale)", "Min Date/Time", "Data Browse (" + intervalName + ") - Interval Trend", "Sampling Date/Time"}},
        {2, 0, 6, "Data Sample (Alarm Trend)", {"Property", alarmName, "Alarm Date/Time", "No", "Date/Time", GeneralDateText(alarm.DateTimes(0))}},
        {2, -1, 1, "Data Sample (Alarm Trend)", {"Alarm Date/Time", "Data Browse (" + alarmName + ") - Alarm Trend", "Sampling Date/Time"}},
    };
    for (const auto &r : reports) {
        // The trace labels every failure inside the loop with the report it came from.
        SCOPED_TRACE(testing::Message() << "kind " << r.kind << (r.printType ? " graph" : " table"));
        PrintRequest request;
        request.DataType = r.kind;
        request.PrintType = r.printType;
        // Every request carries both trends and the browse snapshot, so the four reports differ
        // only in DataType and PrintType.
        request.IntervalData = &interval;
        request.AlarmData = &alarm;
        request.grid = TakeGridSnapshot(browse);
        // One file per kind and type, so the alarm table's file is still there for the last-page
        // check after the loop.
        const QString name = QStringLiteral("Print-kind%1-%2").arg(r.kind).arg(r.printType ? "graph" : "table");
        const QString file = programFile(name + ".pdf");
        choosePdf(file);
        print(request);
        ASSERT_TRUE(QFileInfo::exists(file));
        const PdfInfo info = Info(file);
        EXPECT_EQ(info.pages, r.pages);
        EXPECT_LT(info.width, info.height);
        const QString text = PageText(file, 1);
        EXPECT_TRUE(text.contains(r.title)) << text.toStdString();
        qsizetype at = 0;
        for (const QString &line : r.lines) {
            at = text.indexOf(line, at);
            // An ASSERT ends the whole test, so a missing label also skips the later reports and
            // the last-page check; the message prints the page text to show what came instead.
            ASSERT_GE(at, 0) << line.toStdString() << "\n" << text.toStdString();
        }
        SavePage(file, name);
    }
    // The alarm table's last page ends with the last sample.
    const QString last = PageText(programFile("Print-kind2-table.pdf"), 6);
    EXPECT_TRUE(last.contains("No")) << "the heads again";
    // Row number 370 as a whole word, then spaces, then the date of sample 369: rows count from 1
    // while DateTimes counts from 0.
    EXPECT_TRUE(last.contains(QRegularExpression("\\b370\\s+" + QRegularExpression::escape(GeneralDateText(alarm.DateTimes(369)))))) << last.toStdString();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(dialogs.messages().empty());
}

// A locale whose short date has no punctuation ("d MMM yyyy"): the header's times of the maxima
// and the graph's labels below it both write "/" between month and day.
TEST_F(PrintToPdf, TheTrendHeaderWritesItsTimesAsTheGraphDoesWithoutDatePunctuation) {
    // Outside the C locale the test returns at once and passes without checking anything.
    if (!testsupport::RunsInLocale("C"))
        return;
    clsInterval interval;
    interval.setSeqNo(testsupport::StoredSeqNo(1, "SN-0001"));
    ASSERT_TRUE(interval.ReLoad());
    PrintRequest request;
    request.DataType = 1;
    request.PrintType = -1;
    request.IntervalData = &interval;
    const QString file = programFile("header-c.pdf");
    choosePdf(file);
    print(request);
    ASSERT_TRUE(QFileInfo::exists(file));
    const QString text = PageText(file, 1);
    // A fixed month/day form with slashes, whatever the locale's short date writes.
    const auto monthDayTime = [](const QDateTime &when) { return when.toString("MM/dd HH:mm:ss"); };
    // The first page line that begins, after spaces, with the caption; with no such line value(0)
    // gives an empty string, so the contains checks below fail instead of throwing.
    const auto lineOf = [&text](const QString &caption) {
        return text.split('\n').filter(QRegularExpression("^\\s*" + QRegularExpression::escape(caption))).value(0);
    };
    const QString maxima = lineOf("Max Date/Time");
    // The expected times are the trend's GasListInfo values read as date and time, in the same
    // slashed form.
    EXPECT_TRUE(maxima.contains(monthDayTime(interval.GasListInfo(0, 11).toDateTime()))) << text.toStdString();
    EXPECT_TRUE(lineOf("Min Date/Time").contains(monthDayTime(interval.GasListInfo(1, 12).toDateTime())))
        << text.toStdString();
    // The graph's first axis label is the first sample's OLE date converted to a QDateTime, found
    // anywhere on the page.
    EXPECT_TRUE(text.contains(monthDayTime(OleDateToDateTime(interval.DateTimes(0))))) << "the graph's first label";
    SavePage(file, "Print-kind1-graph-C");
}

// A graph request without an interval trend: the one queued OK answers the error box, and nothing
// else is asked.
TEST_F(PrintToPdf, ATrendGraphThatCannotBeLoadedPrintsNothingAndSaysWhy) {
    PrintRequest request;
    request.DataType = 1;
    request.PrintType = -1;  // no interval trend handed over
    // Queued before the print, as the box appears during GoPrinter.
    dialogs.answer(MsgResult::OK);
    // The form stays in scope so its zelPrint graph can be inspected after the failed print.
    frmPrint form;
    form.GoPrinter(request);
    // The box carries a leading sentence and then the error's own text.
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_TRUE(dialogs.messages()[0].text.startsWith("The report could not be printed."));
    EXPECT_TRUE(dialogs.messages()[0].text.contains("Object variable or With block variable not set"));
    // Only the message box was shown: the printer list never opened.
    EXPECT_EQ(dialogs.sequence().size(), 1) << "no printer list";
    EXPECT_EQ(form.zelPrint()->SampleDataCount(), 1);  // emptied
    EXPECT_EQ(form.zelPrint()->SampleCount(), 0);
    // No PDF of any name was written to the program folder.
    EXPECT_FALSE(filesIn(testsupport::programFolder()).join(' ').contains(".pdf"));
}

TEST_F(PrintToPdf, TheCalibrationHistoryPagePrintsItsListInLandscapeOverTwoPages) {
    {
        // 80 extra rows in one transaction: serials LIST-00 to LIST-79, each a minute older than
        // the one before, counting back from 2023-06-01 12:00, so LIST-79, at 10:41, is the
        // oldest. The scope closes the database before the window reads it.
        Database db = OpenLogDatabase(false);
        Database::Transaction transaction(db);
        for (int i = 0; i < 80; ++i)
            db.exec("INSERT INTO cLatestHist (SeqNo, SerialNo, UserID, StationID, WriteDates) VALUES (?, ?, 'U', 'S', ?)",
                    {100 + i, QStringLiteral("LIST-%1").arg(i, 2, 10, QLatin1Char('0')),
                     QDateTime(QDate(2023, 6, 1), QTime(12, 0)).addSecs(-60 * i).toString("yyyy-MM-dd HH:mm:ss")});
        transaction.commit();
    }
    // The window is loaded only after the rows exist, so its list includes them.
    LoadWindow();
    window->show();
    window->cmdInst_Click(3);
    const QString file = programFile("list.pdf");
    choosePdf(file);
    // The click starts the print, answered by choosePdf.
    control<QPushButton>("cmdLastCal")->click();
    ASSERT_TRUE(QFileInfo::exists(file));
    const PdfInfo info = Info(file);
    // With the fixture's logs and the 80 rows, the list takes exactly two pages; wider than high
    // means landscape.
    EXPECT_EQ(info.pages, 2);
    EXPECT_GT(info.width, info.height);
    const QString first = PageText(file, 1), second = PageText(file, 2);
    EXPECT_TRUE(first.contains("Data Sample (Last Calibration)"));
    EXPECT_LT(first.indexOf("SN0003"), first.indexOf("SN 0002"));  // newest first, as listed
    EXPECT_TRUE(second.contains("Data Sample (Last Calibration)"));
    // Page 2 repeats the report title and the column heads before its rows.
    EXPECT_TRUE(second.contains("SerialNo")) << "the heads again";
    EXPECT_TRUE(second.contains("LIST-79"));  // the oldest row comes last
    // The Last Download column is left out of the printed list.
    EXPECT_FALSE(first.contains("Last Download"));
    SavePage(file, "Print-kind4");
}

// Three failures in a row; each is answered by one OK, and the messages list grows by one per
// print.
TEST_F(PrintToPdf, AFailureLeavesNoPdfAndSaysWhy) {
    // A target that cannot be replaced: the whole document is written, then refused.
    const QString blocked = programFile("blocked.pdf");
    // A directory sits at the target's path.
    QDir().mkpath(blocked);
    choosePdf(blocked);
    // The OK is queued for the error box that follows the printer list and the save dialog.
    dialogs.answer(MsgResult::OK);
    print(5, testsupport::StoredSeqNo(5, "SN-0001"));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_TRUE(dialogs.messages()[0].text.startsWith("The report could not be printed.")) << dialogs.messages()[0].text.toStdString();
    EXPECT_EQ(dialogs.messages()[0].title, "Print");
    // The directory is left where it was, not replaced by a file.
    EXPECT_TRUE(QFileInfo(blocked).isDir());

    // A log deleted after it was opened prints nothing and says so.
    const QString gone = programFile("gone.pdf");
    choosePdf(gone);
    dialogs.answer(MsgResult::OK);
    // SeqNo 99999 matches no stored log of kind 6.
    print(6, 99999);
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(dialogs.messages()[1].text, "The log is no longer stored. Nothing was printed.");

    // An unreadable database.
    const int32_t alarms = testsupport::StoredSeqNo(5, "SN-0001");
    // With the database file gone, the error box names its path.
    QFile::remove(LogDatabasePath());
    // The name "gone" is reused because the previous print wrote nothing there.
    choosePdf(gone);
    dialogs.answer(MsgResult::OK);
    print(5, alarms);
    ASSERT_EQ(dialogs.messages().size(), 3u);
    EXPECT_TRUE(dialogs.messages()[2].text.contains(LogDatabasePath()));

    // None of the three prints left a final or partial PDF; on failure the folder's listing is
    // printed.
    EXPECT_FALSE(filesIn(testsupport::programFolder()).join(' ').contains(".pdf")) << filesIn(testsupport::programFolder()).join(' ').toStdString();
    EXPECT_EQ(dialogs.pending(), 0);
}

// The save dialog proposes one name per report kind, so a second print meets the first one's
// file: it asks before anything is written, No keeps the file as it is, Yes replaces it with its
// permissions kept. A new file gets the usual mode, the umask applied.
TEST_F(PrintToPdf, PrintingOntoAnExistingFileAsksFirstAndNoKeepsIt) {
    // With umask 0002 a new file gets 0666 minus 0002, that is 0664, which the first print checks.
    const testsupport::Umask umask(0002);
    const QString file = programFile("Data Sample (Alarm Event).pdf");
    choosePdf(file);
    print(5, testsupport::StoredSeqNo(5, "SN-0001"));
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(dialogs.messages().empty()) << "a new file is not asked about";
    EXPECT_EQ(testsupport::FileMode(file), 0664);
    const QStringList before = filesIn(testsupport::programFolder());

    // 0640 means read and write for the owner and read for the group; the Yes print below must
    // keep exactly this mode.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // The first PDF's bytes, kept to show that No leaves the file untouched.
    const QByteArray firstBytes = Bytes(file);

    choosePdf(file);
    // No to the overwrite question; the question itself is the one message recorded.
    dialogs.answer(MsgResult::No);
    print(6, testsupport::StoredSeqNo(6, "SN0003"));
    EXPECT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(Bytes(file), firstBytes);
    EXPECT_TRUE(PageText(file, 1).contains("Data Sample (Alarm Event)"));
    // No temporary file was left beside the kept file either.
    EXPECT_EQ(filesIn(testsupport::programFolder()), before);

    choosePdf(file);
    // Yes replaces the file with the trouble report; the question is asked again, making two
    // messages in all.
    dialogs.answer(MsgResult::Yes);
    print(6, testsupport::StoredSeqNo(6, "SN0003"));
    EXPECT_EQ(dialogs.messages().size(), 2u);
    EXPECT_TRUE(PageText(file, 1).contains("Data Sample (Trouble Event)"));
    EXPECT_EQ(testsupport::FileMode(file), 0640);
    EXPECT_EQ(filesIn(testsupport::programFolder()), before);
    // Each print shows the printer list, then the save dialog, then the overwrite question only
    // when the chosen file already exists, which is from the second print on.
    EXPECT_EQ(dialogs.sequence(), (QStringList{"frmSetPrinter", "save file", "frmSetPrinter", "save file",
                                               "File Found. Over Write OK?", "frmSetPrinter", "save file",
                                               "File Found. Over Write OK?"}));
    EXPECT_EQ(dialogs.pending(), 0);
}

// A disk that fills while the PDF is written (a file size limit stands in for it here), or a
// name the system refuses, prints nothing: the old file stays whole and readable, no partial
// file is left, and the box gives the system's reason.
TEST_F(PrintToPdf, AFullDiskOrARefusedNameKeepsTheOldFileAndSaysWhy) {
    // The first print makes the file that the second one tries to replace.
    const QString file = programFile("events.pdf");
    choosePdf(file);
    print(5, testsupport::StoredSeqNo(5, "SN-0001"));
    const QByteArray oldBytes = Bytes(file);
    const QStringList before = filesIn(testsupport::programFolder());

    choosePdf(file);
    // Answers are used in order: Yes for the overwrite question, then OK for the error box.
    dialogs.answer(MsgResult::Yes);
    dialogs.answer(MsgResult::OK);
    {
        // The limit holds only for the print inside this block, so the checks below read the file
        // without it; 4096 bytes is less than the new PDF needs.
        const testsupport::FileSizeLimit full(4096);
        print(6, testsupport::StoredSeqNo(6, "SN0003"));
    }
    ASSERT_EQ(dialogs.messages().size(), 2u);
    const MessageRequest failure = dialogs.messages()[1];
    // The box text is the leading sentence, a CR LF, the file's path and the system's reason.
    EXPECT_EQ(failure.text, "The report could not be printed.\r\n" + file + ": File too large");
    EXPECT_EQ(failure.title, "Print");
    EXPECT_EQ(Bytes(file), oldBytes);
    // The old file is still a complete one-page PDF.
    EXPECT_EQ(Info(file).pages, 1);
    // No partial file is left in the folder.
    EXPECT_EQ(filesIn(testsupport::programFolder()), before);

    // A name of 304 characters, above the 255-byte name limit of common file systems, so the
    // system refuses it.
    const QString tooLong = programFile(QString(300, u'x') + ".pdf");
    choosePdf(tooLong);
    dialogs.answer(MsgResult::OK);
    print(5, testsupport::StoredSeqNo(5, "SN-0001"));
    ASSERT_EQ(dialogs.messages().size(), 3u);
    EXPECT_EQ(dialogs.messages()[2].text, "The report could not be printed.\r\n" + tooLong + ": File name too long");
    EXPECT_EQ(filesIn(testsupport::programFolder()), before);
    EXPECT_EQ(dialogs.pending(), 0);
}

// A write-protected file of the user's own, answered Yes, is replaced by the whole new PDF and
// keeps its mode, as an export does; the partial file a killed print of it left behind goes.
TEST_F(PrintToPdf, APdfOverAWriteProtectedFileReplacesItAndKeepsItsMode) {
    // The first print creates events.pdf, which is then made read-only for everyone: mode 0444.
    const QString file = programFile("events.pdf");
    choosePdf(file);
    print(5, testsupport::StoredSeqNo(5, "SN-0001"));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    {
        // A dot-named file beside it, holding a cut-off PDF start, which the print must remove.
        QFile leftover(programFile(".events.pdf.k1LLed.tq35x-save"));
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.write("%PDF-1.4 cut short");
    }

    choosePdf(file);
    // Yes is the only answer queued; the one recorded message must be the overwrite question, and
    // on failure the last message's text is printed.
    dialogs.answer(MsgResult::Yes);
    {
        // The hold lasts only for the print.
        const testsupport::PermissionBitsHold hold;
        print(6, testsupport::StoredSeqNo(6, "SN0003"));
    }
    ASSERT_EQ(dialogs.messages().size(), 1u) << dialogs.messages().back().text.toStdString();
    EXPECT_EQ(dialogs.messages()[0].text, "File Found. Over Write OK?");
    EXPECT_TRUE(PageText(file, 1).contains("Data Sample (Trouble Event)"));
    // The new file keeps the old read-only mode.
    EXPECT_EQ(testsupport::FileMode(file), 0444);
    // Filtering on "events.pdf" matches every name containing it, the leftover included, so a
    // single match means the leftover is gone.
    EXPECT_EQ(filesIn(testsupport::programFolder()).filter("events.pdf"), QStringList{"events.pdf"});
    EXPECT_EQ(dialogs.pending(), 0);
}

// Four prints are cancelled in different ways; only the fourth gets past the list to the save
// dialog and cancels there.
TEST_F(PrintToPdf, EscapeTheCloseBoxAndCancelPrintNothing) {
    // Escape is sent to the printer list itself.
    dialogs.answerModal([](QDialog &list) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&list, &escape);
    });
    print(5, testsupport::StoredSeqNo(5, "SN-0001"));
    // The second print's list is closed through its close box.
    dialogs.closeModal();
    print(5, testsupport::StoredSeqNo(5, "SN-0001"));
    // The third print's list is cancelled with cmdCan.
    dialogs.answerModal([](QDialog &list) { list.findChild<QPushButton *>("cmdCan")->click(); });
    print(5, testsupport::StoredSeqNo(5, "SN-0001"));
    // A file dialog answered Cancel.
    dialogs.answerModal([](QDialog &list) { list.findChild<QPushButton *>("cmdOk")->click(); });
    dialogs.cancelFile();
    print(5, testsupport::StoredSeqNo(5, "SN-0001"));
    // The list opened four times and the save dialog once; no message box was needed.
    EXPECT_EQ(dialogs.sequence(), (QStringList{"frmSetPrinter", "frmSetPrinter", "frmSetPrinter", "frmSetPrinter", "save file"}));
    EXPECT_FALSE(filesIn(testsupport::programFolder()).join(' ').contains(".pdf"));
}

TEST_F(PrintToPdf, ThePrinterSurfaceMeasuresThePrintableAreaAndTheSheetInTwips) {
    // A real PDF printer: A4 in landscape.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFileName(programFile("surface.pdf"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    PrinterSurface surface(printer);
    // At 20 twips per point, landscape A4 is 842 by 595 points, so 16840 by 11900 twips.
    EXPECT_EQ(surface.pageWidth(), 842 * 20);  // A4 in whole points
    EXPECT_EQ(surface.pageHeight(), 595 * 20);
    // The scale width is the printable area, narrower than the sheet by its margins, and equal to
    // the page rect's width in points times 20.
    EXPECT_LT(surface.scaleWidth(), surface.pageWidth());
    EXPECT_NEAR(surface.scaleWidth(), printer.pageRect(QPrinter::Point).width() * 20, 0.01);
    EXPECT_TRUE(surface.isPrinter());
    surface.font().setPointSize(12);
    surface.setCurrentX(100);
    surface.setCurrentY(200);
    // printInLine moves right by the text's width and keeps the line.
    surface.printInLine("Data");
    EXPECT_NEAR(surface.currentX(), 100 + surface.textWidth("Data"), 0.01);
    EXPECT_EQ(surface.currentY(), 200);
    // printText ends the line: X goes back to 0 and Y moves down by the text's height.
    surface.printText("Data");
    EXPECT_EQ(surface.currentX(), 0);
    EXPECT_NEAR(surface.currentY(), 200 + surface.textHeight("Data"), 0.01);
    // 12 points are 240 twips; with about 1.15 line spacing that is 276, give or take 72.
    EXPECT_NEAR(surface.textHeight("W"), 12 * 20 * 1.15, 12 * 20 * 0.3);  // about a line of 12 points
    // One new page, then the end of the document, gives two pages.
    surface.newPage();
    surface.endDoc();
    EXPECT_EQ(Info(programFile("surface.pdf")).pages, 2);
}

TEST_F(PrintToPdf, ThePrinterListPreselectsTheLastQueueOfTheDefaultName) {
    // The default "Office" appears twice, and the later entry, index 2, is selected; a default
    // name missing from the list leaves nothing selected.
    const struct { QStringList names; QString defaultName; int selected; } cases[] = {
        {{"Office", "Lab", "Office"}, "Office", 2},
        {{"Office", "Lab"}, "Lab", 1},
        {{"Office", "Lab"}, "Elsewhere", -1},
    };
    for (const auto &c : cases) {
        // Read by the queue source when the next print opens the list.
        queues = {c.names, c.defaultName};
        dialogs.answerModal([&](QDialog &list) {
            auto *printers = list.findChild<QComboBox *>("cmbList");
            EXPECT_EQ(printers->count(), c.names.size());
            EXPECT_FALSE(printers->isEditable());
            EXPECT_EQ(printers->currentIndex(), c.selected) << c.defaultName.toStdString();
            EXPECT_TRUE(list.findChild<QPushButton *>("cmdOk")->isDefault());
            // A picture of the list with its duplicate entries is saved once.
            if (c.selected == 2)
                list.grab().save(QDir(TQ_ARTEFACT_DIR).filePath("frmSetPrinter.png"));
            // OK without a selection prints nothing as well.
            list.findChild<QPushButton *>(c.selected < 0 ? "cmdOk" : "cmdCan")->click();
        });
        // Kind 4 with SeqNo 0; the list is the first thing the print shows.
        print(4, 0);
    }
    // Each print stopped at its list: no save dialog followed.
    EXPECT_EQ(dialogs.sequence(), QStringList(3, "frmSetPrinter"));
}

}  // namespace
