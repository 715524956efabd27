#pragma once

// The C library keeps freed memory for the process's next allocations, in
// the pool of the thread that allocated it: the arrays of a cleared series
// would stay resident for good, and the next allocations on other threads
// would come beside them.
namespace FreedMemory
{

// Hands what is free in every pool back to the system. Locks each pool in
// turn for as long as the system takes to unmap (tens of ms after a large
// series): call it off the window's thread.
void giveBack();

} // namespace FreedMemory
