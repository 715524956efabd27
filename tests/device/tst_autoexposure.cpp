// The exposure search against a model sensor whose brightest sample grows
// linearly with the exposure.

#include "AutoExposure.h"

#include <QtTest>

Q_DECLARE_METATYPE(QList<int>)

class TstAutoExposure : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void search_data()
    {
        QTest::addColumn<float>("target");
        QTest::addColumn<double>("countsPerMs"); // peak = 500 + countsPerMs x exposure
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("failAtMs"); // the capture at this exposure fails; 0 none
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<QList<int>>("measured");

        // 16 ms reaches 3276; bisection 12 (2900), then 14 (3300, within 2 %).
        QTest::newRow("doubles then bisects")
            << 3276.0f << 200.0 << 20000 << 0 << true << QList<int>{1, 2, 4, 8, 16, 12, 14};
        // Bracket 0.5 to 1: nothing more is measured.
        QTest::newRow("reached at 1 ms") << 600.0f << 200.0 << 20000 << 0 << true << QList<int>{1};
        // 1024 is not below the time-out: never measured.
        QTest::newRow("512 ms still short")
            << 3276.0f << 0.01 << 1000 << 0 << false << QList<int>{1, 2, 4, 8, 16, 32, 64, 128, 256, 512};
        QTest::newRow("capture fails while doubling") << 3276.0f << 200.0 << 20000 << 4 << false << QList<int>{1, 2, 4};
        // 12 fails; the bracket 8..16 has d = 8 and 2900 is not within 2 %.
        QTest::newRow("capture fails while bisecting")
            << 3276.0f << 200.0 << 20000 << 12 << false << QList<int>{1, 2, 4, 8, 16, 12};
        // 14 ms gives 3538, 8 % off, but the bracket 12..16 is narrower than 5 ms.
        QTest::newRow("bracket closes") << 3276.0f << 217.0 << 20000 << 0 << true << QList<int>{1, 2, 4, 8, 16, 12, 14};
    }

    void search()
    {
        QFETCH(float, target);
        QFETCH(double, countsPerMs);
        QFETCH(int, timeoutMs);
        QFETCH(int, failAtMs);
        QFETCH(bool, succeeded);
        QFETCH(QList<int>, measured);

        const AutoExposure::Outcome out =
            AutoExposure::search(target, timeoutMs, -1, 100, [&](int ms, QVector<double> &samples) {
                if (ms == failAtMs)
                    return false;
                samples = QVector<double>(50, 500.0);
                samples[25] = 500.0 + countsPerMs * ms;
                return true;
            });
        QCOMPARE(out.measuredMs, measured);
        QCOMPARE(out.succeeded, succeeded);
        QCOMPARE(out.exposureMs, measured.last());
        QVERIFY(!out.samples.isEmpty());
    }

    void onlyTheVisibleWindowCounts_data()
    {
        QTest::addColumn<int>("lo");
        QTest::addColumn<int>("hi");
        QTest::addColumn<float>("maximum");
        QTest::newRow("11 to 19, bounds outside") << 10 << 20 << 19.0f;
        QTest::newRow("beyond the samples") << 25 << 40 << 29.0f;
        QTest::newRow("empty window") << 10 << 11 << 0.0f;
    }

    void onlyTheVisibleWindowCounts()
    {
        QFETCH(int, lo);
        QFETCH(int, hi);
        QFETCH(float, maximum);
        QVector<double> samples(30);
        for (int i = 0; i < samples.size(); ++i)
            samples[i] = i;
        samples[10] = samples[20] = 1000; // on the bounds: outside
        QCOMPARE(AutoExposure::windowMaximum(samples, lo, hi), maximum);
    }
};

QTEST_GUILESS_MAIN(TstAutoExposure)
#include "tst_autoexposure.moc"
