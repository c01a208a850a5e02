// External mode: the song coming in on MIDI input drives the style player.
#include <thread>

#include "devices/sequencer/CMidiAccessor.h"
#include "document/CodeMaps.h"
#include "ui/audition/AuditionFixture.h"

namespace tess {
namespace {

using test::AuditionFixture;

// Feeds MIDI events straight into the window's input handler and checks what reaches the style
// player's note table, the output port and the selected section. Most tests go through
// enterExternal(), which loads a song, switches to mode 2 and empties the output record. Input
// notes are counted in the window's own table from the start, but the player gets them only after
// a GM System On has come in. The handler runs on the caller's thread, so output can be read at
// once, while section changes wait for the GUI thread and need settle().
const std::vector<uint8_t> kGmOn{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
const std::vector<uint8_t> kXgOn{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};

class ExternalInput : public AuditionFixture {
protected:
    void enterExternal()
    {
        openWindow(true);
        window->cmbSeqMode->setCurrentIndex(2);
        // An ASSERT in a helper leaves only the helper; the test that called it runs on, already
        // marked as failed.
        ASSERT_EQ(window->seqMode(), 2);
        loopback->clearSent(kOut);
    }
    void shortIn(uint8_t status, uint8_t d1, uint8_t d2, int port = 0)
    {
        const MidiEvent e(status, d1, d2, 0);
        window->onMidiInMessage(port, &e);
    }
    void longIn(const std::vector<uint8_t>& bytes)
    {
        // The event is built from a pointer to the caller's bytes, which stay alive for the whole
        // call.
        const MidiEvent e(bytes.data(), static_cast<int32_t>(bytes.size()), 0);
        window->onMidiInMessage(0, &e);
    }
    static bool isPartMode(const std::vector<uint8_t>& m, uint8_t part, uint8_t value)
    {
        return m == std::vector<uint8_t>{0xF0, 0x43, 0x10, 0x4C, 0x08, part, 0x07, value, 0xF7};
    }
};

TEST_F(ExternalInput, NotesWaitForTheSongsGmSystemOn)
{
    enterExternal();
    shortIn(0x90, 60, 100);
    EXPECT_EQ(window->midiInNoteTable().count(0, 60), 1) << "counted all the same";
    settle();
    const size_t before = sent().size();
    EXPECT_EQ(before, 0u) << "nothing reached the player or the output";

    longIn(kGmOn); // system exclusive goes in, and once GM is on also out
    ASSERT_FALSE(sent().empty());
    EXPECT_EQ(sent().back(), kGmOn);
}

TEST_F(ExternalInput, ThePlayerHearsNotesOnlyAfterTheGmSystemOn)
{
    enterExternal();
    // Adds up the activity of all 16 channels, so a note counts wherever the player puts it.
    const auto sounded = [this] {
        int notes = 0;
        for (uint8_t ch = 0; ch < 16; ++ch)
            notes += window->engineNoteTable().activity(ch);
        return notes;
    };
    const int before = sounded();
    for (int key : {36, 38, 42})
        shortIn(0x99, static_cast<uint8_t>(key), 100);
    EXPECT_EQ(sounded(), before) << "fed before the song's GM System On";
    longIn(kGmOn);
    // A new starting value, so that anything the GM System On itself set sounding is not credited
    // to the keys that follow.
    const int afterGm = sounded();
    for (int key : {36, 38, 42})
        shortIn(0x99, static_cast<uint8_t>(key), 100);
    EXPECT_GT(sounded(), afterGm);
}

TEST_F(ExternalInput, OnlyTheFirstPortFeedsThePlayer)
{
    enterExternal();
    // The same key comes in on five ports, and a count of 1 shows that four were ignored.
    for (int port = 0; port < 5; ++port)
        shortIn(0x90, 62, 90, port);
    EXPECT_EQ(window->midiInNoteTable().count(0, 62), 1);
}

TEST_F(ExternalInput, OtherModesIgnoreInput)
{
    openWindow(true);
    shortIn(0x90, 60, 100);
    longIn(kGmOn);
    EXPECT_EQ(window->midiInNoteTable().count(0, 60), 0);
    EXPECT_TRUE(sent().empty());
}

TEST_F(ExternalInput, XgSystemOnRestoresTheDrumPartsOnceBeforeTheNextForwardedMessage)
{
    enterExternal();
    longIn(kGmOn);
    longIn(kXgOn);
    auto out = sent();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), kXgOn) << "the XG System On itself goes out first";
    loopback->clearSent(kOut);

    // Here the GM System On serves as the next message to be forwarded. The two part mode
    // messages, for parts 8 and 9, must go out ahead of it, so that the drum parts are right
    // before anything else arrives.
    longIn(kGmOn);
    out = sent();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_TRUE(isPartMode(out[0], 8, 3));
    EXPECT_TRUE(isPartMode(out[1], 9, 2));
    EXPECT_EQ(out[2], kGmOn);
    loopback->clearSent(kOut);

    longIn(kGmOn);
    EXPECT_EQ(sent(), (std::vector<std::vector<uint8_t>>{kGmOn})) << "only once";
}

TEST_F(ExternalInput, AStopIsNotPrecededByTheRepair)
{
    enterExternal();
    longIn(kGmOn);
    longIn(kXgOn);
    loopback->clearSent(kOut);
    // The stop goes out alone as one byte, even though a repair is pending and the event was built
    // with two data bytes.
    shortIn(0xFC, 0, 0);
    EXPECT_EQ(sent(), (std::vector<std::vector<uint8_t>>{{0xFC}}));
}

TEST_F(ExternalInput, SectionControllerChangesTheSectionOnTheGuiThread)
{
    enterExternal();
    // The controller carries the section in the grid's coding, so the index 1 has to be converted
    // first.
    const uint8_t mainB = secKindToGrid(1);
    std::thread input([this, mainB] { shortIn(0xB0, 3, mainB); });
    // The input thread has ended before the section is read, so the old value shows that the
    // change is queued, not merely late.
    input.join();
    EXPECT_EQ(window->currentStyleSection(), 0) << "nothing happens on the input thread";
    settle();
    EXPECT_EQ(window->currentStyleSection(), 1);
    EXPECT_EQ(window->cmbSec->currentIndex(), 1);
    shortIn(0xB0, 3, secKindToGrid(0)); // Main A is a section too
    settle();
    EXPECT_EQ(window->currentStyleSection(), 0);
}

} // namespace
} // namespace tess
