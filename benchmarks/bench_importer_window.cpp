// File > Open of a 1,000,000-point spectrum CSV (rows of varying width) in
// the main window, the first open after the program starts, from the call
// the file dialog's Return makes to the chart drawn; against numpy.loadtxt
// reading the same file in a fresh process (timed inside python).
//
// Each round starts a fresh process of this program that builds the window
// (offscreen at 1920x1080 unless a platform is given), opens the file once
// and reports; numpy's read follows, the two sides alternately. Printed:
// medians of the open (the window held in one stretch), the paint that
// shows it, their sum, the chart's full replots and the page faults.
//
// bench_importer_window [points] [rounds]
// bench_importer_window --open FILE    (one open; prints the figures)

#include "bench_importer_files.h"

#include "BenchSupport.h"
#include "MainWindow.h"
#include "OrlaChart.h"
#include "PaintCounter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace ImporterBench;

namespace
{

// One open in a fresh window; prints "open_ms paint_ms replots faults".
int openOnce(const QString &path)
{
    QTemporaryDir home;
    runPrivatelyOffscreen(home);
    int argc = 1;
    char name[] = "bench_importer_window";
    char *argv[] = {name, nullptr};
    QApplication application(argc, argv);
    MainWindow window;
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        window.setWindowState(Qt::WindowNoState);
        window.setGeometry(0, 0, 1920, 1080);
        window.show();
    } else {
        window.showMaximized();
    }
    QCoreApplication::processEvents();
    auto *chart = window.findChild<OrlaChart *>(QStringLiteral("GV"));
    PaintCounter painted(chart);
    int replots = 0;
    QObject::connect(chart, &QCustomPlot::afterReplot, [&replots] { ++replots; });

    const long faults = pageFaults();
    QElapsedTimer clock;
    clock.start();
    window.openFile(path);
    const double openMs = clock.nsecsElapsed() / 1e6;
    QCoreApplication::processEvents();
    const double totalMs = clock.nsecsElapsed() / 1e6;
    if (painted.paints == 0 || chart->graphCount() < 2) {
        std::fprintf(stderr, "the opened graph was not drawn\n");
        return 1;
    }
    std::printf("%.3f %.3f %d %ld\n", openMs, totalMs - openMs, replots, pageFaults() - faults);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc > 2 && QByteArray(argv[1]) == "--open")
        return openOnce(QString::fromLocal8Bit(argv[2]));
    const int points = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    QCoreApplication app(argc, argv);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spectrum.csv"));
    const QByteArray bytes = varyingCsv(points);
    if (!writeFile(path, bytes)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::vector<double> open, paint, total, replots, faults, numpy;
    for (int r = 0; r < rounds; ++r) {
        const std::vector<double> child =
            freshProcess(QCoreApplication::applicationFilePath(), {QStringLiteral("--open"), path});
        const std::vector<double> read = numpyReads(path, points, 1);
        if (child.size() != 4 || read.size() != 1) {
            std::fprintf(stderr, "a round failed\n");
            return 1;
        }
        open.push_back(child[0]);
        paint.push_back(child[1]);
        total.push_back(child[0] + child[1]);
        replots.push_back(child[2]);
        faults.push_back(child[3]);
        numpy.push_back(read[0]);
    }
    std::printf("File > Open of %d points (%.1f MB, rows of varying width), first open of a fresh window, "
                "median of %d\n",
                points, bytes.size() / 1e6, rounds);
    std::printf("  open (window held)   %8.1f ms  (%.0f full replots, %.0f page faults)\n", median(open),
                median(replots), median(faults));
    std::printf("  paint                %8.1f ms\n", median(paint));
    std::printf("  open to drawn        %8.1f ms\n", median(total));
    std::printf("  numpy.loadtxt        %8.1f ms  (first read of a fresh process)\n", median(numpy));
    std::printf("  ratio                %8.2f (below 1: drawn before numpy has read)\n",
                median(total) / median(numpy));
    return 0;
}
