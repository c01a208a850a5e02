/*
 * Moves a stereo gain pair toward its targets at a limited rate while applying it to audio.
 * process() works out the gain each channel reaches by the end of the block, ramps there in a
 * straight line, and keeps that gain as the next block's start.
 */
#include "synth/KvlibItpLvl.h"

#include "synth/KvlibBlockOps.h"

namespace tess::kvsyn {

namespace {

// New gain after one block: at most m toward the target, never past it.
float approach(float current, float target, float m)
{
    // Returning the target itself lets process() detect arrival with an exact compare.
    if (current < target)
        return current + m >= target ? target : current + m;
    return current - m <= target ? target : current - m;
}

} // namespace

KvlibItpLvl::KvlibItpLvl(float time, float scale) : m_time(time), m_scale(scale)
{
    computeStep();
}

void KvlibItpLvl::setSampleRate(float rate)
{
    if (rate < 0.0f)
        return;
    m_sampleRate = rate;
    computeStep();
}

void KvlibItpLvl::computeStep()
{
    const float denom = m_time * m_sampleRate;
    // Scale 1, 0.01 s and 44100 Hz give 1/441 per sample. A zero time or rate allows a full-scale
    // change in one sample.
    m_step = (m_time > 0.0f && denom > 0.0f) ? m_scale / denom : m_scale;
}

void KvlibItpLvl::process(const float* leftIn, const float* rightIn, float* leftOut, float* rightOut, int n)
{
    const float m = static_cast<float>(n) * m_step;
    float incLeft = 0.0f;
    float incRight = 0.0f;
    float newLeft = m_leftCurrent;
    float newRight = m_rightCurrent;
    if (n > 0) {
        if (m_leftCurrent != leftTarget) {
            newLeft = approach(m_leftCurrent, leftTarget, m);
            // A shorter final move is still spread over the whole block.
            incLeft = (newLeft - m_leftCurrent) / static_cast<float>(n);
        }
        if (m_rightCurrent != rightTarget) {
            newRight = approach(m_rightCurrent, rightTarget, m);
            incRight = (newRight - m_rightCurrent) / static_cast<float>(n);
        }
    }
    if (incLeft != 0.0f || incRight != 0.0f)
        rampPair(leftIn, m_leftCurrent, incLeft, rightIn, m_rightCurrent, incRight, leftOut, rightOut, n);
    else
        scalePair(leftIn, m_leftCurrent, rightIn, m_rightCurrent, leftOut, rightOut, n);
    // Storing the computed gain keeps the ramp's rounding from building up.
    m_leftCurrent = newLeft;
    m_rightCurrent = newRight;
}

} // namespace tess::kvsyn
