/*
 * Checks how bars are grouped by the set of channels that play in them, and which role each
 * channel gets from the length of its stretches. A test composes parts with play, and analyse
 * turns them into song records, runs analyzeChSuite and copies the results into a Suites. The
 * constructor of analyzeChSuite fills the suite list and order; applyRoles then writes the roles
 * into the records, where analyse reads them back.
 */
#include "SongRecords.h"
#include "engine/analysis/analyzeChSuite.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

// Quarter notes on `channel` in bars [from, to].
void play(std::vector<ComposedNote>& notes, uint8_t channel, uint32_t from, uint32_t to)
{
    // Both ends are included. A bar has 32 steps, so the notes fall on steps 0, 8, 16 and 24, and
    // each channel has a pitch of its own.
    for (uint32_t b = from; b <= to; ++b)
        for (uint32_t s = 0; s < 32; s += 8)
            notes.push_back(stepNote(channel, b, s, static_cast<uint8_t>(60 + channel), 6));
}

// Holds copies of the results, so it stays valid after the song records inside analyse are gone.
struct Suites {
    std::vector<tBarChSuite> list;
    std::vector<tChSuite> order;
    std::array<uint8_t, 16> roles{};
    std::vector<int32_t> labels() const
    {
        std::vector<int32_t> out;
        for (const auto& b : list)
            out.push_back(b.label);
        return out;
    }
    std::vector<int32_t> superLabels() const
    {
        std::vector<int32_t> out;
        for (const auto& b : list)
            out.push_back(b.superLabel);
        return out;
    }
};

Suites analyse(const std::vector<ComposedNote>& notes, uint32_t bars, const CBarFlags& flags = {},
               int32_t stepTicks = 60)
{
    SongSpec spec;
    spec.barLines = evenBarLines(bars);
    spec.notes = notes;
    CInfoSmf info;
    fillRecords(spec, info);
    Suites s;
    s.list.resize(2); // stale lists are replaced
    analyzeChSuite run(info, nullptr, flags, s.list, s.order, stepTicks);
    run.applyRoles(info.trkInfo);
    // The roles can be read only after applyRoles, because getTrkRole looks them up in the records
    // and not in the analyser.
    for (std::size_t c = 0; c < 16; ++c)
        s.roles[c] = info.getTrkRole(static_cast<int32_t>(c));
    return s;
}

TEST(ChannelSuites, IslandJoinsTheSideItSoundsLike)
{
    // Bars: X A A B C C X, then the two silent bars past the end. Channel 0 (a
    // melody) plays throughout; the others play short stretches.
    struct Case {
        const char* what;
        std::vector<std::array<uint32_t, 3>> parts; // channel, first bar, last bar
        std::vector<int32_t> labels;
        std::vector<int32_t> superLabels;
    };
    // Bar 3 is the island. In the first case it plays channels 0 to 3: it shares 0, 1 and 2 with
    // the left stretch but only 0 and 3 with the right, so its super label becomes 1. The second
    // case mirrors this and the island joins the right, where its own label changes to 3 as well;
    // joining the left keeps label 2.
    const Case cases[] = {
        {"the island plays on with the left stretch",
         {{0, 0, 6}, {1, 1, 3}, {2, 1, 3}, {3, 3, 5}, {4, 4, 5}},
         {0, 1, 1, 2, 3, 3, 0, 4, 4},
         {0, 1, 1, 1, 0, 0, 0, 0, 0}},
        {"the island starts the right stretch",
         {{0, 0, 6}, {4, 1, 2}, {3, 1, 3}, {1, 3, 5}, {2, 3, 5}},
         {0, 1, 1, 3, 3, 3, 0, 4, 4},
         {0, 0, 0, 3, 3, 3, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<ComposedNote> notes;
        for (const auto& p : c.parts)
            play(notes, static_cast<uint8_t>(p[0]), p[1], p[2]);
        const Suites s = analyse(notes, 7);
        EXPECT_EQ(s.labels(), c.labels) << c.what;
        EXPECT_EQ(s.superLabels(), c.superLabels) << c.what;
        EXPECT_EQ(s.roles[0], kRoleMelody) << c.what;
        // Channel 1 plays a single stretch of three bars in both cases, which is still short
        // enough for grace. Channel 9 never plays and keeps no role.
        EXPECT_EQ(s.roles[1], kRoleGrace) << c.what;
        EXPECT_EQ(s.roles[9], kRoleNone) << c.what;
    }
}

TEST(ChannelSuites, RolesFromStretchLengths)
{
    struct Case {
        const char* what;
        std::vector<std::array<uint32_t, 3>> parts;
        std::array<uint8_t, 3> roles; // channels 0, 1, 2
    };
    // The longest stretch counts, not the total: channel 0 plays four bars in the first case, but
    // never more than two in a row, so even the melody channel becomes grace.
    const Case cases[] = {
        {"never more than two bars: all grace", {{0, 0, 1}, {0, 4, 5}, {1, 2, 3}, {2, 6, 6}},
         {kRoleGrace, kRoleGrace, kRoleGrace}},
        {"long accompaniment is bone, long melody stays melody", {{0, 0, 7}, {1, 0, 7}, {2, 3, 3}},
         {kRoleMelody, kRoleBone, kRoleGrace}},
    };
    for (const Case& c : cases) {
        std::vector<ComposedNote> notes;
        for (const auto& p : c.parts)
            play(notes, static_cast<uint8_t>(p[0]), p[1], p[2]);
        const Suites s = analyse(notes, 8);
        for (std::size_t ch = 0; ch < 3; ++ch)
            EXPECT_EQ(s.roles[ch], c.roles[ch]) << c.what << " channel " << ch;
    }
}

TEST(ChannelSuites, SuitesSortedBySizeAndStable)
{
    std::vector<ComposedNote> notes;
    play(notes, 0, 0, 7);
    play(notes, 1, 2, 5);
    play(notes, 2, 4, 7);
    const Suites a = analyse(notes, 8);
    const Suites b = analyse(notes, 8);
    EXPECT_EQ(a.labels(), b.labels());
    ASSERT_FALSE(a.order.empty());
    // chMask has one bit per channel, so the bit count is the size of a suite, and sizes may only
    // fall or stay equal along the list. The check starts at 1 because it looks back one entry.
    for (std::size_t k = 1; k < a.order.size(); ++k)
        EXPECT_GE(__builtin_popcount(a.order[k - 1].chMask), __builtin_popcount(a.order[k].chMask));
    EXPECT_EQ(a.list.size(), 10u);
}

TEST(ChannelSuites, NoStepNoWork)
{
    std::vector<ComposedNote> notes;
    play(notes, 0, 0, 3);
    const Suites s = analyse(notes, 4, {}, 0);
    // The two entries are the stale ones analyse put there. With a step length of 0 the analysis
    // returns before it touches the list or the roles.
    EXPECT_EQ(s.list.size(), 2u);
    EXPECT_EQ(s.roles[0], kRoleNone);
}

TEST(ChannelSuites, DbcIslandInANearTieStaysApart)
{
    // X A A B C C X with the island as much like the left as the right: it
    // merges both ways, unless a DBC flag on the island alone keeps it from
    // the left.
    std::vector<ComposedNote> notes;
    // Bars 1 and 2 play channels {0, 1}, bar 3 plays {0, 1, 2}, and bars 4 and 5 play {0, 2}, so
    // the island shares exactly two channels with each side.
    for (const auto& p : std::vector<std::array<uint32_t, 3>>{{0, 0, 6}, {1, 1, 3}, {2, 3, 5}})
        play(notes, static_cast<uint8_t>(p[0]), p[1], p[2]);
    const Suites plain = analyse(notes, 7);
    CBarFlags flags;
    (void)flags.setDbc(3); // the flag list grows as needed
    const Suites dbc = analyse(notes, 7, flags);
    // In the plain run the left merge shows as super label 1 on bars 1 and 2, and the right merge
    // then gives bar 3 a 3. With the DBC flag the left merge does not happen, so bars 1 and 2 stay
    // at 0 while the right side is unchanged.
    EXPECT_EQ(plain.superLabels(), (std::vector<int32_t>{0, 1, 1, 3, 3, 3, 0, 0, 0}));
    EXPECT_EQ(dbc.superLabels(), (std::vector<int32_t>{0, 0, 0, 3, 3, 3, 0, 0, 0}));
    EXPECT_EQ(dbc.labels()[3], 3);
}

} // namespace
} // namespace tess::test
