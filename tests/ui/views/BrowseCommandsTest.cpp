// The commands under the Log Browse views, pressed as a person presses them: the print request
// handed to the window, the offscreen clipboard, export files written through the scripted save
// dialog and read back, the summary switch and Return.
#include "BrowseViewFixture.h"

#include "core/ProgramFolder.h"
#include "platform/RgbValue.h"
#include "support/FileConditions.h"
#include "logs/clsAlarm.h"
#include "logs/clsInterval.h"
#include "ui/graph/uclZelGraph.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace browsetest;

namespace {

QByteArray FileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A folder nobody can add a file to while it lives: read-only, and immutable as well when the
// tests run with the rights to write anyway.
class LockedFolder {
public:
    explicit LockedFolder(const QString &path) : path_(path) {
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (writable())
            setImmutable(true);
    }
    ~LockedFolder() {
        if (immutable_)
            setImmutable(false);
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bool locked() const { return !writable(); }

private:
    bool writable() const {
        QFile probe(QDir(path_).filePath(QStringLiteral("probe")));
        const bool made = probe.open(QIODevice::WriteOnly);
        if (made)
            probe.remove();
        return made;
    }
    void setImmutable(bool on) {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            immutable_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0 && on;
        }
        ::close(fd);
    }

    QString path_;
    bool immutable_ = false;
};

class BrowseCommands : public LogBrowse {
protected:
    void SetUp() override {
        LogBrowse::SetUp();
        QGuiApplication::clipboard()->clear();
        view->zelGraph()->setGeometry(10, 40, 680, 400);  // where the window's layout puts it
    }

    // An interval trend of eight samples with an alarm of the first gas after the second.
    int32_t storeInterval() {
        return Store<clsIntervals>(
            sim::intervalTrend(1, kTester, Gases("CH4"), At(8, 0), 60, Samples(8, {1, 20, 3, 0}), {{1, 2, 2, 0}}), 1);
    }
    void press(int command) { view->cmdBrowse(command)->click(); }
    uclZelGraph &graph() const { return *view->zelGraph(); }
};

TEST_F(BrowseCommands, ExportProposalFollowsTheLastExport) {
    struct Case {
        const char *last;
        const char *extension;
        QString proposed;
    };
    const Case cases[] = {
        {"", "csv", ProgramFile("Sample.csv")},
        {"", "bmp", ProgramFile("Sample.bmp")},
        {"/d/out/run1.txt", "bmp", "/d/out/run1.bmp"},
        {"/d/out/run1.txt", "csv", "/d/out/run1.csv"},
        {"/d/out/plot.BMP", "bmp", "/d/out/plot.BMP"},
        {"/d/out/plot.BMP", "csv", "/d/out/plot.csv"},
        {"/d/out/table.CsV", "csv", "/d/out/table.CsV"},
        {"/d/out/report", "csv", "/d/out/report.csv"},
        {"/d/out.v2/report", "bmp", "/d/out.v2/report.bmp"},
        {"/d/out/a.tar.gz", "csv", "/d/out/a.tar.csv"},
        {"/d/out/.hidden", "csv", "/d/out/.hidden.csv"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LogBrowseView::ExportFileProposal(QString::fromUtf8(c.last), QString::fromUtf8(c.extension)), c.proposed)
            << c.last << " " << c.extension;
}

// The table's export: the dialog proposes, offers the three filters from the first; "Tab csv"
// writes TAB, the others ","; the file holds the text and one more CR LF under the name given,
// and the next export starts from it.
TEST_F(BrowseCommands, TableExportWritesTheTextUnderTheNameGiven) {
    InstallStoredLogs();
    open(6, fixtureLog(6));
    const QString tabFile = ProgramFile("trouble.csv");
    dialogs.answerFile(tabFile, 2);
    press(2);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    const FileRequest &asked = dialogs.asked()[0].file;
    EXPECT_EQ(asked.fileName, ProgramFile("Sample.csv"));
    EXPECT_EQ(asked.filter, "Comma csv (*.csv)|*.csv|Tab csv (*.csv)|*.csv|Text Comma (*.txt)|*.txt");
    EXPECT_EQ(asked.filterIndex, 1);
    EXPECT_EQ(FileBytes(tabFile), (view->MakeBrowseText("\t") + "\r\n").toUtf8());
    EXPECT_TRUE(FileBytes(tabFile).contains("No\tDate/Time\tGas/Body\tEvent\r\n"));
    EXPECT_EQ(lastExportFile, tabFile);

    // "Text Comma" with a name still ending in .csv: commas, under that name.
    const QString commaFile = ProgramFile("comma.csv");
    dialogs.answerFile(commaFile, 3);
    press(2);
    EXPECT_EQ(dialogs.asked()[1].file.fileName, tabFile);
    EXPECT_EQ(FileBytes(commaFile), (view->MakeBrowseText(",") + "\r\n").toUtf8());
    EXPECT_TRUE(FileBytes(commaFile).endsWith("FAIL(Sen.)\r\n\r\n"));
    EXPECT_EQ(lastExportFile, commaFile);
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(dialogs.pending(), 0);
}

// Cancel writes nothing and says nothing; an existing file answered No is untouched; Yes
// replaces it. The last export changes only when a file was written.
TEST_F(BrowseCommands, CancelAndNoLeaveEverythingAsItWas) {
    InstallStoredLogs();
    open(7, fixtureLog(7));
    lastExportFile = ProgramFile("earlier.txt");
    dialogs.cancelFile();
    press(2);
    EXPECT_EQ(dialogs.asked().back().file.fileName, ProgramFile("earlier.csv"));
    EXPECT_EQ(QDir(programFolder()).entryList({"*.csv", "*.txt"}), QStringList{});
    EXPECT_EQ(lastExportFile, ProgramFile("earlier.txt"));

    const QString existing = ProgramFile("power.csv");
    WriteBytes(existing, "old");
    dialogs.answerFile(existing);
    dialogs.answer(MsgResult::No);
    press(2);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    const MessageRequest question = dialogs.messages()[0];
    EXPECT_EQ(question.text, "File Found. Over Write OK?");
    EXPECT_EQ(question.title, "Override");
    EXPECT_EQ(question.buttons, MsgButtons::YesNo);
    EXPECT_EQ(question.icon, MsgIcon::Question);
    EXPECT_EQ(FileBytes(existing), "old");
    EXPECT_EQ(lastExportFile, ProgramFile("earlier.txt"));

    dialogs.answerFile(existing);
    dialogs.answer(MsgResult::Yes);
    press(2);
    EXPECT_TRUE(FileBytes(existing).startsWith("Data Sample (Power Events)\r\n"));
    EXPECT_EQ(lastExportFile, existing);
    EXPECT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(dialogs.pending(), 0);
}

// A file that cannot be written, or a text that cannot be built, is reported; the old file and
// the last export stay.
TEST_F(BrowseCommands, FailedExportsAreReportedAndKeepTheOldFile) {
    InstallStoredLogs();
    open(5, fixtureLog(5));
    const QString folder = ProgramFile("locked");
    QDir().mkpath(folder);
    const QString existing = QDir(folder).filePath("events.csv");
    WriteBytes(existing, "old");
    {
        LockedFolder locked(folder);
        if (!locked.locked())
            GTEST_SKIP() << "no way to lock a folder here";
        dialogs.answerFile(existing);
        dialogs.answer(MsgResult::Yes);
        dialogs.answer(MsgResult::OK);
        press(2);
    }
    ASSERT_EQ(dialogs.messages().size(), 2u);
    const MessageRequest failure = dialogs.messages()[1];
    EXPECT_TRUE(failure.text.startsWith("The log was not exported.\r\n" + QDir::toNativeSeparators(existing))) << failure.text.toStdString();
    EXPECT_EQ(failure.title, "Export");
    EXPECT_EQ(failure.icon, MsgIcon::Exclamation);
    EXPECT_EQ(FileBytes(existing), "old");
    EXPECT_EQ(lastExportFile, "");

    // The database gone: the event log's text cannot be built.
    QFile::remove(LogDatabasePath());
    dialogs.answerFile(existing);
    dialogs.answer(MsgResult::Yes);
    dialogs.answer(MsgResult::OK);
    press(2);
    ASSERT_EQ(dialogs.messages().size(), 4u);
    EXPECT_TRUE(dialogs.messages()[3].text.startsWith("The log was not exported.\r\n"));
    EXPECT_EQ(FileBytes(existing), "old");
    EXPECT_EQ(lastExportFile, "");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A disk that fills while the export is written (a file size limit stands in for it here) is
// reported with the system's reason; the old file stays as it was and no partial file is left.
// A replaced file keeps its permissions; a new one gets the usual mode, the umask applied.
TEST_F(BrowseCommands, AnExportOnAFullDiskKeepsTheOldFileAndSaysWhy) {
    const testsupport::Umask umask(0002);
    InstallStoredLogs();
    open(5, fixtureLog(5));
    const QString existing = ProgramFile("events.csv");
    WriteBytes(existing, "old");
    ASSERT_TRUE(QFile::setPermissions(existing, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    dialogs.answerFile(existing);
    dialogs.answer(MsgResult::Yes);
    dialogs.answer(MsgResult::OK);
    {
        const testsupport::FileSizeLimit full(16);
        press(2);
    }
    ASSERT_EQ(dialogs.messages().size(), 2u);
    const MessageRequest failure = dialogs.messages()[1];
    EXPECT_EQ(failure.text, "The log was not exported.\r\n" + existing + ": File too large");
    EXPECT_EQ(failure.title, "Export");
    EXPECT_EQ(FileBytes(existing), "old");
    EXPECT_EQ(QDir(programFolder()).entryList({"*events.csv*"}, QDir::Files | QDir::Hidden), QStringList{"events.csv"});
    EXPECT_EQ(lastExportFile, "");

    dialogs.answerFile(existing);
    dialogs.answer(MsgResult::Yes);
    press(2);
    EXPECT_TRUE(FileBytes(existing).startsWith("Data Sample (Alarm Events)\r\n")) << FileBytes(existing).left(40).toStdString();
    EXPECT_EQ(testsupport::FileMode(existing), 0640);
    const QString fresh = ProgramFile("fresh.csv");
    dialogs.answerFile(fresh);
    press(2);
    EXPECT_EQ(FileBytes(fresh), FileBytes(existing));
    EXPECT_EQ(testsupport::FileMode(fresh), 0664);
    EXPECT_EQ(dialogs.messages().size(), 3u);
    EXPECT_EQ(dialogs.pending(), 0);
}

// The graph view's export: a BMP of the graph's kept picture, read back at its size, proposed
// from the last export of either kind.
TEST_F(BrowseCommands, GraphExportSavesTheGraphsPicture) {
    open(1, storeInterval());
    view->optBrowse(1)->click();
    ASSERT_TRUE(graph().isVisible());
    lastExportFile = ProgramFile("run1.csv");
    const QString picture = ProgramFile("run1.bmp");
    dialogs.answerFile(picture);
    view->cmdBrowse(2)->setFocus();
    press(2);
    const FileRequest &asked = dialogs.asked()[0].file;
    EXPECT_EQ(asked.fileName, picture);
    EXPECT_EQ(asked.filter, LoadMessage(5712));
    EXPECT_EQ(asked.filterIndex, 1);
    QImage saved;
    ASSERT_TRUE(saved.load(picture, "BMP"));
    const QImage &kept = graph().Picture()->image();
    EXPECT_EQ(saved.size(), kept.size());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), kept.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(lastExportFile, picture);
    EXPECT_TRUE(FileBytes(picture).startsWith("BM"));
    // The export ends with the graph drawn again and holding the focus.
    QWidget *focused = window.focusWidget();
    EXPECT_TRUE(focused == &graph() || graph().isAncestorOf(focused));
    QDir().mkpath(TQ_ARTEFACT_DIR);
    saved.save(QDir(TQ_ARTEFACT_DIR).filePath("LogBrowse-export-bmp.png"));
}

// Copy puts the TAB text of the table view, or the graph's kept picture without the cursor line
// and read-out, on the clipboard; a text that cannot be built leaves the clipboard as it was.
TEST_F(BrowseCommands, CopyPutsTheTextOrThePictureOnTheClipboard) {
    open(1, storeInterval());
    press(1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), view->MakeBrowseText("\t"));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("Data Sample (Interval Trend)\r\nProperty\tValue\r\n"));

    const int32_t cursorColour = RgbValue(255, 0, 255);
    graph().setCursorColor(cursorColour);
    view->optBrowse(1)->click();
    view->chkBrowse(6)->setChecked(false);
    view->chkBrowse(6)->click();
    ASSERT_TRUE(graph().CursorVisible());
    press(1);
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied, graph().Picture()->image().convertToFormat(QImage::Format_RGB32));
    const auto magentaPixels = [](const QImage &image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == QColor(255, 0, 255);
        return count;
    };
    EXPECT_EQ(magentaPixels(copied), 0);
    EXPECT_GT(magentaPixels(graph().grab().toImage().convertToFormat(QImage::Format_RGB32)), 0);

    InstallStoredLogs();
    open(6, fixtureLog(6));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QFile::remove(LogDatabasePath());
    dialogs.answer(MsgResult::OK);
    press(1);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_TRUE(dialogs.messages()[0].text.startsWith("The log was not copied to the clipboard.\r\n"));
    EXPECT_EQ(dialogs.messages()[0].title, "To clipboard");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

// Print hands the kind, the 32-bit SeqNo, the view and the trend record; an interval trend's
// table goes along as it stands at the press.
TEST_F(BrowseCommands, PrintHandsTheShownLogToPrinting) {
    const int32_t interval = storeInterval();
    open(1, interval);
    view->chkEvent()->click();  // the table shows the event line alone
    press(0);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].PrintType, 0);
    EXPECT_EQ(printed[0].DataType, 1);
    EXPECT_EQ(printed[0].SeqNo, interval);
    EXPECT_EQ(printed[0].IntervalData, &view->BrowsedInterval());
    EXPECT_EQ(printed[0].AlarmData, nullptr);
    ASSERT_EQ(printed[0].grid.rows, 2);
    EXPECT_EQ(printed[0].grid.cols, 6);
    EXPECT_EQ(printed[0].grid.text(1, 2), table().TextMatrix(1, 2));
    EXPECT_EQ(printed[0].grid.backColor(1, 2), RgbValue(255, 0, 0));

    view->optBrowse(1)->click();
    press(0);
    EXPECT_EQ(printed[1].PrintType, -1);
    EXPECT_EQ(printed[1].grid.rows, 0);

    const int32_t alarm = StoreAlarmTrend(8);
    open(2, alarm);
    press(0);
    EXPECT_EQ(printed[2].PrintType, -1);  // the graph view stays chosen
    EXPECT_EQ(printed[2].DataType, 2);
    EXPECT_EQ(printed[2].AlarmData, &view->BrowsedAlarm());
    EXPECT_EQ(printed[2].IntervalData, nullptr);

    // A history or an event log, always in the table, with a SeqNo beyond 16 bits.
    InstallStoredLogs();
    const int32_t seqNo = fixtureLog(3);
    {
        Database db = OpenLogDatabase(false);
        db.exec(QStringLiteral("UPDATE Log_Head SET SeqNo = 40000 WHERE SeqNo = ?"), {seqNo});
        db.exec(QStringLiteral("UPDATE cHistory SET RelNo = 40000 WHERE RelNo = ?"), {seqNo});
    }
    open(3, 40000);
    press(0);
    ASSERT_EQ(printed.size(), 4u);
    EXPECT_EQ(printed[3].PrintType, 0);
    EXPECT_EQ(printed[3].DataType, 3);
    EXPECT_EQ(printed[3].SeqNo, 40000);
    EXPECT_EQ(printed[3].IntervalData, nullptr);
    EXPECT_EQ(printed[3].AlarmData, nullptr);
    EXPECT_TRUE(dialogs.messages().empty());
}

// Summary shows and hides the summary and lays the page out; twice gives back the layout. Return
// asks the window to leave the page.
TEST_F(BrowseCommands, SummaryTogglesAndReturnLeaves) {
    open(1, storeInterval());
    const QRect tableAlone = table().geometry();
    ASSERT_TRUE(summary().isHidden());
    const int before = layouts;
    press(3);
    EXPECT_FALSE(summary().isHidden());
    EXPECT_GT(table().geometry().top(), tableAlone.top());
    EXPECT_EQ(layouts, before + 1);
    press(3);
    EXPECT_TRUE(summary().isHidden());
    EXPECT_EQ(table().geometry(), tableAlone);

    press(4);
    EXPECT_EQ(returns, 1);
    EXPECT_TRUE(dialogs.messages().empty());
}

}  // namespace
