// Opening a 1,000,000-point spectrum CSV with the text importer, against
// numpy.loadtxt on the same file in the same run (Debian's python3-numpy).
// Two files: one whose rows all have the same width, and one as real
// captures give them, whose rows vary in width (noisy values from a few
// counts to tens of thousands, the first row among the longest). Each side
// reads each file several times; the medians are printed, numpy's timed
// inside python so the interpreter's start is not counted. Then the
// reference pairing of 40,000 columns.
//
// bench_importer [points] [rounds]

#include "SpectrumImporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

constexpr char python[] = "/usr/bin/python3";
constexpr int headerLines = 4;

constexpr char header[] = "X unit,nm\nY unit,Absolute (a.u.)\n\nx,Capture\n";

// Every row 18 bytes wide.
QByteArray uniformCsv(int points)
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
QByteArray varyingCsv(int points)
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Times the importer and numpy on one file; false when either failed.
bool compare(const char *title, const QByteArray &bytes, int points, int rounds, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    file.close();

    std::vector<double> ours;
    for (int r = 0; r < rounds; ++r) {
        QList<ImportedSpectrum> records;
        double raman = 0;
        QElapsedTimer clock;
        clock.start();
        const int result = importSpectrumFile(path, true, &records, &raman);
        ours.push_back(clock.nsecsElapsed() / 1e6);
        if (result != ImportOk || records.size() != 1 || records[0].y.size() != points) {
            std::fprintf(stderr, "import failed (%d)\n", result);
            return false;
        }
    }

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
    if (!numpy.waitForFinished(600000) || numpy.exitCode() != 0) {
        std::fprintf(stderr, "numpy failed: %s\n", numpy.readAllStandardError().constData());
        return false;
    }
    std::vector<double> theirs;
    for (const QByteArray &t : numpy.readAllStandardOutput().trimmed().split(' '))
        theirs.push_back(t.toDouble());

    const double a = median(ours);
    const double b = median(theirs);
    std::printf("%s: %d points, %.1f MB, median of %d\n", title, points, bytes.size() / 1e6, rounds);
    std::printf("  importSpectrumFile  %8.1f ms\n", a);
    std::printf("  numpy.loadtxt       %8.1f ms\n", b);
    std::printf("  ratio               %8.2f (below 1: faster than numpy)\n", a / b);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int points = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spectrum.csv"));
    if (!compare("rows of one width", uniformCsv(points), points, rounds, path) ||
        !compare("rows of varying width", varyingCsv(points), points, rounds, path))
        return 1;

    // Reference pairing of a wide file: 40,000 columns, every other one with
    // its own reference (beyond what a file may hold; the pairing alone).
    QList<ImportedSpectrum> wide;
    for (int k = 0; k < 20000; ++k) {
        ImportedSpectrum spectrum;
        spectrum.name = QStringLiteral("S%1").arg(k);
        spectrum.x = {400, 401};
        spectrum.y = {1, 2};
        wide << spectrum;
        spectrum.name = QStringLiteral("Reference_S%1").arg(k);
        wide << spectrum;
    }
    QElapsedTimer clock;
    clock.start();
    const int drawn = pairReferences(wide).size();
    std::printf("  pairing 40000 columns %6.1f ms (%d drawn)\n", clock.nsecsElapsed() / 1e6, drawn);
    return 0;
}
