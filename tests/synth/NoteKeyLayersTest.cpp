// Note keys: layers and element pairs at note-on, note-off layers started at
// note-off and released at their release tick.

#include <gtest/gtest.h>

#include "KeyImage.h"
#include "synth/control/NKEY_C.h"
#include "synth/control/PART_C.h"
#include "synth/control/ToneGeneratorControl.h"
#include "synth/drivers/ElementDriverSet.h"

namespace tess::synthtest {
namespace {

using kvsyn::pelmar::NKEY_C;
using kvsyn::pelmar::NKOF_C;

// Builds small voices from element descriptions, plays note 60 and looks inside the key that the
// part's first manager then holds. A note-on starts the ordinary layers, a note-off that is not
// held by the pedal adds the note-off layers, and the key gives itself back once its last element
// has ended. Time moves only when a test asks for it, through ticks() or render(), so release
// moments can be checked tick by tick.
TEST(NoteKeyLayersTest, ThreeLayersWithOnePairNeedFourElements)
{
    KeyImageOptions o;
    // The middle layer's wave is a pair and takes two elements: 1 + 2 + 1 = 4.
    o.elements = {KeyElement{}, KeyElement{false, {KeyWave{0, 0, 0, true}}}, KeyElement{}};
    KeyToneGenerator g(o);
    ASSERT_TRUE(g.tg);
    g.send({0x90, 60, 100});
    NKEY_C* key = g.part().manager(0).firstKey();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->layerCount(), 3);
    EXPECT_EQ(key->neededElements(), 4);
    EXPECT_EQ(key->elementCount(), 4);
    EXPECT_EQ(key->layer(1).flags & 0x80, 0x80);
    EXPECT_NE(key->layer(1).second, NKEY_C::kNoSlot);
    EXPECT_EQ(key->layer(0).second, NKEY_C::kNoSlot);
    EXPECT_EQ(g.control().pool().activeCount(), 4);
}

struct LayerCase {
    const char* name;
    bool timed;     // the note-off layer's wave asks for the element flag (timed release)
    int releaseTick;
    int heldTicks;  // between note-on and note-off
    int layersAfterOff;
    int releasedAt; // ticks after the note-off; 0: not by a release tick
};

TEST(NoteKeyLayersTest, NoteOffLayersStartAtNoteOffAndEndAtTheirReleaseTick)
{
    // A release tick of 5 shows as released on the sixth tick after the note-off, whether the key
    // was held for 0 or 10 ticks before it.
    const LayerCase cases[] = {
        {"release tick 5 from a note-off at once", true, 5, 0, 2, 6},
        {"release tick counted from the note-off", true, 5, 10, 2, 6},
        {"no release tick", true, 0, 0, 2, 0},
        {"a voice without timed layers builds plain keys", false, 5, 0, 1, 0},
    };
    for (const LayerCase& c : cases) {
        KeyImageOptions o;
        o.release = 0; // the released notes ring on: only the key's own release counts
        KeyElement off;
        off.keyOffLayer = true;
        // The first value, 1 or 0, decides how the key is built: with 0 the build is not KeyOff
        // and the note-off adds no layer.
        off.waves = {KeyWave{static_cast<std::uint16_t>(c.timed ? 1 : 0), 0, c.releaseTick}};
        o.elements.push_back(off);
        KeyToneGenerator g(o);
        ASSERT_TRUE(g.tg);
        g.send({0x90, 60, 100});
        auto* key = dynamic_cast<NKOF_C*>(g.part().manager(0).firstKey());
        ASSERT_NE(key, nullptr) << c.name;
        EXPECT_EQ(key->build() == NKEY_C::Build::KeyOff, c.timed) << c.name;
        EXPECT_EQ(key->layerCount(), 1) << c.name; // the note-off layer waits
        g.ticks(c.heldTicks);
        g.send({0x80, 60, 64});
        // A key without an owner has been freed, so its layers mean nothing until this holds.
        ASSERT_EQ(key->owner(), &g.part().manager(0)) << c.name;
        EXPECT_EQ(key->layerCount(), c.layersAfterOff) << c.name;
        if (c.layersAfterOff < 2)
            continue;
        const kvsyn::pelmar::ElementDriverSet* layer = key->element(1);
        ASSERT_NE(layer, nullptr) << c.name;
        EXPECT_FALSE(layer->released()) << c.name;
        for (int t = 1; t <= 8; ++t) {
            g.ticks(1);
            const bool released = layer->released();
            // Once released the layer must stay released up to tick 8; with releasedAt 0 it must
            // not be released in that time at all.
            EXPECT_EQ(released, c.releasedAt != 0 && t >= c.releasedAt) << c.name << " tick " << t;
        }
    }
}

TEST(NoteKeyLayersTest, PedalHoldsTheKeyBeforeItsNoteOffLayers)
{
    struct Case {
        int pedal;
        bool held;
    };
    // The pedal holds from 64 up.
    for (const Case c : {Case{127, true}, Case{64, true}, Case{63, false}}) {
        KeyImageOptions o;
        KeyElement off;
        off.keyOffLayer = true;
        off.waves = {KeyWave{1, 0, 5}};
        o.elements.push_back(off);
        KeyToneGenerator g(o);
        ASSERT_TRUE(g.tg);
        // The pedal goes down before the note, so it is already in force when the note-off
        // arrives.
        g.send({0xB0, 64, c.pedal});
        g.send({0x90, 60, 100});
        NKEY_C* key = g.part().manager(0).firstKey();
        ASSERT_NE(key, nullptr) << c.pedal;
        ASSERT_EQ(key->build(), NKEY_C::Build::KeyOff) << c.pedal;
        g.send({0x80, 60, 64});
        EXPECT_EQ(key->layerCount(), c.held ? 1 : 2) << c.pedal;
        EXPECT_EQ((key->state() & NKEY_C::PedalHeld) != 0, c.held) << c.pedal;
        // Lifting the pedal carries out the held note-off and starts the waiting layer. With 63
        // the layer has already started, and the count must stay at 2 rather than grow again.
        g.send({0xB0, 64, 0});
        EXPECT_EQ(key->layerCount(), 2) << c.pedal;
    }
}

TEST(NoteKeyLayersTest, LastElementEndingFreesTheKey)
{
    KeyImageOptions o;
    o.release = 127;
    KeyToneGenerator g(o);
    ASSERT_TRUE(g.tg);
    g.send({0x90, 60, 100});
    NKEY_C* key = g.part().manager(0).firstKey();
    ASSERT_NE(key, nullptr);
    g.send({0x80, 60, 64});
    // At most 20 x 441 = 8820 samples, so a key that never ends fails the checks below instead of
    // looping forever.
    for (int i = 0; i < 20 && key->owner(); ++i)
        (void)g.render(441);
    // The freed key can still be asked: a null owner is what marks it as free.
    EXPECT_EQ(key->owner(), nullptr);
    EXPECT_EQ(g.part().manager(0).firstKey(), nullptr);
    EXPECT_EQ(g.control().pool().activeCount(), 0);
}

} // namespace
} // namespace tess::synthtest
