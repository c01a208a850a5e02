// The MIDI input callback: filtering, stamping, the holder's lifetime.
#include "DeviceTestSupport.h"

#include <QObject>

#include "devices/midi/DeviceCallback.h"
#include "devices/midi/MidiInCallbacks.h"
#include "model/CEvntAccessor.h"

namespace tess::test {
namespace {

// Short and long messages share this record; a short one is stored with three bytes, even if its
// status needs fewer.
struct Seen {
    uint8_t port;
    std::vector<uint8_t> bytes;
    uint64_t time;
};
// Taken by the recorders around each push. The tests read g_seen without it, so they count on
// delivery being finished when the call that sends the message returns.
std::mutex g_seenMutex;
std::vector<Seen> g_seen;

void recordShort(uint8_t port, uint8_t status, uint8_t d1, uint8_t d2, uint64_t time)
{
    std::lock_guard<std::mutex> lock(g_seenMutex);
    g_seen.push_back({port, {status, d1, d2}, time});
}

void recordLong(uint8_t port, const uint8_t* data, uint32_t length, uint64_t time)
{
    std::lock_guard<std::mutex> lock(g_seenMutex);
    // Copies the bytes, so the record stays valid after the caller's buffer is gone.
    g_seen.push_back({port, std::vector<uint8_t>(data, data + length), time});
}

class InputCallbackTest : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        // Cleared before the recorders are installed, since the list is global and would carry
        // over messages of the previous test.
        g_seen.clear();
        setMidiInShortCallback(&recordShort);
        setMidiInLongCallback(&recordLong);
    }
    void TearDown() override
    {
        // Unhooked before the base class closes the ports, so nothing is recorded during clean-up.
        setMidiInShortCallback(nullptr);
        setMidiInLongCallback(nullptr);
        DeviceFixture::TearDown();
    }
};

// Each message has two ways out, the installed callback and the Qt signal, and both must agree. A
// dropped message still answers true.
TEST_F(InputCallbackTest, RealTimeBytesAreDroppedEverythingElsePasses)
{
    auto holder = std::make_shared<MidiDevice>();
    DeviceCallback cb(holder, 3);
    int emitted = 0;
    QObject::connect(&cb, &DeviceCallback::signalShortMessage, [&](quint8, quint8, quint8, quint64) { ++emitted; });
    struct Case {
        uint8_t status;
        bool passes;
    };
    const Case cases[] = {{0xF8, false}, {0xFE, false}, {0x90, true}, {0xFA, true}, {0xFC, true}, {0xFF, true}};
    for (const auto& c : cases) {
        g_seen.clear();
        emitted = 0;
        EXPECT_TRUE(cb.onShortMessage(c.status, 1, 2, 0));
        EXPECT_EQ(g_seen.size(), c.passes ? 1u : 0u) << std::hex << int(c.status);
        EXPECT_EQ(emitted, c.passes ? 1 : 0) << std::hex << int(c.status);
    }
}

TEST_F(InputCallbackTest, PortZeroStampsWithTheClockOtherPortsCarryZero)
{
    loopback->addInputPort("In A");
    loopback->addInputPort("In B");
    ASSERT_EQ(initHolder(), kOk);
    auto holder = MidiDevice::instance();
    for (int32_t p = 0; p < 2; ++p) {
        ASSERT_EQ(holder->openInput(p), kOk);
        ASSERT_EQ(holder->startInput(static_cast<uint8_t>(p)), kOk);
    }
    // Read just before and after the injection, so the stamp of port 0 must fall between the two.
    const uint64_t before = getCurrentMicroseconds();
    ASSERT_TRUE(loopback->inject("In A", {0x90, 60, 100}));
    const uint64_t after = getCurrentMicroseconds();
    ASSERT_TRUE(loopback->inject("In B", {0x90, 60, 100}));
    ASSERT_TRUE(loopback->inject("In A", {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0xF7}));
    // Entries are in order of injection: the note on In A, the note on In B, the long message on
    // In A.
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[0].port, 0);
    EXPECT_GE(g_seen[0].time, before);
    EXPECT_LE(g_seen[0].time, after);
    EXPECT_EQ(g_seen[1].port, 1);
    EXPECT_EQ(g_seen[1].time, 0u);
    EXPECT_EQ(g_seen[2].bytes, (std::vector<uint8_t>{0xF0, 0x7E, 0x7F, 0x06, 0x02, 0xF7}));
    EXPECT_GT(g_seen[2].time, 0u);
}

TEST_F(InputCallbackTest, AfterTheHolderIsGoneOnlyTheSignalIsEmitted)
{
    auto holder = std::make_shared<MidiDevice>();
    DeviceCallback cb(holder, 0);
    QByteArray got;
    QObject::connect(&cb, &DeviceCallback::signalLongMessage, [&](QByteArray bytes, quint64) { got = bytes; });
    // This held the only owning pointer. The callback object must not keep the holder alive, or
    // the recorders would still be called.
    holder.reset();
    const uint8_t msg[] = {0xF0, 0x01, 0xF7};
    EXPECT_TRUE(cb.onLongMessage(msg, 3, 0));
    EXPECT_TRUE(cb.onShortMessage(0x90, 1, 1, 0));
    EXPECT_TRUE(g_seen.empty());
    EXPECT_EQ(got, QByteArray("\xF0\x01\xF7", 3));
}

TEST_F(InputCallbackTest, ClockBufferSizeAndSectionVolume)
{
    auto holder = std::make_shared<MidiDevice>();
    DeviceCallback cb(holder, 2);
    // Zero selects the default of 24 stamps. The ratio is 24 divided by the count, so 48 gives
    // 0.5.
    cb.setMidiClockNum(0);
    EXPECT_EQ(cb.clockStampCount(), 24u);
    EXPECT_DOUBLE_EQ(cb.clockRatio(), 1.0);
    cb.setMidiClockNum(48);
    EXPECT_EQ(cb.clockStampCount(), 48u);
    EXPECT_DOUBLE_EQ(cb.clockRatio(), 0.5);
    // The volume is cut to 7 bits: 0x85 & 0x7F = 0x05, the last byte before 0xF7. The message
    // arrives through the long callback.
    cb.sendSectionVolume(2, 0x85);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].port, 2);
    EXPECT_EQ(g_seen[0].bytes, (std::vector<uint8_t>{0xF0, CEvntAccessor::kMakerManufacturerId, 0x10, 0x47, 0x01,
                                                     0x7D, 0x01, 0x08, 0x05, 0xF7}));
}

} // namespace
} // namespace tess::test
