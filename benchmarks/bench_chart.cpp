// Times OrlaChart::refresh() plus one replot (a full refresh) for 1, 10 and
// 50 graphs of 2048 and 8192 points in every x and y mode, then a live
// capture (addLiveSpectrum in the autoscale mode, the default, with noise
// that moves the extremes, so the axes move every time) among those graphs.
// The pixel rows draw spectra taken in pixel mode. "bench_chart GRAPHS POINTS"
// runs that case alone. Between the two parts, the stroking options of a
// plain plot of 10 graphs of 8192 points are timed, and the chart against a
// plain plot of the same graphs, pens, hints and ranges, replotted and
// painted at 1280x720 and at a maximized size. Runs offscreen unless a
// platform is given. Prints one line per case with the median and the
// slowest of its runs, in milliseconds. Last, the chart of the PDF report
// (File > Export) of a maximized chart of 10 overlays of 8191 points with a
// sensor's noise (sigma 300 counts) at every point: the time the GUI thread
// is held while its drawing is recorded, and the time a worker then takes to
// paint the page.
//
// "bench_chart report" runs the report alone, as a user meets it: File >
// Export (PDF) of those overlays in a maximized main window, on an X display
// (a virtual one of its own when there is none), the save dialog answered as
// soon as it is drawn. Per export: the click to the dialog drawn, Return to
// the file written, and the longest the event loop was held at a time over
// both; then the drawing row above.
//
// "bench_chart hidden" times live captures given to a maximized chart of
// those overlays while it is not on screen (its tab not current, as while
// the Timelapse tab takes a series): the first capture (a new live graph)
// and the next ones, and then the chart shown again.

#include "BenchSupport.h"
#include "MainWindow.h"
#include "OrlaChart.h"
#include "PdfReport.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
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

// spectrum() with the noise of a sensor: one sample sets a new maximum and
// one a new minimum, different each run.
QVector<double> noisySpectrum(const QVector<double> &x, int run)
{
    QVector<double> y = spectrum(x, 0);
    const int n = y.size();
    y[(run * 7919) % n] = 4000 + (run * 37) % 400;
    y[(run * 104729) % n] = 1000 - (run * 53) % 300;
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

// A plain plot of `graphs` 2-px graphs of `points` points.
void fillPlain(QCustomPlot &plot, int graphs, int points)
{
    const QVector<double> x = wavelengths(points, false);
    for (int g = 0; g < graphs; ++g) {
        QCPGraph *graph = plot.addGraph();
        graph->setData(x, spectrum(x, g), true);
        graph->setPen(QPen(QBrush(Qt::black), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    }
    plot.rescaleAxes();
}

// Pixels whose colour differs by more than a quarter of the range in a channel.
double differingPercent(const QImage &a, const QImage &b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            differing += std::abs(qRed(p) - qRed(q)) > 64 || std::abs(qGreen(p) - qGreen(q)) > 64 ||
                         std::abs(qBlue(p) - qBlue(q)) > 64;
        }
    return 100.0 * differing / (a.width() * a.height());
}

// Shows the plot at that size. A plot never shown keeps drawing at the
// default 640x480 of a new widget whatever its resize asked: the resize
// event that sets its viewport comes with the show.
void showAt(QCustomPlot &plot, QSize size)
{
    plot.resize(size);
    plot.show();
    QCoreApplication::processEvents();
}

double median(std::vector<double> runs)
{
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

// The overlays of the report rows: 10 of 8191 points with a sensor's noise.
void addNoisyOverlays(OrlaChart &chart)
{
    const int points = 8191;
    const QVector<double> x = wavelengths(points, false);
    std::mt19937 random{7};
    std::normal_distribution<double> noise(0, 300);
    for (int g = 0; g < 10; ++g) {
        QVector<double> y(points);
        for (int i = 0; i < points; ++i)
            y[i] = 2000 + 1500 * std::sin(i * 0.001 + g) + noise(random);
        chart.addSpectrum(QStringLiteral("Overlay %1").arg(g), x, y, false);
    }
    chart.autoScaleXY();
}

// Answers the save dialog as a user would, as soon as it is first drawn:
// the whole path typed, then Return. Notes when it was drawn.
class DialogAnswerer : public QObject
{
public:
    DialogAnswerer(QString path, const QElapsedTimer &clock, std::function<void()> pressingReturn)
        : path(std::move(path)), clock(clock), pressingReturn(std::move(pressingReturn))
    {
        qApp->installEventFilter(this);
    }
    double drawnMs = -1;
    double returnMs = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        auto *dialog = widget ? qobject_cast<QFileDialog *>(widget->window()) : nullptr;
        if (event->type() != QEvent::Paint || !dialog || drawnMs >= 0)
            return false;
        drawnMs = clock.nsecsElapsed() / 1e6;
        QTimer::singleShot(0, dialog, [this, dialog] {
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!name) {
                dialog->reject();
                return;
            }
            name->setText(path);
            pressingReturn();
            returnMs = clock.nsecsElapsed() / 1e6;
            QTest::keyClick(name, Qt::Key_Return);
        });
        return false;
    }

private:
    QString path;
    const QElapsedTimer &clock;
    std::function<void()> pressingReturn;
};

// File > Export (PDF) through a maximized main window, as a user meets it.
void windowReportRow(QTextStream &out)
{
    MainWindow window;
    window.showMaximized();
    auto *chart = window.findChild<OrlaChart *>(QStringLiteral("GV"));
    auto *exportAction = window.findChild<QAction *>(QStringLiteral("actionExport"));
    addNoisyOverlays(*chart);
    waitFor([] { return false; }, 500); // shown and drawn
    QTemporaryDir folder;
    std::vector<double> dialogs, files, holds, holdsAfterReturn;
    for (int run = 0; run < 5; ++run) {
        const QString path = folder.filePath(QStringLiteral("report%1.pdf").arg(run));
        StallMonitor monitor;
        QElapsedTimer clock;
        double heldToReturn = 0;
        DialogAnswerer user(path, clock, [&] {
            heldToReturn = monitor.worstMs();
            monitor.start(); // from here on: the stretches after Return
        });
        QTimer::singleShot(0, &window, [&] {
            monitor.start();
            clock.start();
            exportAction->trigger(); // as a click does
            monitor.pass();
        });
        if (!waitFor([&] { return QFileInfo(path).size() > 0; }, 120000)) {
            out << "report: no file written\n";
            return;
        }
        monitor.pass();
        const double writtenMs = clock.nsecsElapsed() / 1e6;
        monitor.stop();
        dialogs.push_back(user.drawnMs);
        files.push_back(writtenMs - user.returnMs);
        holds.push_back(std::max(heldToReturn, monitor.worstMs()));
        holdsAfterReturn.push_back(monitor.worstMs());
        out << "  export " << run + 1 << ": click to dialog drawn " << QString::number(user.drawnMs, 'f', 1)
            << " ms, Return to file written " << QString::number(writtenMs - user.returnMs, 'f', 1)
            << " ms, event loop held at most " << QString::number(holds.back(), 'f', 1) << " ms ("
            << QString::number(holdsAfterReturn.back(), 'f', 1) << " ms after Return)\n";
        out.flush();
        waitFor([] { return false; }, 300); // the popup and repaints settle
    }
    const auto figures = [](const std::vector<double> &runs) {
        return QStringLiteral("median %1 ms, max %2 ms")
            .arg(median(runs), 0, 'f', 1)
            .arg(*std::max_element(runs.cbegin(), runs.cend()), 0, 'f', 1);
    };
    out << "File > Export (PDF), 10 noisy overlays of 8191 points, maximized window on "
        << QGuiApplication::platformName() << ":\n"
        << "  click to dialog drawn:   " << figures(dialogs) << "\n"
        << "  Return to file written:  " << figures(files) << "\n"
        << "  event loop held:         " << figures(holds) << "\n"
        << "    after Return:          " << figures(holdsAfterReturn) << "\n";
    out.flush();
}

// The report's drawing of a maximized chart of noisy overlays, recorded on
// the GUI thread, then its page painted as a worker paints it.
void reportRow(QTextStream &out)
{
    OrlaChart chart;
    showAt(chart, QSize(1920, 1080));
    addNoisyOverlays(chart);
    std::vector<double> holds;
    std::vector<double> pages;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer clock;
        clock.start();
        PdfReport::Page page;
        page.chart = chart.reportDrawing();
        holds.push_back(clock.nsecsElapsed() / 1e6);
        clock.start();
        const QByteArray pdf = PdfReport::pdf(page);
        pages.push_back(clock.nsecsElapsed() / 1e6);
        if (pdf.isEmpty())
            out << "report: no page painted\n";
    }
    out << "report drawing, 10 noisy overlays of 8191 points, 1920x1080: median "
        << QString::number(median(holds), 'f', 1) << " ms, max "
        << QString::number(*std::max_element(holds.cbegin(), holds.cend()), 'f', 1)
        << " ms held; its page painted in median " << QString::number(median(pages), 'f', 1) << " ms, max "
        << QString::number(*std::max_element(pages.cbegin(), pages.cend()), 'f', 1) << " ms\n";
    out.flush();
}

// Live captures to a hidden chart of noisy overlays, then its show.
void hiddenRow(QTextStream &out)
{
    // In a tab of its own, as in the window.
    QWidget tab;
    auto *chart = new OrlaChart(&tab);
    chart->resize(1920, 1080);
    tab.resize(1920, 1080);
    tab.show();
    addNoisyOverlays(*chart);
    waitFor([] { return false; }, 300);
    tab.hide();
    const QVector<double> x = wavelengths(2048, false);
    std::vector<double> times;
    for (int run = 0; run < 21; ++run) {
        QElapsedTimer timer;
        timer.start();
        chart->addLiveSpectrum(QStringLiteral("Capture"), x, noisySpectrum(x, run), true);
        QCoreApplication::processEvents();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double first = times.front();
    times.erase(times.begin());
    QElapsedTimer timer;
    timer.start();
    tab.show();
    QCoreApplication::processEvents();
    out << "hidden chart, 10 noisy overlays of 8191 points, 1920x1080: first live capture "
        << QString::number(first, 'f', 1) << " ms, next ones median " << QString::number(median(times), 'f', 1)
        << " ms, max " << QString::number(*std::max_element(times.cbegin(), times.cend()), 'f', 1)
        << " ms; shown again in " << QString::number(timer.nsecsElapsed() / 1e6, 'f', 1) << " ms\n";
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    const bool reportAlone = argc > 1 && QByteArray(argv[1]) == "report";
    const bool hiddenAlone = argc > 1 && QByteArray(argv[1]) == "hidden";
    QTemporaryDir home;
    if (reportAlone) {
        rerunOnVirtualDisplayIfNone(argc, argv);
        runPrivatelyOnDisplay(home);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (hiddenAlone) {
        hiddenRow(out);
        return 0;
    }
    if (reportAlone) {
        windowReportRow(out);
        reportRow(out);
        return 0;
    }
    out << "graphs points xmode  ymode       median_ms  max_ms\n";
    const auto row = [&out](int graphs, int points, const char *xMode, const char *yMode, std::vector<double> times) {
        out << qSetFieldWidth(6) << graphs << qSetFieldWidth(7) << points << qSetFieldWidth(0) << ' '
            << qSetFieldWidth(6) << Qt::left << xMode << qSetFieldWidth(0) << ' ' << qSetFieldWidth(11) << yMode
            << Qt::right << qSetFieldWidth(10) << QString::number(median(times), 'f', 2) << qSetFieldWidth(8)
            << QString::number(*std::max_element(times.cbegin(), times.cend()), 'f', 2) << qSetFieldWidth(0) << '\n';
        out.flush();
    };

    // "bench_chart 10 8192" times that case alone (every mode and the options below).
    const std::vector<int> graphCounts = argc > 2 ? std::vector<int>{std::atoi(argv[1])} : std::vector<int>{1, 10, 50};
    const std::vector<int> pointCounts = argc > 2 ? std::vector<int>{std::atoi(argv[2])} : std::vector<int>{2048, 8192};
    for (int graphs : graphCounts) {
        for (int points : pointCounts) {
            const int runs = std::max(7, 60 / graphs);
            for (int xMode = 0; xMode < 4; ++xMode) {
                OrlaChart chart;
                showAt(chart, QSize(1280, 720));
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

    // What makes stroking 2-px lines cheap: one replot of a plain plot under
    // each option, and how much of the picture differs from the default.
    out << "stroking options, 10 graphs of 8192 points, replot only:\n";
    {
        struct Option {
            const char *name;
            bool antialiased;
            bool fastPolylines;
            bool adaptiveSampling;
            double penWidth;
        };
        const Option options[] = {
            {"the chart's: antialiased, fast polylines", true, true, true, 2},
            {"without fast polylines", true, false, true, 2},
            {"without adaptive sampling", true, true, false, 2},
            {"not antialiased", false, true, true, 2},
            {"1-px pens (cosmetic)", true, true, true, 1},
            {"1-px pens, not antialiased", false, true, true, 1},
        };
        QImage reference;
        for (const Option &option : options) {
            QCustomPlot plot;
            showAt(plot, QSize(1280, 720));
            fillPlain(plot, 10, 8192);
            for (int g = 0; g < plot.graphCount(); ++g) {
                QPen pen = plot.graph(g)->pen();
                pen.setWidthF(option.penWidth);
                plot.graph(g)->setPen(pen);
            }
            plot.setPlottingHint(QCP::phFastPolylines, option.fastPolylines);
            if (!option.antialiased)
                plot.setNotAntialiasedElements(QCP::aePlottables);
            for (int g = 0; g < plot.graphCount(); ++g)
                plot.graph(g)->setAdaptiveSampling(option.adaptiveSampling);
            std::vector<double> times;
            const int runs = option.fastPolylines && option.adaptiveSampling ? 15 : 3;
            for (int run = 0; run < runs; ++run) {
                QElapsedTimer timer;
                timer.start();
                plot.replot();
                times.push_back(timer.nsecsElapsed() / 1e6);
            }
            const QImage picture = plot.toPixmap(1280, 720).toImage();
            if (reference.isNull())
                reference = picture;
            out << qSetFieldWidth(40) << Qt::left << option.name << Qt::right << qSetFieldWidth(10)
                << QString::number(median(times), 'f', 2) << qSetFieldWidth(0) << " ms  "
                << QString::number(differingPercent(reference, picture), 'f', 3) << " % of pixels differ\n";
            out.flush();
        }
    }

    // The two halves of a full refresh of the chart itself.
    {
        OrlaChart chart;
        showAt(chart, QSize(1280, 720));
        fill(chart, 10, 8192, false);
        chart.autoScaleXY();
        std::vector<double> pipeline;
        std::vector<double> drawing;
        for (int run = 0; run < 15; ++run) {
            QElapsedTimer timer;
            timer.start();
            chart.refresh(false);
            pipeline.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            chart.replot();
            drawing.push_back(timer.nsecsElapsed() / 1e6);
        }
        out << "chart, 10 graphs of 8192 points, nm, intensity: refresh " << QString::number(median(pipeline), 'f', 2)
            << " ms, replot " << QString::number(median(drawing), 'f', 2) << " ms\n";
        out.flush();
    }

    // The chart against a plain plot of the same 10 graphs, pens, hints and
    // ranges: replot and the paint that shows it, runs interleaved so that
    // both meet the same load.
    out << "full replot and paint, 10 graphs of 8192 points: chart against plain plot\n";
    for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
        OrlaChart chart;
        showAt(chart, size);
        fill(chart, 10, 8192, false);
        chart.autoScaleXY();
        QCustomPlot plain;
        showAt(plain, size);
        fillPlain(plain, 10, 8192);
        plain.setPlottingHint(QCP::phFastPolylines, true);
        plain.xAxis->setRange(chart.xAxis->range());
        plain.yAxis->setRange(chart.yAxis->range());
        // Per plot: replot (drawing into its buffers), then the paint that shows them.
        std::vector<double> times[2][2];
        for (int run = 0; run < 21; ++run) {
            int which = 0;
            for (QCustomPlot *plot : {static_cast<QCustomPlot *>(&chart), &plain}) {
                QElapsedTimer timer;
                timer.start();
                plot->replot(QCustomPlot::rpQueuedRefresh);
                times[which][0].push_back(timer.nsecsElapsed() / 1e6);
                timer.restart();
                plot->repaint();
                times[which][1].push_back(timer.nsecsElapsed() / 1e6);
                ++which;
            }
        }
        const auto figures = [&](int which) {
            const double replot = median(times[which][0]);
            const double paint = median(times[which][1]);
            return QStringLiteral("%1 ms (replot %2 + paint %3)")
                .arg(replot + paint, 0, 'f', 2)
                .arg(replot, 0, 'f', 2)
                .arg(paint, 0, 'f', 2);
        };
        const double ratio = (median(times[0][0]) + median(times[0][1])) / (median(times[1][0]) + median(times[1][1]));
        out << "  " << size.width() << 'x' << size.height() << ": chart " << figures(0) << ", plain " << figures(1)
            << ", ratio " << QString::number(ratio, 'f', 2) << '\n';
        out.flush();
    }

    out << "live capture, autoscale, noisy extremes:\n";
    for (int graphs : graphCounts) {
        for (int points : pointCounts) {
            for (int xMode : {0, 1}) {
                OrlaChart chart;
                showAt(chart, QSize(1280, 720));
                fill(chart, graphs, points, xMode == 1);
                const QVector<double> x = wavelengths(points, xMode == 1);
                chart.addLiveSpectrum("Capture", x, spectrum(x, 0), true); // moves it to its layer
                chart.autoScaleXY();
                std::vector<double> times;
                for (int run = 1; run <= 30; ++run) {
                    const QVector<double> y = noisySpectrum(x, run);
                    QElapsedTimer timer;
                    timer.start();
                    chart.addLiveSpectrum("Capture", x, y, true);
                    times.push_back(timer.nsecsElapsed() / 1e6);
                }
                row(graphs, points, kXModes[xMode], kYModes[0], times);
            }
        }
    }
    reportRow(out);
    return 0;
}
