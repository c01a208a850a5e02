// The XG blocks of a setup measure (System On, effects, insertion, multi part,
// drum setup) and the changed-only writers of a section change.
#include "model/CEvntAccessor.h"
#include "model/CSmfUtil.h"
#include "FakeMixer.h"
#include "TrackDump.h"
#include "XgEv.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

// Puts an XG parameter change into a setup the way a song would.
void apply(CSetupData& s, uint8_t hh, uint8_t mm, uint8_t ll, uint8_t v)
{
    // The event lands in a track that is thrown away; what the caller keeps is the value recorded
    // in `s`. A failed ASSERT leaves just this helper, so the calling test would carry on with the
    // parameter missing.
    CTrk scratch;
    ASSERT_EQ(CSmfUtil::addXgParam(hh, mm, ll, v, 0, &scratch, s), kOk);
}

void apply2(CSetupData& s, uint8_t hh, uint8_t mm, uint8_t ll, uint8_t v1, uint8_t v2)
{
    CTrk scratch;
    ASSERT_EQ(CSmfUtil::addXgParam2(hh, mm, ll, v1, v2, 0, &scratch, s), kOk);
}

// Destination of a writer call. `out` starts with defaults and records what was sent, and `cursor`
// is passed by reference and moved on by the block writers, so their first event falls on tick 10.
struct Out {
    CSetupData out{true};
    CTrk track;
    uint32_t cursor = 10;
};

TEST(SetupMeasureEffects, SystemOnAndParameterForms)
{
    Out o;
    // These three calls take an explicit tick (5, 6, 7) instead of a cursor and step.
    EXPECT_EQ(CSmfUtil::addXgSystemOn(5, &o.track, o.out), kOk);
    EXPECT_EQ(CSmfUtil::addXgParam(0x02, 0x01, 0x0C, 0x40, 6, &o.track, o.out), kOk);
    EXPECT_EQ(CSmfUtil::addXgParam2(0x02, 0x01, 0x00, 0x01, 0x02, 7, &o.track, o.out), kOk);
    EXPECT_EQ(dump(o.track), (std::vector<Ev>{xg(5, 0x00, 0x00, 0x7E, 0x00), xg(6, 0x02, 0x01, 0x0C, 0x40),
                                              xg2(7, 0x02, 0x01, 0x00, 0x01, 0x02)}));
    EXPECT_EQ(o.out.getXgParam(0x02, 0x01, 0x0C), 0x40); // applied to the output setup
    EXPECT_EQ(o.cursor, 10u);                            // these three leave the cursor alone
}

TEST(SetupMeasureEffects, ReverbAndChorusBlocks)
{
    // The parameters are set in a different order than some are expected back: the type first,
    // then 0x0D ahead of 0x03. Addresses left at their defaults produce no events.
    CSetupData src(true);
    apply2(src, 0x02, 0x01, 0x00, 0x01, 0x00);
    apply(src, 0x02, 0x01, 0x0D, 0x30);
    apply(src, 0x02, 0x01, 0x03, 0x11);
    apply(src, 0x02, 0x01, 0x14, 0x22);
    apply(src, 0x02, 0x01, 0x2E, 0x05);
    Out o;
    // Both writers share one cursor, so the chorus block continues where the reverb block stopped.
    // Five events at step 3 give ticks 10, 13, 16, 19 and 22, and the cursor ends at 10 + 5 * 3 =
    // 25.
    EXPECT_EQ(CSmfUtil::addXgReverbParams(src, 3, &o.track, o.out, o.cursor), kOk);
    EXPECT_EQ(CSmfUtil::addXgChorusParams(src, 3, &o.track, o.out, o.cursor), kOk);
    EXPECT_EQ(dump(o.track), (std::vector<Ev>{xg2(10, 0x02, 0x01, 0x00, 0x01, 0x00), xg(13, 0x02, 0x01, 0x0D, 0x30),
                                              xg(16, 0x02, 0x01, 0x03, 0x11), xg(19, 0x02, 0x01, 0x14, 0x22),
                                              xg(22, 0x02, 0x01, 0x2E, 0x05)}));
    EXPECT_EQ(o.cursor, 25u);
}

TEST(SetupMeasureEffects, VariationPartThroughConversion)
{
    FakeMixer m;
    // Song channel 15 maps to exactly one part, 14. That uniqueness is what lets the part number
    // in 0x5B be translated; the expected value further down is therefore 14 and not the stored
    // 0x7F.
    m.conv.partAssgn[15] = {14};
    apply2(m.setup, 0x02, 0x01, 0x40, 0x05, 0x00);
    apply(m.setup, 0x02, 0x01, 0x5A, 0x00);
    apply(m.setup, 0x02, 0x01, 0x5B, 0x7F); // song channel 15
    apply2(m.setup, 0x02, 0x01, 0x42, 0x10, 0x20);
    apply(m.setup, 0x02, 0x01, 0x5C, 0x40); // a control depth: never written
    Out o;
    EXPECT_EQ(CSmfUtil::addXgVariationParams(1, m, &o.track, o.out, o.cursor), kOk);
    const std::vector<Ev> got = dump(o.track);
    // Stops the test before the fixed indexes and `got.back()` below could read past a short
    // result.
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[0], xg2(10, 0x02, 0x01, 0x40, 0x05, 0x00));
    EXPECT_EQ(got[1], xg(11, 0x02, 0x01, 0x5A, 0x00));
    EXPECT_EQ(got[2], xg(12, 0x02, 0x01, 0x5B, 14));
    // The search uses the tick of the last event, so 0x42 must sit on the final tick written. How
    // many other parameters come between it and the part stays open.
    EXPECT_NE(std::find(got.begin(), got.end(), xg2(got.back().time, 0x02, 0x01, 0x42, 0x10, 0x20)), got.end());
    // `data[5]` is the low address byte: the SysEx data starts with three header bytes, followed
    // by the high, middle and low address and then the value.
    for (const Ev& e : got)
        EXPECT_NE(e.data[5], 0x5C);

    // Without a unique part the variation part is left out.
    FakeMixer none;
    // Channel 3 is given no part here. The call still succeeds and may write other variation
    // parameters; just the 0x5B message must be missing.
    apply(none.setup, 0x02, 0x01, 0x5B, 0x03);
    Out n;
    EXPECT_EQ(CSmfUtil::addXgVariationParams(1, none, &n.track, n.out, n.cursor), kOk);
    for (const Ev& e : dump(n.track))
        EXPECT_NE(e.data[5], 0x5B);
}

TEST(SetupMeasureEffects, InsertionBlocksThroughConversion)
{
    FakeMixer m;
    // The blocks' part parameter 0x0C holds song channel 2, which this entry turns into 10 in the
    // output.
    m.conv.partAssgn[2] = {10};
    m.conv.ins = {{0, 1}, {1, 3}};  // block 2 has no destination
    m.conv.uniqueTargets = {1};     // block 1 (-> 3) is not unique
    // The three blocks get identical values, so differences in the output come from the conversion
    // tables alone.
    for (uint8_t b : std::initializer_list<uint8_t>{0, 1, 2}) {
        apply2(m.setup, 0x03, b, 0x00, 0x20, 0x01);
        apply(m.setup, 0x03, b, 0x0C, 0x02);
        apply(m.setup, 0x03, b, 0x02, 0x33);
        apply2(m.setup, 0x03, b, 0x30, 0x01, 0x02);
        apply(m.setup, 0x03, b, 0x0D, 0x44); // control depth: never written
    }
    Out o;
    EXPECT_EQ(CSmfUtil::addXgInsertionParams(0, m, &o.track, o.out, o.cursor), kOk);
    // Block 0 moves to block 1 and is written in full: type, part, then the remaining parameters.
    // Block 1 moves to block 3, a shared destination, so just its part assignment is sent. Block 2
    // yields nothing. With step 0 the whole group stays on tick 10.
    EXPECT_EQ(dump(o.track), (std::vector<Ev>{xg2(10, 0x03, 0x01, 0x00, 0x20, 0x01), xg(10, 0x03, 0x01, 0x0C, 10),
                                              xg(10, 0x03, 0x01, 0x02, 0x33), xg2(10, 0x03, 0x01, 0x30, 0x01, 0x02),
                                              xg(10, 0x03, 0x03, 0x0C, 10)}));
}

TEST(SetupMeasureEffects, MultiPartOnMappedChannels)
{
    FakeMixer m;
    // Channels are visited in song order, not in order of their destination: channel 1 (to 11)
    // comes before channel 9 (to 8), although 9 is entered first here.
    m.conv.partAssgn[9] = {8};
    m.conv.partAssgn[1] = {11};
    m.conv.partAssgn[4] = {12, 13}; // not unique: left out
    apply(m.setup, 0x08, 0x01, 0x11, 0x50);
    apply(m.setup, 0x08, 0x04, 0x11, 0x50);
    Out o;
    EXPECT_EQ(CSmfUtil::addXgMultiPartParams(1, m, &o.track, o.out, o.cursor), kOk);
    // Parameter by parameter, channel by channel; part mode for every mapped
    // channel, its default included; the song setup holds defaults for the rest.
    const std::vector<Ev> got = dump(o.track);
    // Twelve events at step 1 take the cursor from 10 to 22. The first three are pinned exactly;
    // the other nine are checked for destination and value range, so channel 4's two candidates,
    // 12 and 13, must not show up.
    ASSERT_EQ(got.size(), 12u);
    EXPECT_EQ(got[0], xg(10, 0x08, 11, 0x07, 0));
    EXPECT_EQ(got[1], xg(11, 0x08, 8, 0x07, 2));
    EXPECT_EQ(got[2], xg(12, 0x08, 11, 0x11, 0x50));
    for (const Ev& e : got) {
        EXPECT_TRUE(e.data[4] == 11 || e.data[4] == 8) << int(e.data[4]);
        // `data[6]` is the value byte. Inside a SysEx message it has to stay below 0x80, so an
        // unset marker such as 255 must not slip through.
        EXPECT_LT(e.data[6], 0x80);
    }
    EXPECT_EQ(o.cursor, 22u);
}

TEST(SetupMeasureEffects, DrumSetup)
{
    CSetupData src(true);
    // Entered out of order on purpose of the check below: the writer goes by ascending address,
    // 0x30 before 0x31 and 0x20 before 0x50 within note 38, at ticks 10, 12 and 14.
    apply(src, 0x31, 36, 0x01, 0x40);
    apply(src, 0x30, 38, 0x50, 0x01);
    apply(src, 0x30, 38, 0x20, 0x05);
    Out o;
    EXPECT_EQ(CSmfUtil::addXgDrumSetupParams(src, 2, &o.track, o.out, o.cursor), kOk);
    EXPECT_EQ(dump(o.track), (std::vector<Ev>{xg(10, 0x30, 38, 0x20, 0x05), xg(12, 0x30, 38, 0x50, 0x01),
                                              xg(14, 0x31, 36, 0x01, 0x40)}));
}

TEST(SetupMeasureEffects, ChangedOnlyWriters)
{
    // `ref` is the state already in force and `target` the state wanted. A parameter is sent when
    // the two differ, so pairs set alike in both must leave no event.
    CSetupData ref(true);
    CSetupData target(true);
    apply2(ref, 0x02, 0x01, 0x42, 0x01, 0x02);
    apply2(target, 0x02, 0x01, 0x42, 0x01, 0x02); // unchanged
    apply2(target, 0x02, 0x01, 0x44, 0x03, 0x04);
    apply(target, 0x02, 0x01, 0x70, 0x10);
    apply(target, 0x02, 0x01, 0x40, 0x05); // type: never by these writers
    apply(target, 0x03, 0x05, 0x02, 0x22);
    apply(ref, 0x03, 0x06, 0x03, 0x22);
    apply(target, 0x03, 0x06, 0x03, 0x22); // unchanged
    apply(target, 0x08, 0x02, 0x11, 0x40);
    apply(target, 0x08, 0x03, 0x11, 0x40);
    FakeConv conv;
    // For multi part, the conversion here decides whether a channel is written, not which address
    // it gets: channel 2 has a part and goes out still addressed as 0x02, not 10, while channel 3
    // has none and is dropped. `addXgMultiPartParams`, in contrast, writes the converted part
    // number.
    conv.partAssgn[2] = {10};
    Out o;
    // Step 0 keeps the three writers on tick 10, so the order of the expected list is simply the
    // order of these calls.
    EXPECT_EQ(CSmfUtil::addChangedXgVariationParams(ref, target, 0, &o.track, o.out, o.cursor), kOk);
    EXPECT_EQ(CSmfUtil::addChangedXgInsertionParams(ref, target, 0, &o.track, o.out, o.cursor), kOk);
    EXPECT_EQ(CSmfUtil::addChangedXgMultiPartParams(ref, target, 0, conv, &o.track, o.out, o.cursor), kOk);
    EXPECT_EQ(dump(o.track), (std::vector<Ev>{xg2(10, 0x02, 0x01, 0x44, 0x03, 0x04), xg(10, 0x02, 0x01, 0x70, 0x10),
                                              xg(10, 0x03, 0x05, 0x02, 0x22), xg(10, 0x08, 0x02, 0x11, 0x40)}));
}

TEST(SetupMeasureEffects, FailureIsReportedAndEarlierEventsStay)
{
    CSetupData src(true);
    apply(src, 0x02, 0x01, 0x0C, 0x40);
    CSetupData out(true);
    uint32_t cursor = 0;
    // No track: the event writer's failure comes back wrapped with the step.
    const Result r = CSmfUtil::addXgReverbParams(src, 1, nullptr, out, cursor);
    // The mask keeps the failure bit and the low byte, which names the failing step. The bits
    // between them are left unchecked, so the inner writer's own code may change without breaking
    // this test.
    EXPECT_EQ(r & 0x800000FFu, 0x80000012u);
    // A message that could not be written must not use up a tick.
    EXPECT_EQ(cursor, 0u);
}

} // namespace
} // namespace tess::test
