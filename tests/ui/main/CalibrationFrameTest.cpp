// The calibration frame of the Option page on the real main window against a simulated
// instrument: opening it with the reading poll, the span gas values typed into its grid, Zero and
// Span with what goes on the line, the result and failure reports, and Return.
#include "ArtefactsHelper.h"
#include "ConnectedWindowFixture.h"
#include "PaneLines.h"

#include "e2e/DownloadFixture.h"
#include "support/PtyPeer.h"
#include "support/SerialLogLines.h"
#include "ui/common/TransferLog.h"

#include <QDialog>
#include <QLineEdit>

namespace {

// The standard instrument (CH4, O2, CO and H2S on channels 0, 2, 3 and 4) calibrating one channel
// badly, answering busy twice before each result.
const char *const kCalibratingInstrument = R"(serial SN0001
busy 2
zero-result 0010000
span-result 0000000
)";

// Only CH4 and O2, the O2 warning level low enough for a span gas of 1.5.
const char *const kTwoGases = R"(serial SN0002
gas 3 off
gas 4 off
warning 2 1
)";

class Calibration : public ConnectedWindowTest {
protected:
    // The window on the described instrument, its Option page and the calibration frame open.
    void open(const char *description) {
        ServiceMode = true;
        ConnectAndRead(description);
        window->resize(1280, 900);
        window->link().setPollInterval(20);
        control<QPushButton>("cmdInst(4)")->click();
        control<QPushButton>("cmdOption(2)")->click();
        grid = control<FlexGrid>("vfgCal");
        sim.clearRecord();
    }
    void click(int index) { control<QPushButton>(Indexed("cmdCal", index))->click(); }
    bool readingsShown() {
        return testsupport::PtyPeer::waitFor([this] { return grid->TextMatrix(3, 3) == "20.9"; }, 5000);
    }
    QStringList hostTexts() const {
        QStringList texts;
        for (const QByteArray &text : sim.hostTexts())
            texts << QString::fromLatin1(text);
        return texts;
    }
    // The requests after the frame opened, without the reading poll's.
    QStringList commands() const {
        QStringList heads = requestHeads();
        heads.removeAll(QStringLiteral("DN,R,"));
        return heads;
    }
    void toggleTick(int row) {
        grid->setRow(row);
        grid->setCol(1);
        testsupport::Key(grid, Qt::Key_Space, QStringLiteral(" "));
    }
    static void DeleteRows(const char *table) {
        Database::open(LogDatabasePath()).exec(QStringLiteral("Delete From %1").arg(QString::fromLatin1(table)));
    }
    static qsizetype SerialLines(int number) {
        return testsupport::MatchingPrefixes(testsupport::SerialLogLines(), QList<int>{number}).size();
    }

    FlexGrid *grid = nullptr;
};

}  // namespace

TEST_F(Calibration, OpensInPlaceOfTheStatusFrameAndShowsTheReadingsUntilReturn) {
    open(kCalibratingInstrument);
    EXPECT_TRUE(control("fraOption(2)")->isVisible());
    EXPECT_FALSE(control("fraOption(1)")->isVisible());
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(control(Indexed("cmdOption", i))->isVisible()) << i;
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(control(Indexed("cmdInst", i))->isEnabled()) << i;
    EXPECT_TRUE(window->state().CalibrationPageActive);
    EXPECT_TRUE(window->link().RunDensty());

    ASSERT_TRUE(readingsShown());
    EXPECT_EQ(RowTexts(grid, 0), (QStringList{"Gas", "Span", "Auto Cal.(F)", "Current Reading"}));
    EXPECT_EQ(grid->TextMatrix(1, 2), "50");
    EXPECT_EQ(grid->TextMatrix(1, 3), "0");
    EXPECT_EQ(grid->TextMatrix(2, 3), "-----") << "a channel without gas";
    EXPECT_EQ(grid->CellChecked(3, 1), FlexGrid::Checked);
    EXPECT_EQ(grid->CellChecked(2, 1), FlexGrid::Unchecked);
    SaveArtefact(window.get(), QStringLiteral("frmMain-option-calibration"));

    window->routines().ShowOptionPage();  // a refill, as after an automatic download
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(control(Indexed("cmdOption", i))->isVisible()) << "after a refill " << i;

    click(2);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(control(Indexed("cmdOption", i))->isVisible()) << i;
    EXPECT_FALSE(control("fraOption(2)")->isVisible());
    EXPECT_TRUE(control("fraOption(1)")->isVisible());
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(control(Indexed("cmdInst", i))->isEnabled()) << i;
    EXPECT_FALSE(window->link().RunDensty());
    EXPECT_TRUE(window->state().CalibrationPageActive) << "Return leaves it set";
}

TEST_F(Calibration, ZeroCalibratesEveryChannelAndReportsEachEnabledOne) {
    open(kCalibratingInstrument);
    ASSERT_TRUE(readingsShown());
    // While the instrument works: the progress window without Cancel, the commands and the poll off.
    bool checked = false;
    QObject::connect(&sim, &sim::Simulator::frameReceived, window.get(), [&](const QByteArray &raw) {
        if (checked || !raw.contains("SZ,C,"))
            return;
        checked = true;
        auto *progress = window->findChild<QDialog *>(QStringLiteral("frmUpload"));
        ASSERT_NE(progress, nullptr);
        EXPECT_TRUE(progress->isVisible());
        EXPECT_EQ(progress->windowTitle(), LoadMessage(6002));
        EXPECT_FALSE(progress->findChild<QPushButton *>(QStringLiteral("cmdUpload"))->isVisibleTo(progress));
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(control(Indexed("cmdCal", i))->isEnabled()) << i;
        EXPECT_EQ(OperationState, 3);
        EXPECT_FALSE(window->link().RunDensty());
    });
    dialogs.answer(MsgResult::OK);
    click(0);

    EXPECT_TRUE(checked);
    EXPECT_TRUE(hostTexts().contains("SZ,E,1111111"));
    EXPECT_EQ(commands().count("SZ,C,"), 3) << "twice busy, then the result";
    ASSERT_EQ(dialogs.messages().size(), 1u);
    const MessageRequest box = dialogs.messages().front();
    EXPECT_EQ(box.text, "CH4  Adjustment Complete.\r\nO2(20.9) Failed\r\nCO  Adjustment Complete.\r\n"
                        "H2S  Adjustment Complete.\r\n");
    EXPECT_EQ(box.title, "Adjustment");
    EXPECT_EQ(box.icon, MsgIcon::Information);
    EXPECT_EQ(OperationState, 0);
    EXPECT_TRUE(window->link().RunDensty());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(control(Indexed("cmdCal", i))->isEnabled()) << i;
}

TEST_F(Calibration, SpanSendsTheTickedChannelsAndStoresTheHistory) {
    open(kTwoGases);
    ASSERT_TRUE(testsupport::EditCell(*grid, 3, 2, QStringLiteral("1.5")));
    DeleteRows("cHistory");
    DeleteRows("cLatestHist");
    dialogs.answer(MsgResult::OK);
    click(1);

    EXPECT_TRUE(hostTexts().contains("S2,E,1010000,   50,00000,  1.5,00000,00000,00000,00000"))
        << hostTexts().join(" | ").toStdString();
    EXPECT_EQ(window->state().SpanRequested, (std::array<bool, 7>{true, false, true, false, false, false, false}));
    const QStringList sent = commands();
    EXPECT_EQ(sent.mid(0, 4), (QStringList{"S2,E,", "S2,C,", "SO,R,", "IH,R,"}));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages().front().text, "CH4  Adjustment Complete.\r\nO2  Adjustment Complete.\r\n");
    EXPECT_EQ(e2e::rowCount(QStringLiteral("cLatestHist")), 1);
    EXPECT_GE(e2e::rowCount(QStringLiteral("cHistory")), 1) << "the span's own calibration";
    EXPECT_EQ(SerialLines(5515), 1);
    EXPECT_EQ(OperationState, 0);
}

// A failed calibration: the red pane line and a box on the page; the serial log holds the
// failure line once for a failed zero (written by the link when the start was refused), and
// only the link's for a span refused at its start; the history is read after a span all the same.
TEST_F(Calibration, FailuresAreReportedOnceAndASpanStillReadsTheHistory) {
    open(kCalibratingInstrument);
    struct Case {
        const char *head;
        int command;
        qsizetype failureLines;
    };
    for (const Case &c : {Case{"SZ,C", 0, 1}, Case{"SZ,E", 0, 1}, Case{"S2,C", 1, 0}, Case{"S2,E", 1, 1}}) {
        SCOPED_TRACE(c.head);
        const qsizetype before = SerialLines(5516);
        DeleteRows("cLatestHist");
        sim.setFault(sim::Fault::Nak, 10, c.head);
        sim.clearRecord();
        dialogs.answer(MsgResult::OK);
        click(c.command);
        sim.clearFaults();

        EXPECT_EQ(PaneLines(window->transferLog()).back(), (PaneLine{LoadMessage(5413), kRed}));
        const MessageRequest box = dialogs.messages().back();
        EXPECT_EQ(box.text, LoadMessage(5413));
        EXPECT_EQ(box.title, LoadMessage(5355));
        EXPECT_EQ(box.icon, MsgIcon::Critical);
        EXPECT_EQ(SerialLines(5516) - before, c.failureLines);
        if (c.command == 1) {
            EXPECT_TRUE(commands().contains("SO,R,"));
            EXPECT_EQ(e2e::rowCount(QStringLiteral("cLatestHist")), 1);
        }
        EXPECT_EQ(OperationState, 0);
        EXPECT_TRUE(control("cmdCal(0)")->isEnabled());
    }
    EXPECT_EQ(dialogs.pending(), 0);
}

// A span cell emptied or holding "--" leaves the channel unset and unticked; ticked again, the
// Span is refused before anything is sent, as it is with no channel ticked.
TEST_F(Calibration, SpanIsRefusedWithoutAValueOrAChannel) {
    open(kTwoGases);
    ASSERT_TRUE(testsupport::EditCell(*grid, 3, 2, QStringLiteral("--")));
    ASSERT_TRUE(testsupport::EditCell(*grid, 1, 2, QStringLiteral("  ")));
    for (int row : {1, 3}) {
        EXPECT_EQ(grid->TextMatrix(row, 2), "-----") << row;
        EXPECT_EQ(grid->CellChecked(row, 1), FlexGrid::Unchecked) << row;
        EXPECT_EQ(Settings().FactoryAutoCal[row - 1], -101.0f) << row;
    }
    toggleTick(2);  // channel 1 has no gas: the tick goes at once
    EXPECT_EQ(grid->CellChecked(2, 1), FlexGrid::Unchecked);

    dialogs.answer(MsgResult::OK);
    click(1);
    EXPECT_EQ(dialogs.messages().back().text, LoadMessage(5345));
    EXPECT_EQ(dialogs.messages().back().title, LoadMessage(5346));
    EXPECT_EQ(window->state().SpanRequested, (std::array<bool, 7>{}));

    toggleTick(3);
    ASSERT_EQ(grid->CellChecked(3, 1), FlexGrid::Checked);
    dialogs.answer(MsgResult::OK);
    click(1);
    EXPECT_EQ(dialogs.messages().back().text, LoadMessage(5378, {grid->TextMatrix(3, 0)}));
    EXPECT_EQ(dialogs.messages().back().icon, MsgIcon::Critical);
    EXPECT_FALSE(commands().contains("S2,E,"));
    EXPECT_EQ(OperationState, 0);
    EXPECT_TRUE(window->link().RunDensty());
    EXPECT_EQ(dialogs.pending(), 0);
}

// CH4: full scale 100, step 1, warning 10. A refused entry keeps its editor open on the stored value.
TEST_F(Calibration, SpanCellsTakeValuesFromTheWarningLevelToTheFullScale) {
    open(kCalibratingInstrument);
    struct Case {
        const char *typed;
        const char *stored;  // nullptr: refused
    };
    for (const Case &c : {Case{"600", nullptr}, Case{"5", nullptr}, Case{"-1", nullptr}, Case{"abc", nullptr},
                          Case{"12.5", "12"}, Case{"13.5", "14"}, Case{"100", "100"}}) {
        SCOPED_TRACE(c.typed);
        const QString before = grid->TextMatrix(1, 2);
        ASSERT_TRUE(testsupport::EditCell(*grid, 1, 2, QString::fromLatin1(c.typed)));
        auto *editor = qobject_cast<QLineEdit *>(testsupport::OpenEditor(*grid));
        if (c.stored) {
            EXPECT_EQ(editor, nullptr);
            EXPECT_EQ(grid->TextMatrix(1, 2), c.stored);
            EXPECT_EQ(Settings().FactoryAutoCal[0], QString::fromLatin1(c.stored).toFloat());
        } else {
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->text(), before);
            testsupport::Key(editor, Qt::Key_Escape);
            EXPECT_EQ(grid->TextMatrix(1, 2), before);
        }
    }
    EXPECT_FALSE(testsupport::EditCell(*grid, 1, 3, QStringLiteral("9"))) << "readings are not typed into";
}

TEST_F(Calibration, ZeroAndSpanAreGreyedWhileAnotherOperationRuns) {
    open(kCalibratingInstrument);
    std::optional<std::array<bool, 3>> during;
    QObject::connect(&sim, &sim::Simulator::frameReceived, window.get(), [&](const QByteArray &raw) {
        if (!during && raw.contains("SO,R,"))
            during = {control("cmdCal(0)")->isEnabled(), control("cmdCal(1)")->isEnabled(),
                      control("cmdCal(2)")->isEnabled()};
    });
    window->link().GetLatestHistory(&window->ConnectedInstrument());
    ASSERT_TRUE(during);
    EXPECT_EQ(*during, (std::array<bool, 3>{false, false, true}));
    EXPECT_TRUE(control("cmdCal(0)")->isEnabled());
    EXPECT_TRUE(control("cmdCal(1)")->isEnabled());
}
