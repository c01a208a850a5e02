/*
 * Carries MIDI messages from the sending threads to the audio thread. append stamps each message
 * with its arrival block and writes it to the ring; render takes out those that are due, feeds
 * them to the tone generator and fills the output. Arrival is measured on the counter clock and
 * playing on the count of frames rendered, which starts 512 blocks behind; that gap is the playing
 * delay. load must succeed before messages are accepted.
 */
#include "devices/audio/iSTGProcessor.h"

#include <algorithm>
#include <cstring>

#include "devices/DeviceClock.h"

namespace tess {

iSTGProcessor::iSTGProcessor(ToneGeneratorMaker maker, std::shared_ptr<CounterClock> clock)
    : m_maker(std::move(maker)), m_clock(clock ? std::move(clock) : steadyCounterClock())
{
    computeCountsPerBlock();
}

iSTGProcessor::~iSTGProcessor()
{
    m_toneGenerator.reset(); // before the image it points into
}

bool iSTGProcessor::load(const uint8_t* data, size_t length)
{
    // Loads only once: append reads m_toneGenerator without a lock, so it must not change after
    // senders start.
    if (m_toneGenerator || !data || length == 0 || !m_maker)
        return false;
    m_waveData.assign(data, data + length);
    m_toneGenerator = m_maker(m_waveData);
    if (!m_toneGenerator) {
        m_waveData.clear();
        m_waveData.shrink_to_fit();
        return false;
    }
    m_toneGenerator->setSampleRate(m_rate);
    return true;
}

void iSTGProcessor::computeCountsPerBlock()
{
    // Clock counts per 32-frame block: at 1000000 counts a second and 44100 Hz, 32000000 / 44100
    // is cut to 725. The result is kept at 1 or more because stamp and render divide by it.
    const float counts = static_cast<float>(m_clock->frequency() * static_cast<uint64_t>(kBlockFrames)) / m_rate;
    const auto perBlock = static_cast<uint64_t>(counts);
    m_countsPerBlock.store(perBlock ? perBlock : 1, std::memory_order_relaxed);
}

void iSTGProcessor::reset()
{
    // Write mutex first, then engine mutex, as in setSampleRate; the shared order prevents a
    // deadlock between them.
    std::lock_guard<std::mutex> writers(m_writeMutex);
    std::lock_guard<std::mutex> engine(m_engineMutex);
    resetLocked();
}

void iSTGProcessor::resetLocked()
{
    m_started.store(false, std::memory_order_release);
    if (m_toneGenerator) {
        // Silences each channel and returns it to bank 0, program 0. The bank goes first because
        // MIDI applies it only with the next program change.
        for (uint8_t ch = 0; ch < 16; ++ch) {
            const uint8_t allNotesOff[3] = {static_cast<uint8_t>(0xB0 | ch), 0x7B, 0x00};
            const uint8_t bankMsb[3] = {static_cast<uint8_t>(0xB0 | ch), 0x00, 0x00};
            const uint8_t bankLsb[3] = {static_cast<uint8_t>(0xB0 | ch), 0x20, 0x00};
            const uint8_t program[3] = {static_cast<uint8_t>(0xC0 | ch), 0x00, 0x00};
            m_toneGenerator->sendMidi(allNotesOff, 3);
            m_toneGenerator->sendMidi(bankMsb, 3);
            m_toneGenerator->sendMidi(bankLsb, 3);
            m_toneGenerator->sendMidi(program, 3);
        }
        m_toneGenerator->reset();
    }
    // With both mutexes held, no writer or render is using the ring, so both indices can return to
    // 0; messages still queued are dropped.
    m_readIndex.store(0, std::memory_order_relaxed);
    m_writeIndex.store(0, std::memory_order_release);
    m_discardUpTo.store(0, std::memory_order_relaxed);
    m_renderFrames.store(0, std::memory_order_relaxed);
    m_baseCount.store(0, std::memory_order_relaxed);
    m_resyncPending.store(false, std::memory_order_release);
    computeCountsPerBlock();
}

void iSTGProcessor::setSampleRate(float rate)
{
    std::lock_guard<std::mutex> writers(m_writeMutex);
    std::lock_guard<std::mutex> engine(m_engineMutex);
    if (rate == m_rate || rate <= 0.0f)
        return;
    m_rate = rate;
    if (m_toneGenerator)
        m_toneGenerator->setSampleRate(rate);
    computeCountsPerBlock();
}

bool iSTGProcessor::shortMessage(uint8_t status, uint8_t data1, uint8_t data2)
{
    const uint8_t bytes[3] = {status, data1, data2};
    return append(bytes, 3);
}

bool iSTGProcessor::longMessage(uint32_t length, const uint8_t* data)
{
    if (!data || length == 0 || length > kMaxMessage)
        return false;
    return append(data, length);
}

// Turns a clock count into a block number relative to the stream's base. The first message of a
// stream sets the base and gets block 0, and the position starts at -512 * 32 = -16384 frames, so
// 512 blocks are rendered before that message plays.
int64_t iSTGProcessor::stamp(uint64_t count)
{
    const uint64_t perBlock = m_countsPerBlock.load(std::memory_order_relaxed);
    if (m_resyncPending.load(std::memory_order_acquire)) {
        // Everything queued so far belongs to the stream that lost sync.
        m_discardUpTo.store(m_writeIndex.load(std::memory_order_relaxed), std::memory_order_release);
        m_started.store(false, std::memory_order_relaxed);
        // Cleared last, with release: a render that sees it false also sees the new discard limit.
        m_resyncPending.store(false, std::memory_order_release);
    }
    const bool running = m_started.load(std::memory_order_relaxed);
    if (!running)
        m_baseCount.store(count, std::memory_order_relaxed);
    const uint64_t base = m_baseCount.load(std::memory_order_relaxed);
    const auto d = static_cast<int64_t>((count >= base ? count - base : 0) / perBlock);
    if (!running) {
        m_renderFrames.store((d - kSynthLatencyBlocks) * kBlockFrames, std::memory_order_relaxed);
        m_started.store(true, std::memory_order_release);
        return d;
    }
    int64_t current = m_renderFrames.load(std::memory_order_relaxed);
    for (;;) {
        // lag is how far arrival leads rendering, 512 blocks at the start. From 1 to 256 the
        // position steps back one block per message to win back delay: with d = 1000 and a
        // position of 900 blocks, lag is 100 and the position becomes 899. At 0 or less it jumps
        // to d - 512; above 256 it stays.
        const int64_t lag = d - current / kBlockFrames;
        int64_t next;
        if (lag <= 0)
            next = (d - kSynthLatencyBlocks) * kBlockFrames; // audio caught up: back to the full delay
        else if (lag <= 256)
            next = current - kBlockFrames;
        else
            return d;
        // render advances the position at the same time: retry on a change.
        if (m_renderFrames.compare_exchange_weak(current, next, std::memory_order_relaxed))
            return d;
    }
}

bool iSTGProcessor::append(const uint8_t* bytes, uint32_t length)
{
    if (!m_toneGenerator)
        return false;
    std::lock_guard<std::mutex> lock(m_writeMutex);
    const uint64_t w = m_writeIndex.load(std::memory_order_relaxed);
    // Bytes of a dropped stream count as free even before render has moved past them.
    const uint64_t r = std::max(m_readIndex.load(std::memory_order_acquire),
                                std::min(m_discardUpTo.load(std::memory_order_relaxed), w));
    const uint64_t need = kRecordHeader + length;
    if (w - r + need > kRingSize) {
        m_overruns.fetch_add(1, std::memory_order_relaxed);
        return false; // never overwrite records the audio thread has not played
    }
    // Stamped only once there is room, so a refused message neither starts a stream nor shifts the
    // position.
    const auto block = static_cast<uint32_t>(stamp(m_clock->count()));
    uint8_t header[kRecordHeader] = {
        static_cast<uint8_t>(block), static_cast<uint8_t>(block >> 8), static_cast<uint8_t>(block >> 16),
        static_cast<uint8_t>(block >> 24), static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
    // pos counts on without wrapping and only the array index wraps, so a record may straddle the
    // ring's end.
    uint64_t pos = w;
    for (uint8_t b : header)
        m_ring[pos++ % kRingSize] = b;
    for (uint32_t i = 0; i < length; ++i)
        m_ring[pos++ % kRingSize] = bytes[i];
    m_writeIndex.store(pos, std::memory_order_release); // the record is whole before it is seen
    return true;
}

void iSTGProcessor::render(float* left, float* right, int32_t frames)
{
    if (frames <= 0 || !left || !right)
        return;
    const auto silence = [&] {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
    };
    std::unique_lock<std::mutex> engine(m_engineMutex, std::try_to_lock);
    if (!engine.owns_lock() || !m_toneGenerator) {
        silence(); // a reset or rate change is running the tone generator
        return;
    }
    if (m_resyncPending.load(std::memory_order_acquire) || !m_started.load(std::memory_order_acquire)) {
        silence(); // nothing has arrived since the last reset
        return;
    }
    const uint64_t w = m_writeIndex.load(std::memory_order_acquire);
    const uint64_t c = m_clock->count();
    uint64_t r = m_readIndex.load(std::memory_order_relaxed);
    const uint64_t discard = m_discardUpTo.load(std::memory_order_acquire);
    // Skips what the dropped stream left behind; those block numbers count from an older base.
    if (r < discard && discard <= w)
        r = discard;

    const uint64_t base = m_baseCount.load(std::memory_order_relaxed);
    const uint64_t perBlock = m_countsPerBlock.load(std::memory_order_relaxed);
    const auto rsbf = static_cast<int64_t>((c >= base ? c - base : 0) / perBlock);
    const int64_t sbf = m_renderFrames.load(std::memory_order_relaxed) / kBlockFrames;
    // Blocks by which the clock leads rendering. At 44100 Hz the limit is 44100 / 32 = 1378.1, so
    // a lead of 1379 drops the stream.
    const int64_t precnum = rsbf - sbf;
    if (static_cast<float>(precnum) > m_rate / static_cast<float>(kBlockFrames)) {
        // The audio side stopped for about a second: the stream cannot catch
        // up. Drop it; the next message starts a new one.
        m_syncErrors.fetch_add(1, std::memory_order_relaxed);
        m_toneGenerator->reset();
        m_readIndex.store(w, std::memory_order_release);
        m_resyncPending.store(true, std::memory_order_release);
        silence();
        return;
    }

    // Steps of at most 32 frames let messages take effect inside a device buffer: 2048 frames make
    // 64 steps, each preceded by the messages then due.
    int32_t done = 0;
    while (done < frames) {
        const int32_t n = std::min<int32_t>(static_cast<int32_t>(kBlockFrames), frames - done);
        // Atomic because stamp may move the position meanwhile. It marks the end of this step: a
        // message of block 0 waits at position 0 and plays at 32.
        const int64_t position = m_renderFrames.fetch_add(n, std::memory_order_relaxed) + n;
        while (w - r >= kRecordHeader) {
            uint8_t header[kRecordHeader];
            for (uint64_t i = 0; i < kRecordHeader; ++i)
                header[i] = m_ring[(r + i) % kRingSize];
            const uint32_t block = static_cast<uint32_t>(header[0]) | static_cast<uint32_t>(header[1]) << 8 |
                                   static_cast<uint32_t>(header[2]) << 16 | static_cast<uint32_t>(header[3]) << 24;
            const uint32_t length = static_cast<uint32_t>(header[4]) | static_cast<uint32_t>(header[5]) << 8;
            if (position / kBlockFrames - static_cast<int64_t>(block) <= 0)
                break; // not due yet
            if (w - r < kRecordHeader + length || length > kMaxMessage)
                break;
            // Copied out because the bytes may wrap in the ring, while sendMidi takes one
            // contiguous run.
            for (uint32_t i = 0; i < length; ++i)
                m_scratch[i] = m_ring[(r + kRecordHeader + i) % kRingSize];
            r += kRecordHeader + length;
            // Stored only after the copy, since a writer may then reuse the space.
            m_readIndex.store(r, std::memory_order_release);
            m_toneGenerator->sendMidi(m_scratch.data(), static_cast<int32_t>(length));
        }
        m_toneGenerator->render(left + done, right + done, n);
        done += n;
    }
    // Also publishes a skip over discarded records when no message was played.
    m_readIndex.store(r, std::memory_order_release);
}

} // namespace tess
