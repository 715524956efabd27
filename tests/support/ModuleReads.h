#pragma once

#include "AppUnderTest.h"
#include "ReceiveQueue.h"

#include <QElapsedTimer>

// A module with memory is read at connection (descriptor, sources,
// references), and each read rebuilds the source panels and selector; a
// whole read asked for meanwhile is refused as busy, and captures wait for
// the reads. Waits until neither a transfer nor a capture has run for half a
// second; false when they still run after timeoutMs.
inline bool waitModuleReadsDone(const MainWindow &window, int timeoutMs = 15000)
{
    QElapsedTimer quiet;
    quiet.start();
    return AppUnderTest::waitFor(
        [&] {
            if (ReceiveQueue::rawTransferMode != 0 || window.capturesRemaining != 0 || window.captureInFlight)
                quiet.restart();
            return quiet.elapsed() > 500;
        },
        timeoutMs);
}
