// The way back to a clean link after a failed request: only the answer to a
// TEST sent after the failure clears it. Every step is a call with the
// caller's clock and answer count, so no time passes.

#include "SyncBarrier.h"

#include <QtTest>

class TstSyncBarrier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Steps: "poll" a TEST sent, "fail" the barrier raised, "answer" one more
    // battery answer, "reset" the link reset. After each step: C clear, H held.
    void clearsOnlyOnAnAnswerOwedAfterTheFailure_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("states");
        QTest::newRow("answer to the TEST after the failure")
            << QStringList{"fail", "poll", "answer"} << "HHC";
        QTest::newRow("answer to a TEST before the failure")
            << QStringList{"poll", "fail", "answer", "poll", "answer"} << "CHHHC";
        QTest::newRow("two earlier TESTs owed") << QStringList{"poll", "poll", "fail", "poll", "answer", "answer", "answer"}
                                                << "CCHHHHC";
        QTest::newRow("answers nobody asked for owe nothing")
            << QStringList{"answer", "answer", "fail", "poll", "answer"} << "CCHHC";
        QTest::newRow("a reset forgets the unanswered") << QStringList{"poll", "fail", "reset", "poll", "answer"}
                                                        << "CHHHC";
        QTest::newRow("a second failure before the answer")
            << QStringList{"fail", "poll", "fail", "answer", "poll", "answer"} << "HHHHHC";
        QTest::newRow("clear until the next failure") << QStringList{"fail", "poll", "answer", "poll", "fail", "answer"}
                                                      << "HHCCHH";
        // However many failures came and cleared before, or resets while
        // clear, one answered TEST after the last failure clears it.
        QStringList earlier;
        for (int i = 0; i < 5; ++i)
            earlier << "fail"
                    << "poll"
                    << "answer";
        QTest::newRow("reset while clear after earlier failures")
            << earlier + QStringList{"reset", "fail", "poll", "answer"} << QString("HHC").repeated(5) + "CHHC";
        QTest::newRow("reset while clear, the poll unanswered")
            << earlier + QStringList{"poll", "reset", "fail", "poll", "answer"} << QString("HHC").repeated(5) + "CCHHC";
        QTest::newRow("reset while clear, twice")
            << QStringList{"fail", "poll", "answer", "reset", "reset", "fail", "poll", "answer"} << "HHCCCHHC";
        QTest::newRow("failures that cleared leave nothing owed")
            << earlier + QStringList{"fail", "poll", "answer"} << QString("HHC").repeated(6);
        QTest::newRow("reset while raised, then a second failure")
            << QStringList{"poll", "poll", "fail", "reset", "fail", "poll", "answer"} << "CCHHHHC";
    }

    void clearsOnlyOnAnAnswerOwedAfterTheFailure()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, states);
        SyncBarrier barrier;
        quint64 answers = 0;
        QString seen;
        for (const QString &step : steps) {
            if (step == "poll")
                barrier.querySent(0);
            else if (step == "fail")
                barrier.raise(answers);
            else if (step == "answer")
                ++answers;
            else if (step == "reset")
                barrier.forgetUnanswered(answers);
            seen += barrier.clearIfProven(answers) ? 'C' : 'H';
        }
        QCOMPARE(seen, states);
    }

    // A TEST is due at once after the failure, then again only when the last
    // one has waited its time unanswered.
    void queryDueAtOnceThenAfterTheWait()
    {
        SyncBarrier barrier;
        QVERIFY(!barrier.queryDue(0));
        barrier.querySent(100); // the poll, before the failure
        barrier.raise(0);
        QVERIFY(barrier.queryDue(100));
        QVERIFY(!barrier.lastQueryUnanswered(100));
        barrier.querySent(1000);
        QVERIFY(!barrier.queryDue(1000 + SyncBarrier::answerWaitMs - 1));
        QVERIFY(barrier.queryDue(1000 + SyncBarrier::answerWaitMs));
        QVERIFY(barrier.lastQueryUnanswered(1000 + SyncBarrier::answerWaitMs));
        barrier.querySent(5000);
        QVERIFY(!barrier.queryDue(5001));
        // The late answers of the poll and of the first TEST: the second proves it.
        QVERIFY(!barrier.clearIfProven(1));
        QVERIFY(barrier.clearIfProven(2));
        QVERIFY(!barrier.queryDue(99999));
    }
};

QTEST_GUILESS_MAIN(TstSyncBarrier)
#include "tst_syncbarrier.moc"
