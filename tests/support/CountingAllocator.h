#pragma once
// Counts the program's global allocations, from any thread, between start()
// and stop(). The replacement operators are defined in this header and may
// not be inline: include it in exactly one source file of a program.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace tess::test {

class AllocationCount {
public:
    static void start()
    {
        s_count = 0;
        s_armed = true;
    }
    // Disarms and gives the allocations made since start().
    static long stop()
    {
        s_armed = false;
        return s_count.load();
    }
    static void* allocate(std::size_t n)
    {
        if (s_armed.load(std::memory_order_relaxed))
            s_count.fetch_add(1, std::memory_order_relaxed);
        if (void* p = std::malloc(n == 0 ? 1 : n))
            return p;
        throw std::bad_alloc();
    }

private:
    inline static std::atomic<bool> s_armed{false};
    inline static std::atomic<long> s_count{0};
};

} // namespace tess::test

void* operator new(std::size_t n)
{
    return tess::test::AllocationCount::allocate(n);
}
void* operator new[](std::size_t n)
{
    return tess::test::AllocationCount::allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    try {
        return tess::test::AllocationCount::allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept
{
    return operator new(n, t);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
