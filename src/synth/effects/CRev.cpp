/*
 * Runs the reverb network over memory inside the object, or fades the output to silence for
 * algorithms outside 1..18.
 */
#include "synth/effects/CRev.h"

namespace tess::kvsyn::kveff::tavom1 {

CRev::CRev() { m_net.attach(reinterpret_cast<float*>(alignedStart(m_memory.data(), 16))); }

bool CRev::render(EffectPair in, EffectPair out, int frames)
{
    if (m_runNetwork) {
        m_net.inputStage(in, out, frames);
        m_net.network(out, frames);
    } else {
        fadePair(out, 0.0f, 0.0f, frames);
    }
    return m_net.stillSounding(in, out, frames);
}

void CRev::onSampleRate(float rate)
{
    // Rates up to 44100 keep a factor of 1; 88200 gives 2. setDelay applies it per call, so delays
    // need setting again after a rate change.
    m_rateFactor = rate > 44100.0f ? rate / 44100.0f : 1.0f;
    m_net.clear();
}

void CRev::clearState(int algorithm, int)
{
    m_runNetwork = algorithm >= 1 && algorithm <= 18;
    m_net.clear();
}

void CRev::setCoefficient(int reg, float value) { m_net.setCoefficient(reg, value); }

void CRev::setDelay(int reg, int samples) { m_net.setDelay(reg, samples, m_rateFactor); }

} // namespace tess::kvsyn::kveff::tavom1
