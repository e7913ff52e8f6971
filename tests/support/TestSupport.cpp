#include "support/TestSupport.h"

#include <QDir>

namespace testsupport {

QString programFolder() { return qEnvironmentVariable("TQ35X_HOME"); }

QString dataFile(const QString &name) { return QDir(QStringLiteral(TQ_TEST_DATA)).filePath(name); }

}  // namespace testsupport
