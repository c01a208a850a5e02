// The level destination of a part's controllers: a positive depth makes the
// controller a volume (0 silent, 127 full), a negative depth turns it down
// from full, and the neutral depth leaves the level alone.

#include <gtest/gtest.h>

#include "ToneGeneratorTestSupport.h"
#include "synth/control/ControlTables.h"

namespace tess::synthtest {
namespace {

using kvsyn::pelmar::PART_C;

TEST(PartModulationLevelTest, ModulationWheelLevelDepth)
{
    struct Case {
        int depth, wheel;
        int extra; // attenuation added to the base level (257: silent)
    };
    const int full = kvsyn::pelmar::levelAttenuation(255);
    const int silent = kvsyn::pelmar::levelAttenuation(0);
    for (const Case c : {Case{64, 0, 0}, Case{64, 127, 0}, Case{127, 127, full}, Case{127, 0, silent},
                         Case{0, 0, full}, Case{0, 127, silent}, Case{96, 0, kvsyn::pelmar::levelAttenuation(128)}}) {
        ToneGenerator g;
        ASSERT_TRUE(g.tg);
        PART_C& p = g.control().part(0);
        const std::uint8_t depth[4] = {0x0A, 0x40, static_cast<std::uint8_t>(c.depth), 0}; // extension 40: MW level
        g.control().eventInput(depth, 4);
        g.send({0xB0, 1, c.wheel});
        (void)g.render(500); // a control tick sums the sources
        const int base = p.modulation().baseLevel();
        const int expected = base + c.extra > 257 ? 257 : base + c.extra;
        EXPECT_EQ(p.modulation().query(0, 60), expected) << c.depth << " " << c.wheel;
    }
}

} // namespace
} // namespace tess::synthtest
