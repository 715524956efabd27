// Times OrlaChart::refresh() plus one replot (a full refresh) for 1, 10 and
// 50 graphs of 2048 and 8192 points in every x and y mode, then a live
// capture (addLiveSpectrum: the capture's layer only) among those graphs.
// The pixel rows draw spectra taken in pixel mode. Runs offscreen unless a
// platform is given. Prints one line per case with the median and the
// slowest of its runs, in milliseconds.

#include "OrlaChart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

const char *const kXModes[] = {"nm", "pixel", "cm-1", "Raman"};
const char *const kYModes[] = {"intensity", "%R", "%T", "absorbance"};

QVector<double> wavelengths(int points, bool pixel)
{
    QVector<double> x(points);
    for (int i = 0; i < points; ++i)
        x[i] = pixel ? i : 300 + 600.0 * i / points;
    return x;
}

QVector<double> spectrum(const QVector<double> &x, int seed)
{
    QVector<double> y(x.size());
    for (int i = 0; i < x.size(); ++i)
        y[i] = 2000 + 1500 * std::exp(-std::pow((x[i] - 450 - 7 * seed) / 15, 2)) + 50 * std::sin(i * 0.37 + seed);
    return y;
}

// The chart of one case: a reference taken, then the graphs, "Capture" last.
void fill(OrlaChart &chart, int graphs, int points, bool pixel)
{
    if (pixel)
        chart.setXmode(1, true);
    const QVector<double> x = wavelengths(points, pixel);
    chart.setLaserWavelength(532);
    chart.setReflectiveCoefficients(x, QVector<double>(points, 0.98));
    chart.addSpectrum("Capture", x, QVector<double>(points, 3500), false);
    chart.setCaptureAsGlobalReference();
    for (int g = 1; g < graphs; ++g)
        chart.addSpectrum(QStringLiteral("Sample %1").arg(g), x, spectrum(x, g), false);
    chart.addSpectrum("Capture", x, spectrum(x, 0), false);
}

double median(std::vector<double> runs)
{
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    out << "graphs points xmode  ymode       median_ms  max_ms\n";
    const auto row = [&out](int graphs, int points, const char *xMode, const char *yMode, std::vector<double> times) {
        out << qSetFieldWidth(6) << graphs << qSetFieldWidth(7) << points << qSetFieldWidth(0) << ' '
            << qSetFieldWidth(6) << Qt::left << xMode << qSetFieldWidth(0) << ' ' << qSetFieldWidth(11) << yMode
            << Qt::right << qSetFieldWidth(10) << QString::number(median(times), 'f', 2) << qSetFieldWidth(8)
            << QString::number(*std::max_element(times.cbegin(), times.cend()), 'f', 2) << qSetFieldWidth(0) << '\n';
        out.flush();
    };

    for (int graphs : {1, 10, 50}) {
        for (int points : {2048, 8192}) {
            const int runs = std::max(7, 60 / graphs);
            for (int xMode = 0; xMode < 4; ++xMode) {
                OrlaChart chart;
                chart.resize(1280, 720);
                fill(chart, graphs, points, xMode == 1);
                for (int yMode = 0; yMode < 4; ++yMode) {
                    chart.setXmode(xMode, true);
                    chart.setYmode(yMode, true);
                    chart.autoScaleXY();
                    std::vector<double> times;
                    for (int run = 0; run < runs; ++run) {
                        QElapsedTimer timer;
                        timer.start();
                        chart.refresh(false);
                        chart.replot();
                        times.push_back(timer.nsecsElapsed() / 1e6);
                    }
                    row(graphs, points, kXModes[xMode], kYModes[yMode], times);
                }
            }
        }
    }

    out << "live capture (its layer only):\n";
    for (int graphs : {1, 10, 50}) {
        for (int points : {2048, 8192}) {
            for (int xMode : {0, 1}) {
                OrlaChart chart;
                chart.resize(1280, 720);
                fill(chart, graphs, points, xMode == 1);
                const QVector<double> x = wavelengths(points, xMode == 1);
                chart.addLiveSpectrum("Capture", x, spectrum(x, 0)); // moves it to its layer
                chart.autoScaleXY();
                std::vector<double> times;
                for (int run = 1; run <= 30; ++run) {
                    const QVector<double> y = spectrum(x, run);
                    QElapsedTimer timer;
                    timer.start();
                    chart.addLiveSpectrum("Capture", x, y);
                    times.push_back(timer.nsecsElapsed() / 1e6);
                }
                row(graphs, points, kXModes[xMode], kYModes[0], times);
            }
        }
    }
    return 0;
}
