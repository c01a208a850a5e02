/*
 * Sample-block arithmetic for the effect networks: recursive filter sections, plus mixing,
 * scaling, fading and level checks on float buffers. The sections keep past inputs and outputs
 * between calls, so a stream must pass through one object in order; the other routines hold no
 * state. Loops read each source sample before writing the same index, which is what lets them work
 * in place.
 */
#include "synth/effects/EffectFilters.h"

#include <cmath>
#include <cstdint>

#include "synth/KvlibBlockOps.h"

namespace tess::kvsyn::kveff::tavom1 {

void CSysFilter1F::process(float* dst, const float* src, int frames)
{
    float px = x1;
    float py = y1;
    for (int i = 0; i < frames; ++i) {
        const float x = src[i];
        const float y = b0 * x + b1 * px + a1 * py;
        dst[i] = y;
        px = x;
        py = y;
    }
    x1 = px;
    y1 = py;
}

void CSysFilter2F::process(float* dst, const float* src, int frames)
{
    for (int i = 0; i < frames; ++i) {
        const float x = src[i];
        const float y = b0 * x + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2;
        dst[i] = y;
        // The older value moves first; with x1 assigned before x2 both would hold the current
        // input.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
    }
}

void mixScaled(const float* a, float gainA, const float* b, float gainB, float* dst, int frames)
{
    int i = 0;
    for (; i + 4 <= frames; i += 4)
        for (int k = 0; k < 4; ++k)
            dst[i + k] = a[i + k] * gainA + b[i + k] * gainB;
    for (; i < frames; ++i)
        dst[i] = a[i] * gainA + b[i] * gainB;
}

void scaleBuffer(const float* src, float gain, float* dst, int frames)
{
    // A zero gain clears dst without reading src, so NaN or infinity in the source cannot come
    // through.
    if (gain == 0.0f) {
        fillBlock(0.0f, dst, frames);
        return;
    }
    int i = 0;
    for (; i + 4 <= frames; i += 4)
        for (int k = 0; k < 4; ++k)
            dst[i + k] = src[i + k] * gain;
    for (; i < frames; ++i)
        dst[i] = src[i] * gain;
}

bool peakReaches(EffectPair pair, float threshold, int frames)
{
    float peakL = 0.0f;
    float peakR = 0.0f;
    for (int i = 0; i < frames; ++i) {
        // fmax passes over a NaN sample and keeps the peak so far, so NaN alone never counts as
        // signal.
        peakL = std::fmax(peakL, std::fabs(pair.left[i]));
        peakR = std::fmax(peakR, std::fabs(pair.right[i]));
    }
    return peakL >= threshold || peakR >= threshold;
}

void fadePair(EffectPair pair, float newGain, float oldGain, int frames)
{
    if (frames <= 0)
        return;
    if (newGain == oldGain) {
        if (newGain == 0.0f) {
            fillBlock(0.0f, pair.left, frames);
            fillBlock(0.0f, pair.right, frames);
        }
        return;
    }
    // Dividing by frames leaves the last sample one step short of newGain: 0 to 1 over 4 frames
    // gives the factors 0, 0.25, 0.5, 0.75.
    const float step = (newGain - oldGain) / static_cast<float>(frames);
    rampPair(pair.left, oldGain, step, pair.right, oldGain, step, pair.left, pair.right, frames);
}

void addPair(EffectPair src, EffectPair dst, int frames)
{
    int i = 0;
    for (; i + 4 <= frames; i += 4) {
        for (int k = 0; k < 4; ++k) {
            dst.left[i + k] += src.left[i + k];
            dst.right[i + k] += src.right[i + k];
        }
    }
    for (; i < frames; ++i) {
        dst.left[i] += src.left[i];
        dst.right[i] += src.right[i];
    }
}

void splitScaled(const float* src, float gainA, float gainB, float* dstA, float* dstB, int frames)
{
    int i = 0;
    for (; i + 4 <= frames; i += 4) {
        for (int k = 0; k < 4; ++k) {
            const float x = src[i + k];
            dstA[i + k] = x * gainA;
            dstB[i + k] = x * gainB;
        }
    }
    for (; i < frames; ++i) {
        const float x = src[i];
        dstA[i] = x * gainA;
        dstB[i] = x * gainB;
    }
}

unsigned char* alignedStart(unsigned char* bytes, std::size_t alignment)
{
    const auto address = reinterpret_cast<std::uintptr_t>(bytes);
    // The alignment must be a power of two. Address 0x1003 with 16 moves by 16 - 3 = 13 to 0x1010;
    // an aligned address moves by 16 & 15 = 0. The buffer needs alignment - 1 spare bytes.
    const std::uintptr_t mask = alignment - 1;
    return bytes + ((alignment - (address & mask)) & mask);
}

} // namespace tess::kvsyn::kveff::tavom1
