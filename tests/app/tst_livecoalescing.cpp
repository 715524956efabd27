// Live captures at the board's pace while the chart is drawn at the
// screen's rate: every capture reaches the window's receivers (scripts,
// series and modules take them from newCapture) in order, and the chart then
// shows the latest one.

#include "DeviceSession.h"
#include "FakeByteLink.h"
#include "MainWindow.h"
#include "OrlaChart.h"
#include "PrivateHome.h"
#include "SpectrumObjects.h"
#include "TestWaits.h"
#include "WindowOnFakeLink.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Every sample of the capture holds the value; no byte is a separator.
quint16 captureValue(int round)
{
    quint16 v = quint16(1000 + 37 * round);
    while ((v & 0xFF) == '\r' || (v >> 8) == '\r')
        ++v;
    return v;
}

QByteArray captureBlock(int points, int round)
{
    const quint16 v = captureValue(round);
    QByteArray block;
    for (int i = 0; i < points; ++i) {
        block += char(v >> 8);
        block += char(v & 0xFF);
    }
    return block + "\r\n";
}

} // namespace

class TstLiveCoalescing : public QObject
{
    Q_OBJECT

    QTemporaryDir home;

private Q_SLOTS:
    void initTestCase()
    {
        usePrivateHome(home);
    }

    // The captures come while the event loop never runs, so no frame can
    // be drawn between them: all of them are delivered, then one frame
    // shows the last.
    void everyCaptureDeliveredWhileDrawingWaits()
    {
        FakeByteLink *link = nullptr;
        const std::unique_ptr<MainWindow> window = windowOnFakeLink(link);
        constexpr int points = 1024;
        window->session->allowCaptures(true);
        window->params.pointCount = points;
        window->params.startWavelength = 340;
        window->params.stopWavelength = 1040;
        window->params.sampleBitDepth = 16;
        window->params.apparentBitDepth = 16;
        window->params.fullRange = false;
        window->show();
        auto *chart = window->findChild<OrlaChart *>(QStringLiteral("GV"));

        int round = 0;
        link->setResponder([&round](const QByteArray &written, FakeByteLink &l) {
            if (written.startsWith("CPI"))
                l.feed(captureBlock(points, ++round));
        });
        QVector<double> completed; // first value of each capture the session completed
        connect(window->session, &DeviceSession::captureReady, this,
                [&completed](const QVector<double> &, const QVector<double> &y) { completed << y.value(0); });
        QList<QVector<double>> delivered;
        int deliveredObjects = 0;
        connect(window.get(), qOverload<QVector<double>, QVector<double>>(&MainWindow::newCapture), this,
                [&delivered](QVector<double>, QVector<double> y) { delivered << y; });
        connect(window.get(), qOverload<const Spectrum::SpectrumBaseObject &>(&MainWindow::newCapture), this,
                [&deliveredObjects](const Spectrum::SpectrumBaseObject &) { ++deliveredObjects; });
        auto *live = window->findChild<QAbstractButton *>(QStringLiteral("LFCB"));
        live->setChecked(true);

        QSignalSpy replots(chart, &QCustomPlot::afterReplot);
        constexpr int captures = 12;
        for (int tick = 0; tick < 100 * captures && delivered.size() < captures; ++tick)
            window->onTimerEvent_fast();
        QCOMPARE(delivered.size(), captures);
        QCOMPARE(deliveredObjects, captures);
        QCOMPARE(replots.count(), 0); // drawing waits for the event loop
        // None lost, none twice, in the session's order, each a different capture.
        QCOMPARE(completed.size(), captures);
        for (int i = 0; i < captures; ++i) {
            QCOMPARE(delivered[i].value(0), completed[i]);
            QVERIFY(i == 0 || completed[i] > completed[i - 1]);
        }

        QTRY_VERIFY_WITH_TIMEOUT(replots.count() > 0, TestWaits::conditionMs);
        const Spectrum::SpectrumBaseObject *capture =
            chart->spectrumObjects.findSpectrumByName(QStringLiteral("Capture"));
        QVERIFY(capture && capture->graph);
        QCOMPARE(capture->graph->dataCount(), points);
        QCOMPARE(capture->graph->data()->at(points / 2)->value, delivered.last().value(points / 2));
        const QImage shown = chart->grab().toImage();
        chart->replot();
        QCOMPARE(chart->grab().toImage(), shown);
        live->setChecked(false);
    }
};

QTEST_MAIN(TstLiveCoalescing)
#include "tst_livecoalescing.moc"
