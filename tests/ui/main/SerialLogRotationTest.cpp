/*
 * Tests RotateSerialLogs and DeleteFileAndWait against real files in the program folder. Create
 * writes each generation's file with its own name as its content, and Folder reads every file
 * back. After a rotation, the name-to-content map therefore shows which file moved where. Each
 * rotation case empties the folder first, so the cases do not depend on one another.
 */
#include "core/ProgramFolder.h"
#include "core/VbError.h"
#include "support/TestSupport.h"
#include "ui/main/SerialLogRotation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <map>

namespace {

QString Name(int generation) {
    // Generation 0 is the bare name; any other generation carries its number, so 3 becomes
    // SerialLog3.log.
    return generation == 0 ? QStringLiteral("SerialLog.log") : QStringLiteral("SerialLog%1.log").arg(generation);
}

// Each file holds its own first name, so a test sees where every file went.
void Create(const std::vector<int> &generations) {
    for (int g : generations) {
        QFile file(ProgramFile(Name(g)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Name(g).toUtf8());
    }
}

// The program folder's files: name → what it holds.
std::map<QString, QString> Folder() {
    std::map<QString, QString> files;
    for (const QFileInfo &info : QDir(ProgramFolder()).entryInfoList(QDir::Files)) {
        QFile file(info.filePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        files[info.fileName()] = QString::fromUtf8(file.readAll());
    }
    return files;
}

}  // namespace

TEST(SerialLogRotation, EveryGenerationMovesUpAndGapsStay) {
    const struct {
        const char *name;
        std::vector<int> present;  // 0 the current log
        std::map<int, int> expected;  // generation → the generation it was
    } cases[] = {
        {"none", {}, {}},
        {"only the current log", {0}, {{1, 0}}},
        {"all ten", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}, {8, 7}, {9, 8}}},
        {"gaps", {1, 2, 4}, {{2, 1}, {3, 2}, {5, 4}}},
        {"gaps with the current log and the oldest", {0, 3, 8, 9}, {{1, 0}, {4, 3}, {9, 8}}},
        {"only the oldest", {9}, {{9, 9}}},
    };
    // A present generation n moves to n + 1, and absent ones leave their gaps. 9 is the last
    // generation: with all ten files, the old 9 is gone and 8 takes its name, while a lone 9 stays
    // where it is.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied so that files left by the previous case do not show up in this
        // one.
        for (const QString &file : QDir(ProgramFolder()).entryList(QDir::Files))
            QFile::remove(ProgramFile(file));
        Create(c.present);
        RotateSerialLogs();
        std::map<QString, QString> expected;
        for (auto [now, was] : c.expected)
            expected[Name(now)] = Name(was);
        EXPECT_EQ(Folder(), expected);
    }
}

TEST(SerialLogRotation, AFailedMoveStopsWithAnErrorAndKeepsWhatMoved) {
    Create({0, 1, 5});
    ASSERT_TRUE(QDir(ProgramFolder()).mkdir(Name(2)));  // not an ordinary file: cannot be replaced
    // The moves run from the oldest generation down. 5 has already become 6 when 1 fails to
    // replace the directory named for 2, so 75 is raised before 0 is touched, and 0 and 1 keep
    // their names.
    EXPECT_EQ(testsupport::VbErrorNumber(RotateSerialLogs), 75);
    const std::map<QString, QString> expected{
        {Name(0), Name(0)}, {Name(1), Name(1)}, {Name(6), Name(5)}};
    EXPECT_EQ(Folder(), expected);
}

TEST(SerialLogRotation, DeleteFileAndWaitRemovesOnlyOrdinaryFiles) {
    Create({0});
    // Only an ordinary file is deleted. A second call on the missing file and a call on the
    // directory both leave things as they are.
    DeleteFileAndWait(ProgramFile(Name(0)));
    EXPECT_FALSE(QFile::exists(ProgramFile(Name(0))));
    DeleteFileAndWait(ProgramFile(Name(0)));  // already gone: nothing to do

    ASSERT_TRUE(QDir(ProgramFolder()).mkdir(Name(3)));
    DeleteFileAndWait(ProgramFile(Name(3)));
    EXPECT_TRUE(QFileInfo(ProgramFile(Name(3))).isDir());
}
