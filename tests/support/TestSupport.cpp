#include "support/TestSupport.h"

#include "platform/FlexGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>

namespace testsupport {

QString programFolder() { return qEnvironmentVariable("TQ35X_HOME"); }

QString dataFile(const QString &name) { return QDir(QStringLiteral(TQ_TEST_DATA)).filePath(name); }

void Key(QWidget *target, int key, const QString &text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
    QApplication::processEvents();
}

bool EditCell(FlexGrid &grid, int row, int col, const QString &text) {
    grid.setRow(row);
    grid.setCol(col);
    Key(&grid, Qt::Key_F2);
    QWidget *editor = grid.findChild<QComboBox *>();
    if (!editor) editor = grid.findChild<QLineEdit *>();
    if (!editor) return false;
    grid.setEditText(text);
    Key(editor, Qt::Key_Return);
    return true;
}

}  // namespace testsupport
