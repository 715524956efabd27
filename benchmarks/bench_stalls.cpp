// The longest the event loop goes without a pass while the window runs a
// paced exchange with the simulated board: the handshake, a whole-module
// memory write (512 packets), a flash-table write and an auto-exposure search
// that finds its exposure (the row says when it did not). A zero-interval timer
// notes the time of each pass; the figure is the largest gap between two.
// The window runs in-process on the offscreen platform unless a platform is
// given; waits run the ordinary event loop.
//
//     bench_stalls

#include "AppUnderTest.h"
#include "BenchSupport.h"
#include "FlashCalibration.h"
#include "MainWindow.h"
#include "ModSmartSource.h"
#include "ModuleReads.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{

// Runs the event loop until the condition holds; false after timeoutMs.
bool runUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (condition())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!condition())
        loop.exec();
    return condition();
}

void report(const char *what, const StallMonitor &monitor, bool ok)
{
    std::printf("%-28s longest stall %8.1f ms   over %6.2f s, %lld passes%s\n", what, monitor.worstMs(),
                monitor.elapsedS(), monitor.passCount(), ok ? "" : "   (did not complete!)");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    runPrivatelyOffscreen(home);
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    StallMonitor monitor;
    // The search aims at 80 % of the full scale, binned lines x ADC range; with
    // 12 binned lines that is 39,312, which the board's 16-bit samples reach
    // near 180 ms. (With the default 100 lines no exposure could reach it.)
    AppUnderTest under({QStringLiteral("--profile"), QStringLiteral("source-module"), QStringLiteral("--binned-lines"),
                        QStringLiteral("12")});
    // Building the window is start-up, not the handshake: the watch starts after it.
    bool ok = under.launch();
    monitor.start();
    ok = ok && runUntil([&] { return under.isConnected(); }, AppUnderTest::connectTimeoutMs);
    report("handshake", monitor, ok);
    if (!ok) {
        std::printf("%s\n", qPrintable(under.errorString()));
        return 1;
    }
    MainWindow &window = under.window();
    waitModuleReadsDone(window);

    // A write sends only what was read: the whole memory is read first, so
    // that the write is the whole 64 KiB a user's can be.
    QMetaObject::invokeMethod(window.modSmartSource, "readModule");
    waitModuleReadsDone(window);
    bool finished = false;
    QObject::connect(window.modSmartSource, &ModSmartSource::moduleWriteFinished, [&] { finished = true; });
    monitor.start();
    window.modSmartSource->writeModule();
    ok = runUntil([&] { return finished; }, 60000);
    report("whole-module write", monitor, ok);

    monitor.start();
    window.writeFlashCalibration(QVector<double>(int(window.params.pointCount), 1.0),
                                 FlashCalibration::doneTimeoutMs);
    report("flash-table write", monitor, true);
    std::printf("(flash table of %u points)\n", window.params.pointCount);

    // The search runs inside the switch's slot; the board settles 200 ms
    // after every exposure it is given.
    auto *autoExposure = window.findChild<QAbstractButton *>(QStringLiteral("LFAE"));
    const auto exposuresSent = [&under] {
        const QStringList log = under.board().commandLog();
        return std::count_if(log.begin(), log.end(), [](const QString &c) { return c.startsWith(QLatin1String("SINT")); });
    };
    const auto exposuresBefore = exposuresSent();
    monitor.start();
    if (autoExposure)
        autoExposure->setChecked(true);
    // The switch stays on when an exposure was found: a search that gave up
    // measured something else, so it does not count as done.
    const bool found = autoExposure && autoExposure->isChecked();
    report("auto-exposure search", monitor, found);
    std::printf("(%lld exposures tried, %s at %s ms)\n", qint64(exposuresSent() - exposuresBefore),
                found ? "found" : "none found",
                qPrintable(window.findChild<QLineEdit *>(QStringLiteral("ETEB"))->text()));
    monitor.stop();
    return 0;
}
