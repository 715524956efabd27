// Opening a timelapse CSV file at the limits, as a user sees it: a file of
// as many values as the program opens, written with the noise of real
// captures, opened in the Timelapse tab of the program's window, shown
// maximized, picked just before the first open (the 3D view's first show
// counts), to the view built and drawn. Prints the time from the open to the series in the tab
// and to the view drawn, the longest time the window was held meanwhile,
// and the peak resident memory the open added (the series with its view,
// the quantity the file limit is about); then, on the opened series, each
// change of how it is derived (a reference taken, the Y mode, normalisation
// on and off), made as the tab makes it: the time to its values in the view,
// the longest the window was held meanwhile and the resident memory after it
// and at its peak, once it is given back; the resident memory 3 s after
// Clear; then the reader
// alone, in the same terms, for comparison.
//
// With "save": a live series of that many captures, taken in the tab, saved
// from it (to the file written, the time of the save call itself, the
// longest the window was held meanwhile, the turns of the event loop and the
// peak resident memory the save added, over the resident live series),
// then that file opened again as above, over the series still shown.
//
//
// With "board": as "save", but each capture is decoded from the bytes a
// board sends (16-bit samples with a sensor's noise), its dark subtracted,
// as the device session does, so the series holds the arrays the capture
// path makes; prints the live series' resident memory and bytes a value,
// then each change of how it is derived on the live series before it is
// saved and its file opened over it. These are the figures of a series
// taken from the board.
//
// The 3D view needs OpenGL on a display: without DISPLAY (nor a platform
// given) it runs itself on a virtual one, as
//     xvfb-run -a -s "-screen 0 1920x1080x24" bench_timelapsefile [save|board] [captures points]
// Without arguments: captures of 2,048 points up to the value limit, then
// the most captures a series may hold, of as many points as the value limit
// leaves them; with "save" or "board", the first of these.

#include "BenchSupport.h"
#include "CaptureAssembler.h"
#include "MainWindow.h"
#include "ModTimelapse.h"
#include "SeriesNoise.h"
#include "SpectroTabWidget.h"
#include "TimelapseChart.h"
#include "TimelapseFile.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSurface3DSeries>
#include <QSurfaceDataProxy>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <utility>
#include <vector>

namespace
{

// VmHWM: the most resident memory the process has had since the last reset.
qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Sets the peak back to the memory resident now.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The file as the program writes it: header, column row, one row per point
// with every capture's value (noise that moves every digit).
bool writeFile(const QString &path, int captures, int points)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text("Excitation mode,Halogen\nExposure (ms),100\nGain,1\nX unit,nm\nY unit,Absolute (a.u.)\n"
                    "Dynamics,12bit\nTimestamp,2026/12/14 10:20:30\nCapture mode,Timelapse\n"
                    "Captures per packet,1\nCapture interval (s),1\nNumber of packets,0\nCapture interval (ms),\n\nx");
    for (int c = 0; c < captures; ++c)
        text += ",capture " + QByteArray::number(c + 1);
    text += '\n';
    quint32 noise = 12345;
    for (int i = 0; i < points; ++i) {
        text += QByteArray::number(340.0 + 0.5 * i, 'f', 2);
        for (int c = 0; c < captures; ++c) {
            noise = noise * 1664525u + 1013904223u;
            text += ',';
            text += QByteArray::number(1000.0 + (noise >> 12) / 1000.0, 'f', 3);
        }
        text += '\n';
        if (text.size() > (1 << 24)) {
            if (file.write(text) != text.size())
                return false;
            text.clear();
        }
    }
    return file.write(text) == text.size() && file.flush();
}

// The longest the event loop went without running a timer of 1 ms: how long
// the window was held at a time.
class HoldWatch : public QObject
{
public:
    HoldWatch()
    {
        beat.setInterval(1);
        connect(&beat, &QTimer::timeout, this, [this] {
            longest = std::max(longest, since.nsecsElapsed() / 1e6);
            since.restart();
        });
    }
    void start()
    {
        longest = 0;
        since.start();
        beat.start();
    }
    double longestMs() const { return std::max(longest, since.nsecsElapsed() / 1e6); }

private:
    QTimer beat;
    QElapsedTimer since;
    double longest = 0;
};

// Long enough for the memory a series frees to go back to the system, which
// waits until the series has rested 2 s.
constexpr int memoryReturnedMs = 3000;

// Runs the event loop until done() or the time is up; false on time-out.
bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Each change of how the series shown is derived or laid out, made as the
// tab makes it (the settings' normalisation as with the Timelapse tab
// current), to its values drawn.
bool measureRederivations(ModTimelapse &timelapse, int points)
{
    TimelapseChart *chart = timelapse.chart();
    auto *yMode = timelapse.findChild<QComboBox *>(QStringLiteral("CBYMODE"));
    // The reference is taken on the series' own axis.
    QVector<double> x = chart->captures().isEmpty() ? QVector<double>() : chart->captures().first()->x;
    if (x.size() != points) {
        x = QVector<double>(points);
        for (int i = 0; i < points; ++i)
            x[i] = 340.0 + 0.5 * i;
    }
    QVector<double> reference(points);
    for (int i = 0; i < points; ++i)
        reference[i] = 2000.0 + i % 97;
    const std::vector<std::pair<const char *, std::function<void()>>> changes{
        {"a reference taken", [&] { timelapse.onNewReference(x, reference); }},
        {"Y mode to %T", [&] { yMode->setCurrentIndex(TIMELAPSE_TRANSMITTANCE); }},
        {"normalisation on", [&] { chart->setNormalize(true, true); }},
        {"normalisation off", [&] { chart->setNormalize(false, true); }},
        {"wavelength range 400-800 nm",
         [&] {
             chart->setWavelengthRange(400, 800);
             chart->setAutoRangeX(false);
         }},
        {"automatic wavelength range", [&] { chart->setAutoRangeX(true); }},
    };
    bool allDerived = true;
    for (const auto &[name, change] : changes) {
        resetPeak();
        HoldWatch hold;
        hold.start();
        QElapsedTimer clock;
        clock.start();
        change();
        const bool derived = runUntil([chart] { return !chart->surfaceModel().derivationPending(); }, 600000);
        // The view draws the new values with its next frames.
        runUntil([] { return false; }, 300);
        const double inViewMs = clock.nsecsElapsed() / 1e6 - 300;
        // The memory freed goes back to the system once the series rests.
        runUntil([] { return false; }, memoryReturnedMs);
        std::printf("    %s: the values in the view in %.0f ms; the window held at most %.0f ms at a time; "
                    "resident %lld MiB (peak %lld MiB)%s\n",
                    name, inViewMs, hold.longestMs(),
                    static_cast<long long>(residentKiB() / 1024), static_cast<long long>(peakResidentKiB() / 1024),
                    derived ? "" : "; NOT DERIVED");
        std::fflush(stdout);
        allDerived = allDerived && derived;
    }
    return allDerived;
}

// overSeries: the file is opened over the series shown (as after a save),
// which stays until the file's values replace it: the most the open holds.
bool measure(ModTimelapse &timelapse, const QString &path, int captures, int points, bool overSeries,
             const std::function<void()> &showTab)
{
    TimelapseChart *chart = timelapse.chart();
    if (!overSeries)
        timelapse.onClearTimelapse();
    runUntil([] { return false; }, 500);
    const qint64 idleKiB = residentKiB();
    resetPeak();
    HoldWatch hold;
    hold.start();
    QElapsedTimer clock;
    clock.start();
    const std::clock_t cpuStart = std::clock();
    bool ended = false;
    const QMetaObject::Connection endedConnection =
        QObject::connect(&timelapse, &ModTimelapse::openEnded, [&ended] { ended = true; });
    showTab();
    timelapse.open(path);
    // The series is in the tab (or the file refused), then its last capture is in the view.
    runUntil([&] { return ended; }, 600000);
    QObject::disconnect(endedConnection);
    const bool opened = chart->captures().size() == captures;
    const double openedMs = clock.nsecsElapsed() / 1e6;
    const auto lastShown = [&] {
        const QtDataVisualization::QSurfaceDataArray *rows = chart->series()->dataProxy()->array();
        return !rows->isEmpty() && !rows->last()->isEmpty() && rows->last()->last().z() == float(captures - 1);
    };
    const bool inView = opened && runUntil(lastShown, 600000);
    // The view draws what it was given with its next frames.
    runUntil([] { return false; }, 300);
    const double drawnMs = clock.nsecsElapsed() / 1e6 - 300;
    const double cpuMs = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double longest = hold.longestMs();
    std::printf("%d captures x %d points, %.1f MB, opened in the shown tab: series in %.0f ms, in the view in "
                "%.0f ms (%.0f ms of processor time); the window held at most %.0f ms at a time; peak resident "
                "+%lld MiB over the %s (%lld MiB)%s\n",
                captures, points, QFile(path).size() / 1e6, openedMs, drawnMs, cpuMs, longest,
                static_cast<long long>((peakResidentKiB() - idleKiB) / 1024), overSeries ? "series shown" : "idle tab",
                static_cast<long long>(idleKiB / 1024), inView ? "" : "; NOT SHOWN");
    std::fflush(stdout);
    std::printf("    the series in the view: resident %lld MiB\n", static_cast<long long>(residentKiB() / 1024));
    const bool rederived = inView && measureRederivations(timelapse, points);

    HoldWatch clearHold;
    clearHold.start();
    timelapse.onClearTimelapse();
    runUntil([] { return false; }, memoryReturnedMs);
    const qint64 beforeRead = residentKiB();
    std::printf("    cleared: resident %lld MiB %.1f s later; the window held at most %.0f ms at a time\n",
                static_cast<long long>(beforeRead / 1024), memoryReturnedMs / 1000.0, clearHold.longestMs());
    resetPeak();
    clock.restart();
    const TimelapseReadResult read = readTimelapseCsv(path);
    std::printf("    the reader alone: %lld ms, peak resident +%lld MiB (status %d, %d columns)\n",
                static_cast<long long>(clock.elapsed()),
                static_cast<long long>((peakResidentKiB() - beforeRead) / 1024), int(read.status),
                int(read.columns.size()));
    std::fflush(stdout);
    return rederived && read.status == TimelapseFileStatus::Ok;
}

// One capture's x and y, as the window hands them to the tab.
using CaptureSource = std::function<std::pair<QVector<double>, QVector<double>>()>;

// Values made here, each array exactly sized.
CaptureSource madeCaptures(int points)
{
    QVector<double> x(points);
    for (int i = 0; i < points; ++i)
        x[i] = 340.0 + 0.5 * i;
    return [x, points, noise = SeriesNoise()]() mutable { return std::make_pair(x, noise.values(points, 1000, 1048)); };
}

// As the device session makes them from the board's bytes: 16-bit samples,
// big-endian, about 1,000 counts with a sensor's noise, decoded, a dark of
// the same length subtracted, on the board's wavelength axis.
CaptureSource boardCaptures(int points)
{
    const auto bytesOf = [points](SeriesNoise &noise, double from, double span) {
        const QVector<double> counts = noise.values(points, from, span);
        QByteArray bytes(2 * points, '\0');
        for (int i = 0; i < points; ++i) {
            const auto count = quint16(counts[i]);
            bytes[2 * i] = char(count >> 8);
            bytes[2 * i + 1] = char(count & 0xFF);
        }
        return bytes;
    };
    SeriesNoise noise;
    const QVector<double> dark = decodeSamples(bytesOf(noise, 90, 20), false);
    return [bytesOf, dark, noise, points]() mutable {
        const DarkCorrection corrected = subtractDark(decodeSamples(bytesOf(noise, 1000, 1048), false), dark, true);
        return std::make_pair(captureAxis(points, false, 340, 1363, quint32(points)), corrected.corrected);
    };
}

// Fills the tab with a live series through the window; prints its resident
// memory over the empty tab.
bool takeLiveSeries(ModTimelapse &timelapse, int captures, int points, const CaptureSource &capture)
{
    timelapse.onClearTimelapse();
    runUntil([] { return false; }, memoryReturnedMs);
    const qint64 emptyKiB = residentKiB();
    resetPeak();
    for (int c = 0; c < captures; ++c) {
        // As the board's captures come: handed by the window to the tab that asked.
        const auto [x, y] = capture();
        timelapse.onNewCapture(x, y);
        if (c % 64 == 0)
            QCoreApplication::processEvents();
    }
    if (timelapse.chart()->captures().size() != captures) {
        std::fprintf(stderr, "the series holds %d captures, not %d\n", int(timelapse.chart()->captures().size()),
                     captures);
        return false;
    }
    runUntil([] { return false; }, memoryReturnedMs);
    const qint64 values = qint64(captures) * points;
    const qint64 liveKiB = residentKiB();
    std::printf("live series: %d captures x %d points (%lld values): resident %lld MiB (peak %lld MiB), the empty tab "
                "%lld MiB: %.2f bytes a value\n",
                captures, points, static_cast<long long>(values), static_cast<long long>(liveKiB / 1024),
                static_cast<long long>(peakResidentKiB() / 1024), static_cast<long long>(emptyKiB / 1024),
                1024.0 * double(liveKiB - emptyKiB) / double(values));
    std::fflush(stdout);
    return true;
}

// Saves the series shown as File > Save does and waits for the file to be there.
bool measureSave(ModTimelapse &timelapse, const QString &path, int captures, int points)
{
    runUntil([] { return false; }, 500);
    QFile::remove(path);
    const qint64 idleKiB = residentKiB();
    resetPeak();
    HoldWatch hold;
    hold.start();
    qint64 turns = 0;
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&turns] { ++turns; });
    turn.start(0);
    QElapsedTimer clock;
    clock.start();
    timelapse.save(path);
    // What the window's thread spends in the save itself, as after Return in its dialog.
    const double callMs = clock.nsecsElapsed() / 1e6;
    const bool saved = runUntil([&] { return QFile::exists(path); }, 600000);
    turn.stop();
    std::printf("save: %d captures x %d points (%lld values), %.1f MB written in %.0f ms; the save call took %.1f ms, "
                "the window held at most %.0f ms at a time, %lld turns of the event loop; peak resident +%lld MiB over "
                "the series (%lld MiB)%s\n",
                captures, points, static_cast<long long>(qint64(captures) * points), QFile(path).size() / 1e6,
                clock.nsecsElapsed() / 1e6, callMs, hold.longestMs(), static_cast<long long>(turns),
                static_cast<long long>((peakResidentKiB() - idleKiB) / 1024), static_cast<long long>(idleKiB / 1024),
                saved ? "" : "; NOT SAVED");
    std::fflush(stdout);
    return saved;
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
    const bool board = argc > 1 && QByteArray(argv[1]) == "board";
    const bool save = board || (argc > 1 && QByteArray(argv[1]) == "save");
    if (save) {
        --argc;
        ++argv;
    }
    QList<QPair<int, int>> shapes;
    if (save && argc <= 2) {
        shapes << qMakePair(int(TimelapseLimits::maxValues / 2048), 2048);
    } else if (argc > 2) {
        shapes << qMakePair(atoi(argv[1]), atoi(argv[2]));
    } else {
        shapes << qMakePair(int(TimelapseLimits::maxValues / 2048), 2048)
               << qMakePair(TimelapseLimits::maxCaptures,
                            int(TimelapseLimits::maxValues / TimelapseLimits::maxCaptures));
    }

    // The program's window, maximized, with the Timelapse tab on.
    QSettings(QStringLiteral("Brevant"), QStringLiteral("Veltranova"))
        .setValue(QStringLiteral("MainWindow/MOD_Timelapse"), 1);
    MainWindow window;
    window.showMaximized();
    runUntil([] { return false; }, 1000);
    ModTimelapse &timelapse = *window.modTimelapse;
    // The user picks the tab, then opens or takes captures: the view's first
    // show counts in the first figures.
    const auto showTab = [&window] { window.ui->tabWidget->selectTab(QStringLiteral("Timelapse")); };
    QTemporaryDir dir;
    bool allShown = true;
    for (const auto &shape : qAsConst(shapes)) {
        const QString path = dir.filePath(QStringLiteral("series.csv"));
        if (save) {
            showTab();
            const CaptureSource source =
                board ? boardCaptures(shape.second) : madeCaptures(shape.second);
            if (!takeLiveSeries(timelapse, shape.first, shape.second, source))
                return 1;
            if (board) {
                std::printf("  on the live series:\n");
                allShown = measureRederivations(timelapse, shape.second) && allShown;
            }
            if (!measureSave(timelapse, path, shape.first, shape.second))
                return 1;
        } else if (!writeFile(path, shape.first, shape.second)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        allShown = measure(timelapse, path, shape.first, shape.second, save, showTab) && allShown;
    }
    if (!timelapse.chart()->graph()) {
        std::fprintf(stderr, "timelapse: the 3D view was not built (no display with OpenGL)\n");
        return 1;
    }
    return allShown ? 0 : 1;
}
