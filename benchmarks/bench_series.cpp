// Cost per item as a series grows, in the analysis tabs (shown at 1280 x 720;
// the timelapse tab in the program's window, maximized): timelapse captures
// to 1,500, as the window hands them to the tab (model, 3D data and tab, with the 3D view's
// first show counted, drawn, and the longest the window was held at a
// time), colorimetry samples (values, list, table and both diagrams) and
// Beer-Lambert samples to 200 (values, table and both charts, replots
// included; three runs, with the growth from 10 to 200 as a ratio).
// Each figure is the mean and the median time per item over the last tenth of the
// items up to that count, at least five. Timelapse also states its resident memory per
// capture.
//
// The 3D view needs OpenGL on a display: without DISPLAY (nor a platform
// given) it runs itself on a virtual one, as
//     xvfb-run -a -s "-screen 0 1920x1080x24" bench_series [timelapse-points [part]]
// timelapse-points defaults to 1024; part (timelapse, colorimetry or
// beer-lambert) runs that part alone.
// Without a usable display the timelapse part is refused rather than measured
// without its view.

#include "BenchSupport.h"
#include "MainWindow.h"
#include "ModBeerLambert.h"
#include "ModLighting.h"
#include "ModTimelapse.h"
#include "SpectroTabWidget.h"
#include "ui_mainwindow.h"
#include "TimelapseChart.h"
#include "SpectrumObjects.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPaintEvent>
#include <QSettings>
#include <QSurface3DSeries>
#include <QSurfaceDataItem>
#include <QSurfaceDataProxy>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <algorithm>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace
{

QVector<double> grid(int points, double from, double to)
{
    QVector<double> x(points);
    for (int i = 0; i < points; ++i)
        x[i] = from + (to - from) * i / (points - 1);
    return x;
}

QVector<double> peak(const QVector<double> &x, int k)
{
    QVector<double> y(x.size());
    for (int i = 0; i < x.size(); ++i)
        y[i] = 1000 + 800 * std::exp(-std::pow((x[i] - 500 - (k % 50)) / 40, 2)) + 10 * std::sin(i * 0.3 + k);
    return y;
}

// Where the process's memory is, in KiB: resident, the malloc heap's blocks
// in use, and blocks freed but still held by malloc (kept for reuse, not
// returned to the system).
struct MemoryUse {
    qint64 resident = 0;
    qint64 heapInUse = 0;
    qint64 heapFreeKept = 0;
};

MemoryUse memoryUse()
{
    const struct mallinfo2 heap = mallinfo2();
    return {residentKiB(), qint64((heap.uordblks + heap.hblkhd) / 1024), qint64(heap.fordblks / 1024)};
}

// The pixels the window's widgets painted (the 3D view, a window of its own,
// is not among them): what drawing a capture costs around the view.
class PaintedPixels : public QObject
{
public:
    explicit PaintedPixels(QWidget *window)
    {
        window->installEventFilter(this);
        for (QWidget *widget : window->findChildren<QWidget *>())
            widget->installEventFilter(this);
    }
    qint64 pixels = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            for (const QRect &rect : static_cast<QPaintEvent *>(event)->region())
                pixels += qint64(rect.width()) * rect.height();
        }
        return false;
    }
};

// Runs the event loop once; returns how long that held the thread, in ms.
double pumpOnce(int maxMs)
{
    QElapsedTimer clock;
    clock.start();
    QCoreApplication::processEvents(QEventLoop::AllEvents, maxMs);
    return double(clock.nsecsElapsed()) / 1e6;
}

// Adds items 1..last; prints, before each checkpoint, the mean and the median
// time per item over the last tenth of the items (at least the last five, so
// that the first checkpoints do not rest on one item), and the mean over the
// whole step since the previous one, settle() included: work deferred and
// done for many items at once (the timelapse view's redraws) counts in the
// step's mean. Also the longest one item, or one turn of the event loop in
// settle() (which returns its longest), held the thread in the step.
// Returns the median at each checkpoint.
std::vector<double> grow(const char *what, const std::vector<int> &checkpoints, const std::function<void(int)> &add,
                         const std::function<double()> &settle = [] { return 0.0; })
{
    constexpr int fewestTimed = 5;
    std::vector<double> medians;
    int done = 0;
    for (int checkpoint : checkpoints) {
        const int stepFrom = done + 1;
        const int timedFrom = std::max(stepFrom, checkpoint - std::max(fewestTimed, checkpoint / 10) + 1);
        QElapsedTimer step;
        step.start();
        double longest = 0;
        for (; done + 1 < timedFrom; ++done) {
            QElapsedTimer clock;
            clock.start();
            add(done + 1);
            longest = std::max(longest, double(clock.nsecsElapsed()) / 1e6);
        }
        std::vector<double> itemMs;
        for (; done < checkpoint; ++done) {
            QElapsedTimer clock;
            clock.start();
            add(done + 1);
            itemMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        const double mean = std::accumulate(itemMs.begin(), itemMs.end(), 0.0) / double(itemMs.size());
        longest = std::max(longest, *std::max_element(itemMs.begin(), itemMs.end()));
        std::nth_element(itemMs.begin(), itemMs.begin() + itemMs.size() / 2, itemMs.end());
        const double median = itemMs[itemMs.size() / 2];
        medians.push_back(median);
        longest = std::max(longest, settle());
        const double perStepItem = double(step.nsecsElapsed()) / 1e6 / (checkpoint - stepFrom + 1);
        std::printf("%-12s at %6d: %8.3f ms per item, median %8.3f, over items %d-%d (%8.3f over items %d-%d, "
                    "%.0f items/s shown); window held at most %.1f ms at a time over items %d-%d\n",
                    what, checkpoint, mean, median, timedFrom, checkpoint, perStepItem, stepFrom, checkpoint,
                    1000.0 / perStepItem, longest, stepFrom, checkpoint);
        std::fflush(stdout);
    }
    return medians;
}

} // namespace

int main(int argc, char **argv)
{
    // The 3D view is the cost being measured.
    rerunOnVirtualDisplayIfNone(argc, argv);
    QTemporaryDir home;
    runPrivatelyOnDisplay(home);
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const int points = argc > 1 ? std::atoi(argv[1]) : 1024;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const auto runs = [&only](const char *part) { return only.isEmpty() || only == QLatin1String(part); };

    if (runs("timelapse")) {
        // The program's window, maximized, with the Timelapse tab on; the
        // user picks the tab and starts: the 3D view's first show counts in
        // the first captures' figures.
        QSettings(QStringLiteral("Brevant"), QStringLiteral("Veltranova"))
            .setValue(QStringLiteral("MainWindow/MOD_Timelapse"), 1);
        MainWindow window;
        window.showMaximized();
        QElapsedTimer started;
        started.start();
        while (started.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        window.ui->tabWidget->selectTab(QStringLiteral("Timelapse"));
        ModTimelapse &timelapse = *window.modTimelapse;
        const QVector<double> x = grid(points, 350, 1000);
        const int last = 1500;
        const PaintedPixels painted(&window);
        qint64 paintedBefore = 0;
        const MemoryUse before = memoryUse();
        MemoryUse previous = before;
        int previousCount = 0;
        // Until the view holds every capture and has drawn them; then where
        // the memory went since the start and per capture since the last
        // checkpoint. One row of the graph's own data is points x
        // sizeof(QSurfaceDataItem) (24 bytes: a position and a pointer).
        const auto shown = [&] {
            QElapsedTimer settling;
            settling.start();
            const int rows = timelapse.chart()->captures().size();
            // The view may show a sample of the rows: the last is always among them.
            const auto lastShown = [&] {
                const QtDataVisualization::QSurfaceDataArray *array = timelapse.chart()->series()->dataProxy()->array();
                return !array->isEmpty() && !array->last()->isEmpty() && array->last()->last().z() == float(rows - 1);
            };
            double longest = 0;
            while (!lastShown() && settling.elapsed() < 600000)
                longest = std::max(longest, pumpOnce(10));
            QElapsedTimer drawing;
            drawing.start();
            while (drawing.elapsed() < 100)
                longest = std::max(longest, pumpOnce(10));
            const MemoryUse now = memoryUse();
            const double step = rows - previousCount;
            std::printf("timelapse    memory at %4d: resident %+8lld KiB, heap in use %+8lld, freed but kept %+8lld; "
                        "per capture since %d: %7.1f / %7.1f / %7.1f KiB (row data %.1f KiB)\n",
                        rows, now.resident - before.resident, now.heapInUse - before.heapInUse,
                        now.heapFreeKept - before.heapFreeKept, previousCount,
                        (now.resident - previous.resident) / step, (now.heapInUse - previous.heapInUse) / step,
                        (now.heapFreeKept - previous.heapFreeKept) / step,
                        points * double(sizeof(QtDataVisualization::QSurfaceDataItem)) / 1024.0);
            std::printf("timelapse    widgets painted at %4d: %.0f px per capture since %d (the 3D view apart)\n",
                        rows, (painted.pixels - paintedBefore) / step, previousCount);
            paintedBefore = painted.pixels;
            previous = now;
            previousCount = rows;
            return longest;
        };
        grow(
            "timelapse", {100, 500, last},
            [&](int k) {
                // Each capture in arrays of its own, as from the board, handed
                // by the window to the tab that asked for it.
                timelapse.onNewCapture(grid(points, 350, 1000), peak(x, k));
                QCoreApplication::processEvents();
            },
            shown);
        if (!timelapse.chart()->graph()) {
            std::fprintf(stderr, "timelapse: the 3D view was not built (no display with OpenGL)\n");
            return 1;
        }
        const MemoryUse after = memoryUse();
        std::printf("timelapse: %d points per capture, 3D view shown, resident %+lld KiB over %d captures "
                    "(%.1f KiB per capture)\n",
                    points, after.resident - before.resident, last, double(after.resident - before.resident) / last);
        // What of it malloc holds free: returned here to tell it from memory in use.
        malloc_trim(0);
        const MemoryUse trimmed = memoryUse();
        std::printf("timelapse: after malloc_trim resident %+lld KiB (%.1f KiB per capture)\n",
                    trimmed.resident - before.resident, double(trimmed.resident - before.resident) / last);
        // A cleared series, drawn empty: what the view gives back, and what
        // of that malloc keeps.
        timelapse.onClearTimelapse();
        QElapsedTimer drawing;
        drawing.start();
        while (drawing.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const MemoryUse cleared = memoryUse();
        QElapsedTimer trimming;
        trimming.start();
        malloc_trim(0);
        const double trimMs = trimming.nsecsElapsed() / 1e6;
        std::printf("timelapse: cleared, resident %+lld KiB, heap in use %+lld, freed but kept %+lld; "
                    "after malloc_trim (%.1f ms) resident %+lld KiB\n",
                    cleared.resident - before.resident, cleared.heapInUse - before.heapInUse,
                    cleared.heapFreeKept - before.heapFreeKept, trimMs, memoryUse().resident - before.resident);
    }

    if (runs("colorimetry")) {
        ModLighting lighting;
        lighting.resize(1247, 584);
        lighting.show();
        QCoreApplication::processEvents();
        grow("colorimetry", {10, 100, 500}, [&](int k) {
            Spectrum::SpectrumObject s;
            s.name = QStringLiteral("sample %1").arg(k);
            for (double nm = 300; nm <= 900; nm += 0.5) {
                s.processedX << nm;
                s.processedY << 20 + 60 * std::exp(-std::pow((nm - 400 - k % 300) / 60, 2));
            }
            lighting.importSpectrum(s, true);
            QCoreApplication::processEvents();
        });
    }

    if (runs("beer-lambert")) {
        // Growth from 10 to 200 samples, as the ratio of the median times per
        // sample; one run varies with the machine's load, so three fresh tabs
        // are grown and the median ratio is given too.
        const QVector<double> x = grid(2048, 350, 1000);
        std::vector<double> ratios;
        for (int run = 1; run <= 3; ++run) {
            ModBeerLambert beerLambert;
            beerLambert.resize(1280, 720);
            beerLambert.show();
            QCoreApplication::processEvents();
            const std::vector<double> medians = grow("beer-lambert", {10, 50, 100, 200}, [&](int k) {
                beerLambert.onNewCapture(x, peak(x, k));
                QCoreApplication::processEvents();
            });
            ratios.push_back(medians.back() / medians.front());
            std::printf("beer-lambert run %d: 200 / 10 = %.2f\n", run, ratios.back());
        }
        std::sort(ratios.begin(), ratios.end());
        std::printf("beer-lambert: median ratio 200 / 10 = %.2f (runs %.2f to %.2f)\n", ratios[1], ratios.front(),
                    ratios.back());
    }
    return 0;
}
