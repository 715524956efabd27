#include "SignalBlocking.h"
#include "Waiting.h"

#include <QAbstractEventDispatcher>
#include <QtTest>

namespace
{

// Counts the events that reach it, to see whether an event loop ran.
class EventCounter : public QObject
{
public:
    int count = 0;

protected:
    void customEvent(QEvent *) override { ++count; }
};

void postOne(EventCounter *target)
{
    QCoreApplication::postEvent(target, new QEvent(QEvent::User));
}

} // namespace

class TstSignalsAndWaiting : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void blockAndRestore_data()
    {
        QTest::addColumn<bool>("blockedBefore");
        QTest::newRow("free object") << false;
        QTest::newRow("blocked by someone else") << true;
    }
    void blockAndRestore()
    {
        QFETCH(bool, blockedBefore);
        QObject o;
        o.blockSignals(blockedBefore);
        int emitted = 0;
        connect(&o, &QObject::objectNameChanged, [&emitted] { ++emitted; });

        const bool was = blockSignalsOnce(&o);
        QCOMPARE(was, blockedBefore);
        QVERIFY(o.signalsBlocked());
        o.setObjectName(QStringLiteral("a"));
        QCOMPARE(emitted, 0);

        restoreSignals(&o, was);
        QCOMPARE(o.signalsBlocked(), blockedBefore);
        o.setObjectName(QStringLiteral("b"));
        QCOMPARE(emitted, blockedBefore ? 0 : 1);
    }

    void waitMsZeroProcessesNothing()
    {
        EventCounter counter;
        postOne(&counter);
        // Returning without a turn of the event loop is what shows it did not
        // wait: the posted event is still pending.
        waitMs(0);
        QCOMPARE(counter.count, 0);
        QCoreApplication::sendPostedEvents(&counter);
        QCOMPARE(counter.count, 1);
    }

    // Events posted before the wait and timers due during it are delivered,
    // and the wait lasts at least its duration, also when a wait is nested in
    // an event handler of another (the inner one ends first).
    void waitMsRunsEventsForItsDuration_data()
    {
        QTest::addColumn<float>("ms");
        QTest::addColumn<float>("nestedMs"); // 0: none
        QTest::newRow("half a millisecond") << 0.5f << 0.0f;
        QTest::newRow("30 ms") << 30.0f << 0.0f;
        QTest::newRow("30 ms around a nested 60 ms") << 30.0f << 60.0f;
    }
    void waitMsRunsEventsForItsDuration()
    {
        QFETCH(float, ms);
        QFETCH(float, nestedMs);
        EventCounter counter;
        postOne(&counter);
        QStringList ended;
        QElapsedTimer clock;
        if (nestedMs > 0)
            QTimer::singleShot(0, [&] {
                waitMs(nestedMs);
                QVERIFY(clock.nsecsElapsed() >= qint64(double(nestedMs) * 1e6));
                ended << QStringLiteral("inner");
            });
        clock.start();
        waitMs(ms);
        ended << QStringLiteral("outer");
        QVERIFY(clock.nsecsElapsed() >= qint64(double(ms) * 1e6));
        QCOMPARE(counter.count, 1);
        const QStringList expected = nestedMs > 0 ? QStringList{"inner", "outer"} : QStringList{"outer"};
        QCOMPARE(ended, expected);
    }

    // Between events the wait sleeps: the event loop turns only when
    // something happens, where a spinning wait turns thousands of times.
    void waitMsSleepsBetweenEvents()
    {
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        QVERIFY(dispatcher);
        int turns = 0;
        const QMetaObject::Connection sleeping =
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&turns] { ++turns; });
        const QMetaObject::Connection waking =
            connect(dispatcher, &QAbstractEventDispatcher::awake, [&turns] { ++turns; });
        EventCounter counter;
        QTimer ticks; // ten events to wake for
        connect(&ticks, &QTimer::timeout, [&counter] { postOne(&counter); });
        ticks.start(20);
        waitMs(200);
        ticks.stop();
        disconnect(sleeping);
        disconnect(waking);
        QVERIFY(counter.count >= 5);
        QVERIFY2(turns < 100, qPrintable(QString::number(turns) + " turns of the event loop"));
    }

    // Once the application has been told to quit, a new event loop returns at
    // once; the wait must go on processing events to its end all the same.
    // Last: the quit stays pending for the rest of the run.
    void waitMsLastsAfterQuit()
    {
        QCoreApplication::exit(0);
        EventCounter counter;
        QTimer::singleShot(10, [&counter] { postOne(&counter); });
        QElapsedTimer clock;
        clock.start();
        waitMs(30);
        QVERIFY(clock.elapsed() >= 30);
        QCOMPARE(counter.count, 1);
    }
};

QTEST_GUILESS_MAIN(TstSignalsAndWaiting)
#include "tst_signalsandwaiting.moc"
