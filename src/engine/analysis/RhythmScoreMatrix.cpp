/*
 * Reduces the bars to their distinct note patterns and scores how far each pattern lies from each
 * other one, relative to all bar pairs. build() must run before the lookups: it numbers the
 * patterns, gathers mean and deviation over the distances, and stores the scores if the table is
 * small enough. Otherwise the table stays empty, which tells byId() to work from the patterns and
 * the statistics.
 */
#include "engine/analysis/RhythmScoreMatrix.h"

#include <bit>
#include <cmath>
#include <map>

namespace tess {

double RhythmScoreMatrix::distance(uint32_t p, uint32_t q) const
{
    const Pattern& a = patterns[p];
    const Pattern& b = patterns[q];
    uint32_t same = 0, different = 0;
    std::size_t i = 0, j = 0;
    // Merges two slot lists, which must ascend; a note missing from one bar counts there as an
    // empty mask. Masks 1111 and 0011 share 2 steps and differ in 2, so the distance is 2 / 4 =
    // 0.5.
    while (i < a.size() || j < b.size()) {
        uint32_t ma = 0, mb = 0;
        if (j == b.size() || (i < a.size() && a[i].first < b[j].first)) {
            ma = a[i++].second;
        } else if (i == a.size() || b[j].first < a[i].first) {
            mb = b[j++].second;
        } else {
            ma = a[i++].second;
            mb = b[j++].second;
        }
        same += static_cast<uint32_t>(std::popcount(ma & mb));
        different += static_cast<uint32_t>(std::popcount(ma ^ mb));
    }
    if (same + different == 0)
        return 0.0;
    return static_cast<double>(different) / static_cast<double>(different + same);
}

void RhythmScoreMatrix::build(const std::vector<Pattern>& bars)
{
    ids.clear();
    counts.clear();
    patterns.clear();
    table.clear();
    std::map<Pattern, uint32_t> known;
    ids.reserve(bars.size());
    for (const Pattern& p : bars) {
        // Ids follow first appearance, so an id is also the index into patterns and counts.
        auto [it, fresh] = known.try_emplace(p, static_cast<uint32_t>(patterns.size()));
        if (fresh) {
            patterns.push_back(p);
            counts.push_back(0);
        }
        ++counts[it->second];
        ids.push_back(it->second);
    }

    // Pooled statistics over all n x n cells, each distinct pair weighted by
    // how many cells it stands for.
    const std::size_t u = patterns.size();
    const bool small = u <= kMaxTable;
    std::vector<double> dist;
    if (small)
        dist.resize(u * u);
    auto d = [&](std::size_t p, std::size_t q) {
        return small ? dist[p * u + q] : distance(static_cast<uint32_t>(p), static_cast<uint32_t>(q));
    };
    if (small)
        for (std::size_t p = 0; p < u; ++p)
            for (std::size_t q = 0; q < u; ++q)
                dist[p * u + q] = distance(static_cast<uint32_t>(p), static_cast<uint32_t>(q));
    // Computed in double because the square of the bar count may exceed an integer; the stored
    // count is capped for the same reason.
    const double cells = static_cast<double>(ids.size()) * static_cast<double>(ids.size());
    stats = tStdDevStats{};
    stats.count = static_cast<int>(std::min(cells, 2147483647.0));
    if (ids.empty())
        return;
    // Counts 3 and 1 at distance 0.5 give 2 * 3 * 1 * 0.5 = 3 over 16 cells, a mean of 0.1875, as
    // if all bar pairs had been visited.
    for (std::size_t p = 0; p < u; ++p)
        for (std::size_t q = 0; q < u; ++q)
            stats.sum += static_cast<double>(counts[p]) * static_cast<double>(counts[q]) * d(p, q);
    stats.mean = stats.sum / cells;
    double squares = 0.0;
    for (std::size_t p = 0; p < u; ++p)
        for (std::size_t q = 0; q < u; ++q) {
            const double dev = stats.mean - d(p, q);
            squares += static_cast<double>(counts[p]) * static_cast<double>(counts[q]) * dev * dev;
        }
    stats.sd = std::pow(squares / cells, 0.5);
    // Scores need the final mean and deviation, so they are filled in last.
    if (small) {
        table.resize(u * u);
        for (std::size_t k = 0; k < u * u; ++k)
            table[k] = standardDeviation::score(dist[k], stats);
    }
}

} // namespace tess
