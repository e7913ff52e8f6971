#pragma once
#include <QCoreApplication>
#include <QDir>
#include <QWidget>

// Saves a picture of the widget under artefacts/ in the build folder (beside the tests' folder),
// for a person to look at.
inline void SaveArtefact(QWidget *widget, const QString &name) {
    QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/../artefacts"));
    folder.mkpath(QStringLiteral("."));
    widget->grab().save(folder.filePath(name + QStringLiteral(".png")));
}
