// The RtMidi and RtAudio back-ends without hardware: a JACK server with the
// dummy driver, started and stopped by this test, gives real MIDI and audio
// ports. Skipped when jackd is not installed.
#include "DeviceTestSupport.h"

#include <RtAudio.h>
#include <RtMidi.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "devices/audio/CmidiOutDevice_SoftSynth.h"
#include "devices/backends/RtAudioBackend.h"
#include "devices/backends/RtMidiBackend.h"
#include "devices/midi/MidiInCallbacks.h"
#include "devices/sequencer/MidiDeviceApi.h"


namespace tess::test {
namespace {

using namespace std::chrono_literals;

// Runs the RtMidi and RtAudio back-ends against a private JACK server. The fixture starts jackd as
// a child process, polls until a client can see an audio device, and stops the server after the
// devices are closed. In the MIDI test a forwarder with virtual ports sends our output back to our
// input, where the callbacks collect it in g_in; the audio test lets the synthesizer render for a
// second. The remaining tests need no server: they try the default back-ends on the current
// machine and the cleaning of port names.
std::string findJackd()
{
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const std::string path = std::string(dir) + "/jackd";
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

// Readiness is tested by connecting as a client. A server that does not answer yet shows up either
// as an empty device list or as an exception, and both mean "not yet" to the polling caller.
bool jackAudioUp()
{
    try {
        RtAudio probe(RtAudio::UNIX_JACK);
        probe.showWarnings(false);
        return probe.getDeviceCount() > 0;
    } catch (const std::exception&) {
        return false;
    }
}

// Guards g_in, which the MIDI callbacks fill while the test thread searches it.
std::mutex g_mutex;
std::vector<std::vector<uint8_t>> g_in;

// Always stores three bytes, so a program change shows up with a zero as its third byte.
void onShort(uint8_t, uint8_t status, uint8_t d1, uint8_t d2, uint64_t)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_in.push_back({status, d1, d2});
}

// Goes into the same list as the short messages, which keeps the order of arrival across both
// kinds.
void onLong(uint8_t, const uint8_t* data, uint32_t length, uint64_t)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_in.emplace_back(data, data + length);
}

class JackServerTest : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        // On a skip TearDown still runs; m_pid is then still -1, so it signals no process.
        const std::string jackd = findJackd();
        if (jackd.empty())
            GTEST_SKIP() << "jackd is not installed";
        // The process id in the name keeps test processes running side by side from sharing a
        // server.
        m_name = "tess" + std::to_string(getpid());
        // JACK clients in this process find the server through this variable, so it has to be set
        // before the first probe.
        setenv("JACK_DEFAULT_SERVER", m_name.c_str(), 1);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        // The first -r turns real-time scheduling off, while the one after the driver name is the
        // sample rate. A period of 256 frames at 44100 Hz makes a cycle of about 5.8 ms.
        std::vector<std::string> args = {jackd, "-r", "-t", "2000", "-n", m_name, "-d", "dummy", "-r", "44100", "-p", "256"};
        // The pointers lead into args, which must stay unchanged until execv. Building the list
        // before the fork keeps allocation out of the child, where a lock held by another thread
        // would never be released.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // The server dies with this process even when a test crashes.
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // If the parent died before prctl took effect, the death signal would never come; a
            // changed parent id reveals that case.
            if (getppid() != parent)
                _exit(1);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            execv(jackd.c_str(), argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and stream buffers that
            // the child inherited from the test process.
            _exit(127);
        }
        // Only a failed fork is noticed here; a failed execv ends the child and shows up as the
        // timeout below.
        const int rc = m_pid > 0 ? 0 : -1;
        ASSERT_EQ(rc, 0) << "jackd did not start";
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!jackAudioUp()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "jackd did not come up";
            std::this_thread::sleep_for(50ms);
        }
        g_in.clear();
        setMidiInShortCallback(&onShort);
        setMidiInLongCallback(&onLong);
    }

    void TearDown() override
    {
        setMidiInShortCallback(nullptr);
        setMidiInLongCallback(nullptr);
        // The synthesizer and the MIDI devices are closed while the server still runs, so that
        // their clients do not lose it first.
        SoftSynthHolder::get()->clear();
        if (auto holder = MidiDevice::instance())
            discard(holder->closeAll(), "cleanup");
        // The test for a positive id matters: kill with -1 would signal every process this user
        // may signal.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            // waitpid returns 0 while the child still runs. After five seconds SIGTERM gives way
            // to SIGKILL, and the blocking wait then collects the child so that no zombie stays
            // behind.
            while (waitpid(m_pid, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    kill(m_pid, SIGKILL);
                    waitpid(m_pid, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(10ms);
            }
        }
        DeviceFixture::TearDown();
    }

    // Returns the first name ending in suffix, or -1. For "fwd:loop_out" and ":loop_out" the
    // comparison starts at 12 - 9 = 3; the size check comes first because a shorter name would
    // make that subtraction wrap around.
    static int32_t indexOf(const std::vector<std::string>& names, const std::string& suffix)
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i].size() >= suffix.size() && names[i].compare(names[i].size() - suffix.size(), suffix.size(), suffix) == 0)
                return static_cast<int32_t>(i);
        return -1;
    }

    static std::vector<std::string> names(int32_t kind)
    {
        std::vector<std::string> out;
        const int32_t n = midiDeviceGetCount(kind);
        for (int32_t i = 0; i < n; ++i) {
            char buffer[256];
            EXPECT_EQ(midiDeviceGetName(kind, i, sizeof buffer, buffer), kOk);
            out.emplace_back(buffer);
        }
        return out;
    }

    pid_t m_pid = -1;
    std::string m_name;
};

// Used only in the failure message, to tell whether messages were lost before or after the
// forwarder.
std::atomic<int> g_forwarded{0};

// Forwards everything arriving on its input port to its output port, so our
// output can be read back on our input.
class Forwarder {
public:
    Forwarder() : m_in(RtMidi::UNIX_JACK, "fwd"), m_out(RtMidi::UNIX_JACK, "fwd")
    {
        // RtMidi drops SysEx, timing and active sensing by default; without this call the SysEx
        // would never be forwarded.
        m_in.ignoreTypes(false, false, false);
        // Set before the port opens, so that no early message lands in RtMidi's queue instead of
        // the callback.
        m_in.setCallback(&Forwarder::onMessage, this);
        m_in.openVirtualPort("loop_in");
        m_out.openVirtualPort("loop_out");
    }
    ~Forwarder()
    {
        // The callback goes first, so no message is forwarded through m_out while the ports are
        // closing.
        m_in.cancelCallback();
        m_in.closePort();
        m_out.closePort();
    }

private:
    // Static because RtMidi takes a plain function pointer; self is the object handed to
    // setCallback.
    static void onMessage(double, std::vector<unsigned char>* message, void* self)
    {
        g_forwarded.fetch_add(1);
        static_cast<Forwarder*>(self)->m_out.sendMessage(message);
    }
    RtMidiIn m_in;
    RtMidiOut m_out;
};

TEST_F(JackServerTest, AMessageLoopsFromOurOutputToOurInputByteForByte)
{
#if defined(__SANITIZE_THREAD__)
    // Under ThreadSanitizer the uninstrumented JACK clients miss their
    // cycles and drop the MIDI; the loopback tests cover our threads there.
    GTEST_SKIP() << "JACK MIDI does not keep time under ThreadSanitizer";
#endif
    // Must exist before initHolder, whose device lists have to contain its two virtual ports.
    Forwarder forwarder;
    DeviceFactory::instance()->setMidiBackends({RtMidiBackend::create(RtMidiBackend::Api::Jack, "TessTest")});
    (void)initHolder();
    // The directions cross: the forwarder's output is an input for us, and its input is an output.
    const int32_t in = indexOf(names(kMidiIn), ":loop_out");
    const int32_t out = indexOf(names(kMidiOut), ":loop_in");
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    ASSERT_EQ(midiDeviceSelect(kMidiIn, in), 0);
    ASSERT_EQ(changeMidiOutPort(out), 0);
    const std::vector<uint8_t> sysex = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    const std::vector<std::vector<uint8_t>> expected = {{0x91, 60, 100}, {0xC1, 5, 0}, sysex}; // C1 arrives padded
    auto holder = MidiDevice::instance();
    // Looks for the three messages in a row at any offset, so the remains of an incomplete attempt
    // do no harm. With four records it tries offsets 0 and 1; with fewer than three it tries none.
    auto cameBack = [&] {
        std::lock_guard<std::mutex> lock(g_mutex);
        for (size_t i = 0; i + expected.size() <= g_in.size(); ++i)
            if (std::equal(expected.begin(), expected.end(), g_in.begin() + static_cast<std::ptrdiff_t>(i)))
                return true;
        return false;
    };
    // A busy machine can make the dummy server drop a cycle (and its MIDI):
    // send again until the three messages come back whole and in order.
    bool ok = false;
    for (int attempt = 0; attempt < 10 && !ok; ++attempt) {
        holder->sendShortMessage(0x91, 60, 100, 0);
        holder->sendShortMessage(0xC1, 5, 0, 0);
        holder->sendSysEx(sysex.data(), static_cast<int32_t>(sysex.size()), 0);
        const auto deadline = std::chrono::steady_clock::now() + 500ms;
        // The assignment inside the condition keeps the last answer in ok, which also ends the
        // outer loop. Ten attempts of 500 ms bound the wait to about five seconds.
        while (!(ok = cameBack()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
    }
    // Taken only now, because cameBack locks the same non-recursive mutex.
    std::lock_guard<std::mutex> lock(g_mutex);
    EXPECT_TRUE(ok) << "came back: " << g_in.size() << " forwarded: " << g_forwarded.load();
}

TEST_F(JackServerTest, TheSynthesizerRendersThroughJackForASecond)
{
    DeviceFactory::instance()->setSynthClock(nullptr); // the real clock
    DeviceFactory::instance()->setAudioBackends({RtAudioBackend::create(RtAudioBackend::Api::Jack)});
    ASSERT_TRUE(SoftSynthHolder::get()->loadWaveTable(goodWaveTable()));
    auto manager = DeviceFactory::instance()->createAudioOutDeviceManager();
    DududaDezor::AudioOutInfoList list;
    ASSERT_TRUE(manager->enumerateDevices(list));
    ASSERT_FALSE(list.empty());
    // rfind limited to position 0 is a prefix test: the listed name must begin with the API's
    // name.
    EXPECT_EQ(list[0]->name().rfind("JACK: ", 0), 0u);
    // On a loaded machine the server may be slow to take a new client.
    bool opened = false;
    for (int attempt = 0; attempt < 5 && !opened; ++attempt) {
        opened = SoftSynthHolder::get()->openAudioOut(list[0]->name());
        if (!opened)
            std::this_thread::sleep_for(200ms);
    }
    ASSERT_TRUE(opened);
    const auto from = std::chrono::steady_clock::now();
    auto port = SoftSynthHolder::get()->synthPort();
    ASSERT_TRUE(port->sendShortMessage(0x90, 60, 100, 0));
    std::this_thread::sleep_for(1s);
    // Closed before the clock is read again, so the time spent closing is part of the measured
    // span.
    SoftSynthHolder::get()->closeAudioOut();
    // A busy machine oversleeps: the frames asked for follow the time that
    // really passed, not the second asked for.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    std::lock_guard<std::mutex> lock(tg->mutex);
    // About 44100 frames a second were asked for (fewer when a busy machine
    // makes the server skip cycles, never many more); the note arrived after
    // its delay.
    EXPECT_GT(tg->framesRendered, 11025);
    // For exactly one second the limit is 57330 + 4096 = 61426 frames. The lower limit above,
    // 11025, is a quarter of a second's frames.
    EXPECT_LT(static_cast<double>(tg->framesRendered), 44100 * 1.3 * seconds + 4096) << seconds << " s";
    bool noteSeen = false;
    for (const auto& r : tg->received)
        noteSeen = noteSeen || r.bytes == std::vector<uint8_t>{0x90, 60, 100};
    EXPECT_TRUE(noteSeen);
}

// The program's default back-ends on this machine: nothing throws; without
// an ALSA sequencer or sound card the lists are empty.
using NoHardwareTest = DeviceFixture;

TEST_F(NoHardwareTest, DefaultBackendsGiveEmptyLists)
{
    auto factory = DeviceFactory::instance();
    factory->setMidiBackends({RtMidiBackend::create(RtMidiBackend::Api::Alsa), loopback});
    factory->setAudioBackends({RtAudioBackend::create(RtAudioBackend::Api::Pulse),
                               RtAudioBackend::create(RtAudioBackend::Api::Alsa), nullAudio});
    const Result r = initHolder();
    // What a machine with a sequencer lists cannot be known here, so exact codes and counts are
    // checked only when the device node is missing.
    const bool noSequencer = !std::filesystem::exists("/dev/snd/seq");
    if (noSequencer) {
        EXPECT_EQ(r, fail(0x19));
        EXPECT_EQ(midiDeviceGetCount(kMidiIn), 0);
        EXPECT_EQ(midiDeviceGetCount(kMidiOut), 1); // the synthesizer's port only
        EXPECT_FALSE(RtMidiBackend::create(RtMidiBackend::Api::Alsa)->available());
    }
    DududaDezor::AudioOutInfoList list;
    EXPECT_TRUE(factory->createAudioOutDeviceManager()->enumerateDevices(list));
    // An empty list can be demanded only when there are neither ALSA devices nor a reachable
    // PulseAudio server.
    if (!std::filesystem::exists("/dev/snd") && !RtAudioBackend::create(RtAudioBackend::Api::Pulse)->available()) {
        EXPECT_TRUE(list.empty());
    }
    EXPECT_FALSE(SoftSynthHolder::get()->openAudioOut("ALSA: no such device"));
}

TEST(RtMidiNames, StableAcrossRuns)
{
    struct Case {
        const char* raw;
        const char* stable;
    };
    // Only a trailing space, number, colon, number is cut, because ALSA may assign other numbers
    // in the next run: " 14:0" goes, while the "1" in "MIDI 1" stays. The last three rows lack the
    // colon, the first number or a name in front, and must come back unchanged.
    const Case cases[] = {
        {"Midi Through:Midi Through Port-0 14:0", "Midi Through:Midi Through Port-0"},
        {"USB Keys:USB Keys MIDI 1 24:0", "USB Keys:USB Keys MIDI 1"},
        {"system:midi_capture_1", "system:midi_capture_1"},
        {"Name 12", "Name 12"},
        {"Name :3", "Name :3"},
        {"14:0", "14:0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RtMidiBackend::stableName(c.raw), c.stable) << c.raw;
}

} // namespace
} // namespace tess::test
