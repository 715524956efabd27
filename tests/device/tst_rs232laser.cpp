// The laser link on a real serial line: a pseudo-terminal peer stands in for
// the USB-serial adapter and the port list is injected, since the system never
// lists pseudo-terminals with USB ids.
#include "LaserEchoPeer.h"
#include "Rs232Laser.h"
#include "TestWaits.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

LaserProtocol::PortInfo adapterAt(const QString &path, quint16 vendor = 0x0403, quint16 product = 0x6001)
{
    LaserProtocol::PortInfo port;
    port.portName = path;
    port.hasVendorId = true;
    port.hasProductId = true;
    port.vendorId = vendor;
    port.productId = product;
    return port;
}

} // namespace

Q_DECLARE_METATYPE(LaserEchoPeer::Answer)

class TstRs232Laser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plugAndUnplugAnnouncedOnce();
    void adapterThatDidNotOpenIsTriedAgain();
    void portWithoutIdsNeverOpened();
    void answers_data();
    void answers();
    void commandsFailAtOnceWithoutAdapter();
};

// The adapter's node comes and goes in the device folder: each change is
// announced once, found without a poll; while nothing changes, nothing is scanned.
void TstRs232Laser::plugAndUnplugAnnouncedOnce()
{
    LaserEchoPeer peer;
    QVERIFY2(peer.open(), qPrintable(peer.errorString()));
    QTemporaryDir dev;
    QVERIFY(dev.isValid());
    const QString node = dev.filePath(QStringLiteral("ttyUSB0"));
    int scans = 0;
    Rs232Laser laser(QStringList{dev.path()});
    laser.setPortLister([&] {
        ++scans;
        QVector<LaserProtocol::PortInfo> ports;
        if (QFileInfo::exists(node))
            ports << adapterAt(peer.slavePath())
                  << adapterAt(QStringLiteral("/dev/null-second-adapter"), 0x067B, 0x23A3);
        return ports;
    });
    QSignalSpy attached(&laser, &Rs232Laser::deviceAttached);
    QSignalSpy detached(&laser, &Rs232Laser::deviceDisattached);
    // The scan at start finds nothing; then nothing wakes it.
    QTRY_COMPARE_WITH_TIMEOUT(scans, 1, TestWaits::conditionMs);
    QTest::qWait(1200);
    QCOMPARE(scans, 1);

    QFile plugged(node);
    QVERIFY(plugged.open(QIODevice::WriteOnly));
    plugged.close();
    QVERIFY2(attached.wait(TestWaits::conditionMs), "the node's creation starts a scan");
    QVERIFY(laser.isOpen());
    // Later scans keep the open port; the second adapter is ignored.
    laser.scanPorts();
    laser.scanPorts();
    QCOMPARE(attached.count(), 1);
    QVERIFY(laser.sendCommand(LaserProtocol::laserOn()));
    const int scansOpen = scans;
    QTest::qWait(1200);
    QCOMPARE(scans, scansOpen);

    QVERIFY(QFile::remove(node));
    QVERIFY(detached.wait(TestWaits::conditionMs));
    laser.scanPorts();
    QCOMPARE(detached.count(), 1);
    QCOMPARE(attached.count(), 1);
    QVERIFY(!laser.isOpen());
    QVERIFY(!laser.sendCommand(LaserProtocol::laserOn()));
    QCOMPARE(peer.received(), LaserProtocol::laserOn());
}

// Listed but not opened (another program holds it, say): no folder event
// comes when it is let go, so it is tried again until it opens.
void TstRs232Laser::adapterThatDidNotOpenIsTriedAgain()
{
    LaserEchoPeer peer;
    QVERIFY2(peer.open(), qPrintable(peer.errorString()));
    QTemporaryDir dev;
    QVERIFY(dev.isValid());
    QString path = dev.filePath(QStringLiteral("missing"));
    Rs232Laser laser(QStringList{dev.path()});
    laser.setPortLister([&] { return QVector<LaserProtocol::PortInfo>{adapterAt(path)}; });
    QSignalSpy attached(&laser, &Rs232Laser::deviceAttached);
    laser.scanPorts();
    QVERIFY(!laser.isOpen());
    path = peer.slavePath();
    QVERIFY(attached.wait(TestWaits::conditionMs));
    QVERIFY(laser.isOpen());
}

void TstRs232Laser::portWithoutIdsNeverOpened()
{
    LaserEchoPeer peer;
    QVERIFY2(peer.open(), qPrintable(peer.errorString()));
    Rs232Laser laser;
    laser.setPortLister([&] {
        LaserProtocol::PortInfo port = adapterAt(peer.slavePath());
        port.hasVendorId = false;
        return QVector<LaserProtocol::PortInfo>{port};
    });
    QSignalSpy attached(&laser, &Rs232Laser::deviceAttached);
    laser.scanPorts();
    QVERIFY(!laser.isOpen());
    QCOMPARE(attached.count(), 0);
}

void TstRs232Laser::answers_data()
{
    QTest::addColumn<LaserEchoPeer::Answer>("answer");
    QTest::addColumn<bool>("done");

    QTest::newRow("exact echo") << LaserEchoPeer::Answer::Echo << true;
    QTest::newRow("echo in two pieces") << LaserEchoPeer::Answer::Split << true;
    QTest::newRow("echo and one more byte") << LaserEchoPeer::Answer::ExtraByte << false;
    QTest::newRow("no echo") << LaserEchoPeer::Answer::Silent << false;
}

void TstRs232Laser::answers()
{
    QFETCH(LaserEchoPeer::Answer, answer);
    QFETCH(bool, done);

    LaserEchoPeer peer;
    QVERIFY2(peer.open(), qPrintable(peer.errorString()));
    Rs232Laser laser;
    laser.setPortLister([&] { return QVector<LaserProtocol::PortInfo>{adapterAt(peer.slavePath())}; });
    laser.scanPorts();
    QVERIFY(laser.isOpen());

    peer.setAnswer(answer);
    const QByteArray frame = LaserProtocol::setPower(42);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(laser.sendCommand(frame), done);
    if (!done)
        QVERIFY2(clock.elapsed() >= LaserProtocol::echoTimeoutMs, "a wrong answer is awaited to the end");
    QCOMPARE(peer.received().toHex(' '), frame.toHex(' '));

    // A late or extra byte of one command does not count towards the next.
    peer.setAnswer(LaserEchoPeer::Answer::Echo);
    QTest::qWait(60);
    QVERIFY(laser.sendCommand(LaserProtocol::laserOff()));
}

void TstRs232Laser::commandsFailAtOnceWithoutAdapter()
{
    Rs232Laser laser;
    laser.setPortLister([] { return QVector<LaserProtocol::PortInfo>{}; });
    QTest::ignoreMessage(QtDebugMsg, "[RS232 Laser] Failed to start the laser");
    QTest::ignoreMessage(QtDebugMsg, "[RS232 Laser] Failed to stop the laser");
    QTest::ignoreMessage(QtDebugMsg, "[RS232 Laser] Failed to set laser power");
    // Awaiting an echo runs the event loop; on a closed port none is awaited,
    // so an event posted before stays pending.
    bool eventRan = false;
    QMetaObject::invokeMethod(
        &laser, [&eventRan] { eventRan = true; }, Qt::QueuedConnection);
    laser.start();
    laser.stop();
    laser.setPercent(50);
    QVERIFY2(!eventRan, "no echo is awaited on a closed port");
}

QTEST_GUILESS_MAIN(TstRs232Laser)
#include "tst_rs232laser.moc"
