#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QTimer;

// The preheat cycle of a source that must warm up before it measures.
// States: 0 not required, 1 cold, 2 running, 3 done. Pressing the preheat
// button in state 1 lights the source and forbids captures until the preheat
// timer fires (state 3); when no capture has been requested for the
// inactivity interval, the source goes off again (state 1). The state and
// the two timers belong to the window, which shows them; the cycle borrows
// them. Source numbers are the selector's, 0-based, -1 for none.
class PreheatCycle : public QObject
{
    Q_OBJECT

public:
    enum State { NotRequired = 0, Cold = 1, Running = 2, Done = 3 };

    PreheatCycle(int &state, QTimer &preheatTimer, QTimer &inactivityTimer, QObject *parent = nullptr);
    ~PreheatCycle() override;

    // Asked in state 1 when there is no valid dark; true goes on.
    void setDarkQuestion(std::function<bool()> askProceed) { confirmWithoutDark = std::move(askProceed); }
    // The light guard, asked before the source goes on.
    void setLightGuard(std::function<bool()> allows) { lightAllowed = std::move(allows); }

    // A new source is selected: minPreheatMs 0 means it needs no preheat;
    // inactivityMs 0 or less means no inactivity limit.
    void sourceChanged(int source, int minPreheatMs, int inactivityMs);
    // Switches the source off and starts the bookkeeping again; keepPending
    // keeps the state at 1 (cold), otherwise 0.
    void reset(int source, bool keepPending);
    void buttonPressed(int source, bool darkValid);
    // The preheat timer fired.
    void finished();
    // Inactivity or abort: the source goes off, the state back to 1.
    void stop(int source);
    // A capture was requested: the inactivity countdown begins anew.
    void restartInactivity();

    int state() const { return current; }

Q_SIGNALS:
    void stateChanged(int state);
    // False when a preheat starts; true when the cycle gives them back.
    void capturesAllowed(bool allowed);
    void sourceSwitchRequested(int source, bool on);
    void popup(const QString &text);

private:
    void setState(int state);
    void allowCaptures(bool allowed);

    int &current;       // the window's
    QTimer &preheat;    // the window's; repeating
    QTimer &inactivity; // the window's; repeating
    bool inactivityLimited = false;
    bool withheld = false; // captures forbidden by the running preheat
    std::function<bool()> confirmWithoutDark;
    std::function<bool()> lightAllowed;
};
