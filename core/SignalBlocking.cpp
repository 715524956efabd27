/*
 * Blocks and restores a QObject's signals as a pair, so nested blocking keeps the outer state.
 */
#include "SignalBlocking.h"

#include <QObject>

bool blockSignalsOnce(QObject *o)
{
    const bool wasBlocked = o->signalsBlocked();
    if (!wasBlocked)
        o->blockSignals(true);
    return wasBlocked;
}

void restoreSignals(QObject *o, bool wasBlocked)
{
    if (!wasBlocked)
        o->blockSignals(false);
}
