// The effect block base: sample rates, parameter clamping through the
// type's ranges, the fade around a type change, register codes and the
// blocks' type tables.

#include <gtest/gtest.h>

#include <vector>

#include "synth/effects/CCho.h"
#include "synth/effects/CRev.h"
#include "synth/effects/CVar.h"

namespace tess::synthtest {
namespace {

using namespace kvsyn::kveff::tavom1;
using kvsyn::CKveffIF;
using kvsyn::kKveffBadArgument;
using kvsyn::kKveffOk;

// Input and output buffers for one stereo block. The pairs handed out point into the vectors, so
// the object must outlive the process call that uses them.
struct Frames {
    // Members are initialised in the order of their declaration, so l exists before the other
    // three copy its size and zeros.
    explicit Frames(int n = 64) : l(static_cast<std::size_t>(n)), r(l), ol(l), orr(l) {}
    EffectPair in() { return {l.data(), r.data()}; }
    EffectPair out() { return {ol.data(), orr.data()}; }
    std::vector<float> l, r, ol, orr;
};

// Selects a type in two writes. An ASSERT here leaves only this helper, so the calling test
// continues after a failure.
void setType(CKveffIF& b, int msb, int lsb)
{
    ASSERT_EQ(b.setValue(CKveffIF::kTypeMsb, 0, static_cast<std::int16_t>(msb)), kKveffOk);
    ASSERT_EQ(b.setValue(CKveffIF::kTypeLsb, 0, static_cast<std::int16_t>(lsb)), kKveffOk);
}

// Runs silent blocks until the type change has faded in.
void settle(CUpCalc& b, Frames& f)
{
    // Both conditions are needed: a change may be pending while the gain is still 1, and the gain
    // is low after the switch. At 44100 Hz one fade takes about 1896 frames, or 30 blocks, so 200
    // blocks leave ample room. Running out of them is not reported here.
    for (int i = 0; i < 200 && (b.pending() || b.gainCurrent() < 1.0f); ++i)
        ASSERT_EQ(b.process(f.in(), f.out(), 64), kKveffOk);
}

TEST(EffectBlockBaseTest, SampleRatesAndBadArguments)
{
    auto rev = std::make_unique<CRev>();
    // Kept to show that a refused sample rate leaves the fade speed alone, along with the rate
    // itself.
    const float step = rev->gainStep();
    EXPECT_EQ(rev->setSampleRate(32000.0f), kKveffBadArgument);
    EXPECT_EQ(rev->sampleRate(), 44100);
    EXPECT_EQ(rev->gainStep(), step);
    EXPECT_EQ(rev->setSampleRate(96000.0f), kKveffOk);
    EXPECT_FLOAT_EQ(rev->rateFactor(), 96000.0f / 44100.0f);
    // A full fade lasts 43 ms at any accepted rate, which is 4128 frames at 96000 Hz.
    EXPECT_FLOAT_EQ(rev->gainStep(), 1.0f / (96000.0f * 0.043f));

    // Parameter ranges come from the current type, so it is chosen before any parameter is
    // written.
    setType(*rev, 1, 0);
    // There are 16 parameters, so 16 is the first index outside. A negative index and an unknown
    // selector are refused in the same way.
    EXPECT_EQ(rev->setValue(CKveffIF::kParameter, 16, 3), kKveffBadArgument);
    EXPECT_EQ(rev->setValue(CKveffIF::kOffset, -1, 3), kKveffBadArgument);
    EXPECT_EQ(rev->setValue(5, 0, 3), kKveffBadArgument);
    EXPECT_EQ(rev->setValue(CKveffIF::kParameter, 5, 30), kKveffOk); // width: not used by Hall 1
    // Starts at -1 so that the 0 read back must have been written by getValue. The unused
    // parameter accepted the write but did not store 30.
    std::int16_t v = -1;
    EXPECT_EQ(rev->getValue(CKveffIF::kParameter, 5, &v), kKveffOk);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(rev->setValue(CKveffIF::kParameter, 0, 200), kKveffOk); // reverb time clamps to 69
    EXPECT_EQ(rev->getValue(CKveffIF::kParameter, 0, &v), kKveffOk);
    EXPECT_EQ(v, 69);
    EXPECT_EQ(rev->getValue(CKveffIF::kParameter, 16, &v), kKveffBadArgument);
    EXPECT_EQ(rev->getValue(CKveffIF::kParameter, 0, nullptr), kKveffBadArgument);
    EXPECT_EQ(rev->getValue(4, 0, &v), kKveffBadArgument);
    // getInfo fills in its four results even though it reports that it is not supported. Packing
    // them as decimal digits checks 1, 2, 1 and 1 in one comparison.
    std::int32_t a = 0, b = 0, c = 0, d = 0;
    EXPECT_EQ(rev->getInfo(&a, &b, &c, &d), kvsyn::kKveffNotSupported);
    EXPECT_EQ(a * 1000 + b * 100 + c * 10 + d, 1211);
}

// The old algorithm must keep running until the gain has reached zero; switching earlier would be
// audible as a click.
TEST(EffectBlockBaseTest, TypeChangeFadesOutSwitchesAndFadesIn)
{
    auto cho = std::make_unique<CCho>();
    Frames f;
    setType(*cho, 65, 0);
    settle(*cho, f);
    EXPECT_EQ(cho->algorithm(), 1);
    EXPECT_FLOAT_EQ(cho->gainCurrent(), 1.0f);
    setType(*cho, 67, 0);
    // The change of gain over one 64-frame block.
    const float step = 64 * cho->gainStep();
    float last = cho->gainCurrent();
    int calls = 0;
    while (cho->pending() && calls < 100) {
        ASSERT_EQ(cho->process(f.in(), f.out(), 64), kKveffOk);
        ++calls;
        if (cho->pending()) {
            EXPECT_EQ(cho->algorithm(), 1) << "switches only once silent";
            // The last step down may be shorter than the others, since the gain stops at 0 instead
            // of going negative.
            EXPECT_NEAR(last - cho->gainCurrent(), std::min(step, last), 1e-6f);
        }
        last = cho->gainCurrent();
    }
    EXPECT_EQ(cho->algorithm(), 7);
    // The call that clears the pending state also fades in its own block, so the gain is already
    // one step up when the loop ends.
    EXPECT_NEAR(cho->gainCurrent(), step, 1e-6f);
    settle(*cho, f);
    EXPECT_FLOAT_EQ(cho->gainCurrent(), 1.0f);
}

// Clamping adds the controller offset only for the control parameter and then applies the range of
// that index.
TEST(EffectBlockBaseTest, ParameterSetLimitsWithControllerOffset)
{
    static constexpr std::int16_t defaults[16] = {};
    // Ranges left at {0, 0} mark unused parameters. For those, limit returns false and leaves the
    // value alone, as it does for index 16.
    ParamRange ranges[16] = {};
    ranges[3] = {0, 127};
    ranges[4] = {10, 20};
    CUpPrm p;
    p.defaults = defaults;
    p.ranges = ranges;
    // Makes parameter 3 the control parameter, so 100 - 64 gives 36 there. Parameter 4 ignores its
    // offset of 127 and clamps 50 to 20.
    p.controlFlag = 1;
    p.controlIndex = 3;
    struct Case {
        int index;
        int value;
        int offset;
        bool ok;
        int result;
    };
    for (const Case c : {Case{3, 0, 127, true, 127}, Case{3, 100, -64, true, 36}, Case{3, 100, 127, true, 127},
                         Case{3, 10, -64, true, 0}, Case{4, 50, 127, true, 20}, Case{4, 0, 0, true, 10},
                         Case{5, 9, 0, false, 9}, Case{16, 9, 0, false, 9}}) {
        // limit changes its argument in place, so it gets a fresh variable of the register width.
        std::int16_t v = static_cast<std::int16_t>(c.value);
        EXPECT_EQ(p.limit(c.index, v, c.offset), c.ok) << c.index << " " << c.value;
        EXPECT_EQ(v, c.result) << c.index << " " << c.value;
    }
    int index = 0;
    EXPECT_EQ(p.getControlParameter(&index), 1);
    EXPECT_EQ(index, 3);
}

TEST(EffectBlockBaseTest, CoefficientCodes)
{
    // In the fixed format 512 stands for +1 and not -1; codes above it are negative, as 513 - 1024
    // = -511 shows.
    EXPECT_EQ(coefficientValue(kFormatFixed, 512), 1.0f);
    EXPECT_EQ(coefficientValue(kFormatFixed, 513), -511.0f / 512.0f);
    EXPECT_EQ(coefficientValue(kFormatFixed, 1023), -1.0f / 512.0f);
    EXPECT_EQ(coefficientValue(kFormatFixedX4, 128), 1.0f);
    // Both small-float codes have 64 in their low seven bits. The bits above them choose the
    // divisor: 128 here and 2097152 in the next check.
    EXPECT_EQ(coefficientValue(kFormatSmallFloat, 0x380 | 64), 0.5f);
    EXPECT_EQ(coefficientValue(kFormatSmallFloat, 0x0C0), 64.0f / 2097152.0f);
    EXPECT_EQ(coefficientValue(kFormatUnused, 512), 0.0f);
    EXPECT_EQ(code10(-1), 1023);
    EXPECT_EQ(chorusLfoCode(0), 0);
    // Codes rise by 8 per step up to 15 * 8 = 120, then jump to 192 at 16 and go on by 4. The loop
    // below compares decoded values, because the jump in code says nothing about the rate.
    EXPECT_EQ(chorusLfoCode(15), 120);
    EXPECT_EQ(chorusLfoCode(16), 192);
    EXPECT_EQ(chorusLfoCode(17), 196);
    for (int v = 1; v < 128; ++v)
        EXPECT_GT(coefficientValue(kFormatSmallFloat, static_cast<std::uint16_t>(chorusLfoCode(v))),
                  coefficientValue(kFormatSmallFloat, static_cast<std::uint16_t>(chorusLfoCode(v - 1))))
            << v;
    EXPECT_EQ(chorusLfoCode(127), 886);
}

// Algorithm 0 means that no effect is assigned. The tables look at both bytes: 69,0 gives 11 in
// the variation block while 69,2 gives 0.
TEST(EffectBlockBaseTest, TypeTables)
{
    struct Case {
        int msb;
        int lsb;
        int algorithm;
    };
    // Held and deleted through the base class, which requires a virtual destructor there.
    CRevUpCalc* rev = new CRev;
    for (const Case c : {Case{1, 3, 1}, Case{1, 0, 1}, Case{2, 2, 5}, Case{4, 7, 18}, Case{19, 0, 12},
                         Case{18, 0, 0}, Case{0, 0, 0}})
        EXPECT_EQ(rev->algorithmOfType(c.msb, c.lsb), c.algorithm) << c.msb << "," << c.lsb;
    delete rev;
    auto cho = std::make_unique<CCho>();
    for (const Case c : {Case{65, 4, 13}, Case{66, 8, 10}, Case{67, 7, 17}, Case{68, 0, 0}})
        EXPECT_EQ(cho->algorithmOfType(c.msb, c.lsb), c.algorithm) << c.msb << "," << c.lsb;
    auto var = std::make_unique<CVar>();
    for (const Case c : {Case{5, 0, 14}, Case{69, 2, 0}, Case{69, 0, 11}, Case{73, 8, 0}, Case{78, 0, 40},
                         Case{1, 1, 33}, Case{20, 2, 43}, Case{64, 0, 0}})
        EXPECT_EQ(var->algorithmOfType(c.msb, c.lsb), c.algorithm) << c.msb << "," << c.lsb;
    // Control parameters: Delay L,C,R its dry/wet, Distortion its drive, Auto Wah index 2, 2-band EQ none.
    EXPECT_TRUE(var->isControlParameter(5, 0, 9));
    EXPECT_TRUE(var->isControlParameter(73, 0, 0));
    EXPECT_TRUE(var->isControlParameter(78, 0, 2));
    for (int i = 0; i < 16; ++i)
        EXPECT_FALSE(var->isControlParameter(77, 0, i)) << i;
}

TEST(EffectBlockBaseTest, RoutinesChosenByType)
{
    auto cho = std::make_unique<CCho>();
    Frames f;
    struct Case {
        int msb;
        int lsb;
        CCho::Routine routine;
    };
    // One block runs through all three types, so each case also passes through a fade. Type 68,0
    // has algorithm 0 and must end in the clearing routine.
    for (const Case c : {Case{65, 4, CCho::Routine::TwoTap}, Case{66, 8, CCho::Routine::FourTap},
                         Case{68, 0, CCho::Routine::Clear}}) {
        setType(*cho, c.msb, c.lsb);
        settle(*cho, f);
        EXPECT_EQ(cho->routine(), c.routine) << c.msb << "," << c.lsb;
    }
    // Flanger phase difference 64 is no offset, 4 is half a cycle.
    setType(*cho, 67, 0);
    settle(*cho, f);
    ASSERT_EQ(cho->setValue(CKveffIF::kParameter, 13, 64), kKveffOk);
    // The register follows the parameter at once, without another process call. The value 4 is 60
    // steps below 64, and 512 is half of a 1024-step cycle.
    EXPECT_EQ(cho->coefficientReg(37), 0);
    ASSERT_EQ(cho->setValue(CKveffIF::kParameter, 13, 4), kKveffOk);
    EXPECT_EQ(cho->coefficientReg(37), 512);
}

TEST(EffectBlockBaseTest, ReverbDelayAddresses)
{
    auto rev = std::make_unique<CRev>();
    Frames f;
    setType(*rev, 1, 0);
    settle(*rev, f);
    // With parameters 2 and 10 both at 0, two equal delays add up: register 63 lies one of them
    // past the base and register 8 lies two past it.
    ASSERT_EQ(rev->setValue(CKveffIF::kParameter, 2, 0), kKveffOk);
    ASSERT_EQ(rev->setValue(CKveffIF::kParameter, 10, 0), kKveffOk);
    const int first = rev->samplesOf100us(reverbDelayTenths(0));
    EXPECT_EQ(rev->addressReg(63), 18427 + first);
    EXPECT_EQ(rev->addressReg(8), 18427 + 2 * first);
    // Table values are tenths of a millisecond, so 127 is 12.7 ms.
    EXPECT_EQ(reverbDelayTenths(8), 127);
    EXPECT_EQ(reverbDelayTenths(63), 993);
    // At 22050 Hz the time conversion halves the addresses.
    ASSERT_EQ(rev->setSampleRate(22050.0f), kKveffOk);
    // The rate factor stays at 1 here and does not drop to one half; the lower rate shows in the
    // time conversion. 1000 units are 100 ms, and 18063 / 8192 samples per unit give 2204 after
    // truncation.
    EXPECT_EQ(rev->rateFactor(), 1.0f);
    EXPECT_EQ(rev->samplesOf100us(1000), 1000 * 18063 / 8192);
}

TEST(EffectBlockBaseTest, VariationDelayDefaultsAndNoType)
{
    auto var = std::make_unique<CVar>();
    Frames f;
    setType(*var, 5, 0);
    settle(*var, f);
    EXPECT_EQ(var->algorithm(), 14);
    // Left 333.3 ms, right 166.7 ms, centre 500 ms from the first line's base.
    EXPECT_EQ(var->addressReg(varreg::kTap3), 1 + var->samplesOf100us(3333));
    EXPECT_EQ(var->addressReg(varreg::kTap2), 1 + var->samplesOf100us(1667));
    EXPECT_EQ(var->addressReg(varreg::kTap4), 1 + var->samplesOf100us(5000));
    // One above the upper limit of 7150, or 715 ms, so the write succeeds but is clamped.
    ASSERT_EQ(var->setValue(CKveffIF::kParameter, 0, 7151), kKveffOk);
    std::int16_t v = 0;
    ASSERT_EQ(var->getValue(CKveffIF::kParameter, 0, &v), kKveffOk);
    EXPECT_EQ(v, 7150);

    // No effect: an insertion passes its input through, a system effect is silent.
    for (int connection : {0, 1}) {
        // The connection is written before the type. The second pass settles on the 0.5 input left
        // over from the first, which does not disturb the check made after settling.
        ASSERT_EQ(var->setValue(CKveffIF::kConnection, 0, static_cast<std::int16_t>(connection)), kKveffOk);
        setType(*var, 69, 2);
        settle(*var, f);
        for (int i = 0; i < 64; ++i)
            f.l[static_cast<std::size_t>(i)] = f.r[static_cast<std::size_t>(i)] = 0.5f;
        ASSERT_EQ(var->process(f.in(), f.out(), 64), kKveffOk);
        // Exact comparison is possible because the fade has ended at a gain of 1, so a
        // pass-through must return the input unscaled.
        EXPECT_EQ(f.ol[10], connection == 0 ? 0.5f : 0.0f) << connection;
        EXPECT_EQ(f.orr[63], connection == 0 ? 0.5f : 0.0f) << connection;
    }
}

} // namespace
} // namespace tess::synthtest
