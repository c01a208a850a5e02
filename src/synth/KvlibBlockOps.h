#pragma once

namespace tess::kvsyn {

// Float block loops shared by the renderer, the level smoother and the effect
// blocks. All run four frames at a time with a scalar tail; in and out may be
// the same buffers.

void scalePair(const float* in1, float gain1, const float* in2, float gain2,
               float* out1, float* out2, int count);

void rampPair(const float* in1, float start1, float step1,
              const float* in2, float start2, float step2,
              float* out1, float* out2, int count);

void clampBlock(const float* in, float low, float high, float* out, int n);
void fillBlock(float value, float* out, int n);
void copyBlock(const float* in, float* out, int n);
void copyPair(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n);

} // namespace tess::kvsyn
