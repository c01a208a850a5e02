#pragma once

#include <cstdint>

#include "synth/SvtgVec.h"

namespace tess::kvsyn::pelmar::svtg {

struct BusRecord;
struct DcfLaneArea;
struct LevelVectors;

// Hot loops of the renderer, each with a plain x86-64 build and, where the CPU
// has them, an AVX2/FMA build picked once at load time.

// True when the AVX2/FMA builds are in use.
bool wideKernels();

// Picks the AVX2/FMA builds (when the CPU has them) or the plain ones; returns
// what is in use. For tests and benchmarks: call between blocks, never during one.
bool useWideKernels(bool on);

// Looping 16-bit fetch over at most one block (64) of frames that cannot reach
// the loop end: writes whole groups of frames (8 or 4) to out[0], out[4], ...
// and returns how many; pos (samples) and frac (1/32768 sample) advance by as
// many steps. Reads the words at pos + (frac + k step) / 32768 and the word
// after each, and may read ahead up to (not including) word `readable`.
int fetchLoop16(const std::uint8_t* data, std::int32_t& pos, std::int32_t& frac, std::int32_t step,
                std::int32_t readable, float* out, int frames);

// Runs the four-lane state-variable low-pass of each of the first `groups`
// groups (signal rows at kGroupFloats apart, 64 frames each) in place, several
// groups side by side; band and low receive the final state per group. With
// levels, rawPeaks[g] first gets each lane's max |input x level ramp|.
void filterGroups(float* signal, const DcfLaneArea* lanes, const LevelVectors* levels, f4* rawPeaks, f4* band,
                  f4* low, int groups);

// The meter alone, for a model without filters.
void meterGroups(const float* signal, const LevelVectors* levels, f4* rawPeaks, int groups);

// Adds one group's four lanes into each bus pair the group feeds, with each
// lane's gains ramping linearly across the block.
void mixGroup(const float* signal, const BusRecord* pairs, float* const (*buses)[2]);

} // namespace tess::kvsyn::pelmar::svtg
