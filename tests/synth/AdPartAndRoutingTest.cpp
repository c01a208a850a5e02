// The A/D part and the part routing: the A/D part's rows and level, its
// receive channel, the routes that serve a part for each lookup, and what the
// effect connection registers hand to the effect unit.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TinyImage.h"
#include "synth/control/ControlTables.h"
#include "synth/control/RenderLink.h"
#include "synth/control/ToneGeneratorControl.h"
#include "synth/effects/CSuefIF.h"

namespace tess::synthtest {
namespace {

using kvsyn::pelmar::ADP_C;
using kvsyn::pelmar::APART_C;
using kvsyn::pelmar::PART_C;
using kvsyn::pelmar::PartRouting;
using kvsyn::pelmar::TGR_AR;
using kvsyn::pelmar::ToneGeneratorControl;

// An effect unit that records the routing entries and parameters it gets.
class SpyEffects : public kvsyn::pelmar::CSuefIF {
public:
    struct Call {
        char op; // 'p' pan, 'l' level, 's' send, 'P' parameter
        int a, b, c, d;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;

    void reset() override {}
    void setSampleRate(float) override {}
    std::uint32_t setBlockFloat(std::int32_t, std::int32_t, std::int32_t, std::int32_t, float) override { return 0; }
    std::uint32_t setBlockData(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const void*) override { return 0; }
    std::uint32_t setBlockValue(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int16_t) override
    {
        return 0;
    }
    std::uint32_t getBlockValue(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int16_t*) override
    {
        return 0;
    }
    void setParameter(std::int32_t code, std::uint8_t index, std::uint8_t value) override
    {
        calls.push_back({'P', code, index, value, 0});
    }
    void setInsertionPan(std::int32_t i, std::int32_t sub, std::int32_t pan) override { calls.push_back({'p', i, sub, pan, 0}); }
    void setInsertionLevel(std::int32_t i, std::int32_t sub, std::int32_t a) override { calls.push_back({'l', i, sub, a, 0}); }
    void setInsertionSend(std::int32_t i, std::int32_t sub, std::int32_t send, std::int32_t a) override
    {
        calls.push_back({'s', i, sub, send, a});
    }
    void updateVariationControl() override {}
    void setPartControllerSource(void*, kvsyn::pelmar::PartControllerCallback) override {}
    void processBlock() override {}

    // The last routing entry of one kind ('s' per send index), or none.
    const Call* last(char op, int send = -1) const
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->op == op && (send < 0 || it->c == send))
                return &*it;
        return nullptr;
    }
};

// A control object on the tiny image with the spy as its effect unit.
struct Rig {
    Rig() : image(buildTinyImage({}))
    {
        kvsyn::WaveTableInfo info;
        ok = kvsyn::prepareWaveTable(image.data(), static_cast<std::uint32_t>(image.size()), &info) &&
             control->init(info.voiceData, info.voiceDataLength, info.imageBase, info.sampleAreaLength, &fx, &link);
    }
    void event(int kind, int d1, int d2, int address)
    {
        const std::uint8_t e[4] = {static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(d1),
                                   static_cast<std::uint8_t>(d2), static_cast<std::uint8_t>(address)};
        control->eventInput(e, 4);
    }
    void variationPart(int v) { event(0x02, 0x01, 0x5B, v); }
    void connection(int v) { event(0x02, 0x01, 0x5A, v); }

    std::vector<std::uint8_t> image;
    SpyEffects fx;
    kvsyn::pelmar::RenderLink link;
    std::unique_ptr<ToneGeneratorControl> control = std::make_unique<ToneGeneratorControl>();
    bool ok = false;
};

TEST(AdPartAndRoutingTest, AdPartRowsDefaultsAndMaps)
{
    Rig r;
    ASSERT_TRUE(r.ok);
    ADP_C& ad = r.control->adPart();
    struct Case {
        int row, value;
    };
    // Defaults after initialisation; the controller rows reset last, so the
    // pan byte they share reads 0 (random, sent as centre).
    for (const Case c : {Case{2, 0}, Case{3, 0}, Case{4, 127}, Case{12, 127}, Case{20, 1}, Case{26, 16},
                         Case{27, 17}, Case{32, 0}, Case{37, 255}})
        EXPECT_EQ(ad.get(c.row), c.value) << c.row;
    // Every map sends its index to the row the table names; others are unsupported.
    struct MapCase {
        int kind, index, row;
    };
    for (const MapCase c : {MapCase{ADP_C::kController, 0x07, 30}, MapCase{ADP_C::kController, 0x5E, 35},
                            MapCase{ADP_C::kXg, 0x04, 12}, MapCase{ADP_C::kXg, 0x11, 15},
                            MapCase{ADP_C::kXg, 0x60, 27}, MapCase{ADP_C::kKind11, 0x80, 36},
                            MapCase{ADP_C::kKind11, 0x10, 29}}) {
        ad.setParameter(c.row, 5);
        EXPECT_EQ(ad.value(c.kind, c.index), ad.get(c.row)) << c.index;
    }
    EXPECT_EQ(ad.value(ADP_C::kXg, 0x05), 0);
    EXPECT_EQ(ad.value(ADP_C::kController, 0x40), 0);
    // Values are clamped by the row's range; rows 0 and 1 are never set.
    ad.event(ADP_C::kXg, 0x0E, 50);
    ad.event(ADP_C::kXg, 0x0E, 0); // pan 1..127
    EXPECT_EQ(ad.get(ADP_C::Pan), 1);
    ad.event(ADP_C::kXg, 0x04, 250); // receive channel 0..223
    EXPECT_EQ(ad.get(ADP_C::ReceiveChannel), 223);
    ad.event(ADP_C::kRow, 0, 9);
    EXPECT_EQ(ad.get(0), 0);
}

TEST(AdPartAndRoutingTest, ControllerSevenSetsRowThirtyAndRecomputesTheLevel)
{
    Rig r;
    ASSERT_TRUE(r.ok);
    ADP_C& ad = r.control->adPart();
    EXPECT_EQ(ad.get(ADP_C::ComputedLevel), 255);
    r.event(0x10, 0x04, 2, 0xE0); // receive channel 2
    r.event(0xB0, 11, 127, 2);    // expression full
    r.event(0xB0, 7, 100, 2);
    EXPECT_EQ(ad.get(30), 100);
    EXPECT_EQ(ad.get(ADP_C::Level), 100); // one byte with the XG level
    const int at100 = ad.get(ADP_C::ComputedLevel);
    r.event(0xB0, 7, 127, 2);
    const int at127 = ad.get(ADP_C::ComputedLevel);
    EXPECT_GT(at127, at100);
    EXPECT_EQ(at127, 255);
    r.event(0x11, 0x80, 40, 0xE0); // kind 11: level offset
    EXPECT_EQ(ad.get(ADP_C::ComputedLevel), 255 - 40);
    r.event(0xB0, 7, 0, 2);
    EXPECT_EQ(ad.get(ADP_C::ComputedLevel), 0);
}

TEST(AdPartAndRoutingTest, ReceiveChannelMakesChannelMessagesReachTheAdPart)
{
    Rig r;
    ASSERT_TRUE(r.ok);
    ADP_C& ad = r.control->adPart();
    r.event(0xB0, 10, 30, 5); // before: the A/D part does not listen
    EXPECT_EQ(ad.get(31), 0);
    EXPECT_EQ(r.control->routingBits(0) & 2, 0);
    r.event(0x10, 0x04, 5, 0xE0);
    EXPECT_EQ(r.control->routingBits(0) & 2, 2);
    EXPECT_EQ(r.control->routingBits(1) & 2, 2);
    r.event(0xB0, 10, 30, 5);
    EXPECT_EQ(ad.get(31), 30);
    EXPECT_EQ(r.control->part(5).get(PART_C::Pan), 30); // the part on channel 5 still gets it
    // Program change only while receive program change (XG 32) is on.
    r.event(0xC0, 0, 7, 5);
    EXPECT_EQ(ad.get(ADP_C::Program), 0);
    r.event(0x10, 0x32, 1, 0xE0);
    r.event(0xC0, 0, 7, 5);
    EXPECT_EQ(ad.get(ADP_C::Program), 7);
    // Assignable controller numbers remember their values.
    r.event(0xB0, 16, 90, 5);
    EXPECT_EQ(ad.assignableValue(0), 90);
    // Queries read through the same maps.
    const std::uint8_t q[4] = {0x10, 0x04, 0, 0xE0};
    EXPECT_EQ(r.control->queryParameter(q), 5);
}

TEST(AdPartAndRoutingTest, AdPartOnTheVariationReachesTheEffectUnit)
{
    Rig r;
    ASSERT_TRUE(r.ok);
    ADP_C& ad = r.control->adPart();
    r.variationPart(0xE0); // the A/D part's address
    EXPECT_EQ(r.control->routing().variation().part(), &ad);
    using Call = SpyEffects::Call;
    ASSERT_TRUE(r.fx.last('p'));
    EXPECT_EQ(*r.fx.last('p'), (Call{'p', 0, 0, 64, 0}));
    EXPECT_EQ(*r.fx.last('l'), (Call{'l', 0, 0, 0, 0})); // computed level 255: no attenuation
    ASSERT_TRUE(r.fx.last('s', 0));
    EXPECT_EQ(*r.fx.last('s', 0), (Call{'s', 0, 0, 0, 8})); // insertion: dry 127, attenuation 0 + 8
    r.fx.calls.clear();
    r.event(0x10, 0x0E, 20, 0xE0); // pan
    r.event(0x10, 0x13, 127, 0xE0); // reverb send
    r.event(0x10, 0x12, 0, 0xE0);   // chorus send (was 0: no change, nothing sent)
    r.event(0x10, 0x12, 1, 0xE0);
    r.event(0x10, 0x11, 90, 0xE0); // dry level: 127 while insertion
    r.event(0x10, 0x14, 50, 0xE0); // variation send: dropped while insertion
    EXPECT_EQ(*r.fx.last('p'), (Call{'p', 0, 0, 20, 0}));
    EXPECT_EQ(r.fx.last('s', 1)->d, 0);
    EXPECT_EQ(r.fx.last('s', 2)->d, kvsyn::pelmar::sendAttenuation(1));
    EXPECT_EQ(r.fx.last('s', 0)->d, 8);
    EXPECT_EQ(r.fx.last('s', 3), nullptr);
    // System connection: the dry level and variation send go through.
    r.connection(1);
    EXPECT_EQ(r.control->routing().connection(), 1);
    EXPECT_NE(r.fx.last('s', 3), nullptr);
    r.fx.calls.clear();
    r.event(0x10, 0x14, 60, 0xE0);
    ASSERT_NE(r.fx.last('s', 3), nullptr);
    r.event(0x10, 0x0B, 100, 0xE0); // expression (row 32) is still 0: the level stays silent
    ASSERT_TRUE(r.fx.last('l'));
    EXPECT_EQ(r.fx.last('l')->c, 255);
    // Disconnecting calls the reset form for the register's block and channel.
    r.fx.calls.clear();
    r.variationPart(127);
    EXPECT_EQ(r.control->routing().variation().part(), nullptr);
    EXPECT_EQ(*r.fx.last('l'), (Call{'l', 0, 0, 255, 0}));
}

TEST(AdPartAndRoutingTest, RoutesOfEachLookup)
{
    Rig r;
    ASSERT_TRUE(r.ok);
    PartRouting& routing = r.control->routing();
    TGR_AR* variation = routing.route(PartRouting::kVariation);
    TGR_AR* elements = routing.route(PartRouting::kElements);
    r.variationPart(3);
    PART_C& onVariation = r.control->part(3);
    PART_C& plain = r.control->part(4);
    ADP_C& ad = r.control->adPart();
    struct Case {
        const APART_C* part;
        int kind;
        TGR_AR* first;
        int count;
    };
    for (const Case c : {Case{&onVariation, 0, elements, 1}, Case{&onVariation, 1, variation, 1},
                         Case{&onVariation, 2, variation, 1}, Case{&onVariation, 3, variation, 1},
                         Case{&plain, 0, elements, 1}, Case{&plain, 1, elements, 1}, Case{&plain, 2, elements, 1},
                         Case{&plain, 3, nullptr, 0}, Case{&ad, 0, nullptr, 0}, Case{&ad, 2, nullptr, 0}}) {
        TGR_AR* out[3] = {};
        EXPECT_EQ(routing.routesOf(c.part, c.kind, out), c.count) << c.part->number() << " " << c.kind;
        EXPECT_EQ(out[0], c.first) << c.part->number() << " " << c.kind;
        EXPECT_EQ(out[c.count], nullptr);
    }
}

TEST(AdPartAndRoutingTest, RegistersConnectOnceAndSendPartValues)
{
    Rig r;
    ASSERT_TRUE(r.ok);
    using Call = SpyEffects::Call;
    PART_C& p = r.control->part(3);
    r.event(0x08, 0x0E, 0, 3); // XG pan 0 (random) on the part
    r.variationPart(3);
    const auto routingCalls = [&r] {
        std::size_t n = 0;
        for (const Call& c : r.fx.calls)
            n += c.op != 'P' ? 1 : 0;
        return n;
    };
    const std::size_t afterFirst = routingCalls();
    ASSERT_TRUE(r.fx.last('p'));
    EXPECT_EQ(*r.fx.last('p'), (Call{'p', 0, 0, 64, 0})); // pan 0 is sent as 64
    r.variationPart(3);
    EXPECT_EQ(routingCalls(), afterFirst); // the same part again: nothing
    r.fx.calls.clear();
    r.event(0xB0, 91, 127, 3); // reverb send
    EXPECT_EQ(*r.fx.last('s', 1), (Call{'s', 0, 0, 1, 0}));
    r.event(0xB0, 94, 100, 3); // variation send while insertion: refused and not sent
    EXPECT_EQ(p.get(PART_C::VariationSend), 0);
    EXPECT_EQ(r.fx.last('s', 3), nullptr);
    r.event(0xB0, 7, 0, 3); // volume 0: the variation level is silent
    ASSERT_TRUE(r.fx.last('l'));
    EXPECT_EQ(r.fx.last('l')->c, 255);
    r.event(0xB0, 7, 127, 3);
    EXPECT_LT(r.fx.last('l')->c, 255);
    // Other parts do not reach the variation's entries.
    r.fx.calls.clear();
    r.event(0xB0, 10, 20, 4);
    EXPECT_EQ(r.fx.last('p'), nullptr);
}

TEST(AdPartAndRoutingTest, OutputModeFollowsTheVariationConnection)
{
    Rig r;
    ASSERT_TRUE(r.ok);
    PART_C& p = r.control->part(2);
    int mode = -1, flags = -1;
    r.control->routing().outputOf(&p, mode, flags);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(flags, 0);
    r.connection(1);
    r.control->routing().outputOf(&p, mode, flags);
    EXPECT_EQ(mode, 0);
    // The effect unit was told the connection (its parameter 21).
    bool told = false;
    for (const SpyEffects::Call& c : r.fx.calls)
        told = told || (c.op == 'P' && c.a == 21 && c.c == 1);
    EXPECT_TRUE(told);
    r.connection(5); // not a connection: ignored
    EXPECT_EQ(r.control->routing().connection(), 1);
    r.event(0x78, 0x08, 1, 2); // internal part parameter 188 of part 2
    r.control->routing().outputOf(&p, mode, flags);
    EXPECT_EQ(mode, 5);
    EXPECT_EQ(flags, 127);
    // A system reset returns the routing to the insertion connection.
    r.variationPart(2);
    r.event(0x00, 0x7E, 0x00, 0xFF); // XG System On
    EXPECT_EQ(r.control->routing().connection(), 0);
    EXPECT_EQ(r.control->routing().variation().part(), nullptr);
}

} // namespace
} // namespace tess::synthtest
