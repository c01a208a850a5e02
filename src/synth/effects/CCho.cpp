/*
 * Runs the chorus block's audio through a delay network held in the object. clearState picks the
 * routine from the algorithm, render follows it for each block of frames, and register writes pass
 * straight to the network.
 */
#include "synth/effects/CCho.h"

namespace tess::kvsyn::kveff::tavom1 {

CCho::CCho() { m_net.attach(reinterpret_cast<float*>(alignedStart(m_memory.data(), 16)), 0x7FFF); }

bool CCho::render(EffectPair in, EffectPair out, int frames)
{
    switch (m_routine) {
    case Routine::TwoTap:
        m_net.inputStage(in, out, frames);
        m_net.twoTap(out, frames);
        break;
    case Routine::FourTap:
        m_net.inputStage(in, out, frames);
        m_net.fourTap(out, frames);
        break;
    case Routine::Clear: fadePair(out, 0.0f, 0.0f, frames); break;
    }
    return m_net.stillSounding(in, out, frames, 0x7FFF);
}

void CCho::onSampleRate(float rate)
{
    m_net.setRate(rate);
    m_net.clear();
}

void CCho::clearState(int algorithm, int)
{
    // Algorithm 0 and out-of-range numbers fade the output to silence instead of running the
    // network.
    if (algorithm < 1 || algorithm > 17)
        m_routine = Routine::Clear;
    else
        m_routine = chorusIsCeleste(algorithm) ? Routine::FourTap : Routine::TwoTap;
    m_net.clear();
}

void CCho::setCoefficient(int reg, float value) { m_net.setCoefficient(reg, value); }

void CCho::setDelay(int reg, int samples) { m_net.setDelay(reg, samples); }

} // namespace tess::kvsyn::kveff::tavom1
