#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// A sysfs tree shaped like the kernel's: class/tty/<tty> links to the tty
// node, whose "device" link leads back up to the USB interface (CDC ACM) or
// to the USB-serial port below it (FTDI, Prolific); the USB device (parent of
// the interface) holds the ids.
class FakeSysfs
{
public:
    bool isValid() const { return dir.isValid(); }
    QString root() const { return dir.path(); }

    // entry: "<tty> <vendor> <product> <bcd>" (CDC ACM), the same followed by
    // "usb-serial" (a converter's port device between interface and tty),
    // "<tty> dangling" (device link to nowhere), "<tty> unreadable" (ids that
    // cannot be read) or "<tty> none" (no device link, like a virtual console).
    void add(const QString &entry)
    {
        const QStringList f = entry.split(QLatin1Char(' '));
        const QString tty = f.at(0);
        const bool usbSerial = f.size() > 4 && f.at(4) == QLatin1String("usb-serial");
        const QString usb = dir.filePath(QStringLiteral("devices/usb/1-%1").arg(++index));
        const QString iface = usb + QStringLiteral("/1-%1:1.0").arg(index);
        const QString portDevice = usbSerial ? iface + QLatin1Char('/') + tty : iface;
        const QString node = portDevice + QStringLiteral("/tty/") + tty;
        QVERIFY(QDir().mkpath(node));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("class/tty"))));
        QVERIFY(QFile::link(node, dir.filePath(QStringLiteral("class/tty/") + tty)));
        const QString kind = f.at(1);
        if (kind == QLatin1String("none"))
            return;
        if (kind == QLatin1String("dangling")) {
            QVERIFY(QFile::link(usb + QStringLiteral("/gone"), node + QStringLiteral("/device")));
            return;
        }
        QVERIFY(QFile::link(QStringLiteral("../../../") + QFileInfo(portDevice).fileName(),
                            node + QStringLiteral("/device")));
        if (kind == QLatin1String("unreadable")) {
            // A directory where the attribute should be: opening it for
            // reading fails even for root.
            QVERIFY(QDir().mkpath(usb + QStringLiteral("/idVendor")));
            writeAttribute(usb + QStringLiteral("/idProduct"), "5740");
            writeAttribute(usb + QStringLiteral("/bcdDevice"), "0200");
            return;
        }
        writeAttribute(usb + QStringLiteral("/idVendor"), f.at(1).toLatin1());
        writeAttribute(usb + QStringLiteral("/idProduct"), f.at(2).toLatin1());
        writeAttribute(usb + QStringLiteral("/bcdDevice"), f.at(3).toLatin1());
    }

    // Adds every entry; false when one could not be made.
    bool addAll(const QStringList &entries)
    {
        for (const QString &entry : entries) {
            add(entry);
            if (QTest::currentTestFailed())
                return false;
        }
        return true;
    }

private:
    static void writeAttribute(const QString &path, const QByteArray &value)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(value + '\n');
    }

    QTemporaryDir dir;
    int index = 0;
};
