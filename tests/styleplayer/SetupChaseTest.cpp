// The set-up chase drops set-up messages that would change nothing.
#include "styleplayer/SetupChaseMngr.h"

#include <gtest/gtest.h>

#include <vector>

namespace tess {
namespace {

// Feeds tables of messages to a SetupChaseMngr and compares each answer: true for a message to
// send on, false for one to drop. The object carries state, and a call can record its value
// whether or not the message passes, so the order of calls decides the answers. Each row therefore
// starts with a new object and plays its earlier messages before the one under test. Channel
// messages, XG parameter changes and tempo each have their own call.
struct Msg {
    uint8_t status, ch, d1, d2;
};

TEST(SetupChase, ChannelMessages)
{
    struct Case {
        const char* what;
        std::vector<Msg> before;
        Msg msg;
        bool passes;
    };
    // Rows with no earlier messages are judged against the reset state: on channel 0, volume 100,
    // program 0 and pitch bend 0/64 (64 * 128 + 0 = 8192) count as already set. Channel 8 differs,
    // since the same program change passes there. Bank select returns false but is remembered:
    // after bank 8, program 0 passes.
    const Case cases[] = {
        {"volume at the default after a reset", {}, {0xB0, 0, 7, 100}, false},
        {"volume at another value", {}, {0xB0, 0, 7, 90}, true},
        {"the same value twice passes once", {{0xB0, 0, 7, 90}}, {0xB0, 0, 7, 90}, false},
        {"back to the default after another value", {{0xB0, 0, 7, 90}}, {0xB0, 0, 7, 100}, true},
        {"sustain never passes", {}, {0xB0, 0, 64, 127}, false},
        {"bank select is only recorded", {}, {0xB0, 0, 0, 1}, false},
        {"data entry without a selection", {}, {0xB0, 0, 6, 5}, false},
        {"data entry on RPN 0/0", {{0xB0, 0, 101, 0}, {0xB0, 0, 100, 0}}, {0xB0, 0, 6, 5}, true},
        {"data entry on an untracked RPN", {{0xB0, 0, 101, 0}, {0xB0, 0, 100, 5}}, {0xB0, 0, 6, 5}, false},
        {"portamento control always", {}, {0xB0, 0, 84, 60}, true},
        {"program change to the same voice", {}, {0xC0, 0, 0, 0}, false},
        {"program change on channel 8 to program 0 with bank 0/0", {}, {0xC0, 8, 0, 0}, true},
        {"program change to another program", {}, {0xC0, 0, 5, 0}, true},
        {"program change after a bank change", {{0xB0, 0, 0, 8}}, {0xC0, 0, 0, 0}, true},
        {"pitch bend at the centre", {}, {0xE0, 0, 0, 64}, false},
        {"pitch bend away from the centre", {}, {0xE0, 0, 0, 70}, true},
        {"note-on", {}, {0x90, 0, 60, 100}, true},
        {"note-off", {}, {0x80, 0, 60, 0}, true},
        {"channel pressure", {}, {0xD0, 0, 5, 0}, false},
        {"channel 16", {}, {0x90, 16, 60, 100}, false},
    };
    for (const Case& c : cases) {
        SetupChaseMngr chase;
        // These answers are ignored; only the state the calls leave behind matters.
        for (const Msg& m : c.before)
            chase.chaseChannelMessage(m.status, m.ch, m.d1, m.d2);
        EXPECT_EQ(chase.chaseChannelMessage(c.msg.status, c.msg.ch, c.msg.d1, c.msg.d2), c.passes) << c.what;
    }
}

TEST(SetupChase, ParameterChangesAndTempo)
{
    struct Case {
        const char* what;
        uint8_t hh, mm, ll;
        std::vector<uint8_t> data;
        bool passes;
    };
    const Case cases[] = {
        {"variation type with two bytes", 0x02, 0x01, 0x40, {0x05, 0x01}, true},
        {"variation type with one byte", 0x02, 0x01, 0x40, {0x05}, false},
        {"a data byte 255", 0x02, 0x01, 0x40, {0x05, 0xFF}, false},
        {"reverb return", 0x02, 0x01, 0x0C, {0x30}, true},
        {"address not tracked", 0x02, 0x01, 0x0E, {0x30}, false},
        {"multi part volume", 0x08, 0x03, 0x0B, {0x30}, false},
        {"multi part mode", 0x08, 0x03, 0x07, {0x01}, true},
        {"drum setup level", 0x30, 0x24, 0x02, {0x40}, true},
    };
    for (const Case& c : cases) {
        SetupChaseMngr chase;
        EXPECT_EQ(chase.chaseXgParameter(c.hh, c.mm, c.ll, c.data.data(), uint32_t(c.data.size())), c.passes)
            << c.what;
        // A refused row would return false again anyway, so the repeat proves something only for
        // accepted ones.
        if (c.passes) { // recorded: the same again changes nothing
            EXPECT_FALSE(chase.chaseXgParameter(c.hh, c.mm, c.ll, c.data.data(), uint32_t(c.data.size()))) << c.what;
        }
    }
    SetupChaseMngr chase;
    // The first call also records the tempo, so the order of these two checks matters.
    EXPECT_TRUE(chase.chaseTempo(600000));
    EXPECT_FALSE(chase.chaseTempo(600000));
    // They start at 0 so that the 127s checked below can come only from getRpn.
    uint8_t msb = 0, lsb = 0, v = 0;
    chase.getRpn(0, &msb, &lsb, &v);
    EXPECT_EQ(msb, 127); // the null RPN after a reset
    EXPECT_EQ(lsb, 127);
}

} // namespace
} // namespace tess
