// The setup-measure writers and the XG rewriting driven by the real mixer
// manager and channel conversion.
#include "document/CFabricateSec.h"
#include "document/mixerMngr.h"
#include "model/CEvntAccessor.h"
#include "model/CSmfUtil.h"
#include "TrackDump.h"
#include "XgEv.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

struct RealMixer : ::testing::Test {
    // `secs` has to be declared before `mixer`: members are built in declaration order and
    // destroyed in reverse, so the object behind the manager's pointer outlives the manager.
    CFabricateSec secs;
    mixerMngr mixer{&secs};
    void SetUp() override
    {
        // Channel 2 carries Bass (10) in Main A; channel 5 is unused.
        CSecInfo s;
        s.name = "Main A";
        // Part 16 stands for no part, so the fifteen channels other than 2 start out unassigned.
        s.trkInfo.resize(16);
        for (auto& t : s.trkInfo)
            t.asgn.part = 16;
        s.trkInfo[2].asgn.part = 10;
        secs.addSecInfo(s);
        CTrk scratch;
        CSetupData& song = mixer.getSetup();
        // Channels 2 and 5 hold the same value for the same parameter. Whether it reaches the
        // output then depends on the channel's part alone.
        ASSERT_EQ(CSmfUtil::addXgParam(0x08, 0x02, 0x11, 0x50, 0, &scratch, song), kOk);
        ASSERT_EQ(CSmfUtil::addXgParam(0x08, 0x05, 0x11, 0x50, 0, &scratch, song), kOk);
        // Must come after `addSecInfo`, since the assignments the tests rely on follow from the
        // section added above.
        ASSERT_EQ(mixer.updateChConvPartAssgn(), kOk);
    }
};

TEST_F(RealMixer, MultiPartAndRewriteFollowTheConversion)
{
    CTrk trk;
    CSetupData out(true);
    uint32_t cursor = 0;
    ASSERT_EQ(CSmfUtil::addXgMultiPartParams(0, mixer, &trk, out, cursor), kOk);
    const std::vector<Ev> got = dump(trk);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), xg(0, 0x08, 10, 0x07, 0));
    // An event addressed to anything but 10 would mean that an unassigned channel, such as 5 with
    // its stored 0x50, got through or that channel 2 was not converted.
    for (const Ev& e : got)
        EXPECT_EQ(e.data[4], 10);
    EXPECT_NE(std::find(got.begin(), got.end(), xg(0, 0x08, 10, 0x11, 0x50)), got.end());

    CEvnt e;
    // The F0 status is set separately and is not part of the data. Index 4 is the part byte, 2
    // before the rewrite and 10 after it.
    const uint8_t data[] = {kXg, 0x10, 0x4C, 0x08, 0x02, 0x11, 0x50, 0xF7};
    EXPECT_EQ(e.setStatus(0xF0), tess::kOk);
    EXPECT_EQ(e.setData(data, sizeof data), tess::kOk);
    uint8_t changed = 0;
    EXPECT_EQ(CSmfUtil::remapXgPartSysEx(mixer.getChConv(), &e, changed), kOk);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(e.dataPtr()[4], 10);
    // Seeded with 9 so that the 0 expected below can only come from the call. The event is the one
    // already rewritten above, still a multi part address (0x08) and not an effect block.
    uint8_t keep = 9;
    EXPECT_EQ(CSmfUtil::convertXgEffectSysEx(mixer.getChConv(), &e, keep), kOk);
    EXPECT_EQ(keep, 0);
}

TEST_F(RealMixer, VoiceAndChannelWritersCompileAgainstTheManager)
{
    CTrk trk;
    CSetupData out(true);
    const CSetupData defaults(true);
    uint32_t cursor = 0;
    mixer.getSetup().setVoice(2, 0, 0, 33);
    mixer.getSetup().setControlChange(2, 7, 90);
    // At step 1 from tick 0 the voice takes three ticks: bank select 0 and 32, then the program on
    // tick 2. The channel writer continues on the same cursor, which puts volume 90 on tick 3.
    ASSERT_EQ(CSmfUtil::addVoiceSelectEvents(true, 20, defaults, mixer.getSetup(), 2, 1, 10, mixer, &trk, out, cursor),
              kOk);
    ASSERT_EQ(CSmfUtil::addChannelSetupEvents(true, 20, defaults, mixer.getSetup(), 2, 1, 10, 20, mixer, &trk, out,
                                              cursor),
              kOk);
    // The calls from here on are checked for success alone; their events follow the four that are
    // looked at below.
    ASSERT_EQ(CSmfUtil::addChannelSetupEvents(true, 0, defaults, mixer.getSetup(), 2, 1, 10, 0, mixer, &trk, out,
                                              cursor),
              kOk);
    ASSERT_EQ(CSmfUtil::addXgVariationParams(1, mixer, &trk, out, cursor), kOk);
    ASSERT_EQ(CSmfUtil::addXgInsertionParams(1, mixer, &trk, out, cursor), kOk);
    const std::vector<Ev> got = dump(trk);
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[2], (Ev{2, 0xC0, 2, 33, 0, {}}));
    EXPECT_EQ(got[3], (Ev{3, 0xB0, 2, 7, 90, {}}));
}

// At a section change the reference is a copy of the song's setup: a bend the
// song never sent reads as unset, so the target's centred bend is written.
TEST_F(RealMixer, SectionChangeWritesABendTheSongLeftUnset)
{
    CSetupData& song = mixer.getSetup();
    CSetupData target(false);
    // The two controllers select RPN 0/0 and the data entry then stores 12 there, so the selection
    // has to come first. Song and target end up agreeing on this value.
    for (CSetupData* s : {&song, &target}) {
        s->setControlChange(2, 101, 0);
        s->setControlChange(2, 100, 0);
        s->applyDataEntry(2, 12);
    }
    target.setPitchBend(2, 8192);
    CTrk trk;
    CSetupData out(true);
    const CSetupData defaults(true);
    uint32_t cursor = 0;
    // The previous kind 20 makes the song's setup the reference. The RPN is still expected,
    // although song and target both hold 12, because the base passed in is `defaults`. Its three
    // messages share tick 0 and count as one step, so the bend lands on tick 1 as 8192 = 0x40 *
    // 128 + 0.
    ASSERT_EQ(CSmfUtil::addChannelSetupEvents(false, 0, defaults, target, 2, 1, 10, 20, mixer, &trk, out, cursor),
              kOk);
    EXPECT_EQ(dump(trk), (std::vector<Ev>{{0, 0xB0, 2, 101, 0, {}},
                                          {0, 0xB0, 2, 100, 0, {}},
                                          {0, 0xB0, 2, 6, 12, {}},
                                          {1, 0xE0, 2, 0, 0x40, {}}}));
}

} // namespace
} // namespace tess::test
