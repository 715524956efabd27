/*
 * Tests PolynomialRegression<double>::fit on data that an exact polynomial produces, on systems it
 * must reject, and on sizes it must throw for. Rows build y from known coefficients with the local
 * evaluate helper, so a correct fit gives back those coefficients to within 1e-9, as measured by
 * fuzzyMismatch. A fit that fails must return false and leave the caller's vector as it was, and a
 * fit that throws must also leave it unchanged.
 */
#include "FuzzyCompare.h"
#include "PolynomialRegression.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

using Doubles = std::vector<double>;
// Registers the vector type so that QTest data columns can carry it.
Q_DECLARE_METATYPE(Doubles)

namespace
{

// Returns for each x the sum of c[p]·x^p, with c[0] as the constant term; for example, c = {1, 2,
// 3} at x = 2 gives 1 + 4 + 12 = 17.
Doubles evaluate(const Doubles &c, const Doubles &x)
{
    Doubles y;
    for (double v : x) {
        double sum = 0.0;
        for (std::size_t p = 0; p < c.size(); ++p)
            sum += c[p] * std::pow(v, double(p));
        y.push_back(sum);
    }
    return y;
}

} // namespace

class TstPolynomialRegression : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void recoversExactPolynomial_data()
    {
        QTest::addColumn<Doubles>("x");
        QTest::addColumn<Doubles>("y");
        QTest::addColumn<int>("order");
        QTest::addColumn<Doubles>("expected");
        // An order-0 least-squares fit is the mean of y: (1 + 2 + 4 + 9) / 4 = 4.
        QTest::newRow("order 0 is the mean") << Doubles{0, 1, 2, 3} << Doubles{1, 2, 4, 9} << 0 << Doubles{4};
        QTest::newRow("order 0, single point") << Doubles{5} << Doubles{7} << 0 << Doubles{7};
        // y = 1 + 2x passes through all three points, so the fit is exact.
        QTest::newRow("order 1") << Doubles{0, 1, 2} << Doubles{1, 3, 5} << 1 << Doubles{1, 2};
        QTest::newRow("order 1, negative slope")
            << Doubles{-2, 0, 3} << evaluate({4, -0.5}, {-2, 0, 3}) << 1 << Doubles{4, -0.5};
        const Doubles x{-1, 0, 1, 2};
        QTest::newRow("order 2") << x << evaluate({1, 2, 3}, x) << 2 << Doubles{1, 2, 3};
        // Three points and three coefficients make the system square rather than overdetermined.
        QTest::newRow("order 2, exactly determined")
            << Doubles{0, 1, 2} << evaluate({1, 2, 3}, {0, 1, 2}) << 2 << Doubles{1, 2, 3};
        // Pixel-to-wavelength shape: large x, small higher coefficients.
        const Doubles pixels{10, 300, 650, 900, 1270};
        // x up to 1270 makes x² about 1.6e6, while the quadratic coefficient is -2e-5, so
        // coefficients many orders of magnitude apart must all be recovered.
        QTest::newRow("order 2, calibration scale")
            << pixels << evaluate({350, 0.45, -2e-5}, pixels) << 2 << Doubles{350, 0.45, -2e-5};
    }
    void recoversExactPolynomial()
    {
        QFETCH(Doubles, x);
        QFETCH(Doubles, y);
        QFETCH(int, order);
        QFETCH(Doubles, expected);
        // Prefilled with five 42s, so any value that fit leaves unwritten differs from every
        // expected value.
        Doubles coefficients{42, 42, 42, 42, 42};
        QVERIFY(PolynomialRegression<double>().fit(x, y, order, coefficients));
        const QString difference = fuzzyMismatch(QVector<double>(coefficients.cbegin(), coefficients.cend()),
                                                 QVector<double>(expected.cbegin(), expected.cend()), 1e-9);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void singularSystemFails_data()
    {
        QTest::addColumn<Doubles>("x");
        QTest::addColumn<Doubles>("y");
        QTest::addColumn<int>("order");
        // With these x, rounding leaves a tiny non-zero pivot: the elimination
        // alone would return finite nonsense.
        QTest::newRow("two points, order 2") << Doubles{0.1, 0.3} << Doubles{1, 2} << 2;
        // With every x equal, the columns for x^0 and x^1 are proportional, so no single line
        // fits.
        QTest::newRow("repeated x, order 1") << Doubles{0.1, 0.1, 0.1} << Doubles{1, 2, 3} << 1;
        // Only two distinct x values can fix at most two coefficients, not the three that order 2
        // needs.
        QTest::newRow("two distinct of three, order 2") << Doubles{0.1, 0.1, 0.3} << Doubles{1, 2, 3} << 2;
        QTest::newRow("all zero x, order 1") << Doubles{0, 0} << Doubles{1, 1} << 1;
        // A negative order has no coefficients to fit and must be rejected like a singular system.
        QTest::newRow("negative order") << Doubles{0, 1, 2} << Doubles{1, 3, 5} << -1;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // A NaN in y must give false rather than NaN coefficients.
        QTest::newRow("NaN in y") << Doubles{0, 1, 2} << Doubles{1, nan, 5} << 1;
    }
    void singularSystemFails()
    {
        QFETCH(Doubles, x);
        QFETCH(Doubles, y);
        QFETCH(int, order);
        // A fit that wrote into the vector before failing is caught by the comparison below.
        const Doubles untouched{42, 43};
        Doubles coefficients = untouched;
        QVERIFY(!PolynomialRegression<double>().fit(x, y, order, coefficients));
        QCOMPARE(coefficients, untouched);
    }

    void sizeErrorsThrow_data()
    {
        QTest::addColumn<Doubles>("x");
        QTest::addColumn<Doubles>("y");
        QTest::addColumn<QString>("message");
        QTest::newRow("different lengths")
            << Doubles{0, 1, 2} << Doubles{0, 1, 2, 3} << "The size of x & y arrays are different";
        QTest::newRow("one empty") << Doubles{} << Doubles{1} << "The size of x & y arrays are different";
        // When both arrays are empty their lengths agree, so the empty-size message is expected;
        // when only one is empty, the length message is expected instead.
        QTest::newRow("both empty") << Doubles{} << Doubles{} << "The size of x or y arrays is 0";
    }
    void sizeErrorsThrow()
    {
        QFETCH(Doubles, x);
        QFETCH(Doubles, y);
        QFETCH(QString, message);
        Doubles coefficients{42};
        try {
            PolynomialRegression<double>().fit(x, y, 1, coefficients);
            // Reached only if fit returned without throwing.
            QFAIL("no exception");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
        // A throw must leave the caller's coefficients as they were.
        QCOMPARE(coefficients, Doubles{42});
    }
};

QTEST_GUILESS_MAIN(TstPolynomialRegression)
#include "tst_polynomialregression.moc"
