// "Rsec" and "Rtrk" containers and "Ghst" references.
#include "StyleLoadFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace tess {
namespace {

using namespace tess::test;

// Holds only Main C, section index 2, so a test that adds other sections also finds bit 2 set in
// the presence mask.
Bytes baseStyle(const char* sff = "SFF2")
{
    TrackBuilder t;
    t.text(0, 0x06, sff).text(0, 0x06, "Main C").noteOn(0, 8, 60, 100).noteOff(480, 8, 60).endOfTrack(0);
    return SmfBuilder().header(0, 1, 480).track(t).bytes();
}

Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(StyleSectionList, RsecGivesListedSectionsTheirTracksAndDropsTheMissingOnes)
{
    TrackBuilder t;
    t.text(0, 0x06, "Main A").noteOn(0, 9, 36, 100).noteOff(240, 9, 36).endOfTrack(0);
    // Main B is listed, but the track has no marker for it. It therefore gets no presence bit and
    // its track offset stays 0.
    const Bytes rsec = chunk("Rsec", chunk("Sdec", text("Main A,Main B")) + chunk("MTrk", t.body()));
    WorkArea area;
    ASSERT_EQ(loadStyle(area, baseStyle() + rsec), kAccLoadOk);
    const StyleHeader& h = area.header();
    EXPECT_EQ(h.dwSectPresent, (1u << 0) | (1u << 2));
    EXPECT_EQ(h.adwSectTrackOfs[1], 0u);
    // Ticks are scaled from 480 to 1920 per quarter, so the note-off at 240 is read back at 960.
    EXPECT_EQ(noteLines(blockEvents(area, h.adwSectTrackOfs[0])),
              (std::vector<std::string>{"0 99 36 100", "960 89 36 0"}));
    EXPECT_EQ(h.abGroupDefault[0], 0); // the last Main section opened
}

TEST(StyleSectionList, RsecTracksTakeGroupPriorityTexts)
{
    // A numbered "fn" text in Main A outranks the Main B opened after it.
    TrackBuilder t;
    t.text(0, 0x06, "Main A").text(0, 0x01, "fn1:Main A").noteOn(0, 9, 36, 100).noteOff(240, 9, 36);
    // The delta of 1680 follows the note-off at 240, which puts Main B at tick 1920, one 4/4 bar
    // after Main A.
    t.text(1680, 0x06, "Main B").noteOn(0, 9, 38, 100).noteOff(240, 9, 38).endOfTrack(0);
    const Bytes rsec = chunk("Rsec", chunk("Sdec", text("Main A,Main B")) + chunk("MTrk", t.body()));
    WorkArea area;
    ASSERT_EQ(loadStyle(area, baseStyle() + rsec), kAccLoadOk);
    const StyleHeader& h = area.header();
    EXPECT_EQ(h.dwSectPresent, 0b111u);
    EXPECT_EQ(h.abGroupDefault[0], 0);
    EXPECT_EQ(h.abGroupDefault[1], 1);
}

TEST(StyleSectionList, RtrkCopiesSourceChannelsOntoMappedChannels)
{
    TrackBuilder t;
    t.text(0, 0x06, "Main A")
        .noteOn(0, 10, 40, 100)
        .noteOn(0, 11, 50, 90)
        .noteOn(0, 5, 70, 90) // not mapped
        .noteOff(480, 10, 40)
        .endOfTrack(0);
    // Each pair names the target first and the source second: tr09-tr10 puts channel 10's notes on
    // channel 9, and tr08-tr11 puts channel 11's on channel 8. Channel 5 is in no pair, so its
    // note must not appear below.
    const Bytes rtrk =
        chunk("Rtrk", chunk("Tdec", text("Main A;tr09-tr10;tr08-tr11,")) + chunk("MTrk", t.body()));
    WorkArea area;
    ASSERT_EQ(loadStyle(area, baseStyle() + rtrk), kAccLoadOk);
    const StyleHeader& h = area.header();
    EXPECT_EQ(h.adwSectTrackOfs[0], kAccPerChannelTracks);
    ASSERT_NE(h.adwChanTrackOfs[0][9], 0u);
    // Both targets share one stored block, so reading it through channel 9 also shows the notes of
    // channel 8.
    EXPECT_EQ(h.adwChanTrackOfs[0][8], h.adwChanTrackOfs[0][9]);
    // Channel 11's note is still sounding at the end: closed on channel 8.
    EXPECT_EQ(noteLines(blockEvents(area, h.adwChanTrackOfs[0][9])),
              (std::vector<std::string>{"0 99 40 100", "0 98 50 90", "1920 89 40 0", "7680 98 50 0"}));
    // The note-off at 480 is stored at 1920, while the one added for the open note lands at 7680,
    // the end of a single 4/4 bar at 1920 per quarter.
    EXPECT_EQ(h.abSectBars[0], 1);
}

TEST(StyleSectionList, GhostReferencesAreRecordedAndLeaveSectionsPending)
{
    struct Case {
        const char* what;
        const char* sff;
        std::string path;
        // One bit per section still waiting for its data; 0xFFFFF sets all twenty, for a reference
        // to the whole style.
        uint32_t pending;
        int32_t kind;
    };
    const Case cases[] = {
        {"whole style", "Nothing", "D:\\STYLES\\Pop.sty", 0xFFFFF, 0},
        {"one section's track", "SFF2", "STYLES/Pop.STY/Main A Part/MTrk.GST", 1u << 0, 1},
        {"one channel's track", "SFF2", "STYLES/Pop.STY/Main B/tr09.gst", 1u << 1, 3},
    };
    for (const Case& c : cases) {
        const Bytes path = text(c.path);
        // Only the low byte of the result is the kind, so the rest is masked off before comparing.
        EXPECT_EQ(acc_ParseGhostPath(path.data(), uint32_t(path.size())) & 0xFF, c.kind) << c.what;
        WorkArea area;
        ASSERT_EQ(loadStyle(area, baseStyle(c.sff) + chunk("Ghst", path)), kAccLoadOk) << c.what;
        const StyleHeader& h = area.header();
        EXPECT_EQ(h.dwSectPending, c.pending) << c.what;
        if (c.kind == 0) {
            EXPECT_NE(h.dwGhostStyleOfs, 0u);
        } else if (c.kind == 1) {
            EXPECT_EQ(h.adwSectTrackOfs[0] & kAccGhostBit, kAccGhostBit);
        } else {
            // For a single channel the top 12 bits of the offset word hold 0x800 as the mark plus
            // the channel, here 0x809 for tr09.
            EXPECT_EQ(h.adwChanTrackOfs[1][9] >> 20, 0x800u | 9u);
        }
    }
    // One broken part per path: the style suffix, the section name, the track name, a channel
    // above 15, and the last suffix.
    const char* invalid[] = {"Pop.mid", "Pop.STY/Nothing/MTrk.GST", "Pop.STY/Main A/xx.GST", "Pop.STY/Main A/tr16.GST",
                             "Pop.STY/Main A/MTrk.txt"};
    for (const char* p : invalid) {
        const Bytes path = text(p);
        EXPECT_EQ(acc_ParseGhostPath(path.data(), uint32_t(path.size())), -1) << p;
    }
}

} // namespace
} // namespace tess
