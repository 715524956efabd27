// Opening a timelapse CSV file at the limits: a file of as many captures and
// values as the reader accepts, written with the noise of real captures,
// then read back; prints the file's size, the time to read it and the peak
// resident memory of the process.
//
// bench_timelapsefile [captures] [points]   (default: the limits)

#include "BenchSupport.h"
#include "TimelapseFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace
{

// VmHWM: the most resident memory the process has had.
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int captures = argc > 1 ? atoi(argv[1]) : TimelapseLimits::maxColumns;
    const int points = argc > 2 ? atoi(argv[2]) : int(TimelapseLimits::maxValues / captures);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("series.csv"));
    if (!writeFile(path, captures, points)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const qint64 before = peakResidentKiB();
    QElapsedTimer clock;
    clock.start();
    const std::clock_t cpuStart = std::clock();
    const TimelapseReadResult read = readTimelapseCsv(path);
    const double cpuMs = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const qint64 ms = clock.elapsed();
    // The processor time stays meaningful on a loaded machine; the wall time does not.
    std::printf("%d captures x %d points, %.1f MB: read in %lld ms (%.0f ms of processor time; status %d, "
                "%d columns); peak resident %lld MiB (%lld MiB before reading)\n",
                captures, points, QFile(path).size() / 1e6, static_cast<long long>(ms), cpuMs, int(read.status),
                int(read.columns.size()), static_cast<long long>(peakResidentKiB() / 1024),
                static_cast<long long>(before / 1024));
    return read.status == TimelapseFileStatus::Ok ? 0 : 1;
}
