// External-mode input arriving on its own thread while the GUI switches the
// sequence mode and the style parts: nothing shared goes unguarded (the
// thread sanitizer build runs this). However the threads interleave, every
// note ends: by its note-off, or by the change out of External that came
// between its note-on and its note-off. The order itself is driven in
// ExternalInputModeSwitchTest.
#include <atomic>
#include <thread>

#include "document/CodeMaps.h"
#include "ui/audition/AuditionFixture.h"

namespace tess {
namespace {

using test::AuditionFixture;

class ExternalInputThreads : public AuditionFixture {};

TEST_F(ExternalInputThreads, InputThreadAgainstModeAndPartChanges)
{
    openWindow(true);
    window->cmbSeqMode->setCurrentIndex(2);
    std::atomic<bool> done{false};
    std::atomic<int> fed{0};
    std::thread input([&] {
        const std::vector<uint8_t> gmOn{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
        const std::vector<uint8_t> xgOn{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
        const MidiEvent gm(gmOn.data(), static_cast<int32_t>(gmOn.size()), 0);
        const MidiEvent xg(xgOn.data(), static_cast<int32_t>(xgOn.size()), 0);
        window->onMidiInMessage(0, &gm);
        for (int i = 0; !done.load() || i < 200; ++i) {
            const auto key = static_cast<uint8_t>(36 + i % 24);
            const MidiEvent on(0x99, key, 100, 0), off(0x89, key, 0, 0);
            const MidiEvent section(0xB0, 3, secKindToGrid(static_cast<uint32_t>(i % 2)), 0);
            window->onMidiInMessage(0, &on);
            window->onMidiInMessage(0, &off);
            if (i % 16 == 0)
                window->onMidiInMessage(0, &section);
            if (i % 32 == 0)
                window->onMidiInMessage(0, &xg);
            fed.fetch_add(1);
        }
    });
    for (int round = 0; round < 20; ++round) {
        window->cmbSeqMode->setCurrentIndex(round % 2 == 0 ? 0 : 2);
        for (int part = 0; part < 8; ++part)
            window->enableState().stylePartEnabled[static_cast<size_t>(part)] = (round + part) % 3 != 0;
        settle();
    }
    window->cmbSeqMode->setCurrentIndex(2);
    done = true;
    input.join();
    settle();
    EXPECT_GE(fed.load(), 200);
    EXPECT_EQ(window->seqMode(), 2);
    for (uint8_t key = 36; key < 36 + 24; ++key)
        EXPECT_EQ(window->midiInNoteTable().count(9, key), 0) << "every note ended: " << int{key};
}

} // namespace
} // namespace tess
