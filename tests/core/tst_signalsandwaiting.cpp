#include "SignalBlocking.h"
#include "Waiting.h"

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

    void waitMsSpinsTheEventLoop()
    {
        EventCounter counter;
        postOne(&counter);
        QElapsedTimer clock;
        clock.start();
        waitMs(30);
        QVERIFY(clock.elapsed() >= 30);
        QCOMPARE(counter.count, 1);
    }
};

QTEST_GUILESS_MAIN(TstSignalsAndWaiting)
#include "tst_signalsandwaiting.moc"
