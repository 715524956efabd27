#pragma once

#include "MainWindow.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The header of the CSV file that File > Save writes for one graph, as the
// user would read it back; empty when the file could not be written.
inline QString savedCsvHeader(MainWindow &window, const QString &graph)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return QString();
    const QString path = folder.filePath(QStringLiteral("saved.csv"));
    window.namesToSave = QStringList{graph};
    if (!window.saveCSV(path))
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll()).left(600);
}
