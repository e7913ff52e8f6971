// The Option page's "Font And Color" buttons on the real main window: font and graph colours
// through the dialog seam; the dumps, the factory-setting editor and the three settings commands
// against a simulated instrument.
#include "ArtefactsHelper.h"
#include "MainWindowFixture.h"

#include "instrument/clsInstrument.h"
#include "link/uclHvif.h"
#include "platform/FlexGrid.h"
#include "support/SerialLogLines.h"
#include "support/TestSupport.h"
#include "ui/common/CommandButton.h"
#include "ui/common/TransferLog.h"
#include "ui/graph/uclZelGraph.h"

#include <QDialog>
#include <QPushButton>
#include <QTextBlock>

namespace {

// The pane's lines that hold text, with their colours.
QList<std::pair<QString, QColor>> NonEmptyPaneLines(const TransferLog &pane) {
    // Walks every text block of the pane and takes the colour of each block's first fragment.
    // Empty blocks are skipped, so blank separator lines do not shift the indexes the tests
    // compare.
    QList<std::pair<QString, QColor>> lines;
    for (QTextBlock block = pane.document()->begin(); block.isValid(); block = block.next())
        if (!block.text().isEmpty())
            lines.append({block.text(), block.begin().fragment().charFormat().foreground().color()});
    return lines;
}

const QColor kMilestone(128, 32, 0);
const QColor kFailure(255, 0, 0);

}  // namespace

// The font dialog opens on the font the button holds, a font chosen earlier in the run included,
// and a cancelled choice leaves the button as it was; the settings take the button's font when
// the window saves them.
TEST_F(MainWindowTest, TheFontButtonTakesTheChosenFontAndCancelLeavesIt) {
    // The first dialog opens on the settings font. The chosen font goes only to the button, whose
    // text is family and size as "DejaVu Sans(10.5)". The settings take it only in
    // SaveDisplaySettings.
    frmMain &w = LoadWindow();
    auto *button = control<QPushButton>("cmdOptionDisp(0)");
    const QFont settingsFont = Settings().UiFont;

    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setPointSizeF(10.5);
    chosen.setItalic(true);
    dialogs.answerFont(chosen);
    button->click();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked()[0].font.family(), settingsFont.family());
    EXPECT_EQ(dialogs.asked()[0].font.pointSizeF(), settingsFont.pointSizeF());
    EXPECT_EQ(button->font().family(), "DejaVu Sans");
    EXPECT_TRUE(button->font().italic());
    EXPECT_EQ(button->text(), "DejaVu Sans(10.5)");
    EXPECT_EQ(Settings().UiFont, settingsFont) << "the settings take the font when the window saves them";

    dialogs.cancelChoice();
    button->click();
    ASSERT_EQ(dialogs.asked().size(), 2u);
    // The second dialog opens on the button's current font, which is the earlier choice with its
    // italic, not the settings font.
    const QFont opened = dialogs.asked()[1].font;
    EXPECT_EQ(opened.family(), "DejaVu Sans");
    EXPECT_EQ(opened.pointSizeF(), 10.5);
    EXPECT_TRUE(opened.italic());
    EXPECT_EQ(button->font().family(), "DejaVu Sans");
    EXPECT_TRUE(button->font().italic());
    EXPECT_EQ(button->text(), "DejaVu Sans(10.5)");

    w.SaveDisplaySettings();
    EXPECT_EQ(Settings().UiFont.family(), "DejaVu Sans");
    EXPECT_EQ(Settings().UiFont.pointSizeF(), 10.5);
    EXPECT_TRUE(Settings().UiFont.italic());
}

TEST_F(MainWindowTest, AColourButtonRecoloursItsSeriesAndTheSettingsUnlessCancelled) {
    frmMain &w = LoadWindow();
    auto *graph = w.findChild<uclZelGraph *>("zelGraph");
    ASSERT_NE(graph, nullptr);
    // This creates series 0 so the first colour button has a series to recolour.
    graph->AddSample(QStringLiteral("CH4"), RgbValue(9, 9, 9));
    auto *button = control<QPushButton>("cmdOptionDisp(1)");

    dialogs.answerColor(QColor(10, 20, 30));
    button->click();
    // An accepted colour reaches three places: the button's back colour, GasGraphColor[0] and
    // series 0.
    EXPECT_EQ(ButtonBackColor(*button), RgbValue(10, 20, 30));
    EXPECT_EQ(Settings().GasGraphColor[0], RgbValue(10, 20, 30));
    EXPECT_EQ(graph->ValueColor(0), RgbValue(10, 20, 30));

    dialogs.cancelChoice();
    button->click();
    EXPECT_EQ(ButtonBackColor(*button), RgbValue(10, 20, 30));
    EXPECT_EQ(Settings().GasGraphColor[0], RgbValue(10, 20, 30));

    // The second gas's button addresses a series the graph does not hold: only button and settings.
    dialogs.answerColor(QColor(1, 2, 3));
    // cmdOptionDisp(2) maps to GasGraphColor[1]. The graph holds only series 0, which keeps its
    // colour.
    control<QPushButton>("cmdOptionDisp(2)")->click();
    EXPECT_EQ(Settings().GasGraphColor[1], RgbValue(1, 2, 3));
    EXPECT_EQ(graph->ValueColor(0), RgbValue(10, 20, 30));
}

// Tests run in service mode against an instrument described by its serial alone. The window is
// connected with no link delay, and OperationState is set to 0 so no operation blocks the
// commands.
class ServiceCommands : public MainWindowOnSimulatorTest {
protected:
    void SetUp() override {
        MainWindowOnSimulatorTest::SetUp();
        ServiceMode = true;
        ASSERT_TRUE(describeInstrument("serial SN0001\n"));
        LoadWindow();
        ASSERT_TRUE(window->link().PortOpen());
        Settings().LinkDelay = 0;
        window->link().Connected();
        OperationState = 0;
    }
    // Frames are read as Latin-1 so each test can search for the exact command text.
    QStringList hostTexts() const {
        QStringList texts;
        for (const QByteArray &text : sim.hostTexts()) texts << QString::fromLatin1(text);
        return texts;
    }
};

TEST_F(ServiceCommands, AnEepromDumpWritesItsFileAndItsLinesAndAFramDumpItsOwn) {
    dialogs.answer(MsgResult::Yes);
    control<QPushButton>("cmdOptionDisp(6)")->click();
    // The dump asks first. The Yes queued above answers that box, whose text and title are checked
    // here.
    EXPECT_EQ(dialogs.messages().front().text, "Dump List Download\r\nReady?");
    EXPECT_EQ(dialogs.messages().front().title, "DumpList");
    EXPECT_TRUE(QFile::exists(programFile("Dump.dat")));
    EXPECT_EQ(NonEmptyPaneLines(window->transferLog()),
              (QList<std::pair<QString, QColor>>{{LoadMessage(5445), kMilestone}, {LoadMessage(5446), kMilestone}}));
    // The link notes the dump's start as well.
    EXPECT_EQ(testsupport::MatchingPrefixes(testsupport::SerialLogLines(), {5569, 5570}),
              testsupport::SerialPrefixes({5569, 5569, 5570}));
    // OperationState returns to 0 once the dump ends.
    EXPECT_EQ(OperationState, 0);

    dialogs.answer(MsgResult::Yes);
    control<QPushButton>("cmdOptionDisp(15)")->click();
    EXPECT_TRUE(QFile::exists(programFile("DumpEF.dat")));
    EXPECT_EQ(NonEmptyPaneLines(window->transferLog()).last(), (std::pair<QString, QColor>{LoadMessage(5464), kMilestone}));
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(ServiceCommands, ADumpIsRefusedWhileReadingsArePolledAndAnsweredNoSendsNothing) {
    // While readings are polled, the dump is refused with box 5367/5368 before any question.
    window->link().setRunDensty(true);
    dialogs.answer(MsgResult::OK);
    control<QPushButton>("cmdOptionDisp(6)")->click();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, LoadMessage(5367));
    EXPECT_EQ(dialogs.messages()[0].title, LoadMessage(5368));
    window->link().setRunDensty(false);

    // OperationState 4 refuses the second dump as well, with the same message 5367.
    OperationState = 4;
    dialogs.answer(MsgResult::OK);
    control<QPushButton>("cmdOptionDisp(15)")->click();
    EXPECT_EQ(dialogs.messages().back().text, LoadMessage(5367));
    OperationState = 0;

    // After answering No, the frame count is unchanged, no Dump.dat exists and the pane stays
    // empty.
    const qsizetype sent = sim.hostTexts().size();
    dialogs.answer(MsgResult::No);
    control<QPushButton>("cmdOptionDisp(6)")->click();
    EXPECT_EQ(sim.hostTexts().size(), sent);
    EXPECT_FALSE(QFile::exists(programFile("Dump.dat")));
    EXPECT_TRUE(window->transferLog().toPlainText().isEmpty());
}

// A dump that fails, however it fails, ends with red lines: the pane says the dump failed and
// that the last complete dump's list was kept, and the window is usable. An instrument that does
// not answer, or a port that refuses the request, whose error the box then gives.
TEST_F(ServiceCommands, AFailedDumpEndsInRedAndSaysThePreviousListWasKept) {
    const QString file = programFile("Dump.dat");
    enum class Failure { NoAnswer, PortRefuses };
    const struct {
        const char *name;
        Failure failure;
        const char *picture;
    } cases[] = {{"the instrument does not answer", Failure::NoAnswer, "dump-failed-previous-list-kept"},
                 {"the port refuses the request", Failure::PortRefuses, "dump-port-refused-previous-list-kept"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        window->transferLog().clear();
        // The serial log is removed so the prefix check below sees only this case's lines.
        QFile::remove(programFile("SerialLog.log"));
        {
            // This seeds a previous dump list. Each failure must leave the list byte for byte as
            // written here.
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write("the last complete dump\r\n");
        }
        const std::size_t boxesBefore = dialogs.messages().size();
        dialogs.answer(MsgResult::Yes);
        if (c.failure == Failure::NoAnswer) {
            window->link().setTimeout(1);
            sim.setFault(sim::Fault::Silence, 100);
        } else {
            // With the port closed, the request fails at once. The extra OK answers the box that
            // gives the port's error, which is why two boxes are added.
            window->link().setPortOpen(false);
            dialogs.answer(MsgResult::OK);
        }
        control<QPushButton>("cmdOptionDisp(6)")->click();

        const auto lines = NonEmptyPaneLines(window->transferLog());
        // Both failures give the same three lines: the start milestone, then two red lines saying
        // the dump failed and which file was kept.
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0], (std::pair<QString, QColor>{LoadMessage(5445), kMilestone}));
        EXPECT_EQ(lines[1], (std::pair<QString, QColor>{LoadMessage(5465), kFailure}));
        EXPECT_EQ(lines[2], (std::pair<QString, QColor>{"The previous dump list " + file + " was kept.", kFailure}));
        SaveArtefact(&window->transferLog(), QString::fromLatin1(c.picture));
        if (c.failure == Failure::PortRefuses) {
            ASSERT_EQ(dialogs.messages().size(), boxesBefore + 2);
            EXPECT_TRUE(dialogs.messages().back().text.contains("Operation valid only when the port is open"))
                << dialogs.messages().back().text.toStdString();
        }
        QFile kept(file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "the last complete dump\r\n");
        EXPECT_EQ(testsupport::MatchingPrefixes(testsupport::SerialLogLines(), {5569, 5570}),
                  testsupport::SerialPrefixes({5569, 5569, 5570}));
        EXPECT_EQ(OperationState, 0);
        // The dump button is enabled again after the failure.
        EXPECT_TRUE(control("cmdOptionDisp(6)")->isEnabled());
    }
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(ServiceCommands, SettingsCommandsSendTheirValueAndReportTheResult) {
    // Buttons 8 and 10 send different UG values, 12 sends LP and 13 sends XI. Each is asked about
    // with Yes and must end with the success box 5311.
    const struct { int button; const char *sent; const char *title; } cases[] = {
        {8, "UG,W,1", "Mesurement Type"}, {10, "UG,W,3", "Mesurement Type"}, {12, "LP,W,1", "HC Pattern"},
        {13, "XI,W,0", "Display Elements"},
    };
    for (const auto &c : cases) {
        sim.clearRecord();
        dialogs.answer(MsgResult::Yes);
        dialogs.answer(MsgResult::OK);
        control<QPushButton>(Indexed("cmdOptionDisp", c.button))->click();
        // contains is used rather than equality, so other frames around the command do not fail
        // the check.
        EXPECT_TRUE(hostTexts().contains(QString::fromLatin1(c.sent))) << hostTexts().join(" ").toStdString();
        EXPECT_EQ(dialogs.messages().back().text, LoadMessage(5311));
    }

    sim.clearRecord();
    dialogs.answer(MsgResult::No);
    control<QPushButton>("cmdOptionDisp(9)")->click();
    EXPECT_TRUE(sim.hostTexts().isEmpty());

    // A NAK on 10 tries of UG,W makes button 9's write fail with box 5313 titled 5312.
    sim.setFault(sim::Fault::Nak, 10, "UG,W");
    dialogs.answer(MsgResult::Yes);
    dialogs.answer(MsgResult::OK);
    control<QPushButton>("cmdOptionDisp(9)")->click();
    EXPECT_EQ(dialogs.messages().back().text, LoadMessage(5313));
    EXPECT_EQ(dialogs.messages().back().title, LoadMessage(5312));
    EXPECT_EQ(dialogs.pending(), 0);
}

// The factory-setting editor works on the connected record; what it changed is written by the
// next settings upload, only what carries a flag.
TEST_F(ServiceCommands, TheFactoryEditorsChangesReachTheInstrumentWithTheNextUpload) {
    // The record is filled from the instrument and its flags are cleared, so only the editor's
    // edits are flagged for the next upload.
    ASSERT_TRUE(window->link().GetInstrument(&window->ConnectedInstrument()));
    window->ConnectedInstrument().ClearChangeFlags();
    int pageRefreshes = 0;
    // Replacing ShowOptionPage with a counter shows that the editor's OK refreshes the page
    // exactly once.
    window->routines().ShowOptionPage = [&] { ++pageRefreshes; };
    // The queued modal handler edits rows 1 and 3 of the editor's grid, then presses OK.
    dialogs.answerModal([](QDialog &editor) {
        auto *grid = editor.findChild<FlexGrid *>("vfgDatas");
        EXPECT_TRUE(testsupport::EditCell(*grid, 1, 1, QStringLiteral("NEWDUMMY")));
        EXPECT_TRUE(testsupport::EditCell(*grid, 3, 1, QStringLiteral("TQ-353")));  // the instrument is a TQ-351
        editor.findChild<QPushButton *>("cmdOK")->click();
    });
    control<QPushButton>("cmdOptionDisp(7)")->click();
    EXPECT_EQ(pageRefreshes, 1);
    EXPECT_EQ(dialogs.sequence(), QStringList{"frmFsDialog"});
    EXPECT_EQ(window->ConnectedInstrument().DummySerial(), "NEWDUMMY");

    sim.clearRecord();
    // SetInstrument writes only flagged settings. The edits flag HN, UG and GJ, while the unedited
    // LP stays unsent.
    EXPECT_TRUE(window->link().SetInstrument(&window->ConnectedInstrument()));
    QStringList heads;
    for (const QString &text : hostTexts()) heads << text.left(4);
    EXPECT_TRUE(heads.contains("HN,W"));
    EXPECT_TRUE(heads.contains("UG,W"));
    EXPECT_TRUE(heads.contains("GJ,W"));
    EXPECT_FALSE(heads.contains("LP,W"));
}
