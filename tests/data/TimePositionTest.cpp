/*
 * Checks the conversions between ticks and bar, beat and tick, the stepping and snapping to bar
 * lines, and a few song helpers that use the same times. Most tests use a division of 480, where a
 * 4/4 bar has 1920 ticks and a 3/4 bar 1440. A list of time signatures governs each position
 * through its last usable entry at or before it; what applies before the first entry depends on
 * the method. The later tests shift the events of a song built in memory and check the quantize
 * step.
 */
#include "TrackDump.h"
#include "document/CInfoSmf.h"
#include "document/CTrkInfo.h"
#include "document/CodeMaps.h"
#include "model/CSmf.h"
#include "model/CSmfUtil.h"
#include "support/SmfBuilder.h"

#include <gtest/gtest.h>

#include <vector>

using tess::CSmfUtil;
using tess::tTimeSig;
using Sigs = std::vector<tTimeSig>;

namespace {

// Bars and beats count from 1 and ticks from 0, so tick 0 of a song is 1:1:0.
struct Bbt {
    int32_t bar;
    uint16_t beat;
    uint16_t tick;
};

// EXPECT_EQ is used because ASSERT_EQ cannot stand in a function that returns a value. If the
// conversion writes nothing, bar stays at -1, which no row expects.
Bbt toBbt(uint32_t tick, const Sigs& sigs, uint16_t division = 480)
{
    Bbt p{-1, 0, 0};
    EXPECT_EQ(CSmfUtil::tickToBarBeatTick(tick, sigs, division, p.bar, p.beat, p.tick), 0u);
    return p;
}

// The first change falls on a bar line, 3840 being two 4/4 bars. The second falls in the middle of
// bar 2, which began at 1920.
const Sigs k44then34{{0, 4, 4}, {3840, 3, 4}};
const Sigs kChangeMidBar{{0, 4, 4}, {2880, 3, 4}};

TEST(TimePosition, TickToBarBeatTick)
{
    struct Case {
        Sigs sigs;
        uint32_t tick;
        Bbt want;
    };
    // A beat is division * 4 / denominator, so in 6/8 it has 240 ticks and a bar 1440: tick 1690
    // is 250 into bar 2, which is beat 2, tick 10. With the change in mid bar, 2880 / 1920 gives
    // one whole bar, so bar 2 starts a second time at 2880.
    const Case cases[] = {
        {{}, 0, {1, 1, 0}},
        {{}, 1919, {1, 4, 479}},
        {{}, 1920, {2, 1, 0}},
        {k44then34, 3839, {2, 4, 479}},
        {k44then34, 3840, {3, 1, 0}},
        {k44then34, 5280, {4, 1, 0}},
        // A partial bar before a change is not counted.
        {kChangeMidBar, 2000, {2, 1, 80}},
        {kChangeMidBar, 2880, {2, 1, 0}},
        // Before the first entry 4/4 counts from tick 0.
        {{{3840, 3, 4}}, 1920, {2, 1, 0}},
        {{{3840, 3, 4}}, 3840 + 1440, {4, 1, 0}},
        {{{0, 6, 8}}, 1440 + 250, {2, 2, 10}},
    };
    for (const auto& c : cases) {
        const Bbt got = toBbt(c.tick, c.sigs);
        EXPECT_EQ(got.bar, c.want.bar) << "tick " << c.tick;
        EXPECT_EQ(got.beat, c.want.beat) << "tick " << c.tick;
        EXPECT_EQ(got.tick, c.want.tick) << "tick " << c.tick;
    }
}

TEST(TimePosition, BarBeatTickToTick)
{
    struct Case {
        Sigs sigs;
        uint32_t bar;
        uint16_t beat, tick;
        tess::Result code;
        uint32_t want;
    };
    // The example 2:3:10 is 1920 + 2 * 480 + 10 = 2890. Where a change in mid bar gives two places
    // the same name, the later one is meant: tick 2000 reads as 2:1:80, but 2:1:80 converts to
    // 2960.
    const Case cases[] = {
        {{}, 1, 1, 0, 0, 0},
        {{}, 2, 3, 10, 0, 2890},
        // Beyond the bar or the beat: refused, not carried into the next.
        {{}, 1, 5, 0, 0x80000003u, 0},
        {{}, 1, 4, 479, 0, 1919},
        {{}, 1, 4, 480, 0x80000003u, 0},
        {k44then34, 4, 4, 0, 0x80000003u, 0},
        {k44then34, 4, 3, 479, 0, 5280 + 1439},
        {{}, 1, 0, 0, 0x80000002u, 0},
        // Beat 0 of a later bar names no position; it is not the previous bar's last beat.
        {{}, 2, 0, 0, 0x80000003u, 0},
        {{}, 2, 0, 479, 0x80000003u, 0},
        {k44then34, 4, 0, 0, 0x80000003u, 0},
        {k44then34, 3, 0, 0, 0x80000003u, 0},
        {{}, 0, 1, 0, 0x80000004u, 0},
        {kChangeMidBar, 2, 1, 80, 0, 2960},
        {kChangeMidBar, 2, 1, 0, 0, 2880},
        {k44then34, 3, 2, 5, 0, 3840 + 485},
        {k44then34, 4, 1, 0, 0, 5280},
        // Beyond the 32-bit tick range.
        {{}, 0xFFFFFFFFu, 1, 0, 0x80000005u, 0},
    };
    for (const auto& c : cases) {
        uint32_t tick = 12345;
        EXPECT_EQ(CSmfUtil::barBeatTickToTick(c.bar, c.beat, c.tick, c.sigs, 480, tick), c.code)
            << c.bar << ":" << c.beat << ":" << c.tick;
        // On an error the output keeps its old value, here 12345.
        EXPECT_EQ(tick, c.code == 0 ? c.want : 12345u) << c.bar << ":" << c.beat << ":" << c.tick;
    }
}

TEST(TimePosition, BarBeatTickInvertsTickToBarBeatTickOnBarLineChanges)
{
    // Each change lies on a bar line, because only then does every position have a name of its
    // own: 5280 to 8160 is two 6/8 bars of 1440, and 8160 to 20160 is five 5/4 bars of 2400. The
    // step of 37 shares no factor with the beat lengths and so lands on many different ticks
    // within a beat.
    const Sigs sigs{{0, 4, 4}, {3840, 3, 4}, {5280, 6, 8}, {8160, 5, 4}, {20160, 7, 16}};
    for (uint32_t t = 0; t < 30000; t += 37) {
        const Bbt p = toBbt(t, sigs);
        uint32_t back = 0;
        ASSERT_EQ(CSmfUtil::barBeatTickToTick(static_cast<uint32_t>(p.bar), p.beat, p.tick, sigs, 480, back), 0u);
        ASSERT_EQ(back, t) << p.bar << ":" << p.beat << ":" << p.tick;
    }
}

// A song may repeat its time signature every bar; converting a late
// position must stay linear in the list.
TEST(TimePosition, LongSignatureListsConvertQuickly)
{
    // Entry i starts bar i + 1, so the last of the 200000 entries governs bar 200000. Beat 2, tick
    // 7 adds 480 + 7 = 487 to its start.
    Sigs sigs;
    for (uint32_t i = 0; i < 200000; ++i)
        sigs.push_back({i * 1440, 3, 4});
    uint32_t tick = 0;
    EXPECT_EQ(CSmfUtil::barBeatTickToTick(200000, 2, 7, sigs, 480, tick), 0u);
    EXPECT_EQ(tick, 199999u * 1440 + 487);
    const Bbt p = toBbt(tick, sigs);
    EXPECT_EQ(p.bar, 200000);
    EXPECT_EQ(p.beat, 2);
    EXPECT_EQ(p.tick, 7);
}

TEST(TimePosition, BarIndexAndTicksToWholeBars)
{
    const std::vector<uint32_t> lines{0, 1920, 3840};
    // The index counts from 0 and names the last bar line at or before the tick. An empty list and
    // a tick before the first line both give 0.
    EXPECT_EQ(CSmfUtil::getBarIndex(1919, lines), 0u);
    EXPECT_EQ(CSmfUtil::getBarIndex(1920, lines), 1u);
    EXPECT_EQ(CSmfUtil::getBarIndex(99999, lines), 2u);
    EXPECT_EQ(CSmfUtil::getBarIndex(5, {}), 0u);
    EXPECT_EQ(CSmfUtil::getBarIndex(5, {100, 200}), 0u);

    // The result is what is missing to a whole number of bars: 3000 is 1080 past one 4/4 bar, and
    // 1920 - 1080 = 840. Only the distance counts, so start and end may be swapped.
    EXPECT_EQ(CSmfUtil::getTicksToWholeBars(480, 4, 4, 0, 3000), 840u);
    EXPECT_EQ(CSmfUtil::getTicksToWholeBars(480, 4, 4, 3000, 0), 840u);
    EXPECT_EQ(CSmfUtil::getTicksToWholeBars(480, 4, 4, 0, 3840), 0u);
    EXPECT_EQ(CSmfUtil::getTicksToWholeBars(480, 4, 4, 700, 700), 0u);
    EXPECT_EQ(CSmfUtil::getTicksToWholeBars(480, 3, 8, 0, 800), 640u);
}

TEST(TimePosition, StepAndSnapOnOneSignature)
{
    const tTimeSig s44{0, 4, 4};
    struct Step {
        uint32_t pos, origin;
        uint8_t flag;
        uint32_t n, want;
    };
    // The bar lines form a grid through the origin, and with n at 0 the step goes to a line on the
    // side away from it. The flag matters only when the position is already on a line, and its
    // meaning turns round with the side: after the origin flag 1 stays and flag 0 goes on, so 1920
    // becomes 3840, while before it flag 0 stays and flag 1 goes on, so 5760 becomes 3840.
    const Step steps[] = {
        {1920, 0, 1, 0, 1920}, {1920, 0, 0, 0, 3840}, {0, 0, 1, 0, 0}, {0, 0, 0, 0, 0},
        {5000, 9600, 1, 0, 3840}, {5000, 9600, 0, 0, 3840},
        {5760, 9600, 1, 0, 3840}, {5760, 9600, 0, 0, 5760},
        {100, 0, 0, 0, 1920}, {100, 0, 1, 0, 1920},
        // N > 0 counts from the origin on the side of the position.
        {100, 0, 0, 2, 3840}, {0, 0, 1, 2, 3840}, {0, 0, 0, 2, 0}, {5000, 9600, 0, 1, 7680},
        {5000, 1000, 0, 3, 1000 + 5760},
        // A grid line below tick 0 reads as 0.
        {100, 1920, 0, 5, 0}, {100, 1000, 1, 0, 0},
    };
    for (const auto& c : steps)
        EXPECT_EQ(CSmfUtil::stepBars(480, s44, c.pos, c.origin, c.flag, c.n), c.want)
            << c.pos << " origin " << c.origin << " flag " << int(c.flag) << " n " << c.n;

    struct Snap {
        uint32_t pos, origin, n, want;
    };
    // With n at 0 the nearest line wins, and exactly half a bar goes back: 960 gives 0 and 961
    // gives 1920. With n above 0 the distance from the origin is n bars, on the side of the
    // position, and a position on the origin itself goes forward.
    const Snap snaps[] = {
        {960, 0, 0, 0}, {961, 0, 0, 1920}, {1920, 0, 0, 1920}, {959, 0, 0, 0},
        {1000, 100, 0, 100}, {1061, 100, 0, 2020}, {50, 1000, 0, 1000}, {10, 1000, 0, 0},
        {100, 3840, 1, 1920}, {100, 3840, 3, 0}, {3840, 3840, 1, 5760},
    };
    for (const auto& c : snaps)
        EXPECT_EQ(CSmfUtil::snapToBar(480, s44, c.pos, c.origin, c.n), c.want)
            << c.pos << " origin " << c.origin << " n " << c.n;
}

TEST(TimePosition, RoundAndNearestUseTheGoverningSignature)
{
    // Flag 1 rounds down and flag 0 rounds up, and a position on a bar line stays. Lines are
    // counted from the start of the governing signature, so 4000 goes up to 3840 + 1440 = 5280,
    // and the halfway point there is 720 ticks.
    EXPECT_EQ(CSmfUtil::roundToBar(480, k44then34, 1000, 1), 0u);
    EXPECT_EQ(CSmfUtil::roundToBar(480, k44then34, 1000, 0), 1920u);
    EXPECT_EQ(CSmfUtil::roundToBar(480, k44then34, 1920, 0), 1920u);
    EXPECT_EQ(CSmfUtil::roundToBar(480, k44then34, 4000, 0), 5280u);
    EXPECT_EQ(CSmfUtil::nearestBar(480, k44then34, 960), 0u);
    EXPECT_EQ(CSmfUtil::nearestBar(480, k44then34, 961), 1920u);
    EXPECT_EQ(CSmfUtil::nearestBar(480, k44then34, 3840 + 720), 3840u);
    EXPECT_EQ(CSmfUtil::nearestBar(480, k44then34, 3840 + 721), 5280u);
    // No entry at or before the position: unchanged.
    const Sigs late{{3840, 3, 4}};
    EXPECT_EQ(CSmfUtil::roundToBar(480, late, 1000, 1), 1000u);
    EXPECT_EQ(CSmfUtil::nearestBar(480, late, 1000), 1000u);
    EXPECT_EQ(CSmfUtil::roundToBar(480, {}, 1000, 0), 1000u);
    EXPECT_EQ(CSmfUtil::nearestBar(480, {}, 1000), 1000u);
}

// A zero numerator, denominator or division must never divide by zero: list
// operations pass over such signatures, single-signature ones keep the position.
TEST(TimePosition, ZeroLengthsGiveSafeValues)
{
    struct Conv {
        Sigs sigs;
        uint16_t division;
        uint32_t tick;
        Bbt want;
    };
    // An entry without a length leaves the one before it in force, or 4/4 if there is none, so
    // 2880 after a 3/4 start is still bar 3. In the last row a beat would be half a tick and is
    // taken as 1: tick 7 is two bars of 3 and one beat more, thus 3:2:0.
    const Conv convs[] = {
        {{{0, 4, 0}}, 480, 1920, {2, 1, 0}},
        {{{0, 0, 4}}, 480, 1920, {2, 1, 0}},
        {{{0, 3, 4}, {1440, 0, 0}}, 480, 2880, {3, 1, 0}},
        // Division 0: one-tick beats.
        {{}, 0, 10, {3, 3, 0}},
        // A beat shorter than a tick is taken as one tick.
        {{{0, 3, 8}}, 1, 7, {3, 2, 0}},
    };
    for (const auto& c : convs) {
        const Bbt got = toBbt(c.tick, c.sigs, c.division);
        EXPECT_EQ(got.bar, c.want.bar) << "tick " << c.tick;
        EXPECT_EQ(got.beat, c.want.beat) << "tick " << c.tick;
        EXPECT_EQ(got.tick, c.want.tick) << "tick " << c.tick;
        uint32_t back = 0;
        // Converting back must use the same replacement lengths, otherwise the tick would not
        // return.
        EXPECT_EQ(CSmfUtil::barBeatTickToTick(static_cast<uint32_t>(got.bar), got.beat, got.tick,
                                              c.sigs, c.division, back), 0u);
        EXPECT_EQ(back, c.tick);
    }

    const tTimeSig bad[] = {{0, 0, 4}, {0, 4, 0}, {0, 0, 0}};
    for (const auto& s : bad) {
        EXPECT_EQ(CSmfUtil::getTicksToWholeBars(480, s.numerator, s.denominator, 0, 100), 0u);
        for (uint8_t flag : std::initializer_list<uint8_t>{0, 1})
            for (uint32_t n : {0u, 2u})
                EXPECT_EQ(CSmfUtil::stepBars(480, s, 1234, 0, flag, n), 1234u);
        EXPECT_EQ(CSmfUtil::snapToBar(480, s, 1234, 0, 0), 1234u);
        EXPECT_EQ(CSmfUtil::snapToBar(480, s, 1234, 0, 1), 1234u);
        EXPECT_EQ(CSmfUtil::roundToBar(480, {s}, 1234, 1), 1234u);
        EXPECT_EQ(CSmfUtil::nearestBar(480, {s}, 1234), 1234u);
    }
    // Division 0 gives beats of one tick and 4/4 bars of 4, so 3 ticks lack 1 and tick 5 is
    // nearest to 4.
    EXPECT_EQ(CSmfUtil::getTicksToWholeBars(0, 4, 4, 0, 3), 1u);
    EXPECT_EQ(CSmfUtil::nearestBar(0, {{0, 4, 4}}, 5), 4u);
    // The signature with no length is passed over; 4/4 at 0 still governs.
    const Sigs mixed{{0, 4, 4}, {1000, 0, 4}};
    EXPECT_EQ(CSmfUtil::roundToBar(480, mixed, 1500, 1), 0u);
    EXPECT_EQ(CSmfUtil::nearestBar(480, mixed, 1500), 1920u);
}

} // namespace

namespace {

TEST(TimePosition, BeatsPerBarOfEveryBarStart)
{
    // The 7 already in the list shows that the results are added behind what is there, so a caller
    // who wants a fresh list has to clear it.
    std::vector<int32_t> out{7};
    EXPECT_EQ(CSmfUtil::getBeatsPerBarList({0, 1920, 3840, 5280}, k44then34, out), 0u);
    EXPECT_EQ(out, (std::vector<int32_t>{7, 4, 4, 3, 3})); // appended, not cleared

    out.clear();
    EXPECT_EQ(CSmfUtil::getBeatsPerBarList({0, 1920, 3840}, {}, out), tess::kOk);
    EXPECT_EQ(out, (std::vector<int32_t>{4, 4, 4}));

    // Before the first entry 4 applies; an unusable entry is passed over.
    out.clear();
    // The entry at 3360 has no beats, so the 3/4 from 1920 stays in force for the last two bars.
    EXPECT_EQ(CSmfUtil::getBeatsPerBarList({0, 1920, 3360, 4800}, {{1920, 3, 4}, {3360, 0, 4}}, out), tess::kOk);
    EXPECT_EQ(out, (std::vector<int32_t>{4, 3, 3, 3}));

    // From the song information's own bar-line and time-signature lists.
    tess::CInfoSmf info;
    info.BarLine = {0, 1920, 3840, 5280};
    info.TS = k44then34;
    // This overload takes bar lines and signatures from the song information and appends in the
    // same way.
    out.assign(1, 9);
    EXPECT_EQ(CSmfUtil::getBeatsPerBarList(info, out), 0u);
    EXPECT_EQ(out, (std::vector<int32_t>{9, 4, 4, 3, 3}));
}

} // namespace


namespace {

using tess::test::SmfBuilder;
using tess::test::TrackBuilder;

// Collects only the event times, in track order. The track must exist, since the pointer is used
// without a check.
std::vector<uint32_t> times(const tess::CSmf& smf, uint32_t track)
{
    std::vector<uint32_t> out;
    for (const auto& e : tess::test::dump(*smf.getTrack(track)))
        out.push_back(e.time);
    return out;
}

TEST(TimePosition, ShiftFromFirstNoteMovesOnlyFromTheFirstSoundingNote)
{
    // The builder takes the time since the previous event, so the first track has events at 0, 0,
    // 100, 480, 960, 1000 and 1000, and the first sounding note is at 480.
    const auto bytes = SmfBuilder()
                           .header(1, 2, 480)
                           .track(TrackBuilder()
                                      .text(0, 0x03, "Song")
                                      .tempo(0, 500000)
                                      .noteOn(100, 0, 60, 0) // velocity 0: not a note-on
                                      .noteOn(380, 0, 60, 100)
                                      .noteOff(480, 0, 60)
                                      .text(40, 0x06, "Main A")
                                      .endOfTrack(0))
                           .track(TrackBuilder().control(0, 1, 7, 100).control(960, 1, 10, 64).endOfTrack(0))
                           .bytes();
    struct Case {
        int32_t offset;
        std::vector<uint32_t> first;
    };
    // Events before that note keep their times, even the silent note at 100. With -600 the note
    // stops at 0 and the later ones become 360 and 400. The order in the track does not change, so
    // a 0 follows the 100.
    const Case cases[] = {
        {240, {0, 0, 100, 720, 1200, 1240, 1240}},
        {0, {0, 0, 100, 480, 960, 1000, 1000}},
        // Times stop at 0 instead of wrapping.
        {-600, {0, 0, 100, 0, 360, 400, 400}},
    };
    for (const auto& c : cases) {
        // The shift works on the song in place, so each case reads it anew.
        tess::CSmf smf;
        ASSERT_EQ(smf.readFromBytes(bytes), 0u);
        ASSERT_EQ(times(smf, 0), (std::vector<uint32_t>{0, 0, 100, 480, 960, 1000, 1000}));
        EXPECT_EQ(CSmfUtil::shiftFromFirstNote(c.offset, smf), 0u);
        EXPECT_EQ(times(smf, 0), c.first) << c.offset;
        // A track without a sounding note stays as it was.
        EXPECT_EQ(times(smf, 1), (std::vector<uint32_t>{0, 960, 960})) << c.offset;
    }
}

} // namespace


namespace {

TEST(TimePosition, QuantizeStepFollowsTheLengthOnly)
{
    const std::vector<tess::CTrkInfo> tracks(3);
    for (uint8_t len = 0; len < 14; ++len) {
        tess::tQntData q;
        q.qntLen = len;
        for (uint16_t division : std::initializer_list<uint16_t>{96, 480, 960}) {
            const uint32_t want = tess::quantizeStepTicks(division, len);
            // A track number far outside the list and an empty list must give the same step, so
            // neither may be used to look anything up.
            EXPECT_EQ(CSmfUtil::getQuantizeStep(tracks, 0xFFFF, division, q), want);
            EXPECT_EQ(CSmfUtil::getQuantizeStep({}, 0, division, q), want);
        }
    }
    tess::tQntData eighth;
    eighth.qntLen = 4;
    // Length 4 is an eighth note, half of the 480 ticks of a quarter.
    EXPECT_EQ(CSmfUtil::getQuantizeStep(tracks, 1, 480, eighth), 240u);
}

} // namespace
