#pragma once
#include "core/VbError.h"

#include <QString>
#include <functional>

namespace testsupport {

// The program folder of the running test: a fresh temporary folder per test,
// also exported as TQ35X_HOME so the code under test finds it.
QString programFolder();

// Path of a fixture under tests/data.
QString dataFile(const QString &name);

// The number of the VbError the call raises, 0 when it raises none.
inline int VbErrorNumber(const std::function<void()> &call) {
    try {
        call();
    } catch (const VbError &e) {
        return e.number();
    }
    return 0;
}

}  // namespace testsupport
