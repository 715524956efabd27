/*
 * Finds the laser's serial port and builds its command frames. A port named by the environment
 * replaces the sysfs search and is accepted whatever its ids. Otherwise the USB serial ports in
 * sysfs are listed with their ids and matched against acceptedAdapters. frame adds the header,
 * length and checksum, and the laserOn, laserOff and setPower helpers build their commands with
 * it.
 */
#include "LaserProtocol.h"

#include "UsbSerialPorts.h"

#include <QFileInfo>

#include <algorithm>

namespace LaserProtocol
{

bool isAcceptedAdapter(const PortInfo &port)
{
    if (port.named)
        return true;
    if (!port.hasVendorId || !port.hasProductId)
        return false;
    return std::any_of(std::begin(acceptedAdapters), std::end(acceptedAdapters), [&port](const AdapterId &id) {
        return id.vendor == port.vendorId && id.product == port.productId;
    });
}

QVector<PortInfo> listPorts(const QString &namedPort, const QString &sysfsRoot)
{
    QVector<PortInfo> ports;
    if (!namedPort.isEmpty()) {
        // A pseudo-terminal goes when its peer ends, as an adapter that is unplugged.
        if (QFileInfo::exists(namedPort)) {
            PortInfo port;
            port.portName = namedPort;
            port.named = true;
            ports.append(port);
        }
        // A named port that does not exist gives an empty list, never the USB search.
        return ports;
    }
    return usbPorts(UsbSerialPorts::list(sysfsRoot));
}

QVector<PortInfo> usbPorts(const QVector<UsbSerialPorts::Port> &usbList)
{
    QVector<PortInfo> ports;
    for (const UsbSerialPorts::Port &usb : usbList) {
        PortInfo port;
        port.portName = usb.devicePath;
        port.hasVendorId = true;
        port.hasProductId = true;
        port.vendorId = usb.vendorId;
        port.productId = usb.productId;
        ports.append(port);
    }
    return ports;
}

QByteArray frame(const QByteArray &command)
{
    QByteArray bytes("\x55\xAA", 2);
    // The length counts itself and the checksum: a one-byte command gives 3.
    bytes += char(command.size() + 2);
    bytes += command;
    quint8 sum = 0;
    // The sum runs from the length byte on, modulo 256; for laserOn the frame becomes 55 AA 03 01
    // 04.
    for (int i = 2; i < bytes.size(); ++i)
        sum += quint8(bytes.at(i));
    bytes += char(sum);
    return bytes;
}

QByteArray laserOn()
{
    return frame(QByteArray(1, '\x01'));
}

QByteArray laserOff()
{
    return frame(QByteArray(1, '\x00'));
}

QByteArray setPower(int percent)
{
    QByteArray command("\x04\x00", 2);
    command += char(std::clamp(percent, 0, 100));
    return frame(command);
}

} // namespace LaserProtocol
