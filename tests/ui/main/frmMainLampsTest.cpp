/*
 * Checks the main window's status lamps against the link's signals and port state. Lamp 0 follows
 * whether the port is open, lamp 1 follows transmit and idle, and a socket error can turn both to
 * the error state with a box. Instrument readings reach the calibration grid only while that page
 * is active.
 */
#include "MainWindowFixture.h"

#include "link/uclHvif.h"
#include "ui/common/TransferLog.h"

namespace {

using Lamps = MainWindowWithPeerTest;

}  // namespace

TEST_F(Lamps, SerialPortLampFollowsThePortThroughEveryReset) {
    // Naming the peer's pseudo-terminal as COM1 lets the port open; the next test leaves it unset,
    // so the port fails to open.
    qputenv("TQ35X_COM1", peer.path().toLocal8Bit());
    LoadWindow();
    ASSERT_TRUE(window->link().PortOpen());
    EXPECT_EQ(window->lamp(0)->colors(), kLampOnColors);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(window->lamp(i)->colors(), kLampOffColors);

    // Lamp 1 goes on with StsTransmit and back off with StsIdle.
    emit window->link().StsTransmit();
    EXPECT_EQ(window->lamp(1)->colors(), kLampOnColors);
    emit window->link().StsIdle();
    EXPECT_EQ(window->lamp(1)->colors(), kLampOffColors);

    // A closed port never shows as on, whatever the link reports or a reset does.
    window->link().setPortOpen(false);
    // The port is closed before the reset, so the reset must leave lamp 0 off rather than turn it
    // on from stale state.
    window->ResetDefaults();
    EXPECT_EQ(window->lamp(0)->colors(), kLampOffColors);
    emit window->link().StsTransmit();
    EXPECT_EQ(window->lamp(1)->colors(), kLampOffColors);
}

TEST_F(Lamps, PortThatWouldNotOpenKeepsTheErrorColoursAfterAReset) {
    LoadWindow();
    EXPECT_EQ(window->lamp(0)->colors(), kLampErrorColors);
    window->ResetDefaults();
    EXPECT_EQ(window->lamp(0)->colors(), kLampErrorColors);
}

TEST_F(Lamps, SocketErrorsTurnTheLampsAndAskOnlyForTheirNumbers) {
    qputenv("TQ35X_COM1", peer.path().toLocal8Bit());
    LoadWindow();
    emit window->link().StsTransmit();
    // Error 10054 leaves both lamps on as StsTransmit set them, and it shows no box.
    emit window->link().IrDAError(10054);  // not one of the two: nothing happens
    EXPECT_EQ(window->lamp(0)->colors(), kLampOnColors);
    EXPECT_EQ(window->lamp(1)->colors(), kLampOnColors);

    // Error 10060 shows one box, so its answer is queued first; the check after it counts exactly
    // one message.
    dialogs.answer(MsgResult::OK);
    emit window->link().IrDAError(10060);
    EXPECT_EQ(window->lamp(0)->colors(), kLampErrorColors);
    EXPECT_EQ(window->lamp(1)->colors(), kLampOffColors);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].title, "Port Error.");
    EXPECT_TRUE(window->transferLog().toPlainText().contains("Restart this program."));
}

TEST_F(Lamps, ReadingsOfTheConnectedInstrumentReachTheCalibrationGridWhileItIsOpen) {
    LoadWindow();
    int gridFills = 0;
    // Replacing the grid routine with a counter shows how many times a reading fills the grid.
    window->routines().ShowCalibrationReadings = [&] { ++gridFills; };
    // The calibration page is inactive here, so the reading only marks the readings fresh and the
    // count stays 0.
    emit window->link().Densty(1, 2, 3, 4, 5, 6, 7);
    EXPECT_EQ(gridFills, 0);
    EXPECT_TRUE(window->state().Readings.ReadingsFresh);
    window->state().CalibrationPageActive = true;
    emit window->link().Densty(1, 2, 3, 4, 5, 6, 7);
    EXPECT_EQ(gridFills, 1);
}
