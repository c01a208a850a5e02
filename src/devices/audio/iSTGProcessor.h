#pragma once
// The tone-generator processor. Messages from any sending thread are stamped
// with their arrival block (32 frames) and kept in a 64 KiB ring; the audio
// thread plays each into the tone generator at arrival + 512 blocks of audio
// and renders. MIDI timing so follows the audio clock, whatever the buffer
// size.
//
// Threads: writers (shortMessage, longMessage) serialise on m_writeMutex; the
// audio thread (render) never waits: it only try-locks m_engineMutex, which
// reset and setSampleRate hold while they run the tone generator, and plays
// silence for that one call when it is taken. The ring is single-consumer:
// writeIndex is published with release after the whole record is in place.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "devices/audio/ToneGeneratorIF.h"
#include "devices/audio/iSTGProcessorIF.h"

namespace tess {

class CounterClock;

class iSTGProcessor final : public iSTGProcessorIF {
public:
    static constexpr int64_t kBlockFrames = 32;
    static constexpr int64_t kSynthLatencyBlocks = 512;
    static constexpr uint64_t kRingSize = 65536;
    // Record: arrival block (4 bytes LE), length (2 bytes LE), the bytes.
    static constexpr uint64_t kRecordHeader = 6;
    // The tone generator drops anything longer, so nothing longer is carried.
    static constexpr uint32_t kMaxMessage = 4096;

    iSTGProcessor(ToneGeneratorMaker maker, std::shared_ptr<CounterClock> clock);
    ~iSTGProcessor() override;

    bool load(const uint8_t* data, size_t length) override;
    void reset() override;
    bool shortMessage(uint8_t status, uint8_t data1, uint8_t data2) override;
    bool longMessage(uint32_t length, const uint8_t* data) override;
    void render(float* left, float* right, int32_t frames) override;
    void setSampleRate(float rate) override;

    bool hasToneGenerator() const { return m_toneGenerator != nullptr; }
    uint64_t countsPerBlock() const { return m_countsPerBlock.load(std::memory_order_relaxed); }
    // Audio position in frames (negative during a stream's first 512 blocks).
    int64_t renderFrames() const { return m_renderFrames.load(std::memory_order_relaxed); }
    bool started() const { return m_started.load(std::memory_order_acquire); }
    // Streams reset because the audio stopped asking for about a second. The
    // audio thread does not print; a caller can read and log this.
    uint64_t syncErrors() const { return m_syncErrors.load(std::memory_order_relaxed); }
    // Messages refused because the ring had no room.
    uint64_t overruns() const { return m_overruns.load(std::memory_order_relaxed); }

private:
    bool append(const uint8_t* bytes, uint32_t length);
    // Starts or adjusts the stream; answers the arrival block. Under m_writeMutex.
    int64_t stamp(uint64_t count);
    void computeCountsPerBlock();
    void resetLocked();

    ToneGeneratorMaker m_maker;
    std::shared_ptr<CounterClock> m_clock;
    std::vector<uint8_t> m_waveData;                 // the tone generator points into it
    std::unique_ptr<ToneGeneratorIF> m_toneGenerator; // set by load, then fixed
    float m_rate = 44100.0f;                          // under both mutexes

    std::mutex m_writeMutex;  // writers, reset, rate change
    std::mutex m_engineMutex; // the tone generator: render (try-lock), reset, rate change

    std::array<uint8_t, kRingSize> m_ring{};
    std::atomic<uint64_t> m_writeIndex{0}; // bytes ever written; stored by writers only
    std::atomic<uint64_t> m_readIndex{0};  // bytes ever consumed; stored by render (or reset)
    std::atomic<uint64_t> m_discardUpTo{0};

    std::atomic<int64_t> m_renderFrames{0};
    std::atomic<uint64_t> m_baseCount{0};
    std::atomic<uint64_t> m_countsPerBlock{1};
    std::atomic<bool> m_started{false};
    // Set by the audio thread on a sync error; the next writer starts a new
    // stream and tells render which records belong to the old one.
    std::atomic<bool> m_resyncPending{false};
    std::atomic<uint64_t> m_syncErrors{0};
    std::atomic<uint64_t> m_overruns{0};

    std::array<uint8_t, kMaxMessage> m_scratch{}; // audio thread only
};

} // namespace tess
