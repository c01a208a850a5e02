#pragma once
// Sorting values that mostly come as a few ascending runs, as the events or
// note times of several time-ordered tracks put one after the other do.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace tess {

// Sorts ascending by merging the ascending runs pairwise; near linear when
// the runs are few. Not stable: for values that are equal only when they are
// the same (or where equal values cannot be told apart), the order is the
// one any sort gives.
template <class T>
void sortRuns(std::vector<T>& values)
{
    std::vector<std::size_t> runs{0};
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i] < values[i - 1])
            runs.push_back(i);
    runs.push_back(values.size());
    const auto at = [&values](std::size_t i) { return values.begin() + static_cast<std::ptrdiff_t>(i); };
    while (runs.size() > 2) {
        std::vector<std::size_t> merged{0};
        for (std::size_t r = 0; r + 1 < runs.size(); r += 2) {
            if (r + 2 < runs.size()) {
                std::inplace_merge(at(runs[r]), at(runs[r + 1]), at(runs[r + 2]));
                merged.push_back(runs[r + 2]);
            } else {
                merged.push_back(runs[r + 1]);
            }
        }
        runs = std::move(merged);
    }
}

} // namespace tess
