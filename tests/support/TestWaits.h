#pragma once

// How long a test waits for something that ends the wait as soon as it holds
// (a signal, a condition, a peer's answer). Only a real hang costs the whole
// time, so the bounds are generous: a loaded or sanitized machine must never
// turn a correct run into a failure. Waits that watch for something NOT to
// happen stay short and are no use of these.
namespace TestWaits
{

// In-process timers, signals and local peers (pseudo-terminals, sockets).
inline constexpr int conditionMs = 10000;
// The whole window against the simulated board, or a child process.
inline constexpr int endToEndMs = 20000;

} // namespace TestWaits
