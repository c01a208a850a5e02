// What the element drivers read from each field of the voice's sections and
// from the drum note's parameters: the filter's shaping, slope and velocity
// curves; the second key and velocity curves of the level; the drum level,
// cutoff and resonance; the drum rates on update; the rate-4 step on
// update; the release base's key and velocity parts; the envelopes' depth
// scale; the LFO's filter depth and the GS controller depths at rest; the
// modulation envelopes of an entry without sections.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ElementStartSupport.h"
#include "synth/control/RenderLink.h"
#include "synth/drivers/ElementDrivers.h"

namespace tess::synthtest {
namespace {

std::vector<std::uint8_t> flat(int byte) { return std::vector<std::uint8_t>(128, static_cast<std::uint8_t>(byte)); }
std::vector<std::uint8_t> identity()
{
    std::vector<std::uint8_t> c(128);
    for (int i = 0; i < 128; ++i)
        c[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    return c;
}

// The kit's plain drum note: every parameter at its centre, level 100.
std::array<std::uint8_t, 24> plainDrum()
{
    return {64, 64, 100, 0, 64, 40, 0, 127, 0, 1, 1, 64, 64, 64, 64, 64, 64, 64, 12, 54, 0, 64, 64, 64};
}

TEST(ElementDriverSectionFieldsTest, FilterShapingSlopeAndVelocityCurves)
{
    struct Case {
        int shaping, slope;           // raw section word and byte
        int cutoffDepth, resDepth;    // depth nibbles of the two velocity curves; -1: no curve
        int level, gainStep, cutoff, resonance;
    };
    // Curve 0 is 32 everywhere (cutoff by velocity), curve 1 is 64 (resonance):
    // 32 x 16 x 75 / 16 = 2400 cents, 64 x 16 x 124 / 2048 = 62 steps.
    for (const Case c : {Case{0, 0, -1, -1, 0, 0, 12000, 40}, Case{48, 3, -1, -1, 48, 3, 12000, 40},
                         Case{100, 4, -1, -1, 48, -4, 12000, 40}, Case{0x1FF, 7, -1, -1, -1, -1, 12000, 40},
                         Case{0x100, 0x0B, -1, -1, -255, 3, 12000, 40}, Case{0xFE30, 0, -1, -1, 48, 0, 12000, 40},
                         Case{0, 0, 15, 15, 0, 0, 14400, 102}, Case{0, 0, 7, 7, 0, 0, 13200, 71},
                         Case{0, 0, 0, 0, 0, 0, 12150, 43}}) {
        auto sections = plainAllSections();
        setSection16(sections, lay::kSFltCutoff, 12000);
        setSection(sections, lay::kSFltResonance, 40);
        setSection16(sections, lay::kSFltShaping, c.shaping);
        setSection(sections, lay::kSFltSlope, c.slope);
        if (c.cutoffDepth >= 0) {
            setSection16(sections, lay::kSFltCurves + 2, 0);
            setSection16(sections, lay::kSFltCurves + 6, 1);
            setSection(sections, lay::kSFltDepths, c.cutoffDepth);
            setSection(sections, lay::kSFltDepths + 1, c.resDepth);
        }
        TinyImageOptions o;
        o.sections = sections;
        o.curves = {flat(32), flat(64)};
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        const ElementDriverSet* e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        const auto& f = e->record().filter[0];
        EXPECT_EQ(f.level, c.level) << c.shaping;
        EXPECT_EQ(f.gainStep, c.gainStep) << c.slope;
        EXPECT_EQ(e->filter().cutoff(), c.cutoff) << c.cutoffDepth;
        EXPECT_EQ(f.cutoff, c.cutoff) << c.cutoffDepth;
        EXPECT_EQ(e->filter().resonance(), c.resonance) << c.resDepth;
        EXPECT_EQ(f.resonance, 32 - c.resonance) << c.resDepth;
    }
}

TEST(ElementDriverSectionFieldsTest, FilterTypeMapAndTheTypeBytesFlags)
{
    // Types 0 to 11 map to the channel's 0 1 2 3 4 5 6 7 8 9 2 0; bits 6 and
    // 7 of the type byte add the envelope and the LFO, never on type 10.
    const int map[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 2, 0};
    for (int type = 0; type < 12; ++type) {
        for (const int flags : {0x00, 0x40, 0x80, 0xC0}) {
            auto sections = plainAllSections();
            setSection(sections, lay::kSFltType, type | flags);
            TinyImageOptions o;
            o.sections = sections;
            Started s(o);
            ASSERT_TRUE(s.g.tg);
            const ElementDriverSet* e = s.start(noteRequest(69));
            ASSERT_NE(e, nullptr);
            const auto& f = e->record().filter[0];
            EXPECT_EQ(f.type, map[type]) << type;
            EXPECT_EQ(f.addEnvelope, type != 10 && (flags & 0x40) ? 1 : 0) << type << " " << flags;
            EXPECT_EQ(f.addLfo, type != 10 && (flags & 0x80) ? 1 : 0) << type << " " << flags;
        }
    }
}

TEST(ElementDriverSectionFieldsTest, CutoffByTheKeyCurveAndTheKeyFollowPart)
{
    struct Case {
        int keyByte, keyDepth;       // cutoff key curve (flat), its depth nibble
        int followByte, followDepth; // key-follow curve (flat), its depth nibble
        int row138, row173;
        int cutoff;
    };
    // Base 12000. The key curve adds T x (depth + 1) x 75 / 16, toward zero;
    // the key-follow part F = T x (depth + 1) x 75 / 16 joins only with row
    // 138 at 64 or more, as F + F c / 64 with c the centred row 173.
    for (const Case c : {Case{0, 0, 0, 0, 0, 64, 12000}, Case{32, 15, 0, 0, 0, 64, 14400},
                         Case{10, 0, 0, 0, 0, 64, 12046}, Case{250, 3, 0, 0, 0, 64, 11888},
                         Case{0, 0, 16, 15, 0, 64, 12000}, Case{0, 0, 16, 15, 64, 64, 13200},
                         Case{0, 0, 16, 15, 64, 96, 13800}, Case{0, 0, 10, 0, 64, 64, 12046},
                         Case{10, 0, 10, 0, 127, 0, 12046}}) {
        auto sections = plainAllSections();
        setSection16(sections, lay::kSFltCutoff, 12000);
        setSection16(sections, lay::kSFltCurves, 0);
        setSection(sections, lay::kSFltDepths, c.keyDepth << 4);
        setSection16(sections, lay::kSFltKeyFollowCurve, 1);
        setSection(sections, lay::kSFltKeyFollowDepth, c.followDepth << 4);
        TinyImageOptions o;
        o.sections = sections;
        o.curves = {flat(c.keyByte), flat(c.followByte)};
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        s.part().setDirect(138, c.row138);
        s.part().setDirect(173, c.row173);
        const ElementDriverSet* e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->filter().cutoff(), c.cutoff) << c.keyByte << "/" << c.keyDepth << " " << c.followByte << "/"
                                                  << c.followDepth << " " << c.row138 << "/" << c.row173;
    }
}

TEST(ElementDriverSectionFieldsTest, SecondKeyAndVelocityCurvesByPartRows)
{
    struct Case {
        int row138, row173;
        int levelChange, velocityPart;
    };
    // G = -(7 + 1) x 16 / 8 = -16 from the second key curve, H = -(7 + 1) x 8 / 8
    // = -8 from the second velocity curve; with c the centred row 173 the
    // level moves by G + H + (G + H) c / 64 and the velocity part by H + H c / 64.
    for (const Case c : {Case{63, 127, 0, 0}, Case{64, 64, -24, -8}, Case{64, 96, -36, -12}, Case{127, 127, -48, -16},
                         Case{64, 0, 0, 0}, Case{64, 80, -30, -10}}) {
        auto level = [&c](bool curves, int& velocityPart) {
            auto sections = plainSections();
            TinyImageOptions o;
            if (curves) {
                o.curves = {flat(16), flat(8)};
                setSection16(sections, lay::kSAmpCurves + 2 * kvsyn::pelmar::SecondKey, 0);
                setSection16(sections, lay::kSAmpCurves + 2 * kvsyn::pelmar::SecondVelocity, 1);
                setSection(sections, lay::kSAmpDepths + 1, 0x07); // B: second-velocity depth
                setSection(sections, lay::kSAmpDepths + 3, 0x70); // D: second-key depth
            }
            o.sections = sections;
            Started s(o);
            s.part().setDirect(138, c.row138);
            s.part().setDirect(173, c.row173);
            const ElementDriverSet* e = s.start(noteRequest(69));
            velocityPart = e ? e->amp().velocityPart() : 9999;
            return e ? e->amp().baseLevel() : 9999;
        };
        int plainPart = 0, part = 0;
        const int plain = level(false, plainPart);
        EXPECT_EQ(level(true, part) - plain, c.levelChange) << c.row138 << "/" << c.row173;
        EXPECT_EQ(part - plainPart, c.velocityPart) << c.row138 << "/" << c.row173;
    }
}

TEST(ElementDriverSectionFieldsTest, DrumParametersMoveTheLevelCutoffAndResonance)
{
    struct Case {
        int type;
        int level, cutoffShift, bandShift, velocityScale, resonanceShift; // drum parameters 2, 11, 21, 23, 12
        int velocity;
        int levelChange, cutoff, resonance;
    };
    // Base cutoff 12000, resonance 40; the level against drum level 127 (no attenuation).
    const Case cases[] = {
        {0, 127, 64, 64, 64, 64, 100, 0, 12000, 40},
        {0, 64, 64, 64, 64, 64, 100, 32, 12000, 40}, // the attenuation table at 128
        {0, 32, 64, 64, 64, 64, 100, 64, 12000, 40}, // at 64
        {0, 127, 72, 64, 64, 64, 100, 0, 12600, 40}, // type 0: 8 x 75
        {2, 127, 72, 64, 64, 64, 100, 0, 12000, 40},
        {2, 127, 64, 72, 64, 64, 100, 0, 13200, 40}, // types 2 and 10: 8 x 150
        {10, 127, 64, 72, 64, 64, 100, 0, 13200, 32},
        {1, 127, 64, 72, 64, 64, 100, 0, 12000, 40},
        {0, 127, 64, 64, 96, 64, 127, 0, 12000 + 32 * 27 * 12000 / 1792, 40},
        {0, 127, 64, 64, 96, 64, 100, 0, 12000, 40},
        {0, 127, 64, 64, 64, 96, 100, 0, 12000, 40 + 32 * 124 / 128},
        {2, 127, 64, 64, 64, 96, 100, 0, 12000, 40},
    };
    int unattenuated = 0;
    for (const Case& c : cases) {
        auto sections = plainAllSections();
        setSection(sections, lay::kSFltType, c.type);
        setSection16(sections, lay::kSFltCutoff, 12000);
        setSection(sections, lay::kSFltResonance, 40);
        TinyImageOptions o;
        o.sections = sections;
        o.drumSections = true;
        auto drum = plainDrum(); // outlives the tone generator that reads it
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        drum[2] = static_cast<std::uint8_t>(c.level);
        drum[11] = static_cast<std::uint8_t>(c.cutoffShift);
        drum[21] = static_cast<std::uint8_t>(c.bandShift);
        drum[23] = static_cast<std::uint8_t>(c.velocityScale);
        drum[12] = static_cast<std::uint8_t>(c.resonanceShift);
        const ElementDriverSet* e = s.start(noteRequest(38, c.velocity), 30, true, 0, drum.data());
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->drum());
        if (&c == &cases[0])
            unattenuated = e->amp().level();
        if (c.velocity == 100) {
            EXPECT_EQ(e->amp().level() - unattenuated, c.levelChange) << c.level;
        }
        EXPECT_EQ(e->filter().cutoff(), c.cutoff) << c.type << " " << c.cutoffShift << "/" << c.bandShift << "/"
                                                  << c.velocityScale;
        EXPECT_EQ(e->filter().resonance(), c.resonance) << c.type << " " << c.resonanceShift;
    }
}

TEST(ElementDriverSectionFieldsTest, DrumRatesFollowTheirParametersOnUpdate)
{
    struct Case {
        int parameter, value, index;
        int attack, decay1, decay2;
    };
    // The kit's entry: attack 127 (skipped: 128), decays 127; the centred drum
    // parameters 13 to 15 join them at start and at every update.
    for (const Case c : {Case{13, 0, 15, 64, 127, 127}, Case{14, 0, 16, 128, 63, 127}, Case{15, 32, 16, 128, 127, 95},
                         Case{14, 127, 16, 128, 127, 127}}) {
        auto drum = plainDrum(); // outlives the tone generator that reads it
        Started s(TinyImageOptions{});
        ASSERT_TRUE(s.g.tg);
        ElementDriverSet* e = s.start(noteRequest(38), 30, true, 0, drum.data());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->aeg().attackRate(), 128);
        EXPECT_EQ(e->aeg().decay1Rate(), 127);
        drum[static_cast<std::size_t>(c.parameter)] = static_cast<std::uint8_t>(c.value);
        e->update(c.index);
        EXPECT_EQ(e->aeg().attackRate(), c.attack) << c.parameter << "=" << c.value;
        EXPECT_EQ(e->aeg().decay1Rate(), c.decay1) << c.parameter << "=" << c.value;
        EXPECT_EQ(e->aeg().decay2Rate(), c.decay2) << c.parameter << "=" << c.value;
        // A new note reads the same values at its start.
        e = s.start(noteRequest(38), 30, true, 0, drum.data());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->aeg().attackRate(), c.attack);
        EXPECT_EQ(e->aeg().decay1Rate(), c.decay1);
        EXPECT_EQ(e->aeg().decay2Rate(), c.decay2);
    }
}

TEST(ElementDriverSectionFieldsTest, DecayUpdateStepsFromTheStoredBase)
{
    struct Case {
        int rate4, row37;
        int sustainRate, decay2;
    };
    // Row 37 above 64: x - (p - 64) x 112 / 128; below: x + (64 - p) / 2; a
    // rate 4 of 0 stays 0. Every update starts again from the base.
    for (const Case c : {Case{50, 64, 50, 127}, Case{50, 96, 22, 99}, Case{50, 32, 66, 127}, Case{0, 0, 0, 127},
                         Case{50, 127, 0, 72}}) {
        auto sections = plainSections();
        setSection(sections, lay::kSAmpRates + 3, c.rate4);
        TinyImageOptions o;
        o.sections = sections;
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        ElementDriverSet* e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        auto& link = *s.g.control().link();
        s.part().setDirect(PART_C::Decay, c.row37);
        for (int i = 0; i < 2; ++i) {
            e->update(16);
            link.flush();
            (void)s.g.render(64);
            EXPECT_EQ(link.rendered(30)->aegSustainRate, c.sustainRate) << c.rate4 << "/" << c.row37 << " #" << i;
            EXPECT_EQ(e->aeg().decay2Rate(), c.decay2) << c.rate4 << "/" << c.row37 << " #" << i;
        }
    }
}

TEST(ElementDriverSectionFieldsTest, ReleaseBaseAddsTheKeyAndVelocityParts)
{
    struct Case {
        int kind, flags, mode, pedal;
        int rate;
    };
    // Pedal up 50, pedal down 20; K = 8 x 16 / 16 from the key-scaling curve,
    // W = 16 x 16 / 16 from the envelope velocity curve.
    for (const Case c : {Case{0, 0, 0, 0, 74}, Case{0, 0, 0, 127, 44}, Case{0, 0, 3, 64, 44}, Case{0, 0, 3, 63, 74},
                         Case{2, 0x08, 0, 0, 74}, Case{2, 0x02, 0, 0, 74}}) {
        auto sections = plainSections();
        setSection(sections, lay::kSAmpRates + 4, 50);
        setSection(sections, lay::kSAmpRates + 5, 20);
        setSection(sections, lay::kSEnvelopeMode, c.mode);
        setSection16(sections, lay::kSAmpCurves + 2 * kvsyn::pelmar::EgKeyScaling, 0);
        setSection16(sections, lay::kSAmpCurves + 2 * kvsyn::pelmar::EgVelocity, 1);
        setSection(sections, lay::kSAmpDepths, 0x0F);     // A: key-scaling depth
        setSection(sections, lay::kSAmpDepths + 2, 0x0F); // C: envelope velocity depth
        TinyImageOptions o;
        o.sections = sections;
        o.voiceKind = c.kind;
        o.entryFlags = c.flags;
        o.curves = {flat(8), flat(16)};
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        ElementDriverSet* e = s.start(noteRequest(69), 30, false, static_cast<std::uint16_t>(c.flags));
        ASSERT_NE(e, nullptr);
        s.part().setDirect(PART_C::Sustain, c.pedal);
        e->release();
        EXPECT_EQ(e->aeg().releaseRate(), c.rate) << c.kind << " " << c.flags << " " << c.mode << "/" << c.pedal;
    }
}

TEST(ElementDriverSectionFieldsTest, EnvelopeDepthsScaledByCurveAndDepthByte)
{
    struct Case {
        int curveByte, nibble, scale; // curveByte -1: no depth velocity curve
        int pitchLevel, filterLevel;
    };
    // A level depth of 1200 cents. D is 128 without a curve, else T(b) (+ 129
    // when negative) x (nibble + 1) / 16; at scale 64 x D x 2 / 256, else x c D / 8192.
    for (const Case c : {Case{-1, 0, 64, 1200, 1200}, Case{64, 15, 64, 600, 600}, Case{64, 7, 64, 300, 300},
                         Case{0, 15, 64, 0, 0}, Case{192, 15, 64, 609, 609}, Case{-1, 0, 32, 600, 600},
                         Case{-1, 0, 0, 0, 0}}) {
        auto sections = plainFilterSections();
        setSection(sections, lay::kSPegScale, c.scale);
        setSection16(sections, lay::kSPegDepths + 2, 1200);
        setSection(sections, lay::kSFegScale, c.scale);
        setSection16(sections, lay::kSFegDepths + 2, 1200);
        TinyImageOptions o;
        if (c.curveByte >= 0) {
            o.curves = {flat(c.curveByte)};
            setSection16(sections, lay::kSPegVelocityCurve, 0);
            setSection(sections, lay::kSPegDepthNibble, c.nibble);
            setSection16(sections, lay::kSFegCurves + 2, 0);
            setSection(sections, lay::kSFegDepthBytes, c.nibble);
        }
        o.sections = sections;
        setLowPass(o);
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        const ElementDriverSet* e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->record().peg.level1, c.pitchLevel) << c.curveByte << " " << c.nibble << " " << c.scale;
        EXPECT_EQ(e->record().feg.level1, c.filterLevel) << c.curveByte << " " << c.nibble << " " << c.scale;
    }
}

TEST(ElementDriverSectionFieldsTest, FilterEnvelopeDepthsByVelocityAndItsRunningFlag)
{
    struct Case {
        int initial, level1, level2, level3;
        bool running;
    };
    // The depth velocity curve is the identity at full depth: D = velocity - 1
    // (99 at velocity 100), and each depth becomes x x 99 x 2 / 256.
    auto scaled = [](int x) { return x * 99 * 2 / 256; };
    for (const Case c : {Case{0, 0, 0, 0, false}, Case{500, 0, 0, 0, true}, Case{0, 0, 0, 300, true},
                         Case{0, 0, -300, 0, true}, Case{0, 1000, -500, 256, true}}) {
        auto sections = plainFilterSections();
        setSection16(sections, lay::kSFegDepths, c.initial);
        setSection16(sections, lay::kSFegDepths + 2, c.level1);
        setSection16(sections, lay::kSFegDepths + 4, c.level2);
        setSection16(sections, lay::kSFegDepths + 6, c.level3);
        setSection16(sections, lay::kSFegCurves + 2, 0);
        setSection(sections, lay::kSFegDepthBytes, 0x0F);
        TinyImageOptions o;
        o.sections = sections;
        o.curves = {identity()};
        setLowPass(o);
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        const ElementDriverSet* e = s.start(noteRequest(69, 100));
        ASSERT_NE(e, nullptr);
        const auto& feg = e->record().feg;
        EXPECT_EQ(e->ceg().running(), c.running) << c.initial << " " << c.level1 << " " << c.level2 << " " << c.level3;
        EXPECT_EQ(feg.enabled, c.running ? 1 : 0);
        if (!c.running)
            continue;
        EXPECT_EQ(feg.level0, scaled(c.initial));
        EXPECT_EQ(feg.level1, scaled(c.level1));
        EXPECT_EQ(feg.level2, scaled(c.level2));
        EXPECT_EQ(feg.level3, scaled(c.level3));
    }
}

TEST(ElementDriverSectionFieldsTest, FilterEnvelopeRatesAndInitialTimeFromTheSection)
{
    struct Case {
        int attack, decay1, decay2, time;     // section fields (time: the 16-bit word)
        int keyByte, rateByte, attackByte, timeByte; // flat curves at full depth: T(byte) each
        int rate1, rate2, rate3, delay, release;
        int releaseUp = 30;
    };
    // KS from the key-scaling curve joins every rate; VS from the rate
    // velocity curve joins decay 1, decay 2 and the release (pedal up 30),
    // the attack velocity curve only the attack. The time velocity curve
    // takes T x 16 x 125 / 256 from the time, limited to 1000 first.
    const Case cases[] = {
        {60, 50, 40, 500, 0, 0, 0, 0, 60, 50, 40, 500, 30},
        {60, 50, 40, 500, 10, 5, 253, 64, 67, 65, 55, 0, 45},
        {120, 120, 10, 1500, 20, 5, 0, 224, 127, 127, 35, 1000, 55},
        {5, 5, 10, 100, 236, 251, 0, 32, 0, 0, 0, 0, 5},
        {60, 50, 40, 2047, 0, 0, 0, 0, 60, 50, 40, 1000, 30},
        {60, 50, 40, 0xF800 + 400, 0, 0, 0, 0, 60, 50, 40, 400, 30}, // bits above the 11-bit field ignored
        {5, 5, 10, 100, 236, 251, 0, 32, 0, 0, 0, 0, 0, 20},          // the release held at 0
        {60, 50, 40, 1001, 0, 0, 0, 32, 60, 50, 40, 750, 30},           // 1000 less 250
    };
    for (const Case& c : cases) {
        auto sections = plainFilterSections();
        setSection16(sections, lay::kSFegDepths + 2, 1200);
        setSection16(sections, lay::kSFegTime, c.time);
        setSection(sections, lay::kSFegRates, c.attack);
        setSection(sections, lay::kSFegRates + 1, c.decay1);
        setSection(sections, lay::kSFegRates + 2, c.decay2);
        setSection(sections, lay::kSFegRates + 3, c.releaseUp);
        setSection(sections, lay::kSFegRates + 4, 90);
        setSection16(sections, lay::kSFegCurves, 0);     // key scaling
        setSection16(sections, lay::kSFegCurves + 4, 3); // time velocity
        setSection16(sections, lay::kSFegCurves + 6, 2); // attack velocity
        setSection16(sections, lay::kSFegCurves + 8, 1); // rate velocity
        setSection(sections, lay::kSFegDepthBytes, 0xF0);
        setSection(sections, lay::kSFegDepthBytes + 1, 0xFF);
        setSection(sections, lay::kSFegDepthBytes + 2, 0xF0);
        TinyImageOptions o;
        o.sections = sections;
        o.curves = {flat(c.keyByte), flat(c.rateByte), flat(c.attackByte), flat(c.timeByte)};
        setLowPass(o);
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        ElementDriverSet* e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        const auto& feg = e->record().feg;
        ASSERT_TRUE(e->ceg().running());
        EXPECT_EQ(feg.rate1, c.rate1) << c.attack << " " << c.keyByte << " " << c.attackByte;
        EXPECT_EQ(feg.rate2, c.rate2) << c.decay1 << " " << c.keyByte << " " << c.rateByte;
        EXPECT_EQ(feg.rate3, c.rate3) << c.decay2 << " " << c.keyByte << " " << c.rateByte;
        EXPECT_EQ(feg.delay, c.delay) << c.time << " " << c.timeByte;
        e->release();
        EXPECT_EQ(e->ceg().releaseRate(), c.release) << c.keyByte << " " << c.rateByte;
    }
}

TEST(ElementDriverSectionFieldsTest, VelocityCurvesAreReadAtVelocityMinusOne)
{
    namespace pel = kvsyn::pelmar;
    // Every velocity curve is the identity at full depth, so each term is
    // T(velocity - 1): rates of 10 gain it (the record's attack stops at 126),
    // the level falls by 16 T / 8, the pitch envelope's depth scale is T.
    struct Case {
        int velocity;
        int attack, decay1, decay2, levelChange, filterDecay1, pitchLevel;
    };
    for (const Case c : {Case{1, 10, 10, 10, 0, 10, 0}, Case{50, 59, 59, 59, -98, 59, 1200 * 49 * 2 / 256},
                         Case{100, 109, 109, 109, -198, 109, 1200 * 99 * 2 / 256},
                         Case{118, 126, 127, 127, -234, 127, 1200 * 117 * 2 / 256}}) {
        auto level = [&c](Started& s, ElementDriverSet*& element) {
            s.part().setDirect(138, 0); // no second curves
            element = s.start(noteRequest(69, c.velocity));
            return element ? element->amp().baseLevel() : 9999;
        };
        auto sections = plainFilterSections();
        for (int r = 0; r < 3; ++r)
            setSection(sections, lay::kSAmpRates + r, 10);
        for (const int curve : {pel::LevelByVelocity, pel::AttackByVelocity, pel::Decay1ByVelocity, pel::EgVelocity})
            setSection16(sections, lay::kSAmpCurves + 2 * curve, 0);
        setSection(sections, lay::kSAmpDepths + 1, 0xFF); // B: level and attack by velocity
        setSection(sections, lay::kSAmpDepths + 2, 0xFF); // C: decay 1 and envelope velocity
        setSection16(sections, lay::kSPegDepths + 2, 1200);
        setSection16(sections, lay::kSPegVelocityCurve, 0);
        setSection(sections, lay::kSPegDepthNibble, 15);
        setSection16(sections, lay::kSFegDepths + 2, 1200);
        setSection(sections, lay::kSFegRates + 1, 10);
        setSection16(sections, lay::kSFegCurves + 8, 0); // rate velocity
        setSection(sections, lay::kSFegDepthBytes + 2, 0xF0);
        TinyImageOptions o;
        o.sections = sections;
        o.curves = {identity()};
        setLowPass(o);
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        ElementDriverSet* e = nullptr;
        const int withCurves = level(s, e);
        ASSERT_NE(e, nullptr);
        const auto& r = e->record();
        EXPECT_EQ(r.aegAttackRate, c.attack) << c.velocity;
        EXPECT_EQ(r.aegDecay1Rate, c.decay1) << c.velocity;
        EXPECT_EQ(r.aegDecay2Rate, c.decay2) << c.velocity;
        EXPECT_EQ(e->amp().velocityPart(), c.levelChange) << c.velocity;
        EXPECT_EQ(r.feg.rate2, c.filterDecay1) << c.velocity;
        EXPECT_EQ(r.peg.level1, c.pitchLevel) << c.velocity;

        TinyImageOptions po;
        po.sections = plainFilterSections();
        Started ps(po);
        ASSERT_TRUE(ps.g.tg);
        ElementDriverSet* pe = nullptr;
        EXPECT_EQ(withCurves - level(ps, pe), c.levelChange) << c.velocity;
    }
}

TEST(ElementDriverSectionFieldsTest, ASilentFilterEnvelopeTakesNoUpdate)
{
    TinyImageOptions o;
    o.sections = plainAllSections();
    Started s(o);
    ASSERT_TRUE(s.g.tg);
    ElementDriverSet* e = s.start(noteRequest(69));
    ASSERT_NE(e, nullptr);
    ASSERT_FALSE(e->ceg().running());
    auto& link = *s.g.control().link();
    s.part().setDirect(PART_C::Attack, 0);
    s.part().setDirect(PART_C::Decay, 0);
    e->update(15);
    e->update(16);
    link.flush();
    (void)s.g.render(64);
    EXPECT_EQ(link.rendered(30)->feg.rate1, 0);
    EXPECT_EQ(link.rendered(30)->feg.rate3, 0);
    EXPECT_EQ(link.rendered(30)->feg.enabled, 0);
}

TEST(ElementDriverSectionFieldsTest, LfoFilterDepthAndTheGsControllerDepthsAtRest)
{
    struct Case {
        int kind, filterDepth, ampDepth;
        int outFilter, outAmp;
    };
    for (const Case c : {Case{0, 0, 0, 0, 0}, Case{0, 1200, 100, 1200, 100}, Case{0, 6000, 200, 4800, 128},
                         Case{6, 0, 0, 0, 0}, Case{6, 1200, 100, 1200, 100}}) {
        auto sections = plainAllSections();
        setSection16(sections, lay::kSLfoFilterDepth, c.filterDepth);
        setSection(sections, lay::kSLfoAmpDepth, c.ampDepth);
        TinyImageOptions o;
        o.sections = sections;
        o.voiceKind = c.kind;
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        const ElementDriverSet* e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        const auto& lfo = e->record().lfo[0];
        EXPECT_EQ(lfo.filterDepth, c.outFilter) << c.kind << " " << c.filterDepth;
        EXPECT_EQ(lfo.ampDepth, c.outAmp) << c.kind << " " << c.ampDepth;
        // No controller moves the LFO: the controller depths are 0.
        EXPECT_EQ(lfo.pitchOffset, 0) << c.kind;
        EXPECT_EQ(lfo.ampOffset, 0) << c.kind;
        EXPECT_EQ(lfo.filterOffset, 0) << c.kind;
    }
}

TEST(ElementDriverSectionFieldsTest, AnEntryWithoutSectionsSkipsAnAttackOf127)
{
    Started s(TinyImageOptions{});
    ASSERT_TRUE(s.g.tg);
    const ElementDriverSet* e = s.start(noteRequest(69));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->aeg().attackRate(), 128);
    EXPECT_EQ(e->record().aegInitialLevel, e->record().aegAttackLevel);
}

TEST(ElementDriverSectionFieldsTest, ModulationEnvelopesOfAnEntryWithoutSections)
{
    struct Case {
        int flags, depth, sustain, attack, decay, release;
    };
    // Flag bit 0: the filter envelope, bit 1: the pitch envelope. Each rises
    // to the depth, falls to sustain per cent of it and holds there; its
    // second decay is at once.
    for (const Case c : {Case{1, 1200, 50, 20, 30, 40}, Case{2, -600, 0, 50, 60, 70}, Case{3, 300, 100, 10, 0, 5}}) {
        std::vector<std::uint8_t> mod(12, 0);
        mod[0] = static_cast<std::uint8_t>(c.flags);
        for (const int at : {lay::kWModFilterDepth, lay::kWModPitchDepth}) {
            mod[static_cast<std::size_t>(at - lay::kWModFlags)] = static_cast<std::uint8_t>(c.depth & 0xFF);
            mod[static_cast<std::size_t>(at - lay::kWModFlags + 1)] = static_cast<std::uint8_t>((c.depth >> 8) & 0xFF);
        }
        mod[static_cast<std::size_t>(lay::kWModSustain - lay::kWModFlags)] = static_cast<std::uint8_t>(c.sustain);
        for (const int at : {lay::kWModFilterRates, lay::kWModPitchRates}) {
            const int rates[3] = {c.attack, c.decay, c.release};
            for (int i = 0; i < 3; ++i)
                mod[static_cast<std::size_t>(at - lay::kWModFlags + i)] = static_cast<std::uint8_t>(rates[i]);
        }
        TinyImageOptions o;
        o.sections = std::vector<std::uint8_t>(16, 0); // an entry of 64 bytes: envelopes, no sections
        o.modEnvelopes = mod;
        setLowPass(o);
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        ElementDriverSet* e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        const int held = c.depth * c.sustain / 100;
        for (const bool filter : {true, false}) {
            const auto& eg = filter ? e->record().feg : e->record().peg;
            const bool on = (c.flags & (filter ? 1 : 2)) != 0;
            EXPECT_EQ(eg.enabled, on ? 1 : 0) << c.flags << (filter ? " filter" : " pitch");
            if (!on)
                continue;
            EXPECT_EQ(eg.level1, c.depth) << c.flags;
            EXPECT_EQ(eg.level2, held) << c.flags;
            EXPECT_EQ(eg.level3, held) << c.flags;
            EXPECT_EQ(eg.rate1, c.attack) << c.flags;
            EXPECT_EQ(eg.rate2, c.decay) << c.flags;
            EXPECT_EQ(eg.rate3, 127) << c.flags;
        }
        e->release();
        if (c.flags & 1) {
            EXPECT_EQ(e->ceg().releaseRate(), c.release) << c.flags;
        }
        if (c.flags & 2) {
            EXPECT_EQ(e->peg().releaseRate(), c.release) << c.flags;
        }
    }
}

} // namespace
} // namespace tess::synthtest
