// Writing a spectrum workbook as File > Save does (a settings sheet, then one
// sheet per graph with its x and y), against openpyxl writing the same cells
// in the same run (Debian's python3-openpyxl), in its ordinary and its
// write-only mode. Each side writes the file several times; the medians are
// printed, openpyxl's timed inside python so the interpreter's start is not
// counted.
//
// bench_xlsx [graphs] [points] [rounds]

#include "XlsxWorkbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

// Run directly by QProcess with an absolute path, so openpyxl must be importable by this
// interpreter.
constexpr char python[] = "/usr/bin/python3";

// Same formula as the script's x lambda, so both sides write identical values: i = 0 gives 340, i
// = 2047 gives 1363.5.
double xAt(int i)
{
    return 340.0 + i * 0.5;
}
// Same formula as the script's y lambda: a bump of 800 on a base of 1000, centred at point 700 +
// graph, plus a repeating term between 0 and 310/7 (about 44.3).
double yAt(int graph, int i)
{
    return 1000.0 + 800.0 * std::exp(-std::pow((i - 700.0 - graph) / 90.0, 2)) + (i * 7919 % 311) / 7.0;
}

// Builds the whole workbook in memory each call, so the timed loop covers building as well as
// saving, as python's write() does. Data rows start at row 2 under a header row, so 2048 points
// fill rows 2 to 2049. Column widths are autosized only after the settings sheet is written.
XlsxWorkbook workbook(int graphs, int points)
{
    XlsxWorkbook book;
    book.addSheet(QStringLiteral("settings"));
    book.write(1, 1, QStringLiteral("Exposure (ms)"));
    book.write(1, 2, 100);
    book.write(2, 1, QStringLiteral("Gain"));
    book.write(2, 2, 1.0);
    book.autosizeColumnWidth();
    for (int g = 0; g < graphs; ++g) {
        book.addSheet(QStringLiteral("capture %1").arg(g + 1));
        book.write(1, 1, QStringLiteral("x"));
        book.write(1, 2, QStringLiteral("capture %1").arg(g + 1));
        for (int i = 0; i < points; ++i) {
            book.write(i + 2, 1, xAt(i));
            book.write(i + 2, 2, yAt(g, i));
        }
    }
    // Selected last, so the saved file opens on the settings sheet.
    book.selectSheet(QStringLiteral("settings"));
    return book;
}

// Takes the values by value, so sorting leaves the caller's vector untouched. For an even count it
// picks the upper middle: with four values it returns index 2, the same index the python script
// uses. An empty vector gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// openpyxl's medians (ordinary, write-only), or false when it failed.
bool openpyxlTimes(int graphs, int points, int rounds, const QString &dir, double *ordinary, double *writeOnly)
{
    // In ordinary mode a new Workbook already has an active sheet, which is renamed; in write-only
    // mode there is none, so settings is created. Every round saves over the same file. The script
    // prints exactly two lines: the median for ordinary mode, then for write-only.
    const QString script = QStringLiteral(
        "import sys, time, math, openpyxl\n"
        "graphs, points, rounds, out = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]\n"
        "x = lambda i: 340.0 + i * 0.5\n"
        "y = lambda g, i: 1000.0 + 800.0 * math.exp(-((i - 700.0 - g) / 90.0) ** 2) + (i * 7919 % 311) / 7.0\n"
        "def write(write_only):\n"
        "    book = openpyxl.Workbook(write_only=write_only)\n"
        "    if write_only:\n"
        "        s = book.create_sheet('settings')\n"
        "    else:\n"
        "        s = book.active; s.title = 'settings'\n"
        "    s.append(['Exposure (ms)', 100]); s.append(['Gain', 1.0])\n"
        "    for g in range(graphs):\n"
        "        s = book.create_sheet('capture %d' % (g + 1))\n"
        "        s.append(['x', 'capture %d' % (g + 1)])\n"
        "        for i in range(points):\n"
        "            s.append([x(i), y(g, i)])\n"
        "    book.save(out)\n"
        "for write_only in (False, True):\n"
        "    times = []\n"
        "    for _ in range(rounds):\n"
        "        t = time.perf_counter(); write(write_only); times.append((time.perf_counter() - t) * 1000)\n"
        "    times.sort(); print('%.3f' % times[len(times) // 2])\n");
    QProcess openpyxl;
    // The values after the script reach python as sys.argv[1] to sys.argv[4].
    openpyxl.start(QString::fromLatin1(python),
                   {QStringLiteral("-c"), script, QString::number(graphs), QString::number(points),
                    QString::number(rounds), dir + QStringLiteral("/openpyxl.xlsx")});
    // Gives up after 600000 ms, ten minutes. A timeout and a nonzero exit both print python's
    // stderr and fail.
    if (!openpyxl.waitForFinished(600000) || openpyxl.exitCode() != 0) {
        std::fprintf(stderr, "openpyxl failed: %s\n", openpyxl.readAllStandardError().constData());
        return false;
    }
    // Any extra output from python changes the line count, and the run then fails without a
    // message.
    const QList<QByteArray> lines = openpyxl.readAllStandardOutput().trimmed().split('\n');
    if (lines.size() != 2)
        return false;
    *ordinary = lines[0].toDouble();
    *writeOnly = lines[1].toDouble();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // atoi turns text that is not a number into 0.
    const int graphs = argc > 1 ? std::atoi(argv[1]) : 10;
    const int points = argc > 2 ? std::atoi(argv[2]) : 2048;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;

    // The directory and both files in it are removed when dir goes out of scope at the end of
    // main.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ours.xlsx"));
    std::vector<double> ours;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer clock;
        clock.start();
        const bool saved = workbook(graphs, points).saveAs(path);
        // Recorded before the save result is checked, so a failed round still ends the program at
        // once.
        ours.push_back(clock.nsecsElapsed() / 1e6);
        if (!saved) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    double ordinary = 0;
    double writeOnly = 0;
    if (!openpyxlTimes(graphs, points, rounds, dir.path(), &ordinary, &writeOnly))
        return 1;

    const double a = median(ours);
    // The size is that of the last file saved by XlsxWorkbook.
    std::printf("%d graphs of %d points, %.2f MB written, median of %d\n", graphs, points, QFileInfo(path).size() / 1e6,
                rounds);
    std::printf("  XlsxWorkbook (libxlsxwriter) %8.1f ms\n", a);
    // The ratio is ours over theirs: 120 ms against 480 ms gives 0.25.
    std::printf("  openpyxl                     %8.1f ms   ratio %.2f\n", ordinary, a / ordinary);
    std::printf("  openpyxl, write-only         %8.1f ms   ratio %.2f (below 1: faster than openpyxl)\n", writeOnly,
                a / writeOnly);
    return 0;
}
