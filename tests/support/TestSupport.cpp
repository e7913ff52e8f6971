/*
 * Shared test helpers. They locate the program and test-data folders and rerun a single test in a
 * child process of this executable, which is also how a test runs under another locale. They also
 * collect Qt warnings and drive keys and cell editors on a FlexGrid.
 */
#include "support/TestSupport.h"

#include "platform/FlexGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace testsupport {

// Empty when TQ35X_HOME is unset.
QString programFolder() { return qEnvironmentVariable("TQ35X_HOME"); }

// TQ_TEST_DATA is a build-time macro naming the test data folder.
QString dataFile(const QString &name) { return QDir(QStringLiteral(TQ_TEST_DATA)).filePath(name); }

// Reruns this same executable limited to the filter, with the given variables added to the
// parent's environment or replacing them. The run is classified from its exit and from gtest's
// summary lines. A child still running after 60 seconds is killed and reported as failed, with
// whatever it wrote.
ChildTestRun RunTestInChild(const QString &filter, const QList<QPair<QString, QString>> &environment) {
    QProcessEnvironment childEnvironment = QProcessEnvironment::systemEnvironment();
    // The child runs the tests it is started for, whichever shard of the program's tests its
    // parent is one of.
    childEnvironment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    childEnvironment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    for (const auto &[name, value] : environment)
        childEnvironment.insert(name, value);
    QProcess child;
    child.setProcessEnvironment(childEnvironment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return {ChildTestRun::Failed, QStringLiteral("the child did not end:\n") + QString::fromLocal8Bit(child.readAll())};
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    // The summary lines gtest ends its run with: a skipped test counts neither as passed nor failed.
    const auto summarised = [&output](const char *tag) {
        // Matches a summary line that starts a line and has a nonzero count, e.g. "[  PASSED  ] 1
        // test." for PASSED.
        return QRegularExpression(QStringLiteral("^\\[  %1 *\\] [1-9]").arg(QLatin1String(tag)),
                                  QRegularExpression::MultilineOption)
            .match(output)
            .hasMatch();
    };
    // Failure wins over everything else. A skip counts only when nothing passed, and a run with no
    // summary at all counts as a failure.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || summarised("FAILED"))
        return {ChildTestRun::Failed, output};
    if (summarised("SKIPPED") && !summarised("PASSED"))
        return {ChildTestRun::Skipped, output};
    if (summarised("PASSED"))
        return {ChildTestRun::Passed, output};
    return {ChildTestRun::Failed, QStringLiteral("the child ran no test:\n") + output};
}

namespace {

// Only one collector can be active at a time; the handler cannot capture, so it reaches the
// collector's list through this pointer.
QStringList *collectedWarnings = nullptr;

}  // namespace

CollectedWarnings::CollectedWarnings() {
    collectedWarnings = &texts_;
    // Warnings are appended. Other message types are dropped rather than passed to the previous
    // handler, which the destructor reinstalls.
    previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtWarningMsg)
            collectedWarnings->append(text);
    });
}

CollectedWarnings::~CollectedWarnings() {
    qInstallMessageHandler(previous_);
    collectedWarnings = nullptr;
}

// In the child started for this locale, returns true so the test body runs there. In the parent,
// it reruns the current test with LC_ALL, LANG and the marker variable set to the locale, and
// reports the child's skip or failure. It then returns false so the caller stops.
bool RunsInLocale(const char *locale) {
    static const char *const kChildLocale = "TQ35X_LOCALE_CHILD";
    if (qEnvironmentVariable(kChildLocale) == QLatin1String(locale))
        return true;
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QString::fromLatin1(locale);
    const ChildTestRun run = RunTestInChild(
        QStringLiteral("%1.%2").arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name())),
        {{QString::fromLatin1(kChildLocale), name}, {QStringLiteral("LC_ALL"), name}, {QStringLiteral("LANG"), name}});
    const std::string report = "the child in " + name.toStdString() + ":\n" + run.output.toStdString();
    // GTEST_SKIP returns from the function it is written in, here the lambda alone.
    if (run.outcome == ChildTestRun::Skipped)
        [&report] { GTEST_SKIP() << report; }();
    else if (run.outcome == ChildTestRun::Failed)
        ADD_FAILURE() << report;
    return false;
}

void Key(QWidget *target, int key, const QString &text, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
    // Processing events lets work queued by the key run before the caller checks its result.
    QApplication::processEvents();
}

// Returns the first shown combo box or line edit in the grid, skipping any widget whose parent is
// a combo box; returns null when no editor is open.
QWidget *OpenEditor(const FlexGrid &grid) {
    for (QWidget *editor : grid.findChildren<QWidget *>())
        if ((qobject_cast<QComboBox *>(editor) || qobject_cast<QLineEdit *>(editor)) && !editor->isHidden() &&
            !qobject_cast<QComboBox *>(editor->parentWidget()))
            return editor;
    return nullptr;
}

bool EditCell(FlexGrid &grid, int row, int col, const QString &text) {
    grid.setRow(row);
    grid.setCol(col);
    // F2 opens the cell's editor; if no editor appears, the edit fails and false is returned.
    Key(&grid, Qt::Key_F2);
    QWidget *editor = OpenEditor(grid);
    if (!editor) return false;
    grid.setEditText(text);
    // Return is sent to the editor itself, which commits the text set on the grid.
    Key(editor, Qt::Key_Return);
    return true;
}

}  // namespace testsupport
