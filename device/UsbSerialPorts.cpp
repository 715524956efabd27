#include "UsbSerialPorts.h"

#include <QFile>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// tty device -> USB-serial port -> interface -> USB device.
constexpr int maxLevelsUp = 3;

// Trimmed content of a small sysfs attribute; empty when it cannot be read.
QByteArray readAttribute(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return n > 0 ? QByteArray(buffer, int(n)).trimmed() : QByteArray();
}

std::optional<quint16> hexAttribute(const QByteArray &path)
{
    bool ok = false;
    const uint value = readAttribute(path).toUInt(&ok, 16);
    if (!ok || value > 0xFFFF)
        return std::nullopt;
    return quint16(value);
}

bool exists(const QByteArray &path)
{
    struct stat info;
    return ::stat(path.constData(), &info) == 0;
}

// The nearest directory at or above <tty>/device that carries USB ids; empty
// when none within reach. The kernel follows the links and takes ".." from
// where they lead, so no link is read here: the scan costs a few stat calls
// per tty.
QByteArray usbDeviceOf(const QByteArray &ttyPath)
{
    QByteArray candidate = ttyPath + "/device";
    if (!exists(candidate))
        return {};
    for (int level = 0; level <= maxLevelsUp; ++level) {
        if (exists(candidate + "/idVendor"))
            return candidate;
        candidate += "/..";
    }
    return {};
}

// Names in a directory, sorted. Read straight from the directory: a
// QDir listing stats every entry, which costs most of a scan in a class
// directory of some seventy ttys; an entry that is no tty fails the first
// stat of usbDeviceOf anyway.
QList<QByteArray> entryNames(const QByteArray &path)
{
    QList<QByteArray> names;
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

namespace UsbSerialPorts
{

QVector<Port> list(const QString &sysfsRoot)
{
    QVector<Port> ports;
    const QByteArray ttyClass = QFile::encodeName(sysfsRoot) + "/class/tty/";
    for (const QByteArray &name : entryNames(ttyClass)) {
        const QByteArray usbDevice = usbDeviceOf(ttyClass + name);
        if (usbDevice.isEmpty())
            continue;
        const std::optional<quint16> vendor = hexAttribute(usbDevice + "/idVendor");
        const std::optional<quint16> product = hexAttribute(usbDevice + "/idProduct");
        if (!vendor || !product)
            continue;
        Port port;
        port.devicePath = QStringLiteral("/dev/") + QFile::decodeName(name);
        port.vendorId = *vendor;
        port.productId = *product;
        if (const std::optional<quint16> revision = hexAttribute(usbDevice + "/bcdDevice"))
            port.revision = *revision;
        ports.append(port);
    }
    return ports;
}

} // namespace UsbSerialPorts
