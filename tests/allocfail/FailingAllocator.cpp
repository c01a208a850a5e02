/*
 * Replaces the global allocation functions with malloc-based ones that can fail at a chosen index.
 * The operator new forms go through take, which asks shouldFail first; arming resets the counters
 * and disarming reads them back. The counters are shared by the whole process, so while armed,
 * allocations from any thread are counted. Direct malloc calls are not.
 */
#include "FailingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_armed{false};
std::atomic<long> g_count{0};
// Indexes start at 0, so a negative value matches no allocation.
std::atomic<long> g_failAt{-1};
std::atomic<bool> g_reached{false};

// True when this allocation is the one to fail.
bool shouldFail() noexcept
{
    if (!g_armed.load(std::memory_order_relaxed))
        return false;
    // fetch_add returns the value before the increment: armed with 2, the calls get 0, 1, 2 and
    // the third fails. Counting goes on after that, so later calls no longer match and succeed.
    const long index = g_count.fetch_add(1, std::memory_order_relaxed);
    if (index != g_failAt.load(std::memory_order_relaxed))
        return false;
    g_reached = true;
    return true;
}

void* take(std::size_t size, std::size_t align) noexcept
{
    if (shouldFail())
        return nullptr;
    // malloc(0) may return null, which callers would take for a failure; operator new must return
    // a real pointer even for size 0.
    if (size == 0)
        size = 1;
    // The forms without an alignment pass 0 and end up here.
    if (align <= alignof(std::max_align_t))
        return std::malloc(size);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 100 bytes
    // at alignment 64 become 163 / 64 * 64 = 128.
    return std::aligned_alloc(align, (size + align - 1) / align * align);
}

void* takeOrThrow(std::size_t size, std::size_t align)
{
    if (void* p = take(size, align))
        return p;
    // Throws at once without calling a new-handler, so a failed allocation is not retried.
    throw std::bad_alloc();
}

} // namespace

namespace tess::test {

void armAllocationFailure(long n)
{
    g_count = 0;
    g_failAt = n;
    g_reached = false;
    // Armed last, when the counters are already reset.
    g_armed = true;
}

long disarmAllocationFailure(bool* reached)
{
    g_armed = false;
    if (reached)
        *reached = g_reached;
    return g_count;
}

} // namespace tess::test

void* operator new(std::size_t size) { return takeOrThrow(size, 0); }
void* operator new[](std::size_t size) { return takeOrThrow(size, 0); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return take(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return take(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return takeOrThrow(size, std::size_t(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return takeOrThrow(size, std::size_t(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return take(size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return take(size, std::size_t(a));
}
// free releases blocks from both malloc and aligned_alloc, so every delete form can ignore size
// and alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

// The pool's blocks come from the heap here too (as in the sanitizer builds):
// otherwise an event taken from a free list never fails, and which ones do
// would depend on what the program did before.
#include "model/SmallBlockPool.h"

namespace tess {

// Going through the operators above makes pool blocks count and fail like other allocations:
// allocate throws, tryAllocate returns null.
void* SmallBlockPool::allocate(size_t size) { return ::operator new(size); }
void* SmallBlockPool::tryAllocate(size_t size) noexcept { return ::operator new(size, std::nothrow); }
void SmallBlockPool::release(void* block, size_t) noexcept { ::operator delete(block); }
// No blocks are held back here, so there is nothing to give up.
void SmallBlockPool::tidy() noexcept {}

} // namespace tess
