#include "model/SmallBlockPool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define TESS_PLAIN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define TESS_PLAIN_HEAP 1
#endif
#endif

namespace tess {

#ifdef TESS_PLAIN_HEAP

void* SmallBlockPool::allocate(size_t size)
{
    return ::operator new(size);
}

void* SmallBlockPool::tryAllocate(size_t size) noexcept
{
    return ::operator new(size, std::nothrow);
}

void SmallBlockPool::release(void* block, size_t) noexcept
{
    ::operator delete(block);
}

void SmallBlockPool::tidy() noexcept
{
}

#else

namespace {

constexpr size_t kGrain = 16;
constexpr size_t kClasses = SmallBlockPool::kMaxBlock / kGrain;
constexpr size_t kChunkBytes = 64 * 1024; // chunks are aligned to their size
constexpr size_t kGranules = kChunkBytes / kGrain;
constexpr size_t kTidyThreshold = 4096;   // free blocks below this stay as they are

struct FreeBlock {
    FreeBlock* next;
};

// Each chunk serves one size class. Its header links it to the chunk taken
// before it (so all chunks stay reachable for the life of the process) and
// holds a scratch bitmap, one bit per 16-byte granule, for tidy().
struct ChunkHeader {
    ChunkHeader* previous;
    uint64_t marks[kGranules / 64];
};
constexpr size_t kPayloadOffset = (sizeof(ChunkHeader) + kGrain - 1) / kGrain * kGrain;

std::atomic<ChunkHeader*> g_chunks{nullptr};
std::mutex g_tidyLock; // the scratch bitmaps are shared by all threads

// Free blocks are kept as an array of pointers rather than a chain through
// the blocks: popping then needs no load from the (often cold) block itself.
// The chain is the fallback when the array cannot grow.
struct SizeClass {
    void** stack = nullptr;
    size_t count = 0;
    size_t capacity = 0;
    size_t pushedSinceTidy = 0;
    FreeBlock* chain = nullptr;
    unsigned char* bump = nullptr; // next untouched block of the current chunk
    unsigned char* bumpEnd = nullptr;

    void push(void* block) noexcept
    {
        if (count == capacity) {
            const size_t grown = capacity ? capacity * 2 : 1024;
            auto* bigger = static_cast<void**>(std::realloc(stack, grown * sizeof(void*)));
            if (!bigger) {
                auto* b = static_cast<FreeBlock*>(block);
                b->next = chain;
                chain = b;
                return;
            }
            stack = bigger;
            capacity = grown;
        }
        stack[count++] = block;
        ++pushedSinceTidy;
    }

    void* pop() noexcept
    {
        if (count)
            return stack[--count];
        if (FreeBlock* b = chain) {
            chain = b->next;
            return b;
        }
        return nullptr;
    }
};

// Per thread: touched by its own thread only. Deliberately without a
// destructor: events of static images are still freed after the thread's
// locals would have been destroyed at exit. A thread that ends leaves its free
// blocks (and their pointer array) unused; the program's threads live long.
thread_local SizeClass t_classes[kClasses];

ChunkHeader* chunkOf(const void* block)
{
    return reinterpret_cast<ChunkHeader*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kChunkBytes - 1));
}

void* refill(SizeClass& sc, size_t blockSize) noexcept
{
    auto* raw = static_cast<unsigned char*>(
        ::operator new(kChunkBytes, std::align_val_t(kChunkBytes), std::nothrow));
    if (!raw)
        return nullptr;
    auto* chunk = new (raw) ChunkHeader{};
    chunk->previous = g_chunks.load(std::memory_order_relaxed);
    while (!g_chunks.compare_exchange_weak(chunk->previous, chunk, std::memory_order_release,
                                           std::memory_order_relaxed)) {
    }
    sc.bump = raw + kPayloadOffset;
    sc.bumpEnd = raw + kPayloadOffset + (kChunkBytes - kPayloadOffset) / blockSize * blockSize;
    void* block = sc.bump;
    sc.bump += blockSize;
    return block;
}

// Rebuilds a free stack in address order, so that the next blocks handed out
// lie next to each other whatever order they were freed in.
void sortByAddress(SizeClass& sc, size_t blockSize)
{
    // Blocks freed from a well-placed image come back next to each other
    // already; re-sorting those only costs time.
    size_t neighbours = 0;
    for (size_t i = 1; i < sc.count; ++i) {
        const auto a = reinterpret_cast<uintptr_t>(sc.stack[i - 1]);
        const auto b = reinterpret_cast<uintptr_t>(sc.stack[i]);
        neighbours += (a > b ? a - b : b - a) == blockSize;
    }
    if (neighbours > sc.count - sc.count / 10) {
        sc.pushedSinceTidy = 0;
        return;
    }
    for (size_t i = 0; i < sc.count; ++i) {
        const auto* b = static_cast<unsigned char*>(sc.stack[i]);
        ChunkHeader* c = chunkOf(b);
        const size_t g = size_t(b - reinterpret_cast<unsigned char*>(c)) / kGrain;
        c->marks[g / 64] |= uint64_t(1) << (g % 64);
    }
    // Highest addresses at the bottom: pops come out in ascending order.
    size_t n = 0;
    for (ChunkHeader* c = g_chunks.load(std::memory_order_acquire); c && n < sc.count; c = c->previous) {
        auto* base = reinterpret_cast<unsigned char*>(c);
        for (size_t w = kGranules / 64; w-- > 0;) {
            uint64_t bits = c->marks[w];
            if (!bits)
                continue;
            c->marks[w] = 0;
            while (bits) {
                const int top = 63 - __builtin_clzll(bits);
                bits &= ~(uint64_t(1) << top);
                sc.stack[n++] = base + (w * 64 + size_t(top)) * kGrain;
            }
        }
    }
    sc.pushedSinceTidy = 0;
}

} // namespace

void* SmallBlockPool::tryAllocate(size_t size) noexcept
{
    if (size == 0 || size > kMaxBlock)
        return ::operator new(size == 0 ? 1 : size, std::nothrow);
    const size_t index = (size - 1) / kGrain;
    SizeClass& sc = t_classes[index];
    if (void* b = sc.pop())
        return b;
    const size_t blockSize = (index + 1) * kGrain;
    if (sc.bump != sc.bumpEnd) {
        void* block = sc.bump;
        sc.bump += blockSize;
        return block;
    }
    return refill(sc, blockSize);
}

void* SmallBlockPool::allocate(size_t size)
{
    if (void* p = tryAllocate(size))
        return p;
    throw std::bad_alloc();
}

void SmallBlockPool::release(void* block, size_t size) noexcept
{
    if (!block)
        return;
    if (size == 0 || size > kMaxBlock) {
        ::operator delete(block);
        return;
    }
    t_classes[(size - 1) / kGrain].push(block);
}

void SmallBlockPool::tidy() noexcept
{
    std::lock_guard<std::mutex> lock(g_tidyLock);
    for (size_t i = 0; i < kClasses; ++i) {
        SizeClass& sc = t_classes[i];
        if (sc.count >= kTidyThreshold && sc.pushedSinceTidy >= sc.count / 2)
            sortByAddress(sc, (i + 1) * kGrain);
    }
}

#endif

} // namespace tess
