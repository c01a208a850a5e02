// A key held on MIDI input while the sequence mode changes: the change ends
// the note in the window's table and in the engine, as its note-off would
// have, whichever way the mode goes.
#include <functional>

#include "styleplayer/AccEngineState.h"
#include "ui/audition/AuditionFixture.h"

namespace tess {
namespace {

using test::AuditionFixture;

constexpr uint8_t kDrums = 9, kKick = 36;

class ExternalInputModeSwitch : public AuditionFixture {
protected:
    void in(const std::vector<uint8_t>& bytes)
    {
        const MidiEvent e(bytes.data(), static_cast<int32_t>(bytes.size()), 0);
        window->onMidiInMessage(0, &e);
    }
    void mode(int index)
    {
        window->cmbSeqMode->setCurrentIndex(index);
        settle();
    }
    // The engine's own record of the notes it was given to play.
    static bool engineHolds(uint8_t channel, uint8_t key)
    {
        const AccPartChannel& part = g_acc.parts[channel];
        for (uint32_t i = 0; i < part.bNoteCnt; ++i)
            if (part.aSlot[i].bSrc == key)
                return true;
        return false;
    }
};

TEST_F(ExternalInputModeSwitch, AKeyHeldAcrossAModeChangeEndsEverywhere)
{
    // plays: the change starts the style, whose own notes fill the engine's
    // table.
    const struct {
        const char* what;
        int from;
        bool plays;
        std::function<void()> change;
    } rows[] = {
        {"External to Internal(Loop)", 2, false, [this] { mode(0); }},
        {"External to Internal(Auto)", 2, false, [this] { mode(1); }},
        {"External to Internal(Loop) and back", 2, false, [this] { mode(0), mode(2); }},
        {"External to a section played from the page", 2, true,
         [this] { window->slotSectionChange(0, 1), settle(); }},
        {"Internal(Loop) to External", 0, false, [this] { mode(2); }},
    };
    openWindow(true);
    // The kick the engine sounds, and the table's first and last places.
    const std::pair<uint8_t, uint8_t> held[] = {{kDrums, kKick}, {0, 0}, {15, 127}};
    const auto press = [this, &held](uint8_t status, uint8_t velocity) {
        for (const auto& [channel, key] : held)
            in({static_cast<uint8_t>(status | channel), key, velocity});
    };
    // While the style plays, its sequencer thread owns the engine's parts, so
    // they are read only when nothing plays.
    const auto expectHeld = [this, &held](bool yes, const char* when, bool engineToo = true) {
        for (const auto& [channel, key] : held) {
            EXPECT_EQ(window->midiInNoteTable().count(channel, key), yes ? 1 : 0) << when << ", " << int{key};
            if (engineToo) {
                EXPECT_EQ(engineHolds(channel, key), yes) << when << ", " << int{key};
            }
        }
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        window->toggledBtnSecPlay(false);
        mode(0);
        mode(2);
        in({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}); // the song's GM System On
        press(0x80, 0);                           // nothing left from the row before
        mode(row.from);
        press(0x90, 100);
        const bool taken = row.from == 2;
        expectHeld(taken, "pressed");
        ASSERT_EQ(window->engineNoteTable().count(kDrums, kKick) > 0, taken) << "the engine sounds the kick";
        row.change();
        expectHeld(false, "after the change", !row.plays);
        if (!row.plays) {
            EXPECT_EQ(window->engineNoteTable().count(kDrums, kKick), 0) << "the engine's kick ended";
        }
        press(0x80, 0);
        expectHeld(false, "released", !row.plays);
    }
    // External chosen again is no change: the keys are still down.
    press(0x90, 100);
    window->setSeqMode(2);
    expectHeld(true, "External again");
}

} // namespace
} // namespace tess
