// What a part does with its events: the receive switches, the controller
// rules (reset all controllers, mono and poly), the held-note store and its
// replay, and the parts' start-up modes.

#include <gtest/gtest.h>

#include "ToneGeneratorTestSupport.h"

namespace tess::synthtest {
namespace {

using kvsyn::pelmar::PART_C;
using kvsyn::pelmar::PartModulation;

void event(ToneGenerator& g, int kind, int d1, int d2, int address)
{
    const std::uint8_t e[4] = {static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(d1),
                               static_cast<std::uint8_t>(d2), static_cast<std::uint8_t>(address)};
    g.control().eventInput(e, 4);
}

int soundingKeys(PART_C& p)
{
    int n = 0;
    for (auto* k = p.manager(0).firstKey(); k; k = k->next)
        n += k->released() ? 0 : 1;
    return n;
}

void xgPart(ToneGenerator& g, int p, int address, int value) { g.send({0xF0, 0x43, 0x10, 0x4C, 0x08, p, address, value, 0xF7}); }

TEST(PartEventTest, SustainPedalHoldsFromSixtyFourUp)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    PART_C& p = g.control().part(0);
    auto held = [&p] {
        int n = 0;
        for (auto* k = p.manager(0).firstKey(); k; k = k->next)
            n += (k->state() & kvsyn::pelmar::NKEY_C::PedalHeld) ? 1 : 0;
        return n;
    };
    g.send({0x90, 60, 100});
    g.send({0xB0, 64, 127});
    g.send({0x80, 60, 0});
    EXPECT_EQ(held(), 1);
    g.send({0xB0, 64, 64}); // still down
    EXPECT_EQ(held(), 1);
    g.send({0xB0, 64, 63}); // up: the held key lets go
    EXPECT_EQ(held(), 0);
}

TEST(PartEventTest, ReceiveSwitchesGateTheirMessages)
{
    struct Case {
        int xgSwitch; // XG address of the receive switch
        std::vector<int> message;
        int row, before, after; // the row the message changes, with the switch off and on
    };
    const Case cases[] = {
        {0x32, {0xC3, 5}, PART_C::Program, 0, 5},
        {0x33, {0xB3, 7, 40}, PART_C::Volume, 100, 40},
        {0x38, {0xB3, 1, 40}, -1, 0, 40},
    };
    for (const Case& c : cases) {
        ToneGenerator g;
        ASSERT_TRUE(g.tg);
        PART_C& p = g.control().part(3);
        xgPart(g, 3, c.xgSwitch, 0);
        std::vector<std::uint8_t> m(c.message.begin(), c.message.end());
        // Row -1: the modulation wheel's source value.
        const auto read = [&] { return c.row < 0 ? p.modulation().sourceValue(PartModulation::ModWheel, 0) : p.get(c.row); };
        (void)g.tg->sendMidi(m.data(), static_cast<int>(m.size())); // always 0
        EXPECT_EQ(read(), c.before) << c.xgSwitch;
        xgPart(g, 3, c.xgSwitch, 1);
        (void)g.tg->sendMidi(m.data(), static_cast<int>(m.size())); // always 0
        EXPECT_EQ(read(), c.after) << c.xgSwitch;
    }
    // Pitch bend with its switch off and on.
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    PART_C& p = g.control().part(3);
    xgPart(g, 3, 0x30, 0);
    g.send({0xE3, 0x00, 0x50});
    EXPECT_EQ(p.modulation().sourceValue(PartModulation::Bend, 0), 0);
    xgPart(g, 3, 0x30, 1);
    g.send({0xE3, 0x05, 0x50});
    EXPECT_EQ(p.modulation().sourceValue(PartModulation::Bend, 0), 0x50 * 128 + 5 - 8192);
}

TEST(PartEventTest, ReceiveNoteOffIgnoresNoteOnAndNoteOff)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    PART_C& p = g.control().part(0);
    xgPart(g, 0, 0x35, 0);
    g.send({0x90, 60, 100});
    EXPECT_EQ(p.manager(0).keyCount(), 0);
    xgPart(g, 0, 0x35, 1);
    g.send({0x90, 60, 100});
    EXPECT_EQ(soundingKeys(p), 1);
    xgPart(g, 0, 0x35, 0); // switching off lets go of the note
    EXPECT_EQ(soundingKeys(p), 0);
}

TEST(PartEventTest, ControllerRules)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    PART_C& p = g.control().part(2);
    g.send({0xB2, 11, 40});
    g.send({0xB2, 121, 5}); // only value 0 resets
    EXPECT_EQ(p.get(PART_C::Expression), 40);
    g.send({0xE2, 0, 0x60});
    g.send({0xB2, 1, 90});
    g.send({0xB2, 121, 0});
    EXPECT_EQ(p.get(PART_C::Expression), 127);
    EXPECT_EQ(p.modulation().sourceValue(PartModulation::Bend, 0), 0);
    EXPECT_EQ(p.modulation().sourceValue(PartModulation::ModWheel, 0), 0);
    struct Mono {
        int controller, value, monoPoly;
    };
    for (const Mono m : {Mono{126, 17, 1}, Mono{126, 16, 0}, Mono{127, 1, 0}, Mono{127, 0, 1}, Mono{126, 0, 0}}) {
        g.send({0xB2, m.controller, m.value});
        EXPECT_EQ(p.get(PART_C::MonoPoly), m.monoPoly) << m.controller << " " << m.value;
    }
    // All notes off with a value other than 0 does nothing.
    g.send({0x92, 60, 100});
    g.send({0xB2, 123, 1});
    EXPECT_EQ(soundingKeys(p), 1);
    g.send({0xB2, 123, 0});
    EXPECT_EQ(soundingKeys(p), 0);
}

TEST(PartEventTest, HeldNoteStoreAndReplay)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    PART_C& p = g.control().part(1);
    g.send({0x91, 60, 100});
    g.send({0x91, 64, 90});
    g.send({0x91, 67, 80});
    event(g, 0x78, 0x11, 0, 1); // store the held notes
    EXPECT_TRUE(p.storeActive());
    EXPECT_EQ(soundingKeys(p), 0);
    g.send({0x91, 72, 100}); // ignored while the store is active
    EXPECT_EQ(soundingKeys(p), 0);
    g.send({0x81, 64, 0}); // removes 64 from the store
    event(g, 0x78, 0x12, 0, 1); // replay
    EXPECT_FALSE(p.storeActive());
    std::vector<int> notes;
    for (auto* k = p.manager(0).firstKey(); k; k = k->next)
        if (!k->released())
            notes.push_back(k->note());
    EXPECT_EQ(notes, (std::vector<int>{60, 67}));
}

TEST(PartEventTest, StartUpModesAndAllSoundOff)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    auto& c = g.control();
    for (int part = 0; part < 17; ++part)
        EXPECT_EQ(c.part(part).get(PART_C::PartMode), part == 9 ? 2 : 0) << part;
    EXPECT_EQ(c.part(9).get(PART_C::BankMsb), 127);
    EXPECT_EQ(c.part(16).get(PART_C::ReceiveChannel), 0);
    g.send({0x90, 60, 100});
    g.send({0x95, 60, 100});
    event(g, 0x78, 0x10, 0, 0); // all sound off to every part
    EXPECT_EQ(c.part(0).manager(0).keyCount(), 0);
    EXPECT_EQ(c.part(5).manager(0).keyCount(), 0);
}

} // namespace
} // namespace tess::synthtest
