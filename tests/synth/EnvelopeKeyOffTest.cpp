// The amplitude envelope after a key-off while the sustain flag is held: it
// keeps decaying through its levels, and lifting the flag sends it to release.

#include <gtest/gtest.h>

#include "SynthTestSupport.h"
#include "synth/CSvtgAeg.h"
#include "synth/CSvtgCmnModel.h"

namespace tess::synthtest {
namespace {

using namespace kvsyn::pelmar;
using namespace kvsyn::pelmar::svtg;

constexpr AegPhase kDecay1 = AegPhase::Decay1;
constexpr AegPhase kDecay1AfterKeyOff = AegPhase::Decay1AfterKeyOff;
constexpr AegPhase kDecay2AfterKeyOff = AegPhase::Decay2AfterKeyOff;
constexpr AegPhase kRelease = AegPhase::Release;

struct KeyOffCase {
    const char* name;
    bool sustain;        // flag held at key-off
    int liftAfterSteps;  // steps after key-off before the flag is lifted; -1 never
    AegPhase phaseAfterLift; // phase one step after the lift (or after 5 steps)
    AegPhase laterPhase;     // phase once decay 1 has reached level 1 (if no lift)
};

TEST(EnvelopeKeyOff, SustainFlagKeepsTheDecayGoingAndLiftingItReleases)
{
    const KeyOffCase cases[] = {
        {"no sustain", false, -1, kRelease, kRelease},
        {"sustain held", true, -1, kDecay1AfterKeyOff, kDecay2AfterKeyOff},
        {"sustain lifted in decay 1", true, 3, kRelease, kRelease},
        {"sustain lifted at once", true, 0, kRelease, kRelease},
    };
    for (const KeyOffCase& c : cases) {
        SCOPED_TRACE(c.name);
        float buses[512] = {};
        CSvtgCmnModel common;
        common.init(buses);
        CSvtgAeg aeg;
        aeg.init(common);
        _VTG_CHNL r{};
        r.aegAttackRate = 127;
        r.aegDecay1Rate = 20; // slow: decay 1 lasts many blocks
        r.aegDecay2Rate = 20;
        r.aegReleaseRate = 20;
        r.aegLevel1 = 24;
        r.aegLevel2 = 48;
        aeg.start(r);
        int n = 0;
        while (aeg.phase() != kDecay1 && n++ < 1000)
            aeg.step();
        ASSERT_EQ(aeg.phase(), kDecay1);
        r.aegSustainFlag = c.sustain ? 1 : 0; // a live key-off reads the flag from the record
        aeg.release(r, false, true);
        aeg.step();
        if (c.sustain) {
            ASSERT_EQ(aeg.phase(), kDecay1AfterKeyOff);
        }
        if (c.liftAfterSteps >= 0) {
            for (int i = 0; i < c.liftAfterSteps; ++i)
                aeg.step();
            aeg.applySustainFlag(0);
            aeg.step();
            EXPECT_EQ(aeg.phase(), c.phaseAfterLift);
            continue;
        }
        for (int i = 0; i < 5; ++i)
            aeg.step();
        EXPECT_EQ(aeg.phase(), c.phaseAfterLift);
        n = 0;
        while (aeg.phase() == kDecay1AfterKeyOff && n++ < 100000)
            aeg.step();
        EXPECT_EQ(aeg.phase(), c.laterPhase);
    }
}

} // namespace
} // namespace tess::synthtest
