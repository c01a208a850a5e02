// The block pool behind events and list nodes: reuse, address order after a
// scattered free, and blocks freed on another thread.
#include "model/SmallBlockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer the address-order check in the tidy test is dropped; the remaining
// checks still run.
#define POOL_IS_PLAIN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// This query needs its own nested condition: a preprocessor without `__has_feature` could not
// parse the call, even behind a `defined` test on the same line.
#define POOL_IS_PLAIN_HEAP 1
#endif
#endif

namespace tess {
namespace {

TEST(SmallBlockPool, BlocksAreUsableAlignedAndDistinct)
{
    std::vector<void*> blocks;
    // The sizes lie on and just past 16 and 64, with 1 and 1000 as the extremes.
    for (size_t size : {1u, 16u, 17u, 40u, 64u, 65u, 1000u})
        for (int i = 0; i < 100; ++i) {
            void* p = SmallBlockPool::allocate(size);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
            std::memset(p, 0xAB, size);
            blocks.push_back(p);
            // The block is given back and a new one of the same size takes its place in the list,
            // so the 700 blocks compared below include reused memory and are held at the same
            // time.
            SmallBlockPool::release(p, size);
            blocks.back() = SmallBlockPool::allocate(size);
        }
    // Sorting a copy keeps `blocks` in allocation order. The release loop needs that order to pair
    // a block with its size: indexes 0 to 99 have size 1, 100 to 199 size 16, and so on.
    std::vector<void*> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    size_t i = 0;
    for (size_t size : {1u, 16u, 17u, 40u, 64u, 65u, 1000u})
        for (int k = 0; k < 100; ++k)
            SmallBlockPool::release(blocks[i++], size);
}

TEST(SmallBlockPool, TidyHandsOutScatteredBlocksInAddressOrder)
{
    constexpr size_t n = 20000;
    std::vector<void*> blocks(n);
    for (auto& b : blocks)
        b = SmallBlockPool::allocate(48);
    // Free in a scattered order: every 16th block first, and so on.
    for (size_t stride = 0; stride < 16; ++stride)
        for (size_t i = stride; i < n; i += 16)
            SmallBlockPool::release(blocks[i], 48);
    SmallBlockPool::tidy();
    std::vector<uintptr_t> again(n);
    for (auto& a : again)
        a = reinterpret_cast<uintptr_t>(SmallBlockPool::allocate(48));
#ifndef POOL_IS_PLAIN_HEAP
    // Counts neighbours that rise in address. Of 19999 pairs more than 18000 must do so, which
    // leaves room for some breaks in the run.
    size_t rising = 0;
    for (size_t i = 1; i < n; ++i)
        rising += again[i - 1] < again[i];
    EXPECT_GT(rising, n * 9 / 10);
#endif
    for (auto a : again)
        SmallBlockPool::release(reinterpret_cast<void*>(a), 48);
}

TEST(SmallBlockPool, BlocksMayBeFreedOnAnotherThread)
{
    std::vector<void*> blocks(5000);
    std::thread maker([&] {
        for (auto& b : blocks)
            b = SmallBlockPool::allocate(32);
    });
    // Joining before the next thread starts orders the accesses to `blocks`, so no lock is needed.
    // It also means the blocks are freed after the thread that allocated them has ended.
    maker.join();
    std::thread freer([&] {
        for (void* b : blocks)
            SmallBlockPool::release(b, 32);
        SmallBlockPool::tidy();
    });
    freer.join();
    // The main thread checks that the pool still serves this size after the foreign frees and the
    // tidy on a finished thread.
    void* p = SmallBlockPool::allocate(32);
    EXPECT_NE(p, nullptr);
    SmallBlockPool::release(p, 32);
}

} // namespace
} // namespace tess
