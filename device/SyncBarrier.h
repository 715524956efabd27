#pragma once

#include <QtGlobal>

// After a request whose answer is sample bytes failed (time-out, wrong
// length, unplug), its answer, or the rest of it, may still come, late enough
// to be read as the answer to the next request: quiet time cannot tell. The
// board answers its commands in order, so the answer to a TEST sent after the
// failure proves that everything the board owed before it has come. Until
// then no request that expects answers of its own goes out.
//
// Every TEST the program sends is counted, as is every battery answer the
// link brings. At each raise the barrier notes how many TESTs were still
// unanswered then: it clears once that many answers and one more came, so an
// answer to a TEST sent before the failure never clears it, and one answered
// TEST after the last failure always does. A TEST left unanswered for
// answerWaitMs is sent again. Time is any monotonic count of milliseconds.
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

    // Lowers the barrier once the proving answer came; true when clear.
    bool clearIfProven(quint64 answersSoFar);
    // Raised, and no TEST has gone out since, or the last one has waited
    // answerWaitMs without its answer.
    bool queryDue(qint64 nowMs) const;
    // The last TEST sent since the barrier was raised has waited answerWaitMs
    // without its answer.
    bool lastQueryUnanswered(qint64 nowMs) const;
    bool isRaised() const { return raised; }

private:
    // TESTs sent and not answered so far.
    quint64 unanswered(quint64 answersSoFar) const;

    bool raised = false;
    bool queried = false; // a TEST went out since the barrier was raised
    qint64 lastQueryMs = 0;
    quint64 sent = 0;       // TESTs since the last reset
    quint64 answerBase = 0; // answers that belong to no counted TEST
    quint64 clearsAt = 0;   // while raised: the answer count that proves the link in step
};
