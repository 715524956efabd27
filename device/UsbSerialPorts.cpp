#include "UsbSerialPorts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace
{

// tty device -> USB-serial port -> interface -> USB device.
constexpr int maxLevelsUp = 3;

// Trimmed content of a small sysfs attribute; empty when it cannot be read.
QByteArray readAttribute(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(64).trimmed();
}

std::optional<quint16> hexAttribute(const QString &path)
{
    bool ok = false;
    const uint value = readAttribute(path).toUInt(&ok, 16);
    if (!ok || value > 0xFFFF)
        return std::nullopt;
    return quint16(value);
}

// The nearest directory at or above devicePath that carries USB ids; empty
// when none within reach.
QString usbDeviceOf(QString devicePath)
{
    for (int level = 0; level <= maxLevelsUp; ++level) {
        if (QFileInfo::exists(devicePath + QStringLiteral("/idVendor")))
            return devicePath;
        devicePath = QFileInfo(devicePath).path();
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
        // Resolve links before going up: <tty>/device is a link.
        const QString devicePath = QFileInfo(ttyClass.filePath(tty) + QStringLiteral("/device")).canonicalFilePath();
        if (devicePath.isEmpty())
            continue;
        const QString usbDevice = usbDeviceOf(devicePath);
        if (usbDevice.isEmpty())
            continue;
        const std::optional<quint16> vendor = hexAttribute(usbDevice + QStringLiteral("/idVendor"));
        const std::optional<quint16> product = hexAttribute(usbDevice + QStringLiteral("/idProduct"));
        if (!vendor || !product)
            continue;
        Port port;
        port.devicePath = QStringLiteral("/dev/") + tty;
        port.vendorId = *vendor;
        port.productId = *product;
        if (const std::optional<quint16> revision = hexAttribute(usbDevice + QStringLiteral("/bcdDevice")))
            port.revision = *revision;
        ports.append(port);
    }
    return ports;
}

} // namespace UsbSerialPorts
