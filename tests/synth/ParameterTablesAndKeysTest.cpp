// Parameter rows, drum setups, velocity scaling, note shift, drum key
// assignment, key follow and the effect registers' pan.

#include <gtest/gtest.h>

#include "ToneGeneratorTestSupport.h"
#include "synth/control/ParameterTables.h"
#include "synth/drivers/DriverTables.h"
#include "synth/effects/CSuef.h"

namespace tess::synthtest {
namespace {

using kvsyn::pelmar::PART_C;

TEST(ParameterTablesAndKeysTest, DrumRowsClampAndRefuseUnchanged)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    auto& setup = g.control().drumSetup(0);
    struct Case {
        int row, value, stored;
        bool changed;
    };
    for (const Case c : {Case{18, 200, 40, true}, Case{18, 2, 4, true}, Case{18, 4, 4, false}, Case{0, 127, 127, true},
                         Case{0, 200, 127, true}, Case{0, 127, 127, false}}) {
        EXPECT_EQ(setup.set(40, c.row, c.value), c.changed) << c.row << " " << c.value;
        EXPECT_EQ(setup.get(40, c.row), c.stored) << c.row << " " << c.value;
    }
    EXPECT_EQ(kvsyn::pelmar::drumRowOf(0x12), kvsyn::pelmar::kDrumUnsupported);
    EXPECT_EQ(kvsyn::pelmar::partRow(11).defaults[2], 121);
    EXPECT_EQ(kvsyn::pelmar::partRow(11).defaults[0], 0);
}

TEST(ParameterTablesAndKeysTest, VelocityScalingAndNoteShift)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    PART_C& part = g.control().part(0);
    auto& keys = part.manager(0);
    struct Case {
        int depth, offset, velocity, expected;
    };
    for (const Case c : {Case{64, 64, 100, 101}, Case{32, 64, 100, 51}, Case{64, 0, 50, 2}}) {
        part.setDirect(PART_C::VelDepth, c.depth);
        part.setDirect(PART_C::VelOffset, c.offset);
        EXPECT_EQ(keys.scaledVelocity(c.velocity), c.expected);
    }
    part.setDirect(PART_C::NoteShift, 76);
    EXPECT_EQ(keys.shiftedNote(120), 120);
    part.setDirect(PART_C::NoteShift, 40);
    EXPECT_EQ(keys.shiftedNote(10), 11 - ((14 - 1) % 12));
}

TEST(ParameterTablesAndKeysTest, FifthMultiAssignedDrumKeyStopsTheOldest)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    PART_C& drums = g.control().part(9);
    drums.setDirect(PART_C::SameNote, 1); // multi
    for (int i = 0; i < 5; ++i)
        g.send({0x99, 40, 100});
    EXPECT_EQ(drums.manager(1).keyCount(), 4);
}

TEST(ParameterTablesAndKeysTest, KeyFollow)
{
    struct Case {
        int mode, centre, note, outNote, hundredths;
    };
    for (const Case c : {Case{1, 60, 72, 66, 0}, Case{1, 60, 61, 60, 50}, Case{1, 60, 59, 59, 50},
                         Case{0, 60, 59, 59, 0}, Case{5, 60, 90, 60, 0}, Case{2, 60, 70, 62, 0}}) {
        int n = 0, h = 0;
        kvsyn::pelmar::keyFollowPitch(c.mode, c.centre, c.note, n, h);
        EXPECT_EQ(n, c.outNote) << c.mode << " " << c.note;
        EXPECT_EQ(h, c.hundredths) << c.mode << " " << c.note;
    }
}

TEST(ParameterTablesAndKeysTest, VariationRegisterSendsPanZeroAsCentre)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    auto* fx = dynamic_cast<kvsyn::pelmar::suef::CSuef*>(g.control().effects());
    ASSERT_TRUE(fx);
    g.send({0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x5B, 0x03, 0xF7}); // variation part 3
    g.send({0xB3, 10, 100});
    EXPECT_EQ(fx->insertionPan(), 100);
    g.send({0xF0, 0x43, 0x10, 0x4C, 0x08, 0x03, 0x0E, 0x00, 0xF7}); // XG pan 0 (random)
    EXPECT_EQ(fx->insertionPan(), 64);
}

} // namespace
} // namespace tess::synthtest
