/*
 * raise fixes clearsAt from the answers counted so far plus the TESTs still owed; querySent and
 * forgetUnanswered keep the counts in step with the link; clearIfProven compares the answer count
 * with clearsAt, and queryDue and lastQueryUnanswered time resends by answerWaitMs.
 */
#include "SyncBarrier.h"

quint64 SyncBarrier::unanswered(quint64 answersSoFar) const
{
    const quint64 answered = answersSoFar - answerBase;
    return sent > answered ? sent - answered : 0;
}

void SyncBarrier::raise(quint64 answersSoFar)
{
    // Answers beyond what was asked for (a board that answered twice) owe nothing.
    if (answersSoFar - answerBase > sent)
        answerBase = answersSoFar - sent;
    // E.g. answerBase 0, sent 3, answersSoFar 1: two TESTs are owed, so proof is 4, reached by
    // those two answers and one more; a raise while already raised keeps the later proof.
    const quint64 proof = answersSoFar + unanswered(answersSoFar) + 1;
    clearsAt = raised ? qMax(clearsAt, proof) : proof;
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
        clearsAt = answersSoFar + 1;
        queried = false;
    }
}

bool SyncBarrier::clearIfProven(quint64 answersSoFar)
{
    if (raised && answersSoFar >= clearsAt)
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
