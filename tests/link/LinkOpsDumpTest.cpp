// Memory dumps: the page buffer of the dump block handler and the dump list files written from
// the simulated instrument's EEPROM and FRAM.
#include "LinkFixture.h"
#include "LinkOpsAccess.h"

#include "sim/Instrument.h"
#include "support/FileConditions.h"

#include <QDir>
#include <QRegularExpression>

#include <optional>

using namespace linktest;

namespace {

const QString kLetters = QStringLiteral("4142434445464748494A4B4C4D4E4F50");  // "A" to "P"
const QString kPageHeader =
    QStringLiteral("Adrs   +0 +1 +2 +3 +4 +5 +6 +7  +8 +9 +A +B +C +D +E +F   List Of ASCII   ");

// A page line of the letters "A" to "P" at an address.
QString LettersLine(const char *address) {
    return QLatin1String(address) + QStringLiteral(" 41 42 43 44 45 46 47 48  49 4A 4B 4C 4D 4E 4F 50   ABCDEFGHIJKLMNOP");
}

QString ErasedLine(const char *address) {
    return QLatin1String(address) + QStringLiteral(" FF FF FF FF FF FF FF FF  FF FF FF FF FF FF FF FF   ................");
}

class Dumps : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        QObject::connect(link.get(), &uclHvif::DumpMessage, [this](const QString &text) { messages << text; });
    }
    // A dump block as the instrument sends it: envelope, block number, line count, data.
    bool block(int number, const QString &data) {
        const QString text = QStringLiteral("EP,R,0002,%1,01\r%2").arg(number, 4, 10, QChar(u'0')).arg(data);
        return LinkOpsTestAccess::parse(*link, uclHvif::BuildFrame(text, QChar(uclHvif::ETB)));
    }
    void startSimulator() {
        openOnSimulator();
        instrument = std::make_unique<sim::Instrument>(sim);
        link->Connected();
    }
    static QStringList fileLines(const QString &name) {
        QFile file(ProgramFile(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QString text = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(text.endsWith("\r\n"));
        QStringList lines = text.split(QStringLiteral("\r\n"));
        lines.removeLast();
        EXPECT_EQ(text.count(u'\n'), text.count(QStringLiteral("\r\n")));
        return lines;
    }
    // Checks the file's head and closing lines and returns its pages' lines.
    static QStringList pages(const QStringList &lines, const QString &title) {
        EXPECT_GE(lines.size(), 6);
        if (lines.size() < 6)
            return {};
        EXPECT_EQ(lines[0], ";\tTrevantis Program");
        EXPECT_TRUE(lines[1].startsWith(";\t" + title) && lines[1].size() > title.size() + 2) << lines[1].toStdString();
        EXPECT_EQ(lines[2], ";\tTavrell Co.,Ltd.");
        EXPECT_EQ(lines[3], "");
        EXPECT_EQ(lines[lines.size() - 2], "");
        EXPECT_TRUE(QRegularExpression("^;\tTotal Download Time = \\d\\d:\\d\\d:\\d\\d$").match(lines.last()).hasMatch());
        return lines.mid(4, lines.size() - 6);
    }

    std::unique_ptr<sim::Instrument> instrument;
    QStringList messages;
};

}  // namespace

// Lines of a block sit at (block - 1) * 128 + 16 * line; 16 pending lines make a page.
TEST_F(Dumps, PageBuffer) {
    EXPECT_TRUE(block(1, kLetters.repeated(8)));
    EXPECT_EQ(LinkOpsTestAccess::dumpLineCount(*link), 8);
    EXPECT_EQ(LinkOpsTestAccess::dumpAddress(*link, 7), 112);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(block(2, kLetters.repeated(8)));
    EXPECT_EQ(LinkOpsTestAccess::dumpLineCount(*link), 0);
    EXPECT_EQ(LinkOpsTestAccess::dumpAddress(*link, 8), 128);
    EXPECT_EQ(messages, QStringList({"Get Dump 000000-0000FF"}));

    // A short last line is filled up with "F".
    EXPECT_TRUE(block(3, kLetters + "0102030405060708"));
    EXPECT_EQ(LinkOpsTestAccess::dumpLineCount(*link), 2);
    EXPECT_EQ(LinkOpsTestAccess::dumpLine(*link, 1), "0102030405060708" + QString(16, u'F'));
    EXPECT_EQ(LinkOpsTestAccess::dumpAddress(*link, 1), 272);
}

// A block with bad hexadecimal text is refused before any of its lines is kept, so its resend
// adds them once.
TEST_F(Dumps, BadHexIsRefusedBeforeItsLinesAreKept) {
    EXPECT_TRUE(block(1, kLetters.repeated(8)));
    EXPECT_FALSE(block(2, kLetters.repeated(7) + "41424344454647484G4A4B4C4D4E4F50"));
    EXPECT_TRUE(serialLog().contains("<<< Response error >>>"));
    EXPECT_EQ(LinkOpsTestAccess::dumpLineCount(*link), 8);
    EXPECT_TRUE(block(2, kLetters.repeated(8)));
    EXPECT_EQ(LinkOpsTestAccess::dumpLineCount(*link), 0);
    EXPECT_EQ(messages.size(), 1);
    // Envelope without data, or without a block number: accepted, nothing kept.
    EXPECT_TRUE(block(3, QString()));
    EXPECT_TRUE(LinkOpsTestAccess::parse(*link, uclHvif::BuildFrame("EP,R,0002,X,01\r" + kLetters, QChar(uclHvif::EOT))));
    EXPECT_EQ(LinkOpsTestAccess::dumpLineCount(*link), 0);
}

// Any block number a frame carries gives addresses modulo 2^32, written by their last six
// digits; a number beyond a Long is refused.
TEST_F(Dumps, AddressesOfExtremeBlockNumbers) {
    const struct {
        const char *number;
        uint32_t first;
        const char *page;
    } cases[] = {
        {"0", 0xFFFFFF80u, "Get Dump FFFF80-00007F"},
        {"16777217", 0x80000000u, "Get Dump 000000-0000FF"},
        {"2147483647", 0xFFFFFF00u, "Get Dump FFFF00-FFFFFF"},
        {"-2147483648", 0xFFFFFF80u, "Get Dump FFFF80-00007F"},
    };
    for (const auto &c : cases) {
        messages.clear();
        const QString text = QStringLiteral("EP,R,0002,%1,01\r%2").arg(QLatin1String(c.number), kLetters.repeated(16));
        EXPECT_TRUE(LinkOpsTestAccess::parse(*link, uclHvif::BuildFrame(text, QChar(uclHvif::ETB)))) << c.number;
        EXPECT_EQ(LinkOpsTestAccess::dumpAddress(*link, 0), c.first) << c.number;
        EXPECT_EQ(LinkOpsTestAccess::dumpAddress(*link, 15), c.first + 240u) << c.number;
        EXPECT_EQ(messages, QStringList{QLatin1String(c.page)}) << c.number;
    }
    EXPECT_FALSE(LinkOpsTestAccess::parse(
        *link, uclHvif::BuildFrame("EP,R,0002,2147483648,01\r" + kLetters, QChar(uclHvif::ETB))));
    EXPECT_EQ(LinkOpsTestAccess::dumpLineCount(*link), 0);
}

// 256 bytes in two blocks: one page, no padded page after it.
TEST_F(Dumps, EepromDumpList) {
    startSimulator();
    QByteArray bytes = QByteArray("ABCDEFGHIJKLMNOP").repeated(16);
    const char special[16] = {'\x00', '\x1F', '\x20', '\x7E', '\x7F', '\x80', '\xFF', 'A',
                              'B',    'C',    'D',    'E',    'F',    'G',    'H',    'I'};
    bytes.replace(0x20, 16, QByteArray(special, 16));
    instrument->memory().eeprom = bytes;

    EXPECT_TRUE(link->GetRomDump(ProgramFile("Dump.dat")));
    EXPECT_EQ(link->Status(), uclHvif::StatusDone);
    QStringList expected = {kPageHeader, QString(74, u'-')};
    const char *addresses[] = {"000000", "000010", "000020", "000030", "000040", "000050", "000060", "000070",
                               "000080", "000090", "0000A0", "0000B0", "0000C0", "0000D0", "0000E0", "0000F0"};
    for (const char *address : addresses)
        expected << LettersLine(address);
    expected[4] = "000020 00 1F 20 7E 7F 80 FF 41  42 43 44 45 46 47 48 49   .. ~...ABCDEFGHI";
    expected << QString();
    EXPECT_EQ(pages(fileLines("Dump.dat"), "Flush ROM Dump List "), expected);
    EXPECT_EQ(messages, QStringList({"Get Dump 000000-0000FF"}));
    EXPECT_TRUE(serialLog().contains("--- Dump List Download Started. ---("));
}

// A single block of 128 bytes: the page is completed with erased bytes.
TEST_F(Dumps, FramDumpListIsCompleted) {
    startSimulator();
    instrument->memory().fram = QByteArray("ABCDEFGHIJKLMNOP").repeated(8);
    EXPECT_TRUE(link->GetRomDump2(ProgramFile("DumpEF.dat")));
    QStringList expected = {kPageHeader, QString(74, u'-')};
    for (const char *address : {"000000", "000010", "000020", "000030", "000040", "000050", "000060", "000070"})
        expected << LettersLine(address);
    for (const char *address : {"000080", "000090", "0000A0", "0000B0", "0000C0", "0000D0", "0000E0", "0000F0"})
        expected << ErasedLine(address);
    expected << QString();
    EXPECT_EQ(pages(fileLines("DumpEF.dat"), "Flush ROM Dump (EF) List "), expected);
    EXPECT_EQ(sim.hostTexts().first(), "EF,R,");
}

// A dump that is not done, however it ends, leaves the list of the last complete dump byte for
// byte and no partial file beside it: an instrument gone silent, a cancel, a disk that fills (a
// file size limit stands in for it here) half-way, one that never answers at all, or a port that
// refuses the request (its error reaches the caller).
TEST_F(Dumps, AFailedOrCancelledDumpKeepsThePreviousList) {
    startSimulator();
    instrument->memory().eeprom = QByteArray("ABCDEFGHIJKLMNOP").repeated(32);  // four blocks, two pages
    // The link's timer runs fast only once nothing more is to come, so that a wait for the
    // silent instrument is short; while blocks still come, a fast reply time-out would ask for a
    // block again on a loaded machine, and the block sent twice would come late into the next
    // dump.
    const int tickInterval = timer()->interval();
    const QByteArray previous = ";\tTrevantis Program\r\nthe last complete dump\r\n";
    enum class End { Silence, Cancel, FullDisk, NoAnswer, PortRefuses };
    const struct {
        const char *name;
        End end;
    } cases[] = {{"no answer", End::NoAnswer},
                 {"silent after the first page", End::Silence},
                 {"cancelled after the first page", End::Cancel},
                 {"disk full on the second page, with the last block", End::FullDisk},
                 {"port refuses the request", End::PortRefuses}};
    for (const auto &c : cases) {
        messages.clear();
        // A log of this case alone, well below the size limit.
        QFile::remove(ProgramFile("SerialLog.log"));
        sim.setPoweredOn(c.end != End::NoAnswer);
        timer()->setInterval(c.end == End::NoAnswer ? 0 : tickInterval);
        {
            QFile old(ProgramFile("Dump.dat"));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write(previous);
        }
        // The instrument goes silent on the page where the dump ends, before the link answers
        // the block, so that no block of this dump comes late into the next one. A cancel ends
        // the dump at the next tick, long before the silence would.
        const qsizetype endingPage = c.end == End::FullDisk ? 2 : 1;
        const auto pageWritten = QObject::connect(link.get(), &uclHvif::DumpMessage, [&] {
            if (messages.size() != endingPage)
                return;
            sim.setPoweredOn(false);
            fastTicks();
            if (c.end == End::Cancel)
                link->setCancel(true);
        });
        std::optional<testsupport::FileSizeLimit> full;
        if (c.end == End::FullDisk)
            full.emplace(2048);
        if (c.end == End::PortRefuses)
            link->setPortOpen(false);
        bool refused = false;
        try {
            EXPECT_FALSE(link->GetRomDump(ProgramFile("Dump.dat"))) << c.name;
        } catch (const std::exception &) {
            refused = true;
        }
        if (c.end == End::PortRefuses)
            link->setPortOpen(true);
        full.reset();
        QObject::disconnect(pageWritten);

        EXPECT_EQ(refused, c.end == End::PortRefuses) << c.name;
        EXPECT_EQ(link->Status(), uclHvif::StatusReady) << c.name;
        EXPECT_EQ(messages.isEmpty(), c.end == End::NoAnswer || c.end == End::PortRefuses) << c.name;
        QFile kept(ProgramFile("Dump.dat"));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(kept.readAll(), previous) << c.name;
        EXPECT_EQ(QDir(ProgramFolder()).entryList({"*Dump*"}, QDir::Files | QDir::Hidden), QStringList{"Dump.dat"})
            << c.name;
        if (c.end == End::FullDisk) {
            EXPECT_TRUE(serialLog().contains("<<< Dump list not written: " + ProgramFile("Dump.dat") + ": File too large >>>"))
                << serialLog().toStdString();
        }
    }

    // The next dump that is done replaces the list.
    sim.setPoweredOn(true);
    timer()->setInterval(tickInterval);
    EXPECT_TRUE(link->GetRomDump(ProgramFile("Dump.dat")));
    EXPECT_EQ(pages(fileLines("Dump.dat"), "Flush ROM Dump List ").size(), 2 * 19);
}

// A dump list that cannot be written fails the dump before anything is asked, with the system's
// reason in the serial log.
TEST_F(Dumps, UnwritableFileFailsTheDump) {
    startSimulator();
    ASSERT_TRUE(QDir(ProgramFolder()).mkdir("folder.dat"));
    const struct {
        const char *file;
        const char *reason;
    } cases[] = {{"missing/Dump.dat", "No such file or directory"}, {"folder.dat", "Is a directory"}};
    for (const auto &c : cases) {
        EXPECT_FALSE(link->GetRomDump(ProgramFile(c.file))) << c.file;
        EXPECT_TRUE(serialLog().contains(QStringLiteral("<<< Dump list not written: %1: %2 >>>")
                                             .arg(ProgramFile(c.file), QLatin1String(c.reason))))
            << serialLog().toStdString();
    }
    EXPECT_TRUE(sim.hostTexts().isEmpty());
}

// A port that refuses the request: the error reaches the caller and no partial list is left, so
// the next dump writes the file afresh.
TEST_F(Dumps, AClosedPortLeavesNoPartialList) {
    startSimulator();
    link->setPortOpen(false);
    EXPECT_ANY_THROW(link->GetRomDump(ProgramFile("Dump.dat")));
    EXPECT_EQ(QDir(ProgramFolder()).entryList({"*Dump*"}, QDir::Files | QDir::Hidden), QStringList{});
    link->setPortOpen(true);
    EXPECT_TRUE(link->GetRomDump(ProgramFile("Dump.dat")));
    EXPECT_EQ(pages(fileLines("Dump.dat"), "Flush ROM Dump List ").size(), 19);
}
