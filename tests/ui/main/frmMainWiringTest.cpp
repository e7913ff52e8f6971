// The real main window with the pieces it owns: the Download page's commands running the
// transfers over its own link (on a simulated instrument through a pseudo-terminal), the Data
// page's navigator and the Log Browse page's graph control.
#include "ArtefactsHelper.h"
#include "MainWindowFixture.h"

#include "core/LogDatabase.h"
#include "instrument/clsInstrument.h"
#include "link/uclHvif.h"
#include "platform/TerminationSignals.h"
#include "support/MouseClicks.h"
#include "support/StoredLogsFixture.h"
#include "ui/common/CommandButton.h"
#include "ui/common/frmPassword.h"
#include "ui/graph/uclZelGraph.h"
#include "ui/main/MainLayoutBinder.h"
#include "ui/views/LogNavigator.h"
#include "ui/common/TransferLog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>

#include <csignal>
#include <functional>

namespace {

const char *const kStoppedClockInstrument = R"(user USER01
station ST-A
serial SN0001
clock 2024-05-01 12:00:00 stopped
gas 0 CH4 100 1 %LEL
gas 1 O2 25.0 0.1 vol%
interval-trend 1
  start 2024-03-01 08:00:00
  every 60
  sample 0 20.9 - -
  sample 1 20.8 - -
end
)";

QStringList ChildTexts(const QTreeWidgetItem *node) {
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

// The colour of the pane's line that holds `text`; invalid when no line does.
QColor LineColor(const TransferLog &pane, const QString &text) {
    for (QTextBlock block = pane.document()->begin(); block.isValid(); block = block.next())
        if (!block.text().isEmpty() && block.text() == text && !block.begin().atEnd())
            return block.begin().fragment().charFormat().foreground().color();
    return {};
}

int64_t IntervalTrendsStored() {
    Database db = OpenLogDatabase(false);
    return db.query(QStringLiteral("Select Count(*) As N From Log_Head Where Types=1"))
        .front()
        .value(QStringLiteral("N"))
        .toLongLong();
}

}  // namespace

class MainWindowDownload : public MainWindowOnSimulatorTest {
protected:
    void SetUp() override {
        MainWindowOnSimulatorTest::SetUp();
        ASSERT_TRUE(describeInstrument(kStoppedClockInstrument));
    }
};

TEST_F(MainWindowDownload, CommandButtonsRunTheTransfersIntoTheDatabaseAndThePane) {
    frmMain &w = LoadWindow();
    ASSERT_TRUE(w.link().PortOpen());
    w.show();
    Settings().LinkDelay = 0;
    w.link().Connected();
    OperationState = 0;
    // What a connect leaves enabled.
    for (int i : {0, 1, 2, 8})
        control(Indexed("cmdDown", i))->setEnabled(true);

    control<QPushButton>("cmdDown(1)")->click();
    EXPECT_EQ(w.ConnectedInstrument().SerialNo(), "SN0001");
    EXPECT_EQ(control<QLabel>("lblStatus(5)")->text(), "SN0001") << "the status box follows the instrument download";

    TreeDirty = false;
    control<QPushButton>("cmdDown(2)")->click();
    EXPECT_EQ(IntervalTrendsStored(), 1);
    EXPECT_TRUE(TreeDirty);
    const QString started = LoadMessage(5418).trimmed();
    const QString succeeded = LoadMessage(5420).trimmed();
    EXPECT_EQ(LineColor(w.transferLog(), started), QColor(0, 192, 0)) << w.transferLog().toPlainText().toStdString();
    EXPECT_EQ(LineColor(w.transferLog(), succeeded), QColor(0, 192, 0));
    EXPECT_TRUE(control("cmdDown(2)")->isEnabled()) << "the commands come back after the download";
    EXPECT_TRUE(control("cmdInst(4)")->isEnabled());
    EXPECT_EQ(OperationState, 0);
    EXPECT_EQ(dialogs.messages().size(), 0u);
    SaveArtefact(window.get(), QStringLiteral("frmMain-download-page-after-download"));
}

TEST_F(MainWindowDownload, PowerOffReturnsTheWindowToItsFirstShowWithTheUsersSettings) {
    frmMain &w = LoadWindow();
    w.show();
    w.link().findChild<QTimer *>(QStringLiteral("tmrTimer"))->setInterval(10);  // the link's 5 s pause, shortened
    int connects = 0;
    w.routines().OnConnect = [&] { ++connects; };
    int off = 0;
    QObject::connect(&sim, &sim::Simulator::poweredOff, &w, [&] { ++off; });
    Settings().LinkDelay = 0;
    w.link().Connected();
    OperationState = 0;
    for (int i : {0, 1, 8})
        control(Indexed("cmdDown", i))->setEnabled(true);
    control<QPushButton>("cmdDown(1)")->click();
    ASSERT_TRUE(w.ConnectedInstrument().CommFlags());
    control<QPushButton>("cmdInst(2)")->click();
    control<QCheckBox>("chkLog(1)")->click();  // a setting of the user's, kept through the reset
    TreeDirty = false;
    // An unattended station keeps its window down through the power-off.
    w.resize(1000, 700);
    w.showMinimized();

    dialogs.answer(MsgResult::Yes);
    control<QPushButton>("cmdDown(8)")->click();

    EXPECT_EQ(off, 1);
    EXPECT_TRUE(QFile::exists(SettingsFilePath()));
    EXPECT_TRUE(Settings().DataSelect[1]) << "written before the reset and read back after it";
    EXPECT_TRUE(control<QCheckBox>("chkLog(1)")->isChecked());
    EXPECT_TRUE(w.isMinimized());
    EXPECT_EQ(w.size(), QSize(1000, 700));
    EXPECT_TRUE(w.transferLog().toPlainText().isEmpty());
    EXPECT_EQ(visiblePage(), 0);
    EXPECT_FALSE(w.state().ResetPagesPending);
    EXPECT_FALSE(w.ConnectedInstrument().CommFlags());
    EXPECT_TRUE(TreeDirty);
    EXPECT_FALSE(control("cmdDown(2)")->isEnabled());
    EXPECT_TRUE(control("cmdInst(5)")->isEnabled());
    EXPECT_GE(connects, 1) << "the command ends with the connect handler";
    EXPECT_EQ(dialogs.pending(), 0);
}

// A suffix typed in the Download page's box is kept however the program ends. Only the Exit
// button takes the focus from the box; the close box, a termination signal and the power-off's
// write of the settings find the text still in it, and take it as leaving the box would.
TEST_F(MainWindowDownload, ASuffixTypedInTheBoxIsKeptHoweverTheProgramEnds) {
    ServiceMode = true;  // the box is shown in service mode only
    const QString typed = QStringLiteral("_Labor-Süd");
    const std::function<void(frmMain &)> nothing = [](frmMain &) {};
    const struct {
        const char *ending;
        std::function<void(frmMain &)> before;  // before the suffix is typed
        std::function<void(frmMain &)> end;
    } endings[] = {
        {"Exit", nothing,
         [this](frmMain &) {
             dialogs.answer(MsgResult::Yes);
             auto *exit = control<QPushButton>("cmdInst(5)");
             testsupport::ClickAt(exit, exit->rect().center(), Qt::LeftButton);
         }},
        {"close box", nothing,
         [this](frmMain &w) {
             dialogs.answer(MsgResult::Yes);
             EXPECT_TRUE(w.close());
         }},
        {"SIGTERM", nothing,
         [](frmMain &w) {
             // The signal is caught, and handed to the window's end by the event loop as the
             // program's connection hands it on.
             TerminationSignals terminationSignals;
             std::raise(SIGTERM);
             QMetaObject::invokeMethod(&w, [&w] { w.EndOnSignal(QStringLiteral("SIGTERM")); }, Qt::QueuedConnection);
             // The program's own loop, which the window's end ends.
             QObject::connect(&w, &frmMain::Ended, [] { QCoreApplication::exit(0); });
             QApplication::exec();
         }},
        {"power-off",
         [this](frmMain &w) {
             w.link().findChild<QTimer *>(QStringLiteral("tmrTimer"))->setInterval(10);  // the 5 s pause, shortened
             Settings().LinkDelay = 0;
             w.link().Connected();
             OperationState = 0;
             for (int i : {1, 8})
                 control(Indexed("cmdDown", i))->setEnabled(true);
             control<QPushButton>("cmdDown(1)")->click();  // the instrument is read, as before a power-off
             ASSERT_TRUE(w.ConnectedInstrument().CommFlags());
         },
         [this, &typed](frmMain &) {
             dialogs.answer(MsgResult::Yes);
             control<QPushButton>("cmdDown(8)")->click();
             // The settings read again after the write give the box its text back.
             EXPECT_EQ(Settings().RecordSuffix, typed);
             EXPECT_EQ(control<QLineEdit>("txtSuffix")->text(), typed);
         }},
    };
    for (const auto &c : endings) {
        SCOPED_TRACE(c.ending);
        ResetProgramSettings();
        WriteProgramFile("TQ-35X.ini", "Execute Count\t3\r\nFactory Record Suffix\t_old\r\n");
        window = std::make_unique<frmMain>();
        frmMain &w = *window;
        w.routines().OnConnect = {};  // what a connect reads of the instrument is not wanted here
        w.Load();
        w.show();
        c.before(w);
        w.activateWindow();
        auto *box = control<QLineEdit>("txtSuffix");
        ASSERT_TRUE(box->isVisible());
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        for (const QChar character : typed)
            testsupport::Key(box, character.toUpper().unicode(), character);
        ASSERT_EQ(box->text(), typed);
        ASSERT_TRUE(box->hasFocus());
        c.end(w);
        QFile file(SettingsFilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains("\r\nFactory Record Suffix\t" + typed + "\r\n"));
        EXPECT_EQ(dialogs.pending(), 0);
    }
}

TEST_F(MainWindowTest, DataPageShowsTheStoredLogTreeAndTheGroupingBoxesRegroupIt) {
    testsupport::InstallStoredLogs();
    frmMain &w = LoadWindow();
    w.show();
    auto *tree = control<QTreeWidget>("tvwLog");
    ASSERT_EQ(tree, w.logNavigator().tvwLog()) << "the navigator's tree stands in the window";
    EXPECT_EQ(control<QTreeWidget>("lvwLog"), w.logNavigator().lvwLog());
    EXPECT_EQ(tree->parentWidget(), w.page(2));
    EXPECT_EQ(tree->topLevelItemCount(), 0) << "nothing is read before the page is shown";

    // No settings file: the boxes as the window has them, grouped by serial number.
    control<QPushButton>("cmdInst(2)")->click();
    EXPECT_EQ(visiblePage(), 2);
    EXPECT_TRUE(control<QCheckBox>("chkLog(0)")->isChecked());
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QStringList serials;
    for (const testsupport::StoredIdentity &id : testsupport::StoredInstruments())
        serials << id.serial;
    QStringList shown = ChildTexts(tree->topLevelItem(0));
    shown.sort();
    serials.sort();
    EXPECT_EQ(shown, serials);
    EXPECT_FALSE(TreeDirty);
    EXPECT_GT(tree->width(), 0) << "the layout places the navigator's tree";
    SaveArtefact(window.get(), QStringLiteral("frmMain-data-page-stored-logs"));

    // A second visit keeps the tree; a click on the serial-number box regroups it at once, by month.
    QTreeWidgetItem *root = tree->topLevelItem(0);
    control<QPushButton>("cmdInst(2)")->click();
    EXPECT_EQ(tree->topLevelItem(0), root);
    control<QCheckBox>("chkLog(0)")->click();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(ChildTexts(tree->topLevelItem(0)), (QStringList{"-----", "01/24", "02/24", "03/24", "04/24"}));
    EXPECT_FALSE(Settings().DataSelect[0]);
    EXPECT_EQ(dialogs.messages().size(), 0u);
}

TEST_F(MainWindowTest, GraphControlTakesTheGraphPlaceOnTheLogBrowsePage) {
    frmMain &w = LoadWindow();
    w.show();
    auto *graph = control<uclZelGraph>("zelGraph");
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->parentWidget(), w.page(3));
    for (int i = 0; i < 6; ++i)
        w.page(i)->setVisible(i == 3);
    control<QRadioButton>("optBrowse(1)")->setChecked(true);
    w.Resize();
    EXPECT_FALSE(graph->isHidden());
    EXPECT_GT(graph->width(), 100);
    EXPECT_GT(graph->height(), 100);
    SaveArtefact(window.get(), QStringLiteral("frmMain-log-browse-page-graph"));
}

// A password changed in the prompt is written at once, and the file keeps the window's values as
// they are then, as every other write of the settings file does.
TEST_F(MainWindowTest, APasswordChangeWritesTheWindowsOwnValuesToo) {
    frmMain &w = LoadWindow();
    w.show();
    w.resize(1000, 700);
    setButtonBackColor(*control<QPushButton>("cmdOptionDisp(2)"), RgbValue(1, 2, 3));

    ChangeDeletePasswordThroughThePrompt();
    ASSERT_TRUE(CheckDeletePassword("neu"));

    ResetProgramSettings();
    ReadSettingsFile();
    const QSize outer = w.size() + FrameExtent(w);
    EXPECT_EQ(Settings().MainWindowWidth, outer.width() * 15);
    EXPECT_EQ(Settings().MainWindowHeight, outer.height() * 15);
    EXPECT_EQ(Settings().GasGraphColor[1], RgbValue(1, 2, 3));
    EXPECT_EQ(dialogs.pending(), 0);
}
