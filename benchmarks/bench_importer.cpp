// Reading a 1,000,000-point spectrum CSV with the text importer, against
// numpy.loadtxt on the same file (Debian's python3-numpy), and pandas when
// installed. Three files: one whose rows all have the same width; one whose
// rows vary in width (noisy values from a few counts to tens of thousands,
// the first row among the longest, each x on ten rows as 2 decimals give
// it); and one as a board's capture resampled finely gives it, every x its
// own and noisy counts: nothing repeats, the hardest for every reader.
//
// Each side is timed twice over:
// - first read of a fresh process, as when a file is opened after the
//   program starts: rounds fresh processes each side, alternately, the
//   median printed with the page faults of the read;
// - warm: the median of rounds reads in one process, memory already taken.
// numpy is timed inside python, so the interpreter's start is not counted.
// Then the reference pairing of 40,000 columns.
//
// bench_importer [points] [rounds]
// bench_importer --first FILE POINTS   (one read; prints "ms faults")

#include "bench_importer_files.h"

#include "SpectrumImporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace ImporterBench;

namespace
{

// One read of path, in ms, with the page faults it took; false when it failed.
bool readOnce(const QString &path, int points, double *ms, long *faults)
{
    QList<ImportedSpectrum> records;
    double raman = 0;
    const long before = pageFaults();
    QElapsedTimer clock;
    clock.start();
    const int result = importSpectrumFile(path, true, &records, &raman);
    *ms = clock.nsecsElapsed() / 1e6;
    *faults = pageFaults() - before;
    if (result != ImportOk || records.size() != 1 || records[0].y.size() != points) {
        std::fprintf(stderr, "import failed (%d)\n", result);
        return false;
    }
    return true;
}

bool compare(const char *title, const QByteArray &bytes, int points, int rounds, const QString &path)
{
    if (!writeFile(path, bytes)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s: %d points, %.1f MB\n", title, points, bytes.size() / 1e6);

    // First reads, each in a fresh process, the two sides alternately.
    std::vector<double> ours;
    std::vector<double> faults;
    std::vector<double> theirs;
    std::vector<double> pandas;
    for (int r = 0; r < rounds; ++r) {
        const std::vector<double> child = freshProcess(
            QCoreApplication::applicationFilePath(), {QStringLiteral("--first"), path, QString::number(points)});
        const std::vector<double> numpy = numpyReads(path, points, 1);
        if (child.size() != 2 || numpy.size() != 1) {
            std::fprintf(stderr, "a first read failed\n");
            return false;
        }
        ours.push_back(child[0]);
        faults.push_back(child[1]);
        theirs.push_back(numpy[0]);
        const std::vector<double> pandasRead = pandasReads(path, points, 1);
        if (pandasRead.size() == 1)
            pandas.push_back(pandasRead[0]);
    }
    std::printf("  first read of a fresh process, median of %d processes each\n", rounds);
    std::printf("    importSpectrumFile  %8.1f ms  (%.0f page faults)\n", median(ours), median(faults));
    std::printf("    numpy.loadtxt       %8.1f ms\n", median(theirs));
    std::printf("    ratio               %8.2f (below 1: faster than numpy)\n", median(ours) / median(theirs));
    if (pandas.empty()) {
        std::printf("    pandas.read_csv     not installed\n");
    } else {
        std::printf("    pandas.read_csv     %8.1f ms\n", median(pandas));
        std::printf("    ratio to pandas     %8.2f\n", median(ours) / median(pandas));
    }

    // Warm: the reads after the first in one process.
    ours.clear();
    faults.clear();
    for (int r = 0; r < rounds; ++r) {
        double ms = 0;
        long taken = 0;
        if (!readOnce(path, points, &ms, &taken))
            return false;
        ours.push_back(ms);
        faults.push_back(double(taken));
    }
    theirs = numpyReads(path, points, rounds);
    if (theirs.empty()) {
        std::fprintf(stderr, "numpy failed\n");
        return false;
    }
    std::printf("  warm, median of %d reads in one process\n", rounds);
    std::printf("    importSpectrumFile  %8.1f ms  (%.0f page faults)\n", median(ours), median(faults));
    std::printf("    numpy.loadtxt       %8.1f ms\n", median(theirs));
    std::printf("    ratio               %8.2f\n", median(ours) / median(theirs));
    pandas = pandasReads(path, points, rounds);
    if (!pandas.empty()) {
        std::printf("    pandas.read_csv     %8.1f ms\n", median(pandas));
        std::printf("    ratio to pandas     %8.2f\n", median(ours) / median(pandas));
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == QLatin1String("--first")) {
        double ms = 0;
        long faults = 0;
        if (!readOnce(arguments.value(2), arguments.value(3).toInt(), &ms, &faults))
            return 1;
        std::printf("%.3f %ld\n", ms, faults);
        return 0;
    }
    const int points = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spectrum.csv"));
    if (!compare("rows of one width", uniformCsv(points), points, rounds, path) ||
        !compare("rows of varying width", varyingCsv(points), points, rounds, path) ||
        !compare("as a board's capture: every x its own, noisy counts", boardCsv(points), points, rounds, path))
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
    std::printf("pairing 40000 columns %6.1f ms (%d drawn)\n", clock.nsecsElapsed() / 1e6, drawn);
    return 0;
}
