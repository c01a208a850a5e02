#pragma once
// This test program replaces the global operator new (and takes the event
// pool's blocks from it): once armed, the n-th
// allocation from then on fails (the throwing forms throw std::bad_alloc, the
// nothrow forms return null) and every other one succeeds.
#include <cstddef>

namespace tess::test {

// Counts allocations from now on and fails the one with index `n` (0-based);
// a negative `n` counts without failing.
void armAllocationFailure(long n);
// Stops counting; returns how many allocations were made since arming and
// whether the armed one was reached.
long disarmAllocationFailure(bool* reached = nullptr);

} // namespace tess::test
