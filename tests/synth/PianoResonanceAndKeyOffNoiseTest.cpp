// The piano's sympathetic resonance and key-off noise, from the voice's tables.

#include <gtest/gtest.h>

#include <vector>

#include "KeyImage.h"
#include "synth/control/PART_C.h"
#include "synth/control/ToneGeneratorControl.h"
#include "synth/control/VKEY_C.h"
#include "synth/drivers/DriverTables.h"

namespace tess::synthtest {
namespace {

using kvsyn::pelmar::NKEY_C;
using kvsyn::pelmar::PART_C;
using kvsyn::pelmar::VKKOF_C;
using kvsyn::pelmar::VKPC_C;
namespace lay = kvsyn::pelmar::layout;

// The record is taken by value and moved into the options, so a test can alter a plain record
// before handing it over. The default is built anew on each call, so no change leaks from one case
// to the next.
KeyImageOptions pianoOptions(std::vector<std::uint8_t> record = plainPianoRecord())
{
    KeyImageOptions o;
    o.voiceKind = 2;
    KeyElement noise;
    noise.keyOffLayer = true;
    // The second number of each wave is what a noise request picks by: the key-off cases below
    // expect selValue 1 for a normal key and 2 for a short one.
    noise.waves = {KeyWave{0x0101, 1}, KeyWave{0x0101, 2}};
    o.elements.push_back(noise);
    o.piano = std::move(record);
    return o;
}

// Overwrites one byte of a table inside the piano record: offset is the table's start, index the
// entry. The value is cut to eight bits and the sum has to lie inside the record.
void table(std::vector<std::uint8_t>& r, int offset, int index, int value)
{
    r[static_cast<std::size_t>(offset + index)] = static_cast<std::uint8_t>(value);
}

struct Sounding {
    int note, velocity;
    // Strings that keep this resonance key going, in ascending note order.
    std::vector<int> sources;
};

// Lists the resonance keys in the manager's own list order, which the expected lists must match.
// Released keys still in the list are included, so callers check released() separately.
std::vector<Sounding> resonanceKeys(VKPC_C& piano)
{
    std::vector<Sounding> out;
    for (NKEY_C* k = piano.resonance().firstKey(); k; k = k->next) {
        Sounding s{k->note(), k->velocity(), {}};
        // The sources can only be asked for one note at a time, so all 128 are probed; this is
        // also what sorts them.
        for (int n = 0; n < 128; ++n)
            if (piano.resonance().hasSource(*k, n))
                s.sources.push_back(n);
        out.push_back(s);
    }
    return out;
}

TEST(PianoResonanceAndKeyOffNoiseTest, OpenStringsResonateFromTheTables)
{
    struct Case {
        const char* name;
        std::vector<int> held; // keys held before the struck note
        int struck;
        int velocity;
        // In list order. Left empty for the nine-string case, where only the count is compared.
        std::vector<Sounding> expected;
    };
    // Identity offsets: each open string sounds its own note, at level
    // 100 - velocity / 4 (the velocity after scaling: 101 for 100).
    const std::vector<Case> cases = {
        {"one open string", {48}, 60, 100, {{48, 75, {48}}}},
        {"two open strings", {48, 67}, 60, 100, {{48, 75, {48}}, {67, 75, {67}}}},
        {"nine are the most", {40, 41, 42, 43, 44, 45, 46, 47, 48}, 60, 100, {}},
        {"more than nine: none", {40, 41, 42, 43, 44, 45, 46, 47, 48, 49}, 60, 100, {}},
        {"too far: more than 63 semitones", {0}, 100, 100, {}},
    };
    for (const Case& c : cases) {
        // A new generator for each case, so held keys, dampers and settings start afresh.
        KeyToneGenerator g(pianoOptions());
        ASSERT_TRUE(g.tg);
        g.part().event(7, 99, 0, 64); // resonance amount 0
        for (int n : c.held)
            g.send({0x90, n, 100});
        VKPC_C& piano = g.part().piano();
        // Resonance keys of the held keys themselves go first.
        piano.resonance().allSoundOff();
        g.send({0x90, c.struck, c.velocity});
        const auto got = resonanceKeys(piano);
        // Compared as a std::string because name is a plain char pointer, and == on two of those
        // would compare addresses.
        if (std::string(c.name) == "nine are the most") {
            EXPECT_EQ(got.size(), 9u) << c.name;
            continue;
        }
        // Must stop here on a mismatch, since the loop below indexes both lists by the same i.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].note, c.expected[i].note) << c.name;
            EXPECT_EQ(got[i].velocity, c.expected[i].velocity) << c.name;
            EXPECT_EQ(got[i].sources, c.expected[i].sources) << c.name;
        }
    }
}

TEST(PianoResonanceAndKeyOffNoiseTest, EqualResonanceNotesMergeAndDampedSourcesAreStruck)
{
    auto record = plainPianoRecord();
    // Entries are indexed by 63 + open string - struck note. For string 48 under a struck 60 that
    // is 63 - 12, and an entry of 0 gives the struck note itself.
    table(record, lay::kPResonanceInterval, 63 - 12, 0);  // an octave below sounds the struck note
    table(record, lay::kPResonanceInterval, 63 - 24, 0);  // two octaves below too
    table(record, lay::kPResonanceLevel, 63 - 24, 110);   // and louder
    // String 65 gives 10 - 101 / 4 = -15, so it adds neither a key nor a source.
    table(record, lay::kPResonanceLevel, 63 + 5, 10);     // a fourth above: level below 0
    KeyToneGenerator g(pianoOptions(record));
    ASSERT_TRUE(g.tg);
    g.part().event(7, 99, 0, 64);
    g.send({0x90, 36, 100});
    g.send({0x90, 48, 100});
    g.send({0x90, 65, 100});
    VKPC_C& piano = g.part().piano();
    piano.resonance().allSoundOff();
    g.send({0x90, 60, 100});
    auto got = resonanceKeys(piano);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].note, 60);
    // The louder of the merged strings sets the velocity: string 36 gives 110 - 25 = 85, string 48
    // only 100 - 25 = 75.
    EXPECT_EQ(got[0].velocity, 85);
    EXPECT_EQ(got[0].sources, (std::vector<int>{36, 48}));
    g.send({0x80, 48, 64}); // damped: struck from the list, the key sounds on
    got = resonanceKeys(piano);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].sources, (std::vector<int>{36}));
    EXPECT_FALSE(piano.resonance().firstKey()->released());
    g.send({0x80, 36, 64}); // its last source damped: released
    EXPECT_TRUE(piano.resonance().firstKey()->released());
}

TEST(PianoResonanceAndKeyOffNoiseTest, NoResonanceWithPedalMonoOrAmountOff)
{
    struct Case {
        const char* name;
        int amount;
        int pedal;
        bool mono;
    };
    // Each row has one condition that stops resonance while the other two would allow it. Amount
    // 64 is neutral (an offset of 0), amount 0 means off.
    for (const Case c : {Case{"amount off", 0, 0, false}, Case{"pedal down", 64, 100, false},
                         Case{"mono", 64, 0, true}}) {
        KeyToneGenerator g(pianoOptions());
        ASSERT_TRUE(g.tg);
        g.part().event(7, 99, 0, c.amount);
        // Held so that there is an open string: with none of the three conditions it would sound
        // at 75, as in the one open string case above.
        g.send({0x90, 48, 100});
        g.send({0xB0, 64, c.pedal});
        if (c.mono)
            g.part().setDirect(PART_C::MonoPoly, 0);
        g.part().piano().resonance().allSoundOff();
        g.send({0x90, 60, 100});
        EXPECT_EQ(g.part().piano().resonance().firstKey(), nullptr) << c.name;
    }
}

TEST(PianoResonanceAndKeyOffNoiseTest, HeldTimeCurveIsSmoothAndMonotone)
{
    // Held times outside 0 to 1999 are clamped to the ends of the 0 to 127 index range.
    EXPECT_EQ(VKKOF_C::heldTimeIndex(0), 0);
    EXPECT_EQ(VKKOF_C::heldTimeIndex(1999), 127);
    EXPECT_EQ(VKKOF_C::heldTimeIndex(5000), 127);
    EXPECT_EQ(VKKOF_C::heldTimeIndex(-3), 0);
    int last = 0;
    for (int t = 0; t < 2000; ++t) {
        const int v = VKKOF_C::heldTimeIndex(t);
        EXPECT_GE(v, last) << t;
        // The curve is steep only at the start: up to 10 steps per tick for the first ten ticks,
        // then at most one, so no index is skipped later on.
        EXPECT_LE(v - last, t < 10 ? 10 : 1) << t;
        last = v;
    }
    EXPECT_EQ(VKKOF_C::heldTimeIndex(500), kvsyn::pelmar::heldTimeIndex(500)); // the driver's curve
}

TEST(PianoResonanceAndKeyOffNoiseTest, KeyOffNoiseLevelAndShortMode)
{
    struct Case {
        const char* name;
        int heldTicks;
        int levelAtIndex; // key-off level table value at the held time's index
        int damperReduction; // at the string's damper level after key off (velocity 64: 32)
        // When false, no key is made at all, and the two fields below are not looked at.
        bool sounds;
        int selection;   // 2 short, 1 normal
        int levelOffset; // 2 x reduction
    };
    // The two table values add up. The normal key gets 10 + 5 = 15, doubled to an offset of 30;
    // 100 + 28 = 128 leaves nothing to sound.
    for (const Case c : {Case{"short key", 3, 0, 0, true, 2, 0}, Case{"normal key", 50, 10, 5, true, 1, 30},
                         Case{"reduced to silence", 50, 100, 28, false, 0, 0}}) {
        auto record = plainPianoRecord();
        // The entry is placed through the curve itself, so the case holds whatever index the held
        // time maps to.
        table(record, lay::kPKeyOffLevel, VKKOF_C::heldTimeIndex(c.heldTicks), c.levelAtIndex);
        // Entry 32 is the one read because the note-off below has velocity 64, which sets the
        // key's damper level to 64 / 2.
        table(record, lay::kPKeyOffDamper, 32, c.damperReduction);
        KeyToneGenerator g(pianoOptions(record));
        ASSERT_TRUE(g.tg);
        VKPC_C& piano = g.part().piano();
        g.send({0x90, 60, 100});
        g.ticks(c.heldTicks);
        g.send({0x80, 60, 64});
        NKEY_C* noise = piano.keyOffNoise().firstKey();
        if (!c.sounds) {
            EXPECT_EQ(noise, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(noise, nullptr) << c.name;
        EXPECT_EQ(noise->note(), 60) << c.name;
        EXPECT_EQ(noise->velocity(), 101) << c.name; // the key on's scaled velocity
        EXPECT_EQ(noise->request().selValue, c.selection) << c.name;
        EXPECT_EQ(noise->request().levelOffset, c.levelOffset) << c.name;
        EXPECT_EQ(piano.damper(60).velocity, 0) << c.name; // used once
        // Released at its second tick.
        g.ticks(1);
        EXPECT_FALSE(noise->released()) << c.name;
        g.ticks(1);
        // Either state will do: the key may still be in its release, or already have finished and
        // left its manager.
        EXPECT_TRUE(noise->released() || noise->owner() == nullptr) << c.name;
    }
}

TEST(PianoResonanceAndKeyOffNoiseTest, SostenutoHoldsTheStringUntilItsRelease)
{
    KeyToneGenerator g(pianoOptions());
    ASSERT_TRUE(g.tg);
    VKPC_C& piano = g.part().piano();
    g.send({0x90, 60, 100});
    // Sent while the key is down, since sostenuto catches only keys held at that moment; a press
    // after the note-off would not keep string 60 open.
    g.send({0xB0, 66, 127});
    g.send({0x80, 60, 64});
    EXPECT_EQ(piano.damper(60).effective, 127);
    // The noise belongs to the damper falling on the string, not to the key going up, so nothing
    // sounds while sostenuto keeps the damper at 127.
    EXPECT_EQ(piano.keyOffNoise().firstKey(), nullptr);
    g.send({0xB0, 66, 0});
    // The level from the earlier note-off, 64 / 2 = 32, was kept and takes effect only now.
    EXPECT_EQ(piano.damper(60).effective, 32);
    ASSERT_NE(piano.keyOffNoise().firstKey(), nullptr); // the string is damped now
}

} // namespace
} // namespace tess::synthtest
