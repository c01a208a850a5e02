// Logical MIDI input ports over the loopback back-end.
#include "DeviceTestSupport.h"

#include <thread>

#include "devices/sequencer/MidiDeviceApi.h"
#include "devices/sequencer/MidiPortMapper.h"

namespace tess::test {
namespace {

// Checks how a request holding one device index per logical port turns into opened devices and
// delivered messages. SetUp installs handlers that record arrivals in these globals; a test
// injects bytes into a loopback input and then reads them. The device list must be initialized
// before the mapper gets its five ports. Each request is both input and output: changeMidiInPorts
// overwrites every entry with that port's result, so callers pass a copy when they need the
// request again.
std::mutex g_mutex;
std::vector<int32_t> g_shortPorts;
std::vector<int32_t> g_longPorts;
// Counters are atomic because messages may be delivered on a thread other than the test's; the
// port vectors rely on g_mutex for the same reason.
std::atomic<int> g_chord{0};
std::atomic<int> g_transfer{0};
std::atomic<int> g_identity{0};
std::atomic<int> g_delivered{0};

void onShort(int32_t port, uint8_t, uint8_t, uint8_t, uint64_t)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_shortPorts.push_back(port);
}
void onLong(int32_t port, const uint8_t*, uint32_t, uint64_t)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_longPorts.push_back(port);
}
// Counts without storing, so the long concurrent test does not grow the port vectors.
void countingShort(int32_t, uint8_t, uint8_t, uint8_t, uint64_t)
{
    g_delivered.fetch_add(1);
}
// The sinks receive no port number: they are expected once per message, however many ports share
// the device.
void chordSink(uint8_t, uint8_t, uint8_t, uint64_t)
{
    g_chord.fetch_add(1);
}
void transferSink(const uint8_t*, uint32_t)
{
    g_transfer.fetch_add(1);
}
void identitySink(const uint8_t*, uint32_t)
{
    g_identity.fetch_add(1);
}

class PortMapperTest : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        // The globals outlive each test, so they are reset before the handlers are installed.
        g_shortPorts.clear();
        g_longPorts.clear();
        g_chord = g_transfer = g_identity = g_delivered = 0;
        setMidiInShortMessageHandler(&onShort);
        setMidiInLongMessageHandler(&onLong);
        setChordInputSink(&chordSink);
        setInstrumentInputSinks(&transferSink, &identitySink);
    }
    void TearDown() override
    {
        setMidiInShortMessageHandler(nullptr);
        setMidiInLongMessageHandler(nullptr);
        setChordInputSink(nullptr);
        setInstrumentInputSinks(nullptr, nullptr);
        // A request of the wrong length is refused, so the slot count is asked for. All entries at
        // -1 unmap every port, which closes the devices the mapper opened; the handlers are
        // already gone by then.
        std::vector<int32_t> none(static_cast<size_t>(midiPortMapperSlotCount()), -1);
        (void)changeMidiInPorts(static_cast<int32_t>(none.size()), none.data());
        DeviceFixture::TearDown();
    }
    void withInputs(std::initializer_list<const char*> names)
    {
        for (const char* n : names)
            loopback->addInputPort(n);
        ASSERT_EQ(initHolder(), kOk);
        midiPortMapperInit(5);
    }
};

TEST_F(PortMapperTest, OneDeviceOnFivePortsIsOpenedOnceAndFansOut)
{
    withInputs({"Keys"});
    std::vector<int32_t> request(5, 0);
    EXPECT_EQ(changeMidiInPorts(5, request.data()), 0);
    EXPECT_EQ(request, std::vector<int32_t>(5, 0));
    EXPECT_EQ(loopback->inputOpens("Keys"), 1);
    ASSERT_TRUE(loopback->inject("Keys", {0x90, 60, 100}));
    ASSERT_TRUE(loopback->inject("Keys", {0xF0, 0x43, 0x10, 0xF7}));
    // One note on one device calls the handler once per mapped port, in rising port order.
    EXPECT_EQ(g_shortPorts, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(g_longPorts, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    // The note reaches the chord sink once, and the SysEx reaches both instrument sinks once each.
    EXPECT_EQ(g_chord.load(), 1);
    EXPECT_EQ(g_transfer.load(), 1);
    EXPECT_EQ(g_identity.load(), 1);
    EXPECT_TRUE(isChordInputPortAssigned());
    EXPECT_FALSE(isNoInstrumentPort());
}

TEST_F(PortMapperTest, MappingTable)
{
    withInputs({"A", "B"});
    struct Step {
        std::vector<int32_t> request;
        int32_t result;
        std::vector<int32_t> portResults;
        int aOpen;
        int bOpen;
    };
    // The steps build on each other. In the first, ports 1 and 3 both ask for device 0, yet A is
    // opened once, not twice. In the last, two entries are given for five ports: the call returns
    // 1 and leaves the request as it was.
    const Step steps[] = {
        {{-1, 0, -1, 0, -1}, 0, {0, 0, 0, 0, 0}, 1, 0},
        // Port 1 moves to B while port 3 keeps A: A stays open.
        {{-1, 1, -1, 0, -1}, 0, {0, 0, 0, 0, 0}, 1, 1},
        {{-1, -1, -1, -1, -1}, 0, {0, 0, 0, 0, 0}, 0, 0},
        // The wrong length changes nothing.
        {{0, 0}, 1, {0, 0}, 0, 0},
    };
    for (const auto& s : steps) {
        auto request = s.request;
        EXPECT_EQ(changeMidiInPorts(static_cast<int32_t>(request.size()), request.data()), s.result);
        EXPECT_EQ(request, s.portResults);
        EXPECT_EQ(loopback->openInputCount("A"), s.aOpen);
        EXPECT_EQ(loopback->openInputCount("B"), s.bOpen);
    }
    // Starts at zero so that the -1 entries must come from the call, which also shows that the
    // refused step left all ports unmapped.
    int32_t mapping[5] = {};
    EXPECT_EQ(midiPortMapperGetMapping(5, mapping), 0);
    EXPECT_EQ(std::vector<int32_t>(mapping, mapping + 5), std::vector<int32_t>(5, -1));
}

TEST_F(PortMapperTest, NoInputDevicesGivesMinusTwo)
{
    (void)initHolder();
    midiPortMapperInit(5);
    // Only port 1 asks for a device, and none exists: its own result is -2, the ports at -1 report
    // 0, and the call as a whole returns 1.
    std::vector<int32_t> request = {-1, 0, -1, -1, -1};
    EXPECT_EQ(changeMidiInPorts(5, request.data()), 1);
    EXPECT_EQ(request, (std::vector<int32_t>{0, -2, 0, 0, 0}));
    EXPECT_TRUE(isNoInstrumentPort());
}

TEST_F(PortMapperTest, AMessageFromAnUnmappedDeviceReachesNoHandler)
{
    withInputs({"A", "B"});
    std::vector<int32_t> request = {0, -1, -1, -1, -1};
    ASSERT_EQ(changeMidiInPorts(5, request.data()), 0);
    ASSERT_EQ(midiDeviceSelect(kMidiIn, 1), 0); // opened outside the mapper
    // The injection must succeed, so B is open and the silence below comes from its missing
    // mapping.
    ASSERT_TRUE(loopback->inject("B", {0x90, 1, 1}));
    EXPECT_TRUE(g_shortPorts.empty());
    EXPECT_EQ(g_chord.load(), 0);
}

// The mapping changes on one thread while messages arrive on another.
TEST_F(PortMapperTest, MappingChangesWhileMessagesArrive)
{
    withInputs({"A", "B"});
    setMidiInShortMessageHandler(&countingShort);
    std::vector<int32_t> request = {0, 0, 1, 1, 0};
    ASSERT_EQ(changeMidiInPorts(5, request.data()), 0);
    std::atomic<bool> stop{false};
    std::thread driver([&] {
        while (!stop.load()) {
            (void)loopback->inject("A", {0x90, 60, 1});
            (void)loopback->inject("B", {0x80, 60, 0});
        }
    });
    // Runs at least 300 rounds, then goes on until 100 messages were delivered; the cap of 200000
    // rounds ends the loop if the driver thread hardly gets to run.
    for (int i = 0; i < 300 || (g_delivered.load() < 100 && i < 200000); ++i) {
        // The third mapping closes B while messages for it arrive.
        const std::vector<int32_t> mappings[] = {{0, 1, 0, 1, 1}, {1, 0, 1, 0, 0}, {0, 0, 0, 0, 0}};
        // Round 2 puts all ports on device 0 and so closes B; round 3 takes the first mapping
        // again and reopens it. The copy is needed because the call overwrites it.
        std::vector<int32_t> next = mappings[i % 3];
        ASSERT_EQ(changeMidiInPorts(5, next.data()), 0);
    }
    stop = true;
    driver.join();
    EXPECT_GT(g_delivered.load(), 0);
}

} // namespace
} // namespace tess::test
