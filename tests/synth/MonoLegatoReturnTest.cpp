// A mono part returns to a note still held when the sounding note is let go.

#include <gtest/gtest.h>

#include <vector>

#include "ToneGeneratorTestSupport.h"

namespace tess::synthtest {
namespace {

// Plays short sequences of overlapping notes on part 0 and judges by the sound alone which note is
// left. Each case builds a generator, switches the part to mono or poly, sets the priority switch,
// sends its steps and then measures the level and pitch of the output.
constexpr double kRate = 44100.0;

void xgPart(ToneGenerator& g, int address, int value) { g.send({0xF0, 0x43, 0x10, 0x4C, 0x08, 0x00, address, value, 0xF7}); }
constexpr int kXgMono = 0x05;

struct Step {
    int status; // 0x90 or 0x80
    int note;
};

TEST(MonoLegatoReturnTest, ReleasingTheSoundingNoteReturnsToAHeldOne)
{
    struct Case {
        const char* name;
        bool mono;
        bool priority;
        std::vector<Step> steps;
        // Note 69 sounds at 441 Hz with this image and note 81, an octave up, at 882 Hz.
        double hz; // what sounds after the steps; 0 for silence
    };
    const std::vector<Case> cases = {
        {"return to the held note", true, false, {{0x90, 69}, {0x90, 81}, {0x80, 81}}, 441.0},
        {"newest of two held notes", true, false, {{0x90, 57}, {0x90, 69}, {0x90, 81}, {0x80, 81}}, 441.0},
        {"held note let go first", true, false, {{0x90, 69}, {0x90, 81}, {0x80, 69}, {0x80, 81}}, 0.0},
        {"releasing a silent held note keeps the sounding one", true, false, {{0x90, 69}, {0x90, 81}, {0x80, 69}}, 882.0},
        {"highest with the priority switch", true, true, {{0x90, 81}, {0x90, 57}, {0x90, 69}, {0x80, 69}}, 882.0},
        {"poly parts only release", false, false, {{0x90, 69}, {0x90, 81}, {0x80, 81}, {0x80, 69}}, 0.0},
    };
    for (const Case& c : cases) {
        TinyImageOptions o;
        o.release = 127; // notes end at once
        ToneGenerator g(o);
        ASSERT_TRUE(g.tg);
        (void)g.render(4410);
        // The XG value is 0 for mono and 1 for poly, the reverse of the flag.
        xgPart(g, kXgMono, c.mono ? 0 : 1);
        g.control().part(0).writeParameter(8, kvsyn::pelmar::PART_C::MonoPriority, c.priority ? 1 : 0);
        for (const Step& s : c.steps) {
            // Rendering after each step lets it take effect, and a released note die away, before
            // the next one.
            g.send({s.status, s.note, s.status == 0x90 ? 100 : 64});
            (void)g.render(4410);
        }
        const auto out = g.render(8820);
        if (c.hz == 0.0) {
            EXPECT_LT(rms(out), 1e-3) << c.name;
        } else {
            EXPECT_GT(rms(out), 0.01) << c.name;
            // Pitch is measured only where something sounds, within 1 %: 441 Hz may be off by 4.41
            // Hz.
            EXPECT_NEAR(zeroCrossingFrequency(out, kRate), c.hz, c.hz * 0.01) << c.name;
        }
    }
}

} // namespace
} // namespace tess::synthtest
