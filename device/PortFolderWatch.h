#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>

// Tells when an entry of a device folder came or went: a serial port
// plugged in or out creates or removes its node there, and a link that
// names a port (a by-id link, a pseudo-terminal's symlink) is made or
// removed in its own folder. Folders that do not exist are left out; when
// none can be watched, isWatching() is false and the owner polls instead.
class PortFolderWatch : public QObject
{
    Q_OBJECT

public:
    explicit PortFolderWatch(const QStringList &folders, QObject *parent = nullptr);

    bool isWatching() const { return !watcher.directories().isEmpty(); }
    // Watches the given folders that exist by now too (one made since, or
    // made again after it went); true when every one is watched, false when
    // none was given.
    bool watchAll();

    // /dev, /dev/serial/by-id, and the folder of each named port (the
    // environment's port variables), without repeats.
    static QStringList deviceFolders(const QStringList &namedPorts);

Q_SIGNALS:
    void changed();

private:
    QStringList folders;
    QFileSystemWatcher watcher;
};
