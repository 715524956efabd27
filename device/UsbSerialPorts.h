#pragma once

#include <QString>
#include <QVector>
#include <QtGlobal>

// The serial ports that sit on a USB device, found in sysfs: a walk of a
// directory, cheap enough to repeat every few hundred milliseconds, where a
// udev enumeration takes tens of milliseconds.
namespace UsbSerialPorts
{

struct Port {
    QString devicePath; // "/dev/ttyACM0"
    quint16 vendorId = 0;
    quint16 productId = 0;
    int revision = -1; // bcdDevice; -1 when it cannot be read
};

// Every tty of <sysfsRoot>/class/tty whose device has a USB device among its
// nearest ancestors (the interface's parent for CDC ACM, one more level for
// USB-serial converters), with that device's ids, sorted by tty name. A tty
// whose ids cannot be read is left out.
QVector<Port> list(const QString &sysfsRoot = QStringLiteral("/sys"));

} // namespace UsbSerialPorts
