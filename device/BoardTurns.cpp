#include "BoardTurns.h"

#include <algorithm>
#include <limits>
#include <utility>

BoardTurns::Holder BoardTurns::holder(qint64 nowMs)
{
    if (holding == Holder::Exchange && nowMs >= endsAtMs) {
        holding = Holder::None;
        overdue = awaited.has_value();
        awaited.reset();
    }
    return holding;
}

void BoardTurns::ask(BoardExchange exchange)
{
    queue.append(Turn{0, std::move(exchange)});
}

std::optional<BoardExchange> BoardTurns::beginExchange(qint64 nowMs)
{
    if (queue.isEmpty() || queue.first().procedure != 0 || !isFree(nowMs))
        return std::nullopt;
    holding = Holder::Exchange;
    // Until written, nothing else may go out.
    endsAtMs = std::numeric_limits<qint64>::max();
    return queue.takeFirst().exchange;
}

void BoardTurns::exchangeWritten(const BoardExchange &exchange, bool sent, qint64 nowMs)
{
    if (holding != Holder::Exchange)
        return;
    // An answer that cannot come is not waited for.
    if (sent && exchange.answer) {
        awaited = exchange.answer;
        endsAtMs = nowMs + std::max(exchange.answerWaitMs, exchange.settleMs);
    } else {
        awaited.reset();
        endsAtMs = nowMs + (sent ? exchange.settleMs : 0);
    }
}

void BoardTurns::answerArrived(AnswerDispatch::AnswerRoute route)
{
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

quint64 BoardTurns::askProcedure()
{
    const quint64 ticket = ++lastTicket;
    if (holding == Holder::Procedure) {
        ++procedureDepth;
        return ticket;
    }
    queue.append(Turn{ticket, {}});
    return ticket;
}

bool BoardTurns::beginProcedure(quint64 ticket, qint64 nowMs)
{
    const auto inLine =
        std::find_if(queue.begin(), queue.end(), [ticket](const Turn &t) { return t.procedure == ticket; });
    // Not in line: it runs inside the one holding the link, or was cleared.
    if (inLine == queue.end())
        return holding == Holder::Procedure;
    if (inLine != queue.begin() || !isFree(nowMs))
        return false;
    queue.removeFirst();
    holding = Holder::Procedure;
    procedureDepth = 1;
    return true;
}

void BoardTurns::endProcedure(quint64 ticket)
{
    const auto inLine =
        std::find_if(queue.begin(), queue.end(), [ticket](const Turn &t) { return t.procedure == ticket; });
    if (inLine != queue.end()) {
        queue.erase(inLine);
        return;
    }
    if (holding == Holder::Procedure && --procedureDepth <= 0) {
        holding = Holder::None;
        procedureDepth = 0;
    }
}

QList<BoardExchange> BoardTurns::withdrawLight(int source)
{
    QList<BoardExchange> withdrawn;
    for (auto turn = queue.begin(); turn != queue.end();) {
        if (turn->procedure == 0 && turn->exchange.lightSource == source) {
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
        if (turn.procedure == 0)
            dropped << std::move(turn.exchange);
    }
    queue.clear();
    // A procedure still running ends by itself; nothing else holds the link.
    if (holding != Holder::Procedure)
        holding = Holder::None;
    awaited.reset();
    return dropped;
}
