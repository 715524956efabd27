// Captures inside a running procedure, the exposure search and the device
// services of the whole application against the simulated board.

#include "AppUnderTest.h"
#include "CaptureProbe.h"
#include "DeviceCommandSet.h"
#include "DeviceSession.h"
#include "Notifier.h"
#include "OrlaChart.h"
#include "ReceiveQueue.h"
#include "SpectrumObjects.h"
#include "SubModSecondOrder.h"
#include "Switch.h"
#include "TestWaits.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <algorithm>
#include <memory>

class TestE2eBlocking : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppUnderTest> app;

    MainWindow &window() { return app->window(); }
    SimulatedBoard &board() { return app->board(); }
    template <typename T = QWidget> T *child(const char *name) { return window().findChild<T *>(QLatin1String(name)); }
    QString popupText() { return window().popupNotifier->findChild<QLabel *>()->text(); }

    void setSwitch(const char *name, bool on)
    {
        auto *control = child<Switch>(name);
        if (control->isChecked() != on)
            control->setChecked(on);
    }

    bool idle() { return window().capturesRemaining <= 0 && !window().captureInFlight && window().deviceState == 1; }

    // The exposures sent with SINT since the log held `from` lines.
    QList<int> exposuresSince(int from)
    {
        QList<int> exposures;
        for (const QString &line : board().commandLog().mid(from)) {
            const QByteArray bytes = SimulatedBoard::unescape(line);
            if (bytes.startsWith("SINT") && bytes.size() >= 6)
                exposures << (quint8(bytes[4]) | quint8(bytes[5]) << 8);
        }
        return exposures;
    }

    // Commands since the log held `from` lines, without the periodic
    // battery and temperature request.
    QStringList wireSince(int from)
    {
        QStringList wire = board().commandLog().mid(from);
        wire.removeAll(QStringLiteral("TEST"));
        return wire;
    }

    QVector<double> drawnCapture() { return CaptureProbe::drawnCapture(window()); }
    static QVector<double> toDoubles(const QVector<qint64> &samples) { return CaptureProbe::toDoubles(samples); }

private Q_SLOTS:
    void initTestCase()
    {
        // One binned line: a full scale of 4095 that the 16-bit samples can reach.
        app = std::make_unique<AppUnderTest>(QStringList{"--binned-lines", "1"});
        QVERIFY2(app->start(), qPrintable(app->errorString()));
        QVERIFY(AppUnderTest::waitFor([this] { return idle(); }, TestWaits::endToEndMs));
        QCOMPARE(window().params.fullScale, 4095u);
    }

    void init()
    {
        QVERIFY(board().set(QStringLiteral("exposure_scale"), QStringLiteral("1")));
        window().params.blockingTimeout = 20000;
        setSwitch("LFCB", false);
        setSwitch("LFAE", false);
        QVERIFY(AppUnderTest::waitFor([this] { return idle(); }, TestWaits::endToEndMs));
        window().popupNotifier->setPopupText(QString());
    }

    void cleanup()
    {
        setSwitch("LFCB", false);
        QCOMPARE(app->user().unexpected(), 0);
    }

    // Doubling from 1 ms, then bisection inside the last doubling; the exposure
    // found is in the field, the record and the board afterwards.
    void autoExposureConverges()
    {
        const int before = board().commandLog().size();
        setSwitch("LFAE", true);
        QCOMPARE(popupText(), QStringLiteral("Auto Exposure done"));

        const QList<int> sent = exposuresSince(before);
        int doubled = 0;
        while (doubled < sent.size() && sent[doubled] == 1 << doubled)
            ++doubled;
        QVERIFY2(doubled >= 2 && doubled < sent.size(), qPrintable(QString::number(sent.size())));
        const int top = sent[doubled - 1];
        for (int i = doubled; i < sent.size(); ++i)
            QVERIFY(sent[i] > top / 2 && sent[i] < top);

        const int found = sent.last();
        QCOMPARE(child<QLineEdit>("ETEB")->text(), QString::number(found));
        QVERIFY(!child<QLineEdit>("ETEB")->isEnabled());
        // The record's echo through onDevParamsChanged leaves the field alone.
        AppUnderTest::waitFor([] { return false; }, 300);
        QCOMPARE(child<QLineEdit>("ETEB")->text(), QString::number(found));
        QCOMPARE(window().params.integrationTime, float(found));
        // The board works at that exposure: its next capture is the one drawn.
        QCOMPARE(drawnCapture(), toDoubles(board().nextSpectrum()));
        const double peak = *std::max_element(drawnCapture().cbegin(), drawnCapture().cend());
        QVERIFY2(qAbs(peak - 3276.0) / 3276.0 < 0.1, qPrintable(QString::number(peak)));

        setSwitch("LFAE", false);
        QVERIFY(child<QLineEdit>("ETEB")->isEnabled());
    }

    // 512 ms still misses; 1024 ms is not below the blocking time-out, so it
    // is never measured.
    void autoExposureFailsWhenTheTargetIsOutOfReach()
    {
        QVERIFY(board().set(QStringLiteral("exposure_scale"), QStringLiteral("0.0001")));
        window().params.blockingTimeout = 1000;
        const int before = board().commandLog().size();
        setSwitch("LFAE", true);
        QCOMPARE(exposuresSince(before), QList<int>({1, 2, 4, 8, 16, 32, 64, 128, 256, 512}));
        QCOMPARE(popupText(), QStringLiteral("Auto Exposure failed"));
        QVERIFY(!child<Switch>("LFAE")->isChecked());
        QVERIFY(child<QLineEdit>("ETEB")->isEnabled());
        QCOMPARE(child<QLineEdit>("ETEB")->text(), QStringLiteral("512"));
        QCOMPARE(window().params.integrationTime, 512.0f);
    }

    // Live view keeps the fast timer sending captures; the blocking capture
    // still gets its own.
    void blockingCaptureDuringLiveView()
    {
        setSwitch("LFCB", true);
        const int before = board().commandLog().size();
        QVERIFY(AppUnderTest::waitFor([&] { return board().commandLog().mid(before).count("CPI0") >= 3; },
                                      TestWaits::endToEndMs));
        QVector<double> samples;
        window().params.blockingTimeout = 3000;
        QVERIFY(window().captureSpectrumBlocking(samples, 0));
        QCOMPARE(samples, toDoubles(board().nextSpectrum()));
        QVERIFY(popupText() != QStringLiteral("Connection timed out while capturing"));
        QVERIFY(!window().answersSuspended);
    }

    // Live view pauses for a module read and goes on after it; a write is
    // still refused while captures run.
    void memoryReadPausesLiveViewAndWritesAreRefused()
    {
        setSwitch("LFCB", true);
        const int before = board().commandLog().size();
        QVERIFY(AppUnderTest::waitFor([&] { return wireSince(before).count("CPI0") >= 2; }, TestWaits::endToEndMs));
        window().popupNotifier->setPopupText(QString());
        // Whether the memory was coming in when each capture started.
        QList<int> transferAtCapture;
        const QMetaObject::Connection watch = connect(window().session, &DeviceSession::captureStarting, this,
                                                      [&] { transferAtCapture << ReceiveQueue::rawTransferMode; });
        window().onModuleReadRequested();
        QVERIFY(board().waitForCommand(QStringLiteral("RMMEM")));
        QVERIFY(AppUnderTest::waitFor([] { return ReceiveQueue::rawTransferMode == 0; }, 15000));
        const int afterRead = board().commandLog().size();
        QVERIFY(AppUnderTest::waitFor([&] { return wireSince(afterRead).count("CPI0") >= 2; }, TestWaits::endToEndMs));
        disconnect(watch);
        QCOMPARE(popupText(), QString());
        QVERIFY(!transferAtCapture.isEmpty());
        QCOMPARE(transferAtCapture.count(0), transferAtCapture.size());

        window().onModuleWriteRequested();
        QCOMPARE(popupText(), QStringLiteral("Unable to write to device memory : Ongoing capture"));
        setSwitch("LFCB", false);
        QVERIFY(AppUnderTest::waitFor([this] { return idle(); }, TestWaits::endToEndMs));
        for (const QString &line : wireSince(before))
            QVERIFY2(!line.startsWith("WMMEM"), qPrintable(line));
    }

    void keyedDeviceValues()
    {
        // Writes: each value by the size of its type.
        uint32_t keys[] = {2, 3};
        DEVICE_VALUE_TYPE_T types[] = {DEVICE_VALUE_UINT32, DEVICE_VALUE_UINT32};
        uint32_t lengths[] = {1, 1};
        QByteArray values = QByteArray::fromHex("07000000feffffff");
        const int before = board().commandLog().size();
        window().writeDeviceValues(2, keys, types, lengths, values.data());
        QVERIFY(AppUnderTest::waitFor([&] { return wireSince(before).contains(QStringLiteral("SSTR -2")); },
                                      TestWaits::endToEndMs));
        QCOMPARE(wireSince(before), QStringList({"SNBR 7", "SSTR -2"}));
        QCOMPARE(board().control(QStringLiteral("get sstr")), QStringLiteral("-2"));

        // Reads: the serial number and the source name at once, the board
        // temperature when GBTP is answered.
        QList<QPair<uint32_t, QByteArray>> replies;
        auto connection = connect(&window(), &MainWindow::deviceDataReceived, this,
                                  [&](int n, uint32_t *k, DEVICE_VALUE_TYPE_T *t, uint32_t *l, void *v) {
                                      QCOMPARE(n, 1);
                                      const int size = t[0] == DEVICE_VALUE_FLOAT ? 4 : int(l[0]);
                                      replies << qMakePair(k[0], QByteArray(static_cast<const char *>(v), size));
                                  });
        uint32_t readKeys[] = {4, 5, 1, 9};
        window().readDeviceValues(4, readKeys);
        QCOMPARE(replies.size(), 2);
        QCOMPARE(replies[0], qMakePair(4u, QByteArray("SIM00042")));
        QCOMPARE(replies[1], qMakePair(5u, QByteArray()));
        QVERIFY(AppUnderTest::waitFor([&] { return replies.size() == 3; }, TestWaits::endToEndMs));
        float temperature = 0;
        memcpy(&temperature, replies[2].second.constData(), 4);
        QCOMPARE(replies[2].first, 1u);
        QCOMPARE(temperature, 23.5f);
        disconnect(connection);
    }

    // The second-order panel's upload: the correction, then the board's
    // answers that refresh the record.
    void secondOrderUpload()
    {
        const int before = board().commandLog().size();
        emit child<SubModSecondOrder>("subModSecondOrder")
            ->requestSendCalibData(2, 400, 800, 0.5f, 350.25f, 700.5f, 1.0f, -0.002f, 3e-6f, true);
        // The handshake sent GSOC too: wait for this one.
        QVERIFY(AppUnderTest::waitFor([&] { return wireSince(before).contains(QStringLiteral("GSOC")); },
                                      TestWaits::endToEndMs));
        const QStringList wire = wireSince(before);
        QCOMPARE(wire.size(), 3);
        QVERIFY2(wire[0].startsWith("SSOC 2 400 800 ") && wire[0].endsWith(" 1"), qPrintable(wire[0]));
        QCOMPARE(wire.mid(1), QStringList({"GADE", "GSOC"}));
    }
};

QTEST_MAIN(TestE2eBlocking)
#include "tst_e2e_blocking.moc"
