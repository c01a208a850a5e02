// Packed event words, the part parameter message and tempo scaling.
#include "AccRecordingHost.h"
#include "styleplayer/AccEventOutput.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

using namespace tess::test;
using Lines = std::vector<std::string>;

TEST(AccEventOutput, WordsBecomeMessages)
{
    AccRecordingHost host;
    // `a` and `b` are the format pair given with the words. The cases send with 4 and 16, and the
    // pair 3 and 0 shows that other formats are dropped.
    struct Case {
        const char* what;
        std::vector<uint32_t> words;
        bool block;
        uint32_t a, b;
        Lines sent;
    };
    // A note ends through a note-on with velocity 0, so that one must pass while the 8A status
    // sends nothing. In a block, parameters at 0x42 and 0x43 share one message with both values in
    // order; 0x44 does not follow 0x42 directly, so it needs its own.
    const Case cases[] = {
        {"note-on", {accShortWord(0x9A, 60, 100)}, false, 4, 16, {"9A 3C 64"}},
        {"note-on velocity 0 is sent", {accShortWord(0x9A, 60, 0)}, false, 4, 16, {"9A 3C 00"}},
        {"note-off status sends nothing", {accShortWord(0x8A, 60, 0)}, false, 4, 16, {}},
        {"system status sends nothing", {accShortWord(0xF0, 1, 2)}, false, 4, 16, {}},
        {"another format pair sends nothing", {accShortWord(0x9A, 60, 1)}, false, 3, 0, {}},
        {"program change", {accShortWord(0xCB, 5)}, false, 4, 16, {"CB 05"}},
        {"parameter change", {accParamWord(0x08, 0x0A, 0x07, 0x01)}, false, 4, 16, {"P 08 0A 07 01"}},
        {"consecutive parameters merge", {accParamWord(2, 1, 0x42, 0x10), accParamWord(2, 1, 0x43, 0x20)}, true, 4, 16,
         {"P 02 01 42 10 20"}},
        {"a gap sends them apart", {accParamWord(2, 1, 0x42, 0x10), accParamWord(2, 1, 0x44, 0x20)}, true, 4, 16,
         {"P 02 01 42 10", "P 02 01 44 20"}},
        {"channel messages in a block one by one", {accShortWord(0xBA, 7, 1), accShortWord(0xBA, 10, 2)}, true, 4, 16,
         {"BA 07 01", "BA 0A 02"}},
    };
    for (const Case& c : cases) {
        if (c.block)
            acc_SendEventBlock(c.words.data(), uint32_t(c.words.size()), c.a, c.b);
        else
            acc_SendEvent(c.words[0], c.a, c.b);
        EXPECT_EQ(host.take(), c.sent) << c.what;
    }
    acc_SendPartParam(0x61, 12, 200);
    acc_SendPartParam(0x63, 12, 1);
    // 0C is the part, 12. The value 200 is 0xC8 and goes out as 48, its low seven bits, since data
    // bytes inside such a message must stay below 0x80. Parameter 0x63 adds no line.
    EXPECT_EQ(host.take(), (Lines{"X 43 73 01 52 33 0C 61 00 48"}));
}

TEST(AccEventOutput, WithoutHostNothingIsSent)
{
    acc_SetHost(nullptr);
    acc_SendEvent(accShortWord(0x9A, 60, 100)); // must not crash
    EXPECT_EQ(acc_Host(), nullptr);
}

TEST(AccEventOutput, StyleTempoEventsKeepTheirRatioToTheVoiceTempo)
{
    StyleHeader h{};
    h.dwTotalSize = 1;
    h.dwTempo = 500000;
    // The engine now points at a local variable, so the pointer has to be cleared before the test
    // returns.
    g_acc.pCurStyle = &h;
    struct Case {
        uint32_t voiceTempo, event, sent;
    };
    // The event is scaled by voice tempo over style tempo: 250000 * 600000 / 500000 = 300000. A
    // voice tempo of 0 leaves it unchanged. The last two cases meet the limits: 24000000 is held
    // at 12000000, and 60000 is raised to 120000.
    const Case cases[] = {{600000, 250000, 300000}, {0, 250000, 250000}, {600000, 500000, 600000},
                          {12000000, 1000000, 12000000}, {200000, 150000, 120000}};
    for (const Case& c : cases) {
        h.dwVoiceTempo = c.voiceTempo;
        EXPECT_EQ(acc_StyleTempoEvent(c.event), c.sent) << c.voiceTempo << " " << c.event;
    }
    // The ratio is fixed point with 0x10000 as 1, the second argument over the first, so 250000 /
    // 500000 is 0x8000. A first argument of 0 gives 1 instead of a division by zero.
    EXPECT_EQ(acc_TempoRatio(0, 5), 0x10000u);
    EXPECT_EQ(acc_TempoRatio(500000, 250000), 0x8000u);
    g_acc.pCurStyle = nullptr;
    EXPECT_EQ(acc_StyleTempo(), 500000u);
}

} // namespace
} // namespace tess
