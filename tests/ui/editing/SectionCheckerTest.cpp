// The section rules and meter routines on a real core.
#include "EditFixture.h"

#include "editing/SectionChecker.h"

namespace tess::test {
namespace {

using SectionChecks = EditFixture;

TEST_F(SectionChecks, CanPlaySectionTable)
{
    SectionChecker check(&core);
    struct Case {
        int kind;
        bool playing;
        bool withMains;
        bool expected;
    };
    const Case cases[] = {
        {12, true, false, true},   // Ending while playing, no Main
        {12, false, false, false}, // Ending while stopped, no Main
        {12, false, true, true},
        {8, false, true, true},    // Intro with a Main
        {8, false, false, false},
        {16, false, true, true},   // cross fill with a Main
        {5, false, true, true},    // Fill In BB: Main B present, the Fill itself absent
        {4, false, false, false},
        {0, false, true, true},
        {2, false, true, false},   // Main C absent
        {20, true, true, false},
        {-1, true, true, false},
    };
    for (const bool withMains : {true, false}) {
        load(editSong());
        if (!withMains) {
            for (int k : {4, 0, 1})
                ASSERT_EQ(core.clearSection(static_cast<uint32_t>(k)), kOk);
        }
        for (const Case& c : cases) {
            if (c.withMains != withMains)
                continue;
            EXPECT_EQ(check.canPlaySection(c.kind, c.playing), c.expected) << c.kind << " " << c.playing;
        }
    }
    EXPECT_TRUE(check.isFillWithoutMain(6));  // Fill In CC: Main C absent
    EXPECT_FALSE(check.isFillWithoutMain(0));
    EXPECT_TRUE(check.hasTrackAttribute(12, 1));
}

TEST_F(SectionChecks, SnapSectionRangeTable)
{
    SectionChecker check(&core);
    struct Case {
        int kind;
        uint32_t beg, end;
        uint32_t expBeg, expEnd;
    };
    const Case cases[] = {
        {4, 1000, 5000, 3080, 5000}, // one bar before the end
        {0, 0, 2000, 0, 1920},       // nearest line after the start
        {0, 0, 500, 0, 1920},        // nearest line is the start: one bar
        {12, 960, 4000, 960, 4800},  // the nearer line of the grid through the start
        {2, 0, 2000, 0, 2000},       // kind absent: untouched
    };
    for (const Case& c : cases) {
        uint32_t b = c.beg, e = c.end;
        EXPECT_EQ(check.snapSectionRange(c.kind, b, e), 0);
        EXPECT_EQ(b, c.expBeg) << c.kind << " " << c.beg << ".." << c.end;
        EXPECT_EQ(e, c.expEnd) << c.kind << " " << c.beg << ".." << c.end;
    }
}

TEST_F(SectionChecks, OneBarSectionNearOrPastTheSongEnd)
{
    SectionChecker check(&core);
    const tTimeSig fourFour{};
    struct Case {
        uint32_t position, songEnd;
        std::pair<uint32_t, uint32_t> expected;
    };
    const Case cases[] = {
        {960, 17280, {960, 2880}},
        {16800, 17280, {15360, 17280}}, // less than a bar before the end
        {0, 1000, {0, 1000}},           // a song shorter than a bar starts at 0
    };
    for (const Case& c : cases) {
        seamLog().playPosition = c.position;
        seamLog().endTime = c.songEnd;
        EXPECT_EQ(check.createOneBarSection(9, fourFour), 0);
        EXPECT_EQ(range(9), c.expected) << c.position;
    }
    // The meter the section has already: nothing changes.
    const std::string doc = document();
    EXPECT_EQ(check.applySectionTimeSignature(0, fourFour), 0);
    EXPECT_EQ(document(), doc);
}

} // namespace
} // namespace tess::test
