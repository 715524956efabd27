#include "FramePacer.h"

#include "TestWaits.h"

#include <QtTest>

class TstFramePacer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nextFrame_data()
    {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<qint64>("lastStart");
        QTest::addColumn<qint64>("lastEnd");
        QTest::addColumn<qint64>("expected");
        // Interval 16 ms throughout.
        QTest::newRow("long after the last frame: at once") << qint64(1000) << qint64(0) << qint64(5) << qint64(1000);
        QTest::newRow("quick frame: the screen's rate") << qint64(6) << qint64(0) << qint64(5) << qint64(16);
        QTest::newRow("frame just over half the interval: as long again free")
            << qint64(10) << qint64(0) << qint64(9) << qint64(18);
        QTest::newRow("frame of the whole interval: as long again free")
            << qint64(17) << qint64(0) << qint64(16) << qint64(32);
        // However slow, frames take at most half the thread.
        QTest::newRow("20 ms frame: as long again free") << qint64(21) << qint64(0) << qint64(20) << qint64(40);
        QTest::newRow("26 ms frame: as long again free") << qint64(27) << qint64(0) << qint64(26) << qint64(52);
        QTest::newRow("100 ms frame: as long again free")
            << qint64(101) << qint64(0) << qint64(100) << qint64(200);
        QTest::newRow("slow frame, asked for during its free time")
            << qint64(150) << qint64(0) << qint64(100) << qint64(200);
        QTest::newRow("slow frame, long ago") << qint64(500) << qint64(0) << qint64(30) << qint64(500);
    }
    void nextFrame()
    {
        QFETCH(qint64, now);
        QFETCH(qint64, lastStart);
        QFETCH(qint64, lastEnd);
        QFETCH(qint64, expected);
        QCOMPARE(nextFrameAt(now, lastStart, lastEnd, 16), expected);
    }

    // Requests between two frames are answered by one frame; the first is
    // not held back, the next waits for the time its frame allows.
    void requestsCoalesceIntoOneFrame()
    {
        qint64 now = 0;
        FramePacer pacer(nullptr, 16, [&now] { return now; });
        int frames = 0;
        // A frame that takes ten seconds of the pacer's clock.
        connect(&pacer, &FramePacer::frameDue, this, [&] {
            ++frames;
            now += 10000;
        });
        for (int i = 0; i < 5; ++i)
            pacer.request();
        QVERIFY(pacer.isPending());
        QTRY_COMPARE_WITH_TIMEOUT(frames, 1, TestWaits::conditionMs);
        QVERIFY(!pacer.isPending());

        pacer.request();
        pacer.request();
        QCoreApplication::processEvents();
        QCOMPARE(frames, 1); // the thread's own 10 s are due first
        QVERIFY(pacer.isPending());
    }

    // A view drawn in full meanwhile voids the pending frame.
    void cancelledFrameNeverComes()
    {
        FramePacer pacer(nullptr, 16, [] { return qint64(0); });
        int frames = 0;
        connect(&pacer, &FramePacer::frameDue, this, [&] { ++frames; });
        pacer.request();
        pacer.cancel();
        QVERIFY(!pacer.isPending());
        QTest::qWait(50);
        QCOMPARE(frames, 0);
        pacer.request(); // and a later request is served again
        QTRY_COMPARE_WITH_TIMEOUT(frames, 1, TestWaits::conditionMs);
    }
};

QTEST_GUILESS_MAIN(TstFramePacer)
#include "tst_framepacer.moc"
