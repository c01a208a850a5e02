/*
 * Owns the buses, the renderer and the effect unit, and drives them for a render call. The control
 * ticks due in the call run first; then the voices, effects, master smoother and clamp work
 * through the shared buses block by block. Frames beyond the request wait in m_remainder and open
 * the next call. createBuffers() has to succeed before any audio is made.
 */
#include "synth/control/CCore.h"

#include <algorithm>
#include <new>

#include "synth/CSvtgIF.h"
#include "synth/KvlibBlockOps.h"
#include "synth/control/KvlibFtzDaz.h"
#include "synth/effects/CSuefIF.h"

namespace tess::kvsyn::pelmar {

CCore::CCore() = default;

// m_buses is declared after the renderer and effect unit, so default destruction would free it
// first. Resetting both here ends them while the buses they were created on still exist.
CCore::~CCore()
{
    m_effects.reset();
    m_renderer.reset();
}

bool CCore::createBuffers()
{
    m_buses.reset(new (std::nothrow) float[8 * kBlock]());
    m_remainder.reset(new (std::nothrow) float[2 * kBlock]());
    if (m_buses && m_remainder) {
        m_renderer.reset(createRenderer(m_buses.get()));
        if (m_renderer)
            m_effects.reset(createEffects(m_buses.get()));
    }
    if (!m_buses || !m_remainder || !m_renderer || !m_effects) {
        releaseBuffers();
        return false;
    }
    m_link.attach(m_renderer.get());
    m_outputGain = 1.0f;
    m_masterVolume = 1.0f;
    applyTargets();
    return true;
}

void CCore::releaseBuffers()
{
    // The link is detached first so that it does not keep a pointer to the deleted renderer.
    m_link.attach(nullptr);
    m_effects.reset();
    m_renderer.reset();
    m_remainder.reset();
    m_buses.reset();
}

std::uint32_t CCore::getInfo(int* a, int* b, int* c, int* d)
{
    if (!a || !b || !c || !d)
        return kKvsynRejected;
    *a = m_info[0];
    *b = m_info[1];
    *c = m_info[2];
    *d = m_info[3];
    return kKvsynOk;
}

std::uint32_t CCore::reset() { return setSampleRate(m_sampleRate); }

std::uint32_t CCore::setSampleRate(float rate)
{
    switch (static_cast<int>(rate)) {
    case 11025:
    case 22050:
    case 44100:
    case 48000:
    case 96000:
        if (m_renderer)
            m_renderer->setSampleRate(rate);
        if (m_effects)
            m_effects->setSampleRate(rate);
        m_master.setSampleRate(rate);
        // The renderer dropped every voice: what was queued for it is void.
        m_link.clear();
        break;
    default: break;
    }
    // Frames left over were rendered before the change, so they are dropped instead of opening the
    // next call.
    m_remainderPos = 0;
    m_remainderCount = 0;
    m_clock = 0.0f;
    m_sampleRate = rate;
    m_step = 1.0f / rate;
    for (std::uint8_t ch = 0; ch < 16; ++ch) {
        const std::uint8_t allSoundOff[3] = {static_cast<std::uint8_t>(0xB0 | ch), 0x78, 0x00};
        const std::uint8_t resetControllers[3] = {static_cast<std::uint8_t>(0xB0 | ch), 0x79, 0x00};
        (void)sendMidi(allSoundOff, 3);      // always 0
        (void)sendMidi(resetControllers, 3); // always 0
    }
    return kKvsynOk;
}

void CCore::renderVoices()
{
    // Commands go in before the voices render, so they act on this block; status is published
    // afterwards, so it reflects the block just made.
    m_link.applyPending();
    m_renderer->render();
    m_link.publishStatus();
}

void CCore::renderBlock(float* left, float* right)
{
    float* b = m_buses.get();
    fillBlock(0.0f, b, 8 * kBlock);
    renderVoices();
    m_effects->processBlock();
    m_master.process(b, b + kBlock, b, b + kBlock, kBlock);
    clampBlock(b, kClampLow, kClampHigh, left, kBlock);
    clampBlock(b + kBlock, kClampLow, kClampHigh, right, kBlock);
}

std::uint32_t CCore::render(float* const* out, int frames)
{
    KvlibFtzDaz guard(true);
    if (!out || !out[0] || !out[1] || frames <= 0 || !m_buses)
        return kKvsynOk;
    // One clock step per frame; at 44100 Hz a tick falls due about every 441 frames, so a
    // 1024-frame call runs two or three. Subtracting the period instead of zeroing the clock
    // carries the overshoot into the next tick.
    for (int i = 0; i < frames; ++i) {
        m_clock += m_step;
        if (m_clock >= kTickPeriod) {
            controlTick();
            m_clock -= kTickPeriod;
        }
    }
    float* left = out[0];
    float* right = out[1];
    int done = 0;
    if (m_remainderCount > 0) {
        const int n = std::min(frames, m_remainderCount);
        copyPair(m_remainder.get() + m_remainderPos, m_remainder.get() + kBlock + m_remainderPos, left, right, n);
        m_remainderPos += n;
        m_remainderCount -= n;
        done = n;
    }
    while (frames - done >= m_blockSize) {
        renderBlock(left + done, right + done);
        done += m_blockSize;
    }
    // A short tail still costs a whole block. With no remainder, a 100-frame call renders 64
    // directly, takes 36 from a second block and keeps 28 for later.
    if (done < frames) {
        const int n = frames - done;
        renderBlock(m_remainder.get(), m_remainder.get() + kBlock);
        copyPair(m_remainder.get(), m_remainder.get() + kBlock, left + done, right + done, n);
        m_remainderPos = n;
        m_remainderCount = kBlock - n;
    }
    return kKvsynOk;
}

void CCore::applyTargets()
{
    const float target = 1.0f * m_masterVolume * m_outputGain;
    m_master.leftTarget = target;
    m_master.rightTarget = target;
}

void CCore::setOutputGain(float gain)
{
    // Only negative gain is cut off. A gain above 1 is allowed, and the clamp in renderBlock
    // bounds the result.
    m_outputGain = std::max(gain, 0.0f);
    applyTargets();
}

void CCore::setMasterVolumeFactor(float volume)
{
    m_masterVolume = std::clamp(volume, 0.0f, 1.0f);
    applyTargets();
}

} // namespace tess::kvsyn::pelmar
