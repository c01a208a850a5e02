/*
 * Checks the calls that put parts of a CSetupData back to unset, and how drum NRPNs and part
 * assignments are stored. The tests write marks, clear, then read back, so a kept byte shows its
 * mark and a cleared one shows kUnset. Earlier state decides what a clear reaches: the variation
 * connection governs the sends, and the part mode of a channel picks its drum setup.
 */
#include <gtest/gtest.h>

#include "model/CSetupData.h"

using tess::CSetupData;

namespace {
constexpr uint8_t U = CSetupData::kUnset;

// Writes 1 to each effect byte and each byte of insertion block 3, so that a later U means the
// byte was cleared or its address is not kept, and not that it was left unwritten.
void fillEffects(CSetupData& s)
{
    for (uint8_t ll = 0; ll < CSetupData::kEffectBytes; ++ll)
        s.setEffectByte(ll, 1);
    for (uint8_t ll = 0; ll < CSetupData::kInsertionBytes; ++ll)
        s.setInsertionByte(3, ll, 1);
}
} // namespace

TEST(SetupDataClear, EffectParametersKeepTypesReturnsAndPans)
{
    CSetupData s(true);
    fillEffects(s);
    s.clearReverbParams();
    s.clearChorusParams();
    s.clearVariationParams();
    s.clearInsertionParams(3);
    s.clearInsertionParams(64); // ignored
    // The rows sample the ends of the cleared ranges: reverb bytes 0x02 and 0x0B go, while the
    // type at 0x00 and the bytes at 0x0C and 0x0D keep their 1. The last row asks for insertion
    // block 64, which does not exist and reads as unset.
    const struct {
        uint8_t hh, mm, ll, expect;
    } cases[] = {
        {0x02, 0x01, 0x00, 1}, {0x02, 0x01, 0x01, 1}, {0x02, 0x01, 0x02, U}, {0x02, 0x01, 0x0B, U},
        {0x02, 0x01, 0x0C, 1}, {0x02, 0x01, 0x0D, 1}, {0x02, 0x01, 0x10, U}, {0x02, 0x01, 0x15, U},
        {0x02, 0x01, 0x0E, U}, // not a kept address
        {0x02, 0x01, 0x21, 1}, {0x02, 0x01, 0x22, U}, {0x02, 0x01, 0x2B, U}, {0x02, 0x01, 0x2E, 1},
        {0x02, 0x01, 0x35, U}, {0x02, 0x01, 0x41, 1}, {0x02, 0x01, 0x42, U}, {0x02, 0x01, 0x55, U},
        {0x02, 0x01, 0x56, 1}, {0x02, 0x01, 0x60, 1}, {0x02, 0x01, 0x75, U}, {0x02, 0x01, 0x61, U},
        {0x03, 0x03, 0x00, 1}, {0x03, 0x03, 0x02, U}, {0x03, 0x03, 0x0C, 1}, {0x03, 0x03, 0x11, 1},
        {0x03, 0x03, 0x20, U}, {0x03, 0x03, 0x43, U}, {0x03, 0x03, 0x12, U}, {0x03, 0x40, 0x00, U},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.getXgParam(c.hh, c.mm, c.ll), c.expect)
            << std::hex << int(c.hh) << " " << int(c.mm) << " " << int(c.ll);
}

TEST(SetupDataClear, VariationSendsDependOnTheConnection)
{
    CSetupData s(true);
    s.setControlChange(4, 94, 50);
    EXPECT_EQ(s.getControlValue(4, 94), 0); // dropped while insertion
    s.setVarConnectInsertion(false);
    s.setControlChange(4, 94, 50);
    EXPECT_EQ(s.getRawControlValue(4, 94), 50);

    // While the variation is connected as insertion, clearVariationSends leaves the sends alone,
    // so the stored 50 survives the first call. The second call, after the switch, unsets it.
    s.setVarConnectInsertion(true);
    s.clearVariationSends();
    EXPECT_EQ(s.getRawControlValue(4, 94), 50);
    s.setVarConnectInsertion(false);
    s.clearVariationSends();
    EXPECT_EQ(s.getRawControlValue(4, 94), U);
}

TEST(SetupDataClear, DrumSetupOfChannelAndPitchBend)
{
    CSetupData s(true);
    s.setDrumByte(0, 5, 38, 90);
    s.setDrumByte(1, 5, 38, 91);
    EXPECT_EQ(s.getXgParam(0x30, 38, 0x02), 90);
    // The channel only leads to a drum setup through its part mode: mode 3 on channel 3 clears
    // setup 1, and mode 2, which channel 9 has from the start, clears setup 0. Mode 0 clears
    // nothing and still returns 0, while channel 16 is out of range and returns 0x80000001.
    EXPECT_EQ(s.clearDrumSetupOfChannel(16), 0x80000001u);
    EXPECT_EQ(s.clearDrumSetupOfChannel(0), 0u); // part mode 0: nothing to clear
    EXPECT_EQ(s.getXgParam(0x30, 38, 0x02), 90);
    s.setPartMode(3, 3);
    EXPECT_EQ(s.clearDrumSetupOfChannel(3), 0u);
    EXPECT_EQ(s.getXgParam(0x31, 38, 0x02), U);
    EXPECT_EQ(s.getXgParam(0x30, 38, 0x02), 90);
    EXPECT_EQ(s.clearDrumSetupOfChannel(9), 0u);
    EXPECT_EQ(s.getXgParam(0x30, 38, 0x02), U);

    s.clearPitchBend(2);
    EXPECT_EQ(s.getPitchBend(2), 8192); // falls back while unset
    s.clearPitchBend(16);
}

TEST(SetupDataClear, DrumNrpnWritesTheSelectedSetup)
{
    CSetupData s(true);
    // The order matters: controllers 99 and 98 select the address, with the note as its low byte,
    // and controller 6 then writes to the address in force.
    auto nrpn = [&](uint8_t ch, uint8_t msb, uint8_t note, uint8_t v) {
        s.setControlChange(ch, 99, msb);
        s.setControlChange(ch, 98, note);
        s.setControlChange(ch, 6, v);
    };
    nrpn(9, 0x17, 40, 33); // part mode 2: setup 0, Decay and Decay2
    EXPECT_EQ(s.getXgParam(0x30, 40, 0x0E), 33);
    EXPECT_EQ(s.getXgParam(0x30, 40, 0x0F), 33);
    nrpn(0, 0x17, 41, 34); // part mode 0: ignored
    EXPECT_EQ(s.getXgParam(0x30, 41, 0x0E), U);
    nrpn(9, 0x1A, 127, 5); // note 127 is the null address
    EXPECT_EQ(s.getXgParam(0x30, 127, 0x02), U);
}

TEST(SetupDataClear, ScoreAndVocalParts)
{
    CSetupData s(true);
    // The first argument selects a slot. 0x06, 0x07 and 0x0F take a part number, but 0x08 is not
    // such a slot, so part 4 is not registered.
    s.setScorePart(0x06, 1);
    s.setScorePart(0x07, 2);
    s.setScorePart(0x0F, 3);
    s.setScorePart(0x08, 4);
    EXPECT_TRUE(s.isScorePart(1));
    EXPECT_TRUE(s.isScorePart(3));
    EXPECT_FALSE(s.isScorePart(4));
    s.setVocalHarmonyPart(5);
    EXPECT_TRUE(s.isVocalHarmonyPart(5));
    EXPECT_EQ(s.getXgParam(0x04, 0x00, 0x14), 5);
}
