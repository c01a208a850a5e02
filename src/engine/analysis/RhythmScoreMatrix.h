#pragma once
// The pooled standard scores of the drum distance between every two active
// bars, as the rhythm analysis reads them. Bars that play the same notes on
// the same steps have the same row, so the matrix is kept over the distinct
// bar patterns only: a song of many bars and few grooves needs a small table,
// and memory stays bounded for any song (beyond kMaxTable distinct patterns
// the distances are computed on demand instead of stored).
#include "engine/parts/standardDeviation.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tess {

class RhythmScoreMatrix {
public:
    // One bar's pattern: (note slot, step mask) of every note with a
    // non-empty mask, slots ascending.
    using Pattern = std::vector<std::pair<uint32_t, uint32_t>>;

    static constexpr std::size_t kMaxTable = 2896; // 64 MB of doubles

    // `bars` holds the pattern of each active bar, in bar order.
    void build(const std::vector<Pattern>& bars);

    std::size_t size() const { return ids.size(); }
    std::size_t distinct() const { return counts.size(); }
    uint32_t id(std::size_t pos) const { return ids[pos]; }
    std::size_t count(uint32_t p) const { return counts[p]; }
    // Pooled score of the distance between the bars at positions i and j.
    double operator()(std::size_t i, std::size_t j) const { return byId(ids[i], ids[j]); }
    double byId(uint32_t p, uint32_t q) const
    {
        return table.empty() ? standardDeviation::score(distance(p, q), stats) : table[p * counts.size() + q];
    }
    const tStdDevStats& statistics() const { return stats; }

private:
    double distance(uint32_t p, uint32_t q) const;

    std::vector<uint32_t> ids;     // per position
    std::vector<std::size_t> counts; // positions per distinct pattern
    std::vector<Pattern> patterns; // per distinct pattern
    std::vector<double> table;     // scores, distinct x distinct, when small enough
    tStdDevStats stats;
};

} // namespace tess
