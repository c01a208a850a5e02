// The piano manager: per-string dampers, the damper pedal with its press
// timing and noise, the three piano settings and the bank-108 pedal curve.

#include <gtest/gtest.h>

#include "KeyImage.h"
#include "ToneGeneratorTestSupport.h"
#include "synth/drivers/ElementDriverSet.h"
#include "synth/control/PART_C.h"
#include "synth/control/ToneGeneratorControl.h"
#include "synth/control/VKEY_C.h"

namespace tess::synthtest {
namespace {

using kvsyn::pelmar::PART_C;
using kvsyn::pelmar::VKPC_C;

// A piano voice: one sounding element and one note-off layer element with
// the pedal noise (press 1, release 2) and the key-off noise waves.
KeyImageOptions pianoOptions()
{
    KeyImageOptions o;
    o.voiceKind = 2;
    KeyElement noise;
    noise.keyOffLayer = true;
    noise.waves = {KeyWave{0x0201, 1}, KeyWave{0x0201, 2}, KeyWave{0x0101, 1}, KeyWave{0x0101, 2}};
    o.elements.push_back(noise);
    o.piano = plainPianoRecord();
    return o;
}

void setting(KeyToneGenerator& g, int which, int amount) { g.part().event(7, 99, which, amount); }

TEST(PianoDamperAndPedalTest, APianoVoiceSelectsThePianoManager)
{
    KeyToneGenerator g(pianoOptions());
    ASSERT_TRUE(g.tg);
    EXPECT_EQ(g.part().activeManager(), &g.part().manager(2));
    EXPECT_TRUE(static_cast<bool>(g.part().piano().pianoData()));
    g.send({0x90, 60, 100});
    EXPECT_EQ(g.part().manager(2).keyCount(), 1);
}

TEST(PianoDamperAndPedalTest, DamperLevelsFollowKeysAndPedal)
{
    struct Case {
        const char* name;
        int pedal;        // before the key off
        int offVelocity;  // note-off velocity (0x90 with 0 counts as 128)
        int keyLevel;     // from the release-velocity table: velocity / 2
        int effective;
    };
    for (const Case c : {Case{"no pedal", 0, 100, 50, 50}, Case{"note-on velocity 0 counts as 64", 0, 128, 32, 32},
                         Case{"pedal above the level", 60, 40, 20, 60}, Case{"pedal full", 127, 100, 50, 127}}) {
        KeyToneGenerator g(pianoOptions());
        ASSERT_TRUE(g.tg);
        const VKPC_C& piano = g.part().piano();
        g.send({0x90, 60, 100});
        EXPECT_EQ(piano.damper(60).effective, 127) << c.name;
        EXPECT_TRUE(piano.damper(60).keyDown) << c.name;
        g.send({0xB0, 64, c.pedal});
        if (c.offVelocity == 128)
            g.send({0x90, 60, 0});
        else
            g.send({0x80, 60, c.offVelocity});
        EXPECT_FALSE(piano.damper(60).keyDown) << c.name;
        EXPECT_EQ(piano.damper(60).keyLevel, c.keyLevel) << c.name;
        EXPECT_EQ(piano.damper(60).effective, c.effective) << c.name;
    }
}

TEST(PianoDamperAndPedalTest, ReleasedStringsSettleEveryTwentyTicks)
{
    KeyToneGenerator g(pianoOptions());
    ASSERT_TRUE(g.tg);
    const VKPC_C& piano = g.part().piano();
    g.send({0xB0, 64, 20}); // a light pedal: a floor of 20
    g.ticks(1);             // the press ends below 64 after 30 ticks; not needed here
    g.send({0x90, 60, 100});
    g.send({0x80, 60, 120}); // key level 60
    g.ticks(20 - static_cast<int>(piano.tickCount() % 20));
    EXPECT_EQ(piano.damper(60).keyLevel, 15);
    EXPECT_EQ(piano.damper(60).effective, 20); // the pedal holds it up
    g.ticks(20);
    EXPECT_EQ(piano.damper(60).keyLevel, 0);
    EXPECT_EQ(piano.damper(60).effective, 20);
}

TEST(PianoDamperAndPedalTest, TwoKeysOnOneStringKeepItUndamped)
{
    KeyToneGenerator g(pianoOptions());
    ASSERT_TRUE(g.tg);
    g.part().setDirect(PART_C::SameNote, 1); // multi
    g.send({0x90, 60, 100});
    g.send({0x90, 60, 90});
    g.send({0x80, 60, 64});
    EXPECT_EQ(g.part().piano().damper(60).effective, 127);
    g.send({0x80, 60, 64});
    EXPECT_EQ(g.part().piano().damper(60).effective, 32);
}

TEST(PianoDamperAndPedalTest, PedalPressTimingSoundsOnePedalNoise)
{
    struct Case {
        const char* name;
        bool pedalAmount;
        std::vector<int> values; // pedal values, each followed by `gap` ticks
        int gap;
        int noises;
        int noiseVelocity; // 40 + press ticks
    };
    const std::vector<Case> cases = {
        {"straight down", true, {127}, 1, 1, 40},
        {"pressed over five ticks", true, {50, 127}, 5, 1, 45},
        {"half way only", true, {50}, 40, 0, 0},
        {"held at 90 past the press time", true, {90}, 40, 1, 70},
        {"let go before 108", true, {50, 10}, 5, 0, 0},
        {"no pedal amount", false, {127}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        KeyToneGenerator g(pianoOptions());
        ASSERT_TRUE(g.tg);
        if (c.pedalAmount)
            setting(g, 1, 64);
        const VKPC_C& piano = g.part().piano();
        for (int v : c.values) {
            g.send({0xB0, 64, v});
            g.ticks(c.gap);
        }
        EXPECT_EQ(piano.pedalNoiseCount(), c.noises) << c.name;
        if (c.noises > 0) {
            ASSERT_NE(piano.pedalNoiseKey(), nullptr) << c.name;
            EXPECT_EQ(piano.pedalNoiseKey()->note(), 0) << c.name;
            EXPECT_EQ(piano.pedalNoiseKey()->velocity(), c.noiseVelocity) << c.name;
        }
        EXPECT_FALSE(piano.pressTimed()) << c.name;
    }
}

TEST(PianoDamperAndPedalTest, PedalKeepsItsPreviousValue)
{
    KeyToneGenerator g(pianoOptions());
    ASSERT_TRUE(g.tg);
    const VKPC_C& piano = g.part().piano();
    g.send({0xB0, 64, 30});
    g.send({0xB0, 64, 70});
    EXPECT_EQ(piano.pedal(), 70);
    EXPECT_EQ(piano.previousPedal(), 30);
    EXPECT_TRUE(piano.pressTimed());
}

TEST(PianoDamperAndPedalTest, PedalDampingAndItsReleaseNoise)
{
    KeyToneGenerator g(pianoOptions());
    ASSERT_TRUE(g.tg);
    setting(g, 1, 64); // pedal amount 0
    setting(g, 2, 10); // release amount 108
    VKPC_C& piano = g.part().piano();
    g.send({0xB0, 64, 127}); // straight down: noise, no press timed
    g.send({0x90, 60, 100});
    const auto* key = piano.firstKey();
    while (key && key->note() != 60)
        key = key->next;
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->damping, 127); // pedal level 127 + time 0
    EXPECT_EQ(key->keyMode, 20);
    EXPECT_EQ(key->pianoPedal, 127);
    EXPECT_TRUE(piano.flags() & 0x40);
    g.send({0x80, 60, 64}); // held by the pedal
    EXPECT_TRUE(key->state() & kvsyn::pelmar::NKEY_C::PedalHeld);
    g.send({0xB0, 64, 0});
    EXPECT_FALSE(piano.flags() & 0x40);
    EXPECT_EQ(key->damping, 255); // raised, then cleared
    EXPECT_EQ(piano.pedalNoiseKey(), nullptr);
    EXPECT_EQ(piano.keyOffNoise().keyOffOffset(), 108);
    ASSERT_NE(piano.keyOffNoise().firstKey(), nullptr); // the release noise on note 0
    EXPECT_EQ(piano.keyOffNoise().firstKey()->note(), 0);
    EXPECT_EQ(piano.keyOffNoise().firstKey()->velocity(), 40);
    EXPECT_EQ(piano.keyOffNoise().firstKey()->request().selValue, 2);
}

TEST(PianoDamperAndPedalTest, SystemResetsLeaveThePianoWorking)
{
    KeyToneGenerator g(pianoOptions());
    ASSERT_TRUE(g.tg);
    for (int round = 0; round < 3; ++round) {
        g.send({0xC0, 5}); // no such voice: the piano lets its timer go
        g.send({0xC0, 0}); // and takes it again, now last in the tick list
        g.send({0x90, 60, 100});
        g.ticks(5);
        g.send({0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}); // XG system on: parts set up again
        g.send({0xC0, 0});
        g.ticks(25);
        ASSERT_EQ(g.part().activeManager(), &g.part().manager(2)) << round;
        EXPECT_EQ(g.part().piano().tickCount(), 25u) << round;
    }
    g.send({0x90, 62, 100});
    g.send({0x80, 62, 64});
    EXPECT_EQ(g.part().piano().damper(62).keyLevel, 32);
}

TEST(PianoDamperAndPedalTest, ReleaseRateFollowsTheStringsDamper)
{
    struct Case {
        const char* name;
        int keysOnTheNote; // note-ons before one note-off
        int releaseRate;   // of the released key's element
    };
    // Release up 100, release down 20: a string still undamped (another key
    // holds it) releases at the pedal-down rate.
    for (const Case c : {Case{"one key: damped", 1, 100}, Case{"two keys: held open", 2, 20}}) {
        auto s = plainSections();
        setSection(s, lay::kSAmpRates + 4, 100);
        setSection(s, lay::kSAmpRates + 5, 20);
        TinyImageOptions o;
        o.sections = s;
        o.voiceKind = 2;
        ToneGenerator g(o);
        ASSERT_TRUE(g.tg);
        g.control().part(0).setDirect(PART_C::SameNote, 1);
        for (int i = 0; i < c.keysOnTheNote; ++i)
            g.send({0x90, 60, 100});
        const kvsyn::pelmar::ElementDriverSet* first = g.control().part(0).manager(2).firstKey()->element(0);
        ASSERT_NE(first, nullptr) << c.name;
        g.send({0x80, 60, 64});
        EXPECT_EQ(first->aeg().releaseRate(), c.releaseRate) << c.name;
    }
}

TEST(PianoDamperAndPedalTest, SettingsOfRowSevenColumn99)
{
    struct Case {
        int which, amount, expected;
    };
    for (const Case c : {Case{0, 64, 0}, Case{0, 0, 256}, Case{0, 100, -16}, Case{0, 1, 126}, Case{1, 32, 64},
                         Case{2, 10, 108}, Case{2, 90, -32}, Case{2, 0, 256}}) {
        KeyToneGenerator g(pianoOptions());
        ASSERT_TRUE(g.tg);
        setting(g, c.which, c.amount);
        const VKPC_C& piano = g.part().piano();
        const int got = c.which == 0 ? piano.resonanceAmount() : (c.which == 1 ? piano.pedalAmount() : piano.releaseAmount());
        EXPECT_EQ(got, c.expected) << c.which << " " << c.amount;
    }
}

TEST(PianoDamperAndPedalTest, BankMsb108ReadsTheSustainThroughItsCurve)
{
    struct Case {
        int stored, read;
    };
    KeyToneGenerator g(pianoOptions());
    ASSERT_TRUE(g.tg);
    PART_C& part = g.part();
    for (const Case c : {Case{0, 0}, Case{55, 0}, Case{56, 5}, Case{60, 26}, Case{68, 68}, Case{69, 73}, Case{80, 123},
                         Case{81, 127}, Case{127, 127}}) {
        part.setDirect(PART_C::BankMsb, 108);
        part.setDirect(PART_C::Sustain, c.stored);
        EXPECT_EQ(part.get(PART_C::Sustain), c.read) << c.stored;
        part.setDirect(PART_C::BankMsb, 0);
        EXPECT_EQ(part.get(PART_C::Sustain), c.stored) << c.stored;
    }
    part.setDirect(PART_C::Sustain, 0);
    g.send({0xB0, 0, 108}); // no such bank: the voice of bank 0 plays, row 11 stays 108
    g.send({0xC0, 0});
    ASSERT_EQ(part.activeManager(), &part.manager(2));
    EXPECT_TRUE(part.piano().bank108());
}

} // namespace
} // namespace tess::synthtest
