/*
 * Exercises CSetupDataAllShort, which keeps controllers that the plain setup drops and adds values
 * for channel pressure and master volume. Each test writes through the setters and reads back
 * through the getters or the change tests, with kUnset marking a slot that holds nothing. The
 * plain CSetupData serves as the contrast: its reset puts the tempo back to 500000 where the
 * derived reset keeps it, and it refuses controllers such as 64.
 */
#include <gtest/gtest.h>

#include "model/CSetupDataAllShort.h"

using tess::CSetupData;
using tess::CSetupDataAllShort;

namespace {
constexpr uint8_t U = CSetupData::kUnset;
}

TEST(SetupDataAllShort, KeepsEveryOtherController)
{
    CSetupDataAllShort s(true);
    // The rows sit on the borders of what is kept: 119 is stored and 120 is not, while 38 and 84
    // are refused although lower and higher numbers are kept. A refused write leaves the slot
    // unset, so the read gives U and not 33.
    const struct {
        uint8_t cc;
        bool kept;
    } cases[] = {{64, true}, {2, true}, {65, true}, {119, true}, {84, false}, {120, false},
                 {121, false}, {127, false}, {38, false}, {96, true}};
    for (const auto& c : cases) {
        s.setControlChange(5, c.cc, 33);
        EXPECT_EQ(s.getRawControlValue(5, c.cc), c.kept ? 33 : U) << int(c.cc);
    }
    // Block controllers still go to the channel block, through the virtual slot.
    CSetupData& base = s;
    base.setControlChange(5, 7, 55);
    EXPECT_EQ(s.field(5, tess::kFldVol), 55);
    EXPECT_EQ(base.getControlValue(5, 7), 55);
    EXPECT_EQ(s.getRawControlValue(16, 64), U);
    EXPECT_EQ(s.getRawControlValue(0, 200), U);
    s.setControlChange(16, 64, 1); // ignored

    // Change tests go through the derived raw value.
    EXPECT_FALSE(s.isControlChanged(5, 64, 33));
    EXPECT_TRUE(s.isControlChanged(5, 64, 0));
    EXPECT_FALSE(s.isControlChanged(6, 64, 0)); // unset compares with the default 0
}

TEST(SetupDataAllShort, PressureAndMasterVolume)
{
    CSetupDataAllShort def(true);
    CSetupDataAllShort raw(false);
    EXPECT_EQ(def.getChannelPressure(0), 0);
    EXPECT_EQ(raw.getChannelPressure(0), U);
    EXPECT_EQ(def.getMasterVolume(), 127);
    EXPECT_EQ(raw.getMasterVolume(), U);
    EXPECT_FALSE(def.isChannelPressureChanged(0, 0));
    EXPECT_TRUE(def.isChannelPressureChanged(0, 1));
    EXPECT_TRUE(raw.isChannelPressureChanged(0, 0)); // no fallback: always a change
    def.setChannelPressure(0, 40);
    EXPECT_FALSE(def.isChannelPressureChanged(0, 40));
    EXPECT_TRUE(def.isChannelPressureChanged(16, 1));
    def.setMasterVolume(100);
    EXPECT_EQ(def.getMasterVolume(), 100);
}

TEST(SetupDataAllShort, ResetKeepsSongValuesButClearsTables)
{
    CSetupDataAllShort s(true);
    s.setTempo(600000);
    s.setTimeSig(3, 4);
    s.setControlChange(2, 64, 127);
    s.setChannelPressure(2, 50);
    s.setMasterVolume(80);
    s.setControlChange(2, 7, 20);
    s.reset();
    EXPECT_EQ(s.tempo(), 600000u);
    EXPECT_EQ(s.timeSig().numerator, 3u);
    EXPECT_EQ(s.getRawControlValue(2, 64), U);
    EXPECT_EQ(s.getChannelPressure(2), 0);
    EXPECT_EQ(s.getMasterVolume(), 127);
    // Controller 7 lives in the channel block, which reset fills with defaults again for a setup
    // built with true, so 20 goes back to 100.
    EXPECT_EQ(s.getControlValue(2, 7), 100);

    CSetupData plain(true);
    plain.setTempo(600000);
    plain.reset();
    EXPECT_EQ(plain.tempo(), 500000u);
}

TEST(SetupDataAllShort, PlainSetupDropsControllersOutsideItsBlock)
{
    CSetupData s(true);
    for (uint8_t cc : {uint8_t{38}, uint8_t{64}, uint8_t{96}, uint8_t{97}, uint8_t{121}}) {
        s.setControlChange(1, cc, 9);
        EXPECT_EQ(s.getRawControlValue(1, cc), U) << int(cc);
    }
}
