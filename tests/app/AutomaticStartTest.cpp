// The real program tq35x started as a user starts it, in a fresh program folder whose settings
// file turns automatic download on, with its port on tq35x-sim's pseudo-terminal: at start-up
// it downloads every log, optionally clears the logger and switches the instrument off. The test
// reads the database with plain SQL and the serial log as text, then ends the program.
#include "core/Messages.h"
#include "core/ProgramFolder.h"
#include "support/SerialLogLines.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QScopeGuard>
#include <QThread>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <map>

namespace {

using testsupport::MatchingPrefixes;
using testsupport::SerialLogLines;
using testsupport::SerialPrefix;
using testsupport::SerialPrefixes;

// One log of every kind.
const char *const kInstrument = R"(user USER01
station ST-A
serial SN0001
gas 0 CH4 100 1 %LEL
gas 1 O2 25.0 0.1 vol%
latest 0 2024-04-01 09:00:00 0 50
history 1 2024-01-10 10:00:00 0 50
history 1 2024-02-10 10:00:00 0 49
interval-trend 1
  start 2024-03-01 08:00:00
  every 60
  sample 0 20.9 - -
  sample 1 20.8 - -
  sample 2 20.7 - -
  event 2 2
end
alarm-trend 1
  start 2024-03-02 10:00:00
  every 10
  sample 5 20.9 - -
  sample 6 20.8 - -
end
alarm-event 1
  start 2024-04-02 07:30:00
  event 2 1
end
trouble-event 1
  start 2024-04-03 18:00:00
  event 5 8
end
power-event 1
  on 2024-04-01 06:00:00
  off 2024-04-01 18:00:00
end
)";

class AutomaticStart : public testing::Test {
protected:
    void SetUp() override { SelectMessageLanguage(MessageLanguage::English); }
    void TearDown() override {
        for (QProcess *process : {&program, &simulator}) {
            process->kill();
            process->waitForFinished();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        SelectMessageLanguage(std::nullopt);
    }

    // tq35x-sim serving the instrument of the description, with the options given.
    void startSimulator(const QStringList &options, const QByteArray &instrument = kInstrument) {
        QFile description(ProgramFile(QStringLiteral("instrument.txt")));
        ASSERT_TRUE(description.open(QIODevice::WriteOnly));
        description.write(instrument);
        description.close();
        simulator.start(QStringLiteral(TQ35X_SIM_EXE), options + QStringList{description.fileName()});
        // Its first line names its terminal: waited for however long a loaded machine takes to
        // start a process (the suite's time-out ends a simulator that never says it).
        ASSERT_TRUE(simulator.waitForStarted(-1) && simulator.waitForReadyRead(-1))
            << simulator.readAllStandardError().toStdString();
        port = QString::fromLocal8Bit(simulator.readLine()).trimmed();
    }

    // The settings file of a first start: the default line, automatic download on, removal as
    // given.
    static void writeSettings(bool autoRemove, int timeoutSeconds = 3, int retries = 3) {
        QFile file(ProgramFile(QStringLiteral("TQ-35X.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("IrCOMM Num\t1\r\nCOMM Settings\t57600,E,8,1\r\nTimeout\t%1\r\nRetry\t%2\r\nAuto Load Mode\tFalse\tTrue\t%3\r\n")
                       .arg(timeoutSeconds)
                       .arg(retries)
                       .arg(autoRemove ? QStringLiteral("True") : QStringLiteral("False"))
                       .toUtf8());
    }

    // Starts the program and waits for the end of the automatic mode's run, the final line of
    // the serial log; the program is still running then. Returns the serial log's lines without
    // their time of day.
    QStringList runUntilReported(const QStringList &arguments, int timeoutMs = 60000) {
        const QRegularExpression end(QStringLiteral("^(%1|%2)").arg(QRegularExpression::escape(SerialPrefix(5510)),
                                                                     QRegularExpression::escape(SerialPrefix(5511))));
        return runUntilLogged(arguments, end, timeoutMs);
    }

    // Starts the program and waits until a line of the serial log matches `line`; the program is
    // still running then.
    QStringList runUntilLogged(const QStringList &arguments, const QRegularExpression &line, int timeoutMs = 60000) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TQ35X_COM1"), port);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        QFile::remove(ProgramFile(QStringLiteral("SerialLog.log")));  // the last start's report is not this one's
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(TQ35X_EXE), arguments);
        EXPECT_TRUE(program.waitForStarted(-1));
        const QDeadlineTimer deadline(timeoutMs);
        QStringList lines;
        while (!deadline.hasExpired() && program.state() == QProcess::Running) {
            lines = SerialLogLines();
            if (!lines.filter(line).isEmpty())
                return lines;
            program.waitForFinished(100);
        }
        ADD_FAILURE() << "no line " << line.pattern().toStdString() << " in the serial log:\n"
                      << lines.join('\n').toStdString();
        return lines;
    }

    // Waits until `count` lines of the serial log match `line`; the serial log's lines.
    QStringList waitForLogged(const QRegularExpression &line, qsizetype count, int timeoutMs = 60000) {
        const QDeadlineTimer deadline(timeoutMs);
        QStringList lines;
        while (!deadline.hasExpired() && program.state() == QProcess::Running) {
            lines = SerialLogLines();
            if (lines.filter(line).size() >= count)
                return lines;
            program.waitForFinished(100);
        }
        ADD_FAILURE() << count << " lines " << line.pattern().toStdString() << " not in the serial log:\n"
                      << lines.join('\n').toStdString();
        return lines;
    }

    // Commands to tq35x-sim's standard input, written before this returns.
    void moveCradle(const QByteArray &commands) {
        simulator.write(commands);
        ASSERT_TRUE(simulator.waitForBytesWritten(5000));
    }

    // Ends the program the way a session ends it, by SIGTERM.
    void endProgram() {
        program.terminate();
        EXPECT_TRUE(program.waitForFinished(10000));
    }

    // The frames the program sent whose command text starts with `head`.
    static qsizetype sent(const QStringList &lines, const QString &head) {
        return lines.filter(QRegularExpression(QStringLiteral("^W : \\[STX\\]0001") + QRegularExpression::escape(head)))
            .size();
    }

    static QList<QVariantList> query(const QString &sql) {
        QSqlDatabase db = QSqlDatabase::contains(QStringLiteral("check"))
                              ? QSqlDatabase::database(QStringLiteral("check"))
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(ProgramFile(QStringLiteral("TQ-35X.mdb")));
        EXPECT_TRUE(db.open());
        QList<QVariantList> rows;
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            rows << row;
        }
        db.close();
        return rows;
    }

    // Rows of every table, for a comparison between two starts.
    static std::map<QString, qlonglong> rowCounts() {
        std::map<QString, qlonglong> counts;
        for (const char *table : {"Log_Head", "Interval_Data", "Interval_Event", "Alarm_Data", "cHistory",
                                  "cLatestHist", "Alarm_Event", "Trouble_Event", "Power_Event"})
            counts[QLatin1String(table)] =
                query(QStringLiteral("Select Count(*) From %1").arg(QLatin1String(table))).front().front().toLongLong();
        return counts;
    }

    QProcess simulator;
    QProcess program;
    QString port;
};

}  // namespace

TEST_F(AutomaticStart, DownloadsEveryKindClearsTheLoggerAndSwitchesTheInstrumentOff) {
    startSimulator({});
    writeSettings(true);

    const QStringList log = runUntilReported({QStringLiteral("-R")});
    endProgram();

    // One stored log of every kind, each with the instrument's identity.
    const QList<QVariantList> heads =
        query(QStringLiteral("Select Types, UserID, StationID, SerialNo, Dcount, SeqNo From Log_Head Order By Types"));
    ASSERT_EQ(heads.size(), 6);
    std::map<int, qlonglong> seqNo;
    std::map<int, qlonglong> dcount;
    for (const QVariantList &head : heads) {
        EXPECT_EQ(head[1].toString(), QStringLiteral("USER01"));
        EXPECT_EQ(head[2].toString(), QStringLiteral("ST-A"));
        EXPECT_EQ(head[3].toString(), QStringLiteral("SN0001"));
        seqNo[head[0].toInt()] = head[5].toLongLong();
        dcount[head[0].toInt()] = head[4].toLongLong();
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3, 5, 6, 7}),
              (std::vector<int>{heads[0][0].toInt(), heads[1][0].toInt(), heads[2][0].toInt(), heads[3][0].toInt(),
                                heads[4][0].toInt(), heads[5][0].toInt()}));
    EXPECT_EQ(dcount[1], 3 + 1);  // accepted lines: three samples and the event
    EXPECT_EQ(dcount[2], 2);

    // Every detail row belongs to its log's head, in the numbers the instrument holds.
    struct Detail {
        const char *table;
        int types;
        qlonglong rows;
    };
    for (const Detail &d : {Detail{"Interval_Data", 1, 3}, Detail{"Interval_Event", 1, 1}, Detail{"Alarm_Data", 2, 2},
                            Detail{"cHistory", 3, 2}, Detail{"Alarm_Event", 5, 1}, Detail{"Trouble_Event", 6, 1}}) {
        SCOPED_TRACE(d.table);
        const QList<QVariantList> relNos =
            query(QStringLiteral("Select RelNo, Count(*) From %1 Group By RelNo").arg(QLatin1String(d.table)));
        ASSERT_EQ(relNos.size(), 1);
        EXPECT_EQ(relNos[0][0].toLongLong(), seqNo[d.types]);
        EXPECT_EQ(relNos[0][1].toLongLong(), d.rows);
    }
    const QList<QVariantList> power = query(QStringLiteral("Select Distinct RelNo From Power_Event"));
    ASSERT_EQ(power.size(), 1);
    EXPECT_EQ(power[0][0].toLongLong(), seqNo[7]);

    // The sequences in order, the logger cleared, the instrument switched off, a run that succeeded.
    EXPECT_EQ(MatchingPrefixes(log, {5501, 5517, 5523, 5530, 5571, 5577, 5583, 5556, 5557, 5558, 5506, 5507, 5541,
                                     5510, 5511}),
              SerialPrefixes({5501, 5517, 5523, 5530, 5571, 5577, 5583, 5556, 5557, 5557, 5506, 5507, 5541, 5510}));
    EXPECT_EQ(sent(log, QStringLiteral("XC,E,")), 1);
    EXPECT_EQ(sent(log, QStringLiteral("RO,W,")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("<<< RO,W, acknowledged >>>")));
}

TEST_F(AutomaticStart, WithoutRemovalASecondStartAddsNoRows) {
    startSimulator({QStringLiteral("--power-on-delay"), QStringLiteral("500")});
    writeSettings(false);

    QStringList log = runUntilReported({});
    endProgram();
    const std::map<QString, qlonglong> first = rowCounts();
    EXPECT_EQ(first.at(QStringLiteral("Power_Event")), 0);  // power events only in service mode
    EXPECT_EQ(first.at(QStringLiteral("Log_Head")), 5);
    EXPECT_EQ(sent(log, QStringLiteral("XC,E,")), 0);
    EXPECT_EQ(sent(log, QStringLiteral("RO,W,")), 1);

    // The instrument came on again with its logs: the same logs are found and none stored twice.
    log = runUntilReported({});
    endProgram();
    EXPECT_EQ(MatchingPrefixes(log, {5501, 5517, 5523, 5530, 5571, 5577, 5583, 5556, 5506, 5510, 5511}),
              SerialPrefixes({5501, 5517, 5523, 5530, 5571, 5577, 5506, 5510}))
        << log.join('\n').toStdString();
    EXPECT_EQ(rowCounts(), first);
}

// A silent instrument on a port whose modem lines are all down is no instrument put in: nothing
// answers the start's identity read, so no run starts, nothing is sent to switch it off, and the
// window stays up and usable.
TEST_F(AutomaticStart, NothingAnsweringWithEveryLineDownStartsNoRun) {
    startSimulator({QStringLiteral("--fault"), QStringLiteral("silence")});
    writeSettings(true, 1, 1);

    const QStringList log = runUntilLogged(
        {QStringLiteral("-R")}, QRegularExpression(QStringLiteral("^<<< Nothing answers in the cradle: no run >>>$")));

    EXPECT_EQ(program.state(), QProcess::Running);
    endProgram();
    EXPECT_EQ(MatchingPrefixes(log, {5501, 5517, 5556, 5506, 5510, 5511}), QStringList{});
    EXPECT_EQ(sent(log, QStringLiteral("XC,")), 0);
    EXPECT_EQ(sent(log, QStringLiteral("RO,W,")), 0);
    EXPECT_EQ(rowCounts().at(QStringLiteral("Log_Head")), 0);
}

namespace {

// The instrument of every kind of log, its interval trend long enough for several blocks.
QByteArray SeveralBlockInstrument() {
    QByteArray samples;
    for (int k = 3; k < 400; ++k)
        samples += QByteArray("  sample ") + QByteArray::number(k) + " 20.9 - -\n";
    return QByteArray(kInstrument).replace("  sample 2 20.7 - -\n", "  sample 2 20.7 - -\n" + samples);
}

// The rows a clean run of every kind stores from kInstrument.
const std::map<QString, qlonglong> kCleanRows = {
    {"Log_Head", 6},    {"Interval_Data", 3}, {"Interval_Event", 1}, {"Alarm_Data", 2},  {"cHistory", 2},
    {"cLatestHist", 1}, {"Alarm_Event", 1},   {"Trouble_Event", 1},  {"Power_Event", 2},
};

}  // namespace

// A busy answer to the interval-trend request, once: the program asks again, stores what a
// clean run stores, and clears the logger.
TEST_F(AutomaticStart, AnInstrumentBusyOnceIsAskedAgain) {
    startSimulator({QStringLiteral("--fault"), QStringLiteral("busy:1:DR,R")});
    writeSettings(true, 1, 3);

    const QStringList log = runUntilReported({QStringLiteral("-R")});
    endProgram();
    EXPECT_EQ(log.count(QStringLiteral("<<< Instrument busy >>>")), 1);
    EXPECT_EQ(sent(log, QStringLiteral("DR,R,[ETX]")), 2);
    EXPECT_EQ(rowCounts(), kCleanRows);
    EXPECT_EQ(sent(log, QStringLiteral("XC,E,")), 1);
    EXPECT_EQ(MatchingPrefixes(log, {5510, 5511}), SerialPrefixes({5510}));
}

// Always busy at the interval-trend request: that download fails after the retries, the run
// is reported failed, nothing is cleared, and the instrument is still switched off.
TEST_F(AutomaticStart, AnInstrumentAlwaysBusyIsNotClearedAndTheFailureReported) {
    startSimulator({QStringLiteral("--fault"), QStringLiteral("busy::DR,R")});
    writeSettings(true, 1, 1);

    const QStringList log = runUntilReported({QStringLiteral("-R")});
    endProgram();
    EXPECT_EQ(sent(log, QStringLiteral("DR,R,")), 2);  // the request and one retry
    EXPECT_EQ(MatchingPrefixes(log, {5523, 5527, 5556, 5506, 5510, 5511}), SerialPrefixes({5523, 5527, 5506, 5511}));
    EXPECT_EQ(sent(log, QStringLiteral("XC,")), 0);
    EXPECT_EQ(sent(log, QStringLiteral("RO,W,")), 1);
    EXPECT_EQ(query(QStringLiteral("Select Count(*) From Log_Head Where Types=1")).front().front().toInt(), 0);
}

// An instrument that never hears an acknowledgement sends the same block after every time-out
// refusal: the download ends failed after the retries, and nothing is cleared.
TEST_F(AutomaticStart, EveryAcknowledgementLostEndsInAFailureAfterTheRetries) {
    startSimulator({QStringLiteral("--fault"), QStringLiteral("lost-ack::DR,R")}, SeveralBlockInstrument());
    writeSettings(true, 1, 1);

    const QStringList log = runUntilReported({QStringLiteral("-R")});
    endProgram();
    EXPECT_EQ(sent(log, QStringLiteral("DR,R,[ACK]")), 2);  // the block and the one that came again
    EXPECT_EQ(sent(log, QStringLiteral("DR,R,[NAK]")), 1);
    EXPECT_EQ(MatchingPrefixes(log, {5527, 5510, 5511}), SerialPrefixes({5527, 5511}));
    EXPECT_EQ(sent(log, QStringLiteral("XC,")), 0);
}

// The program's first acknowledgement is lost, and the copy of block 1 that answers its refusal
// ends with EOT (the terminator follows the checksum, which does not cover it): the copy ends
// nothing, every sample is stored, and only then is the logger cleared.
TEST_F(AutomaticStart, ACopyThatEndsTheAnswerEndsNothingAndEverySampleIsStored) {
    startSimulator({QStringLiteral("--fault"), QStringLiteral("lost-ack:1:DR,R"), QStringLiteral("--fault"),
                    QStringLiteral("swapped-end:1:DR,R:1")},
                   SeveralBlockInstrument());
    writeSettings(true, 1, 3);

    const QStringList log = runUntilReported({QStringLiteral("-R")});
    endProgram();
    EXPECT_EQ(query(QStringLiteral("Select Count(*) From Interval_Data")).front().front().toInt(), 400);
    EXPECT_EQ(sent(log, QStringLiteral("XC,E,")), 1);
    EXPECT_EQ(MatchingPrefixes(log, {5510, 5511}), SerialPrefixes({5510}));
}

// SIGTERM (a logout, a shutdown) while a log arrives: the transfer is cancelled and nothing half
// of it is stored, nothing is cleared or switched off, the port is closed, the settings file is
// written beside the user's own backup of it, and the single-instance lock is released.
TEST_F(AutomaticStart, SigtermDuringADownloadEndsTheProgramWhole) {
    startSimulator({QStringLiteral("--fault"), QStringLiteral("slow::DR,R")}, SeveralBlockInstrument());
    writeSettings(true);
    QFile backup(ProgramFile(QStringLiteral("TQ-35X.ini.backup")));
    ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
    backup.write("the user's own copy\r\n");
    backup.close();

    runUntilLogged({QStringLiteral("-R")}, QRegularExpression(QStringLiteral("^R : \\[STX\\]0001DR,R,")));
    EXPECT_TRUE(QFile::exists(ProgramFile(QStringLiteral("TQ-35X.lock"))));
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    const QStringList log = SerialLogLines();
    EXPECT_TRUE(log.contains(QStringLiteral("<<< SIGTERM received: the program ends >>>"))) << log.join('\n').toStdString();
    EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("\\S"))).last(),
              QStringLiteral("<<< Port closed; the program ends >>>"));
    for (const char *head : {"XC,", "RO,W,", "DJ,R,"})
        EXPECT_EQ(sent(log, QLatin1String(head)), 0) << head;
    EXPECT_EQ(query(QStringLiteral("Select Count(*) From Log_Head Where Types=1")).front().front().toInt(), 0);
    EXPECT_EQ(rowCounts().at(QStringLiteral("Interval_Data")), 0);
    EXPECT_EQ(rowCounts().at(QStringLiteral("cHistory")), 2);  // what was stored before is whole
    EXPECT_FALSE(QFile::exists(ProgramFile(QStringLiteral("TQ-35X.lock"))));
    QFile settings(ProgramFile(QStringLiteral("TQ-35X.ini")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains("Execute Count\t1\r\n"));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), "the user's own copy\r\n");
}

// A station's cradle, as a user meets it: tq35x-sim moves the modem lines the program reads, and
// three instruments are put in one after the other, each taken out after its run. Each is
// downloaded once, cleared and switched off, and no run starts without an instrument.
TEST_F(AutomaticStart, ACradleDownloadsEachInstrumentPutInOnce) {
    const QString lines = ProgramFile(QStringLiteral("cradle-lines"));
    for (int k = 2; k <= 3; ++k) {
        QFile next(ProgramFile(QStringLiteral("instrument%1.txt").arg(k)));
        ASSERT_TRUE(next.open(QIODevice::WriteOnly));
        next.write(QByteArray(kInstrument).replace("SN0001", "SN000" + QByteArray::number(k)));
    }
    startSimulator({QStringLiteral("--lines"), lines, QStringLiteral("--power-on-delay"), QStringLiteral("-1")});
    writeSettings(true, 1, 1);
    qputenv("TQ35X_COM1_LINES", lines.toLocal8Bit());
    const auto unsetLines = qScopeGuard([] { qunsetenv("TQ35X_COM1_LINES"); });
    const QRegularExpression runEnd(
        QStringLiteral("^(%1|%2)").arg(QRegularExpression::escape(SerialPrefix(5510)), QRegularExpression::escape(SerialPrefix(5511))));

    // Each instrument stays out until the program has counted it taken out, as a hand takes
    // longer than that: a pause of the test's own could pass while either process waits for a
    // core, and a removal the program never saw is no removal at all.
    const QRegularExpression takenOut(QRegularExpression::escape(
        QStringLiteral("<<< Every modem line is down: the instrument was taken out >>>")));
    QStringList log = runUntilLogged({}, runEnd);
    for (int k = 2; k <= 3; ++k) {
        const qsizetype removals = log.filter(takenOut).size();
        moveCradle("lines\n");
        waitForLogged(takenOut, removals + 1);
        moveCradle(QStringLiteral("load %1\nlines CTS DSR CD\n").arg(ProgramFile(QStringLiteral("instrument%1.txt").arg(k))).toLocal8Bit());
        log = waitForLogged(runEnd, k);
    }
    QThread::msleep(1500);
    log = SerialLogLines();
    endProgram();

    EXPECT_EQ(MatchingPrefixes(log, {5501, 5510, 5511}), SerialPrefixes({5501, 5510, 5501, 5510, 5501, 5510}))
        << log.join('\n').toStdString();
    for (const char *head : {"VP,R,", "DR,R,[ETX]", "XC,E,", "RO,W,"})
        EXPECT_EQ(sent(log, QLatin1String(head)), 3) << head;
    EXPECT_EQ(query(QStringLiteral("Select SerialNo, Count(*) From Log_Head Group By SerialNo Order By SerialNo")),
              (QList<QVariantList>{{"SN0001", 5}, {"SN0002", 5}, {"SN0003", 5}}));
}

namespace {

const QString kLooking = QStringLiteral("<<< The instrument put in does not answer: it is looked at with identity reads "
                                        "alone until it does, is taken out or has had its time >>>");

}  // namespace

// An instrument in its cradle at the start that is busy at its first identity reads: one red run,
// then the station looks at it quietly until it answers, and that answer's run downloads it once,
// erases it and switches it off.
TEST_F(AutomaticStart, AnInstrumentBusyAtTheStartIsDownloadedOnceItAnswers) {
    const QString lines = ProgramFile(QStringLiteral("cradle-lines"));
    startSimulator({QStringLiteral("--lines"), lines, QStringLiteral("--power-on-delay"), QStringLiteral("-1"),
                    QStringLiteral("--fault"), QStringLiteral("busy:4:IN,R")});
    writeSettings(true, 1, 1);
    qputenv("TQ35X_COM1_LINES", lines.toLocal8Bit());
    const auto unsetLines = qScopeGuard([] { qunsetenv("TQ35X_COM1_LINES"); });

    QStringList log = runUntilLogged({}, QRegularExpression(QRegularExpression::escape(SerialPrefix(5510))), 90000);
    QThread::msleep(1500);  // a run that should not start has had its time to
    log = SerialLogLines();
    endProgram();

    EXPECT_EQ(MatchingPrefixes(log, {5501, 5510, 5511}), SerialPrefixes({5501, 5511, 5501, 5510}))
        << log.join('\n').toStdString();
    EXPECT_EQ(log.count(kLooking), 1);
    for (const char *head : {"DR,R,[ETX]", "XC,E,", "RO,W,"})
        EXPECT_EQ(sent(log, QLatin1String(head)), 1) << head;
    EXPECT_EQ(rowCounts().at(QStringLiteral("Log_Head")), 5);
}

// SIGTERM while the station looks at an instrument that does not answer ends the program as Exit
// does: the look ends, nothing more is sent, the port is closed and the settings file written.
TEST_F(AutomaticStart, SigtermDuringALookEndsTheProgramWhole) {
    const QString lines = ProgramFile(QStringLiteral("cradle-lines"));
    startSimulator({QStringLiteral("--lines"), lines, QStringLiteral("--fault"), QStringLiteral("silence")});
    writeSettings(true, 1, 1);
    qputenv("TQ35X_COM1_LINES", lines.toLocal8Bit());
    const auto unsetLines = qScopeGuard([] { qunsetenv("TQ35X_COM1_LINES"); });

    runUntilLogged({}, QRegularExpression(QRegularExpression::escape(kLooking)));
    // Inside a look: its first identity read went out.
    waitForLogged(QRegularExpression(QStringLiteral("^W : \\[STX\\]0001IN,R,")),
                  sent(SerialLogLines(), QStringLiteral("IN,R,")) + 1);
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    const QStringList log = SerialLogLines();
    const qsizetype signal = log.indexOf(QStringLiteral("<<< SIGTERM received: the program ends >>>"));
    ASSERT_GE(signal, 0) << log.join('\n').toStdString();
    EXPECT_EQ(sent(log.mid(signal), QStringLiteral("")), 0) << "sent after the signal";
    EXPECT_EQ(log.filter(QRegularExpression(QStringLiteral("\\S"))).last(),
              QStringLiteral("<<< Port closed; the program ends >>>"));
    EXPECT_EQ(MatchingPrefixes(log, {5501, 5510, 5511}), SerialPrefixes({5501, 5511}));
    EXPECT_EQ(sent(log, QStringLiteral("XC,")) + sent(log, QStringLiteral("RO,W,")), 0);
    EXPECT_FALSE(QFile::exists(ProgramFile(QStringLiteral("TQ-35X.lock"))));
    QFile settings(ProgramFile(QStringLiteral("TQ-35X.ini")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains("Execute Count\t1\r\n"));
}
