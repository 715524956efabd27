/*
 * Checks LaserProtocol against fixed expectations: the frames its builders produce, EchoCheck's
 * verdict on what the port reads back, which USB serial adapters isAcceptedAdapter takes, what
 * listPorts finds under a fake sysfs tree or at a named device path, and how a LaserPanelConfig
 * read from a file scales a slider value before setPower. Each test slot pairs with a _data slot
 * whose rows QtTest runs one at a time through QFETCH. The listPorts and powerScale rows build
 * their inputs in a fresh FakeSysfs and fresh temporary directories, so no row sees another's
 * files.
 */
#include "FakeSysfs.h"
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
    void listPorts_data();
    void listPorts();
    void powerScale_data();
    void powerScale();
};

void TstLaserProtocol::frames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("expected");

    // The expected frames are written out byte for byte, so any change in the frame layout shows
    // up in these rows.
    QTest::newRow("on") << LaserProtocol::laserOn() << QByteArray::fromHex("55AA030104");
    QTest::newRow("off") << LaserProtocol::laserOff() << QByteArray::fromHex("55AA030003");
    QTest::newRow("power 50") << LaserProtocol::setPower(50) << QByteArray::fromHex("55AA050400323B");
    QTest::newRow("power 100") << LaserProtocol::setPower(100) << QByteArray::fromHex("55AA050400646D");
    // Out-of-range percentages are clamped before the frame is built: 150 yields the same bytes as
    // 100, and -5 yields a frame of its own at the low end of the range.
    QTest::newRow("power 150 clamped") << LaserProtocol::setPower(150) << QByteArray::fromHex("55AA050400646D");
    QTest::newRow("power -5 clamped") << LaserProtocol::setPower(-5) << QByteArray::fromHex("55AA0504000009");
}

void TstLaserProtocol::frames()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, expected);
    // Comparing the hex form with spaces makes a failing row print readable byte dumps instead of
    // raw binary.
    QCOMPARE(frame.toHex(' '), expected.toHex(' '));
}

void TstLaserProtocol::echo_data()
{
    QTest::addColumn<QList<QByteArray>>("reads"); // what each read of the port returned
    QTest::addColumn<bool>("isEcho");

    const QByteArray on = LaserProtocol::laserOn();
    // EchoCheck gathers every read handed to append and reports an echo only when the gathered
    // bytes equal the sent frame exactly. Splits and empty reads don't matter, but one byte too
    // many, too few or different makes it false, even a surplus that comes in a later read.
    QTest::newRow("whole echo") << QList<QByteArray>{on} << true;
    QTest::newRow("echo split in two") << QList<QByteArray>{on.left(2), on.mid(2)} << true;
    QTest::newRow("empty reads around the echo") << QList<QByteArray>{{}, on.left(3), {}, on.mid(3)} << true;
    QTest::newRow("one extra byte in the same read") << QList<QByteArray>{on + '\x00'} << false;
    QTest::newRow("extra byte in a read of its own") << QList<QByteArray>{on, QByteArray(1, '\x55')} << false;
    QTest::newRow("partial echo") << QList<QByteArray>{on.left(4)} << false;
    QTest::newRow("wrong checksum") << QList<QByteArray>{QByteArray::fromHex("55AA030105")} << false;
    // With no reads at all nothing matches, so isEcho is false.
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
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("accepted");

    // Only a known vendor and product pair is accepted, and both ids must be reported: an FTDI
    // vendor id with the Prolific product id is refused, as is a pair whose product id is missing.
    QTest::newRow("FTDI") << true << true << 0x0403 << 0x6001 << false << true;
    QTest::newRow("Prolific") << true << true << 0x067B << 0x23A3 << false << true;
    QTest::newRow("FTDI vendor, Prolific product") << true << true << 0x0403 << 0x23A3 << false << false;
    QTest::newRow("the board's own ids") << true << true << 0x0483 << 0x5740 << false << false;
    QTest::newRow("no product id reported") << true << false << 0x0403 << 0x6001 << false << false;
    QTest::newRow("no ids reported") << false << false << 0x0403 << 0x6001 << false << false;
    // A port flagged named is accepted with no ids at all, which is how listPorts reports a device
    // path given by name.
    QTest::newRow("named, without ids") << false << false << 0 << 0 << true << true;
}

void TstLaserProtocol::adapters()
{
    QFETCH(bool, hasVendorId);
    QFETCH(bool, hasProductId);
    QFETCH(int, vendorId);
    QFETCH(int, productId);
    QFETCH(bool, named);
    QFETCH(bool, accepted);

    PortInfo port;
    port.portName = QStringLiteral("ttyUSB0");
    port.hasVendorId = hasVendorId;
    port.hasProductId = hasProductId;
    port.vendorId = quint16(vendorId);
    port.productId = quint16(productId);
    port.named = named;
    QCOMPARE(LaserProtocol::isAcceptedAdapter(port), accepted);
}

void TstLaserProtocol::listPorts_data()
{
    QTest::addColumn<QStringList>("ttys");  // FakeSysfs entries
    QTest::addColumn<QString>("namedPort"); // "present", "missing" or empty
    QTest::addColumn<QStringList>("listed"); // "<device> <vendor>:<product>", or "<device> named"

    // Each entry is a tty name followed by what FakeSysfs is to create for it; these suffixes
    // carry the ids the rows expect listPorts to report.
    const QString ftdi = QStringLiteral(" 0403 6001 0600 usb-serial");
    const QString prolific = QStringLiteral(" 067b 23a3 0300 usb-serial");
    const QString board = QStringLiteral(" 0483 5740 0200");
    // Ports come out ordered ttyACM0, ttyUSB0, ttyUSB1 although they were created in another
    // order. The board's own ids are listed too, so listPorts does not filter by
    // isAcceptedAdapter, and the console without ids is left out.
    QTest::newRow("FTDI and Prolific behind their port devices, the board, a console")
        << QStringList{"ttyUSB1" + prolific, "ttyUSB0" + ftdi, "ttyACM0" + board, "tty0 none"} << QString()
        << QStringList{"/dev/ttyACM0 483:5740", "/dev/ttyUSB0 403:6001", "/dev/ttyUSB1 67b:23a3"};
    QTest::newRow("ids that cannot be read leave the port out")
        << QStringList{"ttyUSB0 unreadable", "ttyUSB1 dangling", "ttyUSB2" + ftdi} << QString()
        << QStringList{"/dev/ttyUSB2 403:6001"};
    QTest::newRow("no tty class") << QStringList{} << QString() << QStringList{};
    // A non-empty named path makes listPorts return just that path, marked named, and the FTDI
    // entry in sysfs is not listed. When no file exists at the path, nothing is listed.
    QTest::newRow("a named port replaces the search")
        << QStringList{"ttyUSB0" + ftdi} << QStringLiteral("present") << QStringList{"<named> named"};
    QTest::newRow("a named port that is gone lists nothing")
        << QStringList{"ttyUSB0" + ftdi} << QStringLiteral("missing") << QStringList{};
}

void TstLaserProtocol::listPorts()
{
    QFETCH(QStringList, ttys);
    QFETCH(QString, namedPort);
    QFETCH(QStringList, listed);

    FakeSysfs sysfs;
    QVERIFY(sysfs.isValid());
    if (!sysfs.addAll(ttys))
        return;
    QTemporaryDir devices;
    QVERIFY(devices.isValid());
    QString named;
    if (!namedPort.isEmpty()) {
        // The node is created only for "present"; for "missing" the path is still passed, but no
        // file exists there.
        named = devices.filePath(QStringLiteral("laser"));
        if (namedPort == QLatin1String("present")) {
            QFile node(named);
            QVERIFY(node.open(QIODevice::WriteOnly));
        }
    }

    QStringList seen;
    // Named ports are printed with the temporary path replaced by a fixed marker, so the expected
    // list need not know the directory. Other ports are printed as device path and hex ids, which
    // arg writes without leading zeros, so 0x0403 becomes 403.
    for (const PortInfo &port : LaserProtocol::listPorts(named, sysfs.root())) {
        if (port.named)
            seen << QString(port.portName).replace(named, QStringLiteral("<named>")) + QStringLiteral(" named");
        else
            seen << QStringLiteral("%1 %2:%3").arg(port.portName).arg(port.vendorId, 0, 16).arg(port.productId, 0, 16);
    }
    QCOMPARE(seen, listed);
}

void TstLaserProtocol::powerScale_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no configuration file
    QTest::addColumn<int>("slider");
    QTest::addColumn<bool>("missingSection");
    QTest::addColumn<QByteArray>("sent");

    QTest::newRow("no file") << QByteArray() << 37 << false << LaserProtocol::setPower(37);
    // The slider is multiplied by powerScaleFactor and truncated: 37 × 0.5 = 18.5 is sent as 18,
    // while 80 × 2.0 = 160 and 1 × 1e300 both end at 100.
    QTest::newRow("factor 0.5 truncates") << QByteArray(R"({"Rs232Controller": {"powerScaleFactor": 0.5}})") << 37
                                          << false << LaserProtocol::setPower(18);
    QTest::newRow("factor 2.0 clamps") << QByteArray(R"({"Rs232Controller": {"powerScaleFactor": 2.0}})") << 80 << false
                                       << LaserProtocol::setPower(100);
    // A factor written as a string, or one below zero, sends power 0. A section that lacks the key
    // leaves the slider value unchanged, as if the factor were 1.
    QTest::newRow("factor as text") << QByteArray(R"({"Rs232Controller": {"powerScaleFactor": "0.5"}})") << 80 << false
                                    << LaserProtocol::setPower(0);
    QTest::newRow("negative factor") << QByteArray(R"({"Rs232Controller": {"powerScaleFactor": -1}})") << 80 << false
                                     << LaserProtocol::setPower(0);
    QTest::newRow("huge factor") << QByteArray(R"({"Rs232Controller": {"powerScaleFactor": 1e300}})") << 1 << false
                                 << LaserProtocol::setPower(100);
    QTest::newRow("section without the key")
        << QByteArray(R"({"Rs232Controller": {}})") << 37 << false << LaserProtocol::setPower(37);
    // With no Rs232Controller object at the top, or with a file that is not JSON, the value passes
    // unchanged and a debug message is expected. A missing file also passes the value unchanged,
    // but without that message.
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
    // A null byte array means no file is written, so read is given a path that does not exist.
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
