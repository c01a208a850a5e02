// A note sent through sendMidi sounds at the right pitch on the tiny image,
// note-off ends it, and all-notes-off and reset silence everything.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ToneGeneratorTestSupport.h"

namespace tess::synthtest {
namespace {

constexpr double kRate = 44100.0;

TEST(ToneGeneratorPlayTest, NoteOnSoundsAtPitchAndNoteOffEndsIt)
{
    struct Case {
        int note;
        double hz;
    };
    for (const Case c : {Case{69, 441.0}, Case{81, 882.0}, Case{57, 220.5}}) {
        ToneGenerator g;
        ASSERT_TRUE(g.tg);
        (void)g.render(4410); // let the master level fade in
        g.send({0x90, c.note, 127});
        const auto on = g.render(8820);
        EXPECT_GT(rms(on, 2000), 0.01) << c.note;
        EXPECT_NEAR(zeroCrossingFrequency(on, kRate, 2000), c.hz, c.hz * 0.01) << c.note;
        g.send({0x80, c.note, 64});
        (void)g.render(22050);
        EXPECT_LT(rms(g.render(4410)), 1e-4) << c.note;
    }
}

TEST(ToneGeneratorPlayTest, AReleaseSoundsToItsEndWhateverTheRenderCallSize)
{
    // Release rate 40: about 6 s for the envelope's whole range, so a quarter
    // of a second after the key goes up the note is only a few dB down, when
    // the host renders in one call and in 64-frame calls alike.
    for (const int call : {44100, 64}) {
        TinyImageOptions o;
        o.release = 40;
        ToneGenerator g(o);
        ASSERT_TRUE(g.tg);
        g.send({0x90, 69, 100});
        const double held = rms(g.render(4410), 3969);
        g.send({0x80, 69, 0});
        std::vector<float> after;
        while (after.size() < 11025) {
            const auto part = g.render(call);
            after.insert(after.end(), part.begin(), part.end());
        }
        ASSERT_GT(held, 0.01) << call;
        const std::vector<float> tail(after.begin() + 10584, after.begin() + 11025);
        EXPECT_GT(20.0 * std::log10(rms(tail) / held), -8.0) << call;
    }
}

TEST(ToneGeneratorPlayTest, AllNotesOffAndResetSilence)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    for (int n = 60; n < 66; ++n)
        g.send({0x90, n, 100});
    g.send({0x99, 38, 100});
    EXPECT_GT(rms(g.render(8820), 4410), 0.01);
    g.send({0xB0, 123, 0});
    g.send({0xB9, 123, 0});
    (void)g.render(44100);
    EXPECT_LT(rms(g.render(4410)), 1e-4);

    for (int n = 60; n < 66; ++n)
        g.send({0x90, n, 100});
    EXPECT_GT(rms(g.render(8820), 4410), 0.01);
    EXPECT_EQ(g.tg->reset(), kvsyn::kKvsynOk);
    (void)g.render(4410);
    EXPECT_LT(rms(g.render(4410)), 1e-4);
}

TEST(ToneGeneratorPlayTest, DrumKitPlaysOnChannelTen)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    (void)g.render(4410);
    g.send({0x99, 60, 127}); // the drum wave's root key: its recorded pitch
    const auto out = g.render(1500);
    EXPECT_GT(rms(out, 200), 0.01);
    EXPECT_NEAR(zeroCrossingFrequency(out, kRate, 200), 882.0, 20.0);
}

} // namespace
} // namespace tess::synthtest
