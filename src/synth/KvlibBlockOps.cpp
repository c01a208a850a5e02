/*
 * Applies gains, gain ramps, limits, fills and copies to float buffers. The scaling, ramping and
 * clamping loops take groups of four frames and finish the remainder one by one, so a count need
 * not be a multiple of four, and zero does nothing. No state is kept between calls.
 */
#include "synth/KvlibBlockOps.h"

#include <algorithm>
#include <cstring>

namespace tess::kvsyn {

namespace {

using f4 = float __attribute__((vector_size(16)));

// Unaligned four-float load and store: the callers' buffers are plain floats.
inline f4 load4(const float* p)
{
    // memcpy puts no alignment demand on p, which a cast to a vector pointer would.
    f4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store4(float* p, f4 v) { std::memcpy(p, &v, sizeof v); }

} // namespace

void scalePair(const float* in1, float gain1, const float* in2, float gain2,
               float* out1, float* out2, int count)
{
    int i = 0;
    // Both inputs are read before either output is written, so an output may
    // be either input.
    for (; i + 4 <= count; i += 4) {
        const f4 a = load4(in1 + i) * gain1;
        const f4 b = load4(in2 + i) * gain2;
        store4(out1 + i, a);
        store4(out2 + i, b);
    }
    for (; i < count; ++i) {
        const float a = in1[i] * gain1;
        const float b = in2[i] * gain2;
        out1[i] = a;
        out2[i] = b;
    }
}

void rampPair(const float* in1, float start1, float step1,
              const float* in2, float start2, float step2,
              float* out1, float* out2, int count)
{
    // Gains of the four frames of a group; carried to the next group by 4 x step.
    float g1[4] = {start1, start1 + step1, start1 + 2 * step1, start1 + 3 * step1};
    // Start 0 and step 0.25 give 0, 0.25, 0.5, 0.75, and the next group begins at 1.0.
    float g2[4] = {start2, start2 + step2, start2 + 2 * step2, start2 + 3 * step2};
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        for (int k = 0; k < 4; ++k) {
            // Each channel may run in place, but out1 is written before in2 is read, so out1 must
            // not be in2 as scalePair allows.
            out1[i + k] = in1[i + k] * g1[k];
            out2[i + k] = in2[i + k] * g2[k];
            g1[k] += 4 * step1;
            g2[k] += 4 * step2;
        }
    }
    // Slot 0 now holds the gain of frame i, so the tail continues the ramp without a jump.
    float r1 = g1[0];
    float r2 = g2[0];
    for (; i < count; ++i) {
        out1[i] = in1[i] * r1;
        out2[i] = in2[i] * r2;
        r1 += step1;
        r2 += step2;
    }
}

void clampBlock(const float* in, float low, float high, float* out, int n)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const f4 x = load4(in + i);
        // Selects per element. The upper limit is applied last, so high wins if low exceeds it; a
        // NaN passes through, as in the scalar tail.
        const f4 lo = x < low ? f4{low, low, low, low} : x;
        store4(out + i, lo > high ? f4{high, high, high, high} : lo);
    }
    for (; i < n; ++i)
        out[i] = std::min(std::max(in[i], low), high);
}

void fillBlock(float value, float* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = value;
}

void copyBlock(const float* in, float* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = in[i];
}

void copyPair(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n)
{
    for (int i = 0; i < n; ++i) {
        // Written before inRight[i] is read, so the two channels cannot be swapped in place.
        outLeft[i] = inLeft[i];
        outRight[i] = inRight[i];
    }
}

} // namespace tess::kvsyn
