#include "synth/effects/CSuef.h"

#include <new>

#include "synth/KvlibBlockOps.h"

namespace tess::kvsyn::pelmar {

CSuefIF* createEffectUnit(float* buses)
{
    auto* unit = new (std::nothrow) suef::CSuef;
    if (unit && !unit->init(buses)) {
        delete unit;
        return nullptr;
    }
    return unit;
}

namespace suef {

bool CSuef::init(float* buses)
{
    if (!buses)
        return false;
    m_buses = buses;
    reset();
    setSampleRate(44100.0f);
    return true;
}

void CSuef::reset()
{
    m_insertionPan = 64;
    m_insertionLevel = 0;
    m_insertionSend[0] = m_insertionSend[1] = m_insertionSend[2] = 0;
}

void CSuef::setSampleRate(float rate)
{
    if (rate > 0.0f)
        m_sampleRate = rate;
}

void CSuef::setParameter(std::int32_t, std::uint8_t, std::uint8_t) {}

void CSuef::setInsertionPan(std::int32_t insertion, std::int32_t sub, std::int32_t pan)
{
    if (insertion == 0 && sub == 0)
        m_insertionPan = pan == 0 ? 1 : (pan > 127 ? 127 : pan);
}

void CSuef::setInsertionLevel(std::int32_t insertion, std::int32_t sub, std::int32_t attenuationIndex)
{
    if (insertion == 0 && sub == 0)
        m_insertionLevel = attenuationIndex;
}

void CSuef::setInsertionSend(std::int32_t insertion, std::int32_t sub, std::int32_t send, std::int32_t attenuationIndex)
{
    if (insertion == 0 && sub == 0 && (send == 1 || send == 2))
        m_insertionSend[send] = attenuationIndex;
}

void CSuef::setPartControllerSource(void* context, PartControllerCallback callback)
{
    m_controllerContext = context;
    m_controllerCallback = callback;
}

void CSuef::processBlock()
{
    constexpr int kFrames = 64;
    for (int pair = 0; pair < 4; ++pair) {
        float* l = m_buses + 128 * pair;
        scalePair(l, m_busGain, l + kFrames, m_busGain, l, l + kFrames, kFrames);
    }
    scalePair(m_buses, m_dryMakeUp, m_buses + kFrames, m_dryMakeUp, m_buses, m_buses + kFrames, kFrames);
}

} // namespace suef
} // namespace tess::kvsyn::pelmar
