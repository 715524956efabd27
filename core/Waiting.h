#pragma once

// Returns after at least ms milliseconds, spinning the event loop meanwhile;
// at once (without processing events) for ms <= 0.
void waitMs(float ms);
