// The gate to the board: one turn at a time, in the order asked, and no
// door to the port outside the device folder.

#include "BoardTurns.h"
#include "DeviceSession.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <map>
#include <type_traits>

namespace
{

// Plays a script of steps against the turns and writes what went out:
// "go" begins every exchange that may begin (each written at once), "-"
// when none may; "cpi" a capture when the turns allow one, else "no-CPI";
// "ahead" a TEST ahead of the turns waiting when the link is free, else
// "no-TEST"; "held?" whether a turn holds the link.
QString play(const QString &script)
{
    BoardTurns turns;
    qint64 now = 0;
    bool failNext = false;
    // A name never asked reads as ticket 0 through operator[], so "within R X" asks inside a
    // ticket that does not exist, and the row "a procedure asked during another is never inside
    // it" expects "R-refused".
    std::map<QString, quint64> tickets;
    QStringList trace;
    // Steps are split on ';' with empty pieces skipped, so a trailing ';' adds no step;
    // simplified() drops extra spaces, so no empty words appear between the op and the name.
    for (const QString &step : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList word = step.simplified().split(QLatin1Char(' '));
        // QStringList::value returns an empty string past the end, so a step with no name, such as
        // "go", reads name as empty instead of indexing out of range.
        const QString op = word.value(0);
        const QString name = word.value(1);
        // The three ask forms build the same one-command exchange owned by name. askAnswer adds an
        // awaited answer route, and askSettle adds a settle of 200; the row pairs this with t+199
        // then t+1 to show B begins only once 200 has passed.
        if (op == QLatin1String("ask") || op == QLatin1String("askAnswer") || op == QLatin1String("askSettle")) {
            BoardExchange exchange;
            exchange.owner = name;
            exchange.commands = {name.toLatin1()};
            if (op == QLatin1String("askAnswer"))
                exchange.answer = AnswerDispatch::AnswerRoute::AdcReadings;
            if (op == QLatin1String("askSettle"))
                exchange.settleMs = 200;
            turns.ask(exchange);
        } else if (op == QLatin1String("first")) {
            // The exchange has an owner but no commands; row "an exchange asked first goes before
            // those waiting" expects "S,A", with S ahead of A, which was asked earlier.
            BoardExchange exchange;
            exchange.owner = name;
            turns.askFirst(exchange);
        } else if (op == QLatin1String("ahead")) {
            // A TEST that may go ahead is reported written at once, with sent true, so the turns
            // count it before the next step; row "a TEST goes ahead..." shows it refused while a
            // capture or a procedure holds the link.
            const bool began = turns.beginAhead(now);
            if (began)
                turns.exchangeWritten(BoardExchange{}, true, now);
            trace << (began ? QStringLiteral("TEST") : QStringLiteral("no-TEST"));
        } else if (op == QLatin1String("held?")) {
            // The answer depends on now: an exchange with a settle of 200 is "held" at t+199 and
            // "free" at t+200.
            trace << (turns.isHeld(now) ? QStringLiteral("held") : QStringLiteral("free"));
        } else if (op == QLatin1String("fail")) {
            failNext = true;
        } else if (op == QLatin1String("go")) {
            QStringList begun;
            // Loops until beginExchange yields nothing, so one "go" begins every exchange allowed
            // at this moment; their owners are traced joined by commas, as "A,B", or as "-" when
            // none began.
            while (const std::optional<BoardExchange> exchange = turns.beginExchange(now)) {
                // std::exchange reads failNext and clears it in one step, so only the first
                // exchange begun after "fail" is marked "!" and reported not sent.
                const bool sent = !std::exchange(failNext, false);
                begun << exchange->owner + (sent ? QString() : QStringLiteral("!"));
                turns.exchangeWritten(*exchange, sent, now);
            }
            trace << (begun.isEmpty() ? QStringLiteral("-") : begun.join(QLatin1Char(',')));
        } else if (op == QLatin1String("cpi")) {
            // The capture then holds the link until an "end" step calls endCapture.
            const bool may = turns.mayBeginCapture(now);
            if (may)
                turns.beginCapture();
            trace << (may ? QStringLiteral("CPI") : QStringLiteral("no-CPI"));
        } else if (op == QLatin1String("end")) {
            turns.endCapture();
        } else if (op == QLatin1String("answer")) {
            // "answer" delivers the AdcReadings route that askAnswer awaits; "otherAnswer"
            // delivers DeviceValue, which the row "an exchange awaiting its answer holds the next
            // CPI" shows releases nothing.
            turns.answerArrived(AnswerDispatch::AnswerRoute::AdcReadings);
        } else if (op == QLatin1String("overdue?")) {
            // Read twice in a row, one late answer traces "overdue" then "in time", so taking the
            // flag clears it.
            trace << (turns.takeAnswerOverdue() ? QStringLiteral("overdue") : QStringLiteral("in time"));
        } else if (op == QLatin1String("otherAnswer")) {
            turns.answerArrived(AnswerDispatch::AnswerRoute::DeviceValue);
        } else if (op.startsWith(QLatin1String("t+"))) {
            // "t+N" advances the clock by N; toLongLong yields 0 for text that is not a number, so
            // such a step leaves now unchanged.
            now += op.mid(2).toLongLong();
        } else if (op == QLatin1String("proc")) {
            // askInPlace returns 0 to refuse; the 0 is still stored, so a later "run" or "done"
            // for that name passes ticket 0.
            tickets[name] = turns.askInPlace(BoardTurns::Holder::Procedure);
            if (tickets[name] == 0)
                trace << name + QStringLiteral("-refused");
        } else if (op == QLatin1String("within")) {
            // The third word names the enclosing ticket, looked up in the same map as the new one.
            tickets[name] = turns.askWithin(tickets[word.value(2)]);
            if (tickets[name] == 0)
                trace << name + QStringLiteral("-refused");
        } else if (op == QLatin1String("run")) {
            // begin returns false while another turn holds the link; a later "run" retries it, as
            // in "P-waits" followed by "P".
            trace << (turns.begin(tickets[name], now) ? name : name + QStringLiteral("-waits"));
        } else if (op == QLatin1String("done")) {
            turns.end(tickets[name]);
        } else if (op == QLatin1String("holds?")) {
            trace << (turns.holds(tickets[name]) ? name + QStringLiteral("-holds") : name + QStringLiteral("-ended"));
        } else if (op == QLatin1String("clear")) {
            QStringList dropped;
            // clear returns only the exchanges still waiting, by owner; in the ABORT row the "cpi"
            // after it succeeds, so the link is free afterwards.
            for (const BoardExchange &exchange : turns.clear())
                dropped << exchange.owner;
            trace << QStringLiteral("dropped:") + dropped.join(QLatin1Char(','));
        } else {
            // An unknown step stops the whole test run, so a mistyped script word cannot be
            // silently ignored.
            qFatal("unknown step %s", qPrintable(step));
        }
    }
    return trace.join(QLatin1Char(' '));
}

// The kinds of turn, each with the command that opens it on the wire.
struct Kind {
    const char *name;
    const char *command;
    BoardTurns::Holder holder;
    bool askedInPlace; // its owner's code waits for its turn (a procedure made in the code)
    bool runsInPlace;  // its owner's code runs while it holds the link
};
// Seven kinds: R32 and W32 share the Procedure holder but R32 is asked in place and W32 handed
// over; the handshake is handed over yet runs in place, while the rest are neither.
const Kind kinds[] = {
    {"capture", "CPI", BoardTurns::Holder::Capture, false, false},
    {"exchange", "GBTP", BoardTurns::Holder::Exchange, false, false},
    {"procedure", "R32", BoardTurns::Holder::Procedure, true, true},
    {"procedure handed over", "W32", BoardTurns::Holder::Procedure, false, true},
    {"module memory transfer", "RMMEM", BoardTurns::Holder::MemoryTransfer, false, false},
    {"sensor image", "IMAG", BoardTurns::Holder::SensorImage, false, false},
    {"handshake", "RALL", BoardTurns::Holder::Handshake, false, true},
};

// Two turns of these kinds, the second asked as the script says; the wire
// lists each command as its turn begins, and what became of each.
class Pair
{
public:
    // kind[0] is always the turn named "first" in the data rows, and kind[1] the "second",
    // whichever is asked first.
    explicit Pair(const Kind (&both)[2]) : kind{both[0], both[1]} {}

    // A capture is only counted and begins in go. An exchange records in told whether it went out,
    // and an in-place kind takes a ticket at once, 0 meaning refused. A handed-over kind leaves a
    // callback that runs when its turn comes.
    void ask(int i)
    {
        const Kind &k = kind[i];
        if (k.holder == BoardTurns::Holder::Capture) {
            ++capturesAsked;
        } else if (k.holder == BoardTurns::Holder::Exchange) {
            BoardExchange exchange;
            exchange.owner = QString::fromLatin1(k.command);
            exchange.answer = AnswerDispatch::AnswerRoute::DeviceValue;
            // "" means sent; result() prints only non-empty entries, so a sent exchange adds
            // nothing after the wire.
            exchange.done = [this, i](bool sent) { told[i] = sent ? "" : "not sent"; };
            turns.ask(exchange);
        } else if (k.askedInPlace) {
            ticket[i] = turns.askInPlace(k.holder);
            if (ticket[i] == 0)
                wire << QString::fromLatin1(k.command) + QStringLiteral("-refused");
        } else {
            // The callback reads ticket[i] through this when it runs, not when it is made.
            ticket[i] = turns.askHandedOver(k.holder, [this, i] {
                began(i);
                if (kind[i].runsInPlace)
                    turns.runsInPlace(ticket[i]);
            });
        }
    }
    // Begins whatever may begin now, as the session does at each read.
    void go()
    {
        // Repeats until a full pass begins nothing, so one call begins every turn the turns allow,
        // whatever the mix of kinds.
        for (bool again = true; again;) {
            again = false;
            for (int i = 0; i < 2; ++i) {
                // holder != i keeps a turn already holding from being begun again; begin with the
                // ticket returns false while the other turn holds.
                if (kind[i].askedInPlace && ticket[i] != 0 && holder != i && turns.begin(ticket[i], 0)) {
                    began(i);
                    again = true;
                }
            }
            if (const std::optional<BoardExchange> exchange = turns.beginExchange(0)) {
                // Exchange owners are their commands, so the owner tells which of the two began;
                // when both kinds are the same exchange, either index writes the same command.
                began(exchange->owner == QLatin1String(kind[0].command) ? 0 : 1);
                turns.exchangeWritten(*exchange, true, 0);
                again = true;
            }
            // The second of the returned pair is the callback given to askHandedOver.
            if (const auto handedOver = turns.beginHandedOver(0)) {
                handedOver->second();
                again = true;
            }
            if (capturesAsked > 0 && turns.mayBeginCapture(0)) {
                --capturesAsked;
                turns.beginCapture();
                // When both kinds are captures, either index writes "CPI", so crediting index 0
                // loses nothing in the wire.
                began(kind[0].holder == BoardTurns::Holder::Capture ? 0 : 1);
                again = true;
            }
        }
    }
    // The turn holding the link ends.
    void end()
    {
        // With nothing holding, nothing ends.
        if (holder < 0)
            return;
        // A capture ends by endCapture and an exchange by the arrival of its DeviceValue answer;
        // every other kind ends by its ticket.
        switch (kind[holder].holder) {
        case BoardTurns::Holder::Capture:
            turns.endCapture();
            break;
        case BoardTurns::Holder::Exchange:
            turns.answerArrived(AnswerDispatch::AnswerRoute::DeviceValue);
            break;
        default:
            turns.end(ticket[holder]);
        }
        holder = -1;
    }
    // ABORT, unplug, a time-out.
    void lose()
    {
        // Dropped exchanges are told false, so a waiting exchange reports "not sent". A ticketed
        // turn no longer held, with nothing reported yet, becomes "ended"; captures have no ticket
        // and are simply forgotten.
        wire << QStringLiteral("lost");
        for (const BoardExchange &exchange : turns.clear())
            exchange.done(false);
        capturesAsked = 0;
        holder = -1;
        for (int i = 0; i < 2; ++i) {
            // Ticket 0, which captures, exchanges and refused turns all have, is skipped, so those
            // never read "ended" here.
            if (ticket[i] != 0 && !turns.holds(ticket[i]) && !told[i])
                told[i] = "ended";
        }
    }
    QString result() const
    {
        // The wire first, then each kind's outcome in index order, as "R32:ended".
        QStringList outcome = wire;
        for (int i = 0; i < 2; ++i) {
            if (told[i] && *told[i])
                outcome << QString::fromLatin1(kind[i].command) + QLatin1Char(':') + QLatin1String(told[i]);
        }
        return outcome.join(QLatin1Char(' '));
    }

    BoardTurns turns;

private:
    void began(int i)
    {
        holder = i;
        wire << QString::fromLatin1(kind[i].command);
    }

    Kind kind[2];
    // holder is -1 while neither turn holds; told stays null until something is reported, and ""
    // means sent.
    quint64 ticket[2] = {0, 0};
    int holder = -1;
    const char *told[2] = {nullptr, nullptr};
    int capturesAsked = 0;
    QStringList wire;
};

// The session's public face is the guard: nothing outside the device folder
// can reach the link or the queue of turns through it.
template <typename T, typename = void>
struct HandsOutTheLink : std::false_type {
};
// Each trait is true only when the expression inside void_t compiles on a DeviceSession lvalue;
// otherwise substitution fails silently and the false primary is chosen.
template <typename T>
struct HandsOutTheLink<T, std::void_t<decltype(std::declval<T &>().byteLink())>> : std::true_type {
};
template <typename T, typename = void>
struct HandsOutTheTurns : std::false_type {
};
template <typename T>
struct HandsOutTheTurns<T, std::void_t<decltype(std::declval<T &>().turns())>> : std::true_type {
};
template <typename T, typename = void>
struct HandsOutWritableFlags : std::false_type {
};
// state() is allowed only if it returns a reference to const: a non-const result, whether by value
// or by reference, makes the trait true and fails the assertion below.
template <typename T>
struct HandsOutWritableFlags<T, std::void_t<decltype(std::declval<T &>().state())>>
    : std::negation<std::is_const<std::remove_reference_t<decltype(std::declval<T &>().state())>>> {
};
template <typename T, typename = void>
struct WritesHandedPackets : std::false_type {
};
// The two shapes of the packet write are probed separately: with a pointer and a size, and with a
// ticket first.
template <typename T>
struct WritesHandedPackets<
    T, std::void_t<decltype(std::declval<T &>().writeModuleMemoryPacket(std::declval<const char *>(), 0))>>
    : std::true_type {
};
template <typename T, typename = void>
struct WritesTicketedPackets : std::false_type {
};
template <typename T>
struct WritesTicketedPackets<
    T, std::void_t<decltype(std::declval<T &>().writeModuleMemoryPacket(quint64(), std::declval<const char *>(), 0))>>
    : std::true_type {
};
template <typename T, typename = void>
struct TakesAnyCommand : std::false_type {
};
template <typename T>
struct TakesAnyCommand<T, std::void_t<decltype(std::declval<T &>().write(std::declval<const QByteArray &>()))>>
    : std::true_type {
};
// Checked at compile time: if DeviceSession gains any of these members, this file stops building
// and shows the message.
static_assert(!HandsOutTheLink<DeviceSession>::value, "the byte link stays inside the session");
static_assert(!HandsOutWritableFlags<DeviceSession>::value, "only the session sets its flags");
static_assert(!WritesHandedPackets<DeviceSession>::value && !WritesTicketedPackets<DeviceSession>::value,
              "module memory packets go only through their write's own path");
static_assert(!HandsOutTheTurns<DeviceSession>::value, "the queue of turns stays inside the session");
static_assert(!TakesAnyCommand<DeviceSession>::value, "only a turn writes, inside the session");

} // namespace

class TstBoardTurns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row plays a script through play() and expects its whole trace string.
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
        // t+999 is still within the answer's wait; one more tick, reaching 1000, lets the capture
        // go although no answer came.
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
        QTest::newRow("a procedure's own capture runs inside it, by its ticket")
            << "proc P; run P; within Q P; run Q; done Q; cpi; done P; cpi"
            << "P Q no-CPI CPI";
        // Q is refused because P already runs in place, and R because ticket X is 0; after P ends,
        // the capture goes.
        QTest::newRow("a procedure asked during another is never inside it")
            << "proc P; run P; proc Q; within R X; done P; cpi"
            << "P Q-refused R-refused CPI";
        QTest::newRow("a capture inside a procedure inside a procedure")
            << "proc P; run P; within Q P; within R Q; done R; done Q; holds? P; done P; holds? P"
            << "P P-holds P-ended";
        // A, asked before P, begins once the capture ends; P then begins, a "go" while P holds
        // gives "-", and B waits until P is done.
        QTest::newRow("exchanges and procedures keep the order asked")
            << "cpi; ask A; proc P; ask B; end; run P; go; run P; go; done P; go"
            << "CPI P-waits A P - B";
        QTest::newRow("a procedure given up leaves the line") << "cpi; proc P; ask A; done P; end; go; cpi"
                                                              << "CPI A CPI";
        QTest::newRow("an exchange asked first goes before those waiting") << "cpi; ask A; first S; end; go"
                                                                         << "CPI S,A";
        QTest::newRow("a TEST goes ahead of the turn waiting for it, never inside another")
            << "cpi; proc P; ahead; end; ahead; run P; ahead; done P; ahead"
            << "CPI no-TEST TEST P no-TEST TEST";
        QTest::newRow("the link is held by a capture, a procedure, an exchange for its time")
            << "held?; cpi; held?; end; proc P; run P; held?; done P; askSettle L; go; held?; t+199; held?; t+1; held?"
            << "free CPI held P held L held held free";
        QTest::newRow("ABORT hands back the exchanges that waited") << "cpi; ask A; ask B; clear; cpi"
                                                                    << "CPI dropped:A,B CPI";
    }
    void oneTurnAtATime()
    {
        QFETCH(QString, script);
        QFETCH(QString, trace);
        QCOMPARE(play(script), trace);
    }

    // Every kind of turn against every other: asked while it holds the link,
    // asked before it, and the link lost while it holds it.
    void everyKindAgainstEveryOther_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("wire");
        // Seven kinds give 49 ordered pairs, a kind against itself included, each added as three
        // rows.
        const int count = int(sizeof kinds / sizeof kinds[0]);
        for (int a = 0; a < count; ++a) {
            for (int b = 0; b < count; ++b) {
                const QString first = QString::fromLatin1(kinds[a].command);
                const QString second = QString::fromLatin1(kinds[b].command);
                // Asked while the first holds: it waits for the end, except a
                // turn run in place under one run in place, which could never
                // come (its owner waits below the holder's): refused.
                const bool refusedDuring = kinds[a].runsInPlace && kinds[b].askedInPlace;
                // For example, the procedure R32 run in place first and R32 asked during it gives
                // "R32 R32-refused".
                QTest::addRow("%s asked during a %s", kinds[b].name, kinds[a].name)
                    << a << b << "during"
                    << (refusedDuring ? first + QLatin1Char(' ') + second + QStringLiteral("-refused")
                                      : first + QLatin1Char(' ') + second);
                // Asked before: the first in line goes first; a capture
                // yields to every turn asked before its CPI.
                const bool captureYields = kinds[b].holder == BoardTurns::Holder::Capture &&
                                           kinds[a].holder != BoardTurns::Holder::Capture;
                // Only R32 against R32 is asked in place on both sides; the one asked later is
                // refused: "R32-refused R32".
                const bool refusedBefore = kinds[a].askedInPlace && kinds[b].askedInPlace;
                QString before = captureYields ? first + QLatin1Char(' ') + second : second + QLatin1Char(' ') + first;
                if (refusedBefore)
                    before = first + QStringLiteral("-refused ") + second;
                QTest::addRow("%s asked before a %s", kinds[b].name, kinds[a].name) << a << b << "before" << before;
                // Lost while the first holds: the second, waiting, ends too
                // (an exchange is told it was not sent); a turn asked after
                // the loss goes at once.
                QString lost = first + QLatin1Char(' ');
                if (refusedDuring)
                    lost += second + QStringLiteral("-refused ");
                lost += QStringLiteral("lost ") + second;
                if (kinds[a].holder != BoardTurns::Holder::Capture && kinds[a].holder != BoardTurns::Holder::Exchange)
                    lost += QLatin1Char(' ') + first + QStringLiteral(":ended");
                if (kinds[b].holder == BoardTurns::Holder::Exchange)
                    lost += QLatin1Char(' ') + second + QStringLiteral(":not sent");
                else if (kinds[b].holder != BoardTurns::Holder::Capture && !refusedDuring)
                    lost += QLatin1Char(' ') + second + QStringLiteral(":ended");
                QTest::addRow("link lost during a %s, %s waiting", kinds[a].name, kinds[b].name)
                    << a << b << "lost" << lost;
            }
        }
    }
    void everyKindAgainstEveryOther()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(QString, when);
        QFETCH(QString, wire);
        // In "before" the second is asked ahead of the first, and two rounds of go and end drain
        // both. Otherwise the first begins alone and the second is asked while it holds.
        Pair pair({kinds[first], kinds[second]});
        if (when == QLatin1String("before")) {
            pair.ask(1);
            pair.ask(0);
            pair.go();
            pair.end();
            pair.go();
            pair.end();
            pair.go();
        } else {
            pair.ask(0);
            pair.go();
            pair.ask(1);
            pair.go();
            // After the loss the second is asked again, and the expected string shows its command
            // right after "lost".
            if (when == QLatin1String("lost")) {
                pair.lose();
                pair.ask(1);
                pair.go();
            } else {
                pair.end();
                pair.go();
                pair.end();
                pair.go();
            }
        }
        QCOMPARE(pair.result(), wire);
    }

    // The port is written only by the device folder: everything else hands
    // its commands to the session, so a new sender cannot pass the gate by.
    void noWriterOutsideTheDeviceFolder()
    {
        // ... and holds no writable reference to the flags only the
        // session's turns may change.
        const QRegularExpression door(QStringLiteral(
            R"(ComPort::|#include\s+"ComPort\.h"|DeviceCommandSet::send|DeviceCommandSet::write|byteLink\(\)|)"
            R"((^|[^t]\s)(bool|int|qint64)\s*&\s*(answersSuspended|captureAllowed|capturesRemaining|captureInFlight|)"
            R"(imageMode|imageLine|deviceState|firmwareUpdating|lastAnswerTicks)\b)"));
        // The regex also flags a non-const reference to a flag: "bool &captureAllowed" at a line's
        // start matches, but "const bool &captureAllowed" does not, since "t " precedes "bool".
        QStringList found;
        // The device folder is not listed, so only it may use these names.
        for (const char *folder :
             {"app", "calibration", "scripting", "modules", "sourcemodule", "chart", "io", "widgets", "core"}) {
            const QString root = QStringLiteral(VN_SOURCE_DIR "/") + QLatin1String(folder);
            // A folder that is missing fails the test, so a rename cannot quietly leave a folder
            // unsearched.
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
                    // Each hit is kept as file:line, and one failure at the end lists them all.
                    if (door.match(line).hasMatch())
                        found << QStringLiteral("%1:%2").arg(file.fileName()).arg(lineNumber);
                }
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

// Runs under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstBoardTurns)
#include "tst_boardturns.moc"
