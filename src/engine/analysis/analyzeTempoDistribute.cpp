/*
 * Reduces the tempo map to a lowest and highest tempo per bar, scores each bar's spread against
 * the others and reports the bars that stand out. A position in the ranges, spreads and scores is
 * a bar number throughout, so getBarTempoRanges must not leave out a bar in between.
 */
#include "engine/analysis/analyzeTempoDistribute.h"

#include "engine/parts/standardDeviation.h"

#include <algorithm>

namespace tess {

namespace {

// A tempo entry of 0 microseconds is broken input: read it as the slowest
// tempo the format can hold rather than divide by zero.
double bpmOf(uint32_t micros)
{
    // 500000 microseconds per beat give 120.
    return 60000000.0 / static_cast<double>(std::max<uint32_t>(micros, 1));
}

} // namespace

void analyzeTempoDistribute::getBarTempoRanges(const CInfoSmf& smfInfo,
                                               std::vector<std::pair<double, double>>& ranges)
{
    const auto& tempos = smfInfo.tempo;
    const auto& lines = smfInfo.BarLine;
    double current = 120.0;
    if (!tempos.empty() && tempos.front().time == 0)
        current = bpmOf(tempos.front().tempo);
    std::size_t next = 0;
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
        // Bars after the last tempo entry get no range and so don't enter the scores.
        if (next >= tempos.size())
            break;
        // The tempo carried in counts too: entering at 120 and dropping to 90 gives (90, 120), a
        // spread of 30, even when the change falls on the bar line.
        double lowest = current, highest = current;
        while (next < tempos.size() && static_cast<uint32_t>(tempos[next].time) < lines[k + 1]) {
            if (static_cast<uint32_t>(tempos[next].time) >= lines[k]) {
                current = bpmOf(tempos[next].tempo);
                lowest = std::min(lowest, current);
                highest = std::max(highest, current);
            }
            ++next;
        }
        ranges.emplace_back(lowest, highest);
    }
}

analyzeTempoDistribute::analyzeTempoDistribute(const CInfoSmf& smfInfo, std::vector<int32_t>& tempoBars)
{
    std::vector<std::pair<double, double>> ranges;
    getBarTempoRanges(smfInfo, ranges);
    std::vector<double> diffs, scores;
    diffs.reserve(ranges.size());
    for (const auto& r : ranges)
        diffs.push_back(r.second - r.first);
    tStdDevStats stats;
    standardDeviation().calc(diffs, scores, stats);
    for (std::size_t k = 0; k < scores.size(); ++k)
        if (scores[k] > 55.0)
            tempoBars.push_back(static_cast<int32_t>(k));
}

} // namespace tess
