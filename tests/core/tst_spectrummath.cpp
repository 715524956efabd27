/*
 * Tests SpectrumMath's two entry points: combine, which resamples two x/y curves onto one shared
 * grid and joins them point by point with +, -, * or /, and derive, which gives a first or second
 * derivative with as many points as its input. Results come back through output pointers, and a
 * bool tells whether any were produced. When it is false, both outputs must be left empty. The
 * grid cases trace how the grid's span and point count follow from both operands.
 */
#include "FuzzyCompare.h"
#include "SpectrumMath.h"

#include <QtTest>

using Doubles = QVector<double>;

class TstSpectrumMath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void combine_data();
    void combine();
    void differenceSpansBothRanges();
    void combineWithoutPoints_data();
    void combineWithoutPoints();
    void derivativesOfALine();
    void derivativeWithoutSpread();
    void derivativeWithoutPoints();
};

// On a grid that falls on every sample of a: x 0..4 against b's 0, 1, 2, 3, 5.
void TstSpectrumMath::combine_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<Doubles>("expected");

    QTest::newRow("+") << "+" << Doubles{3, 2, 7, 5, 7};
    QTest::newRow("-") << "-" << Doubles{-1, 2, -1, 3, 3};
    QTest::newRow("*") << "*" << Doubles{2, 0, 12, 4, 10};
    QTest::newRow("/ gives 0 where b is 0") << "/" << Doubles{0.5, 0, 0.75, 4, 2.5};
}

void TstSpectrumMath::combine()
{
    QFETCH(QString, op);
    QFETCH(Doubles, expected);

    Doubles x;
    Doubles y;
    // The grid runs from 0 to 5, the span of both x ranges, in 5 points (the longer operand's
    // count) with step 5 / 5 = 1, so it ends at 4. At 4, b is interpolated between (3, 1) and (5,
    // 3) to 2, which gives the last expected values, such as 5 + 2 = 7 for +.
    QVERIFY(SpectrumMath::combine({0, 1, 2, 3, 4}, {1, 2, 3, 4, 5}, {0, 1, 2, 3, 5}, {2, 0, 4, 1, 3}, op, &x, &y));
    FUZZY_COMPARE_ARRAYS(x, (Doubles{0, 1, 2, 3, 4}));
    FUZZY_COMPARE_ARRAYS(y, expected);
}

void TstSpectrumMath::differenceSpansBothRanges()
{
    Doubles ax;
    for (int i = 0; i < 10; ++i)
        ax << i;
    Doubles bx;
    for (int i = 5; i < 20; ++i)
        bx << i;

    Doubles x;
    Doubles y;
    QVERIFY(SpectrumMath::combine(ax, ax, bx, Doubles(bx.size(), 1.0), "-", &x, &y));

    // As many points as the longer operand, from 0 in steps of 19 / 15, stopping one step short of 19.
    QCOMPARE(x.size(), 15);
    Doubles expectedX;
    Doubles expectedY;
    for (int k = 0; k < 15; ++k) {
        // The expected point is stepped in float arithmetic. For k = 5 it is about 6.33, where a
        // gives 6.33 and b gives 1, so y is about 5.33. Past 9 only b's -1 remains.
        const double g = double(float(k) * (19.0f / 15.0f));
        expectedX << g;
        // Outside an operand's own range its resampled value is 0.
        expectedY << (g <= 9 ? g : 0.0) - (g >= 5 ? 1.0 : 0.0);
    }
    FUZZY_COMPARE_ARRAYS(x, expectedX);
    FUZZY_COMPARE_ARRAYS(y, expectedY);
}

void TstSpectrumMath::combineWithoutPoints_data()
{
    QTest::addColumn<Doubles>("bx");
    QTest::addColumn<QString>("op");

    QTest::newRow("empty operand (the empty global reference)") << Doubles{} << "-";
    QTest::newRow("unknown operator") << Doubles{0, 1} << "%";
}

void TstSpectrumMath::combineWithoutPoints()
{
    QFETCH(Doubles, bx);
    QFETCH(QString, op);

    // Both outputs start with one stale value, 9, so the checks below prove that a failed combine
    // clears them rather than leaving old results.
    Doubles x{9};
    Doubles y{9};
    QVERIFY(!SpectrumMath::combine({0, 1}, {1, 2}, bx, Doubles(bx.size(), 1.0), op, &x, &y));
    QVERIFY(x.isEmpty());
    QVERIFY(y.isEmpty());
}

void TstSpectrumMath::derivativesOfALine()
{
    Doubles x;
    Doubles y;
    for (int i = 0; i < 100; ++i) {
        x << i;
        y << 2 * i + 1;
    }

    Doubles gx;
    Doubles first;
    QVERIFY(SpectrumMath::derive(x, y, SpectrumMath::firstDerivative(), &gx, &first));
    QCOMPARE(gx.size(), 100);
    // The end points are exactly 0 rather than the slope 2, so only the 98 interior points are
    // held to the slope.
    QCOMPARE(first.first(), 0.0);
    QCOMPARE(first.last(), 0.0);
    for (int i = 1; i < 99; ++i)
        FUZZY_COMPARE_TOL(first[i], 2.0, 1e-4);

    Doubles second;
    QVERIFY(SpectrumMath::derive(x, y, SpectrumMath::secondDerivative(), &gx, &second));
    for (double value : qAsConst(second))
        FUZZY_COMPARE_TOL(value, 0.0, 1e-3);
}

void TstSpectrumMath::derivativeWithoutSpread()
{
    // Every grid step is 0: each denominator is 0, and so is the result.
    for (const QString &derivative : {SpectrumMath::firstDerivative(), SpectrumMath::secondDerivative()}) {
        Doubles gx;
        Doubles gy;
        QVERIFY(SpectrumMath::derive({5, 5, 5, 5}, {1, 2, 3, 4}, derivative, &gx, &gy));
        QCOMPARE(gy, Doubles(4, 0.0));
    }
}

void TstSpectrumMath::derivativeWithoutPoints()
{
    Doubles gx;
    Doubles gy;
    QVERIFY(!SpectrumMath::derive({}, {}, SpectrumMath::firstDerivative(), &gx, &gy));
    QVERIFY(gy.isEmpty());
}

QTEST_APPLESS_MAIN(TstSpectrumMath)
#include "tst_spectrummath.moc"
