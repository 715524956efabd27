#include "UsbPortWatch.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

UsbPortWatch::UsbPortWatch(const QString &folder, const QString &root) : deviceFolder(folder), sysfsRoot(root)
{
    watchFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watchFd < 0)
        return;
    // Set before the first walk, so no node made meanwhile goes unseen.
    constexpr quint32 events = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
    if (::inotify_add_watch(watchFd, QFile::encodeName(deviceFolder).constData(), events) < 0) {
        ::close(watchFd);
        watchFd = -1;
    }
}

UsbPortWatch::~UsbPortWatch()
{
    if (watchFd >= 0)
        ::close(watchFd);
}

UsbPortWatch &UsbPortWatch::system()
{
    static UsbPortWatch watch;
    return watch;
}

QVector<UsbSerialPorts::Port> UsbPortWatch::ports()
{
    // Events are taken before the walk: one that comes during it is left
    // for the next call, which walks again.
    if (deviceFolderChanged() || !scanned)
        scan();
    return current;
}

bool UsbPortWatch::deviceFolderChanged()
{
    if (watchFd < 0)
        return true;
    bool changed = false;
    bool watchEnded = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(watchFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        changed = true;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            watchEnded = watchEnded || (event->mask & IN_IGNORED);
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    // The folder itself went: from now on every call walks sysfs.
    if (watchEnded) {
        ::close(watchFd);
        watchFd = -1;
    }
    return changed;
}

void UsbPortWatch::scan()
{
    ++scanCount;
    scanned = true;
    current.clear();
    // sysfs may still list a tty whose node is already gone (the kernel
    // removes the node first when a port is unplugged).
    for (const UsbSerialPorts::Port &port : UsbSerialPorts::list(sysfsRoot)) {
        if (QFileInfo::exists(deviceFolder + QLatin1Char('/') + QFileInfo(port.devicePath).fileName()))
            current.append(port);
    }
}
