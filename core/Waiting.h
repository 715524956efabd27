#pragma once

// Returns after at least ms milliseconds; events are processed meanwhile in
// an event loop of its own, which sleeps while nothing happens. Returns at
// once (without processing events) for ms <= 0.
void waitMs(float ms);

// The program is ending (SIGTERM): every wait for the board returns at once
// from here, holding nothing, so the event loop can end.
void endEveryWait();
bool everyWaitEnded();
