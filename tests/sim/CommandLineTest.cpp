// tq35x-sim's command line: the options read, and the program itself started with a fault.
#include "PtyClient.h"
#include "sim/CommandLine.h"
#include "sim/Instrument.h"
#include "sim/SimProtocol.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sim;

TEST(SimCommandLine, ReadsFaultsDelayAndFile) {
    CommandLine options;
    QString error;
    ASSERT_TRUE(parseCommandLine({"--fault", "silence", "--fault", "nak:2:XZ,R", "--fault", "busy::DR,R", "--fault",
                                  "lost-ack::DJ,R", "--fault", "refuse:4:RO,W", "--fault", "swapped-end:1:DR,R:1",
                                  "--power-on-delay", "500",
                                  "--slow-delay", "1500", "--lines", "cradle", "memory.txt"},
                                 &options, &error))
        << error.toStdString();
    EXPECT_EQ(options.descriptionFile, QStringLiteral("memory.txt"));
    EXPECT_EQ(options.powerOnDelayMs, 500);
    EXPECT_EQ(options.slowDelayMs, 1500);
    EXPECT_EQ(options.modemLineFile, QStringLiteral("cradle"));
    ASSERT_EQ(options.faults.size(), 6);
    EXPECT_EQ(options.faults[0].fault, Fault::Silence);
    EXPECT_EQ(options.faults[0].times, -1);
    EXPECT_TRUE(options.faults[0].head.isEmpty());
    EXPECT_EQ(options.faults[1].fault, Fault::Nak);
    EXPECT_EQ(options.faults[1].times, 2);
    EXPECT_EQ(options.faults[1].head, QByteArray("XZ,R"));
    EXPECT_EQ(options.faults[2].times, -1);
    EXPECT_EQ(options.faults[2].head, QByteArray("DR,R"));
    EXPECT_EQ(options.faults[3].fault, Fault::LostAck);
    EXPECT_EQ(options.faults[3].head, QByteArray("DJ,R"));
    EXPECT_EQ(options.faults[4].fault, Fault::Refuse);
    EXPECT_EQ(options.faults[4].times, 4);
    EXPECT_EQ(options.faults[4].after, 0);
    EXPECT_EQ(options.faults[5].fault, Fault::SwappedEnd);
    EXPECT_EQ(options.faults[5].after, 1);

    ASSERT_TRUE(parseCommandLine({}, &options, &error));
    EXPECT_TRUE(options.descriptionFile.isEmpty());
    EXPECT_TRUE(options.faults.isEmpty());
    EXPECT_EQ(options.powerOnDelayMs, 8000);
    EXPECT_LT(options.slowDelayMs, 0);
}

TEST(SimCommandLine, RefusesWrongArguments) {
    const QStringList wrong[] = {
        {"--fault"},          {"--fault", "deaf"},         {"--fault", "nak:0"},  {"--fault", "nak:x"},
        {"--fault", "nak:1:XZ,R:9:9"}, {"--fault", "nak:1:XZ,R:x"}, {"--power-on-delay"}, {"--power-on-delay", "soon"}, {"--quiet"},
        {"--slow-delay"},     {"--slow-delay", "-5"},      {"--lines"},
        {"a.txt", "b.txt"},
    };
    for (const QStringList &arguments : wrong) {
        CommandLine options;
        options.descriptionFile = QStringLiteral("kept");
        QString error;
        EXPECT_FALSE(parseCommandLine(arguments, &options, &error)) << arguments.join(' ').toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(options.descriptionFile, QStringLiteral("kept"));  // nothing taken from a wrong line
    }
}

// The commands of standard input that move the cradle: its lines, written where the host reads
// them, an instrument switched on by lines rising from none, and the next instrument's memory.
TEST(SimCommandLine, CradleCommandsMoveTheLinesAndLoadTheNextInstrument) {
    QTemporaryDir folder;
    const QString lines = folder.filePath(QStringLiteral("lines"));
    const QString next = folder.filePath(QStringLiteral("next.txt"));
    QFile description(next);
    ASSERT_TRUE(description.open(QIODevice::WriteOnly));
    description.write("serial NEXT-ONE\n");
    description.close();
    Simulator simulator;
    simulator.setModemLineFile(lines);
    Instrument instrument(simulator);
    const auto fileText = [&] {
        QFile file(lines);
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("(none)");
    };
    QString error;

    simulator.setPoweredOn(false);
    ASSERT_TRUE(applyCradleCommand(QStringLiteral("lines cts"), simulator, instrument, &error)) << error.toStdString();
    EXPECT_EQ(fileText(), "CTS");
    EXPECT_TRUE(simulator.poweredOn()) << "an instrument put in is on";
    simulator.setPoweredOn(false);
    ASSERT_TRUE(applyCradleCommand(QStringLiteral("lines CD CTS DSR"), simulator, instrument, &error));
    EXPECT_EQ(fileText(), "CTS DSR CD");
    EXPECT_FALSE(simulator.poweredOn()) << "a line more is no instrument put in";
    ASSERT_TRUE(applyCradleCommand(QStringLiteral("lines"), simulator, instrument, &error));
    EXPECT_EQ(fileText(), "");
    ASSERT_TRUE(applyCradleCommand(QStringLiteral("load ") + next, simulator, instrument, &error)) << error.toStdString();
    EXPECT_EQ(instrument.memory().serialNo.trimmed(), QByteArray("NEXT-ONE"));

    for (const char *wrong : {"lines RTS", "load", "load /no/such/file", "swap"}) {
        error.clear();
        EXPECT_FALSE(applyCradleCommand(QString::fromLatin1(wrong), simulator, instrument, &error)) << wrong;
        EXPECT_FALSE(error.isEmpty()) << wrong;
    }
    EXPECT_EQ(fileText(), "") << "a wrong command moves nothing";
}

namespace {

// tq35x-sim started with the arguments given; the path it serves, or empty when it ended without
// naming one. Its start is waited for however long a loaded machine takes (the suite's time-out
// ends one that never comes).
QString startSimulator(QProcess &process, const QStringList &arguments) {
    process.start(QStringLiteral(TQ35X_SIM_EXE), arguments);
    if (!process.waitForStarted(-1) || !process.waitForReadyRead(-1))
        return {};
    return QString::fromLocal8Bit(process.readLine()).trimmed();
}

}  // namespace

TEST(SimCommandLine, ProgramStartsWithItsFaults) {
    const QByteArray request = buildFrame("VP,R,", EOT);
    {
        // The standard instrument answers.
        QProcess process;
        const QString path = startSimulator(process, {});
        ASSERT_FALSE(path.isEmpty()) << process.readAllStandardError().toStdString();
        PtyClient client(path);
        client.send(request);
        EXPECT_TRUE(client.readFrame(2000).contains("VP,R,"));
        process.kill();
        process.waitForFinished();
    }
    {
        // A silent instrument answers nothing at all.
        QProcess process;
        const QString path = startSimulator(process, {"--fault", "silence"});
        ASSERT_FALSE(path.isEmpty());
        PtyClient client(path);
        for (int i = 0; i < 2; ++i) {
            client.send(request);
            EXPECT_TRUE(client.readFor(600).isEmpty());
        }
        process.kill();
        process.waitForFinished();
    }
    {
        // One NAK for the first request of that command, then the answer.
        QProcess process;
        const QString path = startSimulator(process, {"--fault", "nak:1:VP,R"});
        ASSERT_FALSE(path.isEmpty());
        PtyClient client(path);
        client.send(request);
        EXPECT_EQ(client.readFrame(2000).at(10), NAK);
        client.send(request);
        const QByteArray answer = client.readFrame(2000);
        EXPECT_TRUE(answer.contains("VP,R,"));
        EXPECT_NE(answer.at(10), NAK);
        process.kill();
        process.waitForFinished();
    }
    {
        // A refused power off: NAK, and the instrument stays on and answers.
        QProcess process;
        const QString path = startSimulator(process, {"--fault", "refuse::RO,W"});
        ASSERT_FALSE(path.isEmpty());
        PtyClient client(path);
        client.send(buildFrame("RO,W,", EOT));
        EXPECT_EQ(client.readFrame(2000), buildFrame(QByteArray("RO,W,") + NAK));
        client.send(request);
        EXPECT_TRUE(client.readFrame(2000).contains("VP,R,"));
        process.kill();
        process.waitForFinished();
    }
    QProcess process;
    process.start(QStringLiteral(TQ35X_SIM_EXE), {"--fault", "deaf"});
    ASSERT_TRUE(process.waitForFinished(-1));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardError().contains("unknown fault"));
}

// A cradle whose lines cannot be written where the host reads them would never put an instrument
// in: the program says so and ends with an error instead of serving in silence.
TEST(SimCommandLine, ProgramEndsWhenItCannotWriteTheLines) {
    QTemporaryDir folder;
    const QString plain = folder.filePath(QStringLiteral("plain"));
    QFile plainFile(plain);
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    const QString lines = plain + QStringLiteral("/lines");  // under a file: no one can write it
    QProcess process;
    process.start(QStringLiteral(TQ35X_SIM_EXE), {"--lines", lines});
    const bool ended = process.waitForFinished(10000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    ASSERT_TRUE(ended) << "serves on: " << process.readAllStandardOutput().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty()) << "no terminal to open is named";
    const QByteArray error = process.readAllStandardError();
    EXPECT_TRUE(error.contains(lines.toLocal8Bit())) << error.toStdString();
}
