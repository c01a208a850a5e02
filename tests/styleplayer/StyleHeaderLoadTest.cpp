// A hand-built style loads into the expected header, setup area, section
// blocks and channel-table lists.
#include "StyleLoadFixtures.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

using namespace tess::test;

// Loads complete hand-made styles and compares the work area with values worked out by hand. The
// header comes first and holds the offsets by which the tests reach the setup area, the event
// blocks of the sections and the channel-table lists. Times are stored at 1920 per quarter
// whatever the division of the file, so expected ticks are file ticks times 1920 / division.
// Further tests check the built-in channel tables on their own and the rounding of that
// conversion.
constexpr uint8_t kMaker = 0x43;

// 3/4 at 480 per quarter: a setup part, "Main A" (2000 ticks with a note left
// sounding) and an empty "Main B".
Bytes handStyle()
{
    // The first argument of each call is a delta. "Main A" starts at 1440, one 3/4 bar; its notes
    // start at 1440 and 2880, and "Main B" at 1440 + 480 + 960 + 560 = 3440. That makes "Main A"
    // 2000 ticks long, which is no whole number of bars.
    TrackBuilder t;
    t.text(0, 0x06, "SFF2")
        .meta(0, 0x58, {3, 2, 24, 8})
        .tempo(0, 600000)
        .control(0, 0, 0, 0)
        .control(0, 0, 32, 8)
        .program(0, 0, 25)
        .control(0, 1, 7, 90)
        .sysEx(0, {kMaker, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0x10, 0xF7})
        .sysEx(0, {kMaker, 0x10, 0x4C, 0x08, 0x03, 0x11, 0x55, 0xF7})
        .text(0, 0x06, "SInt")
        .text(1440, 0x06, "Main A")
        .noteOn(0, 9, 36, 100)
        .noteOff(480, 9, 36)
        .noteOn(960, 9, 38, 90)
        .text(560, 0x06, "Main B")
        .endOfTrack(0);
    const uint8_t range[6] = {0, 1, 7, 0, 127, 1};
    Bytes out = SmfBuilder().header(0, 1, 480).track(t).bytes();
    const Bytes casm = chunk("CASM", cseg("Main A,Main B", {ctb2(10, 10, range)}));
    out.insert(out.end(), casm.begin(), casm.end());
    return out;
}

TEST(StyleHeaderLoad, HandBuiltStyleGivesHeaderSetupAndSections)
{
    WorkArea area;
    ASSERT_EQ(loadStyle(area, handStyle()), kAccLoadOk);
    const StyleHeader& h = area.header();
    EXPECT_EQ(h.dwTag, kAccTag);
    EXPECT_EQ(h.wResolution, 1920);
    // One bit per section: bit 0 is "Main A" and bit 1 is "Main B".
    EXPECT_EQ(h.dwSectPresent, 0x3u);
    EXPECT_EQ(h.dwSectPending, 0u);
    // 2000 ticks become 8000, and a 3/4 bar is 3 * 1920 = 5760, so the length is rounded up to 2
    // bars.
    EXPECT_EQ(h.abSectBars[0], 2);
    EXPECT_EQ(h.abSectBars[1], 2); // empty section: two bars of silence
    // The high byte is the numerator and the low byte the power of two of the denominator: 0x0302
    // is 3/4. The table lies outside the header and is filled even for sections the style lacks.
    for (uint32_t s = 0; s < kAccSections; ++s)
        EXPECT_EQ(awSectTimeSig[s], 0x0302) << s;
    EXPECT_EQ(h.abTimeSig[0], 3);
    EXPECT_EQ(h.abTimeSig[1], 2);
    EXPECT_EQ(h.dwTempo, 600000u);
    EXPECT_EQ(h.abGroupDefault[0], 1); // the last Main section met
    EXPECT_EQ(h.abGroupDefault[1], 0xFF);

    // Setup area: defaults, program changes with their bank, XG part byte.
    ASSERT_NE(h.dwSetupOfs, 0u);
    EXPECT_EQ(h.dwSetupOfs % 2, 0u);
    const uint8_t* setup = area.data() + h.dwSetupOfs;
    EXPECT_EQ(setup[0], 1);
    EXPECT_EQ(setup[1], 0x10);
    EXPECT_EQ(setup[2], 0xFF); // reverb parameters forgotten by the type
    const uint8_t* ch0 = setup + accChannelSetupOffset(0);
    EXPECT_EQ(ch0[acs::kBankMsb], 0);
    EXPECT_EQ(ch0[acs::kBankLsb], 8);
    EXPECT_EQ(ch0[acs::kProgram], 25);
    EXPECT_EQ(setup[accChannelSetupOffset(1) + acs::kVolume], 90);
    // The second address byte, 03, picks the channel block and the third, 0x11, the field within
    // it.
    EXPECT_EQ(setup[accChannelSetupOffset(3) + acs::kXg11], 0x55);
    // No setup message touches channel 9, so its bank 127 comes from the defaults.
    EXPECT_EQ(setup[accChannelSetupOffset(9) + acs::kBankMsb], 127);
    uint8_t expected[kChannelSetupSize];
    std::copy(std::begin(kAccChannelSetupDefault), std::end(kAccChannelSetupDefault), expected);
    // Channel 5 is not mentioned in the style, so its whole block must equal the default.
    EXPECT_TRUE(std::equal(expected, expected + kChannelSetupSize, setup + accChannelSetupOffset(5)));
    EXPECT_EQ(h.dwSetupEventOfs, h.dwSetupOfs + kSetupAreaSize);
    EXPECT_EQ(area.data()[h.dwSetupEventOfs], 0xFF);

    // Main A re-timed to 1920 per quarter, filled to the bar line, the
    // sounding note closed at the section end.
    const auto events = blockEvents(area, h.adwSectTrackOfs[0]);
    // Each line is tick, status in hex, note and velocity, with ticks counted from the section
    // start. The first note ends at 480 * 4 = 1920 and the second starts at 1440 * 4 = 5760. The
    // close added by the loader is a note-on with velocity 0 at 2 * 5760 = 11520.
    EXPECT_EQ(noteLines(events), (std::vector<std::string>{"0 99 36 100", "1920 89 36 0", "5760 99 38 90",
                                                           "11520 99 38 0"}));
    // Must stop the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), (StoredEvent{11520, {0xFF, 0x2F, 0x00}}));
    const auto empty = blockEvents(area, h.adwSectTrackOfs[1]);
    EXPECT_EQ(empty, (std::vector<StoredEvent>{{11520, {0xFF, 0x2F, 0x00}}}));

    // One list of 16 records for both sections: ours for channel 10, the
    // built-in set for the others.
    ASSERT_NE(h.adwSectCtabOfs[0], 0u);
    EXPECT_EQ(h.adwSectCtabOfs[0], h.adwSectCtabOfs[1]);
    const uint8_t* list = area.data() + h.adwSectCtabOfs[0];
    for (uint32_t ch = 0; ch < 16; ++ch) {
        const uint8_t* rec = list + ch * kCtb2RecordSize;
        EXPECT_EQ(std::string(rec, rec + 4), "Ctb2");
        EXPECT_EQ(rec[7], kCtb2DataLength);
        EXPECT_EQ(rec[ctb::kSrcCh], ch);
        if (ch == 10) {
            EXPECT_EQ(std::string(rec + ctb::kName, rec + ctb::kName + 4), "Test");
            EXPECT_EQ(rec[ctb::kEditable] & 0x80, 0x80);
        } else {
            uint8_t def[kCtb2RecordSize];
            accDefaultCtb2Record(ch, def);
            EXPECT_TRUE(std::equal(def, def + kCtb2RecordSize, rec)) << ch;
        }
    }
    EXPECT_EQ(list[16 * kCtb2RecordSize], 0xFF);
    // The list is the last thing stored, so the total ends right after its closing byte.
    EXPECT_EQ(h.dwTotalSize, h.adwSectCtabOfs[0] + 16 * kCtb2RecordSize + 1);
}

TEST(StyleHeaderLoad, DefaultTablesHoldTheirPresets)
{
    struct Row {
        uint32_t ch;
        const char* name;
        uint8_t range[6];
    };
    // Names are padded with spaces to the full 8 characters, because the comparison takes all 8.
    const Row rows[] = {{0, "Rhythm1 ", {1, 0, 6, 0, 127, 1}}, {10, "Bass    ", {0, 129, 3, 28, 127, 4}},
                        {11, "Chord1  ", {0, 2, 7, 0, 127, 3}}, {15, "Phrase2 ", {1, 1, 7, 0, 127, 1}}};
    for (const Row& r : rows) {
        uint8_t rec[kCtb2RecordSize];
        accDefaultCtb2Record(r.ch, rec);
        EXPECT_EQ(std::string(rec + ctb::kName, rec + ctb::kName + 8), r.name);
        // Destinations stay within channels 8 to 15: source 0 goes to 8, and source 10 to 8 + 2 =
        // 10.
        EXPECT_EQ(rec[ctb::kDstCh], 8 + r.ch % 8);
        for (uint32_t k = 0; k < 3; ++k)
            EXPECT_TRUE(std::equal(r.range, r.range + 6, rec + ctb::kRange0 + 6 * k)) << r.ch;
    }
}

TEST(StyleHeaderLoad, DeltasAreRetimedWithTheRemainderCarried)
{
    struct Case {
        uint16_t division;
        uint32_t delta;
        int events;
        std::vector<uint32_t> stored;
    };
    // At division 1000 one tick is 1.92 stored ticks. The running sums 1.92, 3.84, 5.76 are cut to
    // 1, 3, 5, giving deltas 1, 2, 2. The 13th event falls at 24.96, cut to 24 after 23, so its
    // delta is 1 again. Without the carry each delta would be 1 and the sum 13 instead of 24.
    const Case cases[] = {
        {480, 1, 3, {4, 4, 4}},
        {1920, 7, 2, {7, 7}},
        {1000, 1, 13, {1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1}},
    };
    for (const Case& c : cases) {
        TrackBuilder t;
        t.text(0, 0x06, "SFF2").text(0, 0x06, "Main A");
        for (int i = 0; i < c.events; ++i)
            t.control(c.delta, 8, 7, uint8_t(i));
        t.endOfTrack();
        WorkArea area;
        ASSERT_EQ(loadStyle(area, SmfBuilder().header(0, 1, c.division).track(t).bytes()), kAccLoadOk);
        const auto events = blockEvents(area, area.header().adwSectTrackOfs[0]);
        std::vector<uint32_t> deltas;
        uint32_t last = 0;
        // Only the control changes on channel 8 count. Event ticks are absolute, so each delta is
        // the distance from the previous one.
        for (const auto& e : events)
            if (e.bytes[0] == 0xB8) {
                deltas.push_back(e.tick - last);
                last = e.tick;
            }
        EXPECT_EQ(deltas, c.stored) << c.division;
    }
}

} // namespace
} // namespace tess
