/*
 * Moves a borrowed state integer and two borrowed timers through the preheat states, and reports
 * through signals (state, capture permission, source switching, popups) rather than acting itself.
 * sourceChanged sets the preheat interval and ties its timeout to finished, buttonPressed starts a
 * run, and stop or reset switch the source off and stop the inactivity timer.
 */
#include "PreheatCycle.h"

#include <QDebug>
#include <QTimer>

PreheatCycle::PreheatCycle(int &state, QTimer &preheatTimer, QTimer &inactivityTimer, QObject *parent)
    : QObject(parent), current(state), preheat(preheatTimer), inactivity(inactivityTimer)
{
}

PreheatCycle::~PreheatCycle() = default;

void PreheatCycle::setState(int state)
{
    current = state;
    emit stateChanged(state);
}

void PreheatCycle::allowCaptures(bool allowed)
{
    // Captures are handed back only when the cycle withheld them: before
    // the board's parameters arrive they must stay forbidden.
    if (allowed == !withheld)
        return;
    withheld = !allowed;
    emit capturesAllowed(allowed);
}

void PreheatCycle::sourceChanged(int source, int minPreheatMs, int inactivityMs)
{
    // A source without preheat goes through reset without keeping the state, so stateChanged fires
    // with 1 and then 0.
    if (minPreheatMs == 0) {
        reset(source, false);
        return;
    }
    if (source >= 0)
        emit sourceSwitchRequested(source, false);
    setState(Cold);
    allowCaptures(true);
    inactivity.stop();
    // Drops earlier connections first, so repeated source changes leave finished connected only
    // once.
    preheat.disconnect(this);
    preheat.setInterval(minPreheatMs);
    connect(&preheat, &QTimer::timeout, this, &PreheatCycle::finished);
    // A record without an inactivity time (-1) or with 0 sets no limit: a
    // zero interval would end every preheat at once.
    inactivityLimited = inactivityMs > 0;
    // The timer runs for twice the given time: 30000 ms gives a 60000 ms interval.
    if (inactivityLimited)
        inactivity.setInterval(2 * inactivityMs);
    reset(source, true);
}

void PreheatCycle::reset(int source, bool keepPending)
{
    if (source >= 0)
        emit sourceSwitchRequested(source, false);
    setState(Cold);
    allowCaptures(true);
    inactivity.stop();
    if (!keepPending)
        setState(NotRequired);
}

void PreheatCycle::buttonPressed(int source, bool darkValid)
{
    switch (current) {
    case NotRequired:
        emit popup(tr("Preheat cycle unnecessary"));
        break;
    case Cold:
        // Without a valid dark the press goes on only when a question is set and answers true;
        // with no question set it is refused.
        if (!darkValid && !(confirmWithoutDark && confirmWithoutDark()))
            return;
        if (source >= 0 && lightAllowed && !lightAllowed()) {
            qWarning() << "[PREHEAT] laser interlock locked: preheat of source" << source << "refused";
            return;
        }
        emit popup(tr("Starting preheat cycle. Please wait"));
        allowCaptures(false);
        preheat.stop();
        setState(Running);
        if (source >= 0)
            emit sourceSwitchRequested(source, true);
        preheat.start();
        if (inactivityLimited)
            inactivity.start();
        break;
    case Running:
        emit popup(tr("Preheat cycle in progress. Please wait"));
        break;
    case Done:
        emit popup(tr("Source disabled"));
        stop(source);
        break;
    default:
        break;
    }
}

void PreheatCycle::finished()
{
    // The preheat timer repeats, so later timeouts outside state 2 change no state; handing
    // captures back then does nothing, as none are withheld.
    if (current == Running)
        setState(Done);
    allowCaptures(true);
}

void PreheatCycle::stop(int source)
{
    if (source >= 0)
        emit sourceSwitchRequested(source, false);
    setState(Cold);
    allowCaptures(true);
    inactivity.stop();
}

void PreheatCycle::restartInactivity()
{
    // Only a running countdown restarts, so captures outside a preheat never start one.
    if (inactivity.isActive())
        inactivity.start();
}
