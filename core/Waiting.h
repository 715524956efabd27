#pragma once

// Returns after at least ms milliseconds; events are processed meanwhile in
// an event loop of its own, which sleeps while nothing happens. Returns at
// once (without processing events) for ms <= 0.
void waitMs(float ms);
