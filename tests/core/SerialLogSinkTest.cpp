#include "core/ProgramFolder.h"
#include "core/SerialLogSink.h"
#include "support/FileConditions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(SerialLogNote, AppendsLinesWithoutTimeAndNeverFails) {
    QFile log(ProgramFile("SerialLog.log"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("12:00:00 W : earlier entry\r\n");
    log.close();

    WriteSerialLogNote("<<< Duplicate data >>>01A0");
    WriteSerialLogNote(QString::fromUtf8("<<< Duplicate data >>>ﾃﾞｰﾀ"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()),
              QString::fromUtf8("12:00:00 W : earlier entry\r\n<<< Duplicate data >>>01A0\r\n"
                                "<<< Duplicate data >>>ﾃﾞｰﾀ\r\n"));
    log.close();

    // A program folder that cannot take the file: the note is lost with a warning, nothing throws.
    qputenv("TQ35X_HOME", QDir(ProgramFolder()).filePath("missing/folder").toLocal8Bit());
    EXPECT_NO_THROW(WriteSerialLogNote("<<< Duplicate data >>>x"));
}

// Notes held back for a block are written when it is kept and dropped when it is refused.
TEST(SerialLogNote, HeldNotesAreWrittenOnlyWhenKept) {
    QStringList written;
    InstallSerialLogWriter([&written](const QString &line) { written << line; });
    {
        SerialLogNoteHold refused;
        WriteSerialLogNote("first try");
    }
    {
        SerialLogNoteHold kept;
        WriteSerialLogNote("second try");
        EXPECT_TRUE(written.isEmpty());
        kept.Keep();
    }
    WriteSerialLogNote("after");
    InstallSerialLogWriter({});
    EXPECT_EQ(written, QStringList({"second try", "after"}));
}

// A note cut short by a full disk (a file size limit stands in for it) is reported with the
// system's reason.
TEST(SerialLogNote, ANoteCutShortIsReportedWithTheSystemsReason) {
    static QStringList warnings;
    warnings.clear();
    const QString log = ProgramFile("SerialLog.log");
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtWarningMsg)
            warnings << text;
    });
    WriteSerialLogNote("<<< Duplicate data >>>01A0");
    {
        const testsupport::FileSizeLimit full(QFileInfo(log).size() + 8);
        WriteSerialLogNote("<<< Duplicate data >>>01A1");
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, QStringList{"Cannot write the serial log " + log + ": File too large"});
}
