// Sorting by merging ascending runs gives what a plain sort gives.
#include "model/SortRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tess {
namespace {

TEST(SortRuns, SameAsAPlainSort)
{
    const std::vector<std::vector<uint32_t>> cases = {
        {},
        {7},
        {1, 2, 2, 3},                      // one run, equal values
        {5, 4, 3, 2, 1},                   // every value a run of its own
        {1, 5, 9, 2, 6, 10, 3, 7, 11},     // three runs
        {10, 20, 0, 30, 5, 15, 25, 1, 2},  // an odd number of runs, one long
        {3, 3, 3, 1, 1, 2, 2, 2, 0, 9, 9}, // runs of equal values
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> expected = c;
        std::sort(expected.begin(), expected.end());
        std::vector<uint32_t> got = c;
        sortRuns(got);
        EXPECT_EQ(got, expected) << c.size();
    }
}

} // namespace
} // namespace tess
