#pragma once

// What the importer benchmarks share: the CSV files a user opens, numpy's
// read of the same file, and the counts a run is judged by.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ImporterBench
{

constexpr char python[] = "/usr/bin/python3";
constexpr int headerLines = 4;
constexpr char header[] = "X unit,nm\nY unit,Absolute (a.u.)\n\nx,Capture\n";

// Every row 18 bytes wide.
inline QByteArray uniformCsv(int points)
{
    QByteArray text(header);
    text.reserve(text.size() + points * 20);
    for (int i = 0; i < points; ++i) {
        text += QByteArray::number(400.0 + i * 0.0004, 'f', 4);
        text += ',';
        text += QByteArray::number(1000.0 + (i * 7919 % 30011) / 7.0, 'f', 3);
        text += '\n';
    }
    return text;
}

// Rows of x from 200 to 1200 nm with xDecimals, and y = value(x, u), u the
// next of a fixed pseudo-random sequence in [0, 1) (so every run reads the
// same file), with 3 decimals.
template <typename Value> QByteArray noisyCsv(int points, quint32 seed, int xDecimals, Value value)
{
    QByteArray text(header);
    text.reserve(text.size() + points * 20);
    quint32 noise = seed;
    for (int i = 0; i < points; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double x = 200.0 + 1000.0 * i / points;
        text += QByteArray::number(x, 'f', xDecimals);
        text += ',';
        text += QByteArray::number(value(x, (noise >> 8) / double(1 << 24)), 'f', 3);
        text += '\n';
    }
    return text;
}

// Rows of 15 to 17 bytes: x as the program writes it (2 decimals, so each
// on ten rows), a spectrum of a few counts to 60,000 with noise, the first
// row at the peak.
inline QByteArray varyingCsv(int points)
{
    return noisyCsv(points, 12345, 2, [](double x, double u) {
        const double peak = 60000.0 / (1.0 + ((x - 200.0) / 60.0) * ((x - 200.0) / 60.0));
        return peak * (0.98 + 0.04 * u) - 2.0;
    });
}

// As a board's capture resampled finely gives it: every x its own (steps of
// 0.001 nm), noisy counts that move every digit: nothing repeats from row
// to row.
inline QByteArray boardCsv(int points)
{
    return noisyCsv(points, 54321, 3,
                    [](double x, double u) { return 3000.0 + 2000.0 * std::sin(x / 37.0) + 300.0 * u; });
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Page faults this process has taken so far (minor and major).
inline long pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// A python read of path (module imported first, then read rounds times in
// one fresh process, timed inside it: the interpreter's start not counted):
// ms of each read, the first the read of a fresh process. Empty when it
// failed or the module is not installed. read is an expression of path and
// skip (the header lines), giving an array of points rows.
inline std::vector<double> pythonReads(const QString &module, const QString &read, const QString &path, int points,
                                       int rounds)
{
    const QString script = QStringLiteral("import sys, time, %1\n"
                                          "path, skip = sys.argv[1], %2\n"
                                          "times = []\n"
                                          "for _ in range(%3):\n"
                                          "    t = time.perf_counter()\n"
                                          "    a = %4\n"
                                          "    times.append((time.perf_counter() - t) * 1000)\n"
                                          "    assert a.shape == (%5, 2)\n"
                                          "print(' '.join('%.3f' % t for t in times))\n")
                               .arg(module)
                               .arg(headerLines)
                               .arg(rounds)
                               .arg(read)
                               .arg(points);
    QProcess python3;
    python3.start(QString::fromLatin1(python), {QStringLiteral("-c"), script, path});
    if (!python3.waitForFinished(600000) || python3.exitCode() != 0)
        return {};
    std::vector<double> times;
    for (const QByteArray &t : python3.readAllStandardOutput().trimmed().split(' '))
        times.push_back(t.toDouble());
    return times;
}

// numpy.loadtxt of path (Debian's python3-numpy).
inline std::vector<double> numpyReads(const QString &path, int points, int rounds)
{
    return pythonReads(QStringLiteral("numpy"), QStringLiteral("numpy.loadtxt(path, delimiter=',', skiprows=skip)"),
                       path, points, rounds);
}

// pandas.read_csv of path into an array; empty when pandas is not installed.
inline std::vector<double> pandasReads(const QString &path, int points, int rounds)
{
    return pythonReads(QStringLiteral("pandas"),
                       QStringLiteral("pandas.read_csv(path, skiprows=skip, header=None).to_numpy()"), path, points,
                       rounds);
}

// Runs this program again with arguments and reads back the numbers of its
// last output line; empty when it failed.
inline std::vector<double> freshProcess(const QString &program, const QStringList &arguments)
{
    QProcess child;
    child.start(program, arguments);
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return {};
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    std::vector<double> numbers;
    for (const QByteArray &n : lines.last().split(' '))
        numbers.push_back(n.toDouble());
    return numbers;
}

} // namespace ImporterBench
