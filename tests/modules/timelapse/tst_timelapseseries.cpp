/*
 * Tests the timelapse helpers: unit-to-millisecond conversion with clamping, request timing and
 * capture naming of whole series, stray captures and Stop, prefix refusal text, and keeping a
 * start/stop range ordered. `simulate` drives a `TimelapseSeries` by hand. It reports each arrival
 * with `captureArrived`, then calls `timeout` after each rearm delay on a fake clock until one
 * asks for a capture or returns a negative delay. Most tests are Qt Test data-driven: each `_data`
 * slot adds columns and rows, and the matching slot reads them with `QFETCH`.
 */
#include "TimelapseSeries.h"

#include <QtTest>

#include <limits>

using Settings = TimelapseSeries::Settings;
// Registering `Settings` as a metatype lets `seriesTiming_data` use it as a column type.
Q_DECLARE_METATYPE(Settings)

namespace
{

// Builds plain, non-burst settings; every other field keeps whatever default `Settings` gives it.
Settings everyInterval(int captures, int interval, const QString &unit)
{
    Settings s;
    s.captures = captures;
    s.captureInterval = interval;
    s.captureUnit = unit;
    return s;
}

// In the burst rows `captures` counts captures per packet and `packets` counts packets, so names
// run "capture 1.1" to "capture P.C".
Settings inBursts(int captures, int interval, const QString &unit, int packets, int packetInterval,
                  const QString &packetUnit)
{
    Settings s = everyInterval(captures, interval, unit);
    s.burst = true;
    s.packets = packets;
    s.packetInterval = packetInterval;
    s.packetUnit = packetUnit;
    return s;
}

// A series against a board that answers every request captureMs later, on a
// clock that jumps straight to each timer expiry.
struct Run {
    QList<qint64> requests; // when each capture was requested
    QList<qint64> arrivals;
    QStringList names;
    bool over = false;
};

// Example with 3 captures every 2 s and `captureMs` 100: request at 0, arrival at 100, rearm 2000,
// timeout at 2100 requests, and so on to the third arrival.
Run simulate(const Settings &settings, qint64 captureMs)
{
    TimelapseSeries series;
    series.start(settings);
    Run run;
    qint64 now = 0;
    run.requests << now;
    // The outer loop ends once an arrival is followed by no request; the 1000-arrival cap stops a
    // series that never ends from hanging the test.
    for (bool pending = true; pending && run.arrivals.size() < 1000;) {
        pending = false;
        now += captureMs;
        run.arrivals << now;
        const TimelapseSeries::Arrival arrival =
            series.captureArrived(settings.captures, settings.packets, settings.burst);
        run.names << arrival.name;
        run.over = arrival.seriesOver;
        // A negative `rearmMs` means no timer is armed, so the inner loop stops with `pending`
        // still false.
        for (int delay = arrival.rearmMs; delay >= 0;) {
            // The clock jumps to the timer expiry instead of waiting in real time.
            now += delay;
            const TimelapseSeries::Timeout step = series.timeout(settings.captures);
            delay = step.rearmMs;
            if (step.request) {
                run.requests << now;
                pending = true;
                break;
            }
        }
    }
    return run;
}

} // namespace

class TstTimelapseSeries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void intervals_data();
    void intervals();
    void seriesTiming_data();
    void seriesTiming();
    void captureOutsideSeriesCountsPastIt();
    void stopLeavesTimerNothingToDo();
    void stopDuringPacketPauseEndsSeries();
    void prefix_data();
    void prefix();
    void rangeStaysOrdered_data();
    void rangeStaysOrdered();
};

void TstTimelapseSeries::intervals_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("ms");
    QTest::newRow("ms") << qint64(5) << "ms" << 5;
    QTest::newRow("s") << qint64(2) << "s" << 2000;
    QTest::newRow("mn") << qint64(3) << "mn" << 180000;
    QTest::newRow("h") << qint64(1) << "h" << 3600000;
    // A unit outside ms, s, mn and h leaves the value as milliseconds.
    QTest::newRow("unknown unit counts as ms") << qint64(7) << "days" << 7;
    // 596 h is 2,145,600,000 ms, just under the int maximum of 2,147,483,647; 597 h would be
    // 2,149,200,000 ms.
    QTest::newRow("596 h still fits an int") << qint64(596) << "h" << 2145600000;
    QTest::newRow("597 h is clamped") << qint64(597) << "h" << std::numeric_limits<int>::max();
    QTest::newRow("largest box value in hours") << qint64(100000000) << "h" << std::numeric_limits<int>::max();
}

void TstTimelapseSeries::intervals()
{
    QFETCH(qint64, value);
    QFETCH(QString, unit);
    QFETCH(int, ms);
    QCOMPARE(timelapseIntervalMs(value, unit), ms);
}

void TstTimelapseSeries::seriesTiming_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QList<qint64>>("requests");
    QTest::addColumn<QStringList>("names");

    // Each capture takes 100 ms to arrive; every pause counts from an arrival.
    QTest::newRow("one capture ends at its arrival")
        << everyInterval(1, 2, "s") << QList<qint64>{0} << QStringList{"capture 1"};
    QTest::newRow("3 captures every 2 s") << everyInterval(3, 2, "s") << QList<qint64>{0, 2100, 4200}
                                          << QStringList{"capture 1", "capture 2", "capture 3"};
    // 1.2 arrives at 1200; the next packet's first request waits two packet intervals.
    QTest::newRow("2 packets of 2 at 1 min")
        << inBursts(2, 1, "s", 2, 1, "mn") << QList<qint64>{0, 1100, 121200, 122300}
        << QStringList{"capture 1.1", "capture 1.2", "capture 2.1", "capture 2.2"};
    // The first capture arrives at 100, and the clamped pause puts the second request at 100 +
    // INT_MAX.
    QTest::newRow("hours past 32 bits wait INT_MAX ms")
        << everyInterval(2, 100000000, "h") << QList<qint64>{0, qint64(100) + std::numeric_limits<int>::max()}
        << QStringList{"capture 1", "capture 2"};
}

void TstTimelapseSeries::seriesTiming()
{
    QFETCH(Settings, settings);
    QFETCH(QList<qint64>, requests);
    QFETCH(QStringList, names);
    // Every row assumes each capture arrives 100 ms after its request.
    const Run run = simulate(settings, 100);
    QCOMPARE(run.requests, requests);
    QCOMPARE(run.names, names);
    // The last arrival of each row must report the end of the series.
    QVERIFY(run.over);
}

void TstTimelapseSeries::captureOutsideSeriesCountsPastIt()
{
    // Before any series the captures count from 1.
    TimelapseSeries fresh;
    const TimelapseSeries::Arrival first = fresh.captureArrived(5, 1, false);
    QCOMPARE(first.name, QString("capture 1"));
    QCOMPARE(first.rearmMs, -1);
    // With no series started, a timeout never asks for a capture.
    QVERIFY(!fresh.timeout(5).request);

    TimelapseSeries afterSeries;
    afterSeries.start(everyInterval(5, 1, "ms"));
    for (int i = 0; i < 5; ++i)
        afterSeries.captureArrived(5, 1, false);
    QVERIFY(!afterSeries.isRunning());
    const TimelapseSeries::Arrival stray = afterSeries.captureArrived(5, 1, false);
    QCOMPARE(stray.name, QString("capture 6"));
    // The stray capture must not count as finishing a packet.
    QVERIFY(!stray.packetFinished);
    // Nothing armed: a timer left running would ask the next series' second
    // capture while its first is still coming.
    QCOMPARE(stray.rearmMs, -1);
    QVERIFY(!afterSeries.timeout(5).request);
}

void TstTimelapseSeries::stopLeavesTimerNothingToDo()
{
    TimelapseSeries series;
    series.start(everyInterval(3, 2, "s"));
    // The first arrival arms the 2 s interval before Stop is pressed.
    QCOMPARE(series.captureArrived(3, 1, false).rearmMs, 2000);
    series.stop();
    QVERIFY(!series.isRunning());
    const TimelapseSeries::Timeout step = series.timeout(3);
    QVERIFY(!step.request);
    // After Stop the timeout must also arm nothing, or the timer would keep firing.
    QCOMPARE(step.rearmMs, -1);
}

void TstTimelapseSeries::stopDuringPacketPauseEndsSeries()
{
    TimelapseSeries series;
    series.start(inBursts(1, 1, "s", 3, 1, "mn"));
    // One capture per packet and 3 packets: the first arrival closes its packet and arms the 1 min
    // packet interval.
    const TimelapseSeries::Arrival first = series.captureArrived(1, 3, true);
    QVERIFY(first.packetFinished);
    QVERIFY(first.clearAfterSave);
    QCOMPARE(first.rearmMs, 60000);
    // No capture left in the packet, yet the series runs: Stop must stop it.
    QVERIFY(series.isRunning());
    series.stop();
    QVERIFY(!series.timeout(1).request);
    QCOMPARE(series.timeout(1).rearmMs, -1);
}

void TstTimelapseSeries::prefix_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("refused");
    QTest::newRow("run") << "run" << false;
    QTest::newRow("blanks and dots") << "my run.2" << false;
    QTest::newRow("a:b") << "a:b" << true;
    QTest::newRow("x*") << "x*" << true;
    QTest::newRow("empty") << "" << true;
    // Each forbidden string is placed between other characters, so the refusal cannot depend on
    // where it appears; the row is named after it.
    for (const QString &s : timelapseForbiddenPrefixStrings())
        QTest::newRow(qPrintable("contains " + s)) << "p" + s + "q" << true;
}

void TstTimelapseSeries::prefix()
{
    QFETCH(QString, prefix);
    QFETCH(bool, refused);
    // The refusal message is the same for every refused prefix, the empty one included.
    const QString expected = refused ? QStringLiteral("Invalid prefix. The prefix cannot contain any of the following "
                                                      "characters:\n< > : \" \\ / | ? * ")
                                     : QString();
    QCOMPARE(timelapsePrefixRefusal(prefix), expected);
}

void TstTimelapseSeries::rangeStaysOrdered_data()
{
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<bool>("lowerEdited");
    QTest::addColumn<double>("expectedLower");
    QTest::addColumn<double>("expectedUpper");
    QTest::newRow("in order") << 400.0 << 700.0 << true << 400.0 << 700.0;
    // With `lowerEdited` the lower value stays and upper moves to lower + 1.
    QTest::newRow("start above stop pushes stop") << 950.0 << 900.0 << true << 950.0 << 951.0;
    QTest::newRow("stop below start pushes start") << 300.0 << 250.0 << false << 249.0 << 250.0;
    QTest::newRow("equal after start edit") << 500.0 << 500.0 << true << 500.0 << 501.0;
    QTest::newRow("equal after stop edit") << 500.0 << 500.0 << false << 499.0 << 500.0;
    // Upper cannot go past the maximum of 2500, so lower gives way and drops to 2499.
    QTest::newRow("start at the top gives way") << 2500.0 << 900.0 << true << 2499.0 << 2500.0;
    // Lower cannot go below the minimum of 0, so upper gives way and rises to 1.
    QTest::newRow("stop at the bottom gives way") << 300.0 << 0.0 << false << 0.0 << 1.0;
}

void TstTimelapseSeries::rangeStaysOrdered()
{
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(bool, lowerEdited);
    QFETCH(double, expectedLower);
    QFETCH(double, expectedUpper);
    // The bounds 0 and 2500 are the ones the last two rows push against.
    const OrderedRange r = timelapseOrderedRange(lower, upper, lowerEdited, 0.0, 2500.0);
    QCOMPARE(r.lower, expectedLower);
    QCOMPARE(r.upper, expectedUpper);
}

// `QTEST_GUILESS_MAIN` runs the tests without a GUI; the moc include is needed because the
// `Q_OBJECT` class is declared in this .cpp.
QTEST_GUILESS_MAIN(TstTimelapseSeries)
#include "tst_timelapseseries.moc"
