// The one writer of exports, printed PDFs and dump lists, on real files in the test's program
// folder: what it leaves beside its target, and what it says when a writer cannot use its file.
#include "core/FileReplacement.h"
#include "support/FileConditions.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString Path(const QString &name) { return QDir(testsupport::programFolder()).filePath(name); }

void WriteBytes(const QString &name, const QByteArray &bytes) {
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray Bytes(const QString &name) {
    QFile file(Path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An open file locked as a writer locks its partial file while it lives.
class HeldFile {
public:
    explicit HeldFile(const QString &path) : fd_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {
        EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
    }
    ~HeldFile() { ::close(fd_); }
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

private:
    int fd_;
};

}  // namespace

// A writer killed before its end leaves its partial file; the next replacement of the same target
// removes it. A partial file a living writer holds, those of other targets, a link, and names
// that only look alike stay.
TEST(FileReplacement, PartialFilesOfTheSameTargetNobodyHoldsAreRemoved) {
    const QStringList abandoned = {".report.csv.a1B2c3.tq35x-save", ".report.csv.ZZZZZZ.tq35x-save"};
    const QString held = ".report.csv.h0LD3n.tq35x-save";
    const QStringList kept = {held,
                              ".other.csv.a1B2c3.tq35x-save",
                              ".report.csv.a1B2c.tq35x-save",
                              ".report.csv.a1B2c34.tq35x-save",
                              ".report.csv.a1-2c3.tq35x-save",
                              "report.csv.a1B2c3.tq35x-save",
                              ".report.csv.a1B2c3.tq35x-save~",
                              ".report.csv.a1B2c3",
                              "report.csv.bak"};
    for (const QString &name : abandoned + kept)
        WriteBytes(name, "partial");
    const QString link = ".report.csv.L1nk00.tq35x-save";
    ASSERT_TRUE(QFile::link(Path("report.csv.bak"), Path(link)));
    WriteBytes("report.csv", "old");

    {
        const HeldFile living(Path(held));
        FileReplacement replacement(Path("report.csv"));
        replacement.write("new");
        replacement.commit();
    }
    QStringList expected = kept + QStringList{link, "report.csv"};
    expected.sort();
    EXPECT_EQ(QDir(testsupport::programFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              expected);
    EXPECT_EQ(Bytes("report.csv"), "new");
    EXPECT_EQ(Bytes("report.csv.bak"), "partial");
}

// A writer that opens the partial file by name and cannot start is told of with the file the user
// chose and the system's reason, never with the partial file's name.
TEST(FileReplacement, AWriterThatCannotStartIsToldOfWithTheChosenFile) {
    const QString target = Path("report.pdf");
    FileReplacement replacement(target);
    ASSERT_TRUE(QFile::setPermissions(replacement.partialName(), QFile::ReadOwner));
    const testsupport::PermissionBitsHold hold;
    try {
        replacement.writerFailed();
    } catch (const std::runtime_error &error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), target + ": Permission denied");
    }
}

// A target that is a link stays a link: the file at the end of its chain is written, one that
// is missing is made there, whatever links lead to it and however they name their targets.
TEST(FileReplacement, ALinkIsFollowedToTheFileAtTheEndOfItsChain) {
    QDir folder(testsupport::programFolder());
    ASSERT_TRUE(folder.mkdir("share"));
    ASSERT_TRUE(QFile::link("current.csv", Path("report.csv")));  // relative
    ASSERT_TRUE(QFile::link(Path("share/report.csv"), Path("current.csv")));
    for (const QByteArray &bytes : {QByteArray("made\r\n"), QByteArray("replaced\r\n")}) {
        FileReplacement replacement(Path("report.csv"));
        replacement.write(bytes);
        replacement.commit();
        EXPECT_EQ(QFileInfo(Path("report.csv")).symLinkTarget().toStdString(), Path("current.csv").toStdString());
        EXPECT_EQ(QFileInfo(Path("current.csv")).symLinkTarget().toStdString(), Path("share/report.csv").toStdString());
        EXPECT_EQ(Bytes("share/report.csv"), bytes);
    }
}
