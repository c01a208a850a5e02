// The element drivers at their edges: variant rebuilds between voices, the
// empty update indexes, the attack and release steps at their limits, the
// switched-off band filter, the resonance step, the LFO's speed, delay and
// wave limits, the dry send at its ends, the EQ gain request of 127 and the
// amplitude envelope's take-over from a released envelope.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "ElementStartSupport.h"
#include "synth/control/RenderLink.h"
#include "synth/drivers/DriverTables.h"
#include "synth/drivers/EqCoefficients.h"

namespace tess::synthtest {
namespace {

using kvsyn::pelmar::DriverVariant;

TEST(ElementDriverEdgeCaseTest, AStartRebuildsTheVariantsForItsVoice)
{
    TinyImageOptions o;
    o.voiceKind = 2;
    Started s(o);
    ASSERT_TRUE(s.g.tg);
    ElementDriverSet* e = s.start(noteRequest(60));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->drivers().amplitude, DriverVariant::Ntrl);
    EXPECT_EQ(e->drivers().amplitudeEnvelope, DriverVariant::Ntrl);
    EXPECT_EQ(e->drivers().mixer, DriverVariant::Ntrl);
    // The same element on the drum kit (kind 0): no kind-2 driver is left.
    e = s.start(noteRequest(38), 30, true);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->drivers().amplitude, DriverVariant::Plain);
    EXPECT_EQ(e->drivers().amplitudeEnvelope, DriverVariant::Plain);
    EXPECT_EQ(e->drivers().mixer, DriverVariant::Plain);
}

TEST(ElementDriverEdgeCaseTest, EmptyUpdateIndexesChangeNoRendererValue)
{
    auto sections = plainAllSections();
    setSection(sections, lay::kSLfoSpeed, 40);
    TinyImageOptions o;
    o.sections = sections;
    Started s(o);
    ASSERT_TRUE(s.g.tg);
    ElementDriverSet* e = s.start(noteRequest(69));
    ASSERT_NE(e, nullptr);
    auto& link = *s.g.control().link();
    link.flush();
    (void)s.g.render(128);
    // Every part parameter an update could read is moved first.
    for (const int row : {31, 32, 33, 35, 36, 37, 38, 107, 114, 116})
        s.part().setDirect(row, 100);
    for (const int index : {14, 21, 24, 13}) {
        _VTG_CHNL before;
        std::memcpy(&before, link.rendered(30), sizeof before);
        e->update(index);
        link.flush();
        (void)s.g.render(64);
        const bool same = std::memcmp(&before, link.rendered(30), sizeof before) == 0;
        EXPECT_EQ(same, !kvsyn::pelmar::updateIndexActs(index)) << index;
    }
}

TEST(ElementDriverEdgeCaseTest, AttackStepAtItsLimitsAndASkippedAttack)
{
    struct Case {
        int attack, part36;
        int rate;
        bool startsAtLevel1;
    };
    // Above 64 the limit is the attack limit table at p - 64 (23 at 32).
    for (const Case c : {Case{50, 64, 50, false}, Case{50, 63, 51, false}, Case{50, 127, 3, false},
                         Case{127, 63, 128, true}, Case{127, 64, 127, false}, Case{50, 96, 23, false},
                         Case{10, 96, 10, false}}) {
        auto sections = plainSections();
        setSection(sections, lay::kSAmpRates, c.attack);
        setSection(sections, lay::kSAmpLevels, 10);     // initial level
        setSection(sections, lay::kSAmpLevels + 1, 200); // level 1
        TinyImageOptions o;
        o.sections = sections;
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        s.part().setDirect(PART_C::Attack, c.part36);
        const ElementDriverSet* e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->aeg().attackRate(), c.rate) << c.attack << "/" << c.part36;
        EXPECT_EQ(e->record().aegAttackRate, std::min(c.rate, 126));
        EXPECT_EQ(e->record().aegInitialLevel, c.startsAtLevel1 ? 200 : 10) << c.attack << "/" << c.part36;
    }
}

TEST(ElementDriverEdgeCaseTest, ReleaseStepOfTheReleaseRow)
{
    // Row 38 below 64 speeds a release of 110 or less up by 64 - p, to at
    // most 110, and leaves a faster one; above 64 it limits the release to
    // the release limit table at p - 64 (51 at 32).
    struct Case {
        int release, row38;
        int rate;
    };
    for (const Case c : {Case{50, 64, 50}, Case{50, 32, 82}, Case{100, 32, 110}, Case{110, 63, 110},
                         Case{109, 63, 110}, Case{111, 0, 111}, Case{127, 32, 127}, Case{100, 96, 51},
                         Case{40, 96, 40}}) {
        auto sections = plainSections();
        setSection(sections, lay::kSAmpRates + 4, c.release);
        TinyImageOptions o;
        o.sections = sections;
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        s.part().setDirect(PART_C::Release, c.row38);
        ElementDriverSet* e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        e->release();
        EXPECT_EQ(e->aeg().releaseRate(), c.rate) << c.release << "/" << c.row38;
    }
}

TEST(ElementDriverEdgeCaseTest, ReleaseInterpolatesBetweenThePedalRates)
{
    struct Case {
        int mode, pedal;
        int rate;
        int up = 100, down = 20;
    };
    // Pedal up 100, pedal down 20 unless given; mode 3 switches at 64. Each
    // pedal rate is held to 1 to 127 before it is chosen or interpolated.
    for (const Case c : {Case{0, 0, 100}, Case{0, 127, 20}, Case{0, 64, 100 - 80 * 64 / 127}, Case{3, 63, 100},
                         Case{3, 64, 20}, Case{3, 0, 1, 0, 20}, Case{3, 127, 1, 100, 0}, Case{0, 0, 1, 0, 20},
                         Case{0, 127, 1, 100, 0}, Case{0, 64, 1 + 19 * 64 / 127, 0, 20}}) {
        auto sections = plainSections();
        setSection(sections, lay::kSAmpRates + 4, c.up);
        setSection(sections, lay::kSAmpRates + 5, c.down);
        setSection(sections, lay::kSEnvelopeMode, c.mode);
        TinyImageOptions o;
        o.sections = sections;
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        ElementDriverSet* e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        s.part().setDirect(PART_C::Sustain, c.pedal);
        e->release();
        EXPECT_EQ(e->aeg().releaseRate(), c.rate) << c.mode << "/" << c.pedal;
        // Once released, the release update limits the rate by row 38 (26 at 127).
        s.part().setDirect(PART_C::Release, 127);
        e->update(17);
        EXPECT_EQ(e->aeg().releaseRate(), std::min(c.rate, 26)) << c.mode << "/" << c.pedal;
    }
}

TEST(ElementDriverEdgeCaseTest, KindTwoToneFlagsChooseTheHoldAndThePedalUpRelease)
{
    struct Case {
        int flags;
        int aegMode, rate; // rate -1: not looked at
    };
    // Pedal up 100, pedal down 20; the flags are the entry's byte 6, so the
    // entry is chosen by its selection bits.
    for (const Case c : {Case{0x02, 2, 100}, Case{0x08, 0, 100}, Case{0x0A, 2, 100}}) {
        auto sections = plainSections();
        setSection(sections, lay::kSAmpRates + 4, 100);
        setSection(sections, lay::kSAmpRates + 5, 20);
        TinyImageOptions o;
        o.sections = sections;
        o.voiceKind = 2;
        o.entryFlags = c.flags;
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        ElementDriverSet* e = s.start(noteRequest(69), 30, false, static_cast<std::uint16_t>(c.flags));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->record().aegMode, c.aegMode) << c.flags;
        e->release();
        EXPECT_EQ(e->aeg().releaseRate(), c.rate) << c.flags;
    }
}

TEST(ElementDriverEdgeCaseTest, FilterTypeTenSwitchesOffAtItsFloorAndTheResonanceStep)
{
    struct Case {
        int type, cutoff, resonance, part35;
        int outCutoff, outResonance;
    };
    for (const Case c : {Case{10, 9600, 40, 64, -1, 32}, Case{10, 9601, 40, 64, 9601, 32},
                         Case{10, 19200, 40, 64, 19200, 32}, Case{0, 12000, 20, 96, 12000, 78},
                         Case{0, 12000, 100, 96, 12000, 100}, Case{0, 12000, 100, 32, 12000, 38}}) {
        auto sections = plainAllSections();
        setSection(sections, lay::kSFltType, c.type);
        setSection16(sections, lay::kSFltCutoff, c.cutoff);
        setSection(sections, lay::kSFltResonance, c.resonance);
        TinyImageOptions o;
        o.sections = sections;
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        s.part().setDirect(PART_C::Resonance, c.part35);
        const ElementDriverSet* e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->filter().cutoff(), c.outCutoff) << c.type << "/" << c.cutoff;
        EXPECT_EQ(e->filter().resonance(), c.outResonance) << c.resonance << "/" << c.part35;
        EXPECT_EQ(e->record().filter[0].type, c.type == 10 ? 2 : 0);
    }
}

TEST(ElementDriverEdgeCaseTest, FilterEnvelopeReleaseStepOnlyWithThePedalUp)
{
    struct Case {
        int pedal, part38;
        int rate;
    };
    // Release rates 50 (pedal up and down); row 38 at 127 limits to L[127] = 9.
    for (const Case c : {Case{0, 64, 50}, Case{0, 127, kvsyn::pelmar::fegRateLimit(127)}, Case{127, 127, 50},
                         Case{0, 0, kvsyn::pelmar::fegRateLimit(0)}}) {
        auto sections = plainFilterSections();
        setSection16(sections, lay::kSFegDepths + 2, 1200); // a running envelope
        setSection(sections, lay::kSFegRates + 3, 50);
        setSection(sections, lay::kSFegRates + 4, 50);
        TinyImageOptions o;
        o.sections = sections;
        setLowPass(o);
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        s.part().setDirect(PART_C::Release, c.part38);
        ElementDriverSet* e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->ceg().running());
        s.part().setDirect(PART_C::Sustain, c.pedal);
        e->release();
        EXPECT_EQ(e->ceg().releaseRate(), c.rate) << c.pedal << "/" << c.part38;
    }
}

TEST(ElementDriverEdgeCaseTest, LfoSpeedDelayAndWaveAtTheirLimits)
{
    struct Case {
        int speed, delay, part33, wave;
        int rate, outDelay, waveform;
    };
    for (const Case c : {Case{0, 100, 64, 1, 6, 100, 1}, Case{1, 100, 64, 1, 6, 100, 1},
                         Case{100, 100, 64, 1, 1016, 100, 1}, Case{64, 300, 0, 1, 200, 1, 1},
                         Case{64, 0, 127, 1, 200, 447, 1}, Case{64, 0, 64, 9, 200, 0, 0},
                         Case{64, 0, 64, 8, 200, 0, 8}}) {
        auto sections = plainAllSections();
        setSection(sections, lay::kSLfoSpeed, c.speed);
        setSection16(sections, lay::kSLfoDelay, c.delay);
        setSection(sections, lay::kSLfoWave, c.wave);
        TinyImageOptions o;
        o.sections = sections;
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        s.part().setDirect(33, c.part33);
        const ElementDriverSet* e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->lfo().rate(), c.rate) << c.speed;
        EXPECT_EQ(e->lfo().delay(), c.outDelay) << c.delay << "/" << c.part33;
        EXPECT_EQ(e->record().lfo[0].waveform, c.waveform) << c.wave;
    }
}

TEST(ElementDriverEdgeCaseTest, DrySendAtItsEndsAndTheEqGainRequestOf127)
{
    struct Case {
        int part27;
        int dry;
    };
    // Mode 0 (variation as a system effect); mode 1 keeps the dry level full.
    for (const Case c : {Case{0, 255}, Case{127, 8}, Case{100, kvsyn::pelmar::sendOf(100) + 8}}) {
        for (const int system : {1, 0}) {
            Started s(TinyImageOptions{});
            ASSERT_TRUE(s.g.tg);
            s.g.send({0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x5A, system, 0xF7});
            s.part().setDirect(PART_C::DryLevel, c.part27);
            const ElementDriverSet* e = s.start(noteRequest(69));
            ASSERT_NE(e, nullptr);
            ASSERT_EQ(e->mixerMode(), system == 1 ? 0 : 1);
            EXPECT_EQ(e->record().send0, system == 1 ? c.dry : 8) << c.part27;
        }
    }
    Started s(TinyImageOptions{});
    s.part().setDirect(114, 127);
    const ElementDriverSet* e = s.start(noteRequest(69));
    ASSERT_NE(e, nullptr);
    const auto want = kvsyn::pelmar::lookupEqCoefficients(1, s.g.control().link()->sampleRateIndex(),
                                                          s.part().get(116), 128);
    const auto& band = e->record().eqBand[0];
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<std::int16_t>(band.bytes[2 * i] | band.bytes[2 * i + 1] << 8), want.c[i]) << i;
}

// The amplitude envelope values a start leaves in the record.
std::array<int, 10> aegValues(const kvsyn::pelmar::_VTG_CHNL& r)
{
    return {r.aegMode, r.aegSustainFlag, r.aegAttackRate, r.aegDecay1Rate, r.aegDecay2Rate, r.aegSustainRate,
            r.aegInitialLevel, r.aegAttackLevel, r.aegLevel1, r.aegLevel2};
}

TEST(ElementDriverEdgeCaseTest, AmplitudeTakeOverFromAReleasedEnvelopeIsAPlainStart)
{
    struct Case {
        const char* name;
        int frames;    // rendered before the take-over
        bool released; // the other note's key is off
        std::uint8_t stageFlags;
        bool plain;
    };
    // Stage 1 (attack), stage 5 (sustain) and stage 6 (after key-off).
    for (const Case c : {Case{"attack", 64, false, 0x80, false}, Case{"sustain", 88200, false, 0xE0, false},
                         Case{"released", 88200, true, 0x00, true}}) {
        auto sections = plainSections();
        setSection(sections, lay::kSAmpRates, 40); // an attack of about 0.6 s
        setSection(sections, lay::kSAmpRates + 4, 20);
        setSection(sections, lay::kSAmpLevels, 10);
        setSection(sections, lay::kSAmpLevels + 1, 200);
        setSection(sections, lay::kSAmpLevels + 2, 150);
        setSection(sections, lay::kSAmpLevels + 3, 100);
        TinyImageOptions o;
        o.sections = sections;
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        auto& control = s.g.control();
        // What a plain start of the legato note writes, on element 31.
        NoteRequest legato = noteRequest(72);
        ASSERT_NE(s.start(legato, 31), nullptr);
        const ElementChoice choice = s.choice;
        ElementDriverSet& next = control.element(31);
        const auto plainValues = aegValues(next.record());
        next.stop();
        control.link()->flush();
        (void)s.g.render(64);

        ElementDriverSet* other = s.start(noteRequest(69));
        ASSERT_NE(other, nullptr);
        (void)s.g.render(c.frames);
        if (c.released) {
            other->release();
            control.link()->flush();
            (void)s.g.render(64);
        }
        ASSERT_EQ(other->aeg().stage(), c.released ? 6 : (c.frames > 64 ? 5 : 1)) << c.name;
        legato.glideType = 5; // mono legato with portamento: the envelopes continue
        ASSERT_TRUE(next.start(&control.key(31), &s.part(), legato, choice, other));
        EXPECT_TRUE(next.tookOver()) << c.name;
        EXPECT_EQ(next.aeg().stageFlags(), c.stageFlags) << c.name;
        EXPECT_EQ(aegValues(next.record()) == plainValues, c.plain) << c.name;
        if (!c.plain) {
            EXPECT_EQ(next.record().aegInitialLevel, 255) << c.name;
        }
    }
}

TEST(ElementDriverEdgeCaseTest, EnvelopeStagesReadZeroWhileTheStartIsDelayed)
{
    // Each envelope's stage is 0 while the record's key phase is 0 (the
    // start delay), else the renderer's phase of that envelope plus 1.
    for (const int delay : {0, 100}) {
        auto sections = plainFilterSections();
        setSection(sections, lay::kSAmpRates, 40); // a slow attack
        setSection16(sections, lay::kSPegDepths + 2, 600);
        setSection16(sections, lay::kSFegDepths + 2, 1200);
        TinyImageOptions o;
        o.sections = sections;
        o.startDelay = delay;
        setLowPass(o);
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        const ElementDriverSet* e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        (void)s.g.render(256);
        const auto live = e->liveStatus();
        ASSERT_EQ(live.keyPhase == 0, delay > 0) << delay;
        EXPECT_EQ(e->aeg().stage(), delay > 0 ? 0 : 1) << delay;
        EXPECT_EQ(e->peg().stage(), delay > 0 ? 0 : live.pitchEnvelopePhase + 1) << delay;
        EXPECT_EQ(e->ceg().stage(), delay > 0 ? 0 : live.filterEnvelopePhase + 1) << delay;
    }
}

TEST(ElementDriverEdgeCaseTest, PitchEnvelopeRatesFollowTheKeyOnlyWithAFactor)
{
    // KS = (key - centre 60) x factor x 128 / 2032 joins each rate; a
    // factor of 0 gives none. The 6-bit factor 0x3F is -1. The release rate
    // (0 in the section) takes KS at the release, limited to 0.
    struct Case {
        int note, factor, decay1, enabled, release;
    };
    for (const Case c : {Case{100, 0, 50, 1, 0}, Case{100, 1, 52, 1, 2}, Case{100, 0x3F, 48, 1, 0},
                         Case{60, 1, 50, 1, 0}, Case{100, 1, 0, 0, 2}}) {
        auto sections = plainSections();
        if (c.enabled)
            setSection16(sections, lay::kSPegDepths + 2, 1); // level 1 of one cent: the envelope runs
        setSection(sections, lay::kSPegRates + 1, 50);
        setSection(sections, lay::kSPegKeyFactor, c.factor);
        TinyImageOptions o;
        o.sections = sections;
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        ElementDriverSet* e = s.start(noteRequest(c.note));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->record().peg.enabled, c.enabled) << c.note << "/" << c.factor;
        if (c.enabled) {
            EXPECT_EQ(e->record().peg.rate2, c.decay1) << c.note << "/" << c.factor;
        }
        e->release();
        EXPECT_EQ(e->peg().releaseRate(), c.release) << c.note << "/" << c.factor;
    }
}

TEST(ElementDriverEdgeCaseTest, AmplitudeEnvelopeRisesWithEqualLevels)
{
    struct Case {
        int level1, level2, level3;
        bool rising;
    };
    for (const Case c : {Case{100, 100, 100, true}, Case{100, 200, 200, true}, Case{100, 200, 250, true},
                         Case{200, 100, 100, false}, Case{100, 100, 50, false}}) {
        auto sections = plainSections();
        setSection(sections, lay::kSAmpLevels, 10);
        setSection(sections, lay::kSAmpLevels + 1, c.level1);
        setSection(sections, lay::kSAmpLevels + 2, c.level2);
        setSection(sections, lay::kSAmpLevels + 3, c.level3);
        TinyImageOptions o;
        o.sections = sections;
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        const ElementDriverSet* e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->aeg().rising(), c.rising) << c.level1 << " " << c.level2 << " " << c.level3;
    }
}

TEST(ElementDriverEdgeCaseTest, PitchEnvelopeRatesByVelocityAndPartSteps)
{
    // VS = g x (velocity - 129) / 16 for a negative factor, g x velocity / 16
    // for a positive one, on every rate; part row 109 below 64 speeds the
    // attack up by 64 - p, above 64 limits it (index 63 of the limit table: 0).
    struct Case {
        int velocityFactor, row109;
        int attack, decay1, release;
    };
    for (const Case c : {Case{0, 64, 50, 50, 50}, Case{8, 64, 100, 100, 100}, Case{0x38, 64, 64, 64, 64},
                         Case{0x30, 64, 79, 79, 79}, Case{0, 54, 60, 50, 50}, Case{0, 127, 0, 50, 50}}) {
        auto sections = plainSections();
        setSection16(sections, lay::kSPegDepths + 2, 1);
        for (int r = 0; r < 4; ++r)
            setSection(sections, lay::kSPegRates + r, 50);
        setSection(sections, lay::kSPegVelocityFactor, c.velocityFactor);
        TinyImageOptions o;
        o.sections = sections;
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        s.part().setDirect(109, c.row109);
        ElementDriverSet* e = s.start(noteRequest(60, 100));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->record().peg.rate1, c.attack) << c.velocityFactor << "/" << c.row109;
        EXPECT_EQ(e->record().peg.rate2, c.decay1) << c.velocityFactor << "/" << c.row109;
        EXPECT_EQ(e->record().peg.releaseRate, c.release) << c.velocityFactor << "/" << c.row109;
        // The release computes the rate again with VS: row 111 at 64 leaves it.
        e->release();
        EXPECT_EQ(e->peg().releaseRate(), c.release) << c.velocityFactor << "/" << c.row109;
    }
}

TEST(ElementDriverEdgeCaseTest, PitchEnvelopeDecayTwoTakesHalfTheDecayRow)
{
    // Decay 2 less half the centred row 37, the halving toward zero, held
    // to 0 to 127; 64 leaves it.
    struct Case {
        int decay2, row37;
        int rate;
    };
    for (const Case c : {Case{50, 64, 50}, Case{50, 0, 82}, Case{50, 127, 18}, Case{50, 65, 50}, Case{50, 63, 50},
                         Case{50, 66, 49}, Case{50, 61, 51}, Case{10, 127, 0}, Case{120, 0, 127}}) {
        auto sections = plainSections();
        setSection16(sections, lay::kSPegDepths + 2, 1);
        setSection(sections, lay::kSPegRates + 2, c.decay2);
        TinyImageOptions o;
        o.sections = sections;
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        s.part().setDirect(PART_C::Decay, c.row37);
        const ElementDriverSet* e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->record().peg.rate3, c.rate) << c.decay2 << "/" << c.row37;
    }
}

TEST(ElementDriverEdgeCaseTest, DecayOneLimitByTheAttackRow)
{
    // Row 36 above 64 limits decay 1 of a melodic voice to (128 - p) / 2 + 4,
    // (127 - p) / 2 + 4 on a GS voice; 64 leaves it.
    struct Case {
        int voiceKind, part36, decay1;
    };
    for (const Case c : {Case{0, 64, 127}, Case{0, 100, 18}, Case{0, 127, 4}, Case{6, 100, 17}, Case{6, 64, 127}}) {
        auto sections = plainSections();
        setSection(sections, lay::kSAmpRates + 1, 127);
        TinyImageOptions o;
        o.sections = sections;
        o.voiceKind = c.voiceKind;
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        s.part().setDirect(PART_C::Attack, c.part36);
        const ElementDriverSet* e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->record().aegDecay1Rate, c.decay1) << c.voiceKind << "/" << c.part36;
    }
}

} // namespace
} // namespace tess::synthtest
