#pragma once
#include "core/OleDate.h"
#include "core/VbError.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <gtest/gtest.h>
#include <Qt>
#include <functional>

class FlexGrid;
class QWidget;
#include <ostream>

// Texts in test failure messages as text.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace testsupport {

// The program folder of the running test: a fresh temporary folder per test,
// also exported as TQ35X_HOME so the code under test finds it.
QString programFolder();

// Path of a fixture under tests/data.
QString dataFile(const QString &name);

// How a test run in a child process of this test program ended, with the child's output.
struct ChildTestRun {
    enum Outcome { Passed, Skipped, Failed } outcome;
    QString output;
};

// Runs the tests `filter` selects (a --gtest_filter) in a child process of this test program with
// `environment` added to this process's own. Failed also when the child crashed, did not end in a
// minute or ran no test.
ChildTestRun RunTestInChild(const QString &filter, const QList<QPair<QString, QString>> &environment);

// Runs the current test again in a child process of this test program whose system locale is
// `locale` (LC_ALL and LANG, as "fi_FI.UTF-8"); the test here fails when the child failed and is
// skipped when the child skipped. True only inside that child, which goes on with the test's body;
// the parent returns on false.
bool RunsInLocale(const char *locale);

// While it lives, the warnings the program writes to its error output (qWarning) are kept here
// instead, in order.
class CollectedWarnings {
public:
    CollectedWarnings();
    ~CollectedWarnings();
    CollectedWarnings(const CollectedWarnings &) = delete;
    CollectedWarnings &operator=(const CollectedWarnings &) = delete;

    const QStringList &texts() const { return texts_; }

private:
    QStringList texts_;
    QtMessageHandler previous_;
};

// A date and time of day as an OleDate.
inline OleDate at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return DateSerial(year, month, day) + TimeSerial(hour, minute, second);
}

// The number of the VbError the call raises, 0 when it raises none.
inline int VbErrorNumber(const std::function<void()> &call) {
    try {
        call();
    } catch (const VbError &e) {
        return e.number();
    }
    return 0;
}

// A key pressed and released on a widget, then the events it queued (an editor commits its
// entry from the event queue).
void Key(QWidget *target, int key, const QString &text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The grid's open editor (a line or a drop-down list); null when none is open. An editor the grid
// closed may still wait to be deleted: it is hidden, and not taken.
QWidget *OpenEditor(const FlexGrid &grid);

// Edits a grid cell as a person does: the cell made current, F2, the editor's text replaced
// (for a drop-down list, the item chosen), Enter. False when no editor opened.
bool EditCell(FlexGrid &grid, int row, int col, const QString &text);

}  // namespace testsupport
