// What the element drivers take from the voice data and the part: the pan
// from the entry, wave, element and key curve; the held-time level; the
// kind-2 priority weight; the part detune in both pitch variants; the
// constant-time portamento; the GS LFO steps; the two halves of an element
// pair; the legato note change and the volume offset. Elements are started
// directly on a tone generator built from a tiny image.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ElementStartSupport.h"
#include "synth/control/PART_C.h"
#include "synth/drivers/DriverTables.h"
#include "synth/drivers/ElementDriverSet.h"

namespace tess::synthtest {
namespace {

using kvsyn::pelmar::ElementChoice;
using kvsyn::pelmar::ElementDriverSet;
using kvsyn::pelmar::NoteRequest;
using kvsyn::pelmar::PART_C;

std::vector<std::uint8_t> flatCurve(int byte) { return std::vector<std::uint8_t>(128, static_cast<std::uint8_t>(byte)); }
std::vector<std::uint8_t> identityCurve()
{
    std::vector<std::uint8_t> c(128);
    for (int i = 0; i < 128; ++i)
        c[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    return c;
}

TEST(ElementDriverDataTest, FixedPanSumsEntryWaveElementAndKeyCurve)
{
    struct Case {
        int entry, wave, element, curveByte, depth;
        int pan;
    };
    // Curve byte 32 at depth 15 adds 32, at depth 7 adds 16; 127 counts as 128.
    for (const Case c : {Case{64, 0, 0, -1, 0, 64}, Case{64, 10, 0, -1, 0, 74}, Case{64, 0, -20, -1, 0, 44},
                         Case{40, -8, 5, -1, 0, 37}, Case{64, 0, 0, 32, 15, 96}, Case{64, 0, 0, 32, 7, 80},
                         Case{64, 0, 0, 224, 15, 32}, Case{64, 0, 0, 127, 15, 127}, Case{127, 50, 63, -1, 0, 127},
                         Case{0, -100, -64, -1, 0, 1}}) {
        TinyImageOptions o;
        o.sections = plainSections();
        o.entryPan = c.entry;
        o.wavePan = c.wave;
        o.elementPan = c.element;
        if (c.curveByte >= 0) {
            o.curves.push_back(flatCurve(c.curveByte));
            o.panKeyCurve = 1;
            o.panKeyDepth = c.depth;
        }
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        const ElementDriverSet* e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->pan(), c.pan) << c.entry << " " << c.wave << " " << c.element << " " << c.curveByte;
        // Part pan 64: the gains are the pan law on both sides plus the centre's.
        EXPECT_EQ(e->panLeft(), std::min(255, kvsyn::pelmar::panLaw(c.pan) + kvsyn::pelmar::panLaw(64) + 8));
        EXPECT_EQ(e->panRight(), std::min(255, kvsyn::pelmar::panLaw(128 - c.pan) + kvsyn::pelmar::panLaw(64) + 8));
    }
}

TEST(ElementDriverDataTest, RandomPanKeepsItsDrawOnUpdatesAndIgnoresAFlagChange)
{
    Started s(TinyImageOptions{});
    ASSERT_TRUE(s.g.tg);
    s.part().setDirect(PART_C::Pan, 0);
    s.g.control().panSeed() = 0;
    ElementDriverSet* e = s.start(noteRequest(69));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->pan(), 17);
    const int left = e->panLeft();
    e->update(1);
    EXPECT_EQ(e->pan(), 17) << "an update draws no new pan";
    EXPECT_EQ(e->panLeft(), left);
    s.part().setDirect(PART_C::Pan, 64);
    e->update(1);
    EXPECT_EQ(e->pan(), 17) << "random to fixed waits for the next note";
}

TEST(ElementDriverDataTest, HeldTimeCurveLowersTheAttenuationByTheStartValue)
{
    struct Case {
        std::uint32_t startValue;
        int change; // base level against the same note without the curve
    };
    // Curve byte i at index i, depth E high nibble 7: the level moves by -T(byte).
    for (const Case c : {Case{0, 0}, Case{100, -kvsyn::pelmar::heldTimeIndex(100)}, Case{1999, -128},
                         Case{50000, -128}}) {
        auto base = [&](bool curve) {
            auto sections = plainSections();
            TinyImageOptions o;
            if (curve) {
                o.curves.push_back(identityCurve());
                setSection16(sections, lay::kSAmpCurves + 2 * kvsyn::pelmar::HeldTime, 0);
                setSection(sections, lay::kSAmpDepths + 4, 0x70);
            }
            o.sections = sections;
            Started s(o);
            NoteRequest r = noteRequest(69);
            r.startValue = c.startValue;
            const ElementDriverSet* e = s.start(r);
            return e ? e->amp().baseLevel() : 9999;
        };
        EXPECT_EQ(base(true) - base(false), c.change) << c.startValue;
    }
}

TEST(ElementDriverDataTest, KindTwoPriorityWeightFromTheVoiceCurves)
{
    struct Case {
        int kind;
        bool velocityCurve, keyCurve;
        int velocity, note;
        int weight;
    };
    // Curve 0: byte = index; curve 1: byte = 100 everywhere.
    for (const Case c : {Case{2, true, false, 90, 60, 90}, Case{2, false, true, 90, 60, 100},
                         Case{2, true, true, 90, 60, 190}, Case{2, true, true, 127, 60, 227},
                         Case{2, false, false, 90, 60, 0}, Case{0, true, true, 90, 60, 0}}) {
        TinyImageOptions o;
        o.voiceKind = c.kind;
        o.curves = {identityCurve(), flatCurve(100)};
        o.weightVelocityCurve = c.velocityCurve ? 1 : 0;
        o.weightKeyCurve = c.keyCurve ? 2 : 0;
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        const ElementDriverSet* e = s.start(noteRequest(c.note, c.velocity));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->amp().priorityWeight(), c.weight) << c.kind << " " << c.velocityCurve << c.keyCurve;
    }
    // The weight is capped at 8 bits.
    TinyImageOptions o;
    o.voiceKind = 2;
    o.curves = {flatCurve(200), flatCurve(100)};
    o.weightVelocityCurve = 1;
    o.weightKeyCurve = 2;
    Started s(o);
    ASSERT_TRUE(s.g.tg);
    const ElementDriverSet* e = s.start(noteRequest(60));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->amp().priorityWeight(), 255);
}

TEST(ElementDriverDataTest, VoiceLevelAndVolumeOffsetAddAttenuation)
{
    TinyImageOptions o;
    o.voiceLevel = 20;
    Started quiet(o);
    Started plain(TinyImageOptions{});
    ElementDriverSet* q = quiet.start(noteRequest(69));
    ElementDriverSet* p = plain.start(noteRequest(69));
    ASSERT_NE(q, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(q->levelSteps() - p->levelSteps(), 20);
    p->setVolumeOffset(12);
    EXPECT_EQ(p->levelSteps(), q->levelSteps() - 8);
}

TEST(ElementDriverDataTest, PitchAnchorsAndThePartDetuneInBothVariants)
{
    // A wave at 44100 Hz with its root at 60 played at 72: +1200 cents.
    {
        TinyImageOptions o;
        o.rootKey = 60;
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        const ElementDriverSet* e = s.start(noteRequest(72));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->pitchCents(), 1200);
    }
    struct Case {
        int kind;
        int high, low; // part rows 19 and 20
        int cents;     // at the root key 69
    };
    // Plain: the detune table; GS (kind 6): (v - 128) x S(69) / 4096.
    for (const Case c : {Case{0, 8, 0, 0}, Case{0, 0, 0, -50}, Case{0, 15, 15, 49}, Case{0, 7, 14, 0},
                         Case{0, 8, 2, 0}, Case{0, 4, 0, -25}, Case{6, 8, 0, 0}, Case{6, 15, 15, 127 * 1625 / 4096},
                         Case{6, 0, 0, -128 * 1594 / 4096}}) {
        TinyImageOptions o;
        o.voiceKind = c.kind;
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        ElementDriverSet* e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->pitchCents(), 0);
        s.part().setDirect(PART_C::DetuneHigh, c.high);
        s.part().setDirect(PART_C::DetuneLow, c.low);
        e->update(7);
        EXPECT_EQ(e->pitchCents(), c.cents) << c.kind << " " << c.high << "/" << c.low;
    }
}

TEST(ElementDriverDataTest, FixedPitchWaveTakesTheSampleRateCorrectionAlone)
{
    // Root 60 played at 72 from a 22050 Hz wave whose entry adds 3 semitones
    // and 20 cents: 1200 + 300 + 20 - 1200; a fixed-pitch wave plays at its
    // recorded pitch, -1200, whatever the key and the entry's tuning.
    struct Case {
        int flags, cents;
    };
    for (const Case c : {Case{0, 320}, Case{1, -1200}}) {
        TinyImageOptions o;
        o.rootKey = 60;
        o.waveRate = 22050;
        o.waveFlags = c.flags;
        o.entryCoarse = 3;
        o.entryFine = 20;
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        const ElementDriverSet* e = s.start(noteRequest(72));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->pitchCents(), c.cents) << c.flags;
    }
}

TEST(ElementDriverDataTest, PortamentoRateByModeAndDistance)
{
    struct Case {
        int mode;
        int from;       // glide source note (to 69)
        int time;       // part row 107
        int constTime;  // part row 184
        int rate;
    };
    for (const Case c : {Case{1, 57, 0, 64, 64}, Case{1, 81, 0, 64, 64}, Case{1, 68, 0, 16, 59},
                         Case{1, 45, 0, 96, 48}, Case{1, 69, 0, 64, 127}, Case{0, 57, 0, 64, 127},
                         Case{0, 57, 100, 64, 27}}) {
        Started s(TinyImageOptions{});
        ASSERT_TRUE(s.g.tg);
        s.part().setDirect(PART_C::PortamentoTime, c.time);
        s.part().setDirect(184, c.constTime);
        ASSERT_EQ(s.part().get(184), c.constTime);
        NoteRequest r = noteRequest(69);
        r.glideType = static_cast<std::uint8_t>(c.from <= 69 ? 1 : 2);
        r.glideFrom = static_cast<std::uint8_t>(c.from);
        r.portamentoMode = static_cast<std::uint8_t>(c.mode);
        ElementDriverSet* e = s.start(r);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->glideRate(), c.rate) << c.mode << " " << c.from;
        EXPECT_EQ(e->record().glideStart, (c.from - 69) * 100);
        EXPECT_EQ(e->record().glideEnabled, 1);
        // The rate update reads the parameters again.
        s.part().setDirect(184, 127);
        e->update(23);
        if (c.mode == 1 && c.from != 69) {
            EXPECT_EQ(e->glideRate(), kvsyn::pelmar::portamentoModeOneRate((std::abs(c.from - 69) * 100 + 50) / 100, 127));
        }
    }
}

TEST(ElementDriverDataTest, LegatoNoteChangeGlidesFromTheOldNote)
{
    Started s(TinyImageOptions{});
    ASSERT_TRUE(s.g.tg);
    ElementDriverSet* e = s.start(noteRequest(69));
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(zeroCrossingFrequency(s.g.render(4410), 44100.0), 441.0, 441.0 * 0.01);
    s.part().setDirect(PART_C::PortamentoTime, 100);
    e->changeNote(72, 72, 0, true);
    s.g.control().link()->flush();
    EXPECT_EQ(e->pitchCents(), 300);
    EXPECT_EQ(e->receivedKey(), 72);
    EXPECT_EQ(e->glideRate(), 27);
    // Gliding from 69: the pitch starts near the old note and moves up.
    const auto early = s.g.render(2205);
    const double target = 441.0 * std::pow(2.0, 0.25);
    EXPECT_GT(rms(early), 0.01);
    EXPECT_LT(zeroCrossingFrequency(early, 44100.0), target * 0.97);
    (void)s.g.render(88200);
    EXPECT_NEAR(zeroCrossingFrequency(s.g.render(8820), 44100.0), target, target * 0.02);

    // Without glide the new pitch is there at once.
    Started t(TinyImageOptions{});
    ElementDriverSet* f = t.start(noteRequest(69));
    ASSERT_NE(f, nullptr);
    (void)t.g.render(64);
    f->changeNote(72, 72, 0, false);
    t.g.control().link()->flush();
    EXPECT_NEAR(zeroCrossingFrequency(t.g.render(4410), 44100.0), target, target * 0.02);
}

TEST(ElementDriverDataTest, GsLfoStepsUseTheProgramRows)
{
    struct Case {
        int row;   // part row 31, 32 or 33
        int value;
        int delay, rate, pitch;
    };
    // Section: delay 300, speed 64 (rate 200), pitch depth 100, a sine. Row
    // 33 at 64 still caps (GS rule), at row 0's middle entry.
    const int capped = std::min(300, kvsyn::pelmar::gsLfoDelayLimit(0, 64));
    for (const Case c : {Case{33, 0, 0, 200, 100}, Case{33, 127, 412, 200, 100}, Case{33, 64, capped, 200, 100},
                         Case{32, 127, capped, 200, 400},
                         Case{32, 10, capped, 200, kvsyn::pelmar::gsLfoPitchLimitB(10)},
                         Case{31, 0, capped, kvsyn::pelmar::gsLfoRateLimit(0), 100},
                         Case{31, 127, capped, 1000, 100}}) {
        auto sections = plainAllSections();
        setSection16(sections, lay::kSLfoDelay, 300);
        setSection(sections, lay::kSLfoSpeed, 64);
        setSection(sections, lay::kSLfoPitchDepth, 100);
        setSection(sections, lay::kSLfoWave, 1);
        TinyImageOptions o;
        o.sections = sections;
        o.voiceKind = 6;
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        s.part().setDirect(c.row, c.value);
        const ElementDriverSet* e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->lfo().delay(), c.delay) << c.row << "=" << c.value;
        EXPECT_EQ(e->lfo().rate(), c.rate) << c.row << "=" << c.value;
        EXPECT_EQ(e->lfo().pitchDepth(), c.pitch) << c.row << "=" << c.value;
    }
}

TEST(ElementDriverDataTest, PairHalvesFeedOneSideEachAndShareTheFirstsDrivers)
{
    Started s(TinyImageOptions{});
    ASSERT_TRUE(s.g.tg);
    auto& c = s.g.control();
    NoteRequest r = noteRequest(69);
    r.voice = c.bank().voice(0, 0, 0);
    ElementChoice choices[kvsyn::pelmar::PVD_C::kMaxChoices];
    ASSERT_EQ(c.bank().selectElements(r.voice, 69, 100, 0, 0, choices), 1);
    ElementDriverSet& first = c.element(20);
    ElementDriverSet& second = c.element(21);
    ASSERT_TRUE(first.startPairFirst(&c.key(20), &c.part(0), r, choices[0]));
    s.part().setDirect(PART_C::Attack, 100); // the second copies, it does not recompute
    ASSERT_TRUE(second.startPairSecond(first, &c.key(21), &c.part(0), r, choices[0]));
    c.link()->flush();
    EXPECT_EQ(first.elementKind(), 1);
    EXPECT_EQ(second.elementKind(), 2);
    EXPECT_EQ(first.record().panRight, 255);
    EXPECT_EQ(first.record().panLeft, kvsyn::pelmar::panLaw(64) * 2 + 8);
    EXPECT_EQ(second.record().panLeft, 255);
    EXPECT_EQ(second.record().panRight, kvsyn::pelmar::panLaw(64) * 2 + 8);
    EXPECT_EQ(second.pitchCents(), first.pitchCents());
    EXPECT_EQ(second.record().aegAttackRate, first.record().aegAttackRate);
    EXPECT_EQ(second.levelSteps(), first.levelSteps());
    EXPECT_EQ(second.record().levelRampRate, first.record().levelRampRate);

    std::vector<float> left(8820), right(8820);
    float* out[2] = {left.data(), right.data()};
    (void)s.g.tg->render(out, 8820);
    EXPECT_GT(rms(left, 2205), 0.01);
    EXPECT_NEAR(rms(left, 2205), rms(right, 2205), rms(left, 2205) * 0.05);

    // A pan update writes only the half's own side.
    first.update(1);
    EXPECT_EQ(first.panRight(), 255);
    EXPECT_EQ(second.panLeft(), 255);
    // A single start on the same element is no half any more.
    ASSERT_TRUE(first.start(&c.key(20), &c.part(0), r, choices[0]));
    EXPECT_EQ(first.elementKind(), 0);
    EXPECT_LT(first.panRight(), 255);
}

TEST(ElementDriverDataTest, StartDelayFromTheEntry)
{
    for (const int delay : {0, 150, 2047}) {
        TinyImageOptions o;
        o.startDelay = delay;
        Started s(o);
        ASSERT_TRUE(s.g.tg);
        const ElementDriverSet* e = s.start(noteRequest(69));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->record().startDelay, std::min(delay, 2000)) << delay;
    }
}

} // namespace
} // namespace tess::synthtest
