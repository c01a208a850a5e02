// Dispatch of internal events by the control object: the receive-control
// bits, receive-channel routing, which system a system event reaches, the A/D
// part's receive channel, and the answers of parameter queries.

#include <gtest/gtest.h>

#include <memory>

#include "ToneGeneratorTestSupport.h"
#include "synth/control/ToneGeneratorControl.h"

namespace tess::synthtest {
namespace {

using kvsyn::pelmar::PART_C;
using kvsyn::pelmar::ToneGeneratorControl;

void event(ToneGeneratorControl& c, int kind, int d1, int d2, int address)
{
    const std::uint8_t e[4] = {static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(d1),
                               static_cast<std::uint8_t>(d2), static_cast<std::uint8_t>(address)};
    c.eventInput(e, 4);
}

std::uint8_t query(ToneGeneratorControl& c, int kind, int d1, int d2, int address)
{
    const std::uint8_t q[4] = {static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(d1),
                               static_cast<std::uint8_t>(d2), static_cast<std::uint8_t>(address)};
    return c.queryParameter(q);
}

TEST(EventDispatchTest, NothingActsBeforeInitialisation)
{
    auto c = std::make_unique<ToneGeneratorControl>();
    event(*c, 0x90, 60, 100, 0);
    c->tick();
    EXPECT_EQ(query(*c, 0x08, 0x0B, 0, 0), 255);
    EXPECT_EQ(query(*c, 0x00, 0x04, 0, 0), 255);
}

TEST(EventDispatchTest, NoteOnHoldPassesNoteOffs)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    auto& c = g.control();
    event(c, 0x90, 60, 64, 0);
    ASSERT_EQ(c.part(0).manager(0).keyCount(), 1);
    event(c, 0x7F, 1, 1, 0); // bit 6: note-ons with a velocity are ignored
    event(c, 0x90, 62, 64, 0);
    EXPECT_EQ(c.part(0).manager(0).keyCount(), 1);
    event(c, 0x90, 60, 0, 0); // a velocity 0 note-on still releases
    EXPECT_TRUE(c.part(0).manager(0).firstKey()->released());
    event(c, 0x7F, 1, 0, 0);
    event(c, 0x90, 62, 64, 0);
    EXPECT_EQ(c.part(0).manager(0).keyCount(), 2);
}

TEST(EventDispatchTest, ReceiveChannelRouting)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    auto& c = g.control();
    event(c, 0xB0, 7, 50, 3);
    EXPECT_EQ(c.part(3).get(PART_C::Volume), 50);
    EXPECT_EQ(c.part(5).get(PART_C::Volume), 100);
    event(c, 0x08, 0x04, 3, 5); // part 5 listens to channel 3
    EXPECT_EQ(c.routingBits(0) & 1, 1);
    EXPECT_EQ(c.routingBits(1) & 1, 0);
    event(c, 0xB0, 7, 60, 3);
    EXPECT_EQ(c.part(3).get(PART_C::Volume), 60);
    EXPECT_EQ(c.part(5).get(PART_C::Volume), 60);
    event(c, 0xB0, 7, 70, 5); // nobody listens to channel 5 now
    EXPECT_EQ(c.part(5).get(PART_C::Volume), 60);
    // Addresses naming no part drop the event.
    for (int address : {0x10, 0x41, 0x7F, 0x80, 0xDF, 0xE1})
        event(c, 0x08, 0x0B, 1, address);
    for (int p = 0; p < 17; ++p)
        EXPECT_NE(c.part(p).get(PART_C::Volume), 1) << p;
}

TEST(EventDispatchTest, WhichSystemASystemEventReaches)
{
    struct Case {
        int kind, param, value, address;
        int volume0, volume1; // master volume of systems 0 and 1 after the event
    };
    for (const Case k : {Case{0x00, 4, 50, 0x00, 50, 127}, Case{0x00, 4, 50, 0x40, 127, 50},
                         Case{0x00, 4, 50, 0xFF, 50, 50}, Case{0x00, 4, 50, 0x90, 127, 127},
                         Case{0x70, 4, 50, 0x40, 127, 50}, Case{0x70, 4, 50, 0xC0, 127, 127}}) {
        ToneGenerator g;
        ASSERT_TRUE(g.tg);
        auto& c = g.control();
        event(c, k.kind, k.param, k.value, k.address);
        EXPECT_EQ(c.system(0).masterVolume(), k.volume0) << k.kind << " " << k.address;
        EXPECT_EQ(c.system(1).masterVolume(), k.volume1) << k.kind << " " << k.address;
    }
    // Master tune nibbles reach both systems from a group address, none from 80..FE.
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    auto& c = g.control();
    event(c, 0x00, 2, 5, 0x90);
    EXPECT_EQ(c.system(0).tuneNibble(2), 0);
    event(c, 0x00, 2, 5, 0x00);
    EXPECT_EQ(c.system(0).tuneNibble(2), 5);
    EXPECT_EQ(c.system(1).tuneNibble(2), 5);
}

TEST(EventDispatchTest, AdPartListensOnItsWholeAddress)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    auto& c = g.control();
    event(c, 0x10, 0x04, 0x40, 0xE0); // the A/D part listens to group 1's channel 0
    event(c, 0xB0, 10, 30, 0x00);     // group 0, channel 0: not the A/D part's
    EXPECT_EQ(c.adPart().get(31), 0);
    event(c, 0xB0, 10, 30, 0x40);
    EXPECT_EQ(c.adPart().get(31), 30);
}

TEST(EventDispatchTest, QueriesAnswerByKind)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    auto& c = g.control();
    event(c, 0x90, 60, 100, 0);
    struct Case {
        int kind, d1, address, answer;
    };
    for (const Case k : {Case{0x08, 0x0B, 0x00, 100}, Case{0x08, 0x0B, 0x7F, 255}, Case{0xB0, 0x07, 0x00, 100},
                         Case{0x90, 60, 0x00, 255}, Case{0x62, 0, 0x00, 255}, Case{0x00, 0x04, 0x00, 127},
                         Case{0x00, 0x04, 0xFF, 255}, Case{0x78, 0x01, 0x00, 4}, Case{0x78, 0x04, 0x00, 1},
                         Case{0x78, 0x05, 0x00, 1}, Case{0x78, 0x06, 0x00, 255}, Case{0x10, 0x0E, 0xE0, 0},
                         Case{0x10, 0x05, 0xE0, 0}, Case{0x31, 40, 0x00, 64}, Case{0x32, 40, 0x00, 0}, Case{0x55, 0, 0, 255}})
        EXPECT_EQ(query(c, k.kind, k.d1, 0, k.address), k.answer) << k.kind << " " << k.d1;
}

TEST(EventDispatchTest, KeyBasedDrumControlChangesTheSetupNote)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    auto& setup = g.control().drumSetup(0); // part 9 plays drum setup 1
    const int level = setup.get(40, 2);
    // GM2 key-based instrument control on channel 10, key 40: level 32, pan 0, reverb 100, chorus 90.
    g.send({0xF0, 0x7F, 0x7F, 0x0A, 0x01, 0x09, 40, 7, 32, 10, 0, 91, 100, 93, 90, 0xF7});
    EXPECT_EQ(setup.get(40, 2), level * 32 / 64);
    EXPECT_EQ(setup.get(40, 4), 1); // pan 0 is taken as 1
    EXPECT_EQ(setup.get(40, 5), 100);
    EXPECT_EQ(setup.get(40, 6), 90);
    // A part without a drum setup changes nothing.
    g.send({0xF0, 0x7F, 0x7F, 0x0A, 0x01, 0x00, 41, 91, 5, 0xF7});
    EXPECT_NE(setup.get(41, 5), 5);
}

} // namespace
} // namespace tess::synthtest

namespace tess::synthtest {
namespace {

TEST(EventDispatchTest, ControllerDestinationRowsForTheAssignableSource)
{
    // Kind 72 sub-code 3F sets XG multi-part 60 (part row 99) only for 1..31
    // or 64..95, first resetting rows 100..105 (variant 1); sub-codes 30..32
    // set 61..63 (rows 100..102) as they come.
    struct Case {
        int subCode, value;
        int row;      // the row the value lands in
        int expected; // that row's value afterwards
        bool resets;  // rows 100..105 back to their defaults first
    };
    const Case cases[] = {
        {0x3F, 31, 99, 31, true},  {0x3F, 32, 99, 17, false}, {0x3F, 63, 99, 17, false},
        {0x3F, 64, 99, 64, true},  {0x3F, 95, 99, 95, true},  {0x3F, 96, 99, 17, false},
        {0x3F, 0, 99, 17, false},  {0x30, 70, 100, 70, false},  {0x31, 70, 101, 70, false},
        {0x32, 90, 102, 90, false},
    };
    for (const Case& c : cases) {
        ToneGenerator g;
        ASSERT_TRUE(g.tg);
        auto& ctl = g.control();
        PART_C& part = ctl.part(2);
        for (int row = 100; row <= 105; ++row) // away from their defaults
            event(ctl, 0x08, 0x61 + row - 100, 50, 2);
        event(ctl, 0x72, c.subCode, c.value, 2);
        EXPECT_EQ(part.get(c.row), c.expected) << c.subCode << " " << c.value;
        for (int row = 100; row <= 105; ++row) {
            if (row == c.row)
                continue;
            const int kept = c.resets ? (row <= 102 ? 64 : 0) : 50;
            EXPECT_EQ(part.get(row), kept) << c.subCode << " " << c.value << " row " << row;
        }
    }
}

} // namespace
} // namespace tess::synthtest
