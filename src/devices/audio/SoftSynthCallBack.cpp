/*
 * Turns the processor's float output into the 16-bit blocks an audio device asks for. The buffers
 * are sized before rendering starts, so render allocates nothing. The processor is held weakly, so
 * the callback does not keep it alive.
 */
#include "devices/audio/SoftSynthCallBack.h"

#include "devices/audio/iSTGProcessorIF.h"

namespace tess {

namespace {
constexpr int32_t kPrepareLimit = 0x4FFF;
constexpr int32_t kRenderLimit = 0x5000;
} // namespace

SoftSynthCallBack::SoftSynthCallBack(const std::shared_ptr<iSTGProcessorIF>& processor)
    : m_processor(processor), m_capacity(processor ? processor->maxFrames() : 2048)
{
    m_left.assign(static_cast<size_t>(m_capacity), 0.0f);
    m_right.assign(static_cast<size_t>(m_capacity), 0.0f);
}

bool SoftSynthCallBack::prepare(int32_t frames)
{
    // Only growth is accepted: with a capacity of 2048, a request for 2048 answers false and 4096
    // succeeds.
    if (frames <= m_capacity || frames > kPrepareLimit)
        return false;
    m_left.assign(static_cast<size_t>(frames), 0.0f);
    m_right.assign(static_cast<size_t>(frames), 0.0f);
    m_capacity = frames;
    return true;
}

int32_t SoftSynthCallBack::render(int16_t* left16, int16_t* right16, int32_t frames)
{
    if (frames <= 0 || frames > m_capacity || frames >= kRenderLimit || !left16 || !right16)
        return 0;
    // Keeps the processor alive until this block is done.
    const auto processor = m_processor.lock();
    if (!processor)
        return 0;
    processor->render(m_left.data(), m_right.data(), frames);
    // The cast cuts toward zero: 0.5 becomes 16383 and -1 becomes -32767.
    for (int32_t i = 0; i < frames; ++i) {
        const auto k = static_cast<size_t>(i);
        // The tone generator's output lies in [-1, 0.9999695]: it fits.
        left16[i] = static_cast<int16_t>(m_left[k] * 32767.0f);
        right16[i] = static_cast<int16_t>(m_right[k] * 32767.0f);
    }
    return frames;
}

} // namespace tess
