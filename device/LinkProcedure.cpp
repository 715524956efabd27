#include "LinkProcedure.h"

#include "DeviceLogging.h"
#include "DeviceSession.h"
#include "ReceiveQueue.h"
#include "Waiting.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include <utility>

LinkProcedure::LinkProcedure(DeviceSession &s, QString name) : session(s), owner(std::move(name))
{
    // A procedure of work handed a turn of its own runs inside that turn.
    const quint64 lent = session.lentTurn;
    ticket = lent != 0 ? session.boardTurns.askWithin(lent)
                       : session.boardTurns.askInPlace(BoardTurns::Holder::Procedure);
    if (ticket == 0)
        qCWarning(lcDevice).noquote() << owner << ": refused, another procedure holds the board's link";
}

LinkProcedure::LinkProcedure(DeviceSession &s, QString name, const LinkProcedure &within)
    : session(s), owner(std::move(name)), ticket(session.boardTurns.askWithin(within.ticket))
{
    if (ticket == 0)
        qCWarning(lcDevice).noquote() << owner << ": refused, its procedure no longer holds the board's link";
}

LinkProcedure::~LinkProcedure()
{
    session.boardTurns.end(ticket);
    // What waited behind it goes now, not at the next tick.
    session.runTurns();
    session.paceTimers();
}

bool LinkProcedure::holdsLink() const
{
    return session.boardTurns.holds(ticket);
}

bool LinkProcedure::awaitTurn()
{
    if (!holding)
        holding = session.awaitTurnOf(ticket, owner);
    return holding && holdsLink();
}

bool LinkProcedure::send(const QByteArray &command)
{
    return awaitTurn() && session.awaitSynchronised() && holdsLink() && session.write(command);
}

std::optional<QByteArray> LinkProcedure::nextAnswer(int timeoutMs)
{
    if (!awaitTurn())
        return std::nullopt;
    // The dispatch rests meanwhile, so the answer cannot be taken by it.
    bool &suspended = session.link_.answersSuspended;
    const bool wasSuspended = std::exchange(suspended, true);
    QElapsedTimer clock;
    clock.start();
    std::optional<QByteArray> piece;
    // A turn ended by the loss of the link reads nothing after it.
    while (holdsLink() && !everyWaitEnded()) {
        session.pump();
        if (!holdsLink())
            break;
        if (const std::unique_ptr<AnswerRecord> record = session.receiveQueue->takeFirstRecord()) {
            piece = record->bytes();
            break;
        }
        if (clock.elapsed() > timeoutMs)
            break;
    }
    session.resumeAnswers(wasSuspended);
    return piece;
}

bool LinkProcedure::awaitAcknowledgement()
{
    return awaitTurn() && session.waitForAcknowledgement();
}

void LinkProcedure::pause(int ms)
{
    session.waitWithEvents(ms);
}

void LinkProcedure::useLfSeparator()
{
    session.receiveQueue->setSeparator("\n", 1);
}
