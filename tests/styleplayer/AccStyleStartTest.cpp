// What a style start sends: channel settings of the setup part, the stored
// drum-setup events, the reverb and chorus setup and the variation mirror.
#include "AccRecordingHost.h"
#include "StyleLoadFixtures.h"
#include "styleplayer/AccEngine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tess {
namespace {

using namespace tess::test;

bool has(const std::vector<std::string>& lines, const std::string& s)
{
    return std::find(lines.begin(), lines.end(), s) != lines.end();
}

// Loads a one-bar "Main A" after the setup events in t: what the start sent.
std::vector<std::string> startLines(TrackBuilder& t)
{
    t.text(0, 0x06, "Main A").endOfTrack(1920);
    const Bytes bytes = SmfBuilder().header(0, 1, 480).track(t).bytes();
    AccRecordingHost host;
    acc_VInit();
    EXPECT_EQ(acc_LoadStyle(bytes.data(), uint32_t(bytes.size()), 0, 1, 8), 0);
    return host.take();
}

TEST(AccStyleStart, SetupPartReachesTheInstrumentAtTheStart)
{
    TrackBuilder t;
    t.text(0, 0x06, "SFF2")
        .sysEx(0, {0x43, 0x10, 0x4C, 0x30, 0x24, 0x02, 0x40, 0xF7})       // drum setup 1, note 36
        .sysEx(0, {0x43, 0x10, 0x4C, 0x0A, 0x03, 0x60, 0x05, 0xF7})       // channel setting A
        .sysEx(0, {0x43, 0x73, 0x01, 0x52, 0x33, 0x04, 0x60, 0x00, 0x09, 0xF7}) // part parameter
        .sysEx(0, {0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0x10, 0xF7}) // reverb type
        .sysEx(0, {0x43, 0x10, 0x4C, 0x02, 0x01, 0x40, 0x05, 0x01, 0xF7}); // variation type
    const auto lines = startLines(t);
    EXPECT_TRUE(has(lines, "P 02 01 40 05 01")) << "variation type mirrored and sent";
    EXPECT_TRUE(has(lines, "P 02 01 00 01 10")) << "reverb type";
    EXPECT_TRUE(has(lines, "P 02 01 0C 40")) << "reverb return when the style sets none";
    EXPECT_TRUE(has(lines, "P 0A 03 60 05"));
    EXPECT_TRUE(has(lines, "X 43 73 01 52 33 04 60 00 09"));
    EXPECT_TRUE(has(lines, "P 08 08 07 03")) << "rhythm part mode";
    EXPECT_TRUE(has(lines, "P 30 24 02 40")) << "stored drum setup replayed";
    EXPECT_EQ(g_acc.effectMirror[0x40], 0x05);
}

TEST(AccStyleStart, EachPartParameterKindIsSentForItsChannelOnly)
{
    TrackBuilder t;
    t.text(0, 0x06, "SFF2")
        .sysEx(0, {0x43, 0x73, 0x01, 0x52, 0x33, 0x04, 0x60, 0x00, 0x09, 0xF7})
        .sysEx(0, {0x43, 0x73, 0x01, 0x52, 0x33, 0x05, 0x61, 0x00, 0x0A, 0xF7})
        .sysEx(0, {0x43, 0x73, 0x01, 0x52, 0x33, 0x06, 0x62, 0x00, 0x0B, 0xF7});
    std::vector<std::string> sent;
    for (const std::string& l : startLines(t))
        if (l.rfind("X 43 73 01 52 33", 0) == 0)
            sent.push_back(l);
    EXPECT_EQ(sent, (std::vector<std::string>{"X 43 73 01 52 33 04 60 00 09", "X 43 73 01 52 33 05 61 00 0A",
                                              "X 43 73 01 52 33 06 62 00 0B"}));
}

TEST(AccStyleStart, PartsTakeTheirSetupFromTheStyle)
{
    TrackBuilder t;
    t.text(0, 0x06, "SFF2").program(0, 11, 33).control(0, 12, 7, 77);
    startLines(t);
    // Both part channels of a MIDI channel read the style's record for it.
    for (uint32_t set : {0u, 16u}) {
        EXPECT_EQ(g_acc.parts[set + 11].abSetup[acs::kProgram], 33) << set;
        EXPECT_EQ(g_acc.parts[set + 12].abSetup[acs::kVolume], 77) << set;
        EXPECT_EQ(g_acc.parts[set + 13].abSetup[acs::kVolume], kAccChannelSetupDefault[acs::kVolume]) << set;
    }
}

} // namespace
} // namespace tess
