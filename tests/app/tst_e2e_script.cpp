// A script drives the whole application over the intercom link: the main
// window runs in-process against the simulated board, and the script is
// tools/intercom_client.py, which frames its packets on its own.

#include "AcquisitionSettings.h"
#include "AppUnderTest.h"
#include "DeviceSession.h"
#include "DeviceCommandSet.h"
#include "DisplayPipeline.h"
#include "LegacyIntercom.h"
#include "OrlaChart.h"
#include "PyLink.h"
#include "SavedFileHeader.h"
#include "ScriptClientSupport.h"
#include "SpObjectContainer.h"
#include "SpectrumObjects.h"
#include "TestWaits.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QStatusBar>
#include <QTcpSocket>
#include <QTcpServer>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

using ScriptClientSupport::freePort;

QVector<double> toDoubles(const QJsonArray &values)
{
    QVector<double> out;
    out.reserve(values.size());
    for (const QJsonValue &v : values)
        out.append(v.toDouble());
    return out;
}

// Samples of the board minus a dark, as the window subtracts it.
QVector<double> minus(const QVector<qint64> &samples, const QVector<qint64> &dark)
{
    QVector<double> out(samples.size());
    for (int i = 0; i < samples.size(); ++i)
        out[i] = double(samples[i]) - (i < dark.size() ? double(dark[i]) : 0.0);
    return out;
}

int indexOfMax(const QVector<double> &values)
{
    return int(std::max_element(values.begin(), values.end()) - values.begin());
}

} // namespace

class TestE2eScript : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AppUnderTest> app;
    quint16 intercomPort = 0;
    QVector<qint64> dark; // what the script's dark captured

    QJsonObject runClient(const QStringList &arguments)
    {
        return ScriptClientSupport::runIntercomClient(
            intercomPort, QStringList{QStringLiteral("--timeout"), QStringLiteral("15")} + arguments);
    }
    bool waitIdle() { return ScriptClientSupport::waitIdle(app->window()); }
    QVector<double> boardAxis() { return ScriptClientSupport::boardAxis(app->board()); }

    // Asks for one capture by script; the opcode-9 answer must carry the
    // board's axis and exactly these intensities.
    void verifyScriptCapture(const QVector<double> &expectedY, QVector<double> *receivedY = nullptr)
    {
        QVERIFY(waitIdle());
        const int commandsBefore = app->board().commandLog().size();
        const QJsonObject reply = runClient({QStringLiteral("capture")});
        QVERIFY2(reply.contains(QStringLiteral("y")), "no opcode-9 answer");
        const QStringList newCommands = app->board().commandLog().mid(commandsBefore);
        QVERIFY2(newCommands.contains(QStringLiteral("CPI0")), qPrintable(newCommands.join(QLatin1Char('|'))));

        const QVector<double> x = toDoubles(reply.value(QStringLiteral("x")).toArray());
        const QVector<double> y = toDoubles(reply.value(QStringLiteral("y")).toArray());
        const QVector<double> axis = boardAxis();
        QCOMPARE(x.size(), axis.size());
        QCOMPARE(y.size(), expectedY.size());
        for (int i = 0; i < x.size(); ++i) {
            // The window builds the axis in single precision.
            if (std::abs(x[i] - axis[i]) > 1e-4 * std::abs(axis[i]))
                QFAIL(qPrintable(QStringLiteral("x[%1] = %2, board axis %3").arg(i).arg(x[i]).arg(axis[i])));
            if (y[i] != expectedY[i])
                QFAIL(qPrintable(QStringLiteral("y[%1] = %2, expected %3").arg(i).arg(y[i]).arg(expectedY[i])));
        }
        if (receivedY)
            *receivedY = y;
    }

    // One capture request (opcode 3) from party 2 to the application.
    const QByteArray captureRequestFrame = QByteArray::fromHex("7b3802032fe7 02 01 01 03 0000");
    // Where an application frame with one destination holds its opcode, 9 a capture.
    const QByteArray captureDataOpcode = QByteArray::fromHex("7b3802032fe7 01 01 00 09");

    // A frame from a script (party 2) to the application with a float payload.
    static QByteArray scriptFrame(int opcode, float value)
    {
        QByteArray payload(4, '\0');
        qToLittleEndian(value, payload.data());
        return QByteArray::fromHex("7b3802032fe7 02 01 01") + char(opcode) + char(4) + char(0) + payload;
    }

    bool connectScript(QTcpSocket &script)
    {
        script.connectToHost(QHostAddress::LocalHost, intercomPort);
        return script.waitForConnected(TestWaits::conditionMs);
    }

    int scriptRequestsWaiting()
    {
        int n = 0;
        for (const CaptureRequest &request : app->window().session->pendingRequests())
            n += request.owner == CaptureOwner::Script ? 1 : 0;
        return n;
    }

private slots:
    void initTestCase()
    {
        intercomPort = freePort();
        QVERIFY(intercomPort != 0);
        // Read once, when the window creates the intercom link.
        qputenv(PyLink::portVariable, QByteArray::number(intercomPort));
        app = std::make_unique<AppUnderTest>();
        QVERIFY2(app->start(), qPrintable(app->errorString()));
        QTest::qWait(300);
        QVERIFY(waitIdle());
    }

    void cleanupTestCase() { app.reset(); }

    void captureCarriesBoardSpectrum()
    {
        const QVector<qint64> samples = app->board().nextSpectrum();
        QVERIFY(!samples.isEmpty());
        verifyScriptCapture(minus(samples, {}));
    }

    void exposureReachesBoard()
    {
        const QString sint = SimulatedBoard::logLine(DeviceCommandSet::encodeSINT(20));
        const QVector<qint64> before = app->board().nextSpectrum();
        QCOMPARE(runClient({QStringLiteral("set-exposure"), QStringLiteral("20")})
                     .value(QStringLiteral("received"))
                     .toInt(-1),
                 0);
        QVERIFY2(app->board().waitForCommand(sint), qPrintable(app->board().commandLog().join(QLatin1Char('|'))));
        QCOMPARE(app->window().params.integrationTime, 20.0f);

        // The next capture is taken at the new exposure.
        const QVector<qint64> after = app->board().nextSpectrum();
        QVERIFY(after != before);
        verifyScriptCapture(minus(after, {}));
    }

    // A script's exposure that comes while a capture is in flight goes to the
    // board when that capture ends: the capture is recorded, and saved, with
    // the exposure the board took it with.
    void exposureAskedDuringACaptureWaitsForItsEnd()
    {
        MainWindow &window = app->window();
        auto *exposure = window.findChild<QLineEdit *>(QStringLiteral("ETEB"));
        QVERIFY(exposure);
        QVERIFY(waitIdle());
        exposure->setText(QStringLiteral("1500"));
        window.on_SPBT_pressed();
        QCOMPARE(window.params.integrationTime, 1500.0f);

        QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("on")));
        const int before = app->board().commandLog().size();
        window.on_CSBT_pressed();
        QVERIFY(app->board().waitForLogSize(before + 1));
        QCOMPARE(runClient({QStringLiteral("set-exposure"), QStringLiteral("150")})
                     .value(QStringLiteral("received"))
                     .toInt(-1),
                 0);
        // The request was handled (the field shows it) and waits: nothing
        // went out, and the record still holds what the board works with.
        QVERIFY(AppUnderTest::waitFor([&] { return exposure->text() == QLatin1String("150"); },
                                      TestWaits::endToEndMs));
        QCOMPARE(window.params.integrationTime, 1500.0f);
        QCOMPARE(app->board().commandLog().mid(before), QStringList{QStringLiteral("CPI0")});

        QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
        const QString sint = SimulatedBoard::logLine(DeviceCommandSet::encodeSINT(150));
        QVERIFY2(app->board().waitForCommand(sint), qPrintable(app->board().commandLog().mid(before).join('|')));
        QVERIFY(waitIdle());
        QCOMPARE(window.params.integrationTime, 150.0f);

        const QString header = savedCsvHeader(window, QStringLiteral("Capture"));
        QVERIFY2(header.contains(QStringLiteral("\nExposure (ms),1500\n")), qPrintable(header));

        runClient({QStringLiteral("set-exposure"), QStringLiteral("20")});
        QVERIFY(AppUnderTest::waitFor([&] { return window.params.integrationTime == 20.0f; }, TestWaits::endToEndMs));
    }

    void darkIsSubtractedFromLaterCaptures()
    {
        // Shutter nearly closed: the dark still varies, so it is not retaken.
        QVERIFY(app->board().set(QStringLiteral("exposure_scale"), QStringLiteral("0.1")));
        dark = app->board().nextSpectrum();
        QVERIFY(waitIdle());
        const int commandsBefore = app->board().commandLog().size();
        // The dark itself goes to no script.
        const QJsonObject reply =
            runClient({QStringLiteral("--listen-ms"), QStringLiteral("1500"), QStringLiteral("dark")});
        QCOMPARE(reply.value(QStringLiteral("received")).toInt(-1), 0);
        QVERIFY(app->board().commandLog().mid(commandsBefore).contains(QStringLiteral("CPI0")));
        QVERIFY(AppUnderTest::waitFor([this] { return app->window().session->darkReference().hasValidDark(); },
                                      TestWaits::endToEndMs));
        QVERIFY(app->window().session->darkReference().differentialMode());

        QVERIFY(app->board().set(QStringLiteral("exposure_scale"), QStringLiteral("1")));
        verifyScriptCapture(minus(app->board().nextSpectrum(), dark));
    }

    void referenceLeavesScriptCapturesInIntensity()
    {
        QVERIFY(!dark.isEmpty());
        const QVector<double> reference = minus(app->board().nextSpectrum(), dark);
        QVERIFY(waitIdle());
        const QJsonObject reply =
            runClient({QStringLiteral("--listen-ms"), QStringLiteral("1500"), QStringLiteral("reference")});
        QCOMPARE(reply.value(QStringLiteral("received")).toInt(-1), 0);
        QVERIFY(AppUnderTest::waitFor([this] { return app->window().session->darkReference().hasValidReference(); },
                                      TestWaits::endToEndMs));

        // The reference makes the relative units available; the chart now
        // shows transmittance against it ...
        auto *transmittance = app->window().findChild<QAbstractButton *>(QStringLiteral("YTRACB"));
        QVERIFY(transmittance);
        QVERIFY(transmittance->isEnabled());
        auto *chart = app->window().findChild<OrlaChart *>(QStringLiteral("GV"));
        QVERIFY(chart);
        transmittance->click();
        QCOMPARE(chart->yMode, int(DisplayPipeline::Transmittance));

        // ... while a script still receives dark-corrected intensities.
        QVERIFY(app->board().set(QStringLiteral("exposure_scale"), QStringLiteral("0.5")));
        const QVector<double> expected = minus(app->board().nextSpectrum(), dark);
        QVector<double> received;
        verifyScriptCapture(expected, &received);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(app->window().session->darkReference().hasValidDark());

        const Spectrum::SpectrumBaseObject *shown =
            chart->spectrumObjects.findSpectrumByName(QStringLiteral("Capture"));
        QVERIFY(shown);
        QCOMPARE(shown->displayY.size(), received.size());
        const int peak = indexOfMax(reference);
        QVERIFY(reference[peak] > 0);
        const double transmittancePercent = 100.0 * received[peak] / reference[peak];
        QVERIFY2(std::abs(shown->displayY[peak] - transmittancePercent) < 1e-4 * transmittancePercent,
                 qPrintable(
                     QStringLiteral("chart %1, expected %2 %T").arg(shown->displayY[peak]).arg(transmittancePercent)));
        QVERIFY(std::abs(transmittancePercent - received[peak]) > 1.0);
    }

    // A script asks for a capture while the user's is held in flight: its
    // request waits for that capture and takes its own CPI; the user's
    // capture is not taken for the script's answer, nor the script's for
    // the user's.
    void scriptCaptureAskedDuringTheUsersGetsItsOwn()
    {
        MainWindow &window = app->window();
        QVERIFY(waitIdle());
        QVERIFY(app->board().set(QStringLiteral("exposure_scale"), QStringLiteral("1")));
        const QVector<double> user = minus(app->board().nextSpectrum(), dark);
        QVector<double> script;
        QVector<double> userReceived;
        int userCaptures = 0;
        const QMetaObject::Connection toUser =
            connect(&window, qOverload<QVector<double>, QVector<double>>(&MainWindow::newCapture), this,
                    [&](QVector<double>, QVector<double> y) {
                        userReceived = y;
                        ++userCaptures;
                    });
        // Released once the script's request has reached the window.
        const QMetaObject::Connection release = connect(window.intercom, &LegacyIntercom::requestCapture, this, [&] {
            QTimer::singleShot(0, this, [&] {
                app->board().set(QStringLiteral("exposure_scale"), QStringLiteral("3"));
                script = minus(app->board().nextSpectrum(), dark);
                app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("off"));
            });
        });
        const int before = app->board().commandLog().size();
        QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("on")));
        window.on_CSBT_pressed();
        QVERIFY(app->board().waitForLogSize(before + 1));

        const QJsonObject reply = runClient({QStringLiteral("capture")});
        disconnect(release);
        disconnect(toUser);
        QVERIFY(waitIdle());
        QVERIFY(app->board().set(QStringLiteral("exposure_scale"), QStringLiteral("1")));
        QVERIFY2(reply.contains(QStringLiteral("y")), "no opcode-9 answer");
        QVERIFY(script != user);
        QCOMPARE(toDoubles(reply.value(QStringLiteral("y")).toArray()), script);
        QCOMPARE(userCaptures, 1);
        QCOMPARE(userReceived, user);
        QCOMPARE(app->board().commandLog().mid(before).filter(QStringLiteral("CPI")).size(), 2);
    }

    // A script's capture queued behind the user's held one, then ABORT: the
    // request ends towards the script at once (its link closes; nothing in
    // the packets can say it otherwise), it never receives the user's next
    // capture for its answer, and the status bar says why.
    void abortEndsAWaitingScriptCaptureAtOnce()
    {
        MainWindow &window = app->window();
        QVERIFY(waitIdle());
        QTcpSocket script;
        QVERIFY(connectScript(script));
        QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("on")));
        window.on_CSBT_pressed();
        QVERIFY(app->board().waitForCommand(QStringLiteral("CPI0")));
        script.write(captureRequestFrame);
        QVERIFY(AppUnderTest::waitFor([&] { return scriptRequestsWaiting() == 1; }, TestWaits::endToEndMs));

        QStringList shown;
        const QMetaObject::Connection status = connect(window.statusBar(), &QStatusBar::messageChanged, this,
                                                       [&shown](const QString &text) { shown << text; });
        window.on_ABBT_pressed();
        QVERIFY(AppUnderTest::waitFor([&] { return script.state() == QAbstractSocket::UnconnectedState; },
                                      TestWaits::conditionMs));
        disconnect(status);
        QVERIFY2(!shown.filter(QStringLiteral("script's capture was lost")).isEmpty(), qPrintable(shown.join('|')));
        QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
        QVERIFY2(app->waitConnected(), qPrintable(app->errorString()));
        QVERIFY(waitIdle());
        window.on_CSBT_pressed();
        QVERIFY(waitIdle());
        QVERIFY(!script.readAll().contains(captureDataOpcode));
    }

    // Two scripts each set their own exposure and gain, then ask, while a
    // capture is held: each capture goes out at its own script's settings,
    // not at those another script set between its setting and its request.
    void eachScriptsCaptureAtItsOwnSettings()
    {
        MainWindow &window = app->window();
        QVERIFY(waitIdle());
        QTcpSocket first;
        QTcpSocket second;
        QVERIFY(connectScript(first));
        QVERIFY(connectScript(second));
        const int before = app->board().commandLog().size();
        QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("on")));
        window.on_CSBT_pressed();
        QVERIFY(app->board().waitForCommand(QStringLiteral("CPI0")));

        // The gain packet first: once the exposure shows, the gain was taken
        // too. The board's sensor takes a script's gain on its log scale
        // (1000 per decade). Each setting's gain command as the board gets it.
        auto *exposure = window.findChild<QLineEdit *>(QStringLiteral("ETEB"));
        auto *gainField = window.findChild<QLineEdit *>(QStringLiteral("GGEB"));
        QMap<QString, QString> settingOfGainCommand;
        const auto setConditions = [&](QTcpSocket &script, int ms, float gain) {
            script.write(scriptFrame(2, 1000.0f * std::log10(gain)) + scriptFrame(1, float(ms)));
            if (!AppUnderTest::waitFor([&] { return exposure->text() == QString::number(ms); }, TestWaits::endToEndMs))
                return false;
            // Read from the field, as the window notes a script's setting.
            const QString command = SimulatedBoard::logLine(AcquisitionSettings::gainCommand(
                AcquisitionSettings::readGain(gainField->text()), window.params.firmwareVersion));
            settingOfGainCommand.insert(command, QString::number(ms));
            return true;
        };
        QVERIFY(setConditions(first, 120, 3.0f));
        QVERIFY(setConditions(second, 250, 8.0f));
        first.write(captureRequestFrame);
        QVERIFY(AppUnderTest::waitFor([&] { return scriptRequestsWaiting() == 1; }, TestWaits::endToEndMs));
        QVERIFY(setConditions(second, 380, 12.0f));
        second.write(captureRequestFrame);
        QVERIFY(AppUnderTest::waitFor([&] { return scriptRequestsWaiting() == 2; }, TestWaits::endToEndMs));
        // Three settings, three gains: a capture at another script's gain shows.
        QCOMPARE(settingOfGainCommand.size(), 3);
        QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
        QVERIFY(waitIdle());

        // The exposure and the gain (named by the exposure set with it) the
        // board held at each CPI after the user's.
        QStringList atCpi;
        QString exposureInForce = QStringLiteral("?");
        QString gainInForce = QStringLiteral("?");
        const QStringList wire = app->board().commandLog().mid(before);
        for (const QString &command : wire) {
            for (int ms : {120, 250, 380})
                if (command == SimulatedBoard::logLine(DeviceCommandSet::encodeSINT(quint32(ms))))
                    exposureInForce = QString::number(ms);
            if (settingOfGainCommand.contains(command))
                gainInForce = settingOfGainCommand.value(command);
            if (command.startsWith(QLatin1String("CPI")))
                atCpi << exposureInForce + QLatin1Char('/') + gainInForce;
        }
        QCOMPARE(atCpi.mid(1), QStringList({QStringLiteral("120/120"), QStringLiteral("380/380")}));
        QVERIFY(waitIdle());
        runClient({QStringLiteral("set-exposure"), QStringLiteral("20")});
        QVERIFY(AppUnderTest::waitFor([&] { return window.params.integrationTime == 20.0f; }, TestWaits::endToEndMs));
    }

    // A script that asked for captures and left costs nothing more: its
    // waiting requests are withdrawn, no CPI goes out for them.
    void departedScriptsRequestsAreWithdrawn()
    {
        MainWindow &window = app->window();
        QVERIFY(waitIdle());
        QTcpSocket script;
        QVERIFY(connectScript(script));
        const int before = app->board().commandLog().size();
        QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("on")));
        window.on_CSBT_pressed();
        QVERIFY(app->board().waitForCommand(QStringLiteral("CPI0")));
        script.write(captureRequestFrame + captureRequestFrame + captureRequestFrame);
        QVERIFY(AppUnderTest::waitFor([&] { return scriptRequestsWaiting() == 3; }, TestWaits::endToEndMs));

        script.abort();
        AppUnderTest::waitFor([&] { return scriptRequestsWaiting() == 0; }, TestWaits::conditionMs);
        QVERIFY(app->board().fault(QStringLiteral("hold_capture"), QStringLiteral("off")));
        QVERIFY(waitIdle());
        // A capture asked now goes out behind any request still queued:
        // once it is answered, the held capture and this one are all.
        const auto requests = [&] { return app->board().commandLog().mid(before).filter(QStringLiteral("CPI")).size(); };
        window.on_CSBT_pressed();
        QVERIFY(AppUnderTest::waitFor(
            [&] { return requests() >= 2 && window.session->pendingRequests().isEmpty(); }, TestWaits::endToEndMs));
        QVERIFY(waitIdle());
        QCOMPARE(requests(), 2);
    }
};

QTEST_MAIN(TestE2eScript)
#include "tst_e2e_script.moc"
