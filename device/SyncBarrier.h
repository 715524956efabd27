#pragma once

#include <QtGlobal>

// After a request whose answer is sample bytes failed (time-out, wrong
// length, unplug), its answer, or the rest of it, may still come, late enough
// to be read as the answer to the next request: quiet time cannot tell. The
// board answers its commands in order, so the answer to a TEST sent after the
// failure proves that everything the board owed before it has come. Until
// then no request that expects answers of its own goes out.
//
// Every TEST the program sends is counted (the battery poll's too), as is
// every battery answer the link brings: the barrier clears once more answers
// came than TESTs had gone out when it was raised, so an answer to a TEST sent
// before the failure never clears it. A TEST left unanswered for answerWaitMs
// is sent again. Time is any monotonic count of milliseconds.
class SyncBarrier
{
public:
    static constexpr qint64 answerWaitMs = 2000;

    // A request failed; answersSoFar: battery answers received until now.
    void raise(quint64 answersSoFar);
    // A TEST went out.
    void querySent(qint64 nowMs);
    // The link was reset: TESTs sent before can no longer be answered.
    void forgetUnanswered(quint64 answersSoFar);

    // False while raised; clears (and stays clear) once the proving answer came.
    bool isClear(quint64 answersSoFar);
    // Raised, and no TEST has gone out since, or the last one has waited
    // answerWaitMs without its answer.
    bool queryDue(qint64 nowMs) const;
    // The last TEST sent since the barrier was raised has waited answerWaitMs
    // without its answer.
    bool lastQueryUnanswered(qint64 nowMs) const;
    bool isRaised() const { return raised; }

private:
    bool raised = false;
    bool queried = false;  // a TEST went out since the barrier was raised
    qint64 lastQueryMs = 0;
    quint64 sent = 0;       // TESTs since the last reset
    quint64 answerBase = 0; // answers that belong to no counted TEST
    quint64 needed = 0;     // answers beyond answerBase that clear the barrier
};
