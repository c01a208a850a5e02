// A part's output mode reaches its sounding elements: the variation
// connection chooses the mode, the sends follow the mode's table, and a part
// set to the internal output keeps only the last spare level.

#include <gtest/gtest.h>

#include "ToneGeneratorTestSupport.h"
#include "synth/drivers/DriverTables.h"

namespace tess::synthtest {
namespace {

using kvsyn::pelmar::ElementDriverSet;

constexpr int kNote = 69;

const kvsyn::pelmar::_VTG_CHNL* renderedRecordOf(ToneGenerator& g, int key)
{
    for (int i = 0; i < kvsyn::pelmar::ToneGeneratorControl::kElements; ++i) {
        const ElementDriverSet& e = g.control().element(i);
        if (e.key() && !e.released() && e.receivedKey() == key)
            return g.control().link()->rendered(e.index());
    }
    return nullptr;
}

void connection(ToneGenerator& g, int system) { g.send({0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x5A, system, 0xF7}); }

TEST(ElementOutputRoutingTest, VariationConnectionSetsTheModeOfSoundingElements)
{
    struct Case {
        int system;
        int variationSend; // controller 94, sent while the note sounds
        int mode;
        int send3;
    };
    const int half = kvsyn::pelmar::sendOf(64);
    for (const Case c : {Case{0, 127, 1, 255}, Case{1, 127, 0, 0}, Case{1, 0, 0, 255}, Case{1, 64, 0, half}}) {
        ToneGenerator g;
        ASSERT_TRUE(g.tg);
        g.send({0x90, kNote, 100});
        (void)g.render(64);
        connection(g, c.system);
        g.send({0xB0, 94, c.variationSend});
        (void)g.render(64);
        const auto* r = renderedRecordOf(g, kNote);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->routingMode, c.mode) << c.system << " / " << c.variationSend;
        EXPECT_EQ(r->send3, c.send3) << c.system << " / " << c.variationSend;
        EXPECT_EQ(r->send0, 8); // dry level 127: full, in both modes
        // A note started now gets the same values at its start.
        g.send({0x90, kNote + 1, 100});
        (void)g.render(64);
        const auto* fresh = renderedRecordOf(g, kNote + 1);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->routingMode, c.mode);
        EXPECT_EQ(fresh->send3, c.send3);
    }
}

TEST(ElementOutputRoutingTest, InternalOutputKeepsOnlyTheLastSpare)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    g.send({0x90, kNote, 100});
    (void)g.render(64);
    g.control().part(0).writeParameter(8, 188, 1);
    g.control().link()->flush(); // what a MIDI entry does after its events
    (void)g.render(64);
    const auto* r = renderedRecordOf(g, kNote);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->routingMode, 5);
    EXPECT_EQ(r->routingFlag, 127);
    EXPECT_EQ(r->send0, 255);
    EXPECT_EQ(r->send3, 255);
    EXPECT_EQ(r->spare1, 8);
    EXPECT_EQ(r->panLeft, 24);
    EXPECT_EQ(r->panRight, 24);
}

} // namespace
} // namespace tess::synthtest
