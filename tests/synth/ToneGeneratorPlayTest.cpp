// A note sent through sendMidi sounds at the right pitch on the tiny image,
// note-off ends it, and all-notes-off and reset silence everything. A note's
// element is let go once its envelope is silent, and not before.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "ToneGeneratorTestSupport.h"
#include "synth/control/RenderLink.h"
#include "synth/control/ToneGeneratorControl.h"
#include "synth/drivers/ElementDriverSet.h"

namespace tess::synthtest {
namespace {

namespace lay = kvsyn::pelmar::layout;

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

int boundElements(ToneGenerator& g)
{
    int n = 0;
    for (int i = 0; i < kvsyn::pelmar::ToneGeneratorControl::kElements; ++i)
        n += g.control().element(i).key() != nullptr;
    return n;
}

// The melodic voice with its amplitude section: rates attack, decay 1, decay
// 2, rate 4 (sustain to silence, 0 none) and levels 1 to 3 (attenuation, 255
// silent); release rate 100.
TinyImageOptions amplitudeEnvelope(std::array<int, 4> rates, std::array<int, 3> levels)
{
    TinyImageOptions o;
    o.sections = plainSections();
    const auto at = [](int offset) { return static_cast<std::size_t>(offset - lay::kWaveEntryWithEnvelopes); };
    for (int i = 0; i < 4; ++i)
        o.sections[at(lay::kSAmpRates + i)] = static_cast<std::uint8_t>(rates[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 3; ++i)
        o.sections[at(lay::kSAmpLevels + 1 + i)] = static_cast<std::uint8_t>(levels[static_cast<std::size_t>(i)]);
    return o;
}

TEST(ToneGeneratorPlayTest, ANoteIsLetGoInTheBlockItsEnvelopeFallsSilent)
{
    // Full level at once; then rate 4 (about 0.75 s over the whole range)
    // takes the sustain to silence while the key is still down, or a note-off
    // after 0.1 s starts the release (rate 100). The element is free again
    // after the block whose envelope reached silence, not blocks later when
    // the renderer gives the voice up.
    struct Case {
        const char* what;
        int rate4;
        bool noteOff;
    };
    for (const Case c : {Case{"sustain dies away, key held", 64, false}, Case{"released", 0, true}}) {
        ToneGenerator g(amplitudeEnvelope({127, 127, 127, c.rate4}, {0, 0, 0}));
        ASSERT_TRUE(g.tg);
        (void)g.render(4410);
        g.send({0x90, 69, 100});
        (void)g.render(64);
        g.control().tick();
        int record = -1;
        for (int i = 0; i < kvsyn::pelmar::ToneGeneratorControl::kElements; ++i)
            if (g.control().element(i).key())
                record = i;
        ASSERT_GE(record, 0) << c.what;
        bool silent = false;
        for (int block = 1; block < 2000 && !silent; ++block) {
            if (c.noteOff && block == 69)
                g.send({0x80, 69, 0});
            (void)g.render(64);
            g.control().tick();
            const auto& s = g.control().link()->status(record);
            silent = s.envelopeLevel >= 255;
            if (silent) {
                EXPECT_EQ(s.keyPhase, c.noteOff ? 2 : 1) << c.what; // still held, or released
            }
            EXPECT_EQ(boundElements(g), silent ? 0 : 1) << c.what << ", block " << block;
        }
        EXPECT_TRUE(silent) << c.what;
    }
}

TEST(ToneGeneratorPlayTest, ANoteRisingFromASilentAttackKeepsSounding)
{
    // A silent peak: the attack (about 70 ms) and decay 1 stay at silence, then
    // decay 2 (about 0.75 s) swells the note to full level. Silent at the start
    // is not the end of the note.
    ToneGenerator g(amplitudeEnvelope({64, 127, 64, 0}, {255, 0, 0}));
    ASSERT_TRUE(g.tg);
    (void)g.render(4410);
    g.send({0x90, 69, 100});
    EXPECT_LT(rms(g.render(441)), 1e-4);
    g.control().tick();
    EXPECT_EQ(boundElements(g), 1);
    (void)g.render(88200);
    g.control().tick();
    EXPECT_EQ(boundElements(g), 1);
    EXPECT_GT(rms(g.render(4410)), 0.01);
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
