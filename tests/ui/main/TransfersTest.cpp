// The download sequences and commands against a simulated instrument through a pseudo-terminal:
// pane lines and colours, serial-log lines in order, stored rows, buttons and progress window.
#include "TransfersHost.h"

#include "ArtefactsHelper.h"

#include <QDialog>

using namespace transfers;

namespace {

// The instrument with every log, its analog values, a stopped clock and a second calibrated
// channel besides.
QString FullInstrument() {
    // The eleven analog values are divided by 1000 on display, as the instrument download test
    // checks: 1000 shows as 1.000V and 12345 as 12.345V. The second history line has the same time
    // as the first, so both channels make one calibration row.
    return QString::fromLatin1(kEveryLogInstrument) + QStringLiteral("analog 1000 -250 3 4 5 6 7 8 9 10 12345\n"
                                                                     "clock 2024-05-01 12:00:00 stopped\n"
                                                                     "history 2 2024-01-10 10:00:00 20.5 20.9\n");
}

// The same instrument with no logs at all.
const char *const kEmptyInstrument = R"(user USER01
station ST-A
serial SN0001
gas 0 CH4 100 1 %LEL
)";

// One single download: the button clicked, the Log_Head Types value it stores, the message numbers
// of its pane lines (start, update, success, and the line shown when there is nothing to read) and
// of its first and last serial-log lines.
struct SingleCase {
    int button;
    int types;  // Log_Head kind stored
    int start, update, success, noData;
    int startSerial, finishedSerial;
};

// Buttons 2 to 6 in click order. Button 6 stores Types 7; it runs only with ServiceMode on, as the
// complete download test shows, and the no-data test skips it.
const SingleCase kSingles[] = {
    {2, 1, 5418, 5419, 5420, 5443, 5523, 5525}, {3, 2, 5423, 5424, 5425, 5444, 5530, 5531},
    {4, 5, 5447, 5448, 5449, 5451, 5571, 5573}, {5, 6, 5452, 5453, 5454, 5456, 5577, 5579},
    {6, 7, 5457, 5458, 5459, 5461, 5583, 5585},
};

// The message as loaded, with any trailing line break kept; callers chop the two characters
// themselves where the pane splits them off.
QString Text(int number) { return LoadMessage(number); }

// A text that ends in a line break shows as its line and an empty one.
std::vector<PaneLine> Lines(int number, const QColor &color) {
    // The pane shows a trailing CRLF as a further empty block with a default colour. So a message
    // "X\r\n" gives two lines, {"X", color} and {"", QColor()}, and one without a break gives one
    // line.
    QString text = LoadMessage(number);
    if (text.endsWith(QStringLiteral("\r\n")))
        return {{text.chopped(2), color}, {QString(), QColor()}};
    return {{text, color}};
}

// The lines of `lines` in `color`, blue progress lines left out.
std::vector<PaneLine> WithoutProgress(const std::vector<PaneLine> &lines, const QColor &blue) {
    // Only the colour decides, so any line shown in blue is dropped whatever its text; the order
    // of the rest is kept.
    std::vector<PaneLine> kept;
    for (const PaneLine &line : lines)
        if (line.color != blue)
            kept.push_back(line);
    return kept;
}

// The scan runs from the end because the serial log keeps growing across cases, and only the
// latest match is wanted. Gives -1 when no line matches.
qsizetype LastStartingWith(const QStringList &lines, const QString &prefix) {
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines[i].startsWith(prefix))
            return i;
    return -1;
}

}  // namespace

TEST_F(TransfersTest, EachSingleDownloadReportsStoresAndRestoresTheButtons) {
    ServiceMode = true;  // the power events' button
    DebugMode = true;    // the collections' progress texts and the traffic ratio
    connectInstrument(FullInstrument());
    // The instrument is read into connected before the loop, so each single download runs on an
    // already identified instrument.
    ASSERT_TRUE(link->GetInstrument(connected.get()));
    for (const SingleCase &c : kSingles) {
        SCOPED_TRACE(c.button);
        pane->clear();
        // The clicked button is enabled first so that the snapshot holds it enabled. The command
        // must disable it while running and then give it back.
        button(c.button)->setEnabled(true);
        controls.chkAutoLoad[0]->setChecked(false);
        const std::vector<bool> before = enabledStates();
        const int marks = treeDirtyMarks;
        std::optional<bool> cancelOffered;
        // Runs on every transmission while the command is under way. Each run checks the running
        // state, and the first run that finds the progress window loaded notes whether its Cancel
        // button is visible.
        QObject::connect(link.get(), &uclHvif::StsTransmit, &window, [&] {
            if (!cancelOffered && upload->IsLoaded())
                cancelOffered = upload->window()
                                    ->findChild<QPushButton *>(QStringLiteral("cmdUpload"))
                                    ->isVisibleTo(upload->window());
            EXPECT_EQ(OperationState, 1);
            EXPECT_FALSE(button(c.button)->isEnabled());
            EXPECT_FALSE(controls.cmdInstSet->isEnabled());
        });

        transfers->cmdDown_Click(c.button);

        // The non-progress lines expected are start, update and success, each followed by an empty
        // line where its message ends in a line break.
        std::vector<PaneLine> expected = Lines(c.start, kGreen);
        for (auto lines : {Lines(c.update, kGreen), Lines(c.success, kGreen)})
            expected.insert(expected.end(), lines.begin(), lines.end());
        const std::vector<PaneLine> shown = paneLines();
        EXPECT_EQ(WithoutProgress(shown, kBlue), expected);
        ASSERT_GT(shown.size(), expected.size()) << "the link's progress lines stand between";
        // The start message gives a single line, so the link's first progress line follows it
        // directly.
        EXPECT_EQ(shown[1].color, kBlue);
        const QStringList serial = SerialLogLines();
        // Two lines after the case's finishing serial line comes the traffic ratio, which
        // DebugMode enables. Here it shows no failures, as "(0+0)/".
        const qsizetype finished = LastStartingWith(serial, SerialPrefix(c.finishedSerial));
        ASSERT_GE(finished, 0);
        EXPECT_TRUE(serial.value(finished + 2).startsWith(QStringLiteral("Fail ratio = (0+0)/")))
            << serial.value(finished + 2).toStdString();
        EXPECT_EQ(headCount(c.types), 1);
        EXPECT_EQ(enabledStates(), before);
        EXPECT_EQ(OperationState, 0);
        EXPECT_FALSE(upload->IsLoaded());
        EXPECT_EQ(cancelOffered, std::optional<bool>(true));
        // Each single download marks the tree dirty exactly once.
        EXPECT_EQ(treeDirtyMarks, marks + 1);
        // The lambda captures this iteration's locals by reference, so it must not outlive the
        // iteration or pile up with the next case's lambda.
        QObject::disconnect(link.get(), &uclHvif::StsTransmit, &window, nullptr);
    }
    // Across the five cases, each start and finish serial line appears once and in case order.
    const QStringList serial =
        MatchingPrefixes(SerialLogLines(), {5523, 5525, 5530, 5531, 5571, 5573, 5577, 5579, 5583, 5585});
    EXPECT_EQ(serial, SerialPrefixes({5523, 5525, 5530, 5531, 5571, 5573, 5577, 5579, 5583, 5585}));

    // A second run of the same logs stores nothing new and says so all the same.
    pane->clear();
    // Repeating button 2 against the same database keeps one interval row. The pane still shows
    // the same four non-progress lines as the first run.
    transfers->cmdDown_Click(2);
    EXPECT_EQ(headCount(1), 1);
    EXPECT_EQ(WithoutProgress(paneLines(), kBlue).size(), 4u);
}

TEST_F(TransfersTest, AnInstrumentWithoutLogsShowsNoDataForEveryKind) {
    connectInstrument(QString::fromLatin1(kEmptyInstrument));
    for (const SingleCase &c : kSingles) {
        // ServiceMode is off in this test, and button 6 runs only with it on.
        if (c.button == 6)
            continue;
        SCOPED_TRACE(c.button);
        pane->clear();
        transfers->cmdDown_Click(c.button);  // the click itself runs the command; enabling is the window's
        std::vector<PaneLine> expected = Lines(c.start, kGreen);
        // Without logs, the start line is followed only by the no-data message in kNoData's
        // colour, with no update or success line.
        for (auto lines : {Lines(c.noData, kNoData)})
            expected.insert(expected.end(), lines.begin(), lines.end());
        EXPECT_EQ(WithoutProgress(paneLines(), kBlue), expected);
    }
    EXPECT_EQ(e2e::rowCount(QStringLiteral("Log_Head")), 0);
}

TEST_F(TransfersTest, InstrumentDownloadStoresTheHistoryListsAnalogValuesAndReleasesAllCommands) {
    ServiceMode = true;
    connectInstrument(FullInstrument());
    controls.chkAutoLoad[0]->setChecked(false);
    std::optional<bool> cancelOffered;
    QString progressTitle;
    // The first transmission with the progress window loaded records its caption and saves a
    // picture of it. This download expects no Cancel button.
    QObject::connect(link.get(), &uclHvif::StsTransmit, &window, [&] {
        if (progressTitle.isEmpty() && upload->IsLoaded()) {
            progressTitle = upload->Caption();
            SaveArtefact(upload->window(), QStringLiteral("transfers-progress-without-cancel"));
        }
        if (!cancelOffered && upload->IsLoaded())
            cancelOffered =
                upload->window()->findChild<QPushButton *>(QStringLiteral("cmdUpload"))->isVisibleTo(upload->window());
    });

    transfers->cmdDown_Click(1);

    const std::vector<PaneLine> shown = WithoutProgress(paneLines(), kBlue);
    // One start line, the analog heading and its eleven channel lines, then the success line and
    // its empty line: 1 + 12 + 2 = 15.
    ASSERT_EQ(shown.size(), 1u + 12u + 2u);
    EXPECT_EQ(shown.front(), (PaneLine{Text(5414), kGreen}));
    EXPECT_EQ(shown[1], (PaneLine{QStringLiteral("Analog to Digital Converter Values List"), kAnalog}));
    EXPECT_EQ(shown[2], (PaneLine{QStringLiteral("ch0 IR1\t: 1.000V"), kAnalog}));
    EXPECT_EQ(shown[3], (PaneLine{QStringLiteral("ch1 IR2\t: -0.250V"), kAnalog}));
    // shown[6] is the fifth value, 5, which displays as 0.005V.
    EXPECT_EQ(shown[6], (PaneLine{QStringLiteral("ch4 OXY \t: 0.005V"), kAnalog}));
    EXPECT_EQ(shown[12], (PaneLine{QStringLiteral("ch7_1 THERMISTOR IR2\t: 12.345V"), kAnalog}));
    EXPECT_EQ(shown[13], (PaneLine{Text(5415).chopped(2), kGreen}));

    EXPECT_TRUE(connected->CommFlags());
    // The instrument download asks only for the views to be refreshed and does not mark the tree
    // dirty.
    EXPECT_EQ(steps, QStringList{QStringLiteral("refreshInstrumentViews")});
    EXPECT_EQ(headCount(3), 1);
    EXPECT_EQ(e2e::rowCount(QStringLiteral("cHistory")), 1);  // both channels calibrated at one time
    EXPECT_EQ(e2e::rowCount(QStringLiteral("cLatestHist")), 1);
    EXPECT_EQ(treeDirtyMarks, 0);
    EXPECT_EQ(cancelOffered, std::optional<bool>(false));
    EXPECT_EQ(progressTitle, Text(6056));
    EXPECT_EQ(OperationState, 0);
    // Afterwards all eleven command buttons are enabled, yet box 1 stays disabled, as SetUp left
    // it.
    for (QPushButton *b : controls.cmdDown)
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(controls.cmdInstSet->isEnabled());
    EXPECT_TRUE(controls.chkAutoLoad[0]->isEnabled());
    EXPECT_FALSE(controls.chkAutoLoad[1]->isEnabled());
    const QStringList serial = MatchingPrefixes(SerialLogLines(), {5517, 5519});
    EXPECT_EQ(serial, SerialPrefixes({5517, 5519}));
}

TEST_F(TransfersTest, CompleteDownloadRunsEveryKindInOrderAndReleasesAllCommands) {
    // Both passes use the one connection and database. The second pass therefore finds the kinds
    // already stored, and only the power events (Types 7) are new, because ServiceMode now
    // includes them.
    for (bool service : {false, true}) {
        SCOPED_TRACE(service);
        ServiceMode = service;
        if (!service)
            connectInstrument(FullInstrument());
        pane->clear();
        // The serial log is removed so that each pass's lines are checked on their own.
        QFile::remove(ProgramFile(QStringLiteral("SerialLog.log")));
        std::vector<int> states;
        // Records the state seen at every transmission; throughout a complete download it must
        // stay 5.
        QObject::connect(link.get(), &uclHvif::StsTransmit, &window, [&] { states.push_back(OperationState); });

        transfers->cmdDown_Click(0);

        QObject::disconnect(link.get(), &uclHvif::StsTransmit, &window, nullptr);
        EXPECT_TRUE(std::all_of(states.begin(), states.end(), [](int s) { return s == 5; }));
        QStringList expected = SerialPrefixes({5554, 5517, 5519, 5523, 5525, 5530, 5531, 5571, 5573, 5577, 5579});
        if (service)
            expected << SerialPrefix(5583) << SerialPrefix(5585);
        expected << SerialPrefix(5555);
        QStringList prefixes = expected;
        // Without service mode, 5583 is also searched for, so that its absence is checked and not
        // just left out of the expectation.
        if (!service)
            prefixes << SerialPrefix(5583);
        EXPECT_EQ(MatchingPrefixes(SerialLogLines(), prefixes), expected);
        for (int types : {1, 2, 3, 5, 6})
            EXPECT_EQ(headCount(types), 1) << types;
        EXPECT_EQ(headCount(7), service ? 1 : 0);
        for (QPushButton *b : controls.cmdDown)
            EXPECT_TRUE(b->isEnabled());
        EXPECT_EQ(OperationState, 0);
        EXPECT_FALSE(upload->IsLoaded());
        const std::vector<PaneLine> shown = paneLines();
        // A complete download that succeeds shows no line in red.
        EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const PaneLine &l) { return l.color == kRed; }), 0);
    }
    SaveArtefact(&window, QStringLiteral("transfers-complete-download"));
}

// A download the instrument answers with refusals fails: the pane says so in red although the
// instrument did answer, the serial log keeps the failure, and a complete download stops there.
TEST_F(TransfersTest, AFailedDownloadShowsItsFailureInRedAndStopsTheCompleteDownload) {
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        DebugMode = debug;
        if (!debug)
            connectInstrument(FullInstrument());
        pane->clear();
        QFile::remove(ProgramFile(QStringLiteral("SerialLog.log")));
        // Buttons 2 to 10 are switched off beforehand, so the snapshot shows the failed run leaves
        // them off rather than releasing them.
        for (int i = 2; i <= 10; ++i)
            button(i)->setEnabled(false);
        const std::vector<bool> before = enabledStates();
        // Each request with this head is answered with a Nak for the whole run; clearFaults lifts
        // it afterwards.
        sim.setFault(sim::Fault::Nak, -1, "DJ,R");

        transfers->cmdDown_Click(0);

        sim.clearFaults();
        EXPECT_TRUE(ReplySeen);
        const std::vector<PaneLine> shown = WithoutProgress(paneLines(), kBlue);
        // The failure falls in the step that starts with message 5423, button 3's start line, and
        // its red line ends the pane.
        const std::vector<PaneLine> tail(shown.end() - 3, shown.end());
        const std::vector<PaneLine> expected{
            {Text(5423), kGreen}, {Text(5426).chopped(2), kRed}, {QString(), QColor()}};
        EXPECT_EQ(tail, expected);
        SaveArtefact(&window, QStringLiteral("transfers-failed-alarm-trend"));
        const QStringList wanted = SerialPrefixes({5554, 5530, 5532, 5533});
        const QStringList serial = SerialLogLines();
        // 5571 (button 4's start) and 5555 (the complete download's closing line) are searched for
        // as well. Their absence shows that nothing after the failure ran.
        EXPECT_EQ(MatchingPrefixes(serial, wanted + SerialPrefixes({5571, 5555})), wanted);
        const qsizetype failed = LastStartingWith(serial, SerialPrefix(5533));
        // The traffic ratio follows the failure line only in DebugMode.
        EXPECT_EQ(serial.value(failed + 2).startsWith(QStringLiteral("Fail ratio = (")), debug);
        EXPECT_EQ(headCount(5), 0);
        EXPECT_EQ(enabledStates(), before);
        EXPECT_EQ(OperationState, 0);
        EXPECT_FALSE(upload->IsLoaded());
    }
}

// Cancel pressed in the progress window while the interval trends come in: nothing of them is
// stored, nothing later runs, and the window and buttons come back.
TEST_F(TransfersTest, CancelFromTheProgressWindowStoresNothingOfTheCancelledKind) {
    connectInstrument(FullInstrument());
    // The hook stays connected for the rest of the test and fires on every matching request.
    // pressCancel clicks only while the progress window is not yet cancelled.
    onRequest("DR,R,", [this] { pressCancel(); });
    button(2)->setEnabled(true);
    const std::vector<bool> before = enabledStates();

    transfers->cmdDown_Click(2);

    // A cancelled single download shows its start line and then message 5462 in red, with no
    // success line.
    EXPECT_EQ(WithoutProgress(paneLines(), kBlue), (std::vector<PaneLine>{{Text(5418), kGreen}, {Text(5462), kRed}}));
    EXPECT_EQ(MatchingPrefixes(SerialLogLines(), {5523, 5526, 5589, 5525}), SerialPrefixes({5523, 5589}));
    EXPECT_EQ(headCount(1), 0);
    EXPECT_EQ(enabledStates(), before);
    EXPECT_FALSE(upload->IsLoaded());
    EXPECT_EQ(OperationState, 0);

    // In a complete download the cancelled step is the last one: one closing line, the buttons
    // as before.
    QFile::remove(ProgramFile(QStringLiteral("SerialLog.log")));
    const int marks = treeDirtyMarks;
    transfers->cmdDown_Click(0);
    EXPECT_EQ(MatchingPrefixes(SerialLogLines(), {5554, 5517, 5523, 5589, 5530, 5555}),
              SerialPrefixes({5554, 5517, 5523, 5589, 5555}));
    EXPECT_EQ(headCount(1), 0);
    EXPECT_EQ(headCount(2), 0);
    EXPECT_EQ(enabledStates(), before);
    EXPECT_FALSE(upload->IsLoaded());
    EXPECT_EQ(OperationState, 0);
    // The dirty marks come from the interval sequence and from the command that was cancelled.
    EXPECT_EQ(treeDirtyMarks, marks + 2);  // the interval sequence and the cancelled command
}

// Cancel while the calibration history comes in is not the instrument download's failure.
TEST_F(TransfersTest, CancelDuringTheHistoryStillCompletesTheInstrumentDownload) {
    connectInstrument(FullInstrument());
    onRequest("IH,R,", [this] { pressCancel(); });

    transfers->cmdDown_Click(1);

    EXPECT_TRUE(upload->Canceled());
    const std::vector<PaneLine> shown = WithoutProgress(paneLines(), kBlue);
    ASSERT_FALSE(shown.empty());
    // The success line comes second to last, ahead of its trailing empty line.
    EXPECT_EQ(shown[shown.size() - 2], (PaneLine{Text(5415).chopped(2), kGreen}));
    EXPECT_EQ(MatchingPrefixes(SerialLogLines(), {5517, 5519, 5521, 5589}), SerialPrefixes({5517, 5519}));
    for (QPushButton *b : controls.cmdDown)
        EXPECT_TRUE(b->isEnabled());
}

TEST_F(TransfersTest, DataClearAsksFirstAndReportsByItsResult) {
    connectInstrument(FullInstrument());
    button(7)->setEnabled(true);
    const std::vector<bool> before = enabledStates();

    // Answered No: the box is shown, but no erase request is sent, the pane stays empty and the
    // buttons are unchanged.
    dialogs.answer(MsgResult::No);
    transfers->cmdDown_Click(7);
    const MessageRequest box = dialogs.messages().back();
    EXPECT_EQ(box.text, Text(5343));
    EXPECT_EQ(box.title, Text(5344));
    EXPECT_EQ(box.buttons, MsgButtons::YesNo);
    EXPECT_EQ(box.icon, MsgIcon::Question);
    EXPECT_TRUE(paneLines().empty());
    EXPECT_FALSE(sim.hostTexts().join().contains("XC,"));
    EXPECT_EQ(enabledStates(), before);

    dialogs.answer(MsgResult::Yes);
    transfers->cmdDown_Click(7);
    // Answered Yes: two green messages, each followed by the empty line of its line break.
    EXPECT_EQ(paneLines(),
              (std::vector<PaneLine>{{Text(5433).chopped(2), kGreen}, {}, {Text(5434).chopped(2), kGreen}, {}}));
    EXPECT_EQ(enabledStates(), before);
    pane->clear();
    // After a successful erase, the interval download finds nothing, so its second line is in the
    // no-data colour.
    transfers->cmdDown_Click(2);  // the logger is empty now
    EXPECT_EQ(WithoutProgress(paneLines(), kBlue).at(1).color, kNoData);

    // The instrument refuses the erase: red, whatever it answered.
    pane->clear();
    // The refused erase turns the result line red, and the serial log keeps message 5559 without
    // its line break.
    sim.setFault(sim::Fault::Nak, -1, "XC,E");
    dialogs.answer(MsgResult::Yes);
    transfers->cmdDown_Click(7);
    EXPECT_EQ(paneLines(),
              (std::vector<PaneLine>{{Text(5433).chopped(2), kGreen}, {}, {Text(5435).chopped(2), kRed}, {}}));
    EXPECT_TRUE(SerialLogLines().contains(Text(5559).chopped(2)));
    EXPECT_EQ(enabledStates(), before);
    // Every scripted answer has been used by a box.
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(TransfersTest, PowerOffSwitchesTheInstrumentOffAndReturnsTheWindowToItsFirstShow) {
    connectInstrument(FullInstrument());
    timer()->setInterval(10);  // the link's five-second pause in 10 ms ticks
    // Set is disabled beforehand so the test can see that the power-off leaves it as it found it.
    controls.cmdInstSet->setEnabled(false);
    const std::vector<bool> before = enabledStates();

    dialogs.answer(MsgResult::No);
    transfers->cmdDown_Click(8);
    EXPECT_EQ(dialogs.messages().back().text, Text(5347));
    EXPECT_EQ(dialogs.messages().back().title, Text(5348));
    EXPECT_TRUE(sim.hostTexts().isEmpty() || !sim.hostTexts().join().contains("RO,W"));
    EXPECT_EQ(enabledStates(), before);
    EXPECT_TRUE(steps.isEmpty());

    int off = 0;
    QObject::connect(&sim, &sim::Simulator::poweredOff, &window, [&] { ++off; });
    // CommFlags is set so that its clearing shows the window's reset took place.
    connected->setCommFlags(true);
    bool exitDuringCommand = true;
    // Exit must be disabled at every transmission of the command; one enabled sighting makes this
    // false.
    QObject::connect(link.get(), &uclHvif::StsTransmit, &window,
                     [&] { exitDuringCommand = exitDuringCommand && controls.cmdInstExit->isEnabled(); });
    dialogs.answer(MsgResult::Yes);
    transfers->cmdDown_Click(8);

    EXPECT_EQ(off, 1);
    EXPECT_FALSE(exitDuringCommand);
    EXPECT_EQ(paneLines(), (std::vector<PaneLine>{{Text(5406), kGreen}, {Text(5407).chopped(2), kGreen}, {}}));
    EXPECT_FALSE(connected->CommFlags());
    // The reset steps that follow a power-off, in the order the transfers call them.
    EXPECT_EQ(steps, (QStringList{"saveDisplaySettings", "resetDefaults", "readSettingsFile", "applyDisplaySettings",
                                  "showDownloadStatus", "activateFirstShow", "onConnect"}));
    EXPECT_FALSE(controls.cmdInstSet->isEnabled());  // as before the command
    EXPECT_TRUE(controls.cmdInstExit->isEnabled());
    EXPECT_EQ(MatchingPrefixes(SerialLogLines(), {5506, 5507}), SerialPrefixes({5506, 5507}));
    EXPECT_EQ(dialogs.pending(), 0);
}

// A termination signal during the power-off's pause ends the command there: the pause is cut
// short, the port left closed, and nothing of the window reset; the commands are given back.
TEST_F(TransfersTest, ASignalDuringThePowerOffPauseLeavesThePortClosedAndNothingReset) {
    connectInstrument(FullInstrument());
    TerminationSignals terminationSignals;  // nothing connected: the signal is caught, never delivered
    raiseSignalInThePowerOffPause();
    connected->setCommFlags(true);
    const std::vector<bool> before = enabledStates();

    dialogs.answer(MsgResult::Yes);
    transfers->cmdDown_Click(8);

    ASSERT_TRUE(TerminationSignals::Caught());
    EXPECT_FALSE(sim.poweredOn());  // told to switch off before the pause
    // Fewer ticks than the pause holds means the signal cut it short.
    EXPECT_LT(pauseTicks, kSignalledPauseTicks);
    EXPECT_FALSE(link->PortOpen());
    EXPECT_TRUE(steps.isEmpty());
    // No reset ran, so CommFlags keeps the value set before the command, and only the first serial
    // line (5506) is written.
    EXPECT_TRUE(connected->CommFlags());
    EXPECT_EQ(paneLines(), (std::vector<PaneLine>{{Text(5406), kGreen}}));
    EXPECT_EQ(MatchingPrefixes(SerialLogLines(), {5506, 5507}), SerialPrefixes({5506}));
    EXPECT_EQ(enabledStates(), before);
    EXPECT_TRUE(controls.cmdInstExit->isEnabled());
    EXPECT_EQ(dialogs.pending(), 0);
}

// While the link runs an operation, no command starts and a power-off is not followed by a reset.
TEST_F(TransfersTest, NothingStartsWhileTheLinkIsBusy) {
    connectInstrument(FullInstrument());
    const std::vector<bool> before = enabledStates();
    std::optional<bool> poweredOff;
    // Fires inside the link's own interval read. The clicks and power-off are tried once, while
    // the link is busy.
    onRequest("DR,R,", [&] {
        if (poweredOff)
            return;
        for (int16_t index : {0, 1, 2, 7, 8, 10})
            transfers->cmdDown_Click(index);  // no box is asked: a box would fail the test
        // PowerOffAndReset returns false while the link is busy.
        poweredOff = transfers->PowerOffAndReset();
    });
    // Reading straight through the link does not go through the transfers, and Log_Head gets no
    // row.
    ASSERT_TRUE(link->GetInterval(&intervals));
    EXPECT_EQ(poweredOff, std::optional<bool>(false));
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_TRUE(sim.poweredOn());
    EXPECT_EQ(enabledStates(), before);
    EXPECT_EQ(headCount(1), 0);

    // These indices change no button state when clicked with the link idle.
    for (int16_t index : {-1, 9, 11}) {
        transfers->cmdDown_Click(index);
        EXPECT_EQ(enabledStates(), before);
    }
}

// An error inside a command is reported and leaves the window usable.
TEST_F(TransfersTest, AnErrorInsideACommandRestoresButtonsStateAndProgressWindow) {
    connectInstrument(FullInstrument());
    // Rebuilt so that refreshing the instrument views throws. The other hooks are left empty, and
    // a complete download reaches the throwing hook.
    transfers.reset();
    transfers = std::make_unique<Transfers>(
        *link, connected, downloadCollections(), *pane, *upload, controls,
        Transfers::Hooks{[] { throw VbError(VbError::InvalidCall, QStringLiteral("page refresh failed")); },
                         {},
                         {},
                         {},
                         {},
                         {},
                         {},
                         {},
                         {}});
    const std::vector<bool> before = enabledStates();
    dialogs.answer(MsgResult::OK);

    transfers->cmdDown_Click(0);

    ASSERT_EQ(dialogs.messages().size(), 1u);
    // The box text is a fixed line, a CRLF, then the exception's text.
    EXPECT_EQ(dialogs.messages().back().text, "The command stopped because of an error.\r\npage refresh failed");
    EXPECT_EQ(dialogs.messages().back().icon, MsgIcon::Critical);
    EXPECT_EQ(enabledStates(), before);
    EXPECT_EQ(OperationState, 0);
    EXPECT_FALSE(upload->IsLoaded());
    EXPECT_TRUE(controls.cmdInstExit->isEnabled());
    // The error's text reaches the serial log exactly once.
    EXPECT_TRUE(SerialLogLines().filter(QStringLiteral("page refresh failed")).size() == 1);
}
