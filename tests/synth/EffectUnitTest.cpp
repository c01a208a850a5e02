// The effect unit: defaults after init, the parameter entry with its GM2
// maps and clamps, the variation control, and the per-block step.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "synth/effects/CSuef.h"
#include "synth/effects/CUpCalc.h"

namespace tess::synthtest {
namespace {

using kvsyn::CKveffIF;
using kvsyn::pelmar::suef::CSuef;

// Owns the eight buses of 64 samples that the unit works on in place. The vector is declared
// before fx, so it exists when init takes its address and outlives the unit; it must not be
// resized afterwards.
struct Unit {
    Unit() { EXPECT_TRUE(fx.init(buses.data())); }
    std::int16_t get(int block, int kind, int index = 0)
    {
        std::int16_t v = -1;
        EXPECT_EQ(fx.getBlockValue(block, 0, kind, index, &v), kvsyn::kKveffOk);
        return v;
    }
    std::vector<float> buses = std::vector<float>(8 * 64, 0.0f);
    CSuef fx;
};

TEST(EffectUnitTest, InitSetsDefaultTypesAndVariationControl)
{
    Unit u;
    EXPECT_EQ(u.get(CSuef::kReverb, CKveffIF::kTypeMsb), 1);
    EXPECT_EQ(u.get(CSuef::kReverb, CKveffIF::kTypeLsb), 0);
    EXPECT_EQ(u.get(CSuef::kChorus, CKveffIF::kTypeMsb), 65);
    EXPECT_EQ(u.get(CSuef::kChorus, CKveffIF::kTypeLsb), 0);
    EXPECT_EQ(u.get(CSuef::kVariation, CKveffIF::kTypeMsb), 5);
    EXPECT_EQ(u.get(CSuef::kVariation, CKveffIF::kTypeLsb), 0);
    // The five depths at indices 1 to 5 rest at 64, the neutral setting: VariationControlOffsets
    // shows that it gives offset 0 even with every controller at full value.
    const std::uint8_t expected[8] = {127, 64, 64, 64, 64, 64, 1, 9};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(u.fx.variationControl(i), expected[i]) << i;
    EXPECT_EQ(u.fx.variationConnection(), 0);
    // Without a bus buffer the factory returns null instead of a unit that has nothing to work on.
    EXPECT_EQ(kvsyn::pelmar::createEffectUnit(nullptr), nullptr);
}

TEST(EffectUnitTest, Gm2TypeMapsAndValueGates)
{
    struct Case {
        int value;
        int msb;
        int lsb;
    };
    // Values 6 and 100 come out as (1, 7), the same pair as 4, whereas 8 has its own pair with MSB
    // 4.
    for (const Case c : {Case{0, 2, 5}, Case{3, 1, 6}, Case{4, 1, 7}, Case{6, 1, 7}, Case{8, 4, 7}, Case{100, 1, 7}}) {
        // A fresh unit for each value, so a type left by the previous case cannot satisfy the
        // check.
        Unit u;
        u.fx.setParameter(CSuef::Gm2ReverbType, 0, static_cast<std::uint8_t>(c.value));
        EXPECT_EQ(u.get(CSuef::kReverb, CKveffIF::kTypeMsb), c.msb) << c.value;
        EXPECT_EQ(u.get(CSuef::kReverb, CKveffIF::kTypeLsb), c.lsb) << c.value;
    }
    for (const Case c : {Case{0, 65, 3}, Case{5, 67, 7}, Case{6, 65, 5}, Case{200, 65, 5}}) {
        Unit u;
        // Set to a nonzero value first, so the 0 expected below can only come from the GM2 type
        // change.
        u.fx.setParameter(CSuef::ChorusToReverb, 0, 90);
        u.fx.setParameter(CSuef::Gm2ChorusType, 0, static_cast<std::uint8_t>(c.value));
        EXPECT_EQ(u.get(CSuef::kChorus, CKveffIF::kTypeMsb), c.msb) << c.value;
        EXPECT_EQ(u.get(CSuef::kChorus, CKveffIF::kTypeLsb), c.lsb) << c.value;
        EXPECT_EQ(u.fx.chorusToReverb(), 0) << "a GM2 chorus type clears the send to reverb";
    }
    // Reverb time applies after GM2 type 8 (MSB 4); chorus depth needs MSB 65 or 67.
    Unit u;
    u.fx.setParameter(CSuef::Gm2ReverbType, 0, 8);
    u.fx.setParameter(CSuef::Gm2ReverbTime, 0, 64);
    EXPECT_EQ(u.get(CSuef::kReverb, CKveffIF::kParameter, 0), CSuef::gm2ReverbTime(64));
    // Ties the map to a fixed number; the line above compares the unit only with the helper
    // itself.
    EXPECT_EQ(CSuef::gm2ReverbTime(64), 18);
    // A type set directly does not update the remembered GM2 MSB. The depth message is gated by
    // that remembered value and not by the active type, so it still gets through here.
    u.fx.setParameter(CSuef::ChorusTypeMsb, 0, 66); // a celeste, not through GM2
    u.fx.setParameter(CSuef::Gm2ChorusDepth, 0, 127);
    EXPECT_EQ(u.get(CSuef::kChorus, CKveffIF::kParameter, 1), 127) << "the GM2 MSB remembered is still 65";
    u.fx.setParameter(CSuef::Gm2ChorusType, 0, 5); // flanger
    u.fx.setParameter(CSuef::ChorusTypeMsb, 0, 68); // no chorus; GM2 MSB stays 67
    // The gate is open because the remembered MSB is 67, but the active type has no such
    // parameter, so the register stays 0.
    u.fx.setParameter(CSuef::Gm2ChorusFeedback, 0, 255);
    EXPECT_EQ(u.fx.gm2ChorusTypeMsb(), 67);
    EXPECT_EQ(u.get(CSuef::kChorus, CKveffIF::kParameter, 2), 0) << "no flanger parameters on type (68, 0)";
}

TEST(EffectUnitTest, VariationParameterBytesAndClamps)
{
    Unit u;
    // Bit 7 of the index selects the MSB and the low bits the parameter. The halves are stored
    // apart and combined on each write: 1 * 128 = 128 here, and 128 + 0x10 = 144 once the LSB
    // follows.
    u.fx.setParameter(CSuef::VariationParam, 0x80 | 3, 0x01);
    EXPECT_EQ(u.get(CSuef::kVariation, CKveffIF::kParameter, 3), 128);
    u.fx.setParameter(CSuef::VariationParam, 3, 0x10);
    EXPECT_EQ(u.get(CSuef::kVariation, CKveffIF::kParameter, 3), 144);
    // Valid indices are 0 to 15. The check on parameter 0 shows that 16 does not wrap round to it.
    u.fx.setParameter(CSuef::VariationParam, 0x90, 0x7F); // index 16: ignored
    u.fx.setParameter(CSuef::VariationParam, 0x10, 0x7F);
    EXPECT_EQ(u.fx.variationParamByte(0, true), 0);
    // A delay of 7151 is clamped to 7150, a too-small one to 1.
    u.fx.setParameter(CSuef::VariationParam, 0x80, 7151 / 128);
    // The halves are 55 and 111, and 55 * 128 + 111 = 7151 exists only after this second write,
    // which is when the upper limit takes effect.
    u.fx.setParameter(CSuef::VariationParam, 0, 7151 % 128);
    EXPECT_EQ(u.get(CSuef::kVariation, CKveffIF::kParameter, 0), 7150);
    u.fx.setParameter(CSuef::VariationParam, 0x80, 0);
    u.fx.setParameter(CSuef::VariationParam, 0, 0);
    EXPECT_EQ(u.get(CSuef::kVariation, CKveffIF::kParameter, 0), 1);
    // A new type clears the stored bytes.
    u.fx.setParameter(CSuef::VariationTypeMsb, 0, 65);
    EXPECT_EQ(u.fx.variationParamByte(3, true), 0);
    // Out-of-range kinds, indices and block numbers do nothing.
    u.fx.setParameter(29, 0, 1);
    u.fx.setParameter(0x100 | CSuef::ReverbReturn, 0, 127); // only the low byte counts
    u.fx.setParameter(CSuef::VariationControl, 6, 1);
    EXPECT_EQ(u.fx.variationControl(6), 1);
    std::int16_t v = 0;
    // The entries answer differently: reading block 3 still reports OK, parameter index 16 is a
    // bad argument, and the float and data entries are not supported at all.
    EXPECT_EQ(u.fx.getBlockValue(3, 0, CKveffIF::kTypeMsb, 0, &v), kvsyn::kKveffOk);
    EXPECT_EQ(u.fx.setBlockValue(0, 0, CKveffIF::kParameter, 16, 1), kvsyn::kKveffBadArgument);
    EXPECT_EQ(u.fx.setBlockFloat(0, 0, 0, 0, 1.0f), kvsyn::kKveffNotSupported);
    EXPECT_EQ(u.fx.setBlockData(1, 0, 0, 0, &v), kvsyn::kKveffNotSupported);
}

// Stands in for a part's five controllers. The counter lets the test confirm that the unit really
// asked for them.
struct Controllers {
    std::int16_t values[5];
    int calls = 0;
};

// The context is the Controllers object registered with the callback, and the part number is
// ignored. The nonzero return reports that all five outputs were filled; 0 would mean no such
// part.
std::int32_t readControllers(void* context, std::int32_t, std::int16_t* out)
{
    auto* c = static_cast<Controllers*>(context);
    ++c->calls;
    for (int i = 0; i < 5; ++i)
        out[i] = c->values[i];
    return 1;
}

TEST(EffectUnitTest, VariationControlOffsets)
{
    struct Case {
        int depth[5];
        std::int16_t values[5];
        // The expected sum of (depth - 64) * value / 64 over the controllers, limited to 127
        // either way. Depth 127 with value 127 gives 63 * 127 / 64 = 125, depth 0 gives -127, and
        // three controllers at full depth run into the limit.
        int offset;
    };
    // Delay L,C,R: control parameter 9 (dry/wet, range 1..127, default 32).
    for (const Case c : {Case{{64, 64, 64, 64, 64}, {127, 8191, 127, 127, 127}, 0},
                         Case{{127, 64, 64, 64, 64}, {127, 0, 0, 0, 0}, 125},
                         Case{{127, 127, 127, 64, 64}, {127, 8191, 127, 0, 0}, 127},
                         Case{{0, 64, 64, 64, 64}, {127, 0, 0, 0, 0}, -127}}) {
        Unit u;
        Controllers src{{c.values[0], c.values[1], c.values[2], c.values[3], c.values[4]}};
        // Registered before the depths are written, so the unit has somewhere to read the
        // controllers from. src must stay alive as long as u may call back.
        u.fx.setPartControllerSource(&src, &readControllers);
        u.fx.setParameter(CSuef::VariationConnection, 0, 0);
        for (int s = 0; s < 5; ++s)
            u.fx.setParameter(CSuef::VariationControl, static_cast<std::uint8_t>(1 + s),
                              static_cast<std::uint8_t>(c.depth[s]));
        EXPECT_GT(src.calls, 0);
        // Offset o moves the control parameter by trunc(127 o / 128) once applied.
        auto* var = dynamic_cast<kvsyn::kveff::tavom1::CUpCalc*>(u.fx.block(CSuef::kVariation));
        std::vector<float> l(64, 0.0f), r(64, 0.0f), ol(64), orr(64);
        // The effective value changes as blocks are processed, so silent blocks are run to let the
        // offset arrive before it is read.
        for (int b = 0; b < 200; ++b)
            (void)var->process({l.data(), r.data()}, {ol.data(), orr.data()}, 64); // always 0
        // Offset 125 gives 32 + 124 = 156, limited to 127; offset -127 gives 32 - 126 = -94,
        // limited to 1. Integer division truncates towards zero, as the offset rule needs.
        int expected = 32 + 127 * c.offset / 128;
        expected = expected < 1 ? 1 : expected > 127 ? 127 : expected;
        EXPECT_EQ(var->effective(9), expected) << c.offset;
    }
}

TEST(EffectUnitTest, ProcessBlockMakesUpTheDryPairOnly)
{
    Unit u;
    // Each bus gets its own constant, 0.25 plus its number, so a sample written to the wrong bus
    // would be noticed.
    for (int k = 0; k < 8; ++k)
        for (int i = 0; i < 64; ++i)
            u.buses[static_cast<std::size_t>(k * 64 + i)] = 0.25f + static_cast<float>(k);
    u.fx.setParameter(CSuef::ReverbReturn, 0, 127);
    u.fx.setParameter(CSuef::VariationConnection, 0, 1);
    u.fx.setParameter(CSuef::VariationReturn, 0, 127);
    // The dry pair is multiplied by the make-up of 4: 0.25 becomes 1 and 1.25 becomes 5. These
    // products are exact in float, so EXPECT_EQ is fine. The returns are fully up, yet nothing is
    // added to the dry pair and the other six buses keep their contents.
    u.fx.processBlock();
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(u.buses[static_cast<std::size_t>(i)], 1.0f);
        EXPECT_EQ(u.buses[static_cast<std::size_t>(64 + i)], 5.0f);
        for (int k = 2; k < 8; ++k)
            EXPECT_EQ(u.buses[static_cast<std::size_t>(k * 64 + i)], 0.25f + static_cast<float>(k));
    }
}

TEST(EffectUnitTest, ReturnAndPanGains)
{
    Unit u;
    // Return 64, pan 64: 2 x lin(L[64] + P[64]) = 2 x 2^((-63 - 32) / 64).
    const float centre = 2.0f * u.fx.curves().lin(-63 - 32);
    EXPECT_FLOAT_EQ(u.fx.smoother(0).leftTarget, centre);
    EXPECT_FLOAT_EQ(u.fx.smoother(0).rightTarget, centre);
    EXPECT_EQ(u.fx.curves().level[1], -447);
    EXPECT_EQ(u.fx.curves().level[127], 0);
    EXPECT_EQ(u.fx.curves().pan[64], -32);
    EXPECT_FLOAT_EQ(u.fx.curves().lin(0), 1.0f);
    EXPECT_FLOAT_EQ(u.fx.curves().lin(-64), 0.5f);
    // The formula would still give 2^-16 here, but the curve ends in exact silence.
    EXPECT_EQ(u.fx.curves().lin(-1024), 0.0f);
    u.fx.setParameter(CSuef::ReverbPan, 0, 0); // pan 0 is hard left
    EXPECT_GT(u.fx.smoother(0).leftTarget, 0.0f);
    EXPECT_EQ(u.fx.smoother(0).rightTarget, 0.0f);
    u.fx.setParameter(CSuef::CurveMode, 0, 1);
    // The other curve mode moves the lowest step from -447 to -448, which is exactly seven
    // halvings, or 1/128.
    EXPECT_EQ(u.fx.curves().level[1], -448);
    EXPECT_EQ(u.fx.busGain(), 1.0f);
    EXPECT_EQ(u.fx.dryMakeUp(), 4.0f);
    // Insertion selectors other than (0, 0) are ignored.
    u.fx.setInsertionPan(1, 0, 10);
    EXPECT_EQ(u.fx.insertionPan(), 64);
    // Unlike the reverb pan, where 0 is hard left, an insertion pan of 0 is raised to 1.
    u.fx.setInsertionPan(0, 0, 0);
    EXPECT_EQ(u.fx.insertionPan(), 1);
}

} // namespace
} // namespace tess::synthtest
