/*
 * Talks to a running simulator the way the host link does and checks each command family: reads of
 * every setting, echoed writes, calibration and erase polls, power off and on, refusals and NAK
 * faults, and block downloads. The fixture starts the simulator, attaches an Instrument, and stops
 * the clock so that time reads stay fixed, before opening the client on the slave path. Its
 * helpers send one frame and unpack the answer. ask checks the envelope and returns the body,
 * shortAnswer returns the single status byte, and download acknowledges each block until the last.
 */
#include "PtyClient.h"
#include "sim/Instrument.h"
#include "sim/LogLines.h"

#include <gtest/gtest.h>

using namespace sim;

namespace {

// The host's side of one exchange, as the program's link conducts it.
class InstrumentFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start());
        instrument = std::make_unique<Instrument>(sim);
        // With the clock stopped, HC reads and calibration stamps come out the same on every run.
        memory().clockRuns = false;
        client = std::make_unique<PtyClient>(sim.slavePath());
    }
    Memory &memory() { return instrument->memory(); }

    // The whole answer frame to one request.
    QByteArray frame(const QByteArray &text) {
        client->send(buildFrame(text));
        return client->readFrame();
    }
    // The body of a single reply (after "XX,F,"), checking the envelope on the way.
    QByteArray ask(const QByteArray &text) {
        const QByteArray f = frame(text);
        // A reply opens with STX, 0001 and the first five characters of the request, so the body
        // starts at byte 10.
        EXPECT_EQ(f.left(10), QByteArray(1, STX) + "0001" + text.left(5)) << f.constData();
        // buildFrame adds five bytes in front and four behind, so rebuilding from the middle must
        // reproduce the frame; this checks the closing checksum and terminator.
        EXPECT_EQ(f, buildFrame(f.mid(5, f.size() - 9))) << "checksum and terminator";
        // The body lies between the 10 header bytes and the 4 closing ones.
        return f.mid(10, f.size() - 14);
    }
    char shortAnswer(const QByteArray &text) {
        const QByteArray f = frame(text);
        // A one-character answer makes a 15-byte frame (10 header bytes, the character, 4 closing
        // bytes); any other length yields '?'.
        return f.size() == 15 ? f.at(10) : '?';
    }
    // Block bodies of a download, each block acknowledged as the link does.
    QList<QByteArray> download(const QByteArray &text) {
        QList<QByteArray> bodies;
        // IH requests carry a history number, so their acknowledgement repeats seven characters
        // such as IH,R,1, while others repeat five.
        const QByteArray head = text.left(text.startsWith("IH") ? 7 : 5);
        client->send(buildFrame(text));
        for (;;) {
            const QByteArray f = client->readFrame();
            // A frame too short to hold header and closing bytes means nothing came in time.
            if (f.size() < 14)
                return bodies << "<timeout>";
            bodies << f.mid(10, f.size() - 14);
            if (f.endsWith(EOT))
                return bodies;
            // Every block not ending in EOT is acknowledged with ACK and ETB before the next block
            // is read.
            client->send(buildFrame(head + ACK, ETB));
        }
    }

    Simulator sim;
    std::unique_ptr<Instrument> instrument;
    std::unique_ptr<PtyClient> client;
};

}  // namespace

TEST_F(InstrumentFixture, AnswersEveryReadOfTheInstrumentRead) {
    // The year is sent as its last two digits, giving 991231235959, and 600 seconds reads back
    // under XP as hex 0258.
    memory().setClock(QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)));
    memory().interval = 600;
    memory().flow = -1;
    const std::pair<const char *, QByteArray> cases[] = {
        {"VP,R,", "120"},
        {"VS,R,", "3A7F"},
        {"HA,R,", "0100,0200,0300,0400,0500,0600,0700,0800,0900,0A00,0B00"},
        {"XZ,R,", "USER      "},
        {"XS,R,", "STATION   "},
        {"IN,R,", "SN0000000001"},
        {"HN,R,", "DUMMY000001 "},
        {"HC,R,", "991231235959"},
        {"XP,R,", "0258"},
        {"XW,R,", "0"},
        {"HF,R,", "FFFF"},
        {"UG,R,", "1"},
        {"GJ,R,", "CH4   100    1%LEL,******************,O2   25.0  0.1vol%,CO    500    1ppm ,"
                  "H2S  30.0  0.1ppm ,******************,******************"},
        {"A1,R,", "   10,*****, 19.5,   25,  5.0,*****,*****"},
        {"A2,R,", "   50,*****, 18.0,   50, 10.0,*****,*****"},
        {"SA,R,", "   50,*****, 20.9,  100, 15.0,*****,*****"},
        {"DN,R,", "    0,*****, 20.9,    0,  0.0,*****,*****"},
        {"C1,R,", "  1.0,  1.0,  1.0,  1.0,  1.0,  1.0"},
        {"CA,R,", "  0.0,  0.0,  0.0,  0.0"},
        {"CX,R,", "  0.0,  0.0"},
        {"LP,R,", "0"},
        {"XI,R,", "0"},
    };
    for (const auto &[request, body] : cases)
        EXPECT_EQ(ask(request), body) << request;
}

TEST_F(InstrumentFixture, LatestCalibrationFollowsTheMeasurementType) {
    // Channel ch gets day ch + 1 and values ch and ch + 10, so the day digit in each SO field
    // names the channel it came from.
    for (int ch = 0; ch < kChannels; ++ch)
        memory().setLatestCalibration(ch, QDateTime(QDate(2024, 3, ch + 1), QTime(10, 0)), ch, ch + 10);
    memory().gasDefinition[4] = memory().gasDefinition[0];  // no decimals for every channel read here
    const auto days = [this] {
        QByteArray order;
        for (const QByteArray &f : ask("SO,R,").split(',')) {
            EXPECT_EQ(f.size(), 22);
            // Character 5 of the yyMMdd stamp is the units digit of the day.
            order += f.mid(5, 1);
        }
        return order;
    };
    // The standard type lists channels 0, 2, 4, 3, 1, 5, 6; type 2 lists 0, 2, 6, 5, 1, 3, 4.
    EXPECT_EQ(days(), "1354267");
    memory().measType = 2;
    EXPECT_EQ(days(), "1376245");
    // The first field is channel 0: day 01 at 10:00, values 0 and 10.
    EXPECT_EQ(ask("SO,R,").left(22), "240301100000    0   10");
}

TEST_F(InstrumentFixture, WritesAreEchoedAndApplied) {
    const QByteArray gj = "GJ,W,1000001,CH4   100    1%LEL,******************,******************,******************,"
                          "******************,******************,HC   5000   10ppm ";
    // A write is answered by echoing the request frame whole.
    EXPECT_EQ(frame(gj), buildFrame(gj));
    EXPECT_EQ(ask("GJ,R,").split(',').at(6), "HC   5000   10ppm ");
    EXPECT_EQ(ask("GJ,R,").split(',').at(2), QByteArray(18, '*'));

    const QByteArray hc = "HC,W,070302140509";
    EXPECT_EQ(frame(hc), buildFrame(hc));
    EXPECT_EQ(ask("HC,R,"), "070302140509");

    const std::pair<QByteArray, QByteArray> writes[] = {
        {"XZ,W,AB        ", "XZ,R,"}, {"XS,W,ST        ", "XS,R,"}, {"IN,W,123456789012", "IN,R,"},
        {"HN,W,X           ", "HN,R,"}, {"XP,W,003C", "XP,R,"},       {"HF,W,0010", "HF,R,"},
        {"XW,W,1", "XW,R,"},            {"UG,W,2", "UG,R,"},          {"LP,W,1", "LP,R,"},
        {"XI,W,1", "XI,R,"},
    };
    for (const auto &[write, read] : writes) {
        EXPECT_EQ(ask(write), write.mid(5)) << write.constData();
        EXPECT_EQ(ask(read), write.mid(5)) << read.constData();
    }
    // XP was written as 003C, which is hex for 60 seconds.
    EXPECT_EQ(memory().interval, 60);

    EXPECT_EQ(ask("A1,W,00000,00000,    0,00000,00000,00000,    5"), "00000,00000,    0,00000,00000,00000,    5");
    EXPECT_EQ(ask("A1,R,"), "00000,*****,*****,*****,*****,*****,    5");
    EXPECT_EQ(ask("C1,W,    1,    2,    3,    4,    5,    6"), "    1,    2,    3,    4,    5,    6");
    EXPECT_EQ(ask("C1,R,"), "    1,    2,    3,    4,    5,    6");
    EXPECT_EQ(ask("CC,E,"), "  0.0,  0.0,  0.0,  0.0");

    // Non-hex data, empty data, month 13, a short gas list, too few alarm fields and a single
    // factor are each refused with NAK.
    for (const char *bad : {"XP,W,XYZ", "XW,W,", "HC,W,071302140509", "GJ,W,1000000,short", "A2,W,1,2", "C1,W,1"})
        EXPECT_EQ(shortAnswer(bad), NAK) << bad;
}

TEST_F(InstrumentFixture, CalibrationAnswersBusyThenItsResult) {
    // With two busy polls, the status request answers SUB twice before giving the result.
    memory().busyPolls = 2;
    memory().zeroResult = "0000100";
    EXPECT_EQ(shortAnswer("SZ,E,1111111"), ACK);
    EXPECT_EQ(shortAnswer("SZ,C,"), SUB);
    EXPECT_EQ(shortAnswer("SZ,C,"), SUB);
    EXPECT_EQ(ask("SZ,C,"), "0000100");
    // The zero calibration stamps channel 2 with the memory's stopped clock.
    EXPECT_EQ(memory().latestCalibration[2], "240101120000 20.9  0.0");
    EXPECT_TRUE(memory().latestCalibration[1].contains('*'));  // a channel without gas is not calibrated

    memory().busyPolls = 0;
    EXPECT_EQ(shortAnswer("S2,E,1000000,   50,00000,00000,00000,00000,00000,00000"), ACK);
    EXPECT_EQ(ask("S2,C,"), "0000000");
    EXPECT_EQ(memory().latestCalibration[0], "240101120000    0   50");
    // History 1 then holds two records, downloaded in a single block.
    const QList<QByteArray> history = download("IH,R,1,");
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0], "0001,0001,02\r01240101120000    0    0\r02240101120000    0   50");
}

TEST_F(InstrumentFixture, EraseAndPowerOff) {
    // With one busy poll, the erase reports SUB once and then ACK, after which the trends are
    // empty.
    memory().busyPolls = 1;
    memory().intervalTrends = {"01AA..."};
    EXPECT_EQ(shortAnswer("XC,E,"), ACK);
    EXPECT_EQ(shortAnswer("XC,C,"), SUB);
    EXPECT_EQ(shortAnswer("XC,C,"), ACK);
    EXPECT_TRUE(memory().intervalTrends.isEmpty());
    for (const char *command : {"UX,E,", "DW,E,", "CG,E,"})
        EXPECT_EQ(shortAnswer(command), ACK) << command;

    EXPECT_EQ(shortAnswer("RO,W,"), ACK);
    // After the power-off, a request gets no answer within 80 ms.
    client->send(buildFrame("VP,R,"));
    EXPECT_EQ(client->readFor(80), QByteArray());
}

// A refusal answers NAK without acting: nothing stored, nothing erased, the instrument stays on,
// where the Nak fault acts first and only replaces the answer.
TEST_F(InstrumentFixture, RefusalLeavesTheInstrumentAsItWas) {
    memory().intervalTrends = {"01AA..."};
    // Refuse answers NAK and leaves memory and power as they were; with a count of -1 it refuses
    // every time.
    sim.setFault(Fault::Refuse, 1, "XZ,W");
    EXPECT_EQ(frame("XZ,W,AB        "), buildFrame(QByteArray("XZ,W,") + NAK));
    EXPECT_EQ(ask("XZ,R,"), "USER      ");
    sim.setFault(Fault::Refuse, 1, "XC,E");
    EXPECT_EQ(shortAnswer("XC,E,"), NAK);
    EXPECT_EQ(memory().intervalTrends, QList<QByteArray>{"01AA..."});
    sim.setFault(Fault::Refuse, -1, "RO,W");
    EXPECT_EQ(shortAnswer("RO,W,"), NAK);
    EXPECT_EQ(shortAnswer("RO,W,"), NAK);
    EXPECT_TRUE(sim.poweredOn());
    EXPECT_EQ(ask("VP,R,"), "120");

    // Nak applies the write and replaces only its answer, so the new user reads back.
    sim.setFault(Fault::Nak, 1, "XZ,W");
    EXPECT_EQ(shortAnswer("XZ,W,AB        "), NAK);
    EXPECT_EQ(ask("XZ,R,"), "AB        ");
}

TEST_F(InstrumentFixture, PowersOnAgainAfterTheConfiguredDelay) {
    // With a 50 ms delay, the 120 ms wait lets the instrument come back on before VP is asked.
    sim.setPowerOnDelay(50);
    EXPECT_EQ(shortAnswer("RO,W,"), ACK);
    client->readFor(120);
    EXPECT_EQ(ask("VP,R,"), "120");
}

TEST_F(InstrumentFixture, DumpsAndLogsComeInBlocks) {
    const QList<QByteArray> eeprom = download("EP,R,");
    ASSERT_EQ(eeprom.size(), 2);
    // Each block body opens with a 13-character header (block count, block number, a two-digit
    // field, CR) and is followed by the bytes as uppercase hex.
    EXPECT_EQ(eeprom[0].left(13), "0002,0001,01\r");
    EXPECT_EQ(eeprom[0].mid(13), QByteArray::fromHex("000102030405060708090A0B0C0D0E0F").toHex().toUpper() + eeprom[0].mid(45));
    // The second block holds 256 hex characters after its header.
    EXPECT_EQ(eeprom[1].size(), 13 + 256);
    EXPECT_EQ(download("EF,R,").size(), 4);

    for (int i = 1; i <= 100; ++i)
        memory().intervalTrends << "01A0" + QByteArray::number(i).rightJustified(22, '0');
    // Records are separated by CR, with one CR after the header, so n records give n CRs; here 100
    // lines split into 47, 47 and 6.
    const QList<QByteArray> blocks = download("DR,R,");
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(blocks[0].count(CR), 47);
    EXPECT_EQ(blocks[2].left(12), "0003,0003,06");
    EXPECT_TRUE(blocks[2].endsWith("0000000000000000000100"));

    // An empty log still answers one block, announcing zero records.
    EXPECT_EQ(download("VE,R,"), QList<QByteArray>{"0001,0001,00"});
    // Histories run from 1 to 7, so 8 is refused.
    EXPECT_EQ(shortAnswer("IH,R,8,"), NAK);
}
