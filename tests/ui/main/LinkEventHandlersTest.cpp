/*
 * Tests that LinkEventHandlers turns signals emitted by a uclHvif link into readings, transfer-log
 * lines, lamp changes, progress-window text and message boxes, and that ShowDownloadStatus fills
 * the instrument identity labels. The fixture wires the handlers to a link, a log pane, an upload
 * window, the connected instrument and the readings. Its hooks record each lamp change, report
 * whether the calibration page is active and count calibration grid fills. Each test emits link
 * signals directly and then inspects what these members recorded.
 */
#include "core/Messages.h"
#include "core/ProgramValues.h"
#include "core/Settings.h"
#include "instrument/clsInstrument.h"
#include "link/uclHvif.h"
#include "support/PtyPeer.h"
#include "support/ScriptedDialogs.h"
#include "ui/main/LinkEventHandlers.h"
#include "ui/common/TransferLog.h"
#include "ui/common/frmUpload.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTextBlock>
#include <QLineEdit>
#include <utility>
#include <vector>

using testsupport::ScriptedDialogs;

namespace {

class LinkEvents : public testing::Test {
protected:
    // English message texts make the expected pane and box strings match; TearDown restores the
    // language choice and clears the port variable that one test sets.
    void SetUp() override { SelectMessageLanguage(MessageLanguage::English); }
    void TearDown() override {
        SelectMessageLanguage(std::nullopt);
        qunsetenv("TQ35X_COM1");
    }

    ScriptedDialogs dialogs;  // a box nobody expects fails the test
    uclHvif link;
    TransferLog pane;
    // The upload window is built over the same link the handlers listen to, so dump text emitted
    // on the link reaches it.
    frmUpload upload{nullptr, &link};
    clsInstrument connected;
    LinkReadings readings;
    std::vector<std::pair<LampIndex, LampState>> lamps;
    bool calibrationPageActive = false;
    int calibrationGridFills = 0;
    // Members are initialised in declaration order, and the handlers hold references to every
    // member above, so this one must stay declared last. The hooks are, in order: the lamp setter,
    // the calibration-page query and the grid-fill counter.
    LinkEventHandlers handlers{link, pane, upload, connected, readings,
                               LinkEventHandlers::Hooks{
                                   [this](LampIndex lamp, LampState state) { lamps.emplace_back(lamp, state); },
                                   [this] { return calibrationPageActive; },
                                   [this] { ++calibrationGridFills; },
                               }};
};

// A document's last block is the empty one after the final newline, so previous() is the last line
// written; its first fragment's foreground colour is that line's colour.
QColor LastLineColor(const TransferLog &pane) {
    const QTextBlock block = pane.document()->lastBlock().previous();
    return block.begin().fragment().charFormat().foreground().color();
}

}  // namespace

// Channels 0 to 3 are in use, so the readings of channels 4 to 6 become -101. The -110 on channel
// 3 passes unchanged because its channel is enabled. The second emit enables channel 4 with the
// calibration page active, so five values pass and the grid is filled exactly once.
TEST_F(LinkEvents, ReadingsOfChannelsNotInUseBecomeNoData) {
    for (int16_t i = 0; i < 7; ++i)
        connected.setGasEnabled(i, i < 4);
    emit link.Densty(1.5f, 2, 3, -110, 5, 6, 7);
    EXPECT_EQ(readings.CurrentReadings, (std::array<float, 7>{1.5f, 2, 3, -110, -101, -101, -101}));
    EXPECT_TRUE(readings.ReadingsFresh);
    EXPECT_EQ(calibrationGridFills, 0);

    calibrationPageActive = true;
    readings.ReadingsFresh = false;  // as a calibration command leaves it
    connected.setGasEnabled(4, true);
    emit link.Densty(9, 9, 9, 9, 9, 9, 9);
    EXPECT_EQ(readings.CurrentReadings, (std::array<float, 7>{9, 9, 9, 9, 9, -101, -101}));
    EXPECT_TRUE(readings.ReadingsFresh);
    EXPECT_EQ(calibrationGridFills, 1);
}

// The retry line is green and the alarm line blue. A dump message while OperationState is 1 goes
// to the upload window only, so the pane still holds four lines and no lamp changes.
TEST_F(LinkEvents, ProgressTextsGoToThePaneAndDumpTextsToTheProgressWindow) {
    emit link.ConnectRetry(3);
    EXPECT_EQ(LastLineColor(pane), QColor(0, 192, 0));
    emit link.InstMessage("reading instrument");
    emit link.InterMessage("block 2");
    emit link.AlarmMessage("no response");
    EXPECT_EQ(LastLineColor(pane), QColor(0, 0, 192));
    EXPECT_EQ(pane.toPlainText(), "Connect Sequence TREVANTIS ...(3)\nreading instrument\nblock 2\nno response\n");

    // OperationState is program-wide, so it is set only around the dump emit and put back to 0
    // afterwards.
    OperationState = 1;
    upload.Show();
    emit link.DumpMessage("Dump 0100");
    OperationState = 0;
    EXPECT_EQ(upload.Text(), "Dump 0100");
    EXPECT_EQ(pane.toPlainText().count('\n'), 4);
    EXPECT_TRUE(lamps.empty());
}

// Error 10054 writes nothing and changes no lamp. Each of the other two codes writes a red line,
// sets the serial-port lamp to error and then the connect lamp to off, and shows one OK box.
// pending() of 0 proves that both scripted answers were used.
TEST_F(LinkEvents, OnlyALostInfraredPortIsReported) {
    emit link.IrDAError(10054);
    EXPECT_TRUE(pane.toPlainText().isEmpty());
    EXPECT_TRUE(lamps.empty());

    for (int16_t error : {10060, 10048}) {
        SCOPED_TRACE(error);
        lamps.clear();
        // The answer is queued before the emit because the box is shown while the handler runs.
        dialogs.answer(MsgResult::OK);
        emit link.IrDAError(error);
        EXPECT_TRUE(pane.toPlainText().endsWith("Cominucation Ports Error. Restart this program.\n"));
        EXPECT_EQ(LastLineColor(pane), QColor(255, 0, 0));
        const decltype(lamps) expected{{SerialPortLamp, LampState::Error}, {ConnectLamp, LampState::Off}};
        EXPECT_EQ(lamps, expected);
        const MessageRequest box = dialogs.messages().back();
        EXPECT_EQ(box.text, "Cominucation Ports Error. Restart this program.");
        EXPECT_EQ(box.title, "Port Error.");
        EXPECT_EQ(box.buttons, MsgButtons::OK);
        EXPECT_EQ(box.icon, MsgIcon::None);
    }
    EXPECT_EQ(dialogs.pending(), 0);
}

// While the port is closed, both transmit and idle turn the connect lamp off. Once the port is
// open on a pseudo-terminal, transmit turns it on and idle turns it off again. Closing the port
// adds no entry, so four entries are expected.
TEST_F(LinkEvents, ConnectLampLightsOnlyWhileThePortIsOpen) {
    emit link.StsTransmit();
    emit link.StsIdle();
    testsupport::PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    // Points port 1 at the pseudo-terminal through TQ35X_COM1, which TearDown clears.
    qputenv("TQ35X_COM1", peer.path().toLocal8Bit());
    link.setCommPort(1);
    link.setPortOpen(true);
    ASSERT_TRUE(link.PortOpen());
    emit link.StsTransmit();
    emit link.StsIdle();
    link.setPortOpen(false);
    const decltype(lamps) expected{{ConnectLamp, LampState::Off},
                                   {ConnectLamp, LampState::Off},
                                   {ConnectLamp, LampState::On},
                                   {ConnectLamp, LampState::Off}};
    EXPECT_EQ(lamps, expected);
}

// The identity is shown only when the status is Ready or Done with the comm flags set, or,
// whatever the status, when a stored log's instrument is shown. The empty station ID shows as "*".
// The suffix always comes from the settings, and the page frame is never hidden by the call.
TEST(DownloadStatus, ShowsTheIdentityOnlyOfALinkedInstrument) {
    QWidget window;
    QWidget page(&window);  // fraMenu(0)
    QLabel serialNo, stationId, userId;
    QLineEdit suffix;
    const DownloadStatusBox box{&page, &serialNo, &stationId, &userId, &suffix};
    clsInstrument connected;
    connected.setSerialNo("SN-0042");
    connected.setStationID("");
    connected.setUserID("Tanaka");
    connected.setCommFlags(true);
    // Settings are program-wide, so the suffix is cleared at the end of the test.
    Settings().RecordSuffix = "_A";

    const struct {
        int32_t linkStatus;
        bool commFlags;
        bool showingLogInstrument;
        bool shown;
    } table[] = {
        {uclHvif::StatusReady, true, false, true},
        {uclHvif::StatusDone, true, false, true},
        {uclHvif::StatusIdle, false, false, false},  // after a power-off
        {uclHvif::StatusIdle, true, false, false},
        {uclHvif::StatusReady, false, false, false},
        {uclHvif::StatusIdle, false, true, true},  // a stored log's instrument
    };
    for (const auto &row : table) {
        SCOPED_TRACE(testing::Message() << row.linkStatus << row.commFlags << row.showingLogInstrument);
        connected.setCommFlags(row.commFlags);
        ShowDownloadStatus(box, row.linkStatus, connected, row.showingLogInstrument);
        EXPECT_EQ(serialNo.text(), row.shown ? "SN-0042" : "");
        EXPECT_EQ(stationId.text(), row.shown ? "*" : "");
        EXPECT_EQ(userId.text(), row.shown ? "Tanaka" : "");
        EXPECT_EQ(suffix.text(), "_A");
        EXPECT_FALSE(page.isHidden());
    }
    // A page that is already hidden stays hidden; ShowDownloadStatus fills the labels without
    // showing it.
    page.hide();
    ShowDownloadStatus(box, uclHvif::StatusReady, connected, false);
    EXPECT_TRUE(page.isHidden());
    Settings().RecordSuffix.clear();
}
