#pragma once
// Shared set-up of the device tests: the factory runs on fresh in-process
// back-ends, a fake tone generator and a clock the test moves.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devices/DeviceClock.h"
#include "devices/DeviceFactory.h"
#include "devices/audio/SoftSynthHolder.h"
#include "devices/audio/ToneGeneratorIF.h"
#include "devices/backends/LoopbackMidi.h"
#include "devices/backends/NullAudio.h"
#include "devices/midi/MidiDevice.h"

namespace tess::test {

// A counter the test moves; 10 MHz like a typical performance counter.
class FakeCounterClock final : public CounterClock {
public:
    uint64_t count() const override { return m_count.load(); }
    uint64_t frequency() const override { return 10000000u; }
    void set(uint64_t c) { m_count.store(c); }
    void advance(uint64_t c) { m_count.fetch_add(c); }
    // 7256 counts per 32-frame block at 44100 Hz.
    void advanceBlocks(uint64_t blocks) { advance(blocks * 7256u); }

private:
    std::atomic<uint64_t> m_count{1000};
};

// Records what reaches it, with the frame position of the render stream.
// Sounds 0.5 on both channels while a note is held.
class FakeToneGenerator final : public ToneGeneratorIF {
public:
    struct Received {
        int64_t frame;
        std::vector<uint8_t> bytes;
    };
    struct Shared {
        std::mutex mutex;
        std::vector<Received> received;
        int64_t framesRendered = 0;
        int resets = 0;
        float rate = 0;
        int held = 0;
    };

    explicit FakeToneGenerator(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
    void reset() override
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        ++m_shared->resets;
        m_shared->held = 0;
    }
    void setSampleRate(float rate) override
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->rate = rate;
    }
    void sendMidi(const uint8_t* bytes, int32_t length) override
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->received.push_back({m_shared->framesRendered, std::vector<uint8_t>(bytes, bytes + length)});
        if (length >= 3 && (bytes[0] & 0xF0) == 0x90 && bytes[2] > 0)
            ++m_shared->held;
        if (length >= 3 && ((bytes[0] & 0xF0) == 0x80 || ((bytes[0] & 0xF0) == 0x90 && bytes[2] == 0)))
            m_shared->held = m_shared->held > 0 ? m_shared->held - 1 : 0;
    }
    void render(float* left, float* right, int32_t frames) override
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        for (int32_t i = 0; i < frames; ++i)
            left[i] = right[i] = m_shared->held ? 0.5f : 0.0f;
        m_shared->framesRendered += frames;
    }

private:
    std::shared_ptr<Shared> m_shared;
};

// Puts the factory on in-process back-ends and rebuilds the device holder.
class DeviceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        loopback = LoopbackMidi::create();
        nullAudio = NullAudio::create();
        clock = std::make_shared<FakeCounterClock>();
        tg = std::make_shared<FakeToneGenerator::Shared>();
        auto factory = DeviceFactory::instance();
        factory->setMidiBackends({loopback});
        factory->setAudioBackends({nullAudio});
        factory->setSynthClock(clock);
        auto shared = tg;
        factory->setToneGeneratorMaker([shared](std::vector<uint8_t>& image) -> std::unique_ptr<ToneGeneratorIF> {
            if (image.empty() || image[0] != 'W')
                return nullptr; // a "wave table" that cannot be used
            return std::make_unique<FakeToneGenerator>(shared);
        });
        SoftSynthHolder::get()->clear();
    }

    void TearDown() override
    {
        SoftSynthHolder::get()->clear();
        if (auto holder = MidiDevice::instance())
            discard(holder->closeAll(), "cleanup");
        auto factory = DeviceFactory::instance();
        factory->setMidiBackends({factory->loopbackMidi()});
        factory->setAudioBackends({factory->nullAudio()});
        factory->setToneGeneratorMaker(nullptr);
        factory->setSynthClock(nullptr);
    }

    // Creates (once per process) and re-initialises the holder over the
    // loopback ports added so far; answers init's code.
    Result initHolder()
    {
        discard(MidiDevice::createInstance(), "once"); // init below gives the code
        auto holder = MidiDevice::instance();
        discard(holder->closeAll(), "cleanup");
        return holder->init();
    }

    static std::vector<uint8_t> goodWaveTable() { return {'W', 1, 2, 3}; }

    std::shared_ptr<LoopbackMidi> loopback;
    std::shared_ptr<NullAudio> nullAudio;
    std::shared_ptr<FakeCounterClock> clock;
    std::shared_ptr<FakeToneGenerator::Shared> tg;
};

} // namespace tess::test
