// The Option page's Update and Date/Time Set on the real main window against the simulated
// instrument: what goes on the line, the pane lines, the boxes, the settings export line in
// service mode, and the greying of the link commands while the write runs.
#include "ArtefactsHelper.h"
#include "ConnectedWindowFixture.h"
#include "PaneLines.h"

#include "core/OleDate.h"
#include "core/TextForms.h"
#include "support/SerialLogLines.h"
#include "ui/common/TransferLog.h"
#include "ui/main/SettingsExport.h"

#include <QDialog>
#include <QFile>
#include <QLabel>

namespace {

// The standard instrument with its O2 warning below its alarm, so every level is in order.
const char *const kWarningLevelInstrument = R"(user USER01
station ST-A
serial SN0001
warning 2 17
)";

// Converts each frame as Latin-1, byte for byte, so comparisons see exactly what went on the line,
// padding included: "XZ,W,NEW" arrives with its trailing spaces.
QStringList Texts(const QList<QByteArray> &frames) {
    QStringList texts;
    for (const QByteArray &frame : frames)
        texts << QString::fromLatin1(frame);
    return texts;
}

}  // namespace

// Each test starts with the window connected to the simulated instrument described by
// kWarningLevelInstrument, its record read back, and both Option commands enabled as the page
// would leave them.
class OptionCommandsTest : public ConnectedWindowTest {
protected:
    void SetUp() override {
        ConnectedWindowTest::SetUp();
        // The record is read before any test edits it, so a fresh test has nothing flagged to
        // write; UpdateWithNothingChangedSendsNothingAndShowsNoResult asserts exactly that.
        ConnectAndRead(kWarningLevelInstrument);
        // What the Option page leaves enabled for a connected instrument.
        for (int i : {0, 1})
            control(Indexed("cmdOption", i))->setEnabled(true);
    }
    // ServiceMode and RecordSuffix are shared state that some tests set. They are reset before the
    // base TearDown so a later test neither records an export line nor uses an altered export
    // path.
    void TearDown() override {
        ServiceMode = false;
        Settings().RecordSuffix.clear();
        ConnectedWindowTest::TearDown();
    }

    // This returns a reference to the window's own connected record, so edits made through it are
    // the ones Update checks and writes.
    clsInstrument &record() { return window->ConnectedInstrument(); }
    // Button 0 is Update and button 1 is Date/Time Set, as the tests below use them.
    void click(int button) { control<QPushButton>(Indexed("cmdOption", button))->click(); }
    // The pane's lines from the command's start line on.
    std::vector<PaneLine> commandLines() const {
        // find_if takes the first start line, so earlier pane text is skipped. With no start line
        // the result is empty, which the refusal tests rely on. When two commands run, the second
        // start line stays inside the range; the span test reads it at index 3.
        const std::vector<PaneLine> lines = PaneLines(window->transferLog());
        auto start = std::find_if(lines.begin(), lines.end(),
                                  [](const PaneLine &line) { return line.text == Trimmed(5428); });
        return {start, lines.end()};
    }
    bool progressShown() const {
        // The progress window is found by object name. A missing window and a hidden one both
        // count as not shown.
        const auto *progress = window->findChild<QDialog *>(QStringLiteral("frmUpload"));
        return progress && progress->isVisible();
    }
    // The path depends on RecordSuffix, so a test that changes the suffix reads the file at the
    // path for that suffix.
    QString exportFile() const { return SettingsExportPath(Settings().RecordSuffix); }
};

// The three edits each set one change flag. Update must send one frame per flagged setting in the
// order XZ, A2, XP, and nothing else.
TEST_F(OptionCommandsTest, UpdateWritesExactlyTheFlaggedSettingsAndSaysSo) {
    record().setUserID(QStringLiteral("NEW"));
    record().setAlarm(0, 60);
    record().setIntervals(30);
    // While the write runs: the progress window, and every link command greyed.
    QStringList during;
    // The probe runs on every frame the simulator receives but records only the first, while the
    // write is still under way. The isEmpty guard works because the first call always appends.
    QObject::connect(&sim, &sim::Simulator::frameReceived, window.get(), [&] {
        if (!during.isEmpty())
            return;
        const auto *progress = window->findChild<QDialog *>(QStringLiteral("frmUpload"));
        during << (progress && progress->isVisible() ? progress->windowTitle() : QStringLiteral("no progress window"))
               << control<QLabel>("lblUpload")->text();
        for (const char *command : {"cmdOption(0)", "cmdOption(1)", "cmdDown(1)"})
            during << QStringLiteral("%1 %2").arg(command, control(command)->isEnabled() ? "enabled" : "greyed");
    });
    // Answers are queued in the order the boxes appear: Yes to the "Update Ready?" question, then
    // OK to the result box.
    dialogs.answer(MsgResult::Yes);
    dialogs.answer(MsgResult::OK);

    click(0);

    EXPECT_EQ(Texts(sim.hostTexts()), QStringList({"XZ,W,NEW       ",
                                                   "A2,W,   60,00000, 18.0,   50, 10.0,00000,00000", "XP,W,001E"}));
    // A write that every frame accepted clears all the change flags it covered.
    EXPECT_FALSE(uclHvif::HasSettingsToWrite(record()));
    EXPECT_EQ(during, QStringList({"Upload", "Now Uploading", "cmdOption(0) greyed", "cmdOption(1) greyed",
                                   "cmdDown(1) greyed"}));
    // Once the write ends, the link commands greyed during it are enabled again.
    for (const char *command : {"cmdOption(0)", "cmdOption(1)", "cmdDown(1)"})
        EXPECT_TRUE(control(command)->isEnabled()) << command;
    EXPECT_EQ(dialogs.sequence(), QStringList({"Update Ready?", "Upload Complete."}));
    EXPECT_EQ(dialogs.messages()[0].icon, MsgIcon::Question);
    EXPECT_EQ(dialogs.messages()[1].title, "Upload");
    // A success writes the start line and the result line in green, followed by an empty line with
    // a default colour.
    EXPECT_EQ(commandLines(),
              (std::vector<PaneLine>{{Trimmed(5428), kGreen}, {Trimmed(5429), kGreen}, {"", QColor()}}));
    EXPECT_FALSE(progressShown());
    // Exactly one serial-log line carries the prefix 5535.
    EXPECT_EQ(testsupport::MatchingPrefixes(testsupport::SerialLogLines(), QList<int>{5535}).size(), 1);
    EXPECT_FALSE(QFile::exists(exportFile())) << "no settings export without the service switch";
}

// Each case edits the record and queues OK for the refusal box. Update must add one Critical box
// with the case's text and title, send no frame, write no pane line and keep the flags.
TEST_F(OptionCommandsTest, RefusedUpdatesSendNothing) {
    const struct {
        const char *what;
        std::function<void(clsInstrument &)> change;
        QString text, title;
    } cases[] = {
        {"warning above alarm",
         [](clsInstrument &r) {
             r.setWarning(2, 60);
             r.setAlarm(2, 50);
         },
         LoadMessage(5361), LoadMessage(5362)},
        {"no sensor among channels 0 to 3",
         [](clsInstrument &r) {
             // The cases act on the same record in turn. Without restoring the warning, the first
             // case's order check would refuse again and show the first case's box instead.
             r.setWarning(2, 17);  // the levels in order again
             for (int16_t n : {0, 2, 3})
                 r.setGasEnabled(n, false);
         },
         LoadMessage(5365), LoadMessage(5366)},
    };
    // The message count is taken before each click, so "asked + 1" means this Update added exactly
    // one box.
    for (const auto &c : cases) {
        c.change(record());
        dialogs.answer(MsgResult::OK);
        const size_t asked = dialogs.messages().size();

        click(0);

        ASSERT_EQ(dialogs.messages().size(), asked + 1) << c.what;
        EXPECT_EQ(dialogs.messages().back().text, c.text) << c.what;
        EXPECT_EQ(dialogs.messages().back().title, c.title) << c.what;
        EXPECT_EQ(dialogs.messages().back().icon, MsgIcon::Critical) << c.what;
        EXPECT_TRUE(sim.hostTexts().isEmpty()) << c.what;
        EXPECT_TRUE(commandLines().empty()) << c.what;
        EXPECT_TRUE(uclHvif::HasSettingsToWrite(record())) << c.what;
    }
    // Warnings equal to their alarms, or unset, pass: the next Update asks.
    record().setWarning(2, 50);
    record().setGasEnabled(2, true);
    record().setWarning(3, -101);
    // The last box being the question (message 5309) shows the checks passed. Answering No then
    // leaves no frame and no pane line.
    dialogs.answer(MsgResult::No);
    click(0);
    EXPECT_EQ(dialogs.messages().back().text, LoadMessage(5309));
    EXPECT_TRUE(sim.hostTexts().isEmpty());
    EXPECT_TRUE(commandLines().empty());
}

TEST_F(OptionCommandsTest, ServiceModeRecordsOneExportLineBeforeTheResultLine) {
    ServiceMode = true;
    record().setStationID(QStringLiteral("ST-B"));
    // -1 means the export has not been looked at yet. The handler fills this in once, on the first
    // pane change that contains the result line.
    qsizetype linesAtResult = -1;
    QObject::connect(&window->transferLog(), &QTextEdit::textChanged, window.get(), [&] {
        if (linesAtResult < 0 && window->transferLog().toPlainText().contains(Trimmed(5429))) {
            QFile file(exportFile());
            // The handler counts CRLF-terminated lines present at the moment the result appears. A
            // file that cannot be opened counts as 0, so an export written after the result fails
            // the check for 2.
            linesAtResult = file.open(QIODevice::ReadOnly) ? file.readAll().count("\r\n") : 0;
        }
    });
    dialogs.answer(MsgResult::Yes);
    dialogs.answer(MsgResult::OK);

    click(0);

    EXPECT_EQ(linesAtResult, 2) << "header and the record's line, written before the pane's result";
    QFile file(exportFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // split('\n') on a file ending in a newline yields an empty last part: header, the record's
    // line, and that empty part make 3.
    EXPECT_EQ(lines.size(), 3);  // header, one line, the end
    EXPECT_TRUE(lines[1].contains("ST-B"));
    EXPECT_EQ(dialogs.sequence(), QStringList({"Update Ready?", "Upload Complete."}));
}

// The instrument holds the new settings: the command finishes as usual, then says the export
// line is missing.
TEST_F(OptionCommandsTest, ExportFailureIsReportedAfterTheFinishedUpdate) {
    ServiceMode = true;
    // This suffix makes the export fail, as the third box asserts.
    Settings().RecordSuffix = QStringLiteral("/../escape");
    record().setUserID(QStringLiteral("U2"));
    dialogs.answer(MsgResult::Yes);
    dialogs.answer(MsgResult::OK);
    // Three answers: Yes to the question, OK to "Upload Complete" (message 5311), and OK to the
    // export failure box that follows it.
    dialogs.answer(MsgResult::OK);

    click(0);

    // The export failure does not touch the link. Only the flagged user ID frame is sent.
    EXPECT_EQ(Texts(sim.hostTexts()), QStringList({"XZ,W,U2        "}));
    ASSERT_EQ(dialogs.messages().size(), 3u);
    EXPECT_EQ(dialogs.messages()[1].text, LoadMessage(5311));
    EXPECT_TRUE(dialogs.messages()[2].text.startsWith("The settings export file was not written.\r\n"));
    EXPECT_TRUE(dialogs.messages()[2].text.contains("/../escape"));
    EXPECT_EQ(dialogs.messages()[2].icon, MsgIcon::Exclamation);
    // The pane still shows the green success line; the failure is reported only in the box and one
    // serial-log line.
    EXPECT_EQ(commandLines().at(1), (PaneLine{Trimmed(5429), kGreen}));
    EXPECT_FALSE(progressShown());
    EXPECT_EQ(testsupport::SerialLogLines().filter("<<< Settings export not written: ").size(), 1);
}

// A write the instrument refuses (every try: a single NAK is resent and taken) fails the Update:
// red line, box 5313, and what was not written keeps its flag.
TEST_F(OptionCommandsTest, RefusedAlarmWriteFailsAndKeepsTheUnsentFlags) {
    // A count of -1 keeps the NAK fault active for every A2 write.
    sim.setFault(sim::Fault::Nak, -1, "A2,W");
    record().setUserID(QStringLiteral("NEW"));
    record().setAlarm(0, 60);
    record().setIntervals(30);
    dialogs.answer(MsgResult::Yes);
    dialogs.answer(MsgResult::OK);

    click(0);

    const QString alarms = "A2,W,   60,00000, 18.0,   50, 10.0,00000,00000";
    // After the fourth refused A2 frame the Update stops, so XP is never sent.
    EXPECT_EQ(Texts(sim.hostTexts()), QStringList({"XZ,W,NEW       ", alarms, alarms, alarms, alarms}))
        << "the refused write tried four times, nothing after it";
    // The user ID frame was accepted, so its flag is cleared. The alarm and interval flags stay,
    // so a repeated Update sends only those.
    EXPECT_FALSE(record().Change_UserID());
    EXPECT_TRUE(record().Change_Alarm(0));
    EXPECT_TRUE(record().Change_Interval());
    EXPECT_EQ(commandLines().at(1), (PaneLine{Trimmed(5430), kRed}));
    EXPECT_EQ(dialogs.sequence(),
              QStringList({"Update Ready?", "Upload Fail.\r\n\r\nThe instrument took: User ID.\r\n"
                                            "Still to be sent: Alarm levels, Interval.\r\nRepeat Update to send them."}));
    EXPECT_EQ(dialogs.messages()[1].icon, MsgIcon::Information);
    EXPECT_FALSE(progressShown());
}

// A failed Update says in red, in the pane and in its box, which settings the instrument took and
// which are still to be sent; after an accepted write of zero warnings, that the instrument's
// warning levels are now 0. Update repeated on a sound instrument then sends what is left.
TEST_F(OptionCommandsTest, FailedUpdateSaysWhatTheInstrumentTookAndWhatIsStillToBeSent) {
    // A short timeout and a single retry keep the refused and silenced frames below from stalling
    // each case.
    window->link().setTimeout(1);
    window->link().setRetry(1);
    const struct {
        const char *what;
        // The cases share the record and the instrument. Each one also starts from what the
        // previous case's recovery Update left behind, as the interval of 30 in the last case
        // shows.
        std::function<void()> change;  // the record's edits and the instrument's fault
        QStringList report;
        std::function<void(const sim::Memory &)> instrumentAfter;
    } cases[] = {
        {"pre-write of zero warnings accepted, alarm write refused",
         [&] {
             // A warning at 0 makes every set warning go to 0 before the alarms are written.
             record().setWarning(3, 0);
             record().setAlarm(0, 60);
             sim.setFault(sim::Fault::Refuse, -1, "A2,W");
         },
         {"The instrument took none of the settings.", "Still to be sent: Alarm levels, Warning levels.",
          "The instrument's warning levels are now 0: repeat Update to write them."},
         [](const sim::Memory &m) {
             for (int channel : {0, 2, 3, 4})
                 EXPECT_EQ(m.warning[channel].trimmed().toDouble(), 0) << channel;
             EXPECT_EQ(m.alarm[0], "   50");
         }},
        {"pre-write and alarms accepted, real warnings refused",
         [&] {
             record().setWarning(3, 0);
             record().setWarning(4, 4);
             record().setAlarm(0, 70);
             // The fault is installed only once the A2 frame arrives. The pre-write and the alarms
             // are therefore accepted, and the following A1 write is refused.
             QObject::connect(&sim, &sim::Simulator::frameReceived, window.get(), [this](const QByteArray &raw) {
                 if (raw.contains("A2,W,"))
                     sim.setFault(sim::Fault::Refuse, -1, "A1,W");
             });
         },
         {"The instrument took: Alarm levels.", "Still to be sent: Warning levels.",
          "The instrument's warning levels are now 0: repeat Update to write them."},
         [](const sim::Memory &m) {
             EXPECT_EQ(m.warning[4].trimmed().toDouble(), 0);
             EXPECT_EQ(m.alarm[0], "   70");
         }},
        {"every warning 0: the zeros are the warnings themselves",
         [&] {
             for (int16_t channel : {0, 2, 3, 4})
                 record().setWarning(channel, 0);
             record().setAlarm(0, 60);
             // When every set warning is 0, the zero pre-write already is the warning write, so
             // the report says the warnings were taken.
             sim.setFault(sim::Fault::Refuse, -1, "A2,W");
         },
         {"The instrument took: Warning levels.", "Still to be sent: Alarm levels.", "Repeat Update to send them."},
         [](const sim::Memory &m) { EXPECT_EQ(m.alarm[0], "   70"); }},
        {"gas change taken, level write refused",
         [&] {
             record().setGasName(3, QStringLiteral("NO2"));
             record().setChange_GasEnable(3, true);
             record().setAlarm(3, 40);
             sim.setFault(sim::Fault::Refuse, -1, "A2,W");
         },
         {"The instrument took: Gases.", "Still to be sent: Alarm levels.", "Repeat Update to send them."},
         [](const sim::Memory &m) {
             EXPECT_TRUE(m.gasDefinition[3].startsWith("NO2"));
             // The alarm of 50 was set by the previous case's recovery Update.
             EXPECT_EQ(m.alarm[3], "   50") << "the new gas with its old alarm level";
         }},
        {"interval write refused after user and station",
         [&] {
             record().setUserID(QStringLiteral("U2"));
             record().setStationID(QStringLiteral("S2"));
             record().setIntervals(30);
             sim.setFault(sim::Fault::Refuse, -1, "XP,W");
         },
         {"The instrument took: User ID, Station ID.", "Still to be sent: Interval.", "Repeat Update to send them."},
         [](const sim::Memory &m) {
             EXPECT_EQ(m.userId.trimmed(), "U2");
             // The refused XP frame leaves the instrument's interval unchanged at 60.
             EXPECT_EQ(m.interval, 60);
         }},
        {"instrument gone after two answers",
         [&] {
             record().setUserID(QStringLiteral("U3"));
             record().setStationID(QStringLiteral("S3"));
             record().setIntervals(20);
             // Powering off on receipt of the XP frame leaves the XZ and station writes answered
             // and the interval frame unanswered.
             QObject::connect(&sim, &sim::Simulator::frameReceived, window.get(), [this](const QByteArray &raw) {
                 if (raw.contains("XP,W,"))
                     sim.setPoweredOn(false);
             });
         },
         {"The instrument took: User ID, Station ID.", "Still to be sent: Interval.", "Repeat Update to send them."},
         [](const sim::Memory &m) {
             EXPECT_EQ(m.stationId.trimmed(), "S3");
             EXPECT_EQ(m.interval, 30) << "the interval the case before left";
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the pane and the simulator's record makes commandLines and hostTexts hold only
        // this case's traffic.
        window->transferLog().clear();
        sim.clearRecord();
        c.change();
        dialogs.answer(MsgResult::Yes);
        dialogs.answer(MsgResult::OK);

        click(0);

        std::vector<PaneLine> expected{{Trimmed(5428), kGreen}, {Trimmed(5430), kRed}};
        for (const QString &line : c.report)
            expected.push_back({line, kRed});
        EXPECT_EQ(commandLines(), expected);
        // The box is message 5313, a blank line, then the case's report lines joined by CRLF: the
        // same lines the pane shows in red.
        EXPECT_EQ(dialogs.messages().back().text, LoadMessage(5313) + "\r\n\r\n" + c.report.join("\r\n"));
        c.instrumentAfter(instrument->memory());
        // &c - cases is the case's index, so each case keeps its own artefact.
        SaveArtefact(&window->transferLog(), QStringLiteral("update-failed-%1").arg(&c - cases));

        // The instrument sound again: Update sends what is still to be sent, and only that.
        sim.clearFaults();
        // This removes every frameReceived connection made in the window's context, including the
        // fault-installing handlers from cases 2 and 6, so they do not fire during the recovery
        // Update.
        QObject::disconnect(&sim, &sim::Simulator::frameReceived, window.get(), nullptr);
        sim.setPoweredOn(true);
        window->transferLog().clear();
        dialogs.answer(MsgResult::Yes);
        dialogs.answer(MsgResult::OK);
        click(0);
        EXPECT_EQ(commandLines().at(1), (PaneLine{Trimmed(5429), kGreen}));
        EXPECT_FALSE(uclHvif::HasSettingsToWrite(record()));
        // The instrument holds the record's levels again, the warnings left at 0 among them.
        for (int16_t channel : {0, 2, 3, 4}) {
            // After recovery the instrument's levels must equal the record's for channels 0, 2, 3
            // and 4, including warnings still at 0.
            EXPECT_EQ(instrument->memory().warning[channel].trimmed().toDouble(), record().Warning(channel)) << channel;
            EXPECT_EQ(instrument->memory().alarm[channel].trimmed().toDouble(), record().Alarm(channel)) << channel;
        }
    }
    // Every queued answer was consumed, so no box was expected that did not appear.
    EXPECT_EQ(dialogs.pending(), 0);
}

// The question is still asked, but with nothing flagged no frame is sent. The pane ends with
// message 5431 in the NoData colour, and no result box appears.
TEST_F(OptionCommandsTest, UpdateWithNothingChangedSendsNothingAndShowsNoResult) {
    ASSERT_FALSE(uclHvif::HasSettingsToWrite(record()));
    dialogs.answer(MsgResult::Yes);

    click(0);

    EXPECT_TRUE(sim.hostTexts().isEmpty());
    EXPECT_EQ(commandLines(), (std::vector<PaneLine>{{Trimmed(5428), kGreen},
                                                     {Trimmed(5431), ColorFromRgbValue(LogColor::NoData)}}));
    EXPECT_EQ(dialogs.sequence(), QStringList({"Update Ready?"}));
    EXPECT_FALSE(progressShown());
}

TEST_F(OptionCommandsTest, DateTimeSetSendsThePcClockAndThenFollowsIt) {
    // With the clock fixed, the frame is predictable: 2024-05-01 12:34:56 is sent as
    // "240501123456" (yyMMddhhmmss).
    const OleDate now = testsupport::at(2024, 5, 1, 12, 34, 56);
    SetOleClock([now] { return now; });
    record().setSysDateOffset(0.25);
    dialogs.answer(MsgResult::Yes);
    dialogs.answer(MsgResult::OK);

    click(1);

    EXPECT_EQ(Texts(sim.hostTexts()), QStringList({"HC,W,240501123456"}));
    // After an accepted write the instrument runs on the PC clock, so the record's date offset
    // returns to 0.
    EXPECT_EQ(record().SysDateOffset(), 0);
    EXPECT_EQ(commandLines(),
              (std::vector<PaneLine>{{Trimmed(5428), kGreen}, {Trimmed(5429), kGreen}, {"", QColor()}}));
    EXPECT_EQ(dialogs.sequence(), QStringList({"Update Ready?", "Upload Complete."}));
    EXPECT_FALSE(progressShown());
}

TEST_F(OptionCommandsTest, DateTimeSetRefusedOrUnansweredKeepsTheOffset) {
    record().setSysDateOffset(0.25);
    // Answering No to the question sends nothing and writes no pane line.
    dialogs.answer(MsgResult::No);
    click(1);
    EXPECT_TRUE(sim.hostTexts().isEmpty());
    EXPECT_TRUE(commandLines().empty());

    // An instrument that no longer answers.
    window->link().setTimeout(1);
    // With no retries and a silence fault on every frame, the single HC write goes unanswered and
    // the command fails after one timeout.
    window->link().setRetry(0);
    sim.setFault(sim::Fault::Silence, -1);
    dialogs.answer(MsgResult::Yes);
    dialogs.answer(MsgResult::OK);
    click(1);

    // A failed write keeps the offset, since the instrument's clock did not change.
    EXPECT_EQ(record().SysDateOffset(), 0.25);
    EXPECT_EQ(commandLines().at(1), (PaneLine{Trimmed(5430), kRed}));
    EXPECT_EQ(dialogs.sequence(), QStringList({"Update Ready?", "Update Ready?", "Upload Fail."}));
    EXPECT_FALSE(progressShown());
}

// While a span calibration holds the progress window, both commands write at once: no checks, no
// question, no box.
TEST_F(OptionCommandsTest, DuringASpanBothCommandsWriteWithoutChecksQuestionOrBox) {
    // With OperationState at 4, neither command checks or asks. The out-of-order levels that
    // RefusedUpdatesSendNothing refuses are written here.
    OperationState = 4;
    record().setWarning(2, 60);  // out of order: not checked during a span
    record().setAlarm(2, 50);

    click(0);
    click(1);

    const QStringList sent = Texts(sim.hostTexts());
    // Update sends A2 and then A1 for channel 2's changed levels, and Date/Time Set adds its HC
    // frame. No box is shown at all.
    ASSERT_EQ(sent.size(), 3);
    EXPECT_TRUE(sent[0].startsWith("A2,W,"));
    EXPECT_TRUE(sent[1].startsWith("A1,W,"));
    EXPECT_TRUE(sent[2].startsWith("HC,W,"));
    EXPECT_TRUE(dialogs.sequence().isEmpty());
    const std::vector<PaneLine> lines = commandLines();
    // Index 2 is the empty line after the first result. The second command's start and result
    // lines follow at 3 and 4.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0].text, Trimmed(5428));
    EXPECT_EQ(lines[1].text, Trimmed(5429));
    EXPECT_EQ(lines[3].text, Trimmed(5428));
    EXPECT_EQ(lines[4].text, Trimmed(5429));
    EXPECT_EQ(record().SysDateOffset(), 0);
}

// The Set side button clicked while Update waits refills the Option page; every command that
// needs the link, and the factory-setting editor that changes the record being written, stays
// greyed until the write ends, and then each is as the page left it.
TEST_F(OptionCommandsTest, RefillingThePageWhileUpdateWaitsKeepsTheLinkCommandsGreyed) {
    ServiceMode = true;
    QStringList linkCommands;
    // The controls that need the link or change the record being written: Option commands, the
    // service display commands 6 to 15, the calibration and coefficient commands, and the
    // compensation labels.
    for (int i : {0, 1, 2, 3})
        linkCommands << Indexed("cmdOption", i);
    for (int i : {6, 7, 8, 9, 10, 11, 12, 13, 14, 15})
        linkCommands << Indexed("cmdOptionDisp", i);
    for (int i : {0, 1})
        linkCommands << Indexed("cmdCal", i) << Indexed("cmdCoefficient", i);
    for (int i = 0; i < 10; ++i)
        linkCommands << Indexed("lblcompens", i);
    const auto enabledCommands = [&] {
        QStringList enabled;
        for (const QString &name : linkCommands)
            if (control(name)->isEnabled())
                enabled << name;
        return enabled;
    };
    // cmdInst(4) fills the Option page. The snapshot taken afterwards is the state the page must
    // return to once the write ends.
    control<QPushButton>("cmdInst(4)")->click();
    const QStringList enabledBefore = enabledCommands();
    ASSERT_TRUE(enabledBefore.contains("cmdOptionDisp(6)")) << "the page enables the dump for a connected instrument";
    ASSERT_TRUE(enabledBefore.contains("cmdOptionDisp(7)")) << "and the factory-setting editor";

    record().setUserID(QStringLiteral("NEW"));
    QStringList enabledDuring;
    bool progressAfterDumpClick = false;
    bool clicked = false;
    QObject::connect(&sim, &sim::Simulator::frameReceived, window.get(), [&] {
        // std::exchange makes the handler act on the first frame only, so the refill and the dump
        // click happen once, in the middle of the write.
        if (std::exchange(clicked, true))
            return;
        control<QPushButton>("cmdInst(4)")->click();
        enabledDuring = enabledCommands();
        SaveArtefact(window.get(), QStringLiteral("option-page-refilled-during-update"));
        control<QPushButton>("cmdOptionDisp(6)")->click();
        progressAfterDumpClick = progressShown();
    });
    dialogs.answer(MsgResult::Yes);
    dialogs.answer(MsgResult::OK);

    click(0);

    ASSERT_TRUE(clicked);
    EXPECT_EQ(enabledDuring, QStringList());
    // The write's progress window is still shown after the dump click.
    EXPECT_TRUE(progressAfterDumpClick) << "no dump beside the running write";
    EXPECT_EQ(Texts(sim.hostTexts()), QStringList({"XZ,W,NEW       "}));
    EXPECT_EQ(dialogs.sequence(), QStringList({"Update Ready?", "Upload Complete."}));
    // Each control ends as the page left it, not simply enabled.
    EXPECT_EQ(enabledCommands(), enabledBefore);
}
