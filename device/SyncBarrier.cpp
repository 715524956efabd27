#include "SyncBarrier.h"

void SyncBarrier::raise(quint64 answersSoFar)
{
    // Answers beyond what was asked for (a board that answered twice) owe nothing.
    if (answersSoFar - answerBase > sent)
        answerBase = answersSoFar - sent;
    needed = qMax(needed, sent + 1);
    if (!raised)
        queried = false;
    raised = true;
}

void SyncBarrier::querySent(qint64 nowMs)
{
    ++sent;
    if (raised) {
        queried = true;
        lastQueryMs = nowMs;
    }
}

void SyncBarrier::forgetUnanswered(quint64 answersSoFar)
{
    answerBase = answersSoFar;
    sent = 0;
    if (raised) {
        needed = 1;
        queried = false;
    }
}

bool SyncBarrier::isClear(quint64 answersSoFar)
{
    if (raised && answersSoFar >= answerBase && answersSoFar - answerBase >= needed)
        raised = false;
    return !raised;
}

bool SyncBarrier::queryDue(qint64 nowMs) const
{
    return raised && (!queried || nowMs - lastQueryMs >= answerWaitMs);
}

bool SyncBarrier::lastQueryUnanswered(qint64 nowMs) const
{
    return raised && queried && nowMs - lastQueryMs >= answerWaitMs;
}
