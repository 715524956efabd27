#include "Waiting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
bool waitsEnded = false;
} // namespace

void endEveryWait()
{
    waitsEnded = true;
}

bool everyWaitEnded()
{
    return waitsEnded;
}

void waitMs(float ms)
{
    if (!(ms > 0) || waitsEnded)
        return;
    // Bounded so that the conversions below cannot overflow (about 11 days).
    const qint64 durationNs = qint64(std::ceil(std::min(double(ms), 1e9) * 1e6));
    QElapsedTimer clock;
    clock.start();
    // The timer only wakes the loop at the end; events that come meanwhile
    // wake it too. Not a QEventLoop: once the application has been told to
    // quit, exec() returns at once and the wait would turn into a spin that
    // processes nothing.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (qint64 leftNs = durationNs; leftNs > 0 && !waitsEnded; leftNs = durationNs - clock.nsecsElapsed()) {
        // A precise timer may still fire a fraction of a millisecond early.
        if (!wake.isActive())
            wake.start(int(std::min<qint64>((leftNs + 999999) / 1000000, INT_MAX)));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}
