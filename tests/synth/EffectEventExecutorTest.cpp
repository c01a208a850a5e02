// The effect event executor: which internal events become a call of the
// effect unit's parameter entry, with which code, index and value, and which
// make none. A recording effect unit stands in for the real one.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TinyImage.h"
#include "synth/control/RenderLink.h"
#include "synth/control/ToneGeneratorControl.h"
#include "synth/effects/CSuefIF.h"

namespace tess::synthtest {
namespace {

using kvsyn::pelmar::CSuefIF;

// One recorded setParameter call. The defaulted comparison covers all three fields, so a single
// EXPECT_EQ on two of these checks code, index and value together.
struct Call {
    int code, index, value;
    bool operator==(const Call&) const = default;
};

// Only two overrides keep anything: setParameter logs its arguments and setPartControllerSource
// stores the callback pair. The rest are inert, so whatever else the control layer asks of the
// unit leaves no trace in the log.
class RecordingEffects : public CSuefIF {
public:
    void reset() override {}
    void setSampleRate(float) override {}
    std::uint32_t setBlockFloat(std::int32_t, std::int32_t, std::int32_t, std::int32_t, float) override { return 0; }
    std::uint32_t setBlockData(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const void*) override { return 0; }
    std::uint32_t setBlockValue(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int16_t) override { return 0; }
    std::uint32_t getBlockValue(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int16_t*) override { return 0; }
    // Nothing is filtered or merged, so an event that caused two calls would show up as a log of
    // size 2.
    void setParameter(std::int32_t code, std::uint8_t index, std::uint8_t value) override
    {
        calls.push_back({code, index, value});
    }
    void setInsertionPan(std::int32_t, std::int32_t, std::int32_t) override {}
    void setInsertionLevel(std::int32_t, std::int32_t, std::int32_t) override {}
    void setInsertionSend(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void updateVariationControl() override {}
    // The two pointers belong together: context has to be handed back as the first argument of
    // query. Both stay null until the control layer registers a source, which the second test
    // relies on.
    void setPartControllerSource(void* c, kvsyn::pelmar::PartControllerCallback q) override
    {
        context = c;
        query = q;
    }
    void processBlock() override {}

    std::vector<Call> calls;
    void* context = nullptr;
    kvsyn::pelmar::PartControllerCallback query = nullptr;
};

// Packs an event with the kind in the top byte and b1, b2, b3 below it: (0x02, 0x01, 0x43, 0x22)
// becomes 0x02014322. Nothing is masked, so each argument must lie in 0..255 or it spills into the
// byte above.
std::uint32_t word(int kind, int b1, int b2, int b3)
{
    return static_cast<std::uint32_t>(kind) << 24 | static_cast<std::uint32_t>(b1) << 16 |
           static_cast<std::uint32_t>(b2) << 8 | static_cast<std::uint32_t>(b3);
}

TEST(EffectEventExecutorTest, EventsMapToTheirCodeIndexAndValue)
{
    auto image = buildTinyImage();
    kvsyn::WaveTableInfo info;
    ASSERT_TRUE(kvsyn::prepareWaveTable(image.data(), static_cast<std::uint32_t>(image.size()), &info));
    RecordingEffects effects;
    kvsyn::pelmar::RenderLink link;
    // Declared after effects and link, so it is destroyed before the two objects whose addresses
    // init receives.
    auto control = std::make_unique<kvsyn::pelmar::ToneGeneratorControl>();
    ASSERT_TRUE(control->init(info.voiceData, info.voiceDataLength, info.imageBase, info.sampleAreaLength, &effects, &link));

    struct Case {
        int kind, b1, b2, b3;
        // When false, the event must make no call and the call field below is not looked at.
        bool calls;
        Call call;
    };
    for (const Case c : {
             // The first ten variation parameters take two addresses each from 0x42, MSB first.
             // 0x43 is therefore the LSB of parameter 1, index 0. Parameter 10 starts at 0x42 + 2
             // * 9 = 0x54, and its MSB sets bit 7 of the index: 0x80 | 9 = 0x89.
             Case{0x02, 0x01, 0x43, 0x22, true, {10, 0, 0x22}},  // variation parameter 1 LSB
             Case{0x02, 0x01, 0x54, 0x10, true, {10, 0x89, 0x10}}, // parameter 10 MSB
             Case{0x02, 0x01, 0x0E, 5, false, {}},
             Case{0x00, 0x7E, 0x01, 0, false, {}},
             Case{0x00, 0x7E, 0x00, 0, true, {0, 0, 0}},            // XG System On
             Case{0x00, 0x7F, 0x00, 9, true, {0, 0, 0}},            // All Parameter Reset, value 0
             Case{0x70, 0x92, 0x00, 0, true, {0, 0, 0}},            // GM System Off
             Case{0x02, 0x01, 0x00, 1, true, {2, 0, 1}},            // reverb type MSB
             Case{0x02, 0x01, 0x0B, 7, true, {4, 9, 7}},            // reverb parameter 10
             Case{0x02, 0x01, 0x15, 7, true, {4, 15, 7}},           // reverb parameter 16
             Case{0x02, 0x01, 0x2E, 40, true, {16, 0, 40}},         // chorus to reverb
             Case{0x02, 0x01, 0x35, 3, true, {7, 15, 3}},           // chorus parameter 16
             Case{0x02, 0x01, 0x59, 3, true, {20, 0, 3}},           // variation to chorus
             Case{0x02, 0x01, 0x5B, 2, true, {11, 0, 2}},           // variation part
             Case{0x02, 0x01, 0x60, 2, true, {11, 5, 2}},           // variation control depth 5
             Case{0x02, 0x01, 0x75, 2, true, {10, 15, 2}},          // variation parameter 16
             Case{0x02, 0x01, 0x61, 2, false, {}},
             Case{0x02, 0x01, 0x80, 2, false, {}},
             Case{0x02, 0x02, 0x00, 2, false, {}},
             Case{0x71, 0x01, 0x01, 64, true, {23, 0, 64}},         // GM2 reverb time
             Case{0x71, 0x02, 0x04, 64, true, {28, 0, 64}},         // GM2 chorus send to reverb
             Case{0x71, 0x02, 0x05, 64, false, {}},
         }) {
        // One control serves all the cases, so the log must be emptied before each event to hold
        // that event's calls alone.
        effects.calls.clear();
        control->executeEffectEvent(word(c.kind, c.b1, c.b2, c.b3));
        if (!c.calls) {
            EXPECT_TRUE(effects.calls.empty()) << std::hex << c.kind << " " << c.b1 << " " << c.b2;
            continue;
        }
        // This has to be an ASSERT, because the next line reads calls[0], which does not exist in
        // an empty log.
        ASSERT_EQ(effects.calls.size(), 1u) << std::hex << c.kind << " " << c.b1 << " " << c.b2;
        EXPECT_EQ(effects.calls[0], c.call) << std::hex << c.kind << " " << c.b1 << " " << c.b2;
    }
}

TEST(EffectEventExecutorTest, TheEffectUnitReadsAPartsControllers)
{
    auto image = buildTinyImage();
    kvsyn::WaveTableInfo info;
    ASSERT_TRUE(kvsyn::prepareWaveTable(image.data(), static_cast<std::uint32_t>(image.size()), &info));
    RecordingEffects effects;
    kvsyn::pelmar::RenderLink link;
    auto control = std::make_unique<kvsyn::pelmar::ToneGeneratorControl>();
    ASSERT_TRUE(control->init(info.voiceData, info.voiceDataLength, info.imageBase, info.sampleAreaLength, &effects, &link));
    // Proves that init registered a source; the calls below go through this pointer and would
    // crash on null.
    ASSERT_NE(effects.query, nullptr);
    // The -1 fill makes an untouched output visible: a query for a part that does not exist must
    // return 0 and write nothing.
    std::int16_t out[5] = {-1, -1, -1, -1, -1};
    EXPECT_EQ(effects.query(effects.context, 200, out), 0) << "no such part";
    EXPECT_EQ(out[0], -1);
    ASSERT_NE(effects.query(effects.context, 0, out), 0);
    EXPECT_EQ(out[0], 0) << "modulation wheel at rest";
    // A control change on the first channel: controller 1, the modulation wheel, set to 100. It
    // feeds part 0, whose first output was 0 at rest.
    const std::uint8_t wheel[4] = {0xB0, 1, 100, 0};
    control->eventInput(wheel, 4);
    ASSERT_NE(effects.query(effects.context, 0, out), 0);
    EXPECT_GT(out[0], 0) << "modulation wheel moved";
}

} // namespace
} // namespace tess::synthtest
