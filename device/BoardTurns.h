#pragma once

#include "AnswerDispatch.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// One exchange with the board other than a capture: what it writes in its
// turn and what ends the turn.
struct BoardExchange {
    QString owner; // who asked, for the log
    // Written in order, one after the other, within the turn.
    QList<QByteArray> commands;
    // Work that writes through the session itself, run in the turn after
    // the commands (a light switched on between two captures).
    std::function<void()> work;
    // The turn lasts until this answer has come, or answerWaitMs has passed:
    // the next turn never reads it as its own.
    std::optional<AnswerDispatch::AnswerRoute> answer;
    int answerWaitMs = 1000;
    // The board needs this long after the commands before the next turn.
    int settleMs = 0;
    // Told once: whether every command went out (false also when ABORT or
    // a lost board dropped it before its turn, or a later switch-off
    // withdrew it).
    std::function<void(bool sent)> done;
    // The source this exchange lights or sets (on, PWM, DAC); -1 none. A
    // switch-off of that source asked while it waits withdraws it.
    int lightSource = -1;
};

// Who holds the board's link, and the turns that wait for it. The board
// holds one conversation at a time: a turn begins only once the one before
// has its answer or has ended. Exchanges and procedures (runs that write and
// read the link themselves) wait in the order asked, and all go before the
// next capture, also between two captures of a series. GUI-free; the
// session drives it with its clock.
class BoardTurns
{
public:
    enum class Holder { None, Capture, Exchange, Procedure };

    // Who holds the link now; an exchange whose time has passed lets go.
    Holder holder(qint64 nowMs);
    bool isFree(qint64 nowMs) { return holder(nowMs) == Holder::None; }
    // Turns asked and not begun.
    int waiting() const { return int(queue.size()); }
    // Nothing holds the link and nothing waits for it.
    bool isIdle(qint64 nowMs) const
    {
        return queue.isEmpty() && (holding == Holder::None || (holding == Holder::Exchange && nowMs >= endsAtMs));
    }

    // ---- Exchanges -------------------------------------------------------------
    void ask(BoardExchange exchange);
    // The exchange first in line, which now holds the link; nothing while
    // the link is held or a procedure is first in line.
    std::optional<BoardExchange> beginExchange(qint64 nowMs);
    // Its commands went out (sent) or not: the turn lasts until the answer
    // it awaits or its settling time.
    void exchangeWritten(const BoardExchange &exchange, bool sent, qint64 nowMs);
    // An answer came: ends the exchange waiting for that kind.
    void answerArrived(AnswerDispatch::AnswerRoute route);
    // An exchange let go without the answer it awaited: the start of that
    // answer may still be on its way, and is not stale input to drop before
    // the next request. Asking clears it.
    bool takeAnswerOverdue() { return std::exchange(overdue, false); }
    // When the exchange holding the link lets go, by the clock (-1 none).
    qint64 exchangeEndsAtMs() const { return holding == Holder::Exchange ? endsAtMs : -1; }

    // ---- Captures ----------------------------------------------------------------
    // A CPI may go out: nothing holds the link, and no other turn waits.
    bool mayBeginCapture(qint64 nowMs) { return queue.isEmpty() && isFree(nowMs); }
    void beginCapture() { holding = Holder::Capture; }
    // The capture in flight ended (its answer, a refusal, a time-out).
    void endCapture();

    // ---- Procedures --------------------------------------------------------------
    // A procedure asks in line; a procedure asked while one holds the link
    // runs inside it (a blocking capture within a calibration run) and
    // holds at once. Returns its ticket.
    quint64 askProcedure();
    // True once the ticket's procedure holds the link.
    bool beginProcedure(quint64 ticket, qint64 nowMs);
    // The procedure ends (or gives up waiting).
    void endProcedure(quint64 ticket);

    // A source switched off: its on, PWM and DAC still waiting leave the
    // line, handed back so their owners hear they went nowhere. The board
    // ends in the state asked last.
    QList<BoardExchange> withdrawLight(int source);

    // ABORT, a lost board: nothing holds the link any more; the exchanges
    // that waited are handed back so their owners hear they went nowhere.
    QList<BoardExchange> clear();

private:
    struct Turn {
        quint64 procedure = 0; // 0: an exchange
        BoardExchange exchange;
    };
    QList<Turn> queue;
    Holder holding = Holder::None;
    qint64 endsAtMs = 0;
    std::optional<AnswerDispatch::AnswerRoute> awaited;
    bool overdue = false;
    int procedureDepth = 0;
    quint64 lastTicket = 0;
};
