// The channel setup cache with a recording host: whole setups, overrides,
// the mixer's verdicts, program senders and parameter selection.
#include "AccRecordingHost.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tess {
namespace {

using namespace tess::test;
using Lines = std::vector<std::string>;

class AccSetupCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetChannels();
        g_acc.state.bPlay = kAccOn;
    }
    // Keeps each table in the fixture because bindPart() hands the engine a pointer into it. When
    // the outer vector grows, the inner vectors are moved and their buffers keep their addresses,
    // so earlier bindings stay valid.
    AccPartChannel& part(uint8_t src, uint8_t dst)
    {
        tables.push_back(table(src, dst, 1, 0, 7, 0, 127));
        return bindPart(tables.back(), 0, 0);
    }
    static bool has(const Lines& l, const std::string& s) { return std::find(l.begin(), l.end(), s) != l.end(); }

    AccRecordingHost host;
    std::vector<std::vector<uint8_t>> tables;
};

TEST_F(AccSetupCacheTest, DirtyPartSendsItsWholeSetupInsteadOfTheController)
{
    AccPartChannel& p = part(11, 11);
    p.bSetupDirty = kAccOn;
    acc_ControlChange(p, 10, 20);
    const Lines sent = host.take();
    // The dirty flag turns a single controller into the whole setup. Pan 20 is stored first and
    // goes out as hex 14 within it; afterwards the flag is clear, so pan 30 is sent alone.
    EXPECT_EQ(sent.front(), "BB 0B 7F"); // expression first
    EXPECT_TRUE(has(sent, "BB 07 64"));
    EXPECT_TRUE(has(sent, "BB 0A 14")); // the new pan inside the setup
    EXPECT_TRUE(has(sent, "EB 00 40"));
    EXPECT_EQ(p.bSetupDirty, 0);
    acc_ControlChange(p, 10, 30);
    EXPECT_EQ(host.take(), (Lines{"BB 0A 1E"}));
}

TEST_F(AccSetupCacheTest, OverriddenEntriesSendNothing)
{
    AccPartChannel& p = part(11, 11);
    g_acc.outs[3].pOverride[acs::kVolume] = 50;
    acc_ControlChange(p, 7, 90);
    EXPECT_TRUE(host.take().empty());
    // The style's value is still recorded under an override. That is what lets 90 (hex 5A) come
    // back below once the override of 50 (hex 32) is gone.
    EXPECT_EQ(p.abSetup[acs::kVolume], 90);
    // The whole setup sends the override instead.
    acc_SendChannelSetup(g_acc.outs[3], p, 0);
    EXPECT_TRUE(has(host.take(), "BB 07 32"));
    // Removing the override and invalidating sends the style's value again.
    g_acc.outs[3].pOverride[acs::kVolume] = 0xFF;
    // Invalidating makes the next controller send the whole setup, so a modulation change is
    // enough to bring the volume out.
    acc_InvalidateChannelSetup();
    acc_ControlChange(p, 1, 5);
    EXPECT_TRUE(has(host.take(), "BB 07 5A"));
}

TEST_F(AccSetupCacheTest, MixerDropsAndReplaces)
{
    AccPartChannel& p = part(11, 11);
    host.verdict = AccMixerVerdict::Drop;
    acc_ControlChange(p, 7, 90);
    acc_ProgramChange(p, 5);
    EXPECT_TRUE(host.take().empty());
    host.verdict = AccMixerVerdict::Replace;
    host.replace[0] = 33, host.replace[1] = 2, host.replace[2] = 7;
    acc_ControlChange(p, 7, 90);
    // A controller takes just the first replacement value (33, hex 21). A program change takes all
    // three, as bank MSB, bank LSB and program, and is followed by modulation 0.
    EXPECT_EQ(host.take(), (Lines{"BB 07 21"}));
    acc_ProgramChange(p, 5);
    EXPECT_EQ(host.take(), (Lines{"BB 00 21", "BB 20 02", "CB 07", "BB 01 00"}));
}

TEST_F(AccSetupCacheTest, DrumBanksGetThePartModeExceptOnTheRhythmChannels)
{
    struct Case {
        uint8_t dst, msb;
        bool partMode;
    };
    const Case cases[] = {{10, 127, true}, {12, 126, true}, {10, 0, false}, {9, 127, false}, {8, 127, false}};
    for (const Case& c : cases) {
        resetChannels();
        AccPartChannel& p = part(uint8_t(c.dst == 8 || c.dst == 9 ? c.dst : 11), c.dst);
        acc_ControlChange(p, 0, c.msb);
        acc_ProgramChange(p, 1);
        const Lines sent = host.take();
        const std::string mode = "P 08 " + std::string(c.dst < 10 ? "0" : "0") +
                                 std::string(1, "0123456789ABCDEF"[c.dst]) + " 07 01";
        ASSERT_FALSE(sent.empty());
        // The part mode must be the very first line, ahead of bank and program. This also shows
        // that the bank MSB alone sends nothing: it waits for the program change.
        EXPECT_EQ(sent.front() == mode, c.partMode) << int(c.dst) << " " << int(c.msb);
    }
}

TEST_F(AccSetupCacheTest, ParameterSelectionAndDataEntry)
{
    AccPartChannel& p = part(11, 11);
    acc_ControlChange(p, 101, 0);
    acc_ControlChange(p, 100, 0);
    acc_ControlChange(p, 6, 12);
    // The selection is held back until data entry arrives and then goes out in front of it. The
    // RPN 0/5 case below relies on this: neither its selection nor its data is sent.
    EXPECT_EQ(host.take(), (Lines{"BB 65 00", "BB 64 00", "BB 06 0C"}));
    EXPECT_EQ(p.abSetup[acs::kRpn0], 12);
    acc_ControlChange(p, 99, 1); // selecting an NRPN clears the RPN
    EXPECT_EQ(p.abSetup[acs::kRpnMsb], 127);
    acc_ControlChange(p, 98, 0x21);
    acc_ControlChange(p, 6, 70);
    EXPECT_EQ(host.take(), (Lines{"BB 63 01", "BB 62 21", "BB 06 46"}));
    // Data for NRPN 1/33 is kept in the same setup entry as controller 71.
    EXPECT_EQ(p.abSetup[acs::kCc71], 70);
    acc_ControlChange(p, 101, 0);
    acc_ControlChange(p, 100, 5); // RPN 0/5 is not kept
    acc_ControlChange(p, 6, 1);
    EXPECT_TRUE(host.take().empty());
}

TEST_F(AccSetupCacheTest, XgPartParametersAndRhythmHook)
{
    AccPartChannel& p = part(11, 11);
    acc_XgPartParam(p, 0x11, 5);
    EXPECT_EQ(host.take(), (Lines{"P 08 0B 11 05"}));
    uint16_t voice = 0, drum = 0;
    acc_RhythmVoiceHook(g_acc.outs[0], &voice, &drum);
    EXPECT_EQ(host.take(), (Lines{"P 08 08 07 03"}));
    EXPECT_EQ(drum, 0x0102);
    EXPECT_EQ(voice, 0);
    // With bank and program overridden, the hook also sends that voice on the channel. Without
    // them, as for outs[0] above, it sends the part mode and nothing else.
    g_acc.outs[1].pOverride[acs::kBankMsb] = 0;
    g_acc.outs[1].pOverride[acs::kBankLsb] = 0;
    g_acc.outs[1].pOverride[acs::kProgram] = 3;
    acc_RhythmVoiceHook(g_acc.outs[1], &voice, &drum);
    EXPECT_EQ(voice, 0x0201);
    EXPECT_EQ(host.take(), (Lines{"P 08 09 07 02", "B9 00 00", "B9 20 00", "C9 03", "B9 01 00"}));
}

TEST_F(AccSetupCacheTest, EffectMirrorSendsOnlyDifferences)
{
    uint8_t setup[kChannelSetupOfs];
    std::fill(std::begin(setup), std::end(setup), 0xFF);
    std::fill(std::begin(g_acc.effectMirror), std::end(g_acc.effectMirror), 0xFF);
    // 0xFF means unset on both sides. Entries 66 and 67 are neighbours and travel in one message
    // at address hex 42, while 112 (hex 70) needs its own.
    setup[66] = 1, setup[67] = 2;
    setup[112] = 9;
    acc_SendEffectDiff(setup);
    EXPECT_EQ(host.take(), (Lines{"P 02 01 42 01 02", "P 02 01 70 09"}));
    acc_SendEffectDiff(setup);
    EXPECT_TRUE(host.take().empty());
    setup[112] = 0xFF; // unset in the style: 0 is sent and the mirror forgets
    acc_SendEffectDiff(setup);
    EXPECT_EQ(host.take(), (Lines{"P 02 01 70 00"}));
    EXPECT_EQ(g_acc.effectMirror[112], 0xFF);
}

} // namespace
} // namespace tess
