/*
 * Checks FWHM marking, its title text, value-label text and the sample lookup by feeding synthetic
 * traces through data-driven Qt tests. The helpers triangle, withDip and reversed build x/y pairs
 * that marks() passes to findFwhmMarks; it then compares each mark's peak x and width, fuzzily and
 * in order, against the expected lists. Each _data slot declares columns that the slot of the same
 * name fetches by identical name and type.
 */
#include "FuzzyCompare.h"
#include "FwhmMarks.h"
#include "ValueLabels.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

using Doubles = QVector<double>;

namespace
{

// Parallel sample columns; the helpers keep x and y the same length and pair them by index.
struct Trace {
    Doubles x;
    Doubles y;
};

// A triangle of the given full width at its half height, on a flat baseline
// (for a triangle from a 0 baseline the FWHM is its half base).
Trace triangle(double first, double last, double step, double centre, double fwhm, double height, double baseline = 0)
{
    Trace t;
    // The 1e-9 slack keeps `last` inside the loop when repeated addition of `step` rounds just
    // past it, as a step of 0.1 can.
    for (double x = first; x <= last + 1e-9; x += step) {
        t.x << x;
        // Example: centre 550, fwhm 12, height 100 gives 50 at 544 and 556 (1 - 6/12 = 0.5) and
        // the baseline from 538 and 562 outward.
        t.y << baseline + height * std::max(0.0, 1.0 - std::abs(x - centre) / fwhm);
    }
    return t;
}

// Dips on a 100 % line, as in the %T mode; depth measured from 100.
Trace withDip(Trace t, double centre, double fwhm, double bottom)
{
    // Subtracts a triangle of depth 100 - bottom, so a sample at `centre` on a 100 line ends at
    // exactly `bottom`.
    for (int i = 0; i < t.x.size(); ++i)
        t.y[i] -= (100 - bottom) * std::max(0.0, 1.0 - std::abs(t.x[i] - centre) / fwhm);
    return t;
}

// Both columns are reversed together so each x keeps its y while x now descends.
Trace reversed(Trace t)
{
    std::reverse(t.x.begin(), t.x.end());
    std::reverse(t.y.begin(), t.y.end());
    return t;
}

} // namespace

// Needed so that QTest::addColumn<Trace> and QFETCH can carry a Trace through QVariant.
Q_DECLARE_METATYPE(Trace)

class TstFwhmMarks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void marks_data();
    void marks();
    void title_data();
    void title();
    void labelText_data();
    void labelText();
    void sampleIndexBelow_data();
    void sampleIndexBelow();
};

void TstFwhmMarks::marks_data()
{
    QTest::addColumn<Trace>("trace");
    QTest::addColumn<int>("xMode");
    QTest::addColumn<int>("yMode");
    QTest::addColumn<Doubles>("peaks");  // x of every mark
    QTest::addColumn<Doubles>("widths"); // and its width

    // 601 samples from 400 to 700; the half-height points fall on samples 544 and 556.
    const Trace narrow = triangle(400, 700, 0.5, 550, 12, 100);
    QTest::newRow("width 12 on a 0.5 nm grid") << narrow << 0 << 0 << Doubles{550} << Doubles{12};
    // 6001 samples in steps of 0.1, so the peak at 850 sits at index 5500.
    QTest::newRow("peak past the 5000th point")
        << triangle(300, 900, 0.1, 850, 12, 100) << 0 << 0 << Doubles{850} << Doubles{12};
    // The same trace with x descending must give the same peak and width.
    QTest::newRow("descending x (wave-number order)") << reversed(narrow) << 2 << 0 << Doubles{550} << Doubles{12};
    // Same height but wider, and in the next row narrow but low: both rows expect no mark.
    QTest::newRow("60 nm wide") << triangle(300, 900, 0.5, 600, 60, 100) << 0 << 0 << Doubles{} << Doubles{};
    QTest::newRow("height 8") << triangle(400, 700, 0.5, 550, 12, 8) << 0 << 0 << Doubles{} << Doubles{};

    // Height 0 on baseline 100 makes a flat 100 line; dips then reach 40 at 480 and 95 at 620, and
    // only the deep one must be marked.
    const Trace dips = withDip(withDip(triangle(400, 700, 0.5, 0, 1, 0, 100), 480, 12, 40), 620, 12, 95);
    QTest::newRow("%T: the dip to 40 only") << dips << 0 << 2 << Doubles{480} << Doubles{12};

    // Samples lie on whole numbers, so a width of 3.25 cannot be the distance between two samples
    // and must come from between them.
    QTest::newRow("3.25 px") << triangle(0, 199, 1, 100, 3.25, 100) << 1 << 0 << Doubles{100} << Doubles{3.25};
}

void TstFwhmMarks::marks()
{
    QFETCH(Trace, trace);
    QFETCH(int, xMode);
    QFETCH(int, yMode);
    QFETCH(Doubles, peaks);
    QFETCH(Doubles, widths);

    const QVector<FwhmMark> marks = findFwhmMarks(trace.x, trace.y, xMode, yMode);
    Doubles foundPeaks;
    Doubles foundWidths;
    for (const FwhmMark &mark : marks) {
        foundPeaks << mark.peak.x();
        foundWidths << mark.width;
    }
    FUZZY_COMPARE_ARRAYS(foundPeaks, peaks);
    FUZZY_COMPARE_ARRAYS(foundWidths, widths);
}

void TstFwhmMarks::title_data()
{
    QTest::addColumn<float>("width");
    QTest::addColumn<int>("xMode");
    QTest::addColumn<QString>("expected");

    // Two decimals followed by the unit for the x mode: 0 nm, 1 px, 2 and 3 cm⁻¹.
    QTest::newRow("nm") << 12.0f << 0 << "FWHM: 12.00nm";
    QTest::newRow("pixel") << 3.25f << 1 << "FWHM: 3.25px";
    QTest::newRow("wave number") << 41.5f << 2 << QString::fromUtf8("FWHM: 41.50cm⁻¹");
    QTest::newRow("Raman shift") << 7.0f << 3 << QString::fromUtf8("FWHM: 7.00cm⁻¹");
}

void TstFwhmMarks::title()
{
    QFETCH(float, width);
    QFETCH(int, xMode);
    QFETCH(QString, expected);

    QCOMPARE(fwhmTitle(width, xMode), expected);
}

void TstFwhmMarks::labelText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QString>("expected");

    // With no name only the X and Y lines appear; 532.125 must show as 532.13.
    QTest::newRow("plain") << QString() << 532.125 << 1000.0 << "X: 532.13\nY: 1000.00";
    QTest::newRow("named") << "Na D" << 589.0 << -2.5 << "Na D\nX: 589.00\nY: -2.50";
}

void TstFwhmMarks::labelText()
{
    QFETCH(QString, name);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QString, expected);

    QCOMPARE(valueLabelText(name, x, y), expected);
}

void TstFwhmMarks::sampleIndexBelow_data()
{
    QTest::addColumn<Doubles>("x");
    QTest::addColumn<double>("key");
    QTest::addColumn<int>("expected");

    const Doubles ascending{400, 401, 402, 403};
    const Doubles descending{403, 402, 401, 400};
    // A key on a sample returns the sample before it, and keys outside the range clamp to the
    // first or last index. For descending x, 401.7 lies between 402 (index 1) and 401 (index 2)
    // and gives 2. An empty column gives -1.
    QTest::newRow("between two samples") << ascending << 401.7 << 1;
    QTest::newRow("on a sample: the one before") << ascending << 402.0 << 1;
    QTest::newRow("left of all") << ascending << 300.0 << 0;
    QTest::newRow("right of all") << ascending << 900.0 << 3;
    QTest::newRow("descending, between two samples") << descending << 401.7 << 2;
    QTest::newRow("descending, left of all") << descending << 300.0 << 3;
    QTest::newRow("empty") << Doubles{} << 1.0 << -1;
}

void TstFwhmMarks::sampleIndexBelow()
{
    QFETCH(Doubles, x);
    QFETCH(double, key);
    QFETCH(int, expected);

    QCOMPARE(::sampleIndexBelow(x, key), expected);
}

QTEST_APPLESS_MAIN(TstFwhmMarks)
#include "tst_fwhmmarks.moc"
