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
        // Expected return of set. It follows the requested value, not the clamped one: row 0
        // holding 127 still reports a change for 200, though 127 is stored again.
        bool changed;
    };
    // The cases share one setup and key, so their order matters. Row 18 is held to 4..40: 200
    // stores 40, 2 stores 4, and only the following 4 matches what is there and returns false.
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
    // With depth and offset both at 64 the result is one above the input, 100 giving 101. Half the
    // depth gives about half of that, and offset 0 pulls velocity 50 down to 2.
    for (const Case c : {Case{64, 64, 100, 101}, Case{32, 64, 100, 51}, Case{64, 0, 50, 2}}) {
        part.setDirect(PART_C::VelDepth, c.depth);
        part.setDirect(PART_C::VelOffset, c.offset);
        EXPECT_EQ(keys.scaledVelocity(c.velocity), c.expected);
    }
    // Note shift is centred on 64, so 76 means +12. Note 120 would become 132, above 127, and is
    // brought back by an octave to 120.
    part.setDirect(PART_C::NoteShift, 76);
    EXPECT_EQ(keys.shiftedNote(120), 120);
    // Here 40 means -24: note 10 goes to -14 and is raised by whole octaves until it is in range,
    // -14 + 24 = 10, which the expression below also yields.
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
    // No note-off is sent, so only the limit of four keys per note can hold the count down. Part 9
    // plays through manager 1, the drum one.
    EXPECT_EQ(drums.manager(1).keyCount(), 4);
}

TEST(ParameterTablesAndKeysTest, KeyFollow)
{
    struct Case {
        int mode, centre, note, outNote, hundredths;
    };
    // Mode 1 moves half a semitone per key from the centre, mode 2 a fifth, mode 0 follows fully
    // and mode 5 stays on the centre. Hundredths count upwards from the returned note: 59 in mode
    // 1 is 59.5, so it comes back as 59 and 50, not as 60 and -50.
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
    // Pan has to arrive on channel 3, the part just assigned to the variation effect, to reach its
    // register.
    g.send({0xB3, 10, 100});
    EXPECT_EQ(fx->insertionPan(), 100);
    g.send({0xF0, 0x43, 0x10, 0x4C, 0x08, 0x03, 0x0E, 0x00, 0xF7}); // XG pan 0 (random)
    EXPECT_EQ(fx->insertionPan(), 64);
}

TEST(ParameterTablesAndKeysTest, PartRowMapsAndAliasedBytes)
{
    using kvsyn::pelmar::partRowOf;
    struct MapCase {
        int map, index, row;
    };
    // Map 1 takes controller numbers, 2 NRPN LSBs, 3 RPN LSBs, 4 XG part addresses, and 8 the row
    // number itself up to 189. An index without a row, or a map that does not exist such as 0 or
    // 7, gives 255.
    for (const MapCase c : {MapCase{1, 0x05, 128}, MapCase{1, 0x0B, 131}, MapCase{1, 0x13, 135}, MapCase{1, 0x47, 139},
                            MapCase{1, 0x4E, 146}, MapCase{1, 0x53, 150}, MapCase{1, 0x5E, 153}, MapCase{1, 0x14, 255},
                            MapCase{2, 0x08, 154}, MapCase{2, 0x66, 166}, MapCase{2, 0x65, 255}, MapCase{3, 0x00, 167},
                            MapCase{3, 0x02, 170}, MapCase{3, 0x05, 171}, MapCase{3, 0x03, 255}, MapCase{4, 0x28, 50},
                            MapCase{4, 0x29, 255}, MapCase{4, 0x30, 51}, MapCase{4, 0x6E, 113}, MapCase{4, 0x77, 117},
                            MapCase{4, 0x74, 255}, MapCase{5, 0x10, 120}, MapCase{5, 0x45, 127}, MapCase{5, 0x46, 255},
                            MapCase{8, 189, 189}, MapCase{8, 190, 255}, MapCase{0, 1, 255}, MapCase{7, 1, 255}})
        EXPECT_EQ(partRowOf(c.map, c.index), c.row) << c.map << " " << c.index;
    // A controller, NRPN or RPN row changes the byte of the XG row of the same meaning.
    struct Alias {
        int row, xgRow;
    };
    // Equal offsets mean one stored byte, so a value written by either route is read back by the
    // other.
    for (const Alias a : {Alias{129, 21}, Alias{130, 24}, Alias{151, 29}, Alias{152, 28}, Alias{153, 30}, Alias{154, 31},
                          Alias{157, 34}, Alias{167, 45}, Alias{128, 107}, Alias{2, 21}, Alias{4, 27}}) {
        EXPECT_EQ(kvsyn::pelmar::partRow(a.row).offset, kvsyn::pelmar::partRow(a.xgRow).offset) << a.row;
    }
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    PART_C& p = g.control().part(6);
    g.send({0xB6, 7, 33});
    EXPECT_EQ(p.get(PART_C::Volume), 33);
    // The query carries the part number last, after the parameter's low address 0x0B, unlike the
    // XG message, where the part comes before it.
    const std::uint8_t q[4] = {0x08, 0x0B, 0, 6};
    EXPECT_EQ(g.control().queryParameter(q), 33);
    // Alias rows without a reset of their own keep the XG row's default.
    EXPECT_FALSE(kvsyn::pelmar::partRow(129).resets);
    EXPECT_EQ(p.get(130), p.get(PART_C::Pan));
}

} // namespace
} // namespace tess::synthtest
