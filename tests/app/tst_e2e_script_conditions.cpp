// Scripts capture at once against the simulated board, each sending its
// exposure, gain and request its own way, with live view and the user's Save
// in between: every CPI goes out at the exposure and gain of the request it
// answers (read from the board's own command log), and a script's request
// at what that script set itself.

#include "AcquisitionSettings.h"
#include "AppUnderTest.h"
#include "DeviceCommandSet.h"
#include "DeviceSession.h"
#include "LegacyIntercom.h"
#include "ProgramUnderTest.h"
#include "PyLink.h"
#include "ScriptSettings.h"
#include "Switch.h"
#include "TestWaits.h"

#include <QLineEdit>
#include <QStatusBar>
#include <QTcpSocket>
#include <QtEndian>
#include <QtTest>

#include <algorithm>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace
{

enum class Form {
    OneWrite,         // exposure, gain and request in one write
    SeparateWrites,   // each frame a write of its own, the scripts' interleaved
    GainOnly,         // gain and request: the exposure is the panel's
    ExposureOnly,     // exposure and request: the gain is the panel's
    AtHandshake,      // in one write while the board connects again (ABORT)
    BeforeBoardFound, // the settings while no board is there, the requests once it is
};

QByteArray frame(int opcode, const QByteArray &payload = {})
{
    // From party 2 to the application (1).
    return QByteArray::fromHex("7b3802032fe7 02 01 01") + char(opcode) + char(payload.size() & 0xff) +
           char(payload.size() >> 8) + payload;
}

QByteArray floatFrame(int opcode, float value)
{
    QByteArray payload(4, '\0');
    qToLittleEndian(value, payload.data());
    return frame(opcode, payload);
}

// Where an application frame to every script holds its opcode, 9 a capture.
const QByteArray captureDataHeader = QByteArray::fromHex("7b3802032fe7 01 01 00 09");
// The same of a device-value answer (12).
const QByteArray deviceValuesHeader = QByteArray::fromHex("7b3802032fe7 01 01 00 0c");

struct TestScript {
    std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
    std::optional<float> exposureMs; // what it set
    std::optional<float> gain;       // linear
    QByteArray received;
    int answers()
    {
        received += socket->readAll();
        return int(received.count(captureDataHeader));
    }
};

// A CPI as the board saw it, with the exposure and gain lines in force then.
struct WireCapture {
    QString exposureLine;
    QString gainLine;
};

// The CPIs from line first on; what was in force is read from the whole
// log, the board's power-up values before anything was written.
QVector<WireCapture> capturesOnTheWire(const QStringList &log, int first, const WireCapture &powerUp)
{
    QVector<WireCapture> captures;
    WireCapture inForce = powerUp;
    for (int i = 0; i < log.size(); ++i) {
        const QString &line = log.at(i);
        if (line.startsWith(QLatin1String("SINT")))
            inForce.exposureLine = line;
        else if (line.startsWith(QLatin1String("SGDB")) || line.startsWith(QLatin1String("WVA7")))
            inForce.gainLine = line;
        else if (line.startsWith(QLatin1String("CPI")) && i >= first)
            captures.append(inForce);
    }
    return captures;
}

} // namespace

Q_DECLARE_METATYPE(Form)

class TestE2eScriptConditions : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AppUnderTest> app;
    quint16 intercomPort = 0;

    MainWindow &window() { return app->window(); }
    bool waitIdle()
    {
        return AppUnderTest::waitFor(
            [this] {
                return window().deviceState == 1 && window().capturesRemaining == 0 && !window().captureInFlight;
            },
            TestWaits::endToEndMs);
    }
    void setLiveView(bool on)
    {
        auto *live = window().findChild<Switch *>(QStringLiteral("LFCB"));
        if (live->isChecked() != on)
            live->setChecked(on);
    }
    bool connectScript(TestScript &script)
    {
        script.socket->connectToHost(QHostAddress::LocalHost, intercomPort);
        return script.socket->waitForConnected(TestWaits::conditionMs);
    }
    // The gain as scripts send it for the board's sensor, which a script
    // knows before the program does.
    int boardSensorType() { return app->board().control(QStringLiteral("get sensor_type")).toInt(); }
    float sentGain(float gain)
    {
        return boardSensorType() == 1 ? 1000.0f * std::log10(gain) : 1000.0f * gain;
    }
    static QString exposureLine(float exposureMs)
    {
        return SimulatedBoard::logLine(AcquisitionSettings::exposureCommand(quint32(exposureMs)));
    }
    QString gainLine(float gain)
    {
        return SimulatedBoard::logLine(AcquisitionSettings::gainCommand(gain, window().params.firmwareVersion));
    }
    // A fresh program whose board is not there yet: nothing of a board was
    // known to the script link before.
    bool restartUnplugged()
    {
        app.reset();
        app = std::make_unique<AppUnderTest>();
        return app->launchUnplugged();
    }
    bool connectedAndIdle()
    {
        if (!app) {
            app = std::make_unique<AppUnderTest>();
            if (!app->start())
                return false;
        }
        return app->waitConnected() && waitIdle();
    }
    int scriptRequestsWaiting()
    {
        int n = 0;
        for (const CaptureRequest &request : window().session->pendingRequests())
            n += request.owner == CaptureOwner::Script ? 1 : 0;
        return n;
    }

private slots:
    void initTestCase()
    {
        intercomPort = ProgramUnderTest::freePort();
        QVERIFY(intercomPort != 0);
        // Read once, when the first window creates the intercom link.
        qputenv(PyLink::portVariable, QByteArray::number(intercomPort));
    }

    void cleanupTestCase() { app.reset(); }

    void cleanup()
    {
        if (app && app->isConnected()) {
            setLiveView(false);
            waitIdle();
        }
    }

    void scriptsCaptureAtTheirOwnConditions_data()
    {
        QTest::addColumn<int>("scripts");
        QTest::addColumn<Form>("form");
        QTest::addColumn<bool>("liveView");
        QTest::addColumn<bool>("userSave");
        // Those before the board is found first: the very first in a program
        // that never knew a board.
        const std::vector<std::pair<Form, const char *>> forms = {
            {Form::BeforeBoardFound, "before the board is found"},
            {Form::OneWrite, "one write"},
            {Form::SeparateWrites, "separate writes"},
            {Form::GainOnly, "gain only"},
            {Form::ExposureOnly, "exposure only"},
            {Form::AtHandshake, "at the handshake"},
        };
        int row = 0;
        for (const auto &form : forms) {
            for (const bool live : {false, true}) {
                for (const bool save : {false, true}) {
                    const int scripts = 2 + (row * 3) % 7;
                    QTest::addRow("%s, %d scripts%s%s", form.second, scripts, live ? ", live view" : "",
                                  save ? ", the user's Save" : "")
                        << scripts << form.first << live << save;
                    ++row;
                }
            }
        }
    }

    void scriptsCaptureAtTheirOwnConditions()
    {
        QFETCH(int, scripts);
        QFETCH(Form, form);
        QFETCH(bool, liveView);
        QFETCH(bool, userSave);

        if (form == Form::BeforeBoardFound || !app) {
            QVERIFY2(restartUnplugged(), qPrintable(app->errorString()));
            if (form != Form::BeforeBoardFound) {
                QVERIFY(!app->board().replug().isEmpty());
                QVERIFY2(app->waitConnected(), qPrintable(app->errorString()));
            }
        }
        if (form != Form::BeforeBoardFound)
            QVERIFY(waitIdle());

        // The request of each CPI as it goes out (a retake too), in order.
        std::vector<CaptureRequest> served;
        std::vector<quint16> servedScriptPort; // the script's own port, 0 for others
        const auto record = [&served, &servedScriptPort](const CaptureRequest &request) {
            served.push_back(request);
            const auto *socket = qobject_cast<const QTcpSocket *>(static_cast<const QObject *>(request.asker));
            servedScriptPort.push_back(request.owner == CaptureOwner::Script && socket ? socket->peerPort() : 0);
        };
        QStringList lost;
        const QMetaObject::Connection ready = connect(window().session, &DeviceSession::captureStarting, this,
                                                      [&] { record(window().session->pendingRequests().first()); });
        const QMetaObject::Connection gone =
            connect(window().session, &DeviceSession::captureLost, this,
                    [&](const CaptureRequest &, const QString &why) { lost << why; });

        if (form == Form::AtHandshake) {
            window().on_ABBT_pressed();
            QVERIFY(AppUnderTest::waitFor([this] { return window().session->connecting(); }, TestWaits::endToEndMs));
        }
        const int before = app->board().commandLog().size();
        if (liveView && form != Form::BeforeBoardFound)
            setLiveView(true);

        std::vector<TestScript> team(static_cast<size_t>(scripts));
        for (TestScript &script : team)
            QVERIFY(connectScript(script));
        // Sensor 1 (log scale) unless the board said otherwise: before the
        // handshake the board's own default.
        const auto settingsOf = [&](size_t i) {
            TestScript &script = team[i];
            const bool exposure = form != Form::GainOnly;
            const bool gain = form != Form::ExposureOnly;
            if (exposure)
                script.exposureMs = float(15 + 7 * int(i));
            if (gain)
                script.gain = float(2 + int(i) % 7);
            QList<QByteArray> frames;
            if (exposure)
                frames << floatFrame(1, *script.exposureMs);
            if (gain)
                frames << floatFrame(2, sentGain(*script.gain));
            return frames;
        };
        const auto written = [](TestScript &script, const QByteArray &bytes) {
            return script.socket->write(bytes) == bytes.size();
        };

        if (form == Form::SeparateWrites) {
            std::vector<QList<QByteArray>> frames;
            for (size_t i = 0; i < team.size(); ++i)
                frames.push_back(settingsOf(i) << frame(3));
            // The scripts' exposures, then their gains, each taken in before
            // the next is written, then their requests.
            auto *exposureField = window().findChild<QLineEdit *>(QStringLiteral("ETEB"));
            auto *gainField = window().findChild<QLineEdit *>(QStringLiteral("GGEB"));
            for (int step = 0; step < 3; ++step) {
                for (size_t i = 0; i < team.size(); ++i) {
                    QVERIFY(written(team[i], frames[i].at(step)));
                    team[i].socket->flush();
                    if (step == 0) {
                        const QString text = AcquisitionSettings::editText(*team[i].exposureMs);
                        QVERIFY(AppUnderTest::waitFor([&] { return exposureField->text() == text; },
                                                      TestWaits::endToEndMs));
                    } else if (step == 1) {
                        const QString text = AcquisitionSettings::editText(
                            ScriptSettings::gain(sentGain(*team[i].gain), boardSensorType()).value());
                        QVERIFY(AppUnderTest::waitFor([&] { return gainField->text() == text; },
                                                      TestWaits::endToEndMs));
                    }
                }
            }
        } else if (form == Form::BeforeBoardFound) {
            // Each followed by a read of the serial number, answered to every
            // script: once all answers are in, the settings were taken in.
            const QByteArray readSerial = frame(13, QByteArray::fromHex("01 04000000"));
            for (size_t i = 0; i < team.size(); ++i)
                QVERIFY(written(team[i], settingsOf(i).join() + readSerial));
            QVERIFY(AppUnderTest::waitFor(
                [&team] {
                    for (TestScript &script : team) {
                        script.received += script.socket->readAll();
                        if (script.received.count(deviceValuesHeader) < int(team.size()))
                            return false;
                    }
                    return true;
                },
                TestWaits::endToEndMs));
            QVERIFY(!app->board().replug().isEmpty());
            QVERIFY2(app->waitConnected(), qPrintable(app->errorString()));
            if (liveView)
                setLiveView(true);
            for (TestScript &script : team)
                QVERIFY(written(script, frame(3)));
        } else {
            for (size_t i = 0; i < team.size(); ++i)
                QVERIFY(written(team[i], settingsOf(i).join() + frame(3)));
        }
        const auto allAnswered = [&team](int answers) {
            return AppUnderTest::waitFor(
                [&team, answers] {
                    for (TestScript &script : team)
                        if (script.answers() < answers)
                            return false;
                    return true;
                },
                TestWaits::endToEndMs);
        };
        QVERIFY2(allAnswered(1), qPrintable(lost.join(QLatin1Char('|'))));

        // Live view on again (a setting's Save switched it off), the user's
        // Save while it runs, and each script's next request without settings.
        if (liveView) {
            setLiveView(true);
            const int cpis = app->board().commandLog().filter(QStringLiteral("CPI")).size();
            QVERIFY(AppUnderTest::waitFor(
                [&] { return app->board().commandLog().filter(QStringLiteral("CPI")).size() > cpis; },
                TestWaits::endToEndMs));
        }
        if (userSave) {
            window().findChild<QLineEdit *>(QStringLiteral("ETEB"))->setText(QStringLiteral("33"));
            window().findChild<QLineEdit *>(QStringLiteral("GGEB"))->setText(QStringLiteral("5"));
            window().on_SPBT_pressed();
        }
        for (TestScript &script : team)
            QVERIFY(written(script, frame(3)));
        if (liveView)
            setLiveView(true);
        QVERIFY2(allAnswered(2), qPrintable(lost.join(QLatin1Char('|'))));
        setLiveView(false);
        QVERIFY(waitIdle());
        disconnect(ready);
        disconnect(gone);

        const QStringList log = app->board().commandLog();
        QVERIFY2(log.mid(before).filter(QStringLiteral("WVA7")).isEmpty(), qPrintable(log.join(QLatin1Char('|'))));
        QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QLatin1Char('|'))));
        const WireCapture powerUp{
            exposureLine(app->board().control(QStringLiteral("get exposure")).toFloat()),
            SimulatedBoard::logLine(DeviceCommandSet::encodeSGDB(
                int(app->board().control(QStringLiteral("get gain")).toFloat() * 1000.0f)))};
        const QVector<WireCapture> wire = capturesOnTheWire(log, before, powerUp);
        QCOMPARE(size_t(wire.size()), served.size());
        int scriptCaptures = 0;
        for (size_t k = 0; k < served.size(); ++k) {
            const CaptureRequest &request = served[k];
            const QString at = QStringLiteral("CPI %1 (owner %2): %3 %4")
                                   .arg(k)
                                   .arg(int(request.owner))
                                   .arg(wire[int(k)].exposureLine, wire[int(k)].gainLine);
            // Each CPI at its own request's conditions, whoever asked.
            QVERIFY2(wire[int(k)].exposureLine == exposureLine(request.takenWith.exposureMs), qPrintable(at));
            QVERIFY2(wire[int(k)].gainLine == gainLine(request.takenWith.gain), qPrintable(at));
            if (request.owner != CaptureOwner::Script)
                continue;
            ++scriptCaptures;
            // And a script's request at what that script set.
            const TestScript *asker = nullptr;
            for (const TestScript &script : team)
                if (script.socket->localPort() == servedScriptPort[k])
                    asker = &script;
            QVERIFY2(asker, qPrintable(at));
            if (asker->exposureMs)
                QVERIFY2(request.takenWith.exposureMs == *asker->exposureMs, qPrintable(at));
            // The gain as the panel's field shows it once the script set it.
            if (asker->gain)
                QVERIFY2(request.takenWith.gain ==
                             AcquisitionSettings::readGain(AcquisitionSettings::editText(
                                 ScriptSettings::gain(sentGain(*asker->gain), boardSensorType()).value())),
                         qPrintable(at));
        }
        // Each answered once; a retake goes out at its request's conditions too.
        QVERIFY(scriptCaptures >= 2 * scripts);
    }

    // One script asks many captures at once, another one: the other's is
    // taken in turn, right after the first script's capture under way, not
    // behind all of them.
    void scriptsAreServedInTurn()
    {
        QVERIFY2(connectedAndIdle(), qPrintable(app->errorString()));
        TestScript many;
        TestScript one;
        QVERIFY(connectScript(many));
        QVERIFY(connectScript(one));
        std::vector<quint16> servedPorts;
        const QMetaObject::Connection ready =
            connect(window().session, &DeviceSession::captureReady, this,
                    [&](const QVector<double> &, const QVector<double> &, DarkReferenceState::Latch,
                        const CaptureRequest &request) {
                        const auto *socket =
                            qobject_cast<const QTcpSocket *>(static_cast<const QObject *>(request.asker));
                        if (request.owner == CaptureOwner::Script && socket)
                            servedPorts.push_back(socket->peerPort());
                    });
        constexpr int manyRequests = 40;
        QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("on")));
        QByteArray requests = floatFrame(1, 1.0f);
        for (int i = 0; i < manyRequests; ++i)
            requests += frame(3);
        QVERIFY(many.socket->write(requests) == requests.size());
        QVERIFY(AppUnderTest::waitFor([&] { return scriptRequestsWaiting() == manyRequests; }, TestWaits::endToEndMs));
        QVERIFY(one.socket->write(frame(3)) > 0);
        QVERIFY(AppUnderTest::waitFor([&] { return scriptRequestsWaiting() == manyRequests + 1; },
                                      TestWaits::endToEndMs));
        QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
        QVERIFY(AppUnderTest::waitFor([&] { return one.answers() == 1 && many.answers() == manyRequests; },
                                      TestWaits::endToEndMs * 3));
        disconnect(ready);
        QCOMPARE(int(servedPorts.size()), manyRequests + 1);
        const auto oneServedAt =
            std::find(servedPorts.begin(), servedPorts.end(), one.socket->localPort()) - servedPorts.begin();
        // The capture held when it asked, then its own.
        QCOMPARE(int(oneServedAt), 1);
    }

    // A script's source on a board without a light-source module lights
    // nothing: the request is refused, the script's link closed with the
    // reason, and no capture goes out for it.
    void sourceWithoutModuleIsRefused_data()
    {
        QTest::addColumn<int>("source");
        for (const int source : {1, 2, 9})
            QTest::addRow("source %d", source) << source;
    }

    void sourceWithoutModuleIsRefused()
    {
        QFETCH(int, source);
        QVERIFY2(connectedAndIdle(), qPrintable(app->errorString()));
        QVERIFY(window().params.moduleType == 0);
        TestScript script;
        QVERIFY(connectScript(script));
        const int before = app->board().commandLog().size();
        QVERIFY(script.socket->write(frame(3, QByteArray(1, char(source)))) > 0);
        QVERIFY(AppUnderTest::waitFor([&] { return script.socket->state() == QAbstractSocket::UnconnectedState; },
                                      TestWaits::endToEndMs));
        QVERIFY2(window().statusBar()->currentMessage().contains(QStringLiteral("no light-source module")),
                 qPrintable(window().statusBar()->currentMessage()));
        QVERIFY(waitIdle());
        QCOMPARE(app->board().commandLog().mid(before).filter(QStringLiteral("CPI")), QStringList());
        QCOMPARE(script.answers(), 0);
    }

    // ABORT ends a script's waiting capture: the status bar says so, and
    // still does once the board is connected again.
    void lossAtAbortStaysReadable()
    {
        QVERIFY2(connectedAndIdle(), qPrintable(app->errorString()));
        TestScript script;
        QVERIFY(connectScript(script));
        QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("on")));
        window().on_CSBT_pressed();
        QVERIFY(app->board().waitForCommand(QStringLiteral("CPI0")));
        QVERIFY(script.socket->write(frame(3)) > 0);
        QVERIFY(AppUnderTest::waitFor([&] { return scriptRequestsWaiting() == 1; }, TestWaits::endToEndMs));
        const int handshakes = app->board().commandLog().count(QStringLiteral("RALL"));
        window().on_ABBT_pressed();
        QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
        QVERIFY(AppUnderTest::waitFor([&] { return script.socket->state() == QAbstractSocket::UnconnectedState; },
                                      TestWaits::endToEndMs));
        QVERIFY(AppUnderTest::waitFor(
            [&] { return app->board().commandLog().count(QStringLiteral("RALL")) > handshakes; },
            TestWaits::endToEndMs));
        QVERIFY2(app->waitConnected(), qPrintable(app->errorString()));
        QVERIFY2(window().statusBar()->currentMessage().contains(QStringLiteral("A script's capture was lost")),
                 qPrintable(window().statusBar()->currentMessage()));
    }
};

QTEST_MAIN(TestE2eScriptConditions)
#include "tst_e2e_script_conditions.moc"
