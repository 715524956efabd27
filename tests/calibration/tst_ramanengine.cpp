/*
 * Unit tests for RamanCalibrationEngine that drive it by hand, calling onDevParamsChanged, start,
 * onNewCapture and stop, and record each signal it emits in order. A run should request the
 * measurement settings, source 0 and a capture, then judge the capture. On success it stores and
 * saves a new laser wavelength, tells the user in a message box, and restores the user's exposure
 * and gain. ModalResponder answers the boxes and records what they said.
 */
#include "RamanCalibrationEngine.h"

#include "ModalResponder.h"
#include "RecalibrationFixtures.h"

#include <QSignalSpy>
#include <QStringList>
#include <QWidget>
#include <QtTest>

namespace
{
// The engine's requests, in the order they went out.
class Requests
{
public:
    // Each signal appends a short name, so a whole run can be compared as one list; only
    // devParamsChanged also keeps its payload.
    explicit Requests(RamanCalibrationEngine &engine)
    {
        QObject::connect(&engine, &RamanCalibrationEngine::devParamsChanged, [this](const OrlaParams &p) {
            names << QStringLiteral("params");
            last = p;
        });
        QObject::connect(&engine, &RamanCalibrationEngine::requestSetSourceId,
                         [this](int id) { names << QStringLiteral("source %1").arg(id); });
        QObject::connect(&engine, &RamanCalibrationEngine::requestCapture,
                         [this] { names << QStringLiteral("capture"); });
        QObject::connect(&engine, &RamanCalibrationEngine::requestSaveAdvancedParams,
                         [this] { names << QStringLiteral("save"); });
        QObject::connect(&engine, &RamanCalibrationEngine::runStarted, [this] { names << QStringLiteral("started"); });
        QObject::connect(&engine, &RamanCalibrationEngine::runEnded, [this] { names << QStringLiteral("ended"); });
    }
    QStringList names;
    // Holds the most recently emitted parameters, so after a run it shows what the engine sent
    // last.
    OrlaParams last;
};

// The user's settings: not the measurement's 500 ms and gain 6.
constexpr float userExposureMs = 120.0f;
constexpr float userGain = 3.0f;

// Device parameters carrying the user's settings, so a test can tell them apart from the
// measurement settings and check they return.
OrlaParams laserAt(float nm)
{
    OrlaParams p;
    p.laserWavelength = nm;
    p.integrationTime = userExposureMs;
    p.gain = userGain;
    return p;
}

// Expected requests from start, in this order: the measurement settings go out before the capture
// is asked for.
const QStringList measurementRequests{QStringLiteral("started"), QStringLiteral("params"), QStringLiteral("source 0"),
                                      QStringLiteral("capture")};
// The user's exposure and gain asked back, then the end announced.
const QStringList restoreRequests{QStringLiteral("params"), QStringLiteral("ended")};
// The failure box names the step that failed.
QString failed(const char *reason)
{
    // Prefix shared by every failure box, so table rows give only the reason.
    return QStringLiteral("Raman recalibration couldn't complete: %1.").arg(QLatin1String(reason));
}
} // namespace

// The engine's run: what it asks of the main window, what it stores and
// what the user is told.
class TstRamanEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startAsksForSettingsSourceAndCapture();
    // Qt Test runs captureDecides once for each row added here.
    void captureDecides_data();
    void captureDecides();
    void captureWhileIdleIsIgnored();
    void stopEndsTheRunAndAllowsANewOne();
};

void TstRamanEngine::startAsksForSettingsSourceAndCapture()
{
    RamanCalibrationEngine engine;
    Requests requests(engine);
    // Device parameters arriving while idle are stored but cause no requests.
    engine.onDevParamsChanged(laserAt(785.0f));
    QVERIFY(requests.names.isEmpty());

    engine.start();
    QCOMPARE(requests.names, measurementRequests);
    // The measurement settings replace the user's, while the laser wavelength received earlier is
    // kept.
    QCOMPARE(requests.last.integrationTime, 500.0f);
    QCOMPARE(requests.last.gain, 6.0f);
    QCOMPARE(requests.last.laserWavelength, 785.0f);

    // Pressing again while the capture is awaited asks for nothing more.
    engine.start();
    // Device parameters echoed during a run do not trigger any further requests either.
    engine.onDevParamsChanged(laserAt(785.0f));
    QCOMPARE(requests.names, measurementRequests);
}

void TstRamanEngine::captureDecides_data()
{
    QTest::addColumn<float>("laser");
    QTest::addColumn<QVector<double>>("lines");
    QTest::addColumn<QString>("message");
    QTest::addColumn<float>("storedLaser");

    // Arithmetically, 797 nm lies about 192 cm-1 from a 785 nm laser, near the 191 cm-1 reference,
    // so the run succeeds and the wavelength moves slightly.
    QTest::newRow("line near the reference shift")
        << 785.0f << QVector<double>{790.0, 797.0}
        << QStringLiteral("Raman recalibration successful.\nLaser Wavelength: 785.049nm") << 785.0494f;
    QTest::newRow("no laser wavelength") << 0.0f << QVector<double>{790.0, 797.0}
                                         << failed("the device has no laser wavelength") << 0.0f;
    QTest::newRow("no line") << 785.0f << QVector<double>{} << failed("the capture is flat: it shows no line")
                             << 785.0f;
    // 790 nm lies only about 81 cm-1 from 785 nm, below the 100 cm-1 floor, so no usable peak
    // remains.
    QTest::newRow("only below the floor") << 785.0f << QVector<double>{790.0}
                                          << failed("no peak was found at a Raman shift of 100 cm-1 or more") << 785.0f;
    // 611 cm-1 from a laser at 760 nm: the line would put the laser at 785.05 nm.
    QTest::newRow("change beyond the limit")
        << 760.0f << QVector<double>{797.0}
        << failed("refused: the peak nearest 191 cm-1 would move the laser wavelength by 25.05 nm, the limit is 20 nm")
        << 760.0f;
}

void TstRamanEngine::captureDecides()
{
    QFETCH(float, laser);
    QFETCH(QVector<double>, lines);
    QFETCH(QString, message);
    QFETCH(float, storedLaser);

    QWidget window;
    // The window owns the engine through Qt parenting and deletes it at scope end.
    auto *engine = new RamanCalibrationEngine(&window);
    Requests requests(*engine);
    engine->onDevParamsChanged(laserAt(laser));
    engine->start();

    ModalResponder user;
    user.then(ModalResponder::accept());
    engine->onNewCapture(captureWithLines(lines, 780.0, 810.0, 0.1, 0.3));
    // QTRY_COMPARE polls the event loop, so this still passes if the box appears after
    // onNewCapture returns.
    QTRY_COMPARE(user.seen().size(), 1);
    QCOMPARE(user.seen().first().text, message);
    QCOMPARE(user.seen().first().title, QStringLiteral("Veltranova"));
    // The run is already over by the time the user has answered the box.
    QVERIFY(!engine->running);

    // The table gives no flag, so the success case is recognised by its message prefix.
    const bool success = message.startsWith(QLatin1String("Raman recalibration successful."));
    // The new wavelength is adopted before the save sends it; the user's
    // settings come back either way.
    const QStringList expected =
        success ? measurementRequests + QStringList{QStringLiteral("params"), QStringLiteral("save")} + restoreRequests
                : measurementRequests + restoreRequests;
    QCOMPARE(requests.names, expected);
    // The last parameters sent carry the user's exposure and gain, which shows the restore came
    // after any wavelength update.
    QCOMPARE(requests.last.integrationTime, userExposureMs);
    QCOMPARE(requests.last.gain, userGain);
    // A tolerance absorbs float rounding of the computed wavelength; on failure it prints the
    // value to five decimals.
    QVERIFY2(std::abs(requests.last.laserWavelength - storedLaser) < 1e-4f,
             qPrintable(QString::number(requests.last.laserWavelength, 'f', 5)));
}

void TstRamanEngine::captureWhileIdleIsIgnored()
{
    QWidget window;
    auto *engine = new RamanCalibrationEngine(&window);
    Requests requests(*engine);
    engine->onDevParamsChanged(laserAt(785.0f));
    ModalResponder user;
    engine->onNewCapture(captureWithLines({790.0, 797.0}, 780.0, 810.0, 0.1, 0.3));
    // Gives any queued message box a chance to appear before the checks below.
    QCoreApplication::processEvents();
    QVERIFY(requests.names.isEmpty());
    QVERIFY(user.seen().isEmpty());
    // A capture ignored while idle leaves no computed wavelength behind.
    QCOMPARE(engine->newLaserWavelength, 0.0);
}

void TstRamanEngine::stopEndsTheRunAndAllowsANewOne()
{
    QWidget window;
    auto *engine = new RamanCalibrationEngine(&window);
    Requests requests(*engine);
    engine->onDevParamsChanged(laserAt(785.0f));
    ModalResponder user;
    // Two answers are queued, for the stop box and for the later success box.
    user.then(ModalResponder::accept()).then(ModalResponder::accept());

    engine->start();
    // The stop arrives before any capture, so the run fails with the stopped reason and the user's
    // settings are restored.
    engine->stop();
    QTRY_COMPARE(user.seen().size(), 1);
    QCOMPARE(user.seen().first().text, failed("the run was stopped"));
    QVERIFY(!engine->running);
    QCOMPARE(requests.names, measurementRequests + restoreRequests);
    QCOMPARE(requests.last.integrationTime, userExposureMs);
    QCOMPARE(requests.last.gain, userGain);

    // A stop with nothing running shows nothing; the engine still answers a new run.
    engine->stop();
    QCOMPARE(user.seen().size(), 1);
    requests.names.clear();
    engine->start();
    QCOMPARE(requests.names, measurementRequests);
    engine->onNewCapture(captureWithLines({790.0, 797.0}, 780.0, 810.0, 0.1, 0.3));
    QTRY_COMPARE(user.seen().size(), 2);
    QCOMPARE(user.seen().last().text, QStringLiteral("Raman recalibration successful.\nLaser Wavelength: 785.049nm"));
    // On success the save is followed directly by the restore and the end of the run.
    QCOMPARE(requests.names.mid(requests.names.size() - 3), QStringList{QStringLiteral("save")} + restoreRequests);

    // A stop after the run has ended sends nothing back.
    requests.names.clear();
    // This run has already restored the settings, so a stop must not send them a second time.
    engine->stop();
    QVERIFY(requests.names.isEmpty());
    QCOMPARE(user.seen().size(), 2);
}

// QTEST_MAIN supplies main() and builds the application object that QWidget needs.
QTEST_MAIN(TstRamanEngine)
#include "tst_ramanengine.moc"
