/*
 * Tests the Beer-Lambert helpers by calling them directly, with no application object. Sample and
 * reference counts become absorbance, absorbance is read at a wavelength between measured points,
 * and curves are prepared for drawing. A calibration line is fitted through standards, its
 * equation is written as text and it is inverted to give a concentration. Most tests are
 * data-driven: a slot ending in _data adds named rows that the slot of the same name fetches
 * column by column. Floating results go through fuzzyMismatch or FUZZY_COMPARE rather than exact
 * equality.
 */
#include "BeerLambertAnalysis.h"

#include "FuzzyCompare.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace BeerLambert;

class TstBeerLambertAnalysis : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void absorbance_data();
    void absorbance();
    void readingAtTheWavelength_data();
    void readingAtTheWavelength();
    void gapsInTheDrawnCurve();
    void lineThroughTwoStandards();
    void equations_data();
    void equations();
    void lineThatCannotBeFitted();
    void flatLineKeepsTheSlopeAwayFromZero();
    void shortCaptureIsDrawnAsItIs();
    void clipboard();
};

// Row one traces A = log10(reference / sample): 100/10 gives 1 and 100/100 gives 0. Row two shows
// that sample points past the end of a shorter reference pass through unchanged (55 and 66), and
// row three shows that an empty reference leaves the whole sample as it is.
void TstBeerLambertAnalysis::absorbance_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<QVector<double>>("sample");
    QTest::addColumn<QVector<double>>("reference");
    QTest::addColumn<QVector<double>>("expected");
    QTest::newRow("log of reference over sample")
        << QVector<double>{10, 100} << QVector<double>{100, 100} << QVector<double>{1, 0};
    QTest::newRow("shorter reference keeps raw values")
        << QVector<double>{10, 55, 66} << QVector<double>{100} << QVector<double>{1, 55, 66};
    QTest::newRow("no reference at all") << QVector<double>{10, 20} << QVector<double>{} << QVector<double>{10, 20};
    // Counts above the dark: a sample at or below it lets no light through,
    // a reference at or below it gives nothing to compare with.
    const double opaque = std::numeric_limits<double>::infinity();
    QTest::newRow("sample at or below the dark is opaque")
        << QVector<double>{0, -5} << QVector<double>{100, 100} << QVector<double>{opaque, opaque};
    QTest::newRow("reference at or below the dark gives none")
        << QVector<double>{10, 0, 10} << QVector<double>{0, 0, -3} << QVector<double>{nan, nan, nan};
    // A NaN sample yields NaN even against a valid reference of 100.
    QTest::newRow("a sample that is not a number gives none")
        << QVector<double>{nan} << QVector<double>{100} << QVector<double>{nan};
}

void TstBeerLambertAnalysis::absorbance()
{
    QFETCH(QVector<double>, sample);
    QFETCH(QVector<double>, reference);
    QFETCH(QVector<double>, expected);
    // fuzzyMismatch returns an empty string when every element matches, and otherwise a
    // description that becomes the failure message.
    const QString mismatch = fuzzyMismatch(toAbsorbance(sample, reference), expected);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TstBeerLambertAnalysis::readingAtTheWavelength_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double opaque = std::numeric_limits<double>::infinity();
    QTest::addColumn<QVector<double>>("absorbance"); // at 400, 401, 402, 403 nm
    QTest::addColumn<double>("lambda");
    QTest::addColumn<double>("expected");
    QTest::addColumn<int>("reading");
    const int measured = int(Reading::Measured);
    // 401.5 nm lies midway between 0.3 and 0.5, so linear interpolation gives 0.4.
    QTest::newRow("between two points") << QVector<double>{0.1, 0.3, 0.5, 0.7} << 401.5 << 0.4 << measured;
    QTest::newRow("an opaque neighbour") << QVector<double>{0.1, opaque, 0.5, 0.7} << 401.5 << opaque
                                         << int(Reading::Opaque);
    // When one neighbour is NaN and the other is infinite, NaN wins, so the reading is
    // ReferenceDark rather than Opaque.
    QTest::newRow("a dark reference before an opaque point")
        << QVector<double>{0.1, opaque, nan, 0.7} << 401.5 << nan << int(Reading::ReferenceDark);
    // Read exactly at a point, only that point counts.
    QTest::newRow("on a point beside an opaque one")
        << QVector<double>{0.1, opaque, 0.5, 0.7} << 402.0 << 0.5 << measured;
    QTest::newRow("on the first point beside an opaque one")
        << QVector<double>{0.1, opaque, 0.5, 0.7} << 400.0 << 0.1 << measured;
    // 404 nm lies past the last wavelength, so the segment 402–403 is used, and its opaque end
    // makes the whole reading opaque.
    QTest::newRow("beyond the end, the last segment")
        << QVector<double>{0.1, 0.3, 0.5, opaque} << 404.0 << opaque << int(Reading::Opaque);
}

// An opaque standard must not enter the line as a clear one (absorbance 0).
void TstBeerLambertAnalysis::readingAtTheWavelength()
{
    QFETCH(QVector<double>, absorbance);
    QFETCH(double, lambda);
    QFETCH(double, expected);
    QFETCH(int, reading);
    const double read = absorbanceAt({400, 401, 402, 403}, absorbance, lambda);
    FUZZY_COMPARE(read, expected);
    // readingOf classifies the returned value as these rows show: a finite value is Measured,
    // infinity is Opaque and NaN is ReferenceDark.
    QCOMPARE(int(readingOf(read)), reading);
}

// A point without absorbance is a gap, and so is every average it enters;
// the rest of the curve is drawn as the average of its own values.
void TstBeerLambertAnalysis::gapsInTheDrawnCurve()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double opaque = std::numeric_limits<double>::infinity();
    QVector<double> values(16, 0.5);
    // The opaque point counts as a gap for drawing, just as a NaN does.
    values[8] = opaque;
    QVector<double> expected(16, 0.5);
    // With smoothing, each of the indices 6 to 11 has an average that takes in index 8, so all six
    // become gaps while the rest stay at 0.5.
    for (int k = 6; k <= 11; ++k)
        expected[k] = nan;
    const QString smoothed = fuzzyMismatch(forDisplay(values, true), expected);
    QVERIFY2(smoothed.isEmpty(), qPrintable(smoothed));
    values[2] = nan;
    expected.fill(0.5);
    expected[2] = expected[8] = nan;
    // Without smoothing, only the NaN at index 2 and the opaque point at index 8 are gaps.
    const QString plain = fuzzyMismatch(forDisplay(values, false), expected);
    QVERIFY2(plain.isEmpty(), qPrintable(plain));
}

void TstBeerLambertAnalysis::lineThroughTwoStandards()
{
    // The standards (1, 0.1) and (2, 0.2) lie on an exact line, so the slope is 0.1, the intercept
    // is 0 and r² is 1.
    const LineFit fit = fitLine({1, 2}, {0.1, 0.2});
    QVERIFY(fit.finite);
    FUZZY_COMPARE_TOL(fit.intercept, 0.0, 1e-12);
    FUZZY_COMPARE(fit.slope, 0.1);
    QCOMPARE(QString::number(fit.rSquared, 'f', 3), QStringLiteral("1.000"));
    QVERIFY2(equationText(fit).endsWith(QStringLiteral("+0.1⋅C")), qPrintable(equationText(fit)));
    // Inverting the line gives (0.15 − 0) / 0.1 = 1.5.
    QCOMPARE(QString::number(concentrationAt(0.15, fit), 'f', 4), QStringLiteral("1.5000"));
    // A single standard cannot define a line, so the fit is reported as not finite.
    QVERIFY(!fitLine({1}, {0.1}).finite);
}

void TstBeerLambertAnalysis::equations_data()
{
    QTest::addColumn<double>("intercept");
    QTest::addColumn<double>("slope");
    QTest::addColumn<QString>("text");
    QTest::newRow("positive slope joined by +") << 0.0123 << 0.5 << QStringLiteral("A = 0.0123+0.5⋅C");
    QTest::newRow("negative slope brings its sign") << 0.0123 << -0.5 << QStringLiteral("A = 0.0123-0.5⋅C");
    // Six significant digits turn 1.23456789 into 1.23457 and 2.0 into 2.
    QTest::newRow("six significant digits") << 1.23456789 << 2.0 << QStringLiteral("A = 1.23457+2⋅C");
}

void TstBeerLambertAnalysis::equations()
{
    QFETCH(double, intercept);
    QFETCH(double, slope);
    QFETCH(QString, text);
    LineFit fit;
    fit.intercept = intercept;
    fit.slope = slope;
    // The fit is built by hand so that only the formatting is under test. The flag must be true,
    // because a fit that is not finite prints the placeholder instead.
    fit.finite = true;
    QCOMPARE(equationText(fit), text);
}

void TstBeerLambertAnalysis::lineThatCannotBeFitted()
{
    // Every standard at the same concentration.
    const LineFit fit = fitLine({1, 1}, {0.1, 0.2});
    // All the concentrations are equal, so no slope exists: intercept and slope are NaN, the text
    // is the placeholder and the concentration falls back to 0.
    QVERIFY(!fit.finite);
    QVERIFY(std::isnan(float(fit.intercept)) && std::isnan(float(fit.slope)));
    QCOMPARE(equationText(fit), QStringLiteral("A = f(C)"));
    QCOMPARE(concentrationAt(0.15, fit), 0.0);

    LineFit overflowing;
    overflowing.intercept = 0;
    overflowing.slope = 1e300; // finite as a double, infinite as a float
    overflowing.finite = false;
    // With the finite flag cleared, the text is the placeholder even though both fields hold
    // finite doubles.
    QCOMPARE(equationText(overflowing), QStringLiteral("A = f(C)"));
}

void TstBeerLambertAnalysis::flatLineKeepsTheSlopeAwayFromZero()
{
    // Equal absorbances give a flat fit that is still finite, and inverting it must not produce an
    // infinite concentration.
    const LineFit flat = fitLine({1, 2}, {0.1, 0.1});
    QVERIFY(flat.finite);
    QVERIFY(std::abs(flat.slope) < 1e-10);
    QVERIFY(std::isfinite(concentrationAt(0.2, flat)));

    LineFit fit;
    fit.intercept = 0.1;
    fit.finite = true;
    // For a zero slope and for slopes of ±1e-12, an absorbance 1e-11 above the intercept must give
    // about 0.1 each time, not a huge, infinite or sign-flipped value.
    for (double tiny : {0.0, 1e-12, -1e-12}) {
        fit.slope = tiny;
        FUZZY_COMPARE_TOL(concentrationAt(0.1 + 1e-11, fit), 0.1, 1e-4);
    }
}

void TstBeerLambertAnalysis::shortCaptureIsDrawnAsItIs()
{
    // Single precision on the way, so compare closely rather than exactly.
    const QVector<double> three{0.2, 0.4, 0.9};
    QVERIFY(fuzzyMismatch(forDisplay(three, true), three).isEmpty());
    // The lone 8 at index 3 is averaged with five zeros, so that point is drawn as 8/6.
    const QVector<double> smoothed = forDisplay({0, 0, 0, 8, 0, 0, 0, 0}, true);
    FUZZY_COMPARE(smoothed.at(3), 8.0 / 6);
}

void TstBeerLambertAnalysis::clipboard()
{
    // Entries with the same first number share a line, their texts joined by a tab. A new number
    // starts a new line, joined by a newline. An empty list gives a null string.
    QCOMPARE(copyText({{0, QStringLiteral("1.0000")}, {0, QStringLiteral("0.1000")}, {1, QStringLiteral("2.0000")}}),
             QStringLiteral("1.0000\t0.1000\n2.0000"));
    QCOMPARE(copyText({}), QString());
    // Only the first tab-separated field of each line is kept. A trailing newline yields a last
    // empty entry, and an empty line yields an empty entry in its place.
    QCOMPARE(pastedFirstFields(QStringLiteral("1\n2\n")), (QStringList{"1", "2", ""}));
    QCOMPARE(pastedFirstFields(QStringLiteral("3\t0.5\n\n4")), (QStringList{"3", "", "4"}));
}

// No QApplication is created, because these helpers draw nothing.
QTEST_APPLESS_MAIN(TstBeerLambertAnalysis)
#include "tst_beerlambertanalysis.moc"
