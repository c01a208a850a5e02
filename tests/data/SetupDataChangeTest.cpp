/*
 * Checks the tests that tell whether a value differs from what a CSetupData already holds. An
 * unset field has nothing to compare with, so the outcome hangs on setFallbackToDefaults: when on,
 * the default stands in for the missing value, and when off the controller, RPN, NRPN, voice, bank
 * and XG tests report a change. The tests build a filled or unfilled setup, ask about unset
 * fields, then store a value and ask again with the same value and with another.
 */
#include <gtest/gtest.h>

#include "model/CSetupData.h"

using tess::CSetupData;

namespace {
constexpr uint8_t U = CSetupData::kUnset;
}

TEST(SetupDataChange, EverythingIsAChangeWithoutFallback)
{
    CSetupData s(false);
    s.setFallbackToDefaults(false);
    EXPECT_TRUE(s.isControlChanged(0, 7, 100));
    EXPECT_TRUE(s.isControlChanged(0, 7, U));
    EXPECT_TRUE(s.isRpnChanged(0, 0, 0, 2));
    EXPECT_TRUE(s.isNrpnChanged(0, 1, 8, 64));
    EXPECT_TRUE(s.isVoiceChanged(9, 127, 0, 0));
    EXPECT_TRUE(s.isBankChanged(9, 0));
    EXPECT_TRUE(s.isXgParamChanged(0x02, 0x01, 0x0C, 64, 0));
    // The pitch-bend test does not depend on the flag.
    EXPECT_FALSE(s.isPitchBendChanged(0, 65535));
    EXPECT_TRUE(s.isPitchBendChanged(0, 8192));
}

TEST(SetupDataChange, ControllersCompareThroughDefaults)
{
    CSetupData s(false);
    s.setFallbackToDefaults(true);
    // An unset controller is compared with its default. Controller 7 defaults to 100, so 100 is no
    // change and 101 is one. Controller 0 on channel 9 defaults to 127, so there 0 is the change.
    // Passing U also counts as no change, unlike the same call with fallback off.
    const struct {
        uint8_t ch, cc, v;
        bool changed;
    } unsetCases[] = {
        {0, 7, 100, false}, {0, 7, 101, true}, {0, 7, U, false}, {9, 0, 127, false},
        {9, 0, 0, true},   {0, 91, 40, false}, {0, 74, 64, false}, {0, 74, 0, true},
    };
    for (const auto& c : unsetCases)
        EXPECT_EQ(s.isControlChanged(c.ch, c.cc, c.v), c.changed) << int(c.cc) << "=" << int(c.v);

    s.setControlChange(0, 7, 80);
    EXPECT_FALSE(s.isControlChanged(0, 7, 80));
    EXPECT_TRUE(s.isControlChanged(0, 7, 100));
}

TEST(SetupDataChange, RpnAndNrpn)
{
    CSetupData s(false);
    s.setFallbackToDefaults(true);
    // RPN 0,0 falls back to 2 and RPN 0,1 to 64, so those values are no change. RPN 0,3 and 1,0
    // have no default to compare with and channel 16 is out of range, so those calls report a
    // change.
    EXPECT_FALSE(s.isRpnChanged(0, 0, 0, 2));
    EXPECT_FALSE(s.isRpnChanged(0, 0, 1, 64));
    EXPECT_TRUE(s.isRpnChanged(0, 0, 1, 65));
    EXPECT_FALSE(s.isRpnChanged(0, 0, 1, U));
    EXPECT_TRUE(s.isRpnChanged(0, 0, 3, 0));
    EXPECT_TRUE(s.isRpnChanged(0, 1, 0, 2));
    EXPECT_TRUE(s.isRpnChanged(16, 0, 0, 2));
    // This field is the storage behind RPN 0,0: once it holds 12, the default 2 no longer applies
    // and becomes a change itself.
    s.setField(0, tess::kFldPbSense, 12);
    EXPECT_FALSE(s.isRpnChanged(0, 0, 0, 12));
    EXPECT_TRUE(s.isRpnChanged(0, 0, 0, 2));

    EXPECT_FALSE(s.isNrpnChanged(0, 1, 0x08, 64));
    // NRPN defaults differ by address: 1,0x08 falls back to 64 but 1,0x35 to 54, which is why 64
    // is a change for the second.
    EXPECT_FALSE(s.isNrpnChanged(0, 1, 0x35, 54));
    EXPECT_TRUE(s.isNrpnChanged(0, 1, 0x35, 64));
    EXPECT_FALSE(s.isNrpnChanged(0, 1, 0x35, U));
    EXPECT_TRUE(s.isNrpnChanged(0, 5, 0x00, 0)); // no default: any value is news
}

TEST(SetupDataChange, PitchBend)
{
    CSetupData s(true);
    EXPECT_FALSE(s.isPitchBendChanged(0, 8192));
    EXPECT_TRUE(s.isPitchBendChanged(0, 8193));
    // After the clear even the centre value 8192 counts as a change, because this test compares
    // with the stored bend and not with the default. The value 65535 is the unset mark itself, so
    // it matches.
    s.clearPitchBend(0);
    EXPECT_TRUE(s.isPitchBendChanged(0, 8192));
    EXPECT_FALSE(s.isPitchBendChanged(0, 65535));
}

TEST(SetupDataChange, VoiceAndBank)
{
    CSetupData s(true);
    EXPECT_FALSE(s.isVoiceChanged(9, U, U, 0));
    EXPECT_FALSE(s.isVoiceChanged(9, 127, 0, 0));
    EXPECT_TRUE(s.isVoiceChanged(9, 0, 0, 0));
    EXPECT_FALSE(s.isVoiceChanged(0, U, U, 0));
    EXPECT_TRUE(s.isVoiceChanged(0, 0, 0, 5));
    EXPECT_FALSE(s.isBankChanged(9, 0));
    // This moves the pending bank of channel 2 away from the bank already in its fields, and that
    // mismatch is the change. On channel 9 above both are 127 and 0, so nothing differs.
    s.setPendingBank(2, 0, 112);
    EXPECT_TRUE(s.isBankChanged(2, 0));
    EXPECT_TRUE(s.isBankChanged(16, 0));

    // An unset program: only the default voice is no change.
    CSetupData raw(false);
    raw.setFallbackToDefaults(true);
    EXPECT_FALSE(raw.isVoiceChanged(9, U, U, 0));
    EXPECT_FALSE(raw.isVoiceChanged(3, 0, 0, 0));
    EXPECT_TRUE(raw.isVoiceChanged(3, 0, 0, 1));
    EXPECT_TRUE(raw.isVoiceChanged(3, 0, 1, 0));
}

TEST(SetupDataChange, XgParameters)
{
    CSetupData s(true);
    // A fresh setup reports every reverb type as a change.
    EXPECT_TRUE(s.isXgParamChanged(0x02, 0x01, 0x00, 1, 0));
    // The type is a pair of bytes, and both halves must match before it stops being a change: 1
    // alone is not enough, 1 then 0 matches data 1, 0, and data 1, 1 still differs in the second
    // half.
    s.setEffectByte(0x00, 1);
    EXPECT_TRUE(s.isXgParamChanged(0x02, 0x01, 0x00, 1, 0)); // LSB still unset
    s.setEffectByte(0x01, 0);
    EXPECT_FALSE(s.isXgParamChanged(0x02, 0x01, 0x00, 1, 0));
    EXPECT_TRUE(s.isXgParamChanged(0x02, 0x01, 0x00, 1, 1));

    // Rows with high byte 0x08 read channel fields, which a filled setup already has, so their
    // default values match. Effect, insertion and drum bytes start unset even in a filled setup,
    // so those rows report a change.
    const struct {
        uint8_t hh, mm, ll, d1, d2;
        bool changed;
    } cases[] = {
        {0x02, 0x01, 0x0C, 64, 0, true},   // one-byte, unset
        {0x02, 0x01, 0x41, 0, 0, true},    // LSB half of a pair: always sent
        {0x08, 0x02, 0x0B, 100, 0, false}, // channel 2 volume
        {0x08, 0x12, 0x0B, 100, 0, false}, // part 12h is channel 2 as well
        {0x08, 0x02, 0x0B, 90, 0, true},
        {0x08, 0x09, 0x07, 2, 0, false},   // part mode
        {0x08, 0x00, 0x01, 0, 0, false},   // committed bank MSB
        {0x08, 0x00, 0x30, 0, 0, true},    // not kept
        {0x30, 38, 0x02, 90, 0, true},     // drum level unset
        {0x03, 0x05, 0x30, 1, 2, true},
        {0x03, 0x40, 0x02, 1, 0, true},    // block 64 does not exist
        {0x05, 0x00, 0x00, 0, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.isXgParamChanged(c.hh, c.mm, c.ll, c.d1, c.d2), c.changed)
            << std::hex << int(c.hh) << " " << int(c.mm) << " " << int(c.ll);

    s.setInsertionByte(5, 0x30, 1);
    s.setInsertionByte(5, 0x31, 2);
    EXPECT_FALSE(s.isXgParamChanged(0x03, 0x05, 0x30, 1, 2));
    // The 5 is a storage index and not an address byte: the value comes back under low byte 0x02,
    // with the note 38 as the middle byte and setup 0 as high byte 0x30.
    s.setDrumByte(0, 5, 38, 90);
    EXPECT_FALSE(s.isXgParamChanged(0x30, 38, 0x02, 90, 0));
}
