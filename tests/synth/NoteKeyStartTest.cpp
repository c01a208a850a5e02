// Note keys at their limits: a note-on that finds no layer is refused and
// leaves no key, sixteen elements bound a key's layers, each layer's level
// offset is chosen by its lowest tone-flag bit, a key's last element ending
// frees the key unless it was forced off before its note-off, a key with
// note-off layers waits for its note-off before it ends, and level and
// damping offsets reach the layers their mask names.

#include <gtest/gtest.h>

#include <algorithm>

#include "KeyImage.h"
#include "synth/control/NKEY_C.h"
#include "synth/control/PART_C.h"
#include "synth/control/ToneGeneratorControl.h"
#include "synth/control/VKEY_C.h"
#include "synth/drivers/ElementDriverSet.h"

namespace tess::synthtest {
namespace {

using kvsyn::pelmar::NKEY_C;
using kvsyn::pelmar::NoteRequest;
using kvsyn::pelmar::VKEY_BASE_C;

NoteRequest requestFor(KeyToneGenerator& g, int note)
{
    NoteRequest r;
    r.note = r.pitchNote = r.glideFrom = static_cast<std::uint8_t>(note);
    r.velocity = 100;
    r.voice = g.control().bank().voice(0, 0, 0);
    return r;
}

TEST(NoteKeyStartTest, ANoteWithoutLayerIsRefused)
{
    struct Case {
        const char* name;
        int lowNote, highNote;
    };
    for (const Case c : {Case{"every layer above the key", 70, 127}, Case{"every layer below the key", 0, 59}}) {
        KeyImageOptions o;
        KeyWave w;
        w.lowNote = c.lowNote;
        w.highNote = c.highNote;
        o.elements = {KeyElement{false, {w}}};
        KeyToneGenerator g(o);
        ASSERT_TRUE(g.tg);
        ASSERT_NE(g.control().bank().voice(0, 0, 0), nullptr);
        NKEY_C* key = g.control().acquireKey();
        ASSERT_NE(key, nullptr);
        key->build(NKEY_C::Build::Plain);
        EXPECT_FALSE(key->noteOn(&g.part().manager(0), requestFor(g, 60))) << c.name;
        EXPECT_EQ(key->owner(), nullptr) << c.name;
        EXPECT_EQ(key->elementCount(), 0) << c.name;
        EXPECT_EQ(g.part().manager(0).firstKey(), nullptr) << c.name;
        EXPECT_EQ(g.control().pool().activeCount(), 0) << c.name;
        // Through the part the same note sounds nothing.
        g.send({0x90, 60, 100});
        EXPECT_EQ(g.part().manager(0).firstKey(), nullptr) << c.name;
        EXPECT_EQ(g.control().pool().activeCount(), 0) << c.name;
    }
}

TEST(NoteKeyStartTest, SixteenElementsBoundTheLayers)
{
    struct Case {
        int pairs, singles;
        int layers, elements;
    };
    // A pair takes two elements; the layer that would pass sixteen is left out.
    for (const Case c : {Case{8, 0, 8, 16}, Case{9, 0, 8, 16}, Case{7, 2, 9, 16}, Case{7, 3, 9, 16},
                         Case{7, 1, 8, 15}, Case{1, 1, 2, 3}}) {
        KeyImageOptions o;
        o.elements.clear();
        for (int i = 0; i < c.pairs; ++i)
            o.elements.push_back(KeyElement{false, {KeyWave{0, 0, 0, true}}});
        for (int i = 0; i < c.singles; ++i)
            o.elements.push_back(KeyElement{});
        KeyToneGenerator g(o);
        ASSERT_TRUE(g.tg);
        g.send({0x90, 60, 100});
        const NKEY_C* key = g.part().manager(0).firstKey();
        ASSERT_NE(key, nullptr) << c.pairs << "+" << c.singles;
        EXPECT_EQ(key->layerCount(), c.layers) << c.pairs << "+" << c.singles;
        EXPECT_EQ(key->neededElements(), c.elements) << c.pairs << "+" << c.singles;
        EXPECT_EQ(key->elementCount(), c.elements) << c.pairs << "+" << c.singles;
        EXPECT_EQ(g.control().pool().activeCount(), c.elements) << c.pairs << "+" << c.singles;
        // The first pair's halves: the first element and the second started from it.
        EXPECT_EQ(key->element(0)->elementKind(), 1);
        EXPECT_EQ(key->element(1)->elementKind(), 2);
        // The key's attenuation is its quietest element's.
        int worst = 0;
        for (int i = 0; i < c.elements; ++i)
            worst = std::max(worst, static_cast<int>(key->element(i)->levelSteps()));
        EXPECT_EQ(key->attenuation(), worst);
        g.send({0x80, 60, 64});
        for (int i = 0; i < c.elements; ++i)
            EXPECT_TRUE(key->element(i)->released()) << c.pairs << "+" << c.singles << " element " << i;
        // All sound off frees every slot of a full key too.
        g.send({0xB0, 120, 0});
        EXPECT_EQ(key->owner(), nullptr) << c.pairs << "+" << c.singles;
        EXPECT_EQ(key->elementCount(), 0) << c.pairs << "+" << c.singles;
        EXPECT_EQ(g.part().manager(0).firstKey(), nullptr) << c.pairs << "+" << c.singles;
    }
}

TEST(NoteKeyStartTest, LayerLevelOffsetByTheLowestToneFlag)
{
    struct Case {
        int flags, ownerOffset; // ownerOffset -1: the owner has none
        int offset;
    };
    // Request: level offset 5, layer offsets 10, 20, ... 60 and 300 for bits 1 to 7.
    // Bits 1 to 7 take the layer offset of the lowest one; bit 0 alone the
    // owner's note-off offset (0 when it has none); no bit 0. Limited to 255.
    for (const Case c : {Case{0x00, -1, 5}, Case{0x02, -1, 15}, Case{0x06, -1, 15}, Case{0x04, -1, 25},
                         Case{0x40, -1, 65}, Case{0x80, -1, 255}, Case{0x03, 40, 15}, Case{0x01, -1, 5},
                         Case{0x01, 40, 45}, Case{0x01, 0, 5}}) {
        KeyImageOptions o;
        KeyWave w;
        w.mask = static_cast<std::uint16_t>(c.flags);
        o.elements = {KeyElement{false, {w}}};
        KeyToneGenerator g(o);
        ASSERT_TRUE(g.tg);
        VKEY_BASE_C& owner = g.part().manager(0);
        owner.setKeyOffOffset(c.ownerOffset < 0 ? VKEY_BASE_C::kOffsetNone : c.ownerOffset);
        NoteRequest r = requestFor(g, 60);
        r.selMask = static_cast<std::uint16_t>(c.flags);
        r.levelOffset = 5;
        const std::int16_t layers[8] = {0, 10, 20, 30, 40, 50, 60, 300};
        for (int i = 0; i < 8; ++i)
            r.layerOffset[i] = layers[i];
        NKEY_C* key = g.control().acquireKey();
        key->build(NKEY_C::Build::Plain);
        ASSERT_TRUE(key->noteOn(&owner, r)) << c.flags;
        ASSERT_NE(key->element(0), nullptr);
        EXPECT_EQ(key->element(0)->volumeOffset(), c.offset) << c.flags << " / " << c.ownerOffset;
    }
}

TEST(NoteKeyStartTest, TheLastElementEndsTheKeyUnlessForcedOffBeforeItsNoteOff)
{
    struct Case {
        bool noteOff, forced;
        bool ends;
    };
    for (const Case c : {Case{false, false, true}, Case{true, false, true}, Case{false, true, false},
                         Case{true, true, true}}) {
        KeyImageOptions o;
        o.release = 0; // released elements ring on: only the test ends them
        KeyToneGenerator g(o);
        ASSERT_TRUE(g.tg);
        g.send({0x90, 60, 100});
        NKEY_C* key = g.part().manager(0).firstKey();
        ASSERT_NE(key, nullptr);
        if (c.forced)
            key->stop(4);
        if (c.noteOff)
            key->noteOff();
        ASSERT_EQ(key->elementCount(), 1);
        key->elementDone(&g.control().element(key->element(0)->index()));
        EXPECT_EQ(key->elementCount(), 0);
        EXPECT_EQ(key->owner() == nullptr, c.ends) << c.noteOff << " " << c.forced;
        EXPECT_EQ(g.part().manager(0).firstKey() == nullptr, c.ends) << c.noteOff << " " << c.forced;
        if (c.ends) {
            // An ended key is free: no state, layer or element left.
            EXPECT_EQ(key->state(), 0);
            EXPECT_EQ(key->layerCount(), 0);
            EXPECT_EQ(key->neededElements(), 0);
        }
    }
}

TEST(NoteKeyStartTest, PedalDampAndStopOnAKeyOfOneElement)
{
    struct Case {
        const char* name;
        int action; // 0 pedal-off 64, 1 pedal-off 63, 2 damp, 3 stop 2
        bool owned, released, stopped;
        int elements;
    };
    // Held by the damper pedal before each action (a note-off under the pedal).
    for (const Case c : {Case{"pedal-off 64 keeps the hold", 0, true, false, false, 1},
                         Case{"pedal-off 63 releases", 1, true, true, false, 1},
                         Case{"damp lets the element finish", 2, true, true, false, 1},
                         Case{"stop clears the slots and counts", 3, true, false, true, 0}}) {
        KeyImageOptions o;
        o.release = 0;
        KeyToneGenerator g(o);
        ASSERT_TRUE(g.tg);
        g.send({0x90, 60, 100});
        NKEY_C* key = g.part().manager(0).firstKey();
        ASSERT_NE(key, nullptr);
        if (c.action < 2) {
            g.part().setDirect(kvsyn::pelmar::PART_C::Sustain, 127);
            key->noteOff();
            ASSERT_TRUE(key->state() & NKEY_C::PedalHeld) << c.name;
            g.part().setDirect(kvsyn::pelmar::PART_C::Sustain, 0);
            key->pedalOff(c.action == 0 ? 64 : 63);
        } else if (c.action == 2) {
            key->damp();
        }
        const kvsyn::pelmar::ElementDriverSet* element = key->element(0);
        ASSERT_NE(element, nullptr) << c.name;
        if (c.action == 3)
            key->stop(2);
        EXPECT_EQ(key->owner() != nullptr, c.owned) << c.name;
        EXPECT_EQ(key->elementCount(), c.elements) << c.name;
        EXPECT_EQ((key->state() & NKEY_C::Stopped) != 0, c.stopped) << c.name;
        if (c.action < 3) {
            EXPECT_EQ(element->released(), c.released) << c.name;
            EXPECT_EQ((key->state() & NKEY_C::PedalHeld) != 0, c.action == 0) << c.name;
        } else {
            EXPECT_EQ(key->layerCount(), 0) << c.name;
            EXPECT_EQ(key->neededElements(), 0) << c.name;
            EXPECT_EQ(key->element(0), nullptr) << c.name;
        }
    }
}

TEST(NoteKeyStartTest, NoteOffLayerKeysEndAfterTheirNoteOff)
{
    struct Case {
        const char* name;
        int offLow;          // lowest key of the note-off layer
        bool ownerOffset;    // the owner has a note-off offset
        bool noteOff;
        int layersAfter;     // after the note-off (or without one)
        bool endAll;         // every element then ends
        bool owned;          // the key afterwards
    };
    const Case cases[] = {
        {"the note-off layer starts and the last element ends the key", 0, true, true, 2, true, false},
        {"before the note-off an ended element waits for the note-off layers", 0, true, false, 1, true, true},
        {"a note-off layer not covering the key leaves the released note", 70, true, true, 1, false, true},
        {"an owner without note-off offset starts no note-off layer", 0, false, true, 1, false, true},
    };
    for (const Case& c : cases) {
        KeyImageOptions o;
        o.release = 0; // released elements ring on: only the test ends them
        KeyElement off;
        off.keyOffLayer = true;
        KeyWave w{1, 0, 0};
        w.lowNote = c.offLow;
        off.waves = {w};
        o.elements.push_back(off);
        KeyToneGenerator g(o);
        ASSERT_TRUE(g.tg);
        g.send({0x90, 60, 100});
        NKEY_C* key = g.part().manager(0).firstKey();
        ASSERT_NE(key, nullptr) << c.name;
        ASSERT_EQ(key->build(), NKEY_C::Build::KeyOff) << c.name;
        if (!c.ownerOffset)
            g.part().manager(0).setKeyOffOffset(VKEY_BASE_C::kOffsetNone);
        if (c.noteOff)
            key->noteOff();
        EXPECT_EQ(key->layerCount(), c.layersAfter) << c.name;
        EXPECT_EQ(key->elementCount(), c.layersAfter) << c.name;
        EXPECT_TRUE(key->owner()) << c.name;
        if (c.noteOff) {
            EXPECT_TRUE(key->element(0)->released()) << c.name;
        }
        if (c.endAll)
            while (key->owner() && key->elementCount() > 0) {
                const bool last = key->elementCount() == 1;
                key->elementDone(&g.control().element(key->element(0)->index()));
                // The key lives on while any element still sounds.
                if (!last) {
                    EXPECT_TRUE(key->owner()) << c.name;
                }
            }
        EXPECT_EQ(key->owner() != nullptr, c.owned) << c.name;
    }
}

TEST(NoteKeyStartTest, LevelAndDampingOffsetsByLayerMask)
{
    struct Case {
        const char* name;
        int action; // 0 level offset, 1 damping offset
        int value, mask;
        int first, second; // the two layers' element offsets afterwards
    };
    // Layers with tone flags 0x02 and 0x04; request level offset 5, layer
    // offsets 10 (bit 1) and 20 (bit 2): the elements start at 15 and 25.
    const Case cases[] = {
        {"mask 0x04 reaches the second layer only", 0, 30, 0x04, 15, 30},
        {"mask 0x06 reaches both", 0, 30, 0x06, 30, 30},
        {"mask -1 sets the owner's base offset", 0, 30, -1, 0, 0},
        {"limited to 255", 0, 300, 0x02, 255, 25},
        {"limited to -255", 0, -300, 0x02, -255, 25},
        {"a mask meeting no layer changes nothing", 0, 30, 0x08, 15, 25},
        {"damping adds to each layer's own offset", 1, 20, 0, 35, 45},
        {"damping is limited too", 1, 250, 0, 255, 255},
    };
    for (const Case& c : cases) {
        KeyImageOptions o;
        KeyWave a, b;
        a.mask = 0x02;
        b.mask = 0x04;
        o.elements = {KeyElement{false, {a}}, KeyElement{false, {b}}};
        KeyToneGenerator g(o);
        ASSERT_TRUE(g.tg);
        NoteRequest r = requestFor(g, 60);
        r.selMask = 0x06;
        r.levelOffset = 5;
        r.layerOffset[1] = 10;
        r.layerOffset[2] = 20;
        NKEY_C* key = g.control().acquireKey();
        key->build(NKEY_C::Build::Plain);
        ASSERT_TRUE(key->noteOn(&g.part().manager(0), r)) << c.name;
        ASSERT_EQ(key->layerCount(), 2) << c.name;
        ASSERT_EQ(key->element(0)->volumeOffset(), 15) << c.name;
        ASSERT_EQ(key->element(1)->volumeOffset(), 25) << c.name;
        if (c.action == 0)
            key->setLevelOffset(c.value, c.mask);
        else
            key->setDampingOffset(c.value);
        EXPECT_EQ(key->element(0)->volumeOffset(), c.first) << c.name;
        EXPECT_EQ(key->element(1)->volumeOffset(), c.second) << c.name;
        // The key is as quiet as its quietest element, whichever slot that is.
        EXPECT_EQ(key->attenuation(), std::max(key->element(0)->levelSteps(), key->element(1)->levelSteps()))
            << c.name;
    }
}

TEST(NoteKeyStartTest, MaskMinusOneAlsoReachesLayersWithoutToneFlags)
{
    struct Case {
        int mask;
        int offset;
    };
    // One plain layer (no tone flag) started at level offset 5.
    for (const Case c : {Case{-1, 0}, Case{0x02, 5}}) {
        KeyToneGenerator g(KeyImageOptions{});
        ASSERT_TRUE(g.tg);
        NoteRequest r = requestFor(g, 60);
        r.levelOffset = 5;
        NKEY_C* key = g.control().acquireKey();
        key->build(NKEY_C::Build::Plain);
        ASSERT_TRUE(key->noteOn(&g.part().manager(0), r));
        ASSERT_EQ(key->layer(0).toneFlags, 0);
        ASSERT_EQ(key->element(0)->volumeOffset(), 5);
        key->setLevelOffset(30, c.mask);
        EXPECT_EQ(key->element(0)->volumeOffset(), c.offset) << c.mask;
    }
}

} // namespace
} // namespace tess::synthtest
