// The 32 element keys: binding to a note key and renderer channel, the start
// pitch by key follow, and the release kinds.

#include <gtest/gtest.h>

#include "KeyImage.h"
#include "synth/control/KEY_C.h"
#include "synth/control/NKEY_C.h"
#include "synth/control/PART_C.h"
#include "synth/control/ToneGeneratorControl.h"
#include "synth/drivers/ElementDriverSet.h"

namespace tess::synthtest {
namespace {

using kvsyn::pelmar::CKEY_C;
using kvsyn::pelmar::PART_C;
using kvsyn::pelmar::ToneGeneratorControl;

// Kinds 1, 2 and 5 have driver modes of their own and kind 3 asks for no release at all. The
// remaining kinds tried here, 0, 4, 6 and 7, share mode 2.
TEST(ElementKeyTest, ReleaseKindsChooseTheDriverReleaseMode)
{
    struct Case {
        int kind, mode;
    };
    for (const Case c : {Case{1, 3}, Case{2, 4}, Case{5, 0}, Case{3, CKEY_C::kNoRelease}, Case{0, 2}, Case{4, 2},
                         Case{6, 2}, Case{7, 2}})
        EXPECT_EQ(CKEY_C::driverReleaseMode(c.kind), c.mode) << c.kind;
}

// Element key, driver set and slot must carry the same number, because a slot found through one is
// used to reach the others. Before the first note no slot is bound.
TEST(ElementKeyTest, EverySlotDrivesItsOwnRendererChannel)
{
    KeyToneGenerator g(KeyImageOptions{});
    ASSERT_TRUE(g.tg);
    for (int i = 0; i < ToneGeneratorControl::kElements; ++i) {
        CKEY_C& k = g.control().elementKey(i);
        EXPECT_EQ(k.index(), i);
        EXPECT_EQ(k.drivers().index(), i);
        EXPECT_EQ(k.noteKey(), nullptr);
    }
}

// Finds the first slot bound to the note, or gives -1. The note key is tested before the number,
// so an unbound slot cannot match on a note number alone.
int boundSlot(KeyToneGenerator& g, int note)
{
    for (int i = 0; i < ToneGeneratorControl::kElements; ++i) {
        const CKEY_C& k = g.control().elementKey(i);
        if (k.noteKey() && k.note() == note)
            return i;
    }
    return -1;
}

TEST(ElementKeyTest, StartBindsAndKeyFollowGivesTheStartPitch)
{
    struct Case {
        int mode, note, pitchNote, hundredths;
    };
    // Mode 0 follows the key fully and mode 5 stays at 60. Mode 1 follows by half around 60: key
    // 72 gives 60 + 12 / 2 = 66, and 61 gives 60 plus 50 hundredths. Key 59 lands on 59.5, written
    // as note 59 plus 50, so the hundredths stay positive below the centre too.
    for (const Case c : {Case{0, 59, 59, 0}, Case{1, 72, 66, 0}, Case{1, 61, 60, 50}, Case{1, 59, 59, 50},
                         Case{5, 90, 60, 0}}) {
        KeyImageOptions o;
        o.elements = {KeyElement{false, {KeyWave{0, 0, 0, false, c.mode, 60}}}};
        KeyToneGenerator g(o);
        ASSERT_TRUE(g.tg);
        g.send({0x90, c.note, 100});
        const int slot = boundSlot(g, c.note);
        ASSERT_GE(slot, 0) << c.mode << " " << c.note;
        const CKEY_C& k = g.control().elementKey(slot);
        // The element key, the part's key manager and the driver set must all point at the same
        // note key.
        EXPECT_EQ(k.noteKey(), g.part().manager(0).firstKey());
        EXPECT_EQ(k.part(), &g.part());
        EXPECT_EQ(k.drivers().key(), k.noteKey());
        EXPECT_EQ(k.pitchNote(), c.pitchNote) << c.mode << " " << c.note;
        EXPECT_EQ(k.pitchHundredths(), c.hundredths) << c.mode << " " << c.note;
        EXPECT_TRUE(g.control().pool().isActive(slot));
    }
}

TEST(ElementKeyTest, ReleaseUnbindsAndReturnsTheElement)
{
    struct Case {
        const char* name;
        std::vector<std::vector<int>> messages;
        int releasedNote;
        int mode;
    };
    const std::vector<Case> cases = {
        {"same note stops the older key (kind 2)", {{0x90, 60, 100}, {0x90, 60, 100}}, 60, 4},
        {"all sound off (kind 0)", {{0x90, 60, 100}, {0xB0, 120, 0}}, 60, 2},
        {"mono stops the released keys (kind 1)",
         {{0xB0, 126, 0}, {0x90, 60, 100}, {0x80, 60, 64}, {0x90, 62, 100}}, 60, 3},
    };
    for (const Case& c : cases) {
        KeyImageOptions o;
        o.release = 0; // released notes ring on until something stops them
        KeyToneGenerator g(o);
        ASSERT_TRUE(g.tg);
        g.part().setDirect(PART_C::SameNote, 0); // single assignment
        g.send({0x90, 30, 100}); // slot 0 stays with another note
        // The slot is remembered as soon as the note is bound, since a search after the release
        // would no longer find it. Once set it is kept, so when note 60 is played twice it still
        // names the older key's slot.
        int slot = -1;
        for (const auto& m : c.messages) {
            g.send({m[0], m[1], m[2]});
            if (slot < 0)
                slot = boundSlot(g, c.releasedNote);
        }
        ASSERT_GE(slot, 0) << c.name;
        const CKEY_C& k = g.control().elementKey(slot);
        EXPECT_EQ(k.lastReleaseMode(), c.mode) << c.name;
        // A slot that has been bound again can no longer show the unbound state, so only its
        // release mode, checked above, counts for it.
        if (k.noteKey()) { // a new note took the slot again
            EXPECT_NE(k.noteKey(), nullptr) << c.name;
            continue;
        }
        EXPECT_EQ(k.part(), nullptr) << c.name;
        EXPECT_FALSE(g.control().pool().isActive(slot)) << c.name;
        // The part's mask has one bit per slot, so slot 3 is bit value 8; it must be cleared along
        // with the binding.
        EXPECT_EQ(g.part().elementMask & (1u << slot), 0u) << c.name;
    }
}

TEST(ElementKeyTest, AMonoLegatoStartMarksTheElementKey)
{
    KeyToneGenerator g(KeyImageOptions{});
    ASSERT_TRUE(g.tg);
    g.part().setDirect(PART_C::MonoPoly, 0);
    g.part().setDirect(PART_C::Portamento, 1);
    g.send({0x90, 60, 100});
    // The first note has nothing to take over, so none of the four bits in 0xE8 may be set.
    // Masking leaves other flags out of the check.
    EXPECT_EQ(g.control().elementKey(boundSlot(g, 60)).flags() & 0xE8, 0);
    g.send({0x90, 64, 100});
    const int slot = boundSlot(g, 64);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(g.control().elementKey(slot).flags() & 0xE8, 0xE8); // legato start, take-over kind
    EXPECT_TRUE(g.control().elementKey(slot).drivers().tookOver());
}

TEST(ElementKeyTest, AStolenElementIsTakenWithoutARelease)
{
    KeyImageOptions o;
    o.release = 0;
    KeyToneGenerator g(o);
    ASSERT_TRUE(g.tg);
    // Notes 40 to 71 are 32 notes, one for each element. With the pool full, note 80 has to steal,
    // and the slot of the oldest note, 40, is the one expected to go.
    for (int n = 40; n < 72; ++n)
        g.send({0x90, n, 100});
    const int slot = boundSlot(g, 40);
    ASSERT_GE(slot, 0);
    g.send({0x90, 80, 100});
    const CKEY_C& k = g.control().elementKey(slot);
    // The stolen element must not pass through a driver release mode, as that would let the old
    // note fade in a slot the new one needs right away.
    EXPECT_EQ(k.lastReleaseMode(), CKEY_C::kNoRelease);
    EXPECT_EQ(k.note(), 80); // rebound to the new note at once
    EXPECT_NE(k.noteKey(), nullptr);
}

} // namespace
} // namespace tess::synthtest
