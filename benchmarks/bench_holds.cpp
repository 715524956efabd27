// How long the window is held at a time, seen from outside the program: a
// probe of its own process (tools/holdprobe.py) pings the main window with
// _NET_WM_PING, which the toolkit answers on the event loop, and reports the
// longest round trip over each step. The window is the program's, maximized,
// against the simulated board. The steps, as a user takes them:
// - a known 300 ms stop of the event loop, the probe's check;
// - the start with the board, from the window shown to 8 s after the link
//   is ready (the first captures and replots);
// - File > Open of a 1,000,000-row CSV as a board's capture resampled
//   finely gives it, to its graph drawn and the chart still;
// - REFERENCE with that graph shown, to the reference taken and drawn;
// - a live capture with that graph shown (one replot of the whole chart);
// - the chart's clear alone, then File > Open again over the chart cleared
//   (its one large graph alone);
// - CLEAR ALL (spectra, not the dark and reference), to the chart still.
// Each step's figure is the longest the window was held while it ran; the
// steps are repeated rounds times (the start once) and the median and range
// printed.
//
// On a virtual X display of its own when none is given:
//     xvfb-run -a -s "-screen 0 1920x1080x24" bench_holds [rounds] [points]

#include "AppUnderTest.h"
#include "BenchSupport.h"
#include "bench_importer_files.h"
#include "OrlaChart.h"
#include "ui_mainwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{

// The probe in its own process, steps marked on its standard input.
class HoldProbe
{
public:
    explicit HoldProbe(WId window)
    {
        probe.start(QString::fromLatin1(ImporterBench::python),
                    {QStringLiteral(VN_HOLDPROBE), QString::number(quint64(window))});
    }
    ~HoldProbe()
    {
        probe.write("quit\n");
        probe.waitForFinished(5000);
    }
    // Ready once it has seen the window answer.
    bool waitReady()
    {
        for (int tries = 0; tries < 100; ++tries) {
            begin("ready");
            waitFor([] { return false; }, 50);
            const Held held = end();
            if (held.ok && held.pings > 0)
                return true;
        }
        return false;
    }
    void begin(const char *step)
    {
        probe.write(QByteArray("begin ") + step + '\n');
        probe.waitForBytesWritten(5000);
    }
    struct Held {
        bool ok = false;
        double longestMs = 0;
        int pings = 0;
    };
    // The longest hold since begin(); the event loop turns while it waits.
    Held end()
    {
        probe.write("end\n");
        probe.waitForBytesWritten(5000);
        Held held;
        if (!waitFor([this] { return probe.canReadLine(); }, 30000))
            return held;
        const QList<QByteArray> fields = probe.readLine().trimmed().split(' ');
        if (fields.size() < 3)
            return held;
        held.ok = true;
        held.longestMs = fields[fields.size() - 2].toDouble();
        held.pings = fields.last().toInt();
        return held;
    }

private:
    QProcess probe;
};

// Runs the event loop until the chart has not painted for stillMs.
void waitStill(QWidget *chart, int stillMs, int timeoutMs)
{
    int paints = 0;
    struct Counter : QObject {
        int *paints;
        explicit Counter(int *p) : paints(p) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++*paints;
            return false;
        }
    } counter(&paints);
    chart->installEventFilter(&counter);
    int seen = -1;
    QElapsedTimer still;
    still.start();
    waitFor(
        [&] {
            if (paints != seen) {
                seen = paints;
                still.restart();
            }
            return still.elapsed() > stillMs;
        },
        timeoutMs);
    chart->removeEventFilter(&counter);
}

std::map<std::string, std::vector<double>> figures;
std::vector<std::string> order;

bool note(const char *step, const HoldProbe::Held &held, bool done)
{
    if (!held.ok || !done) {
        std::fprintf(stderr, "%s: %s\n", step, held.ok ? "did not complete" : "no answer from the probe");
        return false;
    }
    if (!figures.count(step))
        order.push_back(step);
    figures[step].push_back(held.longestMs);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    rerunOnVirtualDisplayIfNone(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir home;
    runPrivatelyOnDisplay(home);
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int points = argc > 2 ? std::atoi(argv[2]) : 1000000;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spectrum.csv"));
    if (!ImporterBench::writeFile(path, ImporterBench::boardCsv(points))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }

    AppUnderTest under;
    if (!under.launch()) {
        std::fprintf(stderr, "%s\n", qPrintable(under.errorString()));
        return 1;
    }
    MainWindow &window = under.window();
    window.showMaximized();
    HoldProbe probe(window.winId());
    if (!probe.waitReady()) {
        std::fprintf(stderr, "the probe saw no answer from the window\n");
        return 1;
    }
    OrlaChart *chart = window.ui->GV;

    probe.begin("start");
    const bool connected = under.waitConnected();
    waitFor([] { return false; }, 8000);
    if (!note("start with the board, to 8 s after the link is ready", probe.end(), connected))
        return 1;

    for (int round = 0; round < rounds; ++round) {
        probe.begin("stop");
        QTimer::singleShot(0, [] {
            QElapsedTimer held;
            held.start();
            while (held.elapsed() < 300) {
            }
        });
        waitFor([] { return false; }, 500);
        if (!note("a known 300 ms stop (the probe's check)", probe.end(), true))
            return 1;

        const int graphsBefore = chart->graphCount();
        probe.begin("open");
        window.openFile(path);
        const bool opened = waitFor([&] { return chart->graphCount() > graphsBefore; }, 600000);
        waitStill(chart, 500, 600000);
        if (!note("File > Open of the 1,000,000 rows", probe.end(), opened))
            return 1;

        int references = 0;
        const QMetaObject::Connection referenceTaken = QObject::connect(
            &window, &MainWindow::referenceValid, [&references](bool valid) { references += valid ? 1 : 0; });
        probe.begin("reference");
        window.ui->REFBT->click();
        const bool referenced = waitFor([&] { return references > 0; }, 30000);
        QObject::disconnect(referenceTaken);
        waitStill(chart, 500, 600000);
        if (!note("REFERENCE over that graph", probe.end(), referenced))
            return 1;

        int replots = 0;
        const QMetaObject::Connection replotted =
            QObject::connect(chart, &QCustomPlot::afterReplot, [&replots] { ++replots; });
        probe.begin("capture");
        window.ui->CSBT->click();
        const bool captured = waitFor([&] { return replots > 0; }, 30000);
        waitStill(chart, 500, 600000);
        QObject::disconnect(replotted);
        if (!note("a capture over that graph", probe.end(), captured))
            return 1;

        // The chart's part of CLEAR ALL alone, then the whole over a graph
        // opened again.
        probe.begin("chart clear");
        chart->clearAll(false);
        waitStill(chart, 500, 600000);
        if (!note("the chart's clear alone", probe.end(), chart->graphCount() < graphsBefore + 1))
            return 1;
        // Its one large graph alone on the chart: nothing to share its
        // drawing with.
        const int graphsCleared = chart->graphCount();
        probe.begin("open alone");
        window.openFile(path);
        const bool openedAlone = waitFor([&] { return chart->graphCount() > graphsCleared; }, 600000);
        waitStill(chart, 500, 600000);
        if (!note("File > Open of the rows over the chart cleared", probe.end(), openedAlone))
            return 1;

        const int graphsShown = chart->graphCount();
        probe.begin("clear");
        under.user().then(ModalResponder::reject()); // spectra only
        window.ui->CABT->click();
        const bool cleared = waitFor([&] { return chart->graphCount() < graphsShown; }, 30000);
        waitStill(chart, 500, 600000);
        if (!note("CLEAR ALL", probe.end(), cleared))
            return 1;
    }

    std::printf("Longest hold of the window at a time, seen from outside (medians of %d rounds; range):\n", rounds);
    for (const std::string &step : order) {
        std::vector<double> &held = figures[step];
        std::sort(held.begin(), held.end());
        std::printf("  %-56s %7.1f ms  (%.1f-%.1f)\n", step.c_str(), held[held.size() / 2], held.front(),
                    held.back());
    }
    return 0;
}
