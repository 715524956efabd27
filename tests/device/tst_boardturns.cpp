// The gate to the board: one turn at a time, in the order asked, and no
// door to the port outside the device folder.

#include "BoardTurns.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <map>

namespace
{

// Plays a script of steps against the turns and writes what went out:
// "go" begins every exchange that may begin (each written at once), "-"
// when none may; "cpi" a capture when the turns allow one, else "no-CPI".
QString play(const QString &script)
{
    BoardTurns turns;
    qint64 now = 0;
    bool failNext = false;
    std::map<QString, quint64> tickets;
    QStringList trace;
    for (const QString &step : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList word = step.simplified().split(QLatin1Char(' '));
        const QString op = word.value(0);
        const QString name = word.value(1);
        if (op == QLatin1String("ask") || op == QLatin1String("askAnswer") || op == QLatin1String("askSettle")) {
            BoardExchange exchange;
            exchange.owner = name;
            exchange.commands = {name.toLatin1()};
            if (op == QLatin1String("askAnswer"))
                exchange.answer = AnswerDispatch::AnswerRoute::AdcReadings;
            if (op == QLatin1String("askSettle"))
                exchange.settleMs = 200;
            turns.ask(exchange);
        } else if (op == QLatin1String("fail")) {
            failNext = true;
        } else if (op == QLatin1String("go")) {
            QStringList begun;
            while (const std::optional<BoardExchange> exchange = turns.beginExchange(now)) {
                const bool sent = !std::exchange(failNext, false);
                begun << exchange->owner + (sent ? QString() : QStringLiteral("!"));
                turns.exchangeWritten(*exchange, sent, now);
            }
            trace << (begun.isEmpty() ? QStringLiteral("-") : begun.join(QLatin1Char(',')));
        } else if (op == QLatin1String("cpi")) {
            const bool may = turns.mayBeginCapture(now);
            if (may)
                turns.beginCapture();
            trace << (may ? QStringLiteral("CPI") : QStringLiteral("no-CPI"));
        } else if (op == QLatin1String("end")) {
            turns.endCapture();
        } else if (op == QLatin1String("answer")) {
            turns.answerArrived(AnswerDispatch::AnswerRoute::AdcReadings);
        } else if (op == QLatin1String("overdue?")) {
            trace << (turns.takeAnswerOverdue() ? QStringLiteral("overdue") : QStringLiteral("in time"));
        } else if (op == QLatin1String("otherAnswer")) {
            turns.answerArrived(AnswerDispatch::AnswerRoute::DeviceValue);
        } else if (op.startsWith(QLatin1String("t+"))) {
            now += op.mid(2).toLongLong();
        } else if (op == QLatin1String("proc")) {
            tickets[name] = turns.askProcedure();
        } else if (op == QLatin1String("run")) {
            trace << (turns.beginProcedure(tickets[name], now) ? name : name + QStringLiteral("-waits"));
        } else if (op == QLatin1String("done")) {
            turns.endProcedure(tickets[name]);
        } else if (op == QLatin1String("clear")) {
            QStringList dropped;
            for (const BoardExchange &exchange : turns.clear())
                dropped << exchange.owner;
            trace << QStringLiteral("dropped:") + dropped.join(QLatin1Char(','));
        } else {
            qFatal("unknown step %s", qPrintable(step));
        }
    }
    return trace.join(QLatin1Char(' '));
}

} // namespace

class TstBoardTurns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneTurnAtATime_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("trace");
        QTest::newRow("a free link takes an exchange at once") << "ask A; go; cpi"
                                                               << "A CPI";
        QTest::newRow("a capture in flight holds every exchange") << "cpi; ask A; go; end; go"
                                                                  << "CPI - A";
        QTest::newRow("exchanges asked during a capture go before the next") << "cpi; ask A; ask B; end; cpi; go; cpi"
                                                                             << "CPI no-CPI A,B CPI";
        QTest::newRow("an exchange awaiting its answer holds the next CPI")
            << "askAnswer U; go; cpi; otherAnswer; cpi; answer; cpi"
            << "U no-CPI no-CPI CPI";
        QTest::newRow("an answer that never comes lets go after its wait") << "askAnswer U; go; t+999; cpi; t+1; cpi"
                                                                           << "U no-CPI CPI";
        QTest::newRow("an answer past its wait is overdue once") << "askAnswer U; go; t+1000; cpi; overdue?; overdue?"
                                                                 << "U CPI overdue in time";
        QTest::newRow("an answer in time is not overdue") << "askAnswer U; go; answer; t+1000; cpi; overdue?"
                                                          << "U CPI in time";
        QTest::newRow("the board settles before the next turn") << "askSettle L; go; ask B; go; t+199; go; t+1; go"
                                                                << "L - - B";
        QTest::newRow("an exchange that did not go out awaits no answer") << "fail; askAnswer U; go; cpi"
                                                                          << "U! CPI";
        QTest::newRow("a procedure waits for the capture, then holds the link")
            << "cpi; proc P; run P; end; run P; cpi; ask A; go; done P; go; cpi"
            << "CPI P-waits P no-CPI - A CPI";
        QTest::newRow("a procedure inside a procedure runs at once")
            << "proc P; run P; proc Q; run Q; done Q; cpi; done P; cpi"
            << "P Q no-CPI CPI";
        QTest::newRow("exchanges and procedures keep the order asked")
            << "cpi; ask A; proc P; ask B; end; run P; go; run P; go; done P; go"
            << "CPI P-waits A P - B";
        QTest::newRow("a procedure given up leaves the line") << "cpi; proc P; ask A; done P; end; go; cpi"
                                                              << "CPI A CPI";
        QTest::newRow("ABORT hands back the exchanges that waited") << "cpi; ask A; ask B; clear; cpi"
                                                                    << "CPI dropped:A,B CPI";
    }
    void oneTurnAtATime()
    {
        QFETCH(QString, script);
        QFETCH(QString, trace);
        QCOMPARE(play(script), trace);
    }

    // The port is written only by the device folder: everything else hands
    // its commands to the session, so a new sender cannot pass the gate by.
    void noWriterOutsideTheDeviceFolder()
    {
        const QRegularExpression door(QStringLiteral(
            R"(ComPort::|#include\s+"ComPort\.h"|DeviceCommandSet::send|DeviceCommandSet::write|byteLink\(\))"));
        QStringList found;
        for (const char *folder :
             {"app", "calibration", "scripting", "modules", "sourcemodule", "chart", "io", "widgets", "core"}) {
            const QString root = QStringLiteral(VN_SOURCE_DIR "/") + QLatin1String(folder);
            QVERIFY2(QDir(root).exists(), qPrintable(root));
            QDirIterator files(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                               QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile file(files.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                int lineNumber = 0;
                while (!file.atEnd()) {
                    const QString line = QString::fromUtf8(file.readLine());
                    ++lineNumber;
                    if (door.match(line).hasMatch())
                        found << QStringLiteral("%1:%2").arg(file.fileName()).arg(lineNumber);
                }
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TstBoardTurns)
#include "tst_boardturns.moc"
