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

LinkProcedure::LinkProcedure(DeviceSession &s, QString name)
    : session(s), owner(std::move(name)), ticket(session.boardTurns.askProcedure())
{
}

LinkProcedure::~LinkProcedure()
{
    session.boardTurns.endProcedure(ticket);
    // What waited behind it goes now, not at the next tick.
    session.runTurns();
    session.paceTimers();
}

bool LinkProcedure::awaitTurn()
{
    if (holding)
        return true;
    QElapsedTimer clock;
    clock.start();
    // The session's own dispatch runs meanwhile, so the capture in flight
    // completes and the exchanges ahead of this one take their turns.
    while (!(holding = session.boardTurns.beginProcedure(ticket, session.nowMs()))) {
        if (session.connection() == ConnectionState::NotConnected || clock.elapsed() > turnWaitMs) {
            qCWarning(lcDevice).noquote() << owner << ": the board's link did not come free";
            return false;
        }
        session.runTurns();
        session.paceTimers();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

bool LinkProcedure::send(const QByteArray &command)
{
    return awaitTurn() && session.awaitSynchronised() && session.write(command);
}

std::optional<QByteArray> LinkProcedure::nextAnswer(int timeoutMs)
{
    if (!awaitTurn())
        return std::nullopt;
    // The dispatch rests meanwhile, so the answer cannot be taken by it.
    bool &suspended = session.state().answersSuspended;
    const bool wasSuspended = std::exchange(suspended, true);
    QElapsedTimer clock;
    clock.start();
    std::optional<QByteArray> piece;
    for (;;) {
        session.pump();
        if (const std::unique_ptr<AnswerRecord> record = session.queue().takeFirstRecord()) {
            piece = record->bytes();
            break;
        }
        if (clock.elapsed() > timeoutMs)
            break;
    }
    suspended = wasSuspended;
    return piece;
}

bool LinkProcedure::awaitAcknowledgement()
{
    return awaitTurn() && session.waitForAcknowledgement();
}

void LinkProcedure::pause(int ms)
{
    waitMs(float(ms));
}

void LinkProcedure::useLfSeparator()
{
    session.queue().setSeparator("\n", 1);
}
