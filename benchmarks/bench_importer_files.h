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

// Rows of 15 to 17 bytes: x from 200 to 1200 nm as the program writes it,
// a spectrum of a few counts to 60,000 with noise (a fixed pseudo-random
// sequence, so every run reads the same file), the first row at the peak.
inline QByteArray varyingCsv(int points)
{
    QByteArray text(header);
    text.reserve(text.size() + points * 20);
    quint32 noise = 12345;
    for (int i = 0; i < points; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double x = 200.0 + 1000.0 * i / points;
        const double peak = 60000.0 / (1.0 + ((x - 200.0) / 60.0) * ((x - 200.0) / 60.0));
        const double y = peak * (0.98 + 0.04 * (noise >> 8) / double(1 << 24)) - 2.0;
        text += QByteArray::number(x, 'f', 2);
        text += ',';
        text += QByteArray::number(y, 'f', 3);
        text += '\n';
    }
    return text;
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

// numpy.loadtxt of path, rounds times in one fresh python process, timed
// inside it (numpy imported first, the interpreter's start not counted): ms
// of each read, the first the read of a fresh process. Empty when it failed.
inline std::vector<double> numpyReads(const QString &path, int points, int rounds)
{
    const QString script = QStringLiteral("import sys, time, numpy\n"
                                          "times = []\n"
                                          "for _ in range(%1):\n"
                                          "    t = time.perf_counter()\n"
                                          "    a = numpy.loadtxt(sys.argv[1], delimiter=',', skiprows=%2)\n"
                                          "    times.append((time.perf_counter() - t) * 1000)\n"
                                          "    assert a.shape == (%3, 2)\n"
                                          "print(' '.join('%.3f' % t for t in times))\n")
                               .arg(rounds)
                               .arg(headerLines)
                               .arg(points);
    QProcess numpy;
    numpy.start(QString::fromLatin1(python), {QStringLiteral("-c"), script, path});
    if (!numpy.waitForFinished(600000) || numpy.exitCode() != 0)
        return {};
    std::vector<double> times;
    for (const QByteArray &t : numpy.readAllStandardOutput().trimmed().split(' '))
        times.push_back(t.toDouble());
    return times;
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
