// The preheat cycle on real timers with short times: the states it passes,
// what it sends, its popups and when captures are allowed.

#include "PreheatCycle.h"
#include "TestWaits.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

class TstPreheatCycle : public QObject
{
    Q_OBJECT

    struct Rig {
        int state = 0;
        QTimer preheat;
        QTimer inactivity;
        PreheatCycle cycle{state, preheat, inactivity};
        bool allowed = true;
        QStringList wire; // "SIO k" / "RIO k"
        QStringList popups;
        int darkQuestions = 0;
        bool darkAnswer = false;
        bool lightAllowed = true;

        Rig()
        {
            cycle.setDarkQuestion([this] {
                ++darkQuestions;
                return darkAnswer;
            });
            cycle.setLightGuard([this] { return lightAllowed; });
            QObject::connect(&cycle, &PreheatCycle::capturesAllowed, [this](bool a) { allowed = a; });
            QObject::connect(&cycle, &PreheatCycle::sourceSwitchRequested, [this](int k, bool on) {
                wire << QStringLiteral("%1 %2").arg(on ? "SIO" : "RIO").arg(k);
            });
            QObject::connect(&cycle, &PreheatCycle::popup, [this](const QString &t) { popups << t; });
        }
    };

    // A timeout as the timer would deliver it, whenever the test wants it.
    static void fire(QTimer &timer) { QVERIFY(QMetaObject::invokeMethod(&timer, "timeout")); }

private Q_SLOTS:
    void fullCycle()
    {
        Rig r;
        r.cycle.sourceChanged(2, 150, 5000);
        QCOMPARE(r.state, 1);
        QVERIFY(r.wire.contains(QStringLiteral("RIO 2")));
        QVERIFY(!r.preheat.isActive());
        r.wire.clear();

        r.cycle.buttonPressed(2, true);
        QCOMPARE(r.state, 2);
        QCOMPARE(r.wire, QStringList{QStringLiteral("SIO 2")});
        QCOMPARE(r.popups, QStringList{QStringLiteral("Starting preheat cycle. Please wait")});
        QVERIFY(!r.allowed);
        QCOMPARE(r.darkQuestions, 0);

        r.cycle.buttonPressed(2, true);
        QCOMPARE(r.popups.last(), QStringLiteral("Preheat cycle in progress. Please wait"));
        QCOMPARE(r.state, 2);

        QTRY_COMPARE_WITH_TIMEOUT(r.state, 3, TestWaits::conditionMs);
        QVERIFY(r.allowed);
        // The preheat timer repeats: later timeouts leave the state alone.
        fire(r.preheat);
        fire(r.preheat);
        QCOMPARE(r.state, 3);

        r.cycle.buttonPressed(2, true);
        QCOMPARE(r.popups.last(), QStringLiteral("Source disabled"));
        QCOMPARE(r.state, 1);
        QCOMPARE(r.wire.last(), QStringLiteral("RIO 2"));
        QVERIFY(!r.inactivity.isActive());
    }

    // No capture for twice the inactivity time ends the preheat before the
    // minimum time; the later preheat timeout does not turn it green. A
    // capture request restarts the countdown.
    void inactivityStopsThePreheat()
    {
        Rig r;
        QElapsedTimer sinceRestart;
        QObject::connect(&r.inactivity, &QTimer::timeout, [&r] { r.cycle.stop(0); });
        r.cycle.sourceChanged(0, 400, 60);
        r.cycle.buttonPressed(0, true);
        QCOMPARE(r.inactivity.interval(), 120);
        // No events run while the test sleeps, so the first countdown cannot
        // end before the restart, however long the sleep really takes.
        QTest::qSleep(80);
        r.cycle.restartInactivity();
        sinceRestart.start();
        QCOMPARE(r.state, 2);
        QTRY_COMPARE_WITH_TIMEOUT(r.state, 1, TestWaits::conditionMs);
        // Counted from the restart, not from the start (coarse timers may
        // fire up to 5 % early).
        QVERIFY2(sinceRestart.elapsed() >= 110, qPrintable(QString::number(sinceRestart.elapsed())));
        QVERIFY(r.allowed);
        QCOMPARE(r.wire.last(), QStringLiteral("RIO 0"));
        fire(r.preheat);
        QCOMPARE(r.state, 1);
    }

    void refusedStartsSendNothing_data()
    {
        QTest::addColumn<bool>("darkValid");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("light");
        QTest::addColumn<int>("questions");
        QTest::newRow("no dark, answered No") << false << false << true << 1;
        QTest::newRow("interlock still locked") << true << true << false << 0;
    }

    void refusedStartsSendNothing()
    {
        Rig r;
        r.cycle.sourceChanged(1, 1000, 1000);
        r.wire.clear();
        QFETCH(bool, darkValid);
        QFETCH(bool, answer);
        QFETCH(bool, light);
        r.darkAnswer = answer;
        r.lightAllowed = light;
        r.cycle.buttonPressed(1, darkValid);
        QVERIFY(r.wire.isEmpty());
        QVERIFY(r.popups.isEmpty());
        QCOMPARE(r.state, 1);
        QVERIFY(r.allowed);
        QVERIFY(!r.preheat.isActive());
        QTEST(r.darkQuestions, "questions");
    }

    void sourceWithoutPreheat()
    {
        Rig r;
        r.cycle.sourceChanged(1, 1000, 1000);
        r.wire.clear();
        r.cycle.sourceChanged(0, 0, 1000);
        QCOMPARE(r.state, 0);
        QCOMPARE(r.wire, QStringList{QStringLiteral("RIO 0")});
        r.cycle.buttonPressed(0, true);
        QCOMPARE(r.popups, QStringList{QStringLiteral("Preheat cycle unnecessary")});
        // "None" selected: nothing is sent.
        r.wire.clear();
        r.cycle.sourceChanged(-1, 0, 0);
        QVERIFY(r.wire.isEmpty());
        QCOMPARE(r.state, 0);
    }

    // A record without an inactivity time (-1) must not end the preheat at
    // once nor stop it later.
    void noInactivityLimit()
    {
        Rig r;
        r.cycle.sourceChanged(0, 100, -1);
        r.cycle.buttonPressed(0, true);
        QVERIFY(!r.inactivity.isActive());
        QTRY_COMPARE_WITH_TIMEOUT(r.state, 3, TestWaits::conditionMs);
    }
};

QTEST_GUILESS_MAIN(TstPreheatCycle)
#include "tst_preheatcycle.moc"
