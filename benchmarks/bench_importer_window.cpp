// File > Open of a 1,000,000-point spectrum CSV (as a board's capture
// resampled finely gives it: every x its own, noisy counts) in the main window, the first open after the program starts, from the call
// the file dialog's Return makes to the chart drawn; against numpy.loadtxt
// reading the same file in a fresh process (timed inside python).
//
// Each round starts a fresh process of this program that builds the window
// (maximized on the display), opens the file once and reports; numpy's read
// follows, the two sides alternately. Then another fresh process opens it
// with a probe that turns the event loop as often as it can and times each
// turn: the longest the window was held at a time. The probe takes a core
// of its own, so the time to drawn is taken without it. Printed: medians of
// the time to the chart drawn (the turn of the event loop after its last
// paint), the chart's full replots and the page faults, and of the longest
// hold, with its range.
//
// What is drawn is measured as a user meets it: without DISPLAY (nor a
// platform given) it runs itself on a virtual X display, as
//     xvfb-run -a -s "-screen 0 1920x1080x24" bench_importer_window [points] [rounds]
// bench_importer_window --open FILE    (one open; prints the figures)
// bench_importer_window --held FILE    (one open under the probe)

#include "bench_importer_files.h"

#include "BenchSupport.h"
#include "MainWindow.h"
#include "OrlaChart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ImporterBench;

namespace
{

// The moment the chart's last paint so far was over (the next turn of the
// event loop), on clock; -1 before any.
class PaintEnds : public QObject
{
public:
    PaintEnds(QWidget *widget, const QElapsedTimer &clock) : QObject(widget), clock(clock)
    {
        widget->installEventFilter(this);
    }
    double lastMs = -1;
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            QTimer::singleShot(0, this, [this] { lastMs = clock.nsecsElapsed() / 1e6; });
        }
        return false;
    }

private:
    const QElapsedTimer &clock;
};

// One open in a fresh window; prints "drawn_ms longest_hold_ms replots
// faults", the longest hold 0 unless probed.
int openOnce(const QString &path, bool probed)
{
    QTemporaryDir home;
    runPrivatelyOnDisplay(home);
    int argc = 1;
    char name[] = "bench_importer_window";
    char *argv[] = {name, nullptr};
    QApplication application(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    MainWindow window;
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        window.setWindowState(Qt::WindowNoState);
        window.setGeometry(0, 0, 1920, 1080);
        window.show();
    } else {
        window.showMaximized();
    }
    // Shown and settled, as when the file dialog closes.
    waitFor([] { return false; }, 500);
    auto *chart = window.findChild<OrlaChart *>(QStringLiteral("GV"));
    const int graphsBefore = chart->graphCount();
    int replots = 0;
    QObject::connect(chart, &QCustomPlot::afterReplot, [&replots] { ++replots; });

    const long faults = pageFaults();
    QElapsedTimer clock;
    StallMonitor hold;
    if (probed)
        hold.start();
    clock.start();
    PaintEnds painted(chart, clock);
    window.openFile(path);
    // The graphs are in, then drawn: the chart's last paint before it stays
    // still for a while is the picture the user is left with.
    const bool opened = waitFor([&] { return chart->graphCount() > graphsBefore; }, 600000);
    int paintsSeen = -1;
    QElapsedTimer still;
    still.start();
    waitFor(
        [&] {
            if (painted.paints != paintsSeen) {
                paintsSeen = painted.paints;
                still.restart();
            }
            return painted.lastMs >= 0 && still.elapsed() > 300;
        },
        600000);
    hold.pass();
    const double longest = probed ? hold.worstMs() : 0.0;
    if (!opened || painted.paints == 0) {
        std::fprintf(stderr, "the opened graph was not drawn\n");
        return 1;
    }
    std::printf("%.3f %.3f %d %ld\n", painted.lastMs, longest, replots,
                pageFaults() - faults);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    rerunOnVirtualDisplayIfNone(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc > 2 && (QByteArray(argv[1]) == "--open" || QByteArray(argv[1]) == "--held"))
        return openOnce(QString::fromLocal8Bit(argv[2]), QByteArray(argv[1]) == "--held");
    const int points = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    QCoreApplication app(argc, argv);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spectrum.csv"));
    const QByteArray bytes = boardCsv(points);
    if (!writeFile(path, bytes)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::vector<double> drawn, held, replots, faults, numpy, pandas;
    for (int r = 0; r < rounds; ++r) {
        const std::vector<double> child =
            freshProcess(QCoreApplication::applicationFilePath(), {QStringLiteral("--open"), path});
        const std::vector<double> read = numpyReads(path, points, 1);
        const std::vector<double> probed =
            freshProcess(QCoreApplication::applicationFilePath(), {QStringLiteral("--held"), path});
        if (child.size() != 4 || read.size() != 1 || probed.size() != 4) {
            std::fprintf(stderr, "a round failed\n");
            return 1;
        }
        drawn.push_back(child[0]);
        held.push_back(probed[1]);
        replots.push_back(child[2]);
        faults.push_back(child[3]);
        numpy.push_back(read[0]);
        const std::vector<double> pandasRead = pandasReads(path, points, 1);
        if (pandasRead.size() == 1)
            pandas.push_back(pandasRead[0]);
    }
    const auto [fewest, most] = std::minmax_element(held.begin(), held.end());
    std::printf("File > Open of %d points (%.1f MB, every x its own, noisy counts), first open of a fresh window (%s), "
                "median of %d\n",
                points, bytes.size() / 1e6, qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", "xcb")), rounds);
    std::printf("  open to drawn        %8.1f ms  (%.0f full replots, %.0f page faults)\n", median(drawn),
                median(replots), median(faults));
    std::printf("  window held at most  %8.1f ms at a time (%.0f-%.0f ms over the rounds; opens of their own)\n",
                median(held), *fewest, *most);
    std::printf("  numpy.loadtxt        %8.1f ms  (first read of a fresh process)\n", median(numpy));
    std::printf("  ratio                %8.2f (below 1: drawn before numpy has read)\n",
                median(drawn) / median(numpy));
    if (!pandas.empty()) {
        std::printf("  pandas.read_csv      %8.1f ms  (first read of a fresh process)\n", median(pandas));
        std::printf("  ratio to pandas      %8.2f\n", median(drawn) / median(pandas));
    }
    return 0;
}
