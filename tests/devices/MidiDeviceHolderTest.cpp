// The device holder's codes and lists over the loopback back-end.
#include "DeviceTestSupport.h"

#include "devices/audio/CmidiOutDeviceInfo_SoftSynth.h"
#include "devices/midi/DeviceCallback.h"
#include "devices/sequencer/MidiDeviceApi.h"

namespace tess::test {
namespace {

using HolderTest = DeviceFixture;

// Checks the result codes, port lists and sends of the shared MIDI device holder against loopback
// ports. Cases that need ports add them before initHolder, because the holder's lists are expected
// to show them right afterwards; the holder is then taken through MidiDevice::instance(). Having
// no input port makes init return fail(0x19), yet the output side is expected to stay usable. The
// last case runs sends on a second thread while the output is opened and closed.
TEST_F(HolderTest, CreateInstanceWithoutInputPortsNestsTheInitCode)
{
    // A fresh process, so createInstance really creates the holder.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process can report only through its exit code, so both checks are folded into it.
    // The second createInstance runs only if the first gave the nested code, and it must return
    // kOk although the first one reported a failure.
    EXPECT_EXIT(
        {
            const Result r = MidiDevice::createInstance();
            // init: no input port (0x19); createInstance: nest(…, 2).
            std::exit(r == nest(fail(0x19), 2) && MidiDevice::createInstance() == kOk ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(HolderTest, NoInputPortStillListsTheSynthesizerLastAndOutputWorks)
{
    // With just this port added, the output list has two entries: "Out A" at index 0 and the
    // synthesizer at index 1.
    loopback->addOutputPort("Out A");
    EXPECT_EQ(initHolder(), fail(0x19));
    auto holder = MidiDevice::instance();
    ASSERT_EQ(holder->outputInfos().size(), 2u);
    EXPECT_EQ(holder->outputInfos()[0]->name(), "Out A");
    EXPECT_EQ(holder->outputInfos()[1]->name(), kSoftSynthPortName);
    EXPECT_TRUE(holder->outputInfos()[1]->isSoftSynth());
    EXPECT_EQ(holder->openOutput(0), kOk);
    EXPECT_EQ(holder->startOutput(), kOk);
    holder->sendShortMessage(0x90, 60, 100, 0);
    ASSERT_EQ(loopback->sent("Out A").size(), 1u);
    EXPECT_EQ(loopback->sent("Out A")[0].bytes, (std::vector<uint8_t>{0x90, 60, 100}));
}

TEST_F(HolderTest, InputCodes)
{
    loopback->addInputPort("In A");
    loopback->addInputPort("In B");
    ASSERT_EQ(initHolder(), kOk);
    auto holder = MidiDevice::instance();
    struct Case {
        const char* what;
        Result got;
        Result want;
    };
    // The calls run while the array is being built, from top to bottom, so each row depends on the
    // state left by the rows above. Slot 1 is never opened, which gives fail(2) on start but kOk
    // on close; slot 0 is opened, started, refused a second start and then closed. Reordering rows
    // changes the expected codes.
    const Case cases[] = {
        {"open -1", holder->openInput(-1), fail(1)},
        {"open past the list", holder->openInput(2), fail(1)},
        {"start past the list", holder->startInput(2), fail(1)},
        {"start an empty slot", holder->startInput(1), fail(2)},
        {"close an empty slot", holder->closeInput(1), kOk},
        {"close past the list", holder->closeInput(200), fail(1)},
        {"open", holder->openInput(0), kOk},
        {"start", holder->startInput(0), kOk},
        {"a port opened twice fails to start", holder->startInput(0), fail(3)},
        {"close", holder->closeInput(0), kOk},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    // The refused second start must not have opened the port again, and the close must leave
    // nothing open.
    EXPECT_EQ(loopback->inputOpens("In A"), 1);
    EXPECT_EQ(loopback->openInputCount("In A"), 0);
}

TEST_F(HolderTest, OutputCodesAndSends)
{
    loopback->addInputPort("In");
    loopback->addOutputPort("Out");
    ASSERT_EQ(initHolder(), kOk);
    auto holder = MidiDevice::instance();
    // Before any output is opened, starting is an error but closing is not.
    EXPECT_EQ(holder->startOutput(), fail(1));
    EXPECT_EQ(holder->closeOutput(), kOk);
    EXPECT_EQ(holder->openOutput(-1), fail(1));
    // The list holds "Out" at 0 and the synthesizer at 1, so 5 lies past its end.
    EXPECT_EQ(holder->openOutput(5), fail(1));
    // The synthesizer's port without a loaded synthesizer makes no device.
    EXPECT_EQ(holder->openOutput(1), fail(2));
    ASSERT_EQ(holder->openOutput(0), kOk);
    ASSERT_EQ(holder->startOutput(), kOk);
    const uint8_t sysex[] = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    // A zero length and a null pointer must both send nothing; only the third call, with all nine
    // bytes and time 42, reaches the port.
    holder->sendSysEx(sysex, 0, 0);
    holder->sendSysEx(nullptr, 9, 0);
    holder->sendSysEx(sysex, 9, 42);
    // A program change has a single data byte, so the port must record two bytes and not the
    // padding zero.
    holder->sendShortMessage(0xC1, 5, 0, 0);
    const auto sent = loopback->sent("Out");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].bytes, std::vector<uint8_t>(sysex, sysex + 9));
    EXPECT_EQ(sent[0].time, 42u);
    EXPECT_EQ(sent[1].bytes, (std::vector<uint8_t>{0xC1, 5}));
    EXPECT_EQ(holder->closeOutput(), kOk);
    holder->sendShortMessage(0x90, 1, 1, 0); // no output: nothing
    EXPECT_EQ(loopback->sent("Out").size(), 2u);
}

TEST_F(HolderTest, AnOutputWhoseOpenFailedCountsAsClosed)
{
    loopback->addInputPort("In");
    loopback->addOutputPort("Out");
    loopback->addOutputPort("Busy");
    loopback->setOutputBusy("Busy", true);
    ASSERT_EQ(initHolder(), kOk);
    struct Case {
        const char* what;
        int32_t device;
        int32_t code;
        bool closed;
    };
    // The rows run in order on one holder. Device 1 is "Busy", whose refused open gives code 6 and
    // must leave the output closed; the next row shows that device 0 can still be opened after
    // that failure.
    const Case cases[] = {
        {"opened", 0, 0, false},
        {"its open refused", 1, 6, true},
        {"opened again", 0, 0, false},
        {"none", -1, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(midiDeviceSelect(kMidiOut, c.device), c.code) << c.what;
        EXPECT_EQ(isMidiOutClosed(), c.closed) << c.what;
    }
}

TEST_F(HolderTest, OnlyTheFirstPortStampsWithTheClock)
{
    loopback->addInputPort("In A");
    loopback->addInputPort("In B");
    ASSERT_EQ(initHolder(), kOk);
    auto holder = MidiDevice::instance();
    EXPECT_TRUE(holder->inputCallback(0)->isTimeStampEnabled());
    EXPECT_FALSE(holder->inputCallback(1)->isTimeStampEnabled());
}

TEST_F(HolderTest, ASecondCreateKeepsTheOpenDevices)
{
    loopback->addInputPort("In");
    ASSERT_EQ(initHolder(), kOk);
    auto holder = MidiDevice::instance();
    ASSERT_EQ(holder->openInput(0), kOk);
    ASSERT_EQ(holder->startInput(0), kOk);
    // Creating again must return kOk with the same holder and must not close or reopen the started
    // input.
    EXPECT_EQ(MidiDevice::createInstance(), kOk);
    EXPECT_EQ(MidiDevice::instance(), holder);
    EXPECT_EQ(loopback->openInputCount("In"), 1);
}

TEST_F(HolderTest, SendsRaceWithOutputChanges)
{
    loopback->addInputPort("In");
    loopback->addOutputPort("Out");
    ASSERT_EQ(initHolder(), kOk);
    auto holder = MidiDevice::instance();
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        while (!stop.load())
            holder->sendShortMessage(0x90, 60, 1, 0);
    });
    // Each round opens, starts and closes the output under a sender that never pauses, so sends
    // fall before, during and after each change. No messages are counted: the case requires that
    // the three calls keep succeeding.
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(holder->openOutput(0), kOk);
        ASSERT_EQ(holder->startOutput(), kOk);
        ASSERT_EQ(holder->closeOutput(), kOk);
    }
    // The sender uses stop and holder by reference, so it has to be joined before they go out of
    // scope.
    stop = true;
    sender.join();
}

} // namespace
} // namespace tess::test
