// The audition paths that run per message: the style player's channel-message
// hook (target under 2 us, no allocation: counted by the counting allocator),
// External-mode input from the driver's thread into the player, and the
// instrument identity check with an instrument that answers at once.
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/EngineHostHooks.h"
#include "app/MainWindow.h"
#include "app/MidiDeviceConnectionDialog.h"
#include "devices/DeviceFactory.h"
#include "devices/audio/SoftSynthHolder.h"
#include "devices/audio/ToneGeneratorIF.h"
#include "devices/backends/LoopbackMidi.h"
#include "devices/sequencer/MidiDeviceApi.h"
#include "devices/sequencer/MidiPortMapper.h"
#include "engine/VelbrookCore.h"
#include "support/CountingAllocator.h"
#include "support/SongComposer.h"

namespace {

// A tone generator that takes every message and sounds nothing.
class SilentToneGenerator final : public tess::ToneGeneratorIF {
public:
    // These do nothing, so the measured time is that of the message path and not of a synthesizer.
    void reset() override {}
    void setSampleRate(float) override {}
    void sendMidi(const uint8_t*, int32_t) override {}
    void render(float* left, float* right, int32_t frames) override
    {
        // Both buffers must be written, or the caller would play whatever they held before.
        for (int32_t i = 0; i < frames; ++i)
            left[i] = right[i] = 0.0f;
    }
};

// Looks a port up by name and returns its number as the port-changing calls take it. Each char is
// widened to one UTF-16 unit, which is right for ASCII names only.
int32_t deviceNamed(int32_t kind, const char* name)
{
    const std::u16string n(name, name + std::char_traits<char>::length(name));
    return tess::midiDeviceFindByName(kind, n.c_str());
}

// The window with the synthesizer's port as its output (its ring takes the
// messages without allocating) and a keyboard on the song port.
struct AuditionRig {
    std::shared_ptr<tess::LoopbackMidi> loopback = tess::LoopbackMidi::create();
    std::unique_ptr<tess::MainWindow> window;

    // The ports, the tone generator maker and the optional song are all set up before the window
    // is created; the device rescan comes last.
    explicit AuditionRig(bool withSong)
    {
        loopback->addInputPort("Keys In");
        loopback->addOutputPort("Tavo Out");
        loopback->addInputPort("Tavo In");
        auto factory = tess::DeviceFactory::instance();
        // Replaces the whole backend list, so the machine's real MIDI devices don't take part.
        factory->setMidiBackends({loopback});
        // Set before the wave table is loaded. The maker ignores the table's bytes, so a single
        // byte will do for it.
        factory->setToneGeneratorMaker(
            [](std::vector<uint8_t>&) { return std::make_unique<SilentToneGenerator>(); });
        (void)tess::SoftSynthHolder::get()->loadWaveTable(std::vector<uint8_t>{'W'});
        if (withSong) {
            tess::test::SongComposer song(480);
            song.tempo(120).timeSignature(4, 4).keySignature(0, false);
            song.section("Main A", {"C", "Am", "F", "G7"}, tess::test::Groove::Sparse);
            song.section("Main B", {"C", "Am", "Dm7", "G7"}, tess::test::Groove::Sparse);
            (void)tess::VelbrookCore::instance().loadSmfBytes(song.smf(), u"bench.mid");
            (void)tess::VelbrookCore::instance().analyze(0, true);
        }
        window = std::make_unique<tess::MainWindow>();
        (void)tess::rescanMidiDevices();
    }
    // The rig changes objects that outlive it, so it puts them back for the next benchmark. The
    // window goes first, while the core, the synthesizer and the factory it was built on are still
    // set up.
    ~AuditionRig()
    {
        window.reset();
        tess::VelbrookCore::instance().clear();
        tess::SoftSynthHolder::get()->clear();
        auto factory = tess::DeviceFactory::instance();
        factory->setToneGeneratorMaker(nullptr);
        factory->setMidiBackends({factory->loopbackMidi()});
    }
};

void BM_ChannelMessageHook(benchmark::State& state)
{
    AuditionRig rig(false);
    // Takes the last output port for the synthesizer's and then checks that it is, since any other
    // port would measure a different path.
    if (tess::changeMidiOutPort(tess::midiDeviceGetCount(tess::kMidiOut) - 1) != 0 || !tess::isMidiOutSoftSynth()) {
        state.SkipWithError("no synthesizer port");
        return;
    }
    long calls = 0;
    // Counting starts after the rig is built, so the window's and the song port's allocations stay
    // out of the figure.
    tess::test::AllocationCount::start();
    for (auto _ : state) {
        // calls grows by 2 per iteration, so the keys run 36, 38 up to 82 and start again: 24
        // different keys.
        const auto key = static_cast<uint8_t>(36 + calls % 48);
        tess::engineHostHooks::sendShortMessage(0x90, 10, key, 100);
        tess::engineHostHooks::sendShortMessage(0x80, 10, key, 0);
        calls += 2;
    }
    const long allocations = tess::test::AllocationCount::stop();
    // kIsRate divides the messages by the elapsed seconds and kInvert turns that over, giving
    // seconds per message: 2000 messages in 0.004 s give 0.000002, shown by the console as 2u.
    state.counters["ns_per_message"] =
        benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_message"] = static_cast<double>(allocations) / static_cast<double>(calls);
}
BENCHMARK(BM_ChannelMessageHook);

void BM_ExternalInputToEngine(benchmark::State& state)
{
    // Unlike the hook benchmark, this one plays against a loaded and analysed song.
    AuditionRig rig(true);
    // All five input slots are set to the one keyboard port.
    std::vector<int32_t> ports(5, deviceNamed(tess::kMidiIn, "Keys In"));
    (void)tess::changeMidiInPorts(5, ports.data());
    (void)tess::changeMidiOutPort(tess::midiDeviceGetCount(tess::kMidiOut) - 1);
    rig.window->cmbSeqMode->setCurrentIndex(2);
    // Choosing the entry need not succeed, so the mode is read back; otherwise the loop could time
    // messages that never reach the player.
    if (rig.window->seqMode() != 2) {
        state.SkipWithError("no External mode");
        return;
    }
    rig.loopback->inject("Keys In", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}); // the song's GM System On
    long notes = 0;
    for (auto _ : state) {
        // From the driver's callback to the player's return, on that thread.
        const auto key = static_cast<uint8_t>(48 + notes % 24);
        // Each key is released in the same iteration, so no notes pile up in the player. With
        // notes rising by 2, the keys are 48, 50 up to 70.
        rig.loopback->inject("Keys In", {0x90, key, 100});
        rig.loopback->inject("Keys In", {0x80, key, 0});
        notes += 2;
    }
    state.counters["ns_per_message"] =
        benchmark::Counter(static_cast<double>(notes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ExternalInputToEngine)->Unit(benchmark::kMicrosecond);

void BM_IdentityCheckInstantReply(benchmark::State& state)
{
    AuditionRig rig(false);
    // Ties the two ports together: the instrument listens on "Tavo Out" and answers on "Tavo In"
    // with this identity reply. Both ports must therefore be selected below, or the check would
    // get no answer.
    rig.loopback->attachInstrument("Tavo Out", "Tavo In",
                                   {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43, 0x00, 0x45, 0x03, 0x00, 0, 1, 0, 0, 0xF7});
    (void)tess::changeMidiOutPort(deviceNamed(tess::kMidiOut, "Tavo Out"));
    std::vector<int32_t> ports(5, deviceNamed(tess::kMidiIn, "Tavo In"));
    (void)tess::changeMidiInPorts(5, ports.data());
    for (auto _ : state) {
        const tess::IdentityReplyResult result = tess::waitForIdentityReply();
        // Stops at the first missing reply, since such a run would not measure a round trip.
        if (!result.found) {
            state.SkipWithError("no reply");
            return;
        }
    }
}
BENCHMARK(BM_IdentityCheckInstantReply)->Unit(benchmark::kMicrosecond);

} // namespace
