#pragma once

#include "UsbSerialPorts.h"

#include <QString>
#include <QVector>

// The USB serial ports, walked again in sysfs only when an entry of the
// device folder came or went (a port plugged in or out creates or removes
// its node there). Between changes a call costs one read of an inotify
// descriptor instead of a few stat calls for each of some seventy ttys, so
// the board search and the laser adapter's may ask every few hundred
// milliseconds while the program idles. Where the folder cannot be watched
// every call walks sysfs.
//
// Not thread-safe: one thread asks.
class UsbPortWatch
{
public:
    explicit UsbPortWatch(const QString &deviceFolder = QStringLiteral("/dev"),
                          const QString &sysfsRoot = QStringLiteral("/sys"));
    ~UsbPortWatch();
    UsbPortWatch(const UsbPortWatch &) = delete;
    UsbPortWatch &operator=(const UsbPortWatch &) = delete;

    // The ports whose device node exists, as of the last change.
    QVector<UsbSerialPorts::Port> ports();
    // Walks of sysfs so far.
    int scans() const { return scanCount; }
    bool isWatching() const { return watchFd >= 0; }

    // The system's ports, shared by the board search and the laser
    // adapter's; GUI thread.
    static UsbPortWatch &system();

private:
    // Takes every pending event; true when any came (or nothing is watched).
    bool deviceFolderChanged();
    void scan();

    QString deviceFolder;
    QString sysfsRoot;
    int watchFd = -1;
    bool scanned = false;
    int scanCount = 0;
    QVector<UsbSerialPorts::Port> current;
};
