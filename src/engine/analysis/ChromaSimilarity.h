#pragma once
// The steps of the chroma similarity: bar energies, bar-by-bar distances of
// the beat chroma tables, and the diagonal stretches of eight similar bars
// that mark repeated passages.
#include "engine/analysis/ChromaVectorExtractor.h"
#include "engine/analysis/tRhythmRun.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tess {

// A square matrix of doubles, row-major.
struct tBarMatrix {
    std::size_t m = 0;
    std::vector<double> v;
    double at(std::size_t k, std::size_t l) const { return v[k * m + l]; }
};

// Eight bar pairs (s + i, s + i + lag) along one diagonal.
struct tChromaSegment {
    int32_t start = 0;
    int32_t lag = 0;
    double mean = 0.0;
    double variance = 0.0;
};

class ChromaSimilarity {
public:
    // Bars of the distance matrix: every bar pair costs a rotation test per
    // beat, so songs longer than this (over half an hour of 4/4 at 120 beats
    // per minute) are compared over their first kMaxBars bars only.
    static constexpr std::size_t kMaxBars = 1024;

    // One entry per bar line; empty when a bar line is off the beat grid.
    static std::vector<double> barEnergy(const Velbrook::tBeatChroma& t, const std::vector<uint32_t>& barLines,
                                         int32_t division);
    // Smallest rotation distance of two beats; -1 when both are silent or a
    // beat lies outside the table.
    static int64_t beatDistance(const Velbrook::tBeatChroma& t, std::size_t i, std::size_t j);
    // Bar distances 0..1 (1 not comparable) over the first min(bars, kMaxBars)
    // bar lines. Only the beat pairs a bar pair compares are computed.
    static tBarMatrix barDistanceMatrix(const Velbrook::tBeatChroma& t, const std::vector<uint32_t>& barLines,
                                        int32_t division);
    static tBarMatrix combineDistances(const tBarMatrix& dA, const tBarMatrix& dM, double wA, double wM);
    // Repeat-bar numbers (number n stands for bar index n - 1), ascending.
    static std::vector<int32_t> findRepeatBars(const tBarMatrix& M, const std::vector<double>& E, double thr,
                                               double eThr);
    static std::vector<std::vector<tChromaSegment>> groupRepeats(const tBarMatrix& M, const std::vector<double>& E,
                                                                 double thr, double eThr);
    static const tChromaSegment& pickRepresentative(const std::vector<tChromaSegment>& group);
    // Copies of the runs that hold a repeat bar, weighted by their energy
    // (weight in the kind field); weights of 3 or less are dropped.
    static void regionsFromRuns(const std::vector<int32_t>& repeatBars, const std::vector<tRhythmRun>& rhythmRuns,
                                const std::vector<double>& E, std::vector<tRhythmRun>& regions);
};

} // namespace tess
