/*
 * Turns beat chroma tables into bar energies and scaled bar distances, then looks along the
 * diagonals of a distance matrix for eight-bar stretches that resemble a later stretch.
 * findRepeatBars drives that search: groupRepeats collects neighbouring hits, pickRepresentative
 * takes one hit per group, and the bars of both its stretches become repeat-bar numbers.
 * regionsFromRuns then maps such numbers onto rhythm runs and weights the runs by energy. The
 * functions keep no state, so bar indices in matrices, energies and runs must all refer to the
 * same bar lines.
 */
#include "engine/analysis/ChromaSimilarity.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace tess {

using Velbrook::tBeatChroma;

std::vector<double> ChromaSimilarity::barEnergy(const tBeatChroma& t, const std::vector<uint32_t>& barLines,
                                                int32_t division)
{
    // beats() measures the first list alone, and the sum below indexes all twelve by it, so
    // unequal lengths give an empty result.
    for (const auto& list : t.pc)
        if (list.size() != t.beats())
            return {};
    const std::size_t B = t.beats();
    const auto div = static_cast<uint32_t>(std::max(division, 1));
    std::vector<double> out(barLines.size(), 0.0);
    for (std::size_t i = 0; i + 1 < barLines.size(); ++i) {
        if (barLines[i] % div != 0 || barLines[i + 1] % div != 0)
            return {};
        double sum = 0.0;
        for (std::size_t b = barLines[i] / div; b < barLines[i + 1] / div && b < B; ++b)
            for (const auto& list : t.pc)
                sum += list[b];
        out[i] = sum;
    }
    return out;
}

int64_t ChromaSimilarity::beatDistance(const tBeatChroma& t, std::size_t i, std::size_t j)
{
    const std::size_t B = t.beats();
    if (i >= B || j >= B)
        return -1;
    bool sounding = false;
    for (const auto& list : t.pc)
        if (list[i] > 0 || list[j] > 0) {
            sounding = true;
            break;
        }
    if (!sounding)
        return -1;
    // Trying all twelve rotations of beat j makes the distance blind to transposition: a lone
    // weight of 100 on C against a lone 100 on G gives 0 at k = 7.
    int64_t best = -1;
    for (std::size_t k = 0; k < 12; ++k) {
        int64_t sum = 0;
        for (std::size_t p = 0; p < 12; ++p)
            sum += std::llabs(static_cast<int64_t>(t.pc[p][i]) - t.pc[(p + k) % 12][j]);
        if (best < 0 || sum < best)
            best = sum;
    }
    return best;
}

tBarMatrix ChromaSimilarity::barDistanceMatrix(const tBeatChroma& t, const std::vector<uint32_t>& barLines,
                                               int32_t division)
{
    tBarMatrix out;
    const std::size_t lines = barLines.size();
    const std::size_t m = std::min(lines, kMaxBars);
    out.m = m;
    out.v.assign(m * m, 0.0);
    if (m == 0)
        return out;
    const auto div = static_cast<uint32_t>(std::max(division, 1));
    const std::size_t B = t.beats();

    // Beats in beat-major order, each twice over so that a rotation is a
    // plain offset, with a flag for beats where nothing sounds.
    std::vector<std::array<int64_t, 24>> beats(B);
    std::vector<uint8_t> silent(B, 1);
    for (std::size_t b = 0; b < B; ++b)
        for (std::size_t p = 0; p < 12; ++p) {
            beats[b][p] = beats[b][p + 12] = t.pc[p][b];
            if (t.pc[p][b] > 0)
                silent[b] = 0;
        }
    auto beatDist = [&](std::size_t i, std::size_t j) -> int64_t {
        if (i >= B || j >= B || (silent[i] && silent[j]))
            return -1;
        const auto& a = beats[i];
        const auto& c = beats[j];
        int64_t best = -1;
        for (std::size_t k = 0; k < 12; ++k) {
            int64_t sum = 0;
            for (std::size_t p = 0; p < 12; ++p) {
                const int64_t d = a[p] - c[p + k];
                sum += d < 0 ? -d : d;
            }
            if (best < 0 || sum < best)
                best = sum;
        }
        return best;
    };
    // Reads the line after k, so k must not be the last bar line; the loop below tests for that
    // first.
    auto onGrid = [&](std::size_t k) { return barLines[k] % div == 0 && barLines[k + 1] % div == 0; };

    std::vector<int64_t> cells(m * m, 0);
    for (std::size_t k = 0; k < m; ++k) {
        // A bar is not compared with itself: -1 ends up as 1.0, so the diagonal does not look like
        // a perfect repeat.
        cells[k * m + k] = -1;
        for (std::size_t l = k + 1; l < m; ++l) {
            int64_t value = 0;
            if (k == lines - 1 || l == lines - 1) {
                // Bars are compared beat by beat, so both must lie on the beat grid and have the
                // same number of beats; a 3-beat bar against a 4-beat bar gets -1.
                value = 0;
            } else if (onGrid(k) && onGrid(l) &&
                       barLines[k + 1] / div - barLines[k] / div == barLines[l + 1] / div - barLines[l] / div) {
                const std::size_t beatsInBar = barLines[k + 1] / div - barLines[k] / div;
                const std::size_t bk = barLines[k] / div, bl = barLines[l] / div;
                for (std::size_t q = 0; q < beatsInBar; ++q) {
                    const int64_t d = beatDist(bk + q, bl + q);
                    // One beat pair that is silent on both sides, or lies outside the table, makes
                    // the whole bar pair not comparable, whatever the beats before it added.
                    if (d < 0) {
                        value = -1;
                        break;
                    }
                    value += d;
                }
            } else {
                value = -1;
            }
            cells[k * m + l] = value;
            cells[l * m + k] = value;
        }
    }
    int64_t max = 0;
    for (int64_t c : cells)
        max = std::max(max, c);
    // Keeps the division below defined when no pair differs; comparable cells then all become 0.
    if (max == 0)
        max = 1;
    // Scales by the largest distance found: cells 0, 50, 200 and -1 become 0, 0.25, 1 and 1.
    for (std::size_t i = 0; i < cells.size(); ++i)
        out.v[i] = cells[i] < 0 ? 1.0 : static_cast<double>(cells[i]) / static_cast<double>(max);
    return out;
}

// Blends two matrices cell by cell, with the size taken from dA. A cell near 1 in one matrix
// counts as no comparison, and the other's value is then used unweighted. With weights 0.4 and
// 0.6, the pair 0.5 and 0.25 gives 0.35, while 0.5 and 1.0 gives 0.5. Cells dM lacks read as 1.0.
tBarMatrix ChromaSimilarity::combineDistances(const tBarMatrix& dA, const tBarMatrix& dM, double wA, double wM)
{
    tBarMatrix out;
    out.m = dA.m;
    out.v.resize(dA.v.size());
    for (std::size_t i = 0; i < dA.v.size(); ++i) {
        const double a = dA.v[i];
        const double x = i < dM.v.size() ? dM.v[i] : 1.0;
        if (a >= 0 && x > 0.9999999)
            out.v[i] = a;
        else if (x >= 0 && a > 0.9999999)
            out.v[i] = x;
        else
            out.v[i] = wA * a + wM * x;
    }
    return out;
}

namespace {

double windowMean(const std::vector<double>& E, std::size_t m, std::size_t from)
{
    // Clips the eight-bar window to the energies and the matrix; the mean divides by the bars
    // really left, and an empty window gives 0.
    const std::size_t to = std::min({from + 8, E.size(), m});
    if (from >= to)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += E[i];
    return sum / static_cast<double>(to - from);
}

} // namespace

std::vector<std::vector<tChromaSegment>> ChromaSimilarity::groupRepeats(const tBarMatrix& M,
                                                                        const std::vector<double>& E, double thr,
                                                                        double eThr)
{
    std::vector<std::vector<tChromaSegment>> groups;
    const std::size_t m = M.m;
    const std::size_t third = m / 3;
    // Segments in lag order, then start order: made as they are grouped. The
    // last bar line closes the song and is no bar (its distances are 0 by
    // rule): no segment reaches it.
    for (std::size_t L = 8; L + 1 < m; ++L) {
        for (std::size_t s = 0; s + 8 + L < m; ++s) {
            double vals[8], sum = 0.0;
            for (std::size_t i = 0; i < 8; ++i) {
                vals[i] = M.at(s + i, s + i + L);
                sum += vals[i];
            }
            const double mean = sum / 8.0;
            // Written as a negated test so that a mean that is not a number is skipped too.
            if (!(mean <= thr))
                continue;
            // One of the two stretches being loud enough is sufficient; the pair is dropped when
            // neither mean exceeds eThr.
            if (!(windowMean(E, m, s) > eThr || windowMean(E, m, s + L) > eThr))
                continue;
            // At the shortest lag, pairs that both start in the first third are ignored. With m =
            // 60 the third is 20: s = 5 is skipped, s = 12 is kept because its partner starts at
            // 20.
            if (L == 8 && s < third && s + L < third)
                continue;
            double var = 0.0;
            for (double v : vals)
                var += (v - mean) * (v - mean);
            const tChromaSegment seg{static_cast<int32_t>(s), static_cast<int32_t>(L), mean, var / 8.0};
            if (!groups.empty()) {
                const tChromaSegment& last = groups.back().back();
                // Looking at the latest segment alone is enough because segments arrive by lag,
                // then start. Starts 10, 14 and 18 chain into one group, while a gap of 5 opens a
                // new one.
                if (last.lag == seg.lag && seg.start - last.start <= 4) {
                    groups.back().push_back(seg);
                    continue;
                }
            }
            groups.push_back({seg});
        }
    }
    return groups;
}

// The group must not be empty, and the returned reference points into it. The first segment wins
// unless an inner one lies strictly below both neighbours and the best so far; the last segment is
// not a candidate. Means 0.20, 0.10, 0.15, 0.05 yield the one with 0.10.
const tChromaSegment& ChromaSimilarity::pickRepresentative(const std::vector<tChromaSegment>& group)
{
    const tChromaSegment* best = &group.front();
    for (std::size_t i = 1; i + 1 < group.size(); ++i)
        if (group[i].mean < group[i - 1].mean && group[i].mean < group[i + 1].mean && group[i].mean < best->mean)
            best = &group[i];
    return *best;
}

std::vector<int32_t> ChromaSimilarity::findRepeatBars(const tBarMatrix& M, const std::vector<double>& E, double thr,
                                                      double eThr)
{
    auto groups = groupRepeats(M, E, thr, eThr);
    // Too few groups trigger one looser search, whose result replaces the first instead of adding
    // to it.
    if (groups.size() < 4)
        groups = groupRepeats(M, E, thr + 0.05, eThr);
    const auto m = static_cast<int32_t>(M.m);
    std::vector<uint8_t> marked(M.m, 0);
    for (const auto& g : groups) {
        const tChromaSegment& rep = pickRepresentative(g);
        // Marks the first six bars of each eight-bar stretch. Start 4 with lag 16 gives numbers 5
        // to 10 and 21 to 26, which are bar indices 4 to 9 and 20 to 25.
        for (int32_t base : {rep.start, rep.start + rep.lag})
            for (int32_t n = base + 1; n <= base + 6; ++n)
                if (n < m)
                    marked[static_cast<std::size_t>(n)] = 1;
    }
    std::vector<int32_t> out;
    // Number n is checked against the energy of bar n - 1; quiet bars and bars without an energy
    // entry drop out.
    for (int32_t n = 1; n < m; ++n)
        if (marked[static_cast<std::size_t>(n)] && static_cast<std::size_t>(n - 1) < E.size() &&
            E[static_cast<std::size_t>(n - 1)] >= 0.3)
            out.push_back(n);
    return out;
}

void ChromaSimilarity::regionsFromRuns(const std::vector<int32_t>& repeatBars,
                                       const std::vector<tRhythmRun>& rhythmRuns, const std::vector<double>& E,
                                       std::vector<tRhythmRun>& regions)
{
    int32_t maxGroup = 0;
    for (const tRhythmRun& r : rhythmRuns)
        maxGroup = std::max(maxGroup, r.group);
    // A repeat-bar number n stands for bar index n - 1: the run must hold
    // that bar.
    for (int32_t n : repeatBars) {
        const int32_t bar = n - 1;
        for (const tRhythmRun& r : rhythmRuns) {
            // Runs of low groups are left out once the highest group exceeds 3: with a maximum of
            // 10 the limit is 10 / 3 = 3, so groups below 3 are ignored.
            if (!(maxGroup <= 3 || r.group >= maxGroup / 3) || r.start > bar || bar > r.end)
                continue;
            // Several repeat bars may fall into one run, which must enter once. Regions the caller
            // passed in count as known as well, and they are reweighted and filtered below like
            // the new ones.
            const bool known = std::any_of(regions.begin(), regions.end(), [&](const tRhythmRun& x) {
                return x.start == r.start && x.end == r.end;
            });
            if (!known)
                regions.push_back(r);
        }
    }
    // The weight (in the kind field) is ten times the bars' mean energy.
    for (tRhythmRun& r : regions) {
        double sum = 0.0;
        int32_t bars = 0;
        for (int32_t b = std::max(r.start, 0); b <= r.end && static_cast<std::size_t>(b) < E.size(); ++b) {
            sum += E[static_cast<std::size_t>(b)];
            ++bars;
        }
        // Energies 0.4 and 0.5 give 10 * 0.9 / 2 = 4.5, cut to 4. A run without bars in E gets 0
        // and is removed below.
        r.kind = bars == 0 || r.end < r.start ? 0 : static_cast<int32_t>(10.0 * sum / bars);
    }
    regions.erase(std::remove_if(regions.begin(), regions.end(),
                                 [](const tRhythmRun& r) { return static_cast<uint32_t>(r.kind) <= 3u; }),
                  regions.end());
}

} // namespace tess
