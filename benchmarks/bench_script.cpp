// Captures delivered to a script client, in live mode and as single
// captures asked back to back (opcode 3, wait for opcode 9, repeat), and the
// latency from the board's last sample byte to the capture packet at the
// script.
//
// The whole application runs in-process against the simulated board
// (capture delay 0). Between the two sits a relay thread on a pseudo-terminal
// of its own: it passes every byte through and notes the monotonic time right
// after the write that hands the last sample byte of a capture to the
// window's port. The script is tools/intercom_client.py ("bench N", another
// process) and notes the monotonic time at which the last byte of each
// opcode-9 packet was received. In between, the window's own newCapture is
// timed in-process (connected last, so the intercom has already queued the
// packet). All clocks are CLOCK_MONOTONIC. Each arrival is paired with the
// latest newCapture before it, and that with the latest capture end before
// it. "port" thus covers the wake-up of the window's reading, the
// gathering and decoding (the chart is drawn after the hand-off); "script"
// the socket write and the client's wake-up. The pty buffers a whole capture, so the relay's write
// returns as soon as the board has sent. The single-capture rows also check
// that every capture equals the board's spectrum.
//
//     bench_script [points ...]     (default 1400 2048 4096 8191)
// Results go to standard output; the window's own output is discarded.

#include "BenchSupport.h"
#include "MainWindow.h"
#include "PyLink.h"
#include "SimulatedBoard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int framesPerRow = 300;

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool writeAll(int fd, const char *data, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        data += w;
        n -= size_t(w);
    }
    return true;
}

bool makeRaw(int fd)
{
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return false;
    cfmakeraw(&tio);
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

// Passes bytes between the window's port and the simulated board and notes
// when the last sample byte of each capture was handed to the window.
class SerialRelay
{
public:
    ~SerialRelay() { stop(); }

    bool start(const QString &boardPath, int captureBytes)
    {
        expected = captureBytes;
        boardFd = ::open(boardPath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        masterFd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (boardFd < 0 || masterFd < 0 || grantpt(masterFd) != 0 || unlockpt(masterFd) != 0)
            return false;
        slavePath = QString::fromLocal8Bit(ptsname(masterFd));
        // Held open so that the master never reads EIO while the window has
        // its port closed.
        keepFd = ::open(slavePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (keepFd < 0 || !makeRaw(boardFd) || !makeRaw(keepFd))
            return false;
        worker = std::thread([this] { run(); });
        return true;
    }

    void stop()
    {
        stopping = true;
        if (worker.joinable())
            worker.join();
        for (int *fd : {&boardFd, &masterFd, &keepFd}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }

    QString windowPort() const { return slavePath; }

    std::vector<qint64> captureEnds() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return ends;
    }

private:
    void run()
    {
        std::vector<char> buf(1 << 16);
        QByteArray commandTail;
        bool armed = false;
        int counted = 0;
        while (!stopping) {
            pollfd fds[2] = {{masterFd, POLLIN, 0}, {boardFd, POLLIN, 0}};
            if (::poll(fds, 2, 50) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                const ssize_t n = ::read(masterFd, buf.data(), buf.size());
                if (n > 0) {
                    writeAll(boardFd, buf.data(), size_t(n));
                    // A capture command, possibly cut between two reads.
                    commandTail += QByteArray(buf.data(), int(n));
                    if (commandTail.contains("CPI")) {
                        armed = true;
                        counted = 0;
                    }
                    commandTail = commandTail.right(2);
                }
            }
            if (fds[1].revents & POLLIN) {
                const ssize_t n = ::read(boardFd, buf.data(), buf.size());
                if (n <= 0)
                    continue;
                const int need = expected - counted;
                if (armed && n >= need) {
                    writeAll(masterFd, buf.data(), size_t(need));
                    const qint64 t = monotonicNs();
                    {
                        std::lock_guard<std::mutex> lock(mutex);
                        ends.push_back(t);
                    }
                    writeAll(masterFd, buf.data() + need, size_t(n - need));
                    armed = false;
                } else {
                    writeAll(masterFd, buf.data(), size_t(n));
                    if (armed)
                        counted += int(n);
                }
            }
        }
    }

    int expected = 0;
    int boardFd = -1;
    int masterFd = -1;
    int keepFd = -1;
    QString slavePath;
    std::atomic<bool> stopping{false};
    std::thread worker;
    mutable std::mutex mutex;
    std::vector<qint64> ends;
};

int resultFd = STDOUT_FILENO;

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

enum class Mode { Live, Single };

bool benchRow(int points, quint16 intercomPort, Mode mode)
{
    SimulatedBoard board({QStringLiteral("--point-count"), QString::number(points),
                          QStringLiteral("--capture-delay-ms"), QStringLiteral("0")});
    if (!board.start()) {
        std::fprintf(stderr, "board: %s\n", qPrintable(board.errorString()));
        return false;
    }
    SerialRelay relay;
    if (!relay.start(board.portPath(), 2 * points)) {
        std::fprintf(stderr, "relay: %s\n", std::strerror(errno));
        return false;
    }
    qputenv("VELTRANOVA_PORT", relay.windowPort().toLocal8Bit());

    auto window = std::make_unique<MainWindow>();
    window->setModeGUI(MODE_WITH_GUI);
    window->show();
    std::vector<qint64> emitted;
    QObject::connect(window.get(), qOverload<QVector<double>, QVector<double>>(&MainWindow::newCapture),
                     [&emitted](QVector<double>, QVector<double>) { emitted.push_back(monotonicNs()); });
    const auto idle = [&] {
        return window->deviceState == 1 && window->captureAllowed && window->capturesRemaining == 0 &&
               !window->captureInFlight;
    };
    if (!waitFor(idle, 30000)) {
        std::fprintf(stderr, "%d points: not connected (deviceState %d)\n", points, window->deviceState);
        return false;
    }
    auto *live = window->findChild<QAbstractButton *>(QStringLiteral("LFCB"));
    if (!live)
        return false;
    const QVector<qint64> spectrum = board.nextSpectrum();
    if (mode == Mode::Live)
        live->setChecked(true);
    waitFor([] { return false; }, 1000); // warm-up

    QProcess client;
    client.start(QStringLiteral(VN_PYTHON3),
                 {QStringLiteral(VN_INTERCOM_CLIENT), QStringLiteral("--port"), QString::number(intercomPort),
                  QStringLiteral("--timeout"), QStringLiteral("60"),
                  mode == Mode::Live ? QStringLiteral("bench") : QStringLiteral("loop"),
                  QString::number(framesPerRow)});
    const bool ended = waitFor([&] { return client.state() == QProcess::NotRunning; }, 90000);
    live->setChecked(false);
    waitFor(idle, 5000);
    window.reset();
    relay.stop();

    const QJsonObject result = QJsonDocument::fromJson(client.readAllStandardOutput()).object();
    if (!ended || client.exitCode() != 0 || result.isEmpty()) {
        std::fprintf(stderr, "%d points: client failed: %s\n", points, client.readAllStandardError().constData());
        return false;
    }
    std::vector<qint64> arrivals;
    for (const QJsonValue &v : result.value(QStringLiteral("arrivals_ns")).toArray())
        arrivals.push_back(qint64(v.toDouble()));
    const std::vector<qint64> ends = relay.captureEnds();

    // Latency: each packet against the latest newCapture before it, and that
    // against the latest capture end before it.
    const auto latestBefore = [](const std::vector<qint64> &times, qint64 t) -> qint64 {
        const auto after = std::upper_bound(times.begin(), times.end(), t);
        return after == times.begin() ? -1 : *(after - 1);
    };
    std::vector<double> portMs, scriptMs, totalMs;
    int unpaired = 0;
    for (const qint64 t : arrivals) {
        const qint64 e = latestBefore(emitted, t);
        const qint64 b = e < 0 ? -1 : latestBefore(ends, e);
        if (b < 0) {
            ++unpaired;
            continue;
        }
        portMs.push_back(double(e - b) / 1e6);
        scriptMs.push_back(double(t - e) / 1e6);
        totalMs.push_back(double(t - b) / 1e6);
    }
    // Captures the board completed while the client counted, against those it received.
    const auto inWindow =
        std::count_if(ends.begin(), ends.end(), [&](qint64 t) { return t > arrivals.front() && t <= arrivals.back(); });
    const double spanS = double(arrivals.back() - arrivals.front()) / 1e9;
    const double rate = spanS > 0 ? double(arrivals.size() - 1) / spanS : 0.0;

    const auto figures = [](const std::vector<double> &ms) {
        return QStringLiteral("%1 / %2 / %3")
            .arg(percentile(ms, 0.5), 5, 'f', 1)
            .arg(percentile(ms, 0.9), 5, 'f', 1)
            .arg(percentile(ms, 1.0), 5, 'f', 1);
    };
    QString check;
    if (mode == Mode::Single) {
        const QJsonArray y = result.value(QStringLiteral("y")).toArray();
        bool equal = y.size() == spectrum.size();
        for (int i = 0; equal && i < y.size(); ++i)
            equal = qint64(y[i].toDouble()) == spectrum[i];
        const int distinct = result.value(QStringLiteral("distinct")).toInt();
        check = equal && distinct == 1 ? QStringLiteral("  all equal to the board's spectrum")
                                       : QStringLiteral("  %1 different spectra, first %2 the board's")
                                             .arg(distinct)
                                             .arg(equal ? QStringLiteral("equal to") : QStringLiteral("NOT"));
    }
    dprintf(resultFd, "%-6s  %6d  %6.1f  %4d/%-4d           %s   %s   %s%s%s\n", mode == Mode::Live ? "live" : "single",
            result.value(QStringLiteral("points")).toInt(), rate, int(arrivals.size() - 1), int(inWindow),
            qPrintable(figures(portMs)), qPrintable(figures(scriptMs)), qPrintable(figures(totalMs)),
            unpaired ? qPrintable(QStringLiteral("  (%1 unpaired)").arg(unpaired)) : "", qPrintable(check));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    runPrivatelyOffscreen(home);

    quint16 port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    // Read once, when the first window creates the intercom link.
    qputenv(PyLink::portVariable, QByteArray::number(port));

    // The link and the window talk on standard output; keep it for the results.
    resultFd = dup(STDOUT_FILENO);
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (resultFd < 0 || devNull < 0 || dup2(devNull, STDOUT_FILENO) < 0)
        return 1;

    QApplication app(argc, argv);
    std::vector<int> rows;
    for (int i = 1; i < argc; ++i)
        rows.push_back(std::atoi(argv[i]));
    if (rows.empty())
        rows = {1400, 2048, 4096, 8191};

    dprintf(resultFd,
            "Captures to a script client, %d packets per row, simulated board answering at once.\n"
            "live: live feed; single: opcode 3, wait for opcode 9, repeat.\n"
            "Latency in ms, median / p90 / max: port = last sample byte to newCapture, script = newCapture to\n"
            "the packet's last byte at the client.\n"
            "mode    points  capt/s  received/completed  port                  script                total\n",
            framesPerRow);
    bool ok = true;
    for (const Mode mode : {Mode::Live, Mode::Single}) {
        for (const int points : rows)
            ok = benchRow(points, port, mode) && ok;
    }
    return ok ? 0 : 1;
}
