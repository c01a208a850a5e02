// XG and GM2 effect messages sent through sendMidi reach the effect unit's
// registers.

#include <gtest/gtest.h>

#include "ToneGeneratorTestSupport.h"
#include "synth/effects/CSuef.h"

namespace tess::synthtest {
namespace {

using kvsyn::CKveffIF;
using kvsyn::pelmar::suef::CSuef;

// Reads one register and fails the test if the read is refused. Starting from -1 exposes a read
// that reports success without writing a value.
std::int16_t blockValue(CSuef& fx, int block, int kind, int index = 0)
{
    std::int16_t v = -1;
    EXPECT_EQ(fx.getBlockValue(block, 0, kind, index, &v), kvsyn::kKveffOk);
    return v;
}

TEST(EffectMessagesTest, XgEffectParametersReachTheBlocks)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    // The control layer hands out the interface, while the registers need the concrete class. The
    // cast gives null for any other unit, and the ASSERT stops the test before it is used.
    auto* fx = dynamic_cast<CSuef*>(g.control().effects());
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx->variationControl(7), 9) << "the control layer reset the unit at start";

    // After the address 02 01 00 come two data bytes. They fill consecutive addresses, so one
    // message sets both type MSB and LSB.
    g.send({0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x02, 0x01, 0xF7}); // reverb Room 2
    EXPECT_EQ(blockValue(*fx, CSuef::kReverb, CKveffIF::kTypeMsb), 2);
    EXPECT_EQ(blockValue(*fx, CSuef::kReverb, CKveffIF::kTypeLsb), 1);
    g.send({0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x02, 0x30, 0xF7}); // reverb time 48
    EXPECT_EQ(blockValue(*fx, CSuef::kReverb, CKveffIF::kParameter, 0), 48);
    g.send({0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x02, 0x7F, 0xF7}); // out of range: clamped
    EXPECT_EQ(blockValue(*fx, CSuef::kReverb, CKveffIF::kParameter, 0), 69);
    g.send({0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x20, 0x43, 0x00, 0xF7}); // chorus Flanger 1
    EXPECT_EQ(blockValue(*fx, CSuef::kChorus, CKveffIF::kTypeMsb), 67);
    // The limit of 63 belongs to the flanger type chosen just before, so the order of these two
    // messages matters.
    g.send({0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x25, 0x7F, 0xF7}); // delay offset: 0..63 for flangers
    EXPECT_EQ(blockValue(*fx, CSuef::kChorus, CKveffIF::kParameter, 3), 63);
    g.send({0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x40, 0x05, 0x00, 0xF7}); // variation Delay L,C,R
    // Two 7-bit halves: 1 * 128 + 0x10 = 144. Address 0x48 is 0x42 + 2 * 3, hence parameter index
    // 3.
    g.send({0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x48, 0x01, 0x10, 0xF7}); // parameter 4 = 144
    EXPECT_EQ(blockValue(*fx, CSuef::kVariation, CKveffIF::kParameter, 3), 144);
    g.send({0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x5A, 0x01, 0xF7}); // system connection
    EXPECT_EQ(fx->variationConnection(), 1);
    g.send({0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x5C, 0x7F, 0xF7}); // MW depth
    EXPECT_EQ(fx->variationControl(1), 127);
    // Taken before the return is raised, so the test needs only the direction of the change and
    // not the curve's exact numbers.
    const float before = fx->smoother(0).leftTarget;
    g.send({0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x0C, 0x7F, 0xF7}); // reverb return 127
    EXPECT_GT(fx->smoother(0).leftTarget, before);
}

TEST(EffectMessagesTest, Gm2GlobalParameterControl)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    auto* fx = dynamic_cast<CSuef*>(g.control().effects());
    ASSERT_TRUE(fx);
    // The last three bytes before F7 are the effect (1 reverb, 2 chorus), the parameter number and
    // its value. Type 8 is translated to the XG pair (4, 7).
    g.send({0xF0, 0x7F, 0x7F, 0x04, 0x05, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x08, 0xF7}); // reverb type 8
    EXPECT_EQ(blockValue(*fx, CSuef::kReverb, CKveffIF::kTypeMsb), 4);
    EXPECT_EQ(blockValue(*fx, CSuef::kReverb, CKveffIF::kTypeLsb), 7);
    g.send({0xF0, 0x7F, 0x7F, 0x04, 0x05, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x40, 0xF7}); // reverb time
    EXPECT_EQ(blockValue(*fx, CSuef::kReverb, CKveffIF::kParameter, 0), CSuef::gm2ReverbTime(64));
    g.send({0xF0, 0x7F, 0x7F, 0x04, 0x05, 0x01, 0x01, 0x01, 0x01, 0x02, 0x00, 0x05, 0xF7}); // chorus type 5
    EXPECT_EQ(blockValue(*fx, CSuef::kChorus, CKveffIF::kTypeMsb), 67);
    // Depth follows the flanger selected above, so the expected value comes from the flanger's own
    // depth map.
    g.send({0xF0, 0x7F, 0x7F, 0x04, 0x05, 0x01, 0x01, 0x01, 0x01, 0x02, 0x02, 0x7F, 0xF7}); // depth
    EXPECT_EQ(blockValue(*fx, CSuef::kChorus, CKveffIF::kParameter, 1), CSuef::gm2DepthFlanger(127));
}

} // namespace
} // namespace tess::synthtest
