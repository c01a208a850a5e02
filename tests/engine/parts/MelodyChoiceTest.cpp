/*
 * Feeds hand-built channel records to the song-level melody judgment and checks which channels
 * come out as melody. recordOf expands a short Chan into the CTrkInfo that judgeSong reads, and
 * judgeSong writes its verdict back into the same list. Each case is then compared channel by
 * channel, so a record's position in a case is its channel number.
 */
#include "engine/parts/estimateMelodyPart.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

// A channel record as the channel analysis leaves it.
struct Chan {
    uint8_t atri = kAtriMelody;
    bool strict = true; // monoMelo and meloSeq
    int activeBars = 10;
    int notes = 100;
    int tooShort = 0;
    int vocal = 100;
    uint8_t program = 80;
};

CTrkInfo recordOf(const Chan& c)
{
    CTrkInfo t;
    t.asgn.atri = c.atri;
    t.asgn.pro = {0, 0, c.program};
    t.agregate.existNote = c.notes > 0 ? 1 : 0;
    t.agregate.monoMelo = c.strict ? 1 : 0;
    t.agregate.meloSeq = c.strict ? 1 : 0;
    t.agregate.sumShortNote = c.notes;
    t.agregate.sumTooShortNote = c.tooShort;
    t.agregate.sumVocalRange = c.vocal;
    t.agregate.meloSeqCount = c.notes / 2;
    // Two bars more than the active ones, left at their defaults, so the list length and the count
    // of bars with notes differ: 10 active bars give 12 entries.
    t.agregate.CountNote.resize(size_t(c.activeBars) + 2);
    for (int b = 0; b < c.activeBars; ++b)
        t.agregate.CountNote[size_t(b)].numNote = 3;
    return t;
}

TEST(MelodyChoice, CandidatesAndPruning)
{
    // Ends the list of each case but the last. A list made up of melody candidates alone keeps
    // none of them, so a case needs this second kind of channel to get a melody at all.
    const Chan bass{kAtriBass, false, 40, 100, 0, 0, 33};
    struct Case {
        const char* what;
        std::vector<Chan> channels;
        std::vector<bool> melo;
    };
    const Case cases[] = {
        // 40 and 30 bars both survive the first step; the vocal range then
        // drops the first.
        {"40/30 both kept",
         {{kAtriMelody, true, 40, 100, 0, 20, 80}, {kAtriMelody, true, 30, 100, 0, 90, 81}, bass},
         {false, true, false}},
        // 40 and 20: the second goes at once, its better vocal range unused.
        {"40/20 second dropped",
         {{kAtriMelody, true, 40, 100, 0, 20, 80}, {kAtriMelody, true, 20, 100, 0, 90, 81}, bass},
         {true, false, false}},
        {"one strict candidate", {{kAtriMelody, false, 50}, {kAtriMelody, true, 10, 100, 0, 100, 81}, bass},
         {false, true, false}},
        {"too many too-short notes", {{kAtriMelody, true, 40, 100, 90}, bass}, {false, false}},
        {"equal values: most bars, then lowest channel",
         {{kAtriMelody, true, 10, 100, 0, 100, 80}, {kAtriMelody, true, 10, 100, 0, 100, 81},
          {kAtriMelody, true, 10, 100, 0, 100, 82}, bass},
         {true, false, false, false}},
        {"same voice joins the melody",
         {{kAtriMelody, true, 40, 100, 0, 100, 80}, {kAtriMelody, false, 5, 100, 0, 0, 80}, bass},
         {true, true, false}},
        {"every channel melody: none kept", {{kAtriMelody, true, 40}}, {false}},
    };
    OrvathConfig config;
    for (const Case& c : cases) {
        std::vector<CTrkInfo> list;
        for (const Chan& ch : c.channels)
            list.push_back(recordOf(ch));
        ASSERT_EQ(estimateMelodyPart(&config).judgeSong(list), kOk) << c.what;
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].isMelo(), c.melo[i]) << c.what << " channel " << i;
            // The enable flag must come out as the opposite of the melody flag, also where no
            // melody is kept.
            EXPECT_EQ(list[i].isEnable(), !c.melo[i]) << c.what << " channel " << i;
        }
    }
}

} // namespace
} // namespace tess
