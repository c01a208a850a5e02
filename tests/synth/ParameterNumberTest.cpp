// RPN, NRPN and data entry, case by case: every NRPN the part takes, the
// drum-instrument NRPNs of a drum part, the fine-tune and modulation-range
// LSBs, increment and decrement at the ends, and the receive switches.

#include <gtest/gtest.h>

#include "ToneGeneratorTestSupport.h"

namespace tess::synthtest {
namespace {

using kvsyn::pelmar::PART_C;

void nrpn(ToneGenerator& g, int channel, int msb, int lsb, int value)
{
    g.send({0xB0 | channel, 99, msb});
    g.send({0xB0 | channel, 98, lsb});
    g.send({0xB0 | channel, 6, value});
}

void rpn(ToneGenerator& g, int channel, int msb, int lsb)
{
    g.send({0xB0 | channel, 101, msb});
    g.send({0xB0 | channel, 100, lsb});
}

TEST(ParameterNumberTest, EveryPartNrpnReachesItsRow)
{
    struct Case {
        int lsb, row, value, stored;
    };
    // Rows 162 and 163 share the EQ frequencies' bytes and ranges.
    for (const Case c : {Case{0x08, 154, 70, 70}, Case{0x09, 155, 71, 71}, Case{0x0A, 156, 72, 72},
                         Case{0x20, 157, 73, 73}, Case{0x21, 158, 74, 74}, Case{0x24, 159, 75, 75},
                         Case{0x30, 160, 76, 76}, Case{0x31, 161, 77, 77}, Case{0x34, 162, 100, 40},
                         Case{0x35, 163, 10, 28}, Case{0x63, 164, 78, 78}, Case{0x64, 165, 79, 79},
                         Case{0x66, 166, 80, 80}}) {
        ToneGenerator g;
        ASSERT_TRUE(g.tg);
        nrpn(g, 2, 1, c.lsb, c.value);
        EXPECT_EQ(g.control().part(2).get(c.row), c.stored) << c.lsb;
    }
    // An NRPN the map does not list changes nothing.
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    PART_C& p = g.control().part(2);
    const int before = p.get(31);
    nrpn(g, 2, 1, 0x0B, 99);
    EXPECT_EQ(p.get(31), before);
}

TEST(ParameterNumberTest, DrumInstrumentNrpnsOnlyOnADrumSetupPart)
{
    struct Case {
        int msb, row;
    };
    for (const Case c : {Case{0x14, 11}, Case{0x15, 12}, Case{0x16, 13}, Case{0x17, 14}, Case{0x17, 15},
                         Case{0x18, 0}, Case{0x19, 1}, Case{0x1A, 2}, Case{0x1C, 4}, Case{0x1D, 5},
                         Case{0x1E, 6}, Case{0x1F, 7}, Case{0x24, 21}, Case{0x30, 16}, Case{0x31, 17},
                         Case{0x34, 18}, Case{0x35, 19}}) {
        ToneGenerator g;
        ASSERT_TRUE(g.tg);
        auto& setup = g.control().drumSetup(0); // part 9 plays setup 1
        const int value = c.row == 18 ? 30 : (c.row == 19 ? 40 : 33);
        nrpn(g, 9, c.msb, 40, value);
        EXPECT_EQ(setup.get(40, c.row), value) << c.msb;
        // A normal part ignores the drum path.
        const int before = setup.get(41, c.row);
        nrpn(g, 0, c.msb, 41, value);
        EXPECT_EQ(setup.get(41, c.row), before) << c.msb;
    }
}

TEST(ParameterNumberTest, DataEntryLsbIncrementDecrementAndSwitches)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    PART_C& p = g.control().part(0);
    // Fine tune: the MSB clears the LSB, a later LSB sets it.
    rpn(g, 0, 0, 1);
    g.send({0xB0, 38, 90});
    g.send({0xB0, 6, 70});
    EXPECT_EQ(p.get(PART_C::FineMsb), 70);
    EXPECT_EQ(p.get(PART_C::FineLsb), 0);
    g.send({0xB0, 38, 90});
    EXPECT_EQ(p.get(PART_C::FineLsb), 90);
    // Modulation depth range sets part parameter 42 from MSB and LSB.
    rpn(g, 0, 0, 5);
    g.send({0xB0, 6, 2});
    g.send({0xB0, 38, 8});
    EXPECT_EQ(p.get(42), (32 * 2 + 8) * 5 / 8);
    // Decrement at 0 changes nothing.
    rpn(g, 0, 0, 2);
    g.send({0xB0, 6, 0});
    EXPECT_EQ(p.get(PART_C::Coarse), 40); // clamped into 40..88
    g.send({0xB0, 97, 0});
    EXPECT_EQ(p.get(PART_C::Coarse), 40);
    // An LSB on another RPN is ignored.
    g.send({0xB0, 38, 5});
    EXPECT_EQ(p.get(PART_C::Coarse), 40);
    // With receive RPN off (XG 36) the selection does not happen.
    g.send({0xF0, 0x43, 0x10, 0x4C, 0x08, 0x01, 0x36, 0x00, 0xF7});
    rpn(g, 1, 0, 0);
    g.send({0xB1, 6, 5});
    EXPECT_EQ(g.control().part(1).get(PART_C::BendRange), 2);
    // NRPN selected after RPN: data entry goes to the NRPN only.
    rpn(g, 0, 0, 0);
    g.send({0xB0, 99, 1});
    g.send({0xB0, 98, 0x08});
    const int bend = p.get(PART_C::BendRange);
    g.send({0xB0, 6, 99});
    EXPECT_EQ(p.get(31), 99);
    EXPECT_EQ(p.get(PART_C::BendRange), bend);
}

} // namespace
} // namespace tess::synthtest
