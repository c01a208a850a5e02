/*
 * Pins down what each way of copying a setup carries over. populate fills a source,
 * expectCopiedState checks what must arrive, and expectLeftOut checks that the multi flags and
 * pending banks do not. The copy constructor does not take over the fallback and connection
 * settings, copyFrom keeps those of the target, and a move brings everything along. The extra
 * tables of CSetupDataAllShort follow its copy constructor but not copyFrom.
 */
#include <gtest/gtest.h>

#include <utility>

#include "model/CSetupData.h"
#include "model/CSetupDataAllShort.h"

using tess::CSetupData;
using tess::CSetupDataAllShort;

namespace {

constexpr uint8_t U = CSetupData::kUnset;

// A source with something in every group, including what a copy leaves out.
void populate(CSetupData& s)
{
    s.setField(3, tess::kFldVol, 77);
    s.setField(3, tess::kFldCc16, 5);
    s.setEffectByte(0x00, 1);
    s.setInsertionByte(7, 0x0C, 4);
    s.setDrumByte(2, 5, 38, 90);
    s.setPartMode(4, 3);
    s.effectPart().varPart = 6;
    // 0x0307 appears twice, so a copy has to keep duplicates and their order and may not treat the
    // list as a set.
    s.effectPart().ins = {0x0307, 0x0307, 0x0102};
    s.effectPart().multi[5] = 1;
    s.setVocalHarmonyPart(8);
    s.setScorePart(0x07, 9);
    s.setPendingBank(3, 0x7E, 1);
    s.setVarConnectInsertion(false);
    s.setTimeSig(6, 8);
    s.setChord(0x35, 1, 0x31, 2);
    s.setKeySig(9, 1);
    s.setTempo(400000);
}

void expectCopiedState(const CSetupData& c)
{
    EXPECT_EQ(c.field(3, tess::kFldVol), 77);
    EXPECT_EQ(c.field(3, tess::kFldCc16), 5);
    EXPECT_EQ(c.getXgParam(0x02, 0x01, 0x00), 1);
    EXPECT_EQ(c.getXgParam(0x03, 7, 0x0C), 4);
    EXPECT_EQ(c.drumByte(2, 5, 38), 90);
    EXPECT_EQ(c.partMode(4), 3);
    EXPECT_EQ(c.effectPart().varPart, 6);
    EXPECT_EQ(c.effectPart().ins, (std::vector<uint16_t>{0x0307, 0x0307, 0x0102}));
    EXPECT_EQ(c.vocalHarmonyPart(), 8);
    EXPECT_TRUE(c.isScorePart(9));
    EXPECT_EQ(c.timeSig().numerator, 6u);
    EXPECT_EQ(c.timeSig().denominator, 8u);
    // setChord supplies the last four members in the order of its arguments; the leading 0 is not
    // among them.
    EXPECT_EQ(c.chord(), (tess::tChordInfo{0, 0x35, 1, 0x31, 2}));
    EXPECT_EQ(c.keyRoot(), 9);
    EXPECT_EQ(c.keyMode(), 1);
    EXPECT_EQ(c.tempo(), 400000u);
}

void expectLeftOut(const CSetupData& c)
{
    for (uint8_t ch = 0; ch < 16; ++ch)
        EXPECT_EQ(c.effectPart().multi[ch], 0) << int(ch);
    // populate gave channel 3 the pending bank 0x7E, 1. Zeros here show that the copy has the
    // starting value of that channel and not the one from the source.
    uint8_t msb = 0, lsb = 0;
    c.getPendingBank(3, msb, lsb);
    EXPECT_EQ(msb, 0);
    EXPECT_EQ(lsb, 0);
}

} // namespace

TEST(SetupDataCopy, CopyConstructorLeavesOutFlagsMultiAndPendingBanks)
{
    CSetupData source(true);
    populate(source);
    CSetupData copy(source);
    expectCopiedState(copy);
    expectLeftOut(copy);
    // The source has fallback on, as a setup built with true does, and populate switched its
    // variation connection off. The copy shows the opposite of both.
    EXPECT_FALSE(copy.fallbackToDefaults());
    EXPECT_TRUE(copy.fillWithDefaults());
    EXPECT_TRUE(copy.varConnectInsertion());

    // Fields unset in the source stay unset in the copy, and the copy no
    // longer answers defaults for them.
    CSetupData raw(false);
    raw.setFallbackToDefaults(true);
    CSetupData rawCopy(raw);
    EXPECT_EQ(rawCopy.getControlValue(0, 7), U);
    EXPECT_EQ(rawCopy.getPitchBend(0), 65535);
}

TEST(SetupDataCopy, CopyFromKeepsTheTargetsFlags)
{
    CSetupData source(true);
    populate(source);
    // Built with false, so the fill flag differs from the source and would show if it were copied.
    // The fallback and connection settings below are the opposite of what the copy constructor
    // leaves, so putting those back would show as well.
    CSetupData target(false);
    target.setFallbackToDefaults(true);
    target.setVarConnectInsertion(false);
    // copyFrom replaces the list: this entry must be gone afterwards, and not stay beside the
    // three that are copied.
    target.effectPart().ins = {0x0001};
    target.copyFrom(source);
    expectCopiedState(target);
    expectLeftOut(target);
    EXPECT_TRUE(target.fallbackToDefaults());
    EXPECT_FALSE(target.fillWithDefaults());
    EXPECT_FALSE(target.varConnectInsertion());

    // copyFrom resets its target before filling it, so without a guard a copy onto itself would
    // wipe the very values it is about to read.
    target.copyFrom(target); // self: unchanged
    expectCopiedState(target);
}

TEST(SetupDataCopy, MoveKeepsEverything)
{
    CSetupData source(true);
    populate(source);
    CSetupData moved(std::move(source));
    expectCopiedState(moved);
    // The multi flag, the connection and the fallback setting are what the copy constructor leaves
    // out; after a move they are expected to be there.
    EXPECT_EQ(moved.effectPart().multi[5], 1);
    EXPECT_FALSE(moved.varConnectInsertion());
    EXPECT_TRUE(moved.fallbackToDefaults());
}

TEST(SetupDataCopy, AllShortCopyTakesItsTables)
{
    CSetupDataAllShort source(true);
    populate(source);
    source.setControlChange(1, 64, 127);
    source.setChannelPressure(1, 30);
    source.setMasterVolume(90);
    CSetupDataAllShort copy(source);
    expectCopiedState(copy);
    expectLeftOut(copy);
    EXPECT_EQ(copy.getRawControlValue(1, 64), 127);
    EXPECT_EQ(copy.getChannelPressure(1), 30);
    EXPECT_EQ(copy.getMasterVolume(), 90);

    // copyFrom resets through the derived slot, which clears the extra tables.
    CSetupDataAllShort target(true);
    target.setControlChange(1, 64, 127);
    target.copyFrom(source);
    // Source and target both held 127 here, so U proves that the table was cleared and not filled
    // from the source. The state shared with the base class still arrives.
    EXPECT_EQ(target.getRawControlValue(1, 64), U);
    expectCopiedState(target);
}
