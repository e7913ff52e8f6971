#include "support/TestSupport.h"

#include "platform/FlexGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>

namespace testsupport {

QString programFolder() { return qEnvironmentVariable("TQ35X_HOME"); }

QString dataFile(const QString &name) { return QDir(QStringLiteral(TQ_TEST_DATA)).filePath(name); }

bool InGermanLocaleChild() { return qEnvironmentVariableIsSet("TQ35X_GERMAN_CHILD"); }

testing::AssertionResult PassesUnderGermanLocale(const QString &testName) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TQ35X_GERMAN_CHILD", "1");
    environment.insert("LC_ALL", "de_DE.UTF-8");
    environment.insert("LANG", "de_DE.UTF-8");
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testName});
    if (!child.waitForFinished(60000))
        return testing::AssertionFailure() << testName.toStdString() << " did not end in a German locale";
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
    if (child.exitCode() != 0)
        return testing::AssertionFailure() << output.toStdString();
    return testing::AssertionSuccess();
}

void Key(QWidget *target, int key, const QString &text, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
    QApplication::processEvents();
}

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
    Key(&grid, Qt::Key_F2);
    QWidget *editor = OpenEditor(grid);
    if (!editor) return false;
    grid.setEditText(text);
    Key(editor, Qt::Key_Return);
    return true;
}

}  // namespace testsupport
