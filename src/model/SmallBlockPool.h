#pragma once
// Fixed-size blocks for events and event-list nodes. A song of a few hundred
// thousand events otherwise spends most of its reading time in malloc and in
// cache misses over scattered blocks. Blocks come from 64 KiB chunks that are
// never returned (a loaded song's blocks are reused by the next one); each
// thread keeps its own free lists, so no lock is taken per block, and a block
// may be freed by another thread than the one that took it. Sanitizer builds
// use the plain heap so that use-after-free is still caught.
#include <cstddef>
#include <new>
#include <type_traits>

namespace tess {

class SmallBlockPool {
public:
    // Blocks of up to kMaxBlock bytes are pooled; larger requests go to the heap.
    static constexpr size_t kMaxBlock = 64;

    // Throws std::bad_alloc like operator new.
    static void* allocate(size_t size);
    // Null on exhaustion.
    static void* tryAllocate(size_t size) noexcept;
    // `size` must be the size the block was allocated with.
    static void release(void* block, size_t size) noexcept;
    // Puts this thread's free blocks back in address order when many were
    // freed since the last call, so that what is built next lies together.
    // Linear in the number of free blocks; callers use it before bulk work.
    static void tidy() noexcept;
};

// A stateless allocator over the pool, for node-based containers.
template <class T>
struct PoolAllocator {
    using value_type = T;
    using is_always_equal = std::true_type;

    PoolAllocator() noexcept = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t n) { return static_cast<T*>(SmallBlockPool::allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { SmallBlockPool::release(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace tess
