// The Raman laser panel as a user tries it without the adapter: the laser
// peer runs as its own program on a pseudo-terminal, VELTRANOVA_LASER_PORT
// names its link, and the window runs against the simulated board.

#include "AppUnderTest.h"
#include "Interlock.h"
#include "LaserProtocol.h"
#include "PrivateHome.h"
#include "Rs232Controller.h"
#include "Switch.h"
#include "TestWaits.h"

#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// The key is the last line of the warning.
QString keyOf(const QString &label)
{
    return label.split(QLatin1Char('\n'), Qt::SkipEmptyParts).last();
}

// vn_laser_peer as the README starts it; what it prints, line by line.
class LaserPeerProgram
{
public:
    ~LaserPeerProgram() { stop(); }

    bool start(const QString &link)
    {
        process.start(QStringLiteral(VN_LASER_PEER), {QStringLiteral("--link"), link});
        return process.waitForStarted() && waitForLines(1);
    }
    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(TestWaits::conditionMs))
            process.kill();
        process.waitForFinished();
    }

    // The frames the laser received, as the peer names them.
    QStringList frames()
    {
        lines += QString::fromLocal8Bit(process.readAllStandardOutput());
        return lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1);
    }
    bool waitForFrames(const QStringList &expected)
    {
        const bool arrived = AppUnderTest::waitFor([&] { return frames().size() >= expected.size(); },
                                                   TestWaits::endToEndMs);
        if (!arrived || frames() != expected)
            qWarning() << "expected" << expected << "received" << frames();
        return arrived && frames() == expected;
    }
    int exitCode() const { return process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return process.exitStatus(); }

private:
    bool waitForLines(int count)
    {
        return AppUnderTest::waitFor(
            [&] {
                frames();
                return lines.count(QLatin1Char('\n')) >= count;
            },
            TestWaits::endToEndMs);
    }

    QProcess process;
    QString lines;
};

} // namespace

class TstE2eLaser : public QObject
{
    Q_OBJECT

    QTemporaryDir home;

private Q_SLOTS:
    void initTestCase()
    {
        usePrivateHome(home);
    }

    // The panel appears with the peer, arms the interlock, asks for the key
    // before the laser goes on, sends the power and switches off; it goes
    // when the peer ends.
    void panelDrivesThePeer()
    {
        const QString link = home.filePath(QStringLiteral("vn-laser"));
        LaserPeerProgram peer;
        QVERIFY(peer.start(link));
        qputenv(LaserProtocol::portEnvironmentVariable, QFile::encodeName(link));

        AppUnderTest app;
        QVERIFY2(app.start(), qPrintable(app.errorString()));
        Rs232Controller *panel = app.window().laserPanel;
        QVERIFY(AppUnderTest::waitFor([panel] { return !panel->isHidden(); }, TestWaits::endToEndMs));
        QVERIFY2(app.window().interlock->isLocked(), "the laser's adapter arms the interlock");

        auto *laserSwitch = panel->findChild<Switch *>();
        auto *power = panel->findChild<QSpinBox *>();
        QVERIFY(laserSwitch && power);
        app.user().then(ModalResponder::enterText([](const QString &label) { return keyOf(label); }));
        QTest::mouseClick(laserSwitch, Qt::LeftButton);
        QVERIFY(peer.waitForFrames({"laser on", "power 0 %"}));
        QCOMPARE(app.user().seen().size(), 1);
        QCOMPARE(app.user().seen().at(0).title, QStringLiteral("DANGER LASER"));
        QVERIFY(!app.window().interlock->isLocked());

        power->setValue(42);
        QVERIFY(peer.waitForFrames({"laser on", "power 0 %", "power 42 %"}));
        QTest::mouseClick(laserSwitch, Qt::LeftButton);
        QVERIFY(peer.waitForFrames({"laser on", "power 0 %", "power 42 %", "laser off", "power 0 %"}));

        peer.stop();
        QCOMPARE(peer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(peer.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(link));
        QVERIFY(AppUnderTest::waitFor([panel] { return panel->isHidden(); }, TestWaits::endToEndMs));
        QCOMPARE(app.user().unexpected(), 0);
    }
};

QTEST_MAIN(TstE2eLaser)
#include "tst_e2e_laser.moc"
