// The MIDI accessor: classification of incoming MIDI, the instrument's
// control messages and the direct sends, through the loopback output.
#include "DeviceTestSupport.h"

#include "devices/sequencer/CMidiAccessor.h"
#include "devices/sequencer/MidiDeviceApi.h"
#include "model/CEvntAccessor.h"

namespace tess::test {
namespace {

constexpr uint8_t ID = CEvntAccessor::kMakerManufacturerId;

// Stands in for the host's query: channels 8 and up are enabled, 0 to 7 are not. The channel
// message test depends on this split.
bool partsEnabled(uint8_t channel)
{
    return channel >= 8;
}

class MidiAccessorTest : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        // Has to come before initHolder(), which builds the holder over the ports added so far.
        loopback->addOutputPort("Out");
        // Only an output port is added here, and init is expected to answer this code, not kOk.
        // The output can be chosen all the same, as the next line shows.
        ASSERT_EQ(initHolder(), fail(0x19));
        ASSERT_EQ(changeMidiOutPort(0), 0);
        AccessorHostQueries q;
        q.isStylePartEnabled = &partsEnabled;
        impl().setHostQueries(q);
        // The accessor is one object for the whole process, so a bank select remembered from an
        // earlier test would otherwise change what a program change sends.
        impl().sequencer().resetChase();
    }
    void TearDown() override
    {
        // Removes the query before the base class takes the devices down.
        impl().setHostQueries({});
        DeviceFixture::TearDown();
    }
    static CMioAccessor& impl() { return *CMidiAccessor::instance().impl(); }
    // Drops the other fields of the loopback's records and keeps the bytes in sending order.
    std::vector<std::vector<uint8_t>> sentBytes() const
    {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& s : loopback->sent("Out"))
            out.push_back(s.bytes);
        return out;
    }
};

// Bit 0x8000 is expected for each system exclusive message, recognised or not; the low bits tell
// the kind. A channel message such as the note-on gives 0.
TEST_F(MidiAccessorTest, Classification)
{
    struct Case {
        std::vector<uint8_t> bytes;
        uint16_t mask;
    };
    const Case cases[] = {
        {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, 0x8001},
        {{0xF0, 0x7E, 0x10, 0x09, 0x01, 0xF7}, 0x8001},
        {{0xF0, ID, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}, 0x8002},
        {{0xF0, ID, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0x00, 0xF7}, 0x8004},
        {{0xF0, ID, 0x10, 0x4C, 0x03, 0x00, 0x00, 0x01, 0x00, 0xF7}, 0x8008},
        {{0xF0, ID, 0x10, 0x4C, 0x08, 0x00, 0x11, 0x10, 0xF7}, 0x8010},
        {{0xF0, ID, 0x10, 0x4C, 0x08, 0x02, 0x07, 0x01, 0xF7}, 0x8010},
        {{0xF0, ID, 0x10, 0x4C, 0x08, 0x08, 0x07, 0x01, 0xF7}, 0x8000}, // part mode of part 8: not counted
        {{0xF0, ID, 0x10, 0x4C, 0x0A, 0x00, 0x60, 0x01, 0xF7}, 0x8010},
        {{0xF0, ID, 0x10, 0x4C, 0x30, 0x24, 0x00, 0x40, 0xF7}, 0x8020},
        {{0xF0, ID, 0x10, 0x4C, 0x30, 0x24, 0x03, 0x40, 0xF7}, 0x8000},
        {{0xF0, ID, 0x73, 0x01, 0x52, 0x33, 0x00, 0x61, 0x00, 0x00, 0xF7}, 0x8040},
        {{0xF0, ID, 0x73, 0x01, 0x52, 0x33, 0x00, 0x63, 0x00, 0x00, 0xF7}, 0x8000},
        {{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}, 0x8000},
    };
    for (const auto& c : cases) {
        MidiEvent e(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), 0);
        // Starts with all bits set, so a classifier that only added bits, or left the mask alone,
        // would fail.
        uint16_t mask = 0xFFFF;
        EXPECT_EQ(CMidiAccessor::instance().classifyMessage(&e, &mask, 1), kOk);
        EXPECT_EQ(mask, c.mask) << std::hex << int(c.bytes[4]) << " " << int(c.bytes[6]);
    }
    MidiEvent note(0x90, 60, 100, 0);
    uint16_t mask = 0xFFFF;
    EXPECT_EQ(CMidiAccessor::instance().classifyMessage(&note, &mask, 1), kOk);
    EXPECT_EQ(mask, 0);
    // An event with a length but no data must be refused without reading it. The direct call tells
    // it from a null event by its code, and classifyMessage wraps the failure in a nested one.
    MidiEvent broken(nullptr, 4, 0);
    int32_t out = 0;
    EXPECT_EQ(impl().isXgSystemOn(&broken, &out), fail(2));
    EXPECT_EQ(impl().isXgSystemOn(nullptr, &out), fail(1));
    EXPECT_EQ(CMidiAccessor::instance().classifyMessage(&broken, &mask, 1), nest(fail(1), 2));
}

// Program change and channel pressure (0xC3, 0xD3) come out with two bytes, notes with three. Some
// well-formed messages are refused too: controller 3, the part mode message and the instrument's
// own control message, each with its own code.
TEST_F(MidiAccessorTest, MessageBytesForTheEngine)
{
    struct Case {
        MidiEvent event;
        Result code;
        std::vector<uint8_t> bytes;
    };
    const uint8_t partMode[] = {0xF0, ID, 0x10, 0x4C, 0x08, 0x01, 0x07, 0x01, 0xF7};
    const uint8_t control[] = {0xF0, ID, 0x10, 0x47, 0x01, 0x7D, 0x01, 0x05, 0x01, 0xF7};
    const uint8_t other[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    const Case cases[] = {
        {MidiEvent(0x90, 60, 100, 0), kOk, {0x90, 60, 100}},
        {MidiEvent(0xC3, 5, 0, 0), kOk, {0xC3, 5}},
        {MidiEvent(0xD3, 5, 0, 0), kOk, {0xD3, 5}},
        {MidiEvent(0xB0, 3, 2, 0), fail(4), {}},
        {MidiEvent(0xF8, 0, 0, 0), fail(3), {}},
        {MidiEvent(0x40, 0, 0, 0), fail(2), {}},
        {MidiEvent(partMode, 9, 0), fail(5), {}},
        {MidiEvent(control, 10, 0), fail(6), {}},
        {MidiEvent(other, 6, 0), kOk, std::vector<uint8_t>(other, other + 6)},
    };
    for (const auto& c : cases) {
        // Filled beforehand to show that the vector is replaced on success and emptied on failure,
        // not appended to.
        std::vector<uint8_t> out = {1, 2};
        const Result r = impl().getMessageBytes(&c.event, out);
        EXPECT_EQ(r, c.code);
        EXPECT_EQ(out, c.bytes);
    }
    std::vector<uint8_t> out;
    EXPECT_EQ(CMidiAccessor::instance().getMessageBytes(nullptr, out), nest(fail(1), 2));
}

TEST_F(MidiAccessorTest, InstrumentControlKinds)
{
    struct Case {
        int32_t kind;
        uint32_t value;
        Result code;
        std::vector<uint8_t> bytes; // empty: nothing sent
    };
    // Values are cut or split into 7-bit bytes: kind 2 turns 0x1FF into 0x7F, and kind 5 spreads
    // 0x7FFFFF over four bytes, highest first, as 03 7F 7F 7F. Kind 7 succeeds without sending, so
    // an empty list goes with kOk as well as with a failure.
    const Case cases[] = {
        {0, 1, kOk, {0xF0, ID, 0x10, 0x47, 0x01, 0x7D, 0x01, 0x00, 0x01, 0xF7}},
        {0, 2, fail(0x12), {}},
        {1, 0x23, kOk, {0xF0, ID, 0x10, 0x47, 0x01, 0x7D, 0x01, 0x05, 0x23, 0xF7}},
        {2, 0x1FF, kOk, {0xF0, ID, 0x10, 0x47, 0x01, 0x7D, 0x01, 0x06, 0x7F, 0xF7}},
        {3, 1000, fail(5), {}},
        {4, 1000, fail(7), {}},
        {5, 0x7FFFFF, kOk, {0xF0, ID, 0x10, 0x47, 0x04, 0x7D, 0x01, 0x01, 0x03, 0x7F, 0x7F, 0x7F, 0xF7}},
        {6, 0xFF00, fail(0x0A), {}},
        {7, 0, kOk, {}},
        {10, 0, kOk, {0xF0, ID, 0x10, 0x47, 0x00, 0x7D, 0x01, 0x2F, 0xF7}},
    };
    for (const auto& c : cases) {
        // Cleared for each row, because the comparison covers the whole list of sent messages.
        loopback->clearSent("Out");
        EXPECT_EQ(impl().sendInstrumentControl(c.kind, c.value, 0), c.code) << c.kind;
        const auto s = sentBytes();
        if (c.bytes.empty())
            EXPECT_TRUE(s.empty()) << c.kind;
        else
            EXPECT_EQ(s, std::vector<std::vector<uint8_t>>{c.bytes}) << c.kind;
    }
    // A section kind becomes its grid index.
    loopback->clearSent("Out");
    EXPECT_EQ(impl().sendInstrumentControl(3, 0, 0), kOk);
    ASSERT_EQ(sentBytes().size(), 1u);
    EXPECT_EQ(sentBytes()[0][7], 0x05);
}

TEST_F(MidiAccessorTest, ParsedInstrumentMessages)
{
    // These are the bytes that kind 1 sends for the value 0x33, so parsing gives kind 1 back, with
    // number 5 from byte 7 and the value from byte 8.
    const uint8_t value10[] = {0xF0, ID, 0x10, 0x47, 0x01, 0x7D, 0x01, 0x05, 0x33, 0xF7};
    int32_t kind = 0, number = 0, value = 0;
    uint64_t value64 = 0;
    MidiEvent e(value10, 10, 0);
    ASSERT_TRUE(impl().parseInstrumentControl(&e, &kind, &number, &value, &value64));
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(number, 5);
    EXPECT_EQ(value, 0x33);
    std::vector<uint8_t> long19 = {0xF0, ID, 0x10, 0x47, 0x01, 0x7D, 0x01, 0x32};
    // Ten value bytes follow the eight of the header, most significant first. Only the last is
    // set, so the result is 5; with the closing 0xF7 the length is 8 + 10 + 1 = 19.
    for (int i = 0; i < 10; ++i)
        long19.push_back(i == 9 ? 0x05 : 0x00);
    long19.push_back(0xF7);
    MidiEvent l(long19.data(), 19, 0);
    ASSERT_TRUE(impl().parseInstrumentControl(&l, &kind, &number, &value, &value64));
    EXPECT_EQ(value64, 5u);
    // The same bytes with a length one short: the length has to fit the message, a matching header
    // is not enough.
    MidiEvent wrongLength(value10, 9, 0);
    EXPECT_FALSE(impl().parseInstrumentControl(&wrongLength, &kind, &number, &value, &value64));
    // The tempo is made of 7-bit bytes: 3 * 128 + 0x68 = 384 + 104 = 488.
    const uint8_t tempo[] = {0xF0, ID, 0x7E, 0x01, 0x00, 0x00, 0x03, 0x68, 0xF7};
    MidiEvent t(tempo, 9, 0);
    uint32_t us = 0;
    ASSERT_TRUE(impl().parseTempoMessage(&t, &us));
    EXPECT_EQ(us, 3u * 128 + 0x68);
    MidiEvent stop(0xFC, 0, 0, 0);
    // A value other than the expected 0 proves that the call writes the output.
    int32_t out = 5;
    EXPECT_TRUE(CMidiAccessor::instance().isStopMessage(&stop, &out));
    EXPECT_EQ(out, 0);
    // Controller 3 carries the section, so the answer is its data byte, 9. Any other event gives
    // fail(1) and a null one fail(2), the reverse of isXgSystemOn above, where null is fail(1).
    MidiEvent section(0xB2, 3, 9, 0);
    int32_t sectionValue = 0;
    EXPECT_EQ(CMidiAccessor::instance().getSectionControl(&section, &sectionValue), kOk);
    EXPECT_EQ(sectionValue, 9);
    EXPECT_EQ(impl().getSectionControl(&stop, &sectionValue), fail(1));
    EXPECT_EQ(impl().getSectionControl(nullptr, &sectionValue), fail(2));
}

TEST_F(MidiAccessorTest, ChannelMessagesOutsideStylePlay)
{
    auto& acc = CMidiAccessor::instance();
    // Notes of channels 0-7 never sound through here; their note-offs do.
    EXPECT_EQ(acc.sendChannelMessage(0x90, 3, 0, 60, 100), kOk);
    // First message to reach the output, and so s[0] below: the note-on before it was held back. A
    // note-off passes on a disabled channel too, so no note can be left hanging.
    EXPECT_EQ(acc.sendChannelMessage(0x80, 3, 0, 60, 0), kOk);
    // partsEnabled answers true for channel 9, so this note-on goes out and becomes s[1].
    EXPECT_EQ(acc.sendChannelMessage(0x90, 9, 0, 62, 100), kOk);
    // A program change without a chased voice sends nothing; with one, the
    // bank and program go out directly.
    EXPECT_EQ(acc.sendChannelMessage(0xC0, 10, 0, 7, 0), kOk);
    // Controllers 0 and 32 are the two halves of the bank select. They give the chase a bank,
    // which the program change below needs before it sends.
    discard(acc.sendChannelMessage(0xB0, 10, 0, 0, 0), "chase");
    discard(acc.sendChannelMessage(0xB0, 10, 0, 32, 1), "chase");
    // Taken after the bank selects, so the three messages required later can only come from the
    // program change.
    const auto before = sentBytes().size();
    EXPECT_EQ(acc.sendChannelMessage(0xC0, 10, 0, 7, 0), kOk);
    // The last three entries must be bank high, bank low, program, in that order, because a
    // receiver applies the bank at the next program change.
    const auto s = sentBytes();
    EXPECT_EQ(s[0], (std::vector<uint8_t>{0x83, 60, 0}));
    EXPECT_EQ(s[1], (std::vector<uint8_t>{0x99, 62, 100}));
    ASSERT_GE(s.size(), before + 3);
    EXPECT_EQ(s[s.size() - 3], (std::vector<uint8_t>{0xBA, 0x00, 0x00}));
    EXPECT_EQ(s[s.size() - 2], (std::vector<uint8_t>{0xBA, 0x20, 0x01}));
    EXPECT_EQ(s[s.size() - 1], (std::vector<uint8_t>{0xCA, 7}));
    // GM then XG System On.
    loopback->clearSent("Out");
    EXPECT_EQ(acc.resetToneGenerator(0), kOk);
    EXPECT_EQ(sentBytes(), (std::vector<std::vector<uint8_t>>{{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
                                                               {0xF0, ID, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}}));
}

TEST_F(MidiAccessorTest, NoDeviceNoSend)
{
    // Device -1 means no output. Sending then still answers kOk, so a caller cannot tell from the
    // code that nothing went out.
    ASSERT_EQ(changeMidiOutPort(-1), 0);
    EXPECT_FALSE(isMidiOutSelected());
    EXPECT_TRUE(isMidiOutClosed());
    // The holder exists but has no output: the sends go nowhere.
    EXPECT_EQ(impl().sendInstrumentControl(10, 0, 0), kOk);
    EXPECT_TRUE(loopback->sent("Out").empty());
}

// A select that fails leaves no output chosen, so an audition that follows
// reports the missing device instead of counting as sent.
TEST_F(MidiAccessorTest, FailedSelectChoosesNothing)
{
    struct Case {
        const char* what;
        int32_t device;
        int32_t code;
    };
    // The fixture loads no wave table: the synthesizer's port (last) cannot open.
    const Case cases[] = {
        {"synthesizer without wave table", midiDeviceGetCount(kMidiOut) - 1, 5},
        {"past the list", midiDeviceGetCount(kMidiOut), 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each row from a working choice, so the failing select has something to drop.
        // Without it the second row would begin with nothing selected and prove little.
        ASSERT_EQ(changeMidiOutPort(0), 0);
        ASSERT_TRUE(isMidiOutSelected());
        EXPECT_EQ(changeMidiOutPort(c.device), c.code);
        EXPECT_FALSE(isMidiOutSelected());
        loopback->clearSent("Out");
        // An empty list here shows that the send did not fall back to the port chosen before.
        EXPECT_EQ(impl().sendInstrumentControl(10, 0, 0), kOk);
        EXPECT_TRUE(loopback->sent("Out").empty());
    }
}

} // namespace
} // namespace tess::test
