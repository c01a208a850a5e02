/*
 * Feeds short sequences of raw MIDI messages into an ActiveNoteTable and checks the note count and
 * the channel activity they leave, then checks that clear() brings both back to zero.
 */
#include <gtest/gtest.h>

#include <vector>

#include "devices/midi/ActiveNoteTable.h"

namespace tess {
namespace {

TEST(ActiveNoteTable, CountsAndReleases)
{
    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> messages;
        int32_t count;
        int32_t activity;
    };
    // Status 0x92 is a note-on for channel 2, hence the queries for channel 2, key 60 below. Key
    // 188 is masked to 7 bits: 188 - 128 = 60.
    const Case cases[] = {
        {"one note-on", {{0x92, 60, 100}}, 1, 3},
        {"note-on then two note-offs", {{0x92, 60, 100}, {0x82, 60, 0}, {0x82, 60, 0}}, 0, 3},
        {"two note-ons and one note-off", {{0x92, 60, 100}, {0x92, 60, 90}, {0x82, 60, 0}}, 0, 3},
        {"velocity 0 releases", {{0x92, 60, 100}, {0x92, 60, 0}}, 0, 3},
        {"a short note message does nothing", {{0x92, 60}}, 0, 0},
        {"other messages do nothing", {{0xB2, 60, 1}, {0xC2, 60}}, 0, 0},
        {"key taken to 7 bits", {{0x92, 60 + 128, 1}}, 1, 3},
    };
    for (const auto& c : cases) {
        ActiveNoteTable table;
        for (const auto& m : c.messages)
            table.update(m.data(), m.size());
        EXPECT_EQ(table.count(2, 60), c.count) << c.what;
        EXPECT_EQ(table.activity(2), c.activity) << c.what;
    }
    ActiveNoteTable table;
    // A null pointer has to be ignored even though the length claims three bytes.
    table.update(nullptr, 3);
    const uint8_t on[] = {0x90, 1, 1};
    table.update(on, 3);
    table.clear();
    EXPECT_EQ(table.count(0, 1), 0);
    EXPECT_EQ(table.activity(0), 0);
}

} // namespace
} // namespace tess
