#pragma once

class QObject;

// Blocks o's signals unless they already are; returns whether they were.
bool blockSignalsOnce(QObject *o);
// Pair of blockSignalsOnce: unblocks only when the signals were not blocked
// before, so an object blocked by someone else stays blocked.
void restoreSignals(QObject *o, bool wasBlocked);
