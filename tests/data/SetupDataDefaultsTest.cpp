/*
 * Pins down the defaults of a CSetupData and when they are given. Building with true fills the
 * channel fields with defaults; building with false leaves them unset, and setFallbackToDefaults
 * then lets the getters answer the default in their place. Effect, insertion and drum bytes start
 * unset either way. Data entry depends on order, since controllers 101 and 100 or 99 and 98 choose
 * what controller 6 refers to. The last test compares reset with setDefaults, which leaves the
 * tempo alone.
 */
#include <gtest/gtest.h>

#include "model/CSetupData.h"

using tess::CSetupData;
using tess::tVoice;

namespace {
constexpr uint8_t U = CSetupData::kUnset;
}

TEST(SetupDataDefaults, ControlValuesWithAndWithoutDefaults)
{
    CSetupData def(true);
    CSetupData raw(false);
    // Defaults depend on the controller and, for bank select, on the channel: controller 0 gives
    // 127 on channel 9 but 0 on channel 0. Controllers 98 and 101 give 127, the half of a null
    // parameter address.
    const struct {
        uint8_t ch, cc, withDefaults;
    } cases[] = {
        {9, 0, 127}, {0, 0, 0}, {0, 32, 0}, {0, 7, 100}, {0, 1, 0}, {3, 10, 64}, {0, 11, 127},
        {0, 91, 40}, {0, 93, 0}, {0, 94, 0}, {0, 71, 64}, {0, 75, 64}, {0, 78, 64}, {0, 80, 0},
        {0, 16, 0}, {0, 98, 127}, {0, 101, 127}, {0, 6, 0}, {0, 2, 0}, {0, 127, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(def.getControlValue(c.ch, c.cc), c.withDefaults) << int(c.ch) << "/" << int(c.cc);
        EXPECT_EQ(def.getDefaultControlValue(c.ch, c.cc), c.withDefaults) << int(c.cc);
        // Only the pending bank is kept outside the channel block: it has its own defaults.
        const uint8_t rawExpect = (c.cc == 0 || c.cc == 32) ? c.withDefaults : U;
        EXPECT_EQ(raw.getControlValue(c.ch, c.cc), rawExpect) << int(c.ch) << "/" << int(c.cc);
    }
    EXPECT_EQ(def.getRawControlValue(16, 7), U);
    EXPECT_EQ(def.getControlValue(16, 7), 0); // the default of a channel out of range
    EXPECT_EQ(def.getDefaultControlValue(16, 7), 0);
}

TEST(SetupDataDefaults, FieldColumn)
{
    CSetupData def(true);
    EXPECT_EQ(def.field(0, tess::kFldDry), 127);
    EXPECT_EQ(def.field(0, tess::kFldEqHiFreq), 54);
    EXPECT_EQ(def.field(0, tess::kFldEqLoFreq), 12);
    EXPECT_EQ(def.field(0, tess::kFldPMod), 10);
    EXPECT_EQ(def.field(9, tess::kFldBankMsb), 127);
    EXPECT_EQ(def.field(8, tess::kFldBankMsb), 0);
    EXPECT_EQ(def.field(0, tess::kFldRpnLsb), 127);
    EXPECT_EQ(def.partMode(9), 2);
    EXPECT_EQ(def.partMode(0), 0);
    EXPECT_EQ(def.effectPart().varPart, U);
    EXPECT_TRUE(def.effectPart().ins.empty());
    EXPECT_EQ(def.getXgParam(0x02, 0x01, 0x00), U);
    EXPECT_EQ(def.getXgParam(0x03, 0x05, 0x0C), U);
    EXPECT_EQ(def.getXgParam(0x30, 38, 0x02), U);

    CSetupData raw(false);
    for (uint8_t f = 0; f < tess::kSetupFieldCount; ++f)
        EXPECT_EQ(raw.field(4, f), U) << int(f);
    EXPECT_EQ(raw.partMode(9), 2); // part modes and pending banks ignore the fill flag
    uint8_t msb = 0, lsb = 0;
    raw.getPendingBank(9, msb, lsb);
    EXPECT_EQ(msb, 127);
    EXPECT_EQ(lsb, 0);
}

TEST(SetupDataDefaults, VoicePitchBendAndParameterGetters)
{
    CSetupData def(true);
    CSetupData raw(false);
    EXPECT_EQ(def.getPitchBend(0), 8192);
    EXPECT_EQ(raw.getPitchBend(0), 65535);
    EXPECT_EQ(def.getVoice(9), (tVoice{127, 0, 0}));
    EXPECT_EQ(raw.getVoice(9), (tVoice{U, U, U}));
    // Channel 20 is out of range and gives a voice of zeros, whereas getBank on channel 17 further
    // down gives U.
    EXPECT_EQ(def.getVoice(20), (tVoice{0, 0, 0}));

    // Nothing is written here, only the answer of the getters changes: the voice of channel 9 goes
    // from unset to 127, 0, 0 and the pitch bend from 65535 to 8192.
    raw.setFallbackToDefaults(true);
    EXPECT_EQ(raw.getVoice(9), (tVoice{127, 0, 0}));
    EXPECT_EQ(raw.getVoice(3), (tVoice{0, 0, 0}));
    EXPECT_EQ(raw.getPitchBend(0), 8192);
    EXPECT_EQ(raw.getRpnValue(0, 0, 0), 2);
    EXPECT_EQ(raw.getRpnValue(0, 0, 2), 64);
    // Fallback helps only where a default exists: RPN 0,3 and 1,0 have none and still read as U.
    EXPECT_EQ(raw.getRpnValue(0, 0, 3), U);
    EXPECT_EQ(raw.getRpnValue(0, 1, 0), U);
    EXPECT_EQ(raw.getNrpnValue(0, 1, 0x35), 54);
    EXPECT_EQ(raw.getNrpnValue(0, 1, 0x34), 12);
    EXPECT_EQ(raw.getNrpnValue(0, 1, 0x08), 64);
    // The raw getter bypasses the fallback, so the field shows as unset although the call above
    // answers 64 for the same address.
    EXPECT_EQ(raw.getRawNrpnValue(0, 1, 0x08), U);
    EXPECT_EQ(raw.getNrpnValue(0, 2, 0x08), U);

    uint8_t msb = 0, lsb = 0;
    def.getBank(17, msb, lsb);
    EXPECT_EQ(msb, U);
    def.getRpnAddress(0, msb, lsb);
    EXPECT_EQ(msb, 127);
    EXPECT_EQ(lsb, 127);
    EXPECT_TRUE(def.isRpnAddress(0, 127, 127));
    // 127, 127 is the null address that a filled channel starts with, yet channel 16 does not
    // match even that, because it is out of range.
    EXPECT_FALSE(def.isNrpnAddress(16, 127, 127));
}

TEST(SetupDataDefaults, DataEntryFollowsTheCurrentAddress)
{
    CSetupData s(true);
    // The data-entry default follows the RPN or NRPN address in force.
    s.setControlChange(0, 101, 0);
    // With both halves sent, RPN 0,0 is in force and its default of 2 appears under controller 6.
    // The raw read gives 2 as well, since the setup was filled when built.
    s.setControlChange(0, 100, 0);
    EXPECT_EQ(s.getDefaultControlValue(0, 6), 2);
    EXPECT_EQ(s.getRawControlValue(0, 6), 2);
    // Data entry writes to the selected address: 12 lands in RPN 0,0, and the same write takes the
    // stored pitch bend back to unset.
    s.setControlChange(0, 6, 12);
    EXPECT_EQ(s.getRpnValue(0, 0, 0), 12);
    EXPECT_EQ(s.field(0, tess::kFldPitchBend), U); // bend must be resent after a range change
    s.setControlChange(0, 99, 1);
    s.setControlChange(0, 98, 0x08);
    // Selecting an NRPN returns the RPN address to null, so one address is in force at a time. The
    // 70 below therefore goes to NRPN 1,0x08 and not to the RPN chosen before.
    EXPECT_TRUE(s.isRpnAddress(0, 127, 127));
    s.setControlChange(0, 6, 70);
    EXPECT_EQ(s.getNrpnValue(0, 1, 0x08), 70);
    EXPECT_EQ(s.getControlValue(0, 6), 70);
    // Only the low half is sent. The 1 from controller 99 still holds, so the address becomes
    // 1,0x35 and the default becomes 54, whatever was stored under 0x08.
    s.setControlChange(0, 98, 0x35);
    EXPECT_EQ(s.getDefaultControlValue(0, 6), 54);
}

TEST(SetupDataDefaults, ResetRestoresSongValues)
{
    CSetupData s(true);
    s.setTempo(600000);
    s.setTimeSig(3, 8);
    s.setKeySig(7, 1);
    s.setChord(0x35, 1, 0x31, 2);
    s.setControlChange(2, 7, 30);
    s.setVarConnectInsertion(false);
    s.reset();
    EXPECT_EQ(s.tempo(), 500000u);
    EXPECT_EQ(s.timeSig().numerator, 4u);
    EXPECT_EQ(s.timeSig().denominator, 4u);
    EXPECT_EQ(s.keyRoot(), 0);
    EXPECT_EQ(s.keyMode(), 0);
    // The chord does not go back to zeros: the starting state is 0x31 followed by three times 127.
    EXPECT_EQ(s.chord(), (tess::tChordInfo{0, 0x31, 127, 127, 127}));
    EXPECT_EQ(s.getControlValue(2, 7), 100);
    EXPECT_FALSE(s.varConnectInsertion()); // reset leaves the connection alone

    s.setTempo(600000);
    // Unlike reset, setDefaults does not touch the tempo, so 600000 stays where reset gave 500000.
    s.setDefaults();
    EXPECT_EQ(s.tempo(), 600000u);
}
