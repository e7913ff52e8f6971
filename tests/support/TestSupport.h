#pragma once
#include <QString>

namespace testsupport {

// The program folder of the running test: a fresh temporary folder per test,
// also exported as TQ35X_HOME so the code under test finds it.
QString programFolder();

// Path of a fixture under tests/data.
QString dataFile(const QString &name);

}  // namespace testsupport
