// The port list walks sysfs again only after an entry of the device folder
// came or went: counted walks, no clock.

#include "FakeSysfs.h"
#include "UsbPortWatch.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

const QString board = QStringLiteral(" 0483 5740 0200");

bool makeNode(const QTemporaryDir &dev, const QString &name)
{
    QFile node(dev.filePath(name));
    return node.open(QIODevice::WriteOnly);
}

QStringList portPaths(const QVector<UsbSerialPorts::Port> &ports)
{
    QStringList paths;
    for (const UsbSerialPorts::Port &port : ports)
        paths << port.devicePath;
    return paths;
}

} // namespace

class TstUsbPortWatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void walksOnlyAfterAChange_data()
    {
        QTest::addColumn<QString>("change"); // what happens in the device folder
        QTest::addColumn<QStringList>("after");
        QTest::newRow("a port plugged in") << "create ttyACM1" << QStringList{"/dev/ttyACM0", "/dev/ttyACM1"};
        QTest::newRow("a port unplugged") << "remove ttyACM0" << QStringList{};
        QTest::newRow("a node renamed") << "rename ttyACM0" << QStringList{};
        QTest::newRow("another node, nothing new") << "create null" << QStringList{"/dev/ttyACM0"};
    }

    void walksOnlyAfterAChange()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, after);
        FakeSysfs sysfs;
        QTemporaryDir dev;
        QVERIFY(sysfs.isValid() && dev.isValid());
        // sysfs lists ttyACM1 before its node exists, and ttyACM0 after its
        // node is gone, as the kernel does for a moment.
        if (!sysfs.addAll({"ttyS0 none", "ttyACM0" + board, "ttyACM1" + board}))
            return;
        QVERIFY(makeNode(dev, "ttyACM0"));
        UsbPortWatch watch(dev.path(), sysfs.root());
        QVERIFY(watch.isWatching());

        QCOMPARE(portPaths(watch.ports()), QStringList{"/dev/ttyACM0"});
        for (int i = 0; i < 20; ++i)
            QCOMPARE(portPaths(watch.ports()), QStringList{"/dev/ttyACM0"});
        QCOMPARE(watch.scans(), 1);

        const QStringList words = change.split(' ');
        if (words.first() == "create")
            QVERIFY(makeNode(dev, words.last()));
        else if (words.first() == "remove")
            QVERIFY(QFile::remove(dev.filePath(words.last())));
        else
            QVERIFY(QFile::rename(dev.filePath(words.last()), dev.filePath("renamed")));
        QCOMPARE(portPaths(watch.ports()), after);
        QCOMPARE(watch.scans(), 2);
        QCOMPARE(portPaths(watch.ports()), after);
        QCOMPARE(watch.scans(), 2);
    }

    // A folder that cannot be watched: every call walks, so nothing is missed.
    void unwatchedFolderWalksEveryTime()
    {
        FakeSysfs sysfs;
        QVERIFY(sysfs.isValid());
        if (!sysfs.addAll({"ttyACM0" + board}))
            return;
        UsbPortWatch watch(sysfs.root() + "/no-such-folder", sysfs.root());
        QVERIFY(!watch.isWatching());
        watch.ports();
        watch.ports();
        QCOMPARE(watch.scans(), 2);
    }
};

QTEST_GUILESS_MAIN(TstUsbPortWatch)
#include "tst_usbportwatch.moc"
