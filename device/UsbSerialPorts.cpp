#include "UsbSerialPorts.h"

#include <QDir>
#include <QFile>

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

} // namespace

namespace UsbSerialPorts
{

QVector<Port> list(const QString &sysfsRoot)
{
    QVector<Port> ports;
    const QDir ttyClass(sysfsRoot + QStringLiteral("/class/tty"));
    const QStringList ttys = ttyClass.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString &tty : ttys) {
        const QByteArray usbDevice = usbDeviceOf(QFile::encodeName(ttyClass.filePath(tty)));
        if (usbDevice.isEmpty())
            continue;
        const std::optional<quint16> vendor = hexAttribute(usbDevice + "/idVendor");
        const std::optional<quint16> product = hexAttribute(usbDevice + "/idProduct");
        if (!vendor || !product)
            continue;
        Port port;
        port.devicePath = QStringLiteral("/dev/") + tty;
        port.vendorId = *vendor;
        port.productId = *product;
        if (const std::optional<quint16> revision = hexAttribute(usbDevice + "/bcdDevice"))
            port.revision = *revision;
        ports.append(port);
    }
    return ports;
}

} // namespace UsbSerialPorts
