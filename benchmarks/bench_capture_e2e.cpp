// Time of the capture path through the main window, from the last byte of a
// capture received to the "Capture" graph drawn: the queue cuts the block,
// the window gathers, checks, decodes, subtracts, plots (replot and the
// paint that follows) and announces it. MainWindow runs in-process on the
// X display (on a virtual one of its own when there is none) unless a
// platform is given, without a board, in a window of a maximized size; the device timers are stopped and the capture
// is started as the fast timer starts it. The live rows give the captures
// announced per second (what scripts, series and modules receive) and the
// frames the chart painted per second. Their captures are noisy as a
// sensor's are: one sample moves the maximum and one the minimum every
// time, so in the autoscale mode the axes move with every capture.
//
// The overlay rows are a user's live view: the simulated board
// (tools/simboard.py) in its own process on a pseudo-terminal, answering at
// once with captures of 8191 points (the widest a script packet carries)
// with sensor noise (sigma 300 counts) at every point, shown among 10
// overlays with the same noise opened from a CSV as File > Open does. The
// window reads the board as a user's does, with its own timers. The
// captures are counted where a script receives them
// (tools/intercom_client.py "bench", another process, on the script link);
// the frames are the chart's paints, after a warm-up of 150 captures. Then
// what the GUI thread spent per frame (the chart's full replots and the
// paints that show them), and the cores the whole process used.
//
//     ./bench_capture_e2e
//     ./bench_capture_e2e overlays [CAPTURES]    the overlay rows alone
//     QT_QPA_PLATFORM=offscreen ./bench_capture_e2e  without a display

#include "BenchSupport.h"
#include "DeviceSessionTestAccess.h"
#include "FakeByteLink.h"
#include "MainWindow.h"
#include "OrlaChart.h"
#include "PaintCounter.h"
#include "ReceiveQueue.h"
#include "SimulatedBoard.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <memory>
#include <random>
#include <sys/resource.h>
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
    PaintCounter frames(window.findChild<OrlaChart *>(QStringLiteral("GV")));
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
        const int paintsBefore = frames.paints;
        link.feed(stream.right(tail));
        window.onTimerEvent_fast();
        // Until the chart has painted the capture (a paced frame may wait).
        while (frames.paints == paintsBefore && clock.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (round >= warmUp)
            ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    QObject::disconnect(counter);

    const Figures f = figures(ms);
    std::printf("%5d points  median %7.3f ms   p90 %7.3f ms   worst %7.3f ms%s\n", points, f.median, f.p90, f.worst,
                announced == warmUp + rounds ? "" : "  (captures lost!)");
}

using BlockMaker = QByteArray (*)(int points, int round);

struct LiveRun {
    double seconds = 0;        // the whole run, from live view switched on
    int unanswered = 0;        // CPIs whose answer never became an announced capture
    double waitingSeconds = 0; // spent from such a CPI to the next one (time-out, drain)
};

// Live feed at the link's pace: each completed capture sends the next CPI,
// which the link answers at once. Runs until `finished` holds for the count
// announced so far, which it sees after every pass.
//
// An answer that fails to become a capture ends only at its time-out and
// the drain after it. Those waits are counted apart, so that a row shows
// what limits it rather than folding seconds of waiting into the rate of the
// capture path.
LiveRun runLive(MainWindow &window, FakeByteLink &link, int points, const std::function<bool(int)> &finished,
                BlockMaker makeBlock = sampleBlock)
{
    window.params.pointCount = quint32(points);
    int round = 0;
    int announced = 0;
    LiveRun run;
    QElapsedTimer requests;
    requests.start();
    qint64 lastRequestMs = -1;
    int announcedAtLastRequest = 0;
    link.setResponder([&](const QByteArray &written, FakeByteLink &l) {
        // After an answer that never became a capture, the session holds
        // captures until the board has answered a TEST, as a board does.
        if (written.startsWith("TEST"))
            l.feed("128-128\r\n");
        if (!written.startsWith("CPI"))
            return;
        const qint64 now = requests.elapsed();
        if (lastRequestMs >= 0 && announced == announcedAtLastRequest) {
            ++run.unanswered;
            run.waitingSeconds += double(now - lastRequestMs) / 1000.0;
        }
        lastRequestMs = now;
        announcedAtLastRequest = announced;
        l.feed(makeBlock(points, ++round) + "\r\n");
    });
    const auto counter = QObject::connect(&window, qOverload<QVector<double>, QVector<double>>(&MainWindow::newCapture),
                                          [&announced](QVector<double>, QVector<double>) { ++announced; });
    auto *live = window.findChild<QAbstractButton *>(QStringLiteral("LFCB"));
    live->setChecked(true);
    QElapsedTimer clock;
    clock.start();
    while (!finished(announced)) {
        window.onTimerEvent_fast();
        QCoreApplication::processEvents();
    }
    run.seconds = double(clock.elapsed()) / 1000.0;
    live->setChecked(false);
    QObject::disconnect(counter);
    link.setResponder(nullptr);
    return run;
}

// Resident memory after a warm-up of 1000 captures against after all of them.
void residentOverLiveCaptures(MainWindow &window, FakeByteLink &link, int points, int captures)
{
    qint64 warm = 0;
    const double seconds = runLive(window, link, points, [&warm, captures](int announced) {
                               if (warm == 0 && announced >= 1000)
                                   warm = residentKiB();
                               return announced >= captures;
                           }).seconds;
    const qint64 last = residentKiB();
    std::printf("%d live captures of %d points in %.1f s (%.0f/s): resident %lld KiB after 1000, %lld KiB after "
                "%d (%+.2f %%)\n",
                captures, points, seconds, captures / seconds, warm, last, captures,
                warm > 0 ? 100.0 * double(last - warm) / double(warm) : 0.0);
}

// Time the GUI thread spends in a chart's frames: its full replots and the
// paints that show them.
class FrameClock : public QObject
{
public:
    explicit FrameClock(OrlaChart *chart) : QObject(chart)
    {
        connect(chart, &QCustomPlot::beforeReplot, this, [this] { replotClock.start(); });
        connect(chart, &QCustomPlot::afterReplot, this,
                [this] { replotMs.push_back(double(replotClock.nsecsElapsed()) / 1e6); });
        chart->installEventFilter(this);
    }
    std::vector<double> replotMs;
    std::vector<double> paintMs;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || inPaint)
            return false;
        // Delivered from here to time it; the filter then stops it.
        inPaint = true;
        QElapsedTimer clock;
        clock.start();
        QCoreApplication::sendEvent(watched, event);
        paintMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        inPaint = false;
        return true;
    }

private:
    QElapsedTimer replotClock;
    bool inPaint = false;
};

double sum(const std::vector<double> &values)
{
    double total = 0;
    for (double v : values)
        total += v;
    return total;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// CPU seconds of this process, every thread.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

constexpr double sensorNoise = 300; // counts, the standard deviation at every point

// A CSV of `overlays` spectra on the board's grid, each with a sensor's
// noise at every point, as File > Open reads it.
QString overlayFile(const QString &folder, int points, int overlays)
{
    std::mt19937 random{7};
    std::normal_distribution<double> noise(0, sensorNoise);
    QByteArray text("X unit,nm\nY unit,Absolute (a.u.)\n\nx");
    for (int g = 0; g < overlays; ++g)
        text += ",Overlay " + QByteArray::number(g);
    text += '\n';
    for (int i = 0; i < points; ++i) {
        text += QByteArray::number(340 + 700.0 * i / points, 'f', 4);
        for (int g = 0; g < overlays; ++g)
            text += ',' + QByteArray::number(2000 + 1500 * std::sin(i * 0.001 + g) + noise(random), 'f', 2);
        text += '\n';
    }
    const QString path = folder + QStringLiteral("/overlays.csv");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return QString();
    return path;
}

// A script that counts `captures` capture packets (tools/intercom_client.py
// "bench"), started before the live view so that it misses none.
struct ScriptCounter {
    QProcess process;
    bool start(int captures)
    {
        process.start(QStringLiteral(VN_PYTHON3), {QStringLiteral(VN_INTERCOM_CLIENT), QStringLiteral("--timeout"),
                                                    QStringLiteral("600"), QStringLiteral("bench"),
                                                    QString::number(captures)});
        return process.waitForStarted(10000);
    }
    // The seconds from its first capture to its last, or -1 when it failed.
    double spanSeconds()
    {
        process.waitForFinished(600000);
        const QJsonObject result = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
        const QJsonArray arrivals = result.value(QStringLiteral("arrivals_ns")).toArray();
        if (process.exitCode() != 0 || arrivals.size() < 2)
            return -1;
        return (arrivals.last().toDouble() - arrivals.first().toDouble()) / 1e9;
    }
};

void showMaximized(MainWindow &window)
{
    // Offscreen, where the screen is small, at full HD.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        window.setWindowState(Qt::WindowNoState);
        window.setGeometry(0, 0, 1920, 1080);
        window.show();
    } else {
        window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        window.showMaximized();
    }
    QCoreApplication::processEvents();
}

// Live view of noisy captures from the simulated board among noisy overlays
// opened from a file, with autoscale on and off, counted where a script
// receives them.
bool liveAmongOverlays(int points, int overlays, int captures)
{
    SimulatedBoard board({QStringLiteral("--point-count"), QString::number(points),
                          QStringLiteral("--capture-delay-ms"), QStringLiteral("0"), QStringLiteral("--noise"),
                          QString::number(sensorNoise)});
    if (!board.start()) {
        std::printf("board: %s\n", qPrintable(board.errorString()));
        return false;
    }
    qputenv("VELTRANOVA_PORT", board.portPath().toLocal8Bit());
    MainWindow window;
    window.setModeGUI(MODE_WITH_GUI);
    showMaximized(window);
    const auto idle = [&] {
        return window.deviceState == 1 && window.captureAllowed && window.capturesRemaining == 0 &&
               !window.captureInFlight;
    };
    if (!waitFor(idle, 30000)) {
        std::printf("not connected to the simulated board\n");
        return false;
    }
    QTemporaryDir folder;
    window.openFile(overlayFile(folder.path(), points, overlays));
    auto *chart = window.findChild<OrlaChart *>(QStringLiteral("GV"));
    auto *live = window.findChild<QAbstractButton *>(QStringLiteral("LFCB"));
    int announced = 0;
    QObject::connect(&window, qOverload<QVector<double>, QVector<double>>(&MainWindow::newCapture),
                     [&announced](QVector<double>, QVector<double>) { ++announced; });
    for (const bool autoScale : {true, false}) {
        window.findChild<QAbstractButton *>(QStringLiteral("AS_CB"))->setChecked(autoScale);
        live->setChecked(true);
        // Warm-up: the board makes each of its noisy captures once, the first time.
        const int warmUp = announced + 150;
        waitFor([&] { return announced >= warmUp; }, 120000);
        PaintCounter frames(chart);
        FrameClock frameClock(chart);
        ScriptCounter script;
        if (!script.start(captures)) {
            std::printf("the counting script did not start\n");
            return false;
        }
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = cpuSeconds();
        waitFor([&] { return script.process.state() != QProcess::Running; }, 600000);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        const double cores = (cpuSeconds() - cpuBefore) / seconds;
        const double scriptSeconds = script.spanSeconds();
        std::printf("%d noisy live captures of %d points among %d noisy overlays opened from a file, autoscale %s: "
                    "%.0f captures/s at the script, chart %dx%d painted %.0f frames/s, %.2f cores\n",
                    captures, points, overlays, autoScale ? "on " : "off",
                    scriptSeconds > 0 ? (captures - 1) / scriptSeconds : 0.0, chart->width(), chart->height(),
                    frames.paints / seconds, cores);
        if (scriptSeconds <= 0)
            std::printf("    the script did not receive its %d captures\n", captures);
        const double frameSeconds = (sum(frameClock.replotMs) + sum(frameClock.paintMs)) / 1000.0;
        std::printf("    %zu full replots, median %.1f ms; %zu paints, median %.1f ms; frames %.0f %% of the run\n",
                    frameClock.replotMs.size(), median(frameClock.replotMs), frameClock.paintMs.size(),
                    median(frameClock.paintMs), 100.0 * frameSeconds / seconds);
        live->setChecked(false);
        waitFor(idle, 5000);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Drawn as a user meets it: on an X display, a virtual one when there is none.
    rerunOnVirtualDisplayIfNone(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each row as it is done
    QTemporaryDir home;
    runPrivatelyOnDisplay(home);
    QApplication application(argc, argv);
    // The script link on a free port, named before the first window builds it.
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        qputenv("VELTRANOVA_INTERCOM_PORT", QByteArray::number(probe.serverPort()));
    }
    qInstallMessageHandler(dropMessages); // the writes log

    const QStringList arguments = QCoreApplication::arguments();
    const bool overlaysOnly = arguments.value(1) == QLatin1String("overlays");
    const int overlayCaptures = overlaysOnly && arguments.size() > 2 ? arguments.at(2).toInt() : 1000;
    if (!overlaysOnly) {
        auto fake = std::make_unique<FakeByteLink>();
        FakeByteLink &link = *fake;
        link.open();
        MainWindow window(std::move(fake));
        window.session->fastTimer().stop();
        window.session->slowTimer().stop();
        showMaximized(window);
        DeviceSessionTestAccess::flags(*window.session).deviceState = 1;
        window.session->allowCaptures(true);
        std::printf("Capture path through the main window, last byte in to graph drawn\n");
        for (int points : {1280, 2048, 4096})
            bench(window, link, points);
        residentOverLiveCaptures(window, link, 2048, 10000);
    }
    // 8191: the widest capture a script packet carries.
    return liveAmongOverlays(8191, 10, overlayCaptures) ? 0 : 1;
}
