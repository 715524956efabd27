// Time of the capture path through the main window, from the last byte of a
// capture received to the "Capture" graph drawn: the queue cuts the block,
// the window gathers, checks, decodes, subtracts, plots (replot and the
// paint that follows) and announces it. MainWindow runs in-process on the
// offscreen platform, without a board; the device timers are stopped and
// the capture is started as the fast timer starts it.
//
//     QT_QPA_PLATFORM=offscreen ./bench_capture_e2e

#include "BenchSupport.h"
#include "FakeByteLink.h"
#include "MainWindow.h"
#include "OrlaChart.h"
#include "ReceiveQueue.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace
{

// 16-bit big-endian samples without a separator pair; `round` shifts them so
// that no two captures are alike.
QByteArray sampleBlock(int n, int round)
{
    QByteArray block;
    block.reserve(n * 2);
    for (int i = 0; i < n; ++i) {
        quint16 v = quint16(1000 + (i * 7 + round) % 3000);
        if ((v & 0xFF) == '\r' || (v >> 8) == '\r')
            ++v;
        block += char(v >> 8);
        block += char(v & 0xFF);
    }
    return block;
}

void dropMessages(QtMsgType, const QMessageLogContext &, const QString &)
{
}

struct Figures {
    double median;
    double p90;
    double worst;
};

Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back()};
}

void bench(MainWindow &window, FakeByteLink &link, int points)
{
    window.params.pointCount = quint32(points);
    window.params.startWavelength = 340;
    window.params.stopWavelength = 1040;
    window.params.sampleBitDepth = 16;
    window.params.apparentBitDepth = 16;
    window.params.fullRange = false;

    constexpr int warmUp = 5;
    constexpr int rounds = 60;
    std::vector<double> ms;
    int announced = 0;
    const auto counter = QObject::connect(&window, qOverload<QVector<double>, QVector<double>>(&MainWindow::newCapture),
                                          [&announced](QVector<double>, QVector<double>) { ++announced; });
    for (int round = 0; round < warmUp + rounds; ++round) {
        window.on_CSBT_pressed(); // the idle link sends CPI at once and arms the capture

        const QByteArray stream = sampleBlock(points, round) + "\r\n";
        const int tail = 64;
        link.feed(stream.left(stream.size() - tail));
        window.onTimerEvent_fast();

        QElapsedTimer clock;
        clock.start();
        link.feed(stream.right(tail));
        window.onTimerEvent_fast();
        QCoreApplication::processEvents(); // the paint of the replotted chart
        if (round >= warmUp)
            ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    QObject::disconnect(counter);

    const Figures f = figures(ms);
    std::printf("%5d points  median %7.3f ms   p90 %7.3f ms   worst %7.3f ms%s\n", points, f.median, f.p90, f.worst,
                announced == warmUp + rounds ? "" : "  (captures lost!)");
}

// Live feed at the link's pace: each completed capture sends the next CPI,
// which the link answers at once. Runs until `captures` were announced;
// `each` sees the count after every pass. Returns the seconds taken.
double runLive(MainWindow &window, FakeByteLink &link, int points, int captures, const std::function<void(int)> &each)
{
    window.params.pointCount = quint32(points);
    int round = 0;
    link.setResponder([&](const QByteArray &written, FakeByteLink &l) {
        if (written.startsWith("CPI"))
            l.feed(sampleBlock(points, ++round) + "\r\n");
    });
    int announced = 0;
    const auto counter = QObject::connect(&window, qOverload<QVector<double>, QVector<double>>(&MainWindow::newCapture),
                                          [&announced](QVector<double>, QVector<double>) { ++announced; });
    auto *live = window.findChild<QAbstractButton *>(QStringLiteral("LFCB"));
    live->setChecked(true);
    QElapsedTimer clock;
    clock.start();
    while (announced < captures) {
        window.onTimerEvent_fast();
        QCoreApplication::processEvents();
        each(announced);
    }
    const double seconds = double(clock.elapsed()) / 1000.0;
    live->setChecked(false);
    QObject::disconnect(counter);
    link.setResponder(nullptr);
    return seconds;
}

// Resident memory after a warm-up of 1000 captures against after all of them.
void residentOverLiveCaptures(MainWindow &window, FakeByteLink &link, int points, int captures)
{
    qint64 warm = 0;
    const double seconds = runLive(window, link, points, captures, [&warm](int announced) {
        if (warm == 0 && announced >= 1000)
            warm = residentKiB();
    });
    const qint64 last = residentKiB();
    std::printf("%d live captures of %d points in %.1f s (%.0f/s): resident %lld KiB after 1000, %lld KiB after "
                "%d (%+.2f %%)\n",
                captures, points, seconds, captures / seconds, warm, last, captures,
                warm > 0 ? 100.0 * double(last - warm) / double(warm) : 0.0);
}

// Live view among overlays of the same grid, in the autoscale mode or not.
void liveAmongOverlays(MainWindow &window, FakeByteLink &link, int points, int overlays, bool autoScale)
{
    static int added = 0;
    auto *chart = window.findChild<OrlaChart *>(QStringLiteral("GV"));
    QVector<double> x(points);
    for (int i = 0; i < points; ++i)
        x[i] = 340 + 700.0 * i / points;
    for (; added < overlays; ++added) {
        const int g = added;
        QVector<double> y(points);
        for (int i = 0; i < points; ++i)
            y[i] = 2000 + 1500 * std::sin(i * 0.001 + g) + 40 * std::sin(i * 0.37);
        chart->addSpectrum(QStringLiteral("Overlay %1").arg(g), x, y);
    }
    window.findChild<QAbstractButton *>(QStringLiteral("AS_CB"))->setChecked(autoScale);
    constexpr int captures = 1000;
    const double seconds = runLive(window, link, points, captures, [](int) {});
    std::printf("%d live captures of %d points among %d overlays, autoscale %s: %.0f/s\n", captures, points,
                overlays, autoScale ? "on " : "off", captures / seconds);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    auto fake = std::make_unique<FakeByteLink>();
    FakeByteLink &link = *fake;
    link.open();
    MainWindow window(std::move(fake));
    qInstallMessageHandler(dropMessages); // the writes log
    window.session->fastTimer().stop();
    window.session->slowTimer().stop();
    window.show();
    QCoreApplication::processEvents();
    window.deviceState = 1;
    window.captureAllowed = true;

    std::printf("Capture path through the main window, last byte in to graph drawn\n");
    for (int points : {1280, 2048, 4096})
        bench(window, link, points);
    residentOverLiveCaptures(window, link, 2048, 10000);
    liveAmongOverlays(window, link, 8192, 10, true);
    liveAmongOverlays(window, link, 8192, 10, false);
    return 0;
}
