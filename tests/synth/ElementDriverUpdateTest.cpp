// Element drivers fed from the voice's sections: the pitch envelope, key
// scaling curves, the variants' steps and the mono legato take-over, each
// with a part parameter changed while a note sounds and its effect measured.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ToneGeneratorTestSupport.h"

namespace tess::synthtest {
namespace {

using kvsyn::pelmar::DriverVariant;
using kvsyn::pelmar::ElementDriverSet;

// Render lengths in these tests are sample counts at this rate, so 4410 samples are 0.1 s and
// 44100 are one second.
constexpr double kRate = 44100.0;
constexpr int kNote = 69; // the tiny image's root key: 441 Hz

// XG multi-part parameter of part 0.
void xgPart(ToneGenerator& g, int address, int value) { g.send({0xF0, 0x43, 0x10, 0x4C, 0x08, 0x00, address, value, 0xF7}); }
// Value 64 leaves the voice's own attack or release rate as it is, as the cases below show. Lower
// values shorten the stage and higher ones lengthen it. For the mono address the tests send 0 to
// get mono.
constexpr int kXgMono = 0x05, kXgAttack = 0x1A, kXgRelease = 0x1C, kXgPortamento = 0x67, kXgPortamentoTime = 0x68;
constexpr int kXgPegInitial = 0x69, kXgPegReleaseLevel = 0x6B;

// Gives the first element bound to the key that is not yet released, or null when none sounds.
// Look it up before the key-off, since released elements are skipped; a pointer taken earlier can
// still be read afterwards, which is how the release rates are checked.
const ElementDriverSet* sounding(ToneGenerator& g, int key)
{
    for (int i = 0; i < kvsyn::pelmar::ToneGeneratorControl::kElements; ++i) {
        const ElementDriverSet& e = g.control().element(i);
        if (e.key() && !e.released() && e.receivedKey() == key)
            return &e;
    }
    return nullptr;
}

// The voice kind decides which driver variants the elements get: 0 gives the plain envelope, 2 the
// Ntrl one and 6 the Gs one, as VariantsStepByTheirOwnTables checks.
TinyImageOptions withSections(const std::vector<std::uint8_t>& sections, int kind = 0)
{
    TinyImageOptions o;
    o.sections = sections;
    o.voiceKind = kind;
    return o;
}

// Converts a pitch offset to a frequency factor: 1200 cents give 2, -1200 give 0.5 and 600 give
// about 1.414.
double centsRatio(double cents) { return std::pow(2.0, cents / 1200.0); }

// Pitch is measured twice in one note. The first window covers the first 0.2 s, well inside the
// 0.4 s hold; the second starts 0.7 s after the key-on, when the envelope must be back at the root
// pitch.
TEST(ElementDriverUpdateTest, PitchEnvelopeHoldsItsInitialDepthThenSettles)
{
    struct Case {
        int initialDepth; // cents in the voice
        int partInitial;  // part row 108, sent before the note
        double startCents;
    };
    // The part value moves the voice's depth by about 600 cents at either end of its range. So
    // depth 0 with part 127 starts 600 cents high, while depth 600 with part 0 cancels out and
    // starts at the plain pitch.
    for (const Case c : {Case{1200, 64, 1200}, Case{-1200, 64, -1200}, Case{0, 127, 600}, Case{600, 0, 0}}) {
        auto s = plainSections();
        setSection16(s, lay::kSPegDepths, c.initialDepth);
        setSection16(s, lay::kSPegTime, 40); // 0.4 s at the initial depth
        // The steps after the hold run at the fastest rate, so that the second window reads a
        // settled pitch and not a slide towards it.
        setSection(s, lay::kSPegRates, 127);
        setSection(s, lay::kSPegRates + 1, 127);
        setSection(s, lay::kSPegRates + 2, 127);
        ToneGenerator g(withSections(s));
        ASSERT_TRUE(g.tg);
        (void)g.render(4410);
        xgPart(g, kXgPegInitial, c.partInitial);
        g.send({0x90, kNote, 127});
        const auto early = g.render(8820);
        // Two percent is about 34 cents, wide enough for counting zero crossings in a short window
        // and far smaller than the 600 cents between neighbouring cases.
        EXPECT_NEAR(zeroCrossingFrequency(early, kRate, 1000), 441.0 * centsRatio(c.startCents), 441.0 * 0.02)
            << c.initialDepth << " / " << c.partInitial;
        (void)g.render(22050);
        EXPECT_NEAR(zeroCrossingFrequency(g.render(8820), kRate), 441.0, 441.0 * 0.01) << c.initialDepth;
    }
}

// The part's release level is changed under a held note. It must leave the held pitch alone and
// show up only after the key-off, so the pitch is measured on both sides of it.
TEST(ElementDriverUpdateTest, PitchEnvelopeReleaseLevelChangedWhileTheNoteSounds)
{
    struct Case {
        int partReleaseLevel; // part row 110
        double releaseCents;
    };
    for (const Case c : {Case{64, 0}, Case{127, 600}, Case{0, -600}}) {
        auto s = plainSections();
        // One cent is enough to keep the envelope in use but too small to be seen by the 1 percent
        // check on the held pitch, which allows about 17 cents.
        setSection16(s, lay::kSPegDepths + 2, 1); // a running envelope of one cent
        setSection(s, lay::kSPegRates + 3, 127);  // fast to the release depth
        // The note must stay loud enough after the key-off for its pitch to be measured; a quick
        // fade would leave nothing to count.
        setSection(s, lay::kSAmpRates + 4, 30);   // a long amplitude release
        ToneGenerator g(withSections(s));
        ASSERT_TRUE(g.tg);
        (void)g.render(4410);
        g.send({0x90, kNote, 127});
        (void)g.render(4410);
        // Sent after the note has started, so a release depth fixed at key-on would fail the cases
        // with 127 and 0.
        xgPart(g, kXgPegReleaseLevel, c.partReleaseLevel);
        EXPECT_NEAR(zeroCrossingFrequency(g.render(4410), kRate), 441.0, 441.0 * 0.01);
        g.send({0x80, kNote, 64});
        const auto released = g.render(4410);
        // Guards the pitch check below: a frequency counted from near silence would mean nothing.
        EXPECT_GT(rms(released, 2205), 0.005) << c.partReleaseLevel;
        EXPECT_NEAR(zeroCrossingFrequency(released, kRate, 1000), 441.0 * centsRatio(c.releaseCents), 441.0 * 0.02)
            << c.partReleaseLevel;
    }
}

TEST(ElementDriverUpdateTest, ReleaseTimeChangedWhileTheNoteSounds)
{
    struct Case {
        int partRelease; // part row 38
        int rate;        // the element's release rate at key-off
        bool audibleAfter;
    };
    // The voice's release rate is 100 and a lower rate fades more slowly. Part value 64 keeps 100,
    // 0 speeds it up to 110, and 96 and 127 slow it to 51 and 26, which is still heard 0.2 s after
    // the key-off.
    for (const Case c : {Case{64, 100, false}, Case{127, 26, true}, Case{0, 110, false}, Case{96, 51, true}}) {
        auto s = plainSections();
        setSection(s, lay::kSAmpRates + 4, 100);
        ToneGenerator g(withSections(s));
        ASSERT_TRUE(g.tg);
        (void)g.render(4410);
        g.send({0x90, kNote, 127});
        (void)g.render(4410);
        xgPart(g, kXgRelease, c.partRelease);
        const double before = rms(g.render(4410));
        const ElementDriverSet* e = sounding(g, kNote);
        ASSERT_NE(e, nullptr);
        g.send({0x80, kNote, 64});
        // Read directly after the key-off with nothing rendered in between, so the rate has to be
        // worked out while the message is handled.
        EXPECT_EQ(e->aeg().releaseRate(), c.rate) << c.partRelease;
        (void)g.render(8820);
        const double after = rms(g.render(2205));
        // Comparing the two truth values tests both directions at once: a slow release must stay
        // above 5 percent of the held level and a fast one must fall to it or below.
        EXPECT_EQ(after > before * 0.05, c.audibleAfter) << c.partRelease << ": " << after / before;
    }
}

// The same section rates and the same part messages go to three voice kinds, so a difference in
// the resulting rates can come only from the variant. Plain and Ntrl agree here, while Gs ends
// lower on both attack and release.
TEST(ElementDriverUpdateTest, VariantsStepByTheirOwnTables)
{
    struct Case {
        int kind;
        DriverVariant envelope;
        int attackRate;  // part attack at 127 while the note sounds
        int releaseRate; // part release at 127, then key-off
    };
    for (const Case c : {Case{0, DriverVariant::Plain, 3, 26}, Case{6, DriverVariant::Gs, 2, 4},
                         Case{2, DriverVariant::Ntrl, 3, 26}}) {
        auto s = plainSections();
        setSection(s, lay::kSAmpRates, 60);
        setSection(s, lay::kSAmpRates + 4, 100);
        ToneGenerator g(withSections(s, c.kind));
        ASSERT_TRUE(g.tg);
        g.send({0x90, kNote, 127});
        (void)g.render(640);
        const ElementDriverSet* e = sounding(g, kNote);
        ASSERT_NE(e, nullptr) << c.kind;
        EXPECT_EQ(e->drivers().amplitudeEnvelope, c.envelope) << c.kind;
        // Confirms the voice's own rate before the part is touched, so that the next value is
        // known to come from the part message.
        EXPECT_EQ(e->aeg().attackRate(), 60) << c.kind;
        xgPart(g, kXgAttack, 127);
        // No samples are rendered between the message and this check: a part change must reach the
        // sounding element's driver at once.
        EXPECT_EQ(e->aeg().attackRate(), c.attackRate) << c.kind;
        xgPart(g, kXgRelease, 127);
        g.send({0x80, kNote, 64});
        EXPECT_EQ(e->aeg().releaseRate(), c.releaseRate) << c.kind;
    }
}

// The same pedal value can count as down for one variant and up for another: 100 holds with the
// plain envelope, but Ntrl holds at 127 and not at 100.
TEST(ElementDriverUpdateTest, HoldModeFollowsThePedalByVariant)
{
    struct Case {
        int kind;
        int pedal;
        int sustainFlag;
    };
    for (const Case c : {Case{0, 100, 1}, Case{0, 0, 0}, Case{2, 100, 0}, Case{2, 127, 1}}) {
        auto s = plainSections();
        setSection(s, lay::kSEnvelopeMode, 2); // hold while the pedal is down
        ToneGenerator g(withSections(s, c.kind));
        ASSERT_TRUE(g.tg);
        // The pedal goes first because the test reads the flag the element got at its start, with
        // no pedal movement during the note.
        g.send({0xB0, 64, c.pedal});
        g.send({0x90, kNote, 127});
        const ElementDriverSet* e = sounding(g, kNote);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->record().aegSustainFlag, c.sustainFlag) << c.kind << " / " << c.pedal;
    }
}

TEST(ElementDriverUpdateTest, LevelByKeyCurveFromTheVoiceData)
{
    struct Case {
        bool curve;
        double highToLow; // amplitude of note 81 over note 57
    };
    // 64 steps of 1/16 octave: a sixteenth of the amplitude.
    for (const Case c : {Case{false, 1.0}, Case{true, 0.0625}}) {
        auto s = plainSections();
        TinyImageOptions o;
        if (c.curve) {
            // A curve holds one signed byte per key, where 0 changes nothing and 192 reads as -64.
            // Keys below 72 stay at 0, so note 57 keeps its level and only note 81 drops.
            std::vector<std::uint8_t> curve(128, 0);
            for (int k = 72; k < 128; ++k)
                curve[static_cast<std::size_t>(k)] = 192; // -64: quieter from C5 up
            o.curves.push_back(curve);
            setSection16(s, lay::kSAmpCurves, 0); // level by key: curve 0
            setSection(s, lay::kSAmpDepths, 0x70); // full depth
        }
        // The sections are copied here, after the curve edits; assigned any earlier, the options
        // would lack the curve number and depth.
        o.sections = s;
        double amplitude[2] = {};
        const int notes[2] = {57, 81};
        for (int i = 0; i < 2; ++i) {
            // A new generator for each note keeps the tail of the first out of the measurement of
            // the second.
            ToneGenerator g(o);
            ASSERT_TRUE(g.tg);
            (void)g.render(4410);
            g.send({0x90, notes[i], 100});
            amplitude[i] = rms(g.render(8820), 2205);
        }
        // The low note is the divisor below, so it must be clearly audible before the ratio says
        // anything.
        ASSERT_GT(amplitude[0], 0.005);
        // The tolerance scales with the expected ratio: 0.8 to 1.2 without the curve, 0.05 to
        // 0.075 with it.
        EXPECT_NEAR(amplitude[1] / amplitude[0], c.highToLow, c.highToLow * 0.2) << c.curve;
    }
}

TEST(ElementDriverUpdateTest, FilterEnvelopeLowersTheCutoffWhileItHolds)
{
    struct Case {
        int initialDepth;
        bool quieter; // while the envelope holds its initial depth
    };
    // Reference level of the unfiltered tone. The case with depth 0 has to stay first in the list,
    // because it sets this value and the -4800 case is then compared with it.
    double open = 0.0;
    for (const Case c : {Case{0, false}, Case{-4800, true}}) {
        auto s = plainFilterSections();
        setSection16(s, lay::kSFegDepths, c.initialDepth);
        setSection16(s, lay::kSFegDepths + 2, 1); // a running envelope even at depth 0
        // The held window ends 0.2 s into the note, inside this hold. The settled one begins after
        // 1.2 s, long past it.
        setSection16(s, lay::kSFegTime, 50);      // 0.5 s at the initial depth
        TinyImageOptions o = withSections(s);
        o.cutoff = 15000;
        o.filterType = 0;
        ToneGenerator g(o);
        ASSERT_TRUE(g.tg);
        (void)g.render(4410);
        g.send({0x90, kNote, 127});
        const double held = rms(g.render(8820), 2205);
        (void)g.render(44100);
        const double settled = rms(g.render(4410));
        ASSERT_GT(settled, 0.01);
        if (!c.quieter)
            open = held;
        EXPECT_EQ(held < settled * 0.5, c.quieter) << c.initialDepth << ": " << held / settled;
        // Both cases must end at the same level, which shows that the envelope gives back the
        // whole cutoff it took away.
        EXPECT_NEAR(settled, open, open * 0.05) << c.initialDepth;
    }
}

TEST(ElementDriverUpdateTest, FilterEnvelopeAttackFollowsThePartByVariant)
{
    struct Case {
        int kind;
        int partAttack; // part row 36, sent while the note sounds
        int rate;
    };
    // The section's rate is 60 and part value 64 keeps it. For the plain variant 0 gives 119 and
    // 127 gives 9; the Gs variant goes further at both ends, to 127 and 6.
    for (const Case c : {Case{0, 64, 60}, Case{0, 0, 119}, Case{0, 127, 9}, Case{0, 96, 51}, Case{6, 127, 6},
                         Case{6, 0, 127}}) {
        auto s = plainFilterSections();
        // A depth other than 0 is needed to have the filter envelope running, which is asserted
        // before the part is changed.
        setSection16(s, lay::kSFegDepths, -2400);
        setSection(s, lay::kSFegRates, 60);
        TinyImageOptions o = withSections(s, c.kind);
        o.cutoff = 15000;
        o.filterType = 0;
        ToneGenerator g(o);
        ASSERT_TRUE(g.tg);
        g.send({0x90, kNote, 127});
        (void)g.render(64);
        const ElementDriverSet* e = sounding(g, kNote);
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->ceg().running());
        xgPart(g, kXgAttack, c.partAttack);
        // The rate is checked in two places: here in the driver, straight after the message, and
        // below in the renderer's record once 64 more samples have been rendered.
        EXPECT_EQ(e->ceg().attackRate(), c.rate) << c.kind << " / " << c.partAttack;
        (void)g.render(64);
        EXPECT_EQ(g.control().link()->rendered(e->index())->feg.rate1, c.rate) << c.kind << " / " << c.partAttack;
    }
}

TEST(ElementDriverUpdateTest, LfoFromTheVoiceAndThePartWhileTheNoteSounds)
{
    struct Case {
        int speed, delay, wave, pitchDepth;
        int partAddress, partValue; // vibrato rate 0x15, depth 0x16, delay 0x17 (delay: before the note)
        int rate, lfoDelay, waveform, depth;
    };
    // Speed 64 alone gives rate 200, as the delay and depth rows show. The part's rate value sets
    // a bound instead of adding: 127 lifts 200 to 1000, and 0 cuts it to 15. The delay works
    // alike, with 300 cut to 1 and 0 raised to 447, but depth is added: 50 + 200 = 250.
    const Case cases[] = {
        {0, 0, 1, 50, 0x15, 64, 6, 0, 1, 50},          // speed 0 and 1 both give rate 6
        {100, 0, 2, 50, 0x15, 64, 1016, 0, 2, 50},     // speed 100 gives 1016
        {64, 0, 9, 50, 0x15, 127, 1000, 0, 0, 50},     // wave 9 plays as wave 0; rate raised to Rt[127]
        {64, 0, 3, 50, 0x15, 0, 15, 0, 3, 50},         // rate capped at Rt[0]
        {64, 300, 0, 50, 0x17, 0, 200, 1, 0, 50},      // delay capped at Dl[0]
        {64, 0, 0, 50, 0x17, 127, 200, 447, 0, 50},    // delay raised to Dl[127]
        {64, 0, 0, 50, 0x16, 96, 200, 0, 0, 250},      // depth + 32 x 25 / 4
        {64, 0, 0, 127, 0x16, 127, 200, 0, 0, 400},    // 127 + 64 x 25 / 4, limited to 400
    };
    for (const Case& c : cases) {
        auto s = plainFilterSections();
        setSection(s, lay::kSLfoSpeed, c.speed);
        setSection16(s, lay::kSLfoDelay, c.delay);
        setSection(s, lay::kSLfoWave, c.wave);
        setSection(s, lay::kSLfoPitchDepth, c.pitchDepth);
        TinyImageOptions o = withSections(s);
        ToneGenerator g(o);
        ASSERT_TRUE(g.tg);
        // The delay has to be known when the note starts. The other addresses are sent further
        // down, after the key-on, so those cases test the update of a sounding note.
        if (c.partAddress == 0x17)
            xgPart(g, c.partAddress, c.partValue);
        g.send({0x90, kNote, 127});
        (void)g.render(64);
        const ElementDriverSet* e = sounding(g, kNote);
        ASSERT_NE(e, nullptr);
        if (c.partAddress != 0x17)
            xgPart(g, c.partAddress, c.partValue);
        (void)g.render(64);
        const auto* r = g.control().link()->rendered(e->index());
        EXPECT_EQ(r->lfo[0].rate, static_cast<std::uint32_t>(c.rate)) << c.speed << " " << c.partValue;
        EXPECT_EQ(r->lfoDelay, c.lfoDelay) << c.delay << " " << c.partValue;
        EXPECT_EQ(r->lfo[0].waveform, c.waveform) << c.wave;
        EXPECT_EQ(r->lfo[0].pitchDepth, c.depth) << c.pitchDepth << " " << c.partValue;
    }
}

TEST(ElementDriverUpdateTest, FilterFromItsSectionAndThePartWhileTheNoteSounds)
{
    struct Case {
        int type, cutoff, resonance;
        int partResonance, partCutoff; // rows 35 and 121, set while the note sounds
        int renderedCutoff, renderedResonance;
    };
    // For types 0 and 2 the rendered resonance is 32 minus the final one. A part value above 64
    // only lifts a low resonance to a floor, while one below 64 is added: 100 - 62 = 38, rendered
    // as -6. Type 10 renders resonance 0, and its cutoff is brought up to 9600 before row 121 is
    // added, so 9000 with value 65 gives 9750.
    const Case cases[] = {
        {0, 15000, 20, 96, 64, 15000, 32 - 78},  // s = 32 x 124 / 64 = 62: raised to 78
        {0, 15000, 100, 96, 64, 15000, 32 - 100}, // already above: unchanged
        {0, 15000, 100, 32, 64, 15000, 32 - 38},  // s = -62 added
        {10, 9600, 50, 64, 64, -1, 0},            // type 10 at 9600 is switched off
        {10, 9601, 50, 64, 64, 9601, 0},
        {10, 9000, 50, 64, 72, 10800, 0},          // 9600 + 8 x 150
        {0, 25000, 16, 64, 64, 19200, 16},         // the base cutoff is limited to 19200
        {10, 9000, 50, 64, 65, 9750, 0},           // one step of row 121: 150 cents
        {2, 12000, 50, 64, 65, 12150, 32 - 50},
        {2, 12000, 50, 64, 63, 11850, 32 - 50},
        {0, 12000, 50, 64, 72, 12000, 32 - 50},    // row 121 moves band filters only
    };
    for (const Case& c : cases) {
        auto s = plainAllSections();
        setSection(s, lay::kSFltType, c.type);
        setSection16(s, lay::kSFltCutoff, c.cutoff);
        setSection(s, lay::kSFltResonance, c.resonance);
        ToneGenerator g(withSections(s));
        ASSERT_TRUE(g.tg);
        g.send({0x90, kNote, 127});
        (void)g.render(64);
        const ElementDriverSet* e = sounding(g, kNote);
        ASSERT_NE(e, nullptr);
        xgPart(g, 0x19, c.partResonance); // row 35
        // Row 121 is written straight into the part and not sent as a message, so the link must be
        // flushed by hand for the change to reach the renderer.
        g.control().part(0).writeParameter(8, 121, c.partCutoff);
        g.control().link()->flush();
        (void)g.render(64);
        const auto* r = g.control().link()->rendered(e->index());
        // Type 10 has no rendered type of its own: it plays as type 2 with the cutoff and
        // resonance rules shown in the cases.
        EXPECT_EQ(r->filter[0].type, c.type == 10 ? 2 : c.type) << c.type << " " << c.cutoff;
        EXPECT_EQ(r->filter[0].cutoff, c.renderedCutoff) << c.type << " " << c.cutoff << " " << c.partCutoff;
        EXPECT_EQ(r->filter[0].resonance, c.renderedResonance) << c.resonance << " " << c.partResonance;
    }
}

TEST(ElementDriverUpdateTest, LfoControllerDepthsFollowTheWheelWhileTheNoteSounds)
{
    // The wheel's LFO depths reach the sounding note through the controller
    // depth updates: the plain LFO adds the part's controller modulation to
    // 0; the GS LFO takes off the section's own depths first, never below 0.
    constexpr int kXgWheelLfoPitch = 0x20, kXgWheelLfoFilter = 0x21, kXgWheelLfoAmp = 0x22;
    for (const int kind : {0, 6}) {
        for (const int voiceDepth : {0, 20}) {
            auto s = plainFilterSections();
            setSection(s, lay::kSLfoAmpDepth, voiceDepth);
            setSection16(s, lay::kSLfoFilterDepth, voiceDepth * 10);
            ToneGenerator g(withSections(s, kind));
            ASSERT_TRUE(g.tg);
            // The depths are set before the note while the wheel is at rest. The offsets must
            // therefore still be 0 in the first checks: a depth alone moves nothing.
            xgPart(g, kXgWheelLfoPitch, 127);
            xgPart(g, kXgWheelLfoFilter, 127);
            xgPart(g, kXgWheelLfoAmp, 127);
            g.send({0x90, kNote, 127});
            (void)g.render(64);
            const ElementDriverSet* e = sounding(g, kNote);
            ASSERT_NE(e, nullptr);
            const auto* r = g.control().link()->rendered(e->index());
            EXPECT_EQ(r->lfo[0].pitchOffset, 0) << kind;
            EXPECT_EQ(r->lfo[0].ampOffset, 0) << kind;
            EXPECT_EQ(r->lfo[0].filterOffset, 0) << kind;
            g.send({0xB0, 1, 127});
            (void)g.render(1024); // a control tick sums the sources
            const auto& mod = g.control().part(0).modulation();
            // The expected offsets are built from the part's own sums for pitch, filter and
            // amplitude, so the test follows the path to the renderer and not the scaling of the
            // wheel.
            const int pitch = mod.query(3, kNote), filter = mod.query(4, kNote), amp = mod.query(5, kNote);
            ASSERT_GT(pitch, 0);
            // Filter and amplitude must exceed the section's own depths. Otherwise the Gs
            // subtraction would end at the lower limit 0, and an offset that never moved would
            // pass.
            ASSERT_GT(filter, voiceDepth * 10);
            ASSERT_GT(amp, voiceDepth);
            // With Gs and a voice depth of 20, 20 comes off the amplitude sum and 200 off the
            // filter sum. The plain variant subtracts nothing, and pitch is left whole for both.
            const int ampSub = kind == 6 ? voiceDepth : 0, filterSub = kind == 6 ? voiceDepth * 10 : 0;
            r = g.control().link()->rendered(e->index());
            EXPECT_EQ(r->lfo[0].pitchOffset, std::clamp(pitch, 0, 1280)) << kind << "/" << voiceDepth;
            EXPECT_EQ(r->lfo[0].ampOffset, std::clamp(amp - ampSub, 0, 64)) << kind << "/" << voiceDepth;
            EXPECT_EQ(r->lfo[0].filterOffset, std::clamp(filter - filterSub, 0, 4800)) << kind << "/" << voiceDepth;
            // Back to rest: every controller depth returns to 0.
            g.send({0xB0, 1, 0});
            (void)g.render(1024);
            r = g.control().link()->rendered(e->index());
            EXPECT_EQ(r->lfo[0].pitchOffset, 0) << kind << "/" << voiceDepth;
            EXPECT_EQ(r->lfo[0].ampOffset, 0) << kind << "/" << voiceDepth;
            EXPECT_EQ(r->lfo[0].filterOffset, 0) << kind << "/" << voiceDepth;
        }
    }
}

TEST(ElementDriverUpdateTest, EqualiserBandsFollowThePartWhileTheNoteSounds)
{
    struct Case {
        int address; // XG bass or treble gain
        int gain;
        int band;
    };
    for (const Case c : {Case{0x72, 100, 0}, Case{0x72, 127, 0}, Case{0x73, 10, 1}}) {
        ToneGenerator g;
        ASSERT_TRUE(g.tg);
        g.send({0x90, kNote, 127});
        (void)g.render(640);
        const ElementDriverSet* e = sounding(g, kNote);
        ASSERT_NE(e, nullptr);
        kvsyn::pelmar::RenderLink& link = *g.control().link();
        const kvsyn::pelmar::_VTG_CHNL* r = link.rendered(e->index());
        ASSERT_NE(r, nullptr);
        // Joins two bytes, low byte first, into a signed 16-bit coefficient: 0x34 and 0x12 give
        // 0x1234. It reads through the record pointer at each call, so the same lambda serves
        // before and after the gain change.
        auto word = [r, &c](int i) {
            return static_cast<std::int16_t>(r->eqBand[c.band].bytes[2 * i] | r->eqBand[c.band].bytes[2 * i + 1] << 8);
        };
        const int partFrequency = e->part()->get(c.band == 0 ? 116 : 117);
        // The lookup counts bands from 1 while the record counts from 0, hence the + 1. Gain 64
        // gives the flat setting the note starts with.
        const auto flat = kvsyn::pelmar::lookupEqCoefficients(c.band + 1, link.sampleRateIndex(), partFrequency, 64);
        EXPECT_EQ(word(0), flat.c[0]);
        xgPart(g, c.address, c.gain);
        (void)g.render(64);
        // Gain 127 is looked up as 128, one step past the largest value a message can carry; the
        // other gains are used as they are.
        const auto want = kvsyn::pelmar::lookupEqCoefficients(c.band + 1, link.sampleRateIndex(), partFrequency,
                                                              c.gain >= 127 ? 128 : c.gain);
        // Makes sure the new gain really has other coefficients than the flat one, or the loop
        // below would also pass if nothing had been updated.
        EXPECT_TRUE(want.c[0] != flat.c[0] || want.c[1] != flat.c[1] || want.c[2] != flat.c[2]);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(word(i), want.c[i]) << c.address << " " << c.gain << " coefficient " << i;
    }
}

TEST(ElementDriverUpdateTest, LegatoGlideGoesOnFromTheSourcesCurrentPitch)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    xgPart(g, kXgMono, 0);
    xgPart(g, kXgPortamento, 1);
    xgPart(g, kXgPortamentoTime, 100); // a slow glide
    g.send({0x90, 69, 100});
    (void)g.render(4410);
    g.send({0x90, 81, 100});
    (void)g.render(2205); // part of the way up
    const ElementDriverSet* source = sounding(g, 81);
    ASSERT_NE(source, nullptr);
    // The glide value is the distance in cents from the source's target pitch. It has to be read
    // before the third note, which takes the source over.
    const int glide = g.control().link()->liveStatus(source->index()).glideValue;
    ASSERT_LT(glide, 0); // still below its target
    g.send({0x90, 57, 100});
    const ElementDriverSet* e = sounding(g, 57);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->tookOver());
    // Keys count 100 cents each, so the source sounds at 8100 + glide and the new note starts at
    // that pitch relative to its own 5700. With a glide of -1000 the start is 7100 - 5700 = 1400
    // cents above the target.
    EXPECT_EQ(e->record().glideStart, 8100 + glide - 5700);
}

TEST(ElementDriverUpdateTest, MonoLegatoTakesOverTheSoundingEnvelope)
{
    struct Case {
        bool portamento;
        bool tookOver;
    };
    // Mono mode is on in both cases; portamento alone decides whether the new note takes the
    // envelope over or starts its own.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        auto s = plainSections();
        // The slow attack tells the two outcomes apart: 0.05 s after the second key a restarted
        // envelope is still quiet, while one taken over is already at the sustain level.
        setSection(s, lay::kSAmpRates, 40); // an attack of about 0.6 s
        // The quick release silences the first note when it is not taken over, so that its tail
        // does not lift the early level.
        setSection(s, lay::kSAmpRates + 4, 127);
        ToneGenerator g(withSections(s));
        ASSERT_TRUE(g.tg);
        (void)g.render(4410);
        xgPart(g, kXgMono, 0);
        xgPart(g, kXgPortamento, c.portamento ? 1 : 0);
        xgPart(g, kXgPortamentoTime, 0);
        g.send({0x90, kNote, 127});
        (void)g.render(88200); // the first note reaches its sustain
        const double sustained = rms(g.render(2205));
        g.send({0x90, kNote + 3, 127});
        const ElementDriverSet* e = sounding(g, kNote + 3);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->tookOver(), c.tookOver);
        if (c.tookOver) {
            EXPECT_EQ(e->aeg().stageFlags(), 0xE0); // attack and decays passed
        }
        const double early = rms(g.render(2205), 441);
        if (c.tookOver)
            EXPECT_GT(early, sustained * 0.5);
        else
            EXPECT_LT(early, sustained * 0.3);
    }
}

} // namespace
} // namespace tess::synthtest
