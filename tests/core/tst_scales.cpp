/*
 * Checks roundHalfUp and the LogScale pair: halves round towards positive infinity, so 2.5 gives 3
 * and -2.5 gives -2, and toLogScale maps x to 1000·log10(x), as in 2 → 301.03, with fromLogScale
 * as its inverse.
 */
#include "LogScale.h"
#include "Rounding.h"

#include <QtTest>

class TstScales : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundHalfUp_data()
    {
        QTest::addColumn<float>("x");
        QTest::addColumn<int>("rounded");
        QTest::newRow("2.5") << 2.5f << 3;
        QTest::newRow("2.4") << 2.4f << 2;
        QTest::newRow("-0.7") << -0.7f << 0;
        QTest::newRow("-2.5") << -2.5f << -2;
        QTest::newRow("0") << 0.0f << 0;
        QTest::newRow("999.5") << 999.5f << 1000;
    }
    void roundHalfUp()
    {
        QFETCH(float, x);
        QFETCH(int, rounded);
        QCOMPARE(::roundHalfUp(x), rounded);
    }

    void logScale_data()
    {
        QTest::addColumn<float>("linear");
        QTest::addColumn<float>("log");
        QTest::newRow("1") << 1.0f << 0.0f;
        QTest::newRow("10") << 10.0f << 1000.0f;
        QTest::newRow("100") << 100.0f << 2000.0f;
        QTest::newRow("0.1") << 0.1f << -1000.0f;
        QTest::newRow("2") << 2.0f << 301.02999f;
        QTest::newRow("15.85") << 15.85f << 1200.0294f;
    }
    void logScale()
    {
        QFETCH(float, linear);
        QFETCH(float, log);
        // QCOMPARE on floats allows a small relative error, so a value such as 1200.0294 need not
        // match exactly.
        QCOMPARE(toLogScale(linear), log);
        QCOMPARE(fromLogScale(log), linear);
        // The round trip must come back to the input.
        QCOMPARE(fromLogScale(toLogScale(linear)), linear);
    }
};

QTEST_GUILESS_MAIN(TstScales)
#include "tst_scales.moc"
