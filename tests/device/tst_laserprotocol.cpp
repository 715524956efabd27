#include "LaserPanelConfig.h"
#include "LaserProtocol.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using LaserProtocol::PortInfo;

class TstLaserProtocol : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frames_data();
    void frames();
    void echo_data();
    void echo();
    void adapters_data();
    void adapters();
    void powerScale_data();
    void powerScale();
};

void TstLaserProtocol::frames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("on") << LaserProtocol::laserOn() << QByteArray::fromHex("55AA030104");
    QTest::newRow("off") << LaserProtocol::laserOff() << QByteArray::fromHex("55AA030003");
    QTest::newRow("power 50") << LaserProtocol::setPower(50) << QByteArray::fromHex("55AA050400323B");
    QTest::newRow("power 100") << LaserProtocol::setPower(100) << QByteArray::fromHex("55AA050400646D");
    QTest::newRow("power 150 clamped") << LaserProtocol::setPower(150) << QByteArray::fromHex("55AA050400646D");
    QTest::newRow("power -5 clamped") << LaserProtocol::setPower(-5) << QByteArray::fromHex("55AA0504000009");
}

void TstLaserProtocol::frames()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, expected);
    QCOMPARE(frame.toHex(' '), expected.toHex(' '));
}

void TstLaserProtocol::echo_data()
{
    QTest::addColumn<QList<QByteArray>>("reads"); // what each read of the port returned
    QTest::addColumn<bool>("isEcho");

    const QByteArray on = LaserProtocol::laserOn();
    QTest::newRow("whole echo") << QList<QByteArray>{on} << true;
    QTest::newRow("echo split in two") << QList<QByteArray>{on.left(2), on.mid(2)} << true;
    QTest::newRow("empty reads around the echo") << QList<QByteArray>{{}, on.left(3), {}, on.mid(3)} << true;
    QTest::newRow("one extra byte in the same read") << QList<QByteArray>{on + '\x00'} << false;
    QTest::newRow("extra byte in a read of its own") << QList<QByteArray>{on, QByteArray(1, '\x55')} << false;
    QTest::newRow("partial echo") << QList<QByteArray>{on.left(4)} << false;
    QTest::newRow("wrong checksum") << QList<QByteArray>{QByteArray::fromHex("55AA030105")} << false;
    QTest::newRow("nothing") << QList<QByteArray>{} << false;
}

void TstLaserProtocol::echo()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(bool, isEcho);

    LaserProtocol::EchoCheck check(LaserProtocol::laserOn());
    for (const QByteArray &read : reads)
        check.append(read);
    QCOMPARE(check.isEcho(), isEcho);
}

void TstLaserProtocol::adapters_data()
{
    QTest::addColumn<bool>("hasVendorId");
    QTest::addColumn<bool>("hasProductId");
    QTest::addColumn<int>("vendorId");
    QTest::addColumn<int>("productId");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("FTDI") << true << true << 0x0403 << 0x6001 << true;
    QTest::newRow("Prolific") << true << true << 0x067B << 0x23A3 << true;
    QTest::newRow("FTDI vendor, Prolific product") << true << true << 0x0403 << 0x23A3 << false;
    QTest::newRow("the board's own ids") << true << true << 0x0483 << 0x5740 << false;
    QTest::newRow("no product id reported") << true << false << 0x0403 << 0x6001 << false;
    QTest::newRow("no ids reported") << false << false << 0x0403 << 0x6001 << false;
}

void TstLaserProtocol::adapters()
{
    QFETCH(bool, hasVendorId);
    QFETCH(bool, hasProductId);
    QFETCH(int, vendorId);
    QFETCH(int, productId);
    QFETCH(bool, accepted);

    PortInfo port;
    port.portName = QStringLiteral("ttyUSB0");
    port.hasVendorId = hasVendorId;
    port.hasProductId = hasProductId;
    port.vendorId = quint16(vendorId);
    port.productId = quint16(productId);
    QCOMPARE(LaserProtocol::isAcceptedAdapter(port), accepted);
}

void TstLaserProtocol::powerScale_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no configuration file
    QTest::addColumn<int>("slider");
    QTest::addColumn<bool>("missingSection");
    QTest::addColumn<QByteArray>("sent");

    QTest::newRow("no file") << QByteArray() << 37 << false << LaserProtocol::setPower(37);
    QTest::newRow("factor 0.5 truncates") << QByteArray(R"({"Rs232Controller": {"powerScaleFactor": 0.5}})") << 37
                                          << false << LaserProtocol::setPower(18);
    QTest::newRow("factor 2.0 clamps") << QByteArray(R"({"Rs232Controller": {"powerScaleFactor": 2.0}})") << 80 << false
                                       << LaserProtocol::setPower(100);
    QTest::newRow("factor as text") << QByteArray(R"({"Rs232Controller": {"powerScaleFactor": "0.5"}})") << 80 << false
                                    << LaserProtocol::setPower(0);
    QTest::newRow("negative factor") << QByteArray(R"({"Rs232Controller": {"powerScaleFactor": -1}})") << 80 << false
                                     << LaserProtocol::setPower(0);
    QTest::newRow("huge factor") << QByteArray(R"({"Rs232Controller": {"powerScaleFactor": 1e300}})") << 1 << false
                                 << LaserProtocol::setPower(100);
    QTest::newRow("section without the key")
        << QByteArray(R"({"Rs232Controller": {}})") << 37 << false << LaserProtocol::setPower(37);
    QTest::newRow("no section") << QByteArray(R"({"powerScaleFactor": 0.5})") << 37 << true
                                << LaserProtocol::setPower(37);
    QTest::newRow("not JSON") << QByteArray("powerScaleFactor = 0.5") << 37 << true << LaserProtocol::setPower(37);
}

void TstLaserProtocol::powerScale()
{
    QFETCH(QByteArray, file);
    QFETCH(int, slider);
    QFETCH(bool, missingSection);
    QFETCH(QByteArray, sent);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("rs232_laser.cfg"));
    if (!file.isNull()) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(file), file.size());
    }
    if (missingSection)
        QTest::ignoreMessage(QtDebugMsg, "CRITICAL : missing Rs232Controller calibration file");

    const LaserPanelConfig config = LaserPanelConfig::read(path);
    QCOMPARE(LaserProtocol::setPower(config.scaledPercent(slider)).toHex(' '), sent.toHex(' '));
}

QTEST_GUILESS_MAIN(TstLaserProtocol)
#include "tst_laserprotocol.moc"
