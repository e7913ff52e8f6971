#pragma once
// The objectNames of the windows' controls.
#include <QString>

// "name(index)", the objectName of one member of a control array.
inline QString Indexed(const char *name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}
