// The laser panel against a pseudo-terminal standing in for the laser's
// adapter: what the user does with the switch, slider and spin box, and the
// frames that reach the line.
#include "Interlock.h"
#include "LaserEchoPeer.h"
#include "Rs232Controller.h"
#include "Switch.h"

#include "../support/ModalResponder.h"
#include "TestWaits.h"

#include <QGroupBox>
#include <QSlider>
#include <QSpinBox>
#include <QLabel>
#include <QtTest>

#include <QVBoxLayout>

namespace
{

QStringList logLines;

QtMessageHandler previousHandler = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    logLines << message;
    previousHandler(type, context, message);
}

QString keyIn(const QString &label)
{
    return label.section(QLatin1Char('\n'), -2, -2);
}

QByteArray power(int percent)
{
    return LaserProtocol::setPower(percent);
}

// A main window's gate and laser panel, the adapter's pseudo-terminal listed
// under the FTDI ids once plugged.
struct Bench {
    Bench()
    {
        interlock.setActive(false);
        // Placed in a window as the main window places it.
        panel = new Rs232Controller(&interlock);
        (new QVBoxLayout(&window))->addWidget(panel);
        window.show();
        laser = panel->findChild<Rs232Laser *>();
        laserSwitch = panel->findChild<Switch *>();
        slider = panel->findChild<QSlider *>();
        spinBox = panel->findChild<QSpinBox *>();
        if (!peer.open() || !laser)
            return;
        laser->setPortLister([this] {
            QVector<LaserProtocol::PortInfo> ports;
            if (plugged) {
                LaserProtocol::PortInfo port;
                port.portName = peer.slavePath();
                port.hasVendorId = port.hasProductId = true;
                port.vendorId = 0x0403;
                port.productId = 0x6001;
                ports << port;
            }
            return ports;
        });
    }

    // As the user clicks it (a click from code would report the state twice).
    void flipSwitch() { QTest::mouseClick(laserSwitch, Qt::LeftButton); }

    bool plugIn()
    {
        plugged = true;
        laser->scanPorts();
        return laser->isOpen();
    }

    // Line quiet for longer than the debounce: nothing more is on its way.
    bool receivedExactly(const QByteArray &bytes)
    {
        const bool arrived = peer.waitForReceived(bytes);
        if (arrived)
            QTest::qWait(400);
        if (peer.received() == bytes)
            return true;
        qWarning() << "expected" << bytes.toHex(' ') << "received" << peer.received().toHex(' ');
        return false;
    }

    Interlock interlock;
    LaserEchoPeer peer;
    QWidget window;
    Rs232Controller *panel = nullptr; // owned by the window
    Rs232Laser *laser = nullptr;
    Switch *laserSwitch = nullptr;
    QSlider *slider = nullptr;
    QSpinBox *spinBox = nullptr;
    bool plugged = false;
};

} // namespace

class TstRs232Controller : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void hiddenUntilTheAdapterIsPluggedIn();
    void pluggingInArmsTheInterlockAgain();
    void switchedOnWithKeyThenPowerAndOff();
    void refusedKeyTurnsTheSwitchBackOff();
    void missingEchoIsReportedAsFailure();
};

void TstRs232Controller::init()
{
    logLines.clear();
    previousHandler = qInstallMessageHandler(collect);
}

void TstRs232Controller::cleanup()
{
    qInstallMessageHandler(previousHandler);
}

void TstRs232Controller::hiddenUntilTheAdapterIsPluggedIn()
{
    Bench bench;
    QVERIFY(bench.laser && bench.laserSwitch && bench.slider && bench.spinBox);
    QVERIFY(bench.panel->isHidden());
    QVERIFY(!bench.slider->isEnabled());
    QCOMPARE(bench.panel->findChild<QGroupBox *>()->title(), QStringLiteral("Raman Laser Controls"));
    // The switch and the number box say what they set, and in what unit.
    QCOMPARE(bench.laserSwitch->text(), QStringLiteral("Laser emission"));
    QStringList powerLabels;
    for (const QLabel *label : bench.panel->findChildren<QLabel *>()) {
        if (label->buddy() == bench.spinBox)
            powerLabels << label->text();
    }
    QCOMPARE(powerLabels, QStringList{QStringLiteral("Power (%)")});
    // No adapter, no laser to switch off: nothing to complain about.
    QVERIFY2(!logLines.join('\n').contains(QStringLiteral("[RS232 Laser]")), qPrintable(logLines.join('\n')));

    QVERIFY(bench.plugIn());
    QVERIFY(!bench.panel->isHidden());

    bench.plugged = false;
    bench.laser->scanPorts();
    QVERIFY(bench.panel->isHidden());
    QVERIFY2(bench.interlock.isLocked(), "the gate stays armed when the adapter goes");
}

void TstRs232Controller::pluggingInArmsTheInterlockAgain()
{
    Bench bench;
    // The user already confirmed the warning for a laser module.
    bench.interlock.setActive(true);
    ModalResponder user;
    user.then(ModalResponder::enterText(keyIn));
    bench.interlock.tryUnlock();
    QVERIFY(!bench.interlock.isLocked());

    QVERIFY(bench.plugIn());
    QVERIFY(bench.interlock.isLocked());
}

void TstRs232Controller::switchedOnWithKeyThenPowerAndOff()
{
    Bench bench;
    QVERIFY(bench.plugIn());
    logLines.clear();
    ModalResponder user;
    user.then(ModalResponder::enterText(keyIn));

    // On, then the saved power at once; the slider did not move, so nothing follows.
    bench.flipSwitch();
    QCOMPARE(user.seen().size(), 1);
    QVERIFY(bench.slider->isEnabled());
    QVERIFY(bench.receivedExactly(LaserProtocol::laserOn() + power(0)));

    // Typed into the spin box: the slider follows and the power goes out once.
    bench.peer.clearReceived();
    bench.spinBox->setValue(37);
    QCOMPARE(bench.slider->value(), 37);
    QVERIFY(bench.receivedExactly(power(37)));

    // A drag is sent once, 250 ms after the last movement; the spin box follows then.
    bench.peer.clearReceived();
    for (int value : {45, 52, 60})
        bench.slider->setValue(value);
    QVERIFY(bench.receivedExactly(power(60)));
    QCOMPARE(bench.spinBox->value(), 60);

    // Off: the slider drops to 0, which is sent after the debounce.
    bench.peer.clearReceived();
    bench.flipSwitch();
    QVERIFY(!bench.slider->isEnabled());
    QCOMPARE(bench.slider->value(), 0);
    QVERIFY(bench.receivedExactly(LaserProtocol::laserOff() + power(0)));

    // On again (the gate is open now): the saved 60 goes out at once and after the debounce.
    bench.peer.clearReceived();
    bench.flipSwitch();
    QCOMPARE(bench.slider->value(), 60);
    QVERIFY(bench.receivedExactly(LaserProtocol::laserOn() + power(60) + power(60)));
    QCOMPARE(user.seen().size(), 1);
    QVERIFY(!logLines.join('\n').contains(QStringLiteral("[RS232 Laser] Failed")));
}

void TstRs232Controller::refusedKeyTurnsTheSwitchBackOff()
{
    Bench bench;
    QVERIFY(bench.plugIn());
    ModalResponder user;
    user.then(ModalResponder::reject());

    bench.flipSwitch();
    QTRY_VERIFY_WITH_TIMEOUT(!bench.laserSwitch->isChecked(), TestWaits::conditionMs);
    QVERIFY(bench.receivedExactly(LaserProtocol::laserOff()));
    QVERIFY(!bench.slider->isEnabled());
    QVERIFY(bench.interlock.isLocked());
}

void TstRs232Controller::missingEchoIsReportedAsFailure()
{
    Bench bench;
    ModalResponder user;
    user.then(ModalResponder::enterText(keyIn));
    bench.peer.setAnswer(LaserEchoPeer::Answer::Silent);
    QVERIFY(bench.plugIn());
    logLines.clear();

    bench.flipSwitch();
    QVERIFY(bench.receivedExactly(LaserProtocol::laserOn() + power(0)));
    QVERIFY2(logLines.contains(QStringLiteral("[RS232 Laser] Failed to start the laser")),
             qPrintable(logLines.join('\n')));
    QVERIFY(logLines.contains(QStringLiteral("[RS232 Laser] Failed to set laser power")));
}

QTEST_MAIN(TstRs232Controller)
#include "tst_rs232controller.moc"
