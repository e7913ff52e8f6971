#include "support/TestSupport.h"

#include "platform/FlexGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>

#include <gtest/gtest.h>

namespace testsupport {

QString programFolder() { return qEnvironmentVariable("TQ35X_HOME"); }

QString dataFile(const QString &name) { return QDir(QStringLiteral(TQ_TEST_DATA)).filePath(name); }

bool RunsInLocale(const char *locale) {
    static const char *const kChildLocale = "TQ35X_LOCALE_CHILD";
    if (qEnvironmentVariable(kChildLocale) == QLatin1String(locale))
        return true;
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildLocale), QString::fromLatin1(locale));
    environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
    environment.insert(QStringLiteral("LANG"), QString::fromLatin1(locale));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(test->test_suite_name()),
                                                            QLatin1String(test->name()))});
    EXPECT_TRUE(child.waitForFinished(60000)) << "the child in " << locale << " did not end";
    EXPECT_EQ(child.exitCode(), 0) << QString::fromLocal8Bit(child.readAll()).toStdString();
    return false;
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
