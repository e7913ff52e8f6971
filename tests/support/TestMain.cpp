// Shared main of every test program: a QApplication on the offscreen platform, and a
// fresh program folder (TQ35X_HOME) for each test so no test sees another's files; a clock
// a test fixed is given back to the PC after it.
#include "core/OleDate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

namespace {

class ProgramFolderPerTest : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo &) override {
        folder_ = std::make_unique<QTemporaryDir>();
        qputenv("TQ35X_HOME", folder_->path().toLocal8Bit());
    }
    void OnTestEnd(const testing::TestInfo &) override {
        qunsetenv("TQ35X_HOME");
        folder_.reset();
        SetOleClock({});
    }

private:
    std::unique_ptr<QTemporaryDir> folder_;
};

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ProgramFolderPerTest);
    return RUN_ALL_TESTS();
}
