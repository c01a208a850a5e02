// The store and check steps of the part parameter table: receive switches
// that enable controller rows, the sustain value deferred under sostenuto, the
// half-damper read of bank 108, the variation-route guard, the element
// reserve, the part-mode stores, the signed and switch stores, and the
// receive-note switch; plus the system resets and drum setup re-initialisation.

#include <gtest/gtest.h>

#include "ToneGeneratorTestSupport.h"

namespace tess::synthtest {
namespace {

using kvsyn::pelmar::PART_C;

// XG multi-part parameter change for part p.
void xgPart(ToneGenerator& g, int p, int address, int value) { g.send({0xF0, 0x43, 0x10, 0x4C, 0x08, p, address, value, 0xF7}); }

TEST(ParameterHandlersTest, ReceiveSwitchesEnableTheControllerRows)
{
    struct Case {
        int controller, row, xgSwitch;
    };
    for (const Case c : {Case{7, PART_C::Volume, 0x39}, Case{10, PART_C::Pan, 0x3A},
                         Case{11, PART_C::Expression, 0x3B}, Case{64, PART_C::Sustain, 0x3C},
                         Case{65, 137, 0x3D}, Case{67, 138, 0x3F}}) {
        ToneGenerator g;
        ASSERT_TRUE(g.tg);
        PART_C& p = g.control().part(1);
        const int before = p.get(c.row);
        xgPart(g, 1, c.xgSwitch, 0);
        g.send({0xB1, c.controller, 90});
        EXPECT_EQ(p.get(c.row), before) << c.controller;
        xgPart(g, 1, c.xgSwitch, 1);
        g.send({0xB1, c.controller, 90});
        EXPECT_NE(p.get(c.row), before) << c.controller;
    }
    // The XG row of the same byte is not switched.
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    xgPart(g, 2, 0x39, 0);
    xgPart(g, 2, 0x0B, 50);
    EXPECT_EQ(g.control().part(2).get(PART_C::Volume), 50);
}

TEST(ParameterHandlersTest, SustainIsDeferredWhileSostenutoHoldsThePedal)
{
    struct Case {
        int pedalBefore, pedalDuring, afterRelease;
    };
    for (const Case c : {Case{100, -1, 100}, Case{100, 0, 0}, Case{100, 90, 90}}) {
        ToneGenerator g;
        ASSERT_TRUE(g.tg);
        PART_C& p = g.control().part(0);
        g.send({0xB0, 64, c.pedalBefore});
        g.send({0xB0, 66, 127}); // sostenuto on: sustain forced to 127
        EXPECT_EQ(p.get(PART_C::Sustain), 127);
        EXPECT_EQ(p.sostenutoMemory(), 0x80 | c.pedalBefore);
        if (c.pedalDuring >= 0) {
            g.send({0xB0, 64, c.pedalDuring}); // kept for later
            EXPECT_EQ(p.get(PART_C::Sustain), 127);
            EXPECT_EQ(p.sostenutoMemory(), 0x80 | c.pedalDuring);
        }
        g.send({0xB0, 66, 0});
        EXPECT_EQ(p.get(PART_C::Sustain), c.afterRelease) << c.pedalDuring;
        EXPECT_EQ(p.sostenutoMemory(), 0);
    }
}

TEST(ParameterHandlersTest, BankMsb108ReadsSustainThroughTheHalfDamperCurve)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    PART_C& p = g.control().part(0);
    struct Case {
        int stored, read;
    };
    const Case cases[] = {{0, 0}, {55, 0}, {56, 5}, {60, 26}, {68, 68}, {69, 73}, {75, 100}, {80, 123}, {81, 127},
                          {127, 127}};
    for (const Case c : cases) {
        p.setDirect(PART_C::Sustain, c.stored);
        p.setDirect(PART_C::BankMsb, 108);
        EXPECT_EQ(p.get(PART_C::Sustain), c.read) << c.stored;
        p.setDirect(PART_C::BankMsb, 0);
        EXPECT_EQ(p.get(PART_C::Sustain), c.stored) << c.stored;
    }
}

TEST(ParameterHandlersTest, StoreStepsOfNote)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    PART_C& p0 = g.control().part(0);
    PART_C& p1 = g.control().part(1);
    // Element reserve: 15 parts at 2 and the drum part at 0 sum to 30.
    xgPart(g, 0, 0x00, 3);
    EXPECT_EQ(p0.get(10), 3);
    xgPart(g, 1, 0x00, 3); // 32: refused, the old value stays
    EXPECT_EQ(p1.get(10), 2);
    // Part mode: limited to the system's drum setups + 1.
    xgPart(g, 1, 0x07, 5);
    EXPECT_EQ(p1.get(PART_C::PartMode), 3);
    // Part-mode guard: same-note assign 2 is refused for a normal part.
    xgPart(g, 0, 0x06, 2);
    EXPECT_EQ(p0.get(PART_C::SameNote), 1);
    xgPart(g, 1, 0x06, 2); // a drum part takes it
    EXPECT_EQ(p1.get(PART_C::SameNote), 2);
    // Switch store: portamento 64 and above is 1.
    g.send({0xB0, 65, 100});
    EXPECT_EQ(p0.get(137), 1);
    g.send({0xB0, 65, 63});
    EXPECT_EQ(p0.get(137), 0);
    // Signed store and getter of the bend range.
    g.send({0xB0, 101, 0});
    g.send({0xB0, 100, 0});
    g.send({0xB0, 6, 12});
    EXPECT_EQ(p0.get(PART_C::BendRange), 12);
    EXPECT_EQ(p0.memory()[53], 76);
}

TEST(ParameterHandlersTest, VariationSendControllerOnlyWithTheSystemConnection)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    PART_C& p = g.control().part(0);
    g.send({0xB0, 94, 90});
    EXPECT_EQ(p.get(PART_C::VariationSend), 0);
    g.send({0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x5A, 0x01, 0xF7}); // system connection
    g.send({0xB0, 94, 90});
    EXPECT_EQ(p.get(PART_C::VariationSend), 90);
    xgPart(g, 0, 0x14, 10); // the XG row is not guarded
    EXPECT_EQ(p.get(PART_C::VariationSend), 10);
}

TEST(ParameterHandlersTest, ReceiveNoteOffReleasesTheHeldNotes)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    PART_C& p = g.control().part(0);
    g.send({0x90, 60, 100});
    g.send({0x90, 64, 100});
    ASSERT_EQ(p.manager(0).keyCount(), 2);
    xgPart(g, 0, 0x35, 0);
    (void)g.render(64);
    int held = 0;
    for (auto* k = p.manager(0).firstKey(); k; k = k->next)
        held += k->released() ? 0 : 1;
    EXPECT_EQ(held, 0);
    g.send({0x90, 67, 100}); // no note reaches the part now
    EXPECT_LE(p.manager(0).keyCount(), 2);
}

TEST(ParameterHandlersTest, ReceiveChannelChangeMarksTheSystem)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    EXPECT_EQ(g.control().system(0).changedFlags() & 1, 0);
    xgPart(g, 5, 0x04, 3);
    EXPECT_EQ(g.control().system(0).changedFlags() & 1, 1);
    EXPECT_EQ(g.control().system(1).changedFlags() & 1, 0);
}

TEST(ParameterHandlersTest, DrumSetupResetRestoresTheKitValues)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    auto& setup = g.control().drumSetup(0);
    const int level = setup.get(40, 2);
    g.send({0xF0, 0x43, 0x10, 0x4C, 0x30, 40, 0x02, 10, 0xF7}); // drum setup 1, note 40, level 10
    EXPECT_EQ(setup.get(40, 2), 10);
    g.send({0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7D, 0x01, 0xF7}); // reset setup 2: not this one
    EXPECT_EQ(setup.get(40, 2), 10);
    g.send({0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7D, 0x00, 0xF7});
    EXPECT_EQ(setup.get(40, 2), level);
}

} // namespace
} // namespace tess::synthtest
