#include "../support/AppUnderTest.h"

#include "ChartMarkers.h"
#include "ConnectionRules.h"
#include "DialogQueue.h"
#include "ComPort.h"
#include "DeviceCommandSet.h"
#include "DeviceSession.h"
#include "Interlock.h"
#include "MainWindow.h"
#include "ModBeerLambert.h"
#include "Notifier.h"
#include "OrlaChart.h"
#include "ReceiveQueue.h"
#include "Rs232Controller.h"
#include "Rs232Laser.h"
#include "Switch.h"
#include "TestWaits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

// The connection of the real main window to the simulated board: port watch,
// handshake on the wire, answer dispatch, loss and return of the port.

namespace
{

template <typename T = QWidget> T *child(MainWindow &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning() << "no object" << name;
    return found;
}

QString labelText(MainWindow &window, const char *name)
{
    return child<QLabel>(window, name)->text();
}

// The handshake as the board must see it, up to its last mode switch. The
// switches are off already, so turning them off sends nothing more.
QStringList handshakeOnTheWire(quint32 exposureMs, const QByteArray &gainCommand)
{
    return {QStringLiteral("RALL"),
            QStringLiteral("GINF"),
            SimulatedBoard::logLine(DeviceCommandSet::encodeSINT(exposureMs)),
            SimulatedBoard::logLine(gainCommand),
            QStringLiteral("GBLV"),
            QStringLiteral("GSWC"),
            QStringLiteral("GSOC"),
            QStringLiteral("GADE"),
            QStringLiteral("GADV"),
            SimulatedBoard::logLine(DeviceCommandSet::encodeLBM(1)),
            SimulatedBoard::logLine(DeviceCommandSet::encodeFBM(1)),
            SimulatedBoard::logLine(DeviceCommandSet::encodeSCM(0))};
}

QString popupText(MainWindow &window)
{
    return window.popupNotifier->findChild<QLabel *>()->text();
}

bool overloadShown(MainWindow &window)
{
    return child<OrlaChart>(window, "GV")->overloadMarker->text->visible();
}

} // namespace

// ---- One connected application, shared by every test of the class --------

class TstConnectedApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void handshakeOnTheWire();
    void handshakeFillsTheForm_data();
    void handshakeFillsTheForm();
    void handshakeFillsTheParameterRecord();
    void linkLabelShowsConnected();
    void physioReachesItsLabels_data();
    void physioReachesItsLabels();
    void overloadReachesTheChart();
    void acknowledgementWait_data();
    void acknowledgementWait();
    void moduleParametersReachTheBoardOnce();
    void deviceDarkDisablesTheDarkButton();
    void idleConnectedWindowWakesForNothing();
    // Last: it takes the board away and back.
    void unplugWhileIdleResetsAndReplugReconnects();
    void chartDrawnOnceAtATimeWhileTheBoardConnects();

private:
    std::unique_ptr<AppUnderTest> app;
};

void TstConnectedApp::initTestCase()
{
    app = std::make_unique<AppUnderTest>(QStringList{"--black-level", "7"});
    QVERIFY2(app->start(), qPrintable(app->errorString()));
}

void TstConnectedApp::cleanupTestCase()
{
    if (app)
        QCOMPARE(app->user().unexpected(), 0);
    app.reset();
}

void TstConnectedApp::handshakeOnTheWire()
{
    // Firmware 118: the record's 100 ms and its gain 1.00 held to the sensor's 2..15 go out, the gain as SGDB.
    const QStringList expected = ::handshakeOnTheWire(100, DeviceCommandSet::encodeSGDB(2000));
    QVERIFY(app->board().waitForLogSize(expected.size()));
    QCOMPARE(app->board().commandLog().mid(0, expected.size()), expected);
}

void TstConnectedApp::handshakeFillsTheForm_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("expected");

    // RALL: serial number, sensor start row and the four calibration points.
    QTest::newRow("serial label") << "LB_SN"
                                  << "text" << QVariant("SIM00042");
    QTest::newRow("serial field") << "FLASH_LESN"
                                  << "text" << QVariant("SIM00042");
    QTest::newRow("start row") << "FLASH_LESR"
                               << "text" << QVariant("16");
    QTest::newRow("pixel 1") << "SPL1"
                             << "value" << QVariant(200);
    QTest::newRow("wavelength 1") << "LEL1"
                                  << "text" << QVariant("405");
    QTest::newRow("pixel 4") << "SPL4"
                             << "value" << QVariant(950);
    QTest::newRow("wavelength 4") << "LEL4"
                                  << "text" << QVariant("611");
    // GINF.
    QTest::newRow("firmware") << "LB_FW"
                              << "text" << QVariant("118");
    QTest::newRow("camera") << "FLASH_CBCAMERA"
                            << "currentText" << QVariant("MT9M001");
    QTest::newRow("sample bits") << "FLASH_FPGALEBIT"
                                 << "text" << QVariant("16");
    QTest::newRow("apparent bits") << "FLASH_FPGALEDISPBIT"
                                   << "text" << QVariant("16");
    // Answers dispatched by the fast timer.
    QTest::newRow("variant label") << "LB_VAR"
                                   << "text" << QVariant("VIS");
    QTest::newRow("variant choice") << "FLASH_CBVARIANT"
                                    << "currentText" << QVariant("VIS");
    QTest::newRow("start") << "FLASH_SPSTARTWL"
                           << "value" << QVariant(340);
    QTest::newRow("stop") << "FLASH_SPSTOPWL"
                          << "value" << QVariant(1040);
    QTest::newRow("points") << "FLASH_SPNBPOINTS"
                            << "value" << QVariant(1400);
    QTest::newRow("black level") << "CAL_SP_BLV"
                                 << "value" << QVariant(7);
    QTest::newRow("capture allowed") << "CSBT"
                                     << "enabled" << QVariant(true);
    QTest::newRow("dark allowed") << "BGBT"
                                  << "enabled" << QVariant(true);
    QTest::newRow("reference allowed") << "REFBT"
                                       << "enabled" << QVariant(true);
}

void TstConnectedApp::handshakeFillsTheForm()
{
    QFETCH(QString, object);
    QFETCH(QString, property);
    QFETCH(QVariant, expected);

    QWidget *widget = child(app->window(), qPrintable(object));
    QVERIFY(widget);
    QCOMPARE(widget->property(qPrintable(property)), expected);
}

void TstConnectedApp::handshakeFillsTheParameterRecord()
{
    const OrlaParams &p = app->window().params;
    QCOMPARE(p.serialNumber, QStringLiteral("SIM00042"));
    QCOMPARE(p.calibrationPoints[1].pixel, 450u);
    QCOMPARE(p.calibrationPoints[1].wavelength, 487u);
    QCOMPARE(p.firmwareVersion, 118);
    QCOMPARE(p.imageWidth, 1280u);
    QCOMPARE(p.sensorLines, 1024u);
    QCOMPARE(p.fullScale, 100u * 4095u);
    QCOMPARE(p.startWavelength, 340u);
    QCOMPARE(p.stopWavelength, 1040u);
    QCOMPARE(p.pointCount, 1400u);
    QCOMPARE(p.variantName, QStringLiteral("VIS"));
    QCOMPARE(p.selectiveWavelength.isValid, 1);
    QCOMPARE(p.selectiveWavelength.cutoffs, (QList<quint32>{490, 580}));
    QCOMPARE(p.selectiveWavelength.blueWeights.size(), 3);
    QCOMPARE(p.secondOrder.isReceived, 1);
    QCOMPARE(p.deviceDark, false);
    QCOMPARE(app->window().rawImage.size(), 1280 * 1024);
    QCOMPARE(app->window().receiveQueue->currentSeparator(), QByteArray("\r\n"));
}

void TstConnectedApp::linkLabelShowsConnected()
{
    auto *status = child<QLabel>(app->window(), "LB_STATUS");
    QCOMPARE(status->text(), QStringLiteral("connected"));
    // The dark theme's green, readable on its panel.
    QVERIFY2(status->styleSheet().startsWith(QLatin1String("QLabel { color: #40d050; font: ")),
             qPrintable(status->styleSheet()));
    QVERIFY(status->styleSheet().endsWith(QLatin1String("pt 'Futura Lt BT';} ")));
}

void TstConnectedApp::physioReachesItsLabels_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("battery");
    QTest::addColumn<QString>("temperature");

    const QString degrees = QStringLiteral("\u00B0C");
    QTest::newRow("128-128") << "128-128"
                             << "100%"
                             << "25" + degrees;
    QTest::newRow("112-000") << "112-000"
                             << "LOW"
                             << "-273" + degrees;
}

void TstConnectedApp::physioReachesItsLabels()
{
    QFETCH(QString, answer);
    QFETCH(QString, battery);
    QFETCH(QString, temperature);

    MainWindow &window = app->window();
    QVERIFY(app->board().set(QStringLiteral("physio"), answer));
    child<QLabel>(window, "LB_BATT")->clear();
    child<QLabel>(window, "LB_CORETEMP")->clear();

    // Reachable through the meta-object only.
    QVERIFY(QMetaObject::invokeMethod(&window, "updatePhysio"));
    QVERIFY(AppUnderTest::waitFor([&] { return labelText(window, "LB_BATT") == battery; }, TestWaits::endToEndMs));
    QCOMPARE(labelText(window, "LB_CORETEMP"), temperature);
}

void TstConnectedApp::overloadReachesTheChart()
{
    MainWindow &window = app->window();
    QVERIFY(!overloadShown(window));

    QVERIFY(app->board().sendLine(QStringLiteral("OVERLOAD 1")));
    QVERIFY(AppUnderTest::waitFor([&] { return overloadShown(window); }, TestWaits::endToEndMs));

    // Anything but 0 or 1 after the blank changes nothing; the following 0 hides it.
    QVERIFY(app->board().sendLine(QStringLiteral("OVERLOAD x")));
    QVERIFY(app->board().sendLine(QStringLiteral("GBLV 7")));
    QVERIFY(AppUnderTest::waitFor([&] { return window.receiveQueue->isEmpty(); }, TestWaits::endToEndMs));
    QTest::qWait(100);
    QVERIFY(overloadShown(window));

    QVERIFY(app->board().sendLine(QStringLiteral("OVERLOAD 0")));
    QVERIFY(AppUnderTest::waitFor([&] { return !overloadShown(window); }, TestWaits::endToEndMs));
}

void TstConnectedApp::acknowledgementWait_data()
{
    QTest::addColumn<QString>("boardSends");
    QTest::addColumn<bool>("acknowledged");

    // Sent 100 ms into the wait.
    QTest::newRow("OK") << "OK" << true;
    QTest::newRow("KO counts too") << "KO" << true;
    QTest::newRow("sample-like pieces only") << "1234" << false;
}

void TstConnectedApp::acknowledgementWait()
{
    QFETCH(QString, boardSends);
    QFETCH(bool, acknowledged);

    MainWindow &window = app->window();
    SimulatedBoard &board = app->board();
    // A fast tick comes while the bytes wait on the line; it must leave them
    // to the wait.
    QTimer::singleShot(100, [&window, &board, boardSends] {
        board.sendLine(boardSends);
        QThread::msleep(50);
        window.onTimerEvent_fast();
    });
    QElapsedTimer clock;
    clock.start();

    QCOMPARE(window.wait_for_ACK(), acknowledged);
    if (!acknowledged)
        QVERIFY(clock.elapsed() >= ConnectionRules::acknowledgeTimeoutMs);
    QVERIFY(!window.answersSuspended);
}

void TstConnectedApp::moduleParametersReachTheBoardOnce()
{
    MainWindow &window = app->window();
    OrlaParams changed = window.params;
    changed.integrationTime = 250;
    const QString exposureCommand = SimulatedBoard::logLine(DeviceCommandSet::encodeSINT(250));
    const int sentBefore = app->board().commandLog().count(exposureCommand);
    int broadcasts = 0;
    QObject counter;
    connect(&window, &MainWindow::devParamsChanged, &counter, [&broadcasts] { ++broadcasts; });

    // A module's change; the main window's own broadcast must not come back in.
    emit window.modBeerLambert->devParamsChanged(changed);

    QCOMPARE(broadcasts, 1);
    QCOMPARE(child<QLineEdit>(window, "ETEB")->text(), QStringLiteral("250"));
    QCOMPARE(window.params.integrationTime, 250.0f);
    QVERIFY(app->board().waitForCommand(exposureCommand));
    QTest::qWait(200);
    QCOMPARE(app->board().commandLog().count(exposureCommand), sentBefore + 1);
}

void TstConnectedApp::deviceDarkDisablesTheDarkButton()
{
    MainWindow &window = app->window();
    OrlaParams changed = window.params;

    changed.deviceDark = true;
    emit window.modBeerLambert->devParamsChanged(changed);
    QVERIFY(!child(window, "BGBT")->isEnabled());
    QVERIFY(!window.session->darkReference().hasValidDark());

    changed.deviceDark = false;
    emit window.modBeerLambert->devParamsChanged(changed);
    QVERIFY(child(window, "BGBT")->isEnabled());
}

// Connected and idle, the window is woken by nothing: no tick, no port
// supervision (and so no link-status redraw), no laser-adapter scan, while
// the labels keep showing the connection.
void TstConnectedApp::idleConnectedWindowWakesForNothing()
{
    MainWindow &window = app->window();
    QVERIFY(app->waitConnected());
    auto *laser = window.laserPanel->findChild<Rs232Laser *>();
    QVERIFY(laser);
    int laserScans = 0;
    laser->setPortLister([&laserScans] {
        ++laserScans;
        return Rs232Laser::systemPorts();
    });
    // What the handshake left to do ends by itself.
    QVERIFY(AppUnderTest::waitFor(
        [&] { return !window.session->fastTimer().isActive() && !window.session->slowTimer().isActive(); },
        TestWaits::endToEndMs));

    QSignalSpy ticks(&window.session->fastTimer(), &QTimer::timeout);
    QSignalSpy supervisions(window.session, &DeviceSession::supervised);
    QTest::qWait(2000);
    QCOMPARE(ticks.count(), 0);
    QCOMPARE(supervisions.count(), 0);
    QCOMPARE(laserScans, 0);
    QCOMPARE(labelText(window, "LB_STATUS"), QStringLiteral("connected"));

    // The summary still follows the form at once.
    auto *cyclic = child<Switch>(window, "CCCB");
    cyclic->setChecked(true);
    QCOMPARE(labelText(window, "LB_CYCLES"), child<QLineEdit>(window, "NCEB")->text());
    cyclic->setChecked(false);
    QCOMPARE(labelText(window, "LB_CYCLES"), QStringLiteral("disabled"));
    laser->setPortLister(&Rs232Laser::systemPorts);
}

void TstConnectedApp::unplugWhileIdleResetsAndReplugReconnects()
{
    MainWindow &window = app->window();
    SimulatedBoard &board = app->board();
    const int rallBefore = board.commandLog().count(QStringLiteral("RALL"));

    QVERIFY(board.unplug());
    QVERIFY(AppUnderTest::waitFor([&] { return window.deviceState == 0; }, TestWaits::endToEndMs));
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("disconnected from board"));
    QVERIFY(!window.captureAllowed);
    QCOMPARE(labelText(window, "LB_STATUS"), QStringLiteral("disconnected"));
    QVERIFY(child<QLabel>(window, "LB_STATUS")->styleSheet().startsWith(QLatin1String("QLabel { color: #ff6060; ")));
    // The slow tick writes the mode, source, gain and exposure labels again at once.
    for (const char *label : {"LB_SN", "LB_VAR", "LB_FW", "LB_CORETEMP", "LB_CYCLES", "LB_REST"})
        QCOMPARE(labelText(window, label), QStringLiteral("disabled"));
    QVERIFY(!child(window, "CSBT")->isEnabled());
    QVERIFY(!child(window, "PREHEATBT")->isEnabled());
    QCOMPARE(window.params.moduleType, 0);

    // Nothing reconnects while the port is away.
    QTest::qWait(500);
    QCOMPARE(window.deviceState, 0);

    // The label as each supervision tick leaves it, also inside the
    // handshake's own waits: never "connected" while the buttons are grey.
    QStringList labelsWhileGrey;
    const QMetaObject::Connection watch = connect(window.session, &DeviceSession::supervised, this, [&] {
        if (window.deviceState != 0 && !child(window, "CSBT")->isEnabled())
            labelsWhileGrey << labelText(window, "LB_STATUS");
    });
    QVERIFY(!board.replug().isEmpty());
    QVERIFY(AppUnderTest::waitFor([&] { return window.deviceState == 2; }, TestWaits::endToEndMs));
    QCOMPARE(labelText(window, "LB_STATUS"), QStringLiteral("connecting"));
    QVERIFY(child<QLabel>(window, "LB_STATUS")->styleSheet().startsWith(QLatin1String("QLabel { color: orange; ")));
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("connecting to board"));
    QVERIFY2(app->waitConnected(), qPrintable(app->errorString()));
    disconnect(watch);
    QVERIFY(!labelsWhileGrey.isEmpty());
    QVERIFY2(!labelsWhileGrey.contains(QStringLiteral("connected")), qPrintable(labelsWhileGrey.join(' ')));
    QVERIFY(child(window, "CSBT")->isEnabled());
    QCOMPARE(board.commandLog().count(QStringLiteral("RALL")), rallBefore + 1);
    QCOMPARE(labelText(window, "LB_SN"), QStringLiteral("SIM00042"));
    QCOMPARE(labelText(window, "LB_STATUS"), QStringLiteral("connected"));
    // Connected: the status bar no longer says it is connecting.
    QVERIFY2(window.statusBar()->currentMessage() != QStringLiteral("connecting to board"),
             qPrintable(window.statusBar()->currentMessage()));
}

// ---- Boards that answer differently: one application each -----------------

class TstBoardVariants : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boardWithoutGadvNeverAllowsCaptures();
    void oldFirmwareBoardConnects();
    void boardWithoutRallIsAcceptedWithoutParameters();
    void silentIdentityRetriesTheHandshake();
    void abortDuringHandshakeKeepsOneHandshakeRunning();
    void readDeviceDuringAReconnectionWaitsForItsHandshake();
    void keptUserSettingsAreSent();
    void connectionIsQuietAndSetsUpOnce_data();
    void connectionIsQuietAndSetsUpOnce();
    void advancedParametersFollowTheBoard_data();
    void advancedParametersFollowTheBoard();
    void laserQuestionBelongsToItsConnection_data();
    void laserQuestionBelongsToItsConnection();
    void connectionQuestionWaitsForTheOpenDialog_data();
    void connectionQuestionWaitsForTheOpenDialog();
    void windowWithoutABoardWakesOnlyWhenItComes();
};

void TstBoardVariants::boardWithoutGadvNeverAllowsCaptures()
{
    AppUnderTest app({"--mute", "GADV"});
    QVERIFY2(app.launch(), qPrintable(app.errorString()));
    QVERIFY(app.board().waitForCommand(QStringLiteral("SCM0"), AppUnderTest::connectTimeoutMs));
    QVERIFY(AppUnderTest::waitFor([&] { return !app.window().answersSuspended; }, TestWaits::endToEndMs));

    QVERIFY(!app.window().captureAllowed);
    QVERIFY(!child(app.window(), "CSBT")->isEnabled());
    // The other parameters still arrived.
    QVERIFY(AppUnderTest::waitFor([&] { return app.window().params.selectiveWavelength.isValid == 1; },
                                  TestWaits::endToEndMs));
    // Without the GADV answer the connection is not complete: the handshake
    // runs again after the GADV time-out, and captures stay refused.
    QVERIFY(AppUnderTest::waitFor([&] { return app.board().commandLog().count(QStringLiteral("RALL")) == 2; },
                                  ConnectionRules::gadvTimeoutMs + ConnectionRules::handshakeRetryMs + 3000));
    QVERIFY(!app.window().captureAllowed);
}

void TstBoardVariants::oldFirmwareBoardConnects()
{
    AppUnderTest app({"--profile", "old-firmware"});
    app.user().then(ModalResponder::accept()); // the firmware warning
    QVERIFY2(app.start(), qPrintable(app.errorString()));

    QCOMPARE(app.user().seen().size(), 1);
    const ModalResponder::Seen warning = app.user().seen().first();
    QCOMPARE(warning.className, QStringLiteral("QMessageBox"));
    QCOMPARE(warning.title, QStringLiteral("Veltranova"));
    QCOMPARE(warning.text, QStringLiteral("The device has a firmware version that is too old \nfor this version of "
                                          "Veltranova. Please update to V118 or later"));
    QCOMPARE(app.user().unexpected(), 0);

    // Answers ended by a single LF were still cut and dispatched, then CR LF came back.
    MainWindow &window = app.window();
    QCOMPARE(labelText(window, "LB_FW"), QStringLiteral("50"));
    QCOMPARE(window.params.pointCount, 1400u);
    QCOMPARE(window.params.selectiveWavelength.cutoffs, (QList<quint32>{490, 580}));
    QCOMPARE(window.params.secondOrder.isReceived, 1);
    QCOMPARE(window.receiveQueue->currentSeparator(), QByteArray("\r\n"));
    const QStringList expected = ::handshakeOnTheWire(100, DeviceCommandSet::encodeSGDB(2000));
    QCOMPARE(app.board().commandLog().mid(0, expected.size()), expected);
}

void TstBoardVariants::boardWithoutRallIsAcceptedWithoutParameters()
{
    AppUnderTest app({"--rall-style", "bat"});
    QVERIFY2(app.launch(), qPrintable(app.errorString()));
    QVERIFY(AppUnderTest::waitFor([&] { return app.window().deviceState == 1; }, AppUnderTest::connectTimeoutMs));

    QVERIFY(!app.window().captureAllowed);
    QCOMPARE(app.board().commandLog(), QStringList{"RALL"});
    QVERIFY(AppUnderTest::waitFor([&] { return labelText(app.window(), "LB_STATUS") == "connected"; },
                                  TestWaits::endToEndMs));
}

void TstBoardVariants::silentIdentityRetriesTheHandshake()
{
    AppUnderTest app({"--mute", "GINF"});
    QVERIFY2(app.launch(), qPrintable(app.errorString()));
    // 3 s to the first run, the dump, 2 s without an identity, 500 ms to the next.
    QVERIFY(app.board().waitForLogSize(3, AppUnderTest::connectTimeoutMs));

    QCOMPARE(app.board().commandLog().mid(0, 3), (QStringList{"RALL", "GINF", "RALL"}));
    QCOMPARE(app.window().deviceState, 2);
    QVERIFY(!app.window().captureAllowed);
}

// Read Device clicked while a reconnection's handshake waits for the answers
// to GBLV .. GADE, on a board that subtracts its own dark (GADE 1): the read
// goes after the handshake, which keeps every answer it asked for, so DARK
// stays greyed; the read gets the board's own polynomial.
void TstBoardVariants::readDeviceDuringAReconnectionWaitsForItsHandshake()
{
    AppUnderTest app({"--device-dark", "1"});
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    QVERIFY(AppUnderTest::waitFor([&] { return !child(window, "BGBT")->isEnabled(); }, TestWaits::endToEndMs));
    const int before = int(app.board().commandLog().size());
    QSignalSpy polynomials(&window, &MainWindow::newPolycalData);
    bool clickedWhileConnecting = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, &window, [&] {
        if (polynomials.count() > 0 || clickedWhileConnecting ||
            !app.board().commandLog().mid(before).contains(QStringLiteral("GADE")))
            return;
        clickedWhileConnecting = window.session->connecting() && child(window, "WCALRD")->isEnabled();
        window.on_WCALRD_pressed();
    });
    watch.start(5);
    QVERIFY(!app.board().replug().isEmpty());
    QVERIFY(AppUnderTest::waitFor([&] { return polynomials.count() == 1 && app.isConnected(); },
                                  AppUnderTest::connectTimeoutMs));
    watch.stop();
    QVERIFY(clickedWhileConnecting);
    const QStringList wire = app.board().commandLog().mid(before);
    QVERIFY2(wire.indexOf(QStringLiteral("GPCC")) >
                 wire.indexOf(SimulatedBoard::logLine(DeviceCommandSet::encodeSCM(0))),
             qPrintable(wire.join(' ')));
    QVERIFY(window.params.deviceDark);
    QVERIFY(!child(window, "BGBT")->isEnabled());
    QCOMPARE(polynomials.first().at(1).value<QVector<float>>(), (QVector<float>{100, 1200}));
}

void TstBoardVariants::abortDuringHandshakeKeepsOneHandshakeRunning()
{
    AppUnderTest app({"--mute", "GINF"});
    QVERIFY2(app.launch(), qPrintable(app.errorString()));
    QVERIFY(app.board().waitForLogSize(2, AppUnderTest::connectTimeoutMs));
    // ABORT while the first run waits for the identity: the next slow tick
    // schedules a new run, which comes due while the retry waits again.
    app.window().on_ABBT_pressed();

    QList<qint64> rallTimes;
    QElapsedTimer clock;
    clock.start();
    int seen = 0;
    AppUnderTest::waitFor(
        [&] {
            const QStringList log = app.board().commandLog();
            for (; seen < log.size(); ++seen) {
                if (log[seen] == QLatin1String("RALL"))
                    rallTimes << clock.elapsed();
            }
            return false;
        },
        7000); // a window to watch, not a wait for a condition

    // Each run waits 2 s for the identity before the next may start.
    QVERIFY2(rallTimes.size() >= 2, qPrintable(QString::number(rallTimes.size())));
    for (int i = 1; i < rallTimes.size(); ++i)
        QVERIFY2(rallTimes[i] - rallTimes[i - 1] >= 1500,
                 qPrintable(QStringLiteral("RALL %1 ms after the previous one").arg(rallTimes[i] - rallTimes[i - 1])));
}

void TstBoardVariants::keptUserSettingsAreSent()
{
    AppUnderTest app;
    QVERIFY2(app.launch(), qPrintable(app.errorString()));
    // Within the 3 s before the handshake.
    MainWindow &window = app.window();
    child<Switch>(window, "RMS_CB")->setChecked(true);
    child<QLineEdit>(window, "ETEB")->setText(QStringLiteral("250"));
    child<QLineEdit>(window, "GGEB")->setText(QStringLiteral("3.5"));
    QVERIFY2(app.waitConnected(), qPrintable(app.errorString()));

    QCOMPARE(app.board().commandLog().mid(0, 4),
             (QStringList{"RALL", "GINF", SimulatedBoard::logLine(DeviceCommandSet::encodeSINT(250)),
                          SimulatedBoard::logLine(DeviceCommandSet::encodeSGDB(3500))}));
}

void TstBoardVariants::connectionIsQuietAndSetsUpOnce_data()
{
    QTest::addColumn<int>("userMode");

    // The administrator sees the pixel-mode and intensity-correction switches.
    QTest::newRow("user") << 0;
    QTest::newRow("administrator") << 1;
}

// A whole connection: no popup, and each set-up command reaches the board
// once, whatever the switches' visibility.
void TstBoardVariants::connectionIsQuietAndSetsUpOnce()
{
    QFETCH(int, userMode);
    // The board's own exposure and gain: no kept user settings of an earlier test.
    QSettings().remove(QStringLiteral("MainWindow"));
    QSettings().setValue(QStringLiteral("MainWindow/usermode"), userMode);
    const auto forgetMode = qScopeGuard([] { QSettings().remove(QStringLiteral("MainWindow/usermode")); });

    AppUnderTest app;
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    QCOMPARE(app.window().userMode, userMode);
    const QStringList expected = ::handshakeOnTheWire(100, DeviceCommandSet::encodeSGDB(2000));
    // The set-up ends before the connection completes, and the board logs in
    // the order it receives: once a command sent now is logged, so is any
    // duplicate of the set-up.
    const auto tests = [&app] { return app.board().commandLog().count(QStringLiteral("TEST")); };
    const int testsBefore = tests();
    ComPort::writeAll(DeviceCommandSet::encodeTEST());
    QVERIFY(AppUnderTest::waitFor([&] { return tests() > testsBefore; }, 20000));

    const QStringList log = app.board().commandLog();
    QVERIFY2(log.mid(0, expected.size()) == expected, qPrintable(log.join(' ')));
    for (const QString &command : expected)
        QVERIFY2(log.count(command) == 1, qPrintable(command + QStringLiteral(" in ") + log.join(' ')));
    // The connection's own notice is the last message: no switch spoke after it.
    QCOMPARE(popupText(app.window()), QStringLiteral("connecting..."));
    QCOMPARE(app.user().unexpected(), 0);
}

void TstBoardVariants::advancedParametersFollowTheBoard_data()
{
    QTest::addColumn<QStringList>("boardOptions");
    QTest::addColumn<QString>("staleChoice");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<int>("moduleType");
    QTest::addColumn<double>("laserWavelength");
    QTest::addColumn<bool>("ramanShift");

    // The factory choice must not keep a variant of an earlier board.
    QTest::newRow("visible model over a stale choice") << QStringList() << "NIR"
                                                       << "VIS" << 0 << 0.0 << false;
    QTest::newRow("Raman, revision 2, module 2 becomes 1")
        << QStringList{"--spectro-type", "3", "--gadv-revision", "2", "--laser-wl", "785", "--module-type", "2"}
        << "VIS"
        << "RAMAN" << 1 << 785.0 << true;
}

void TstBoardVariants::advancedParametersFollowTheBoard()
{
    QFETCH(QStringList, boardOptions);
    QFETCH(QString, staleChoice);
    QFETCH(QString, variant);
    QFETCH(int, moduleType);
    QFETCH(double, laserWavelength);
    QFETCH(bool, ramanShift);

    AppUnderTest app(boardOptions);
    QVERIFY2(app.launch(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    child<QComboBox>(window, "FLASH_CBVARIANT")->setCurrentText(staleChoice);
    QVERIFY2(app.waitConnected(), qPrintable(app.errorString()));

    QCOMPARE(labelText(window, "LB_VAR"), variant);
    QCOMPARE(child<QComboBox>(window, "FLASH_CBVARIANT")->currentText(), variant);
    QCOMPARE(window.params.variantName, variant);
    QCOMPARE(window.params.moduleType, moduleType);
    QCOMPARE(double(window.params.laserWavelength), laserWavelength);
    QCOMPARE(double(child<OrlaChart>(window, "GV")->getLaserWavelength()), laserWavelength);
    QCOMPARE(child<QAbstractButton>(window, "XRCB")->isChecked(), ramanShift);
    // A Raman spectrometer puts the laser interlock in the way.
    QCOMPARE(window.interlock->isLocked(), ramanShift);
}

void TstBoardVariants::laserQuestionBelongsToItsConnection_data()
{
    QTest::addColumn<bool>("replug");
    QTest::newRow("board gone") << false;
    QTest::newRow("board plugged back") << true;
}

// A laser module without its wavelength asks for it at each connection. The
// board is lost while the question is open, and the question answered then:
// the answer about the lost board goes nowhere, and the window follows the
// board as at any other connection (one set of module reads per connection,
// no capture button enabled without a board).
void TstBoardVariants::laserQuestionBelongsToItsConnection()
{
    QFETCH(bool, replug);
    AppUnderTest app({"--profile", "laser-module"});
    const auto answer = [](QWidget *question, double nm) {
        auto *input = qobject_cast<QInputDialog *>(question);
        QVERIFY(input);
        input->setDoubleValue(nm);
        input->accept();
    };
    QPointer<QWidget> first;
    bool asked = false;
    // The first question stays open while the board goes.
    app.user().then([&](QWidget *question) {
        first = question;
        asked = true;
        QVERIFY(replug ? !app.board().replug().isEmpty() : app.board().unplug());
    });
    if (replug) {
        app.user().then([&](QWidget *question) {
            if (first)
                answer(first, 532);
            answer(question, 785);
        });
    }
    QVERIFY2(app.launch(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    // Once the loss is seen, the user answers the first question if it is
    // still there; module reads asked for from then on count.
    bool lossSeen = false;
    int readsAfterLoss = 0;
    for (auto seen : {&DeviceSession::connectionReset, &DeviceSession::connectionStarting})
        connect(window.session, seen, this, [&] { lossSeen = lossSeen || asked; });
    connect(&window, &MainWindow::requestModuleDescriptor, this, [&] { readsAfterLoss += lossSeen ? 1 : 0; });
    QTimer lateAnswer;
    connect(&lateAnswer, &QTimer::timeout, this, [&] {
        if (lossSeen && first && first->isVisible())
            answer(first, 532);
    });
    lateAnswer.start(10);

    if (replug) {
        QVERIFY(AppUnderTest::waitFor(
            [&] { return app.user().pending() == 0 && app.isConnected() && !QApplication::activeModalWidget(); },
            AppUnderTest::connectTimeoutMs * 2));
        QCOMPARE(window.params.laserWavelength, 785.0f);
        QCOMPARE(readsAfterLoss, 1);
        QVERIFY(child(window, "CSBT")->isEnabled());
    } else {
        QVERIFY2(AppUnderTest::waitFor([&] { return asked && lossSeen; }, AppUnderTest::connectTimeoutMs),
                 qPrintable(QStringLiteral("asked %1, loss seen %2, state %3").arg(asked).arg(lossSeen).arg(window.deviceState)));
        QVERIFY(AppUnderTest::waitFor([&] { return !first || !first->isVisible(); }, TestWaits::endToEndMs));
        QCoreApplication::processEvents();
        QVERIFY(!app.isConnected());
        QCOMPARE(window.params.laserWavelength, 0.0f);
        QCOMPARE(readsAfterLoss, 0);
        for (const char *button : {"CSBT", "BGBT", "REFBT", "PREHEATBT"})
            QVERIFY2(!child(window, button)->isEnabled(), button);
    }
    QCOMPARE(app.user().unexpected(), 0);
}

void TstBoardVariants::connectionQuestionWaitsForTheOpenDialog_data()
{
    QTest::addColumn<bool>("unplugAgain");
    QTest::newRow("board still there") << false;
    QTest::newRow("board gone before the dialog closes") << true;
}

// A laser module without its wavelength asks for it at each connection. The
// board is plugged back while the user reads a message of the program: the
// new connection's question waits until that message is closed, and is not
// asked at all when its board is gone by then.
void TstBoardVariants::connectionQuestionWaitsForTheOpenDialog()
{
    QFETCH(bool, unplugAgain);
    AppUnderTest app({"--profile", "laser-module"});
    const auto answer = [](double nm) {
        return [nm](QWidget *question) {
            auto *input = qobject_cast<QInputDialog *>(question);
            QVERIFY(input);
            input->setDoubleValue(nm);
            input->accept();
        };
    };
    QPointer<QWidget> message;
    app.user().then(answer(785)).then([&](QWidget *box) { message = box; }).then(answer(532));
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    QVERIFY(AppUnderTest::waitFor([&] { return app.user().pending() == 2 && !QApplication::activeModalWidget(); },
                                  TestWaits::endToEndMs));
    QCOMPARE(window.params.laserWavelength, 785.0f);

    // A Save the program refuses: its message stays open.
    auto *exposureEdit = child<QLineEdit>(window, "ETEB");
    const QString exposure = exposureEdit->text();
    exposureEdit->setText(QStringLiteral("fast"));
    window.on_SPBT_pressed();
    QVERIFY(AppUnderTest::waitFor([&] { return !message.isNull(); }, TestWaits::endToEndMs));
    exposureEdit->setText(exposure);
    QSignalSpy moduleReads(&window, &MainWindow::requestModuleDescriptor);
    QVERIFY2(app.replugAndReconnect(), qPrintable(app.errorString()));
    // The question is raised with the module's reads, and would open from the next event loop round.
    QVERIFY(AppUnderTest::waitFor([&] { return moduleReads.count() > 0; }, TestWaits::endToEndMs));
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeModalWidget(), message.data());
    QCOMPARE(app.user().seen().size(), 2);

    if (unplugAgain) {
        QVERIFY(app.board().unplug());
        QVERIFY(AppUnderTest::waitFor([&] { return window.deviceState == 0; }, TestWaits::endToEndMs));
    }
    ModalResponder::accept()(message);
    auto *questions = window.findChild<DialogQueue *>();
    QVERIFY(questions);
    QVERIFY(AppUnderTest::waitFor([&] { return questions->waiting() == 0; }, TestWaits::endToEndMs));
    if (unplugAgain) {
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(app.user().seen().size(), 2);
        QCOMPARE(app.user().pending(), 1);
    } else {
        QVERIFY(AppUnderTest::waitFor([&] { return app.user().pending() == 0 && !QApplication::activeModalWidget(); },
                                      TestWaits::endToEndMs));
        QCOMPARE(app.user().seen().size(), 3);
        QCOMPARE(app.user().seen().last().className, QStringLiteral("QInputDialog"));
        QCOMPARE(window.params.laserWavelength, 532.0f);
    }
    QCOMPARE(app.user().unexpected(), 0);
}

// Started before its board, the window is woken by nothing (no tick, no port
// supervision) until the board's port appears where VELTRANOVA_PORT names
// it; then it connects.
void TstBoardVariants::windowWithoutABoardWakesOnlyWhenItComes()
{
    AppUnderTest app;
    QVERIFY2(app.launchUnplugged(), qPrintable(app.errorString()));
    MainWindow &window = app.window();
    QVERIFY(!QFileInfo::exists(app.board().portPath()));
    // The first supervision finds no port.
    QVERIFY(AppUnderTest::waitFor(
        [&] { return !window.session->fastTimer().isActive() && !window.session->slowTimer().isActive(); },
        TestWaits::endToEndMs));
    QCOMPARE(labelText(window, "LB_STATUS"), QStringLiteral("disconnected"));

    QSignalSpy ticks(&window.session->fastTimer(), &QTimer::timeout);
    QSignalSpy supervisions(window.session, &DeviceSession::supervised);
    QTest::qWait(2000);
    QCOMPARE(ticks.count(), 0);
    QCOMPARE(supervisions.count(), 0);

    QVERIFY(!app.board().replug().isEmpty());
    QVERIFY2(app.waitConnected(), qPrintable(app.errorString()));
    QVERIFY(AppUnderTest::waitFor([&] { return labelText(window, "LB_STATUS") == "connected"; },
                                  TestWaits::endToEndMs));
    QCOMPARE(app.user().unexpected(), 0);
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    int status = 0;
    {
        TstConnectedApp connected;
        status |= QTest::qExec(&connected, argc, argv);
    }
    {
        TstBoardVariants variants;
        status |= QTest::qExec(&variants, argc, argv);
    }
    return status;
}

// The handshake's answers each show at once, and the board's parameters
// change the chart's laser line, units and ranges: drawn once for all of
// them. Replots without the event loop turning between them count as one
// go (each held the window the whole time).
void TstConnectedApp::chartDrawnOnceAtATimeWhileTheBoardConnects()
{
    MainWindow &window = app->window();
    OrlaChart *chart = child<OrlaChart>(window, "GV");
    int inThisGo = 0;
    int mostInOneGo = 0;
    const QMetaObject::Connection counting = connect(chart, &QCustomPlot::afterReplot, this, [&] {
        if (inThisGo++ == 0)
            QMetaObject::invokeMethod(this, [&inThisGo] { inThisGo = 0; }, Qt::QueuedConnection);
        mostInOneGo = std::max(mostInOneGo, inThisGo);
    });
    const auto stopCounting = qScopeGuard([&] { disconnect(counting); });

    QVERIFY(app->board().unplug());
    QVERIFY(AppUnderTest::waitFor([&] { return window.deviceState == 0; }, TestWaits::endToEndMs));
    QVERIFY2(app->replugAndReconnect(), qPrintable(app->errorString()));
    QCOMPARE(child<QLabel>(window, "LB_SN")->text(), QStringLiteral("SIM00042"));
    // Drawn when the event loop turns after the answers.
    QTRY_VERIFY_WITH_TIMEOUT(mostInOneGo > 0, TestWaits::endToEndMs);
    QCOMPARE(mostInOneGo, 1);
}

#include "tst_e2e_connection.moc"
