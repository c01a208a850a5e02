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
    const std::vector<uint8_t> keyDown{0x90 | kDrums, kKick, 100}, keyUp{0x80 | kDrums, kKick, 0};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        window->toggledBtnSecPlay(false);
        mode(0);
        mode(2);
        in({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}); // the song's GM System On
        in(keyUp);                                // nothing left from the row before
        mode(row.from);
        in(keyDown);
        const bool taken = row.from == 2;
        ASSERT_EQ(window->midiInNoteTable().count(kDrums, kKick), taken ? 1 : 0);
        ASSERT_EQ(engineHolds(kDrums, kKick), taken);
        ASSERT_EQ(window->engineNoteTable().count(kDrums, kKick) > 0, taken) << "the engine sounds it";
        row.change();
        EXPECT_EQ(window->midiInNoteTable().count(kDrums, kKick), 0) << "ended by the change";
        EXPECT_FALSE(engineHolds(kDrums, kKick)) << "ended by the change";
        if (!row.plays) {
            EXPECT_EQ(window->engineNoteTable().count(kDrums, kKick), 0) << "the engine's note ended";
        }
        in(keyUp);
        EXPECT_EQ(window->midiInNoteTable().count(kDrums, kKick), 0);
        EXPECT_FALSE(engineHolds(kDrums, kKick));
    }
}

} // namespace
} // namespace tess
