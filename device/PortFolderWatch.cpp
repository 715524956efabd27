#include "PortFolderWatch.h"

#include <QFileInfo>

PortFolderWatch::PortFolderWatch(const QStringList &folders, QObject *parent) : QObject(parent)
{
    for (const QString &folder : folders) {
        if (QFileInfo(folder).isDir())
            watcher.addPath(folder);
    }
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this, &PortFolderWatch::changed);
}

QStringList PortFolderWatch::deviceFolders(const QStringList &namedPorts)
{
    QStringList folders{QStringLiteral("/dev"), QStringLiteral("/dev/serial/by-id")};
    for (const QString &port : namedPorts) {
        if (!port.isEmpty())
            folders << QFileInfo(port).absolutePath();
    }
    folders.removeDuplicates();
    return folders;
}
