#pragma once

#include <cstddef>

namespace tess::kvsyn::kveff::tavom1 {

// A stereo pair of block buffers; the owner of the buffers keeps them alive.
struct EffectPair {
    float* left;
    float* right;
};

// First-order direct-form section. The owning block writes the coefficients
// from its registers; feedback is added: y = b0 x + b1 x1 + a1 y1.
class CSysFilter1F {
public:
    virtual ~CSysFilter1F() = default;
    void process(float* dst, const float* src, int frames);
    void clear() { x1 = y1 = 0.0f; }

    float x1 = 0.0f;
    float y1 = 0.0f;
    float b0 = 1.0f;
    float b1 = 0.0f;
    float a1 = 0.0f;
};

// Second-order section: y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2.
class CSysFilter2F {
public:
    virtual ~CSysFilter2F() = default;
    void process(float* dst, const float* src, int frames);
    void clear() { x1 = x2 = y1 = y2 = 0.0f; }

    float x1 = 0.0f;
    float x2 = 0.0f;
    float y1 = 0.0f;
    float y2 = 0.0f;
    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
};

// Block routines of the effect blocks; the destination may be a source.
void mixScaled(const float* a, float gainA, const float* b, float gainB, float* dst, int frames);
void scaleBuffer(const float* src, float gain, float* dst, int frames);
bool peakReaches(EffectPair pair, float threshold, int frames);
// Multiplies sample i of both channels by old + i (new - old) / frames.
void fadePair(EffectPair pair, float newGain, float oldGain, int frames);
void addPair(EffectPair src, EffectPair dst, int frames);
void splitScaled(const float* src, float gainA, float gainB, float* dstA, float* dstB, int frames);
unsigned char* alignedStart(unsigned char* bytes, std::size_t alignment);

// The level at which a block counts as carrying signal (2^-15).
inline constexpr float kSignalThreshold = 3.0517578e-05f;

} // namespace tess::kvsyn::kveff::tavom1
