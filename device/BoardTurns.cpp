/*
 * Arbitrates the board link through one queue of turns. Ticket 0 marks an exchange, begun by
 * beginExchange or beginAhead, which lets go at endsAtMs or when its awaited answer arrives.
 * Tickets from nextTicket, starting at 1, name long turns, begun by begin or beginHandedOver and
 * ended by end. holding, holdingTicket and inner describe the current holder, and clear resets
 * them and hands back waiting exchanges.
 */
#include "BoardTurns.h"

#include <algorithm>
#include <limits>
#include <utility>

BoardTurns::Holder BoardTurns::holder(qint64 nowMs)
{
    // The time-out is checked only when asked; an exchange that lapses while still awaiting an
    // answer sets overdue, so that late answer is not dropped as stale.
    if (holding == Holder::Exchange && nowMs >= endsAtMs) {
        holding = Holder::None;
        overdue = awaited.has_value();
        awaited.reset();
    }
    return holding;
}

void BoardTurns::ask(BoardExchange exchange)
{
    Turn turn;
    turn.exchange = std::move(exchange);
    queue.append(std::move(turn));
}

void BoardTurns::askFirst(BoardExchange exchange)
{
    Turn turn;
    turn.exchange = std::move(exchange);
    queue.prepend(std::move(turn));
}

std::optional<BoardExchange> BoardTurns::beginExchange(qint64 nowMs)
{
    // Only an exchange at the head begins here; a long turn at the head blocks it until begun by
    // its own ticket.
    if (queue.isEmpty() || queue.first().ticket != 0 || !beginAhead(nowMs))
        return std::nullopt;
    return queue.takeFirst().exchange;
}

bool BoardTurns::beginAhead(qint64 nowMs)
{
    if (!isFree(nowMs))
        return false;
    holding = Holder::Exchange;
    holdingTicket = 0;
    // Until written, nothing else may go out.
    endsAtMs = std::numeric_limits<qint64>::max();
    return true;
}

void BoardTurns::exchangeWritten(const BoardExchange &exchange, bool sent, qint64 nowMs)
{
    if (holding != Holder::Exchange)
        return;
    // An answer that cannot come is not waited for.
    if (sent && exchange.answer) {
        awaited = exchange.answer;
        // Holds for the longer of answer wait and settling time: 1000 and 50 ms keep it 1000 ms,
        // unless the answer ends it first.
        endsAtMs = nowMs + std::max(exchange.answerWaitMs, exchange.settleMs);
    } else {
        awaited.reset();
        endsAtMs = nowMs + (sent ? exchange.settleMs : 0);
    }
}

void BoardTurns::answerArrived(AnswerDispatch::AnswerRoute route)
{
    // Only the awaited route ends the hold, but any answer clears overdue.
    if (holding == Holder::Exchange && awaited == route) {
        holding = Holder::None;
        awaited.reset();
    }
    overdue = false;
}

void BoardTurns::endCapture()
{
    if (holding == Holder::Capture)
        holding = Holder::None;
}

bool BoardTurns::inPlaceTurnAhead() const
{
    if (holding != Holder::None && holdingTicket != 0 && holdingInPlace)
        return true;
    return std::any_of(queue.begin(), queue.end(), [](const Turn &turn) { return turn.inPlace; });
}

quint64 BoardTurns::askInPlace(Holder kind)
{
    // Refused with 0 while another in-place turn holds or waits, since its owner's code runs below
    // this caller and could never reach its turn.
    if (inPlaceTurnAhead())
        return 0;
    Turn turn;
    turn.ticket = nextTicket();
    turn.kind = kind;
    turn.inPlace = true;
    queue.append(turn);
    return turn.ticket;
}

quint64 BoardTurns::askWithin(quint64 within)
{
    // within must be the holder's ticket or one already nested; the new ticket holds at once
    // through inner, without queueing.
    if (within == 0 || holdingTicket == 0 || holding == Holder::None ||
        (within != holdingTicket && !inner.contains(within)))
        return 0;
    const quint64 ticket = nextTicket();
    inner.append(ticket);
    return ticket;
}

quint64 BoardTurns::askHandedOver(Holder kind, std::function<void()> work, bool first)
{
    Turn turn;
    turn.ticket = nextTicket();
    turn.kind = kind;
    turn.work = std::move(work);
    const quint64 ticket = turn.ticket;
    if (first)
        queue.prepend(std::move(turn));
    else
        queue.append(std::move(turn));
    return ticket;
}

bool BoardTurns::asked(quint64 ticket) const
{
    return holds(ticket) ||
           std::any_of(queue.begin(), queue.end(), [ticket](const Turn &t) { return ticket != 0 && t.ticket == ticket; });
}

bool BoardTurns::begin(quint64 ticket, qint64 nowMs)
{
    if (ticket == 0)
        return false;
    // Repeated begins by the holder or a nested procedure succeed; otherwise the ticket must be
    // first in line on a free link.
    if (holds(ticket))
        return true;
    if (queue.isEmpty() || queue.first().ticket != ticket || !isFree(nowMs))
        return false;
    const Turn turn = queue.takeFirst();
    holding = turn.kind;
    holdingTicket = turn.ticket;
    holdingInPlace = turn.inPlace;
    inner.clear();
    return true;
}

std::optional<std::pair<quint64, std::function<void()>>> BoardTurns::beginHandedOver(qint64 nowMs)
{
    // Exchanges and in-place turns are left for beginExchange and begin.
    if (queue.isEmpty() || queue.first().ticket == 0 || queue.first().inPlace || !isFree(nowMs))
        return std::nullopt;
    const Turn turn = queue.takeFirst();
    holding = turn.kind;
    holdingTicket = turn.ticket;
    holdingInPlace = false;
    inner.clear();
    return std::make_pair(turn.ticket, turn.work);
}

void BoardTurns::runsInPlace(quint64 ticket)
{
    if (ticket != 0 && ticket == holdingTicket)
        holdingInPlace = true;
}

bool BoardTurns::holds(quint64 ticket) const
{
    return ticket != 0 && holding != Holder::None && (ticket == holdingTicket || inner.contains(ticket));
}

void BoardTurns::end(quint64 ticket)
{
    if (ticket == 0)
        return;
    // A nested procedure ends alone, ending the holder drops every nested ticket, and any other
    // ticket just leaves the queue.
    if (inner.removeOne(ticket))
        return;
    if (holding != Holder::None && ticket == holdingTicket) {
        holding = Holder::None;
        holdingTicket = 0;
        holdingInPlace = false;
        inner.clear();
        return;
    }
    queue.erase(std::remove_if(queue.begin(), queue.end(), [ticket](const Turn &t) { return t.ticket == ticket; }),
                queue.end());
}

QList<BoardExchange> BoardTurns::withdrawLight(int source)
{
    QList<BoardExchange> withdrawn;
    for (auto turn = queue.begin(); turn != queue.end();) {
        // Only waiting exchanges are withdrawn; one holding the link has already left the queue.
        if (turn->ticket == 0 && turn->exchange.lightSource == source) {
            withdrawn << std::move(turn->exchange);
            turn = queue.erase(turn);
        } else {
            ++turn;
        }
    }
    return withdrawn;
}

QList<BoardExchange> BoardTurns::clear()
{
    QList<BoardExchange> dropped;
    for (Turn &turn : queue) {
        // Only exchanges are handed back; long turns are dropped with their work, and their owners
        // then see holds() false.
        if (turn.ticket == 0)
            dropped << std::move(turn.exchange);
    }
    queue.clear();
    holding = Holder::None;
    holdingTicket = 0;
    holdingInPlace = false;
    inner.clear();
    awaited.reset();
    return dropped;
}
