/*
 * Turns ticks into microseconds and back with a TempoMap built from small songs that hold nothing
 * but tempo events. A table of cases covers the default tempo, tempo changes and unusual
 * divisions, and a separate test covers a tempo event that is cut short. The song must have its
 * events and its division before the map is built from it.
 */
#include <gtest/gtest.h>

#include "SequencerTestSupport.h"
#include "devices/sequencer/TempoMap.h"

namespace tess::test {
namespace {

std::unique_ptr<CSmf> songWith(uint16_t division, std::vector<CEvnt*> events)
{
    auto song = makeSong(events);
    song->getHead().setDivision(division);
    return song;
}

TEST(TempoMap, TimesOfTicks)
{
    struct Case {
        const char* what;
        uint16_t division;
        // Three data bytes give the microseconds per quarter, high byte first: 07 A1 20 is 500000
        // and 03 D0 90 is 250000. Each entry needs a partner in ticks, which is read with the same
        // index.
        std::vector<std::vector<uint8_t>> tempos; // at ticks 0, 960, … in order
        std::vector<uint32_t> ticks;
        uint64_t tick;
        uint64_t time;
    };
    // In the two-tempo row, 960 ticks are two quarters at 500000, or 1000000, and the remaining
    // 480 are one quarter at 250000, which makes 1250000.
    const Case cases[] = {
        {"no tempo: 500000 per quarter", 480, {}, {}, 480, 500000},
        {"one tempo at 0", 480, {{0x07, 0xA1, 0x20}}, {0}, 960, 1000000},
        {"the first tempo reaches back to tick 0", 480, {{0x03, 0xD0, 0x90}}, {960}, 480, 250000},
        {"two tempos", 480, {{0x07, 0xA1, 0x20}, {0x03, 0xD0, 0x90}}, {0, 960}, 1440, 1250000},
        {"a tempo of 0 is ignored", 480, {{0x07, 0xA1, 0x20}, {0x00, 0x00, 0x00}}, {0, 480}, 960, 1000000},
        {"division 0 plays at 480", 0, {}, {}, 480, 500000},
        {"an SMPTE division plays at 480", 0xE728, {}, {}, 480, 500000},
    };
    for (const auto& c : cases) {
        std::vector<CEvnt*> events;
        for (size_t i = 0; i < c.tempos.size(); ++i)
            events.push_back(newMeta(c.ticks[i], 0x51, c.tempos[i]));
        auto song = songWith(c.division, events);
        TempoMap map;
        map.build(song.get());
        // The 1000 added to the time is the start time passed as the second argument, so it must
        // cancel out.
        EXPECT_EQ(map.timeOf(c.tick), c.time) << c.what;
        // timeToTick turns the time back into the tick.
        EXPECT_EQ(map.timeToTick(1000 + c.time, 1000, 0), c.tick) << c.what;
        EXPECT_EQ(map.tickSpan(c.tick, 0), c.time) << c.what;
        // The end comes first and the start second. A span that ends before it starts gives 0, not
        // a wrapped unsigned difference.
        EXPECT_EQ(map.tickSpan(0, c.tick), c.tick ? 0u : c.time) << c.what;
    }
}

TEST(TempoMap, ADamagedTempoEventEndsTheMap)
{
    // The event at 480 has two data bytes where a tempo needs three. The one at 960 is well formed
    // but comes after it, so it must not reach the map either.
    auto song = songWith(480, {newMeta(0, 0x51, {0x07, 0xA1, 0x20}), newMeta(480, 0x51, {0x03, 0xD0}),
                               newMeta(960, 0x51, {0x03, 0xD0, 0x90})});
    TempoMap map;
    map.build(song.get());
    EXPECT_EQ(map.entries().size(), 1u);
    EXPECT_EQ(map.firstTempo(), 500000u);
}

} // namespace
} // namespace tess::test
