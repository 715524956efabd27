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
// has ended, and all wait in the order asked, before the next capture, also
// between two captures of a series. The one rule for "may the link be used
// now" is mayBegin(). GUI-free; the session drives it with its clock.
//
// A turn is a capture (CPI to its answer), an exchange (its commands to its
// answer or settling time), or a long turn, which holds the link until its
// owner ends it: a procedure (a run that writes and reads the link itself),
// a module memory transfer (its first command to its end frame), a sensor
// image (IMAG or LINA to its end) or the handshake. The only turn inside
// another is a procedure asked within the procedure holding the link (its
// own blocking capture), by that one's ticket. A long turn is either run in
// place (its owner's code waits for it, so a turn asked from events handled
// meanwhile can never wait for it in place) or handed work that the session
// runs once its turn has begun.
class BoardTurns
{
public:
    enum class Holder { None, Capture, Exchange, Procedure, MemoryTransfer, SensorImage, Handshake };

    // Who holds the link now; an exchange whose time has passed lets go.
    Holder holder(qint64 nowMs);
    bool isFree(qint64 nowMs) { return holder(nowMs) == Holder::None; }
    // Turns asked and not begun.
    int waiting() const { return int(queue.size()); }
    // The kind of the turn first in line.
    std::optional<Holder> firstWaiting() const
    {
        return queue.isEmpty() ? std::nullopt : std::optional<Holder>(queue.first().kind);
    }
    // Nothing holds the link and nothing waits for it.
    bool isIdle(qint64 nowMs) const
    {
        return queue.isEmpty() && (holding == Holder::None || (holding == Holder::Exchange && nowMs >= endsAtMs));
    }
    // The one rule: nothing holds the link and no turn asked before waits.
    bool mayBegin(qint64 nowMs) { return queue.isEmpty() && isFree(nowMs); }
    // A turn holds the link at nowMs (an exchange whose time has passed
    // holds nothing); it lets go of nothing, so observers may ask it.
    bool isHeld(qint64 nowMs) const
    {
        return holding != Holder::None && !(holding == Holder::Exchange && nowMs >= endsAtMs);
    }

    // ---- Exchanges -------------------------------------------------------------
    void ask(BoardExchange exchange);
    // Asks it ahead of every turn waiting: it ends what the turn before
    // began (a series' light), so nothing asked meanwhile goes between.
    void askFirst(BoardExchange exchange);
    // A short exchange on a free link, begun now ahead of the turns waiting,
    // which wait for it (the TEST that proves the link in step before the
    // first in line may begin); false while a turn holds the link. Ended by
    // exchangeWritten.
    bool beginAhead(qint64 nowMs);
    // The exchange first in line, which now holds the link; nothing while
    // the link is held or another turn is first in line.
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
    // A CPI may go out: the one rule.
    bool mayBeginCapture(qint64 nowMs) { return mayBegin(nowMs); }
    void beginCapture() { holding = Holder::Capture; }
    // The capture in flight ended (its answer, a refusal, a time-out).
    void endCapture();

    // ---- Long turns ----------------------------------------------------------------
    // Asks in line for a long turn of this kind run in place; returns its
    // ticket, or 0 when it could never come: a turn run in place holds the
    // link or waits ahead, and its owner waits below the one asking.
    quint64 askInPlace(Holder kind);
    // Asks for a procedure inside the long turn holding the link under
    // ticket within (a procedure's own blocking capture, the procedure of a
    // handed-over turn's work): it holds at once. 0 when within does not
    // hold the link.
    quint64 askWithin(quint64 within);
    // Asks in line for a long turn whose work the session runs once it has
    // begun (beginHandedOver); first: ahead of every turn waiting (the
    // handshake: nothing asked while the board connects goes before it).
    quint64 askHandedOver(Holder kind, std::function<void()> work, bool first = false);
    // A turn run in place holds the link or waits for it: its owner's code
    // waits below whoever asks now, so nothing may wait for it in place.
    bool inPlaceTurnAhead() const;
    // The ticket's turn holds the link or waits for it.
    bool asked(quint64 ticket) const;
    // True once the ticket's turn holds the link (begun now if it may).
    bool begin(quint64 ticket, qint64 nowMs);
    // The turn first in line, handed work, begins now when it may: its work
    // to run, with its ticket.
    std::optional<std::pair<quint64, std::function<void()>>> beginHandedOver(qint64 nowMs);
    // The work of a handed-over turn runs: from here it is run in place.
    void runsInPlace(quint64 ticket);
    // The ticket's turn holds the link (also a procedure inside it).
    bool holds(quint64 ticket) const;
    // The turn ends, or leaves the line.
    void end(quint64 ticket);

    // A source switched off: its on, PWM and DAC still waiting leave the
    // line, handed back so their owners hear they went nowhere. The board
    // ends in the state asked last.
    QList<BoardExchange> withdrawLight(int source);

    // ABORT, a lost board, a time-out: nothing holds the link any more, and
    // every turn asked ends; the exchanges that waited are handed back so
    // their owners hear they went nowhere. A long turn still running holds
    // nothing from here (holds() is false), so it reads nothing after it.
    QList<BoardExchange> clear();

private:
    struct Turn {
        quint64 ticket = 0; // 0: an exchange
        Holder kind = Holder::Exchange;
        bool inPlace = false;
        BoardExchange exchange;
        std::function<void()> work;
    };
    quint64 nextTicket() { return ++lastTicket; }

    QList<Turn> queue;
    Holder holding = Holder::None;
    quint64 holdingTicket = 0;
    bool holdingInPlace = false;
    QList<quint64> inner;        // procedures inside the holder, innermost last
    qint64 endsAtMs = 0;
    std::optional<AnswerDispatch::AnswerRoute> awaited;
    bool overdue = false;
    quint64 lastTicket = 0;
};
