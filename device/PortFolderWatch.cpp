/*
 * Keeps a file system watcher on a fixed folder list and forwards its directory changes as
 * changed(); calling watchAll() again adds folders that appeared later.
 */
#include "PortFolderWatch.h"

#include <QFileInfo>

PortFolderWatch::PortFolderWatch(const QStringList &watched, QObject *parent) : QObject(parent), folders(watched)
{
    watchAll();
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this, &PortFolderWatch::changed);
}

bool PortFolderWatch::watchAll()
{
    const QStringList watched = watcher.directories();
    bool all = !folders.isEmpty();
    for (const QString &folder : folders) {
        // A folder already watched counts as done; any other must exist as a directory and be
        // accepted by the watcher, else the result turns false while the rest are still tried.
        if (!watched.contains(folder) && !(QFileInfo(folder).isDir() && watcher.addPath(folder)))
            all = false;
    }
    return all;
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
