// Cost per item as a series grows, in the analysis tabs (offscreen, shown at
// 1280 x 720): timelapse captures (model, 3D data and tab), colorimetry
// samples (values, list, table and both diagrams) and Beer-Lambert samples
// (values, table and both charts, replots included). Each figure is the mean
// time per item over the last tenth of the items up to that count.
// Timelapse also states its resident memory per capture.
//
//     bench_series [timelapse-points]      (default 1024)

#include "BenchSupport.h"
#include "ModBeerLambert.h"
#include "ModLighting.h"
#include "ModTimelapse.h"
#include "SpectrumObjects.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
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

// Adds items 1..last; prints the mean time per item over the last tenth
// before each checkpoint.
void grow(const char *what, const std::vector<int> &checkpoints, const std::function<void(int)> &add)
{
    int done = 0;
    for (int checkpoint : checkpoints) {
        const int timedFrom = checkpoint - std::max(1, checkpoint / 10) + 1;
        for (; done + 1 < timedFrom; ++done)
            add(done + 1);
        QElapsedTimer clock;
        clock.start();
        for (; done < checkpoint; ++done)
            add(done + 1);
        const double perItem = double(clock.nsecsElapsed()) / 1e6 / (checkpoint - timedFrom + 1);
        std::printf("%-12s at %6d: %8.3f ms per item\n", what, checkpoint, perItem);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    usePrivateHome(home);
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const int points = argc > 1 ? std::atoi(argv[1]) : 1024;

    {
        ModTimelapse timelapse;
        timelapse.resize(1280, 720);
        timelapse.show();
        QCoreApplication::processEvents();
        const QVector<double> x = grid(points, 350, 1000);
        const qint64 before = residentKiB();
        grow("timelapse", {100, 1000, 10000}, [&](int k) {
            timelapse.onNewCapture(x, peak(x, k));
            QCoreApplication::processEvents();
        });
        const qint64 after = residentKiB();
        std::printf("timelapse: %d points per capture, resident %+lld KiB over 10000 captures (%.1f KiB per capture)\n",
                    points, after - before, double(after - before) / 10000);
    }

    {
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

    {
        ModBeerLambert beerLambert;
        beerLambert.resize(1280, 720);
        beerLambert.show();
        QCoreApplication::processEvents();
        const QVector<double> x = grid(2048, 350, 1000);
        grow("beer-lambert", {10, 50}, [&](int k) {
            beerLambert.onNewCapture(x, peak(x, k));
            QCoreApplication::processEvents();
        });
    }
    return 0;
}
