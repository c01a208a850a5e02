// Chord changes while playing, by retrigger rule, hold mode and part state.
#include "AccRecordingHost.h"
#include "styleplayer/AccChordChange.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

using namespace tess::test;
using Lines = std::vector<std::string>;

// Packs the four fields low byte first: root in bits 0-7, type in 8-15, bass root in 16-23, bass
// type in 24-31. C over G, chord(0, 0, 7, 0), is 0x00070000. Each field is widened before its
// shift, because a uint8_t would be promoted to signed int and a large bass type shifted by 24
// would not fit there.
constexpr uint32_t chord(uint8_t root, uint8_t type, uint8_t bassRoot, uint8_t bassType)
{
    return uint32_t(root) | uint32_t(type) << 8 | uint32_t(bassRoot) << 16 | uint32_t(bassType) << 24;
}

class AccChordChangeTest : public ::testing::Test {
protected:
    // The retrigger and hold loops also call this by hand between cases, as the framework runs it
    // once per test and notes left by one case would spoil the next.
    void SetUp() override
    {
        resetChannels();
        g_acc.state.bPlay = kAccOn;
    }
    // A part following the chord by root transposition, sounding note 60
    // over C major.
    AccPartChannel& sounding(uint8_t rtr, uint8_t ntt = 0)
    {
        // The table lives in the fixture because a bound part goes on reading it: the silent-part
        // test changes t[25] after binding and expects the part to obey. The last take() drops the
        // note-on, so a test sees just what its chord change sends.
        t = table(11, 11, 0, ntt, 11, 0, 127, rtr);
        AccPartChannel& p = bindPart(t, 0, 0);
        g_acc.dwCurChord = chord(0, 0, 0, 0);
        acc_PartNoteOn(p, 60, 100);
        host.take();
        return p;
    }
    AccRecordingHost host;
    std::vector<uint8_t> t;
};

TEST_F(AccChordChangeTest, RetriggerRulesOnAnAudiblePart)
{
    struct Case {
        const char* what;
        uint8_t rtr;
        bool glideOk;
        Lines sent;
        uint8_t slots;
    };
    // Channel 11 gives the status bytes 9B and BB. Going from C to D moves note 60 (3C) to 62 (3E)
    // at the same velocity 100 (64); velocity 0 ends a note. BB 54 3C is controller 84, portamento
    // control, naming 60 as the note to glide from, so it must precede the new note-on.
    const Case cases[] = {
        {"stop", 0, true, {"9B 3C 00"}, 0},
        {"stop for rules 5 and above", 6, true, {"9B 3C 00"}, 0},
        {"glide", 1, true, {"BB 54 3C", "9B 3E 64", "9B 3C 00"}, 1},
        {"unchanged without glide", 1, false, {}, 1},
        {"pitch shift", 2, false, {"BB 54 3C", "9B 3E 64", "9B 3C 00"}, 1},
        {"retrigger", 3, true, {"9B 3C 00", "9B 3E 64"}, 1},
        {"retrigger to the root", 4, true, {"9B 3C 00", "9B 3E 64"}, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        AccPartChannel& p = sounding(c.rtr);
        p.pOutCh->bGlideOk = c.glideOk ? kAccOn : 0;
        acc_AllPartsChordChange(chord(2, 0, 2, 0));
        const Lines sent = host.take();
        // Rules 2 and 4 play on the new root inside the window: D is 62 too.
        EXPECT_EQ(sent, c.sent) << c.what;
        EXPECT_EQ(p.bNoteCnt, c.slots) << c.what;
        EXPECT_EQ(g_acc.state.lChordWindow, -960) << c.what;
    }
}

TEST_F(AccChordChangeTest, PartFallingSilentGlidesItsFirstNoteOutLast)
{
    AccPartChannel& p = sounding(1);
    t[25] = 0xFE; // type 0 no longer allowed: the part falls silent on C major
    // Type 0 is bit 0 of byte 25, and D major is still type 0. The old note gets its glide message
    // and its end, but no 9B 3E 64 follows.
    acc_AllPartsChordChange(chord(2, 0, 2, 0));
    EXPECT_EQ(host.take(), (Lines{"BB 54 3C", "9B 3C 00"}));
    EXPECT_EQ(p.bInactive, kAccOn);
    EXPECT_EQ(p.bGlideNote, 255);
}

TEST_F(AccChordChangeTest, BassChangeMovesOnlyBassRanges)
{
    AccPartChannel& chordPart = sounding(3);
    // The 0x80 bit in the fourth argument is what sets this range apart from the chord part. Both
    // use rule 3, so the chord part would retrigger too if the bass change reached it. The bass
    // moves from 48 to 55, up the seven semitones from C to G.
    auto bassTable = table(10, 10, 0, 0x80, 11, 0, 127, 3);
    AccPartChannel& bass = bindPart(bassTable, 0, 0);
    acc_PartNoteOn(bass, 48, 100);
    host.take();
    acc_AllPartsChordChange(chord(0, 0, 7, 0)); // C/G
    EXPECT_EQ(host.take(), (Lines{"9A 30 00", "9A 37 64"}));
    EXPECT_EQ(chordPart.aSlot[0].bOut, 60);
    EXPECT_EQ(g_acc.state.lChordWindow, -960);
}

TEST_F(AccChordChangeTest, WindowOpensFromNoChordAtTheSameRoot)
{
    AccPartChannel& p = sounding(1);
    // The root is 0 before and after, so leaving type 34 is what has to open the window. It is
    // zeroed first so that a value left by an earlier step cannot pass the check.
    p.bType = 34;
    g_acc.state.lChordWindow = 0;
    acc_PartChordChange(p, chord(0, 0, 0, 0));
    EXPECT_EQ(g_acc.state.lChordWindow, -960);
}

TEST_F(AccChordChangeTest, HoldModesReplayTheHoldList)
{
    auto holdTable = [&](uint8_t mode) {
        auto h = table(11, 11, 0, 0, 11, 0, 127, 1);
        h[54] = mode;
        // 24 units become 1920 ticks, 80 ticks each. Four note and velocity pairs follow; those
        // with note 128 count towards bHoldCnt but sound nothing.
        h[55] = 0, h[56] = 24; // one quarter
        h[57] = 60, h[58] = 90;
        h[59] = 128, h[60] = 0;
        h[61] = 128, h[62] = 0;
        h[63] = 128, h[64] = 0;
        return h;
    };
    for (uint8_t mode : {uint8_t(1), uint8_t(2)}) {
        SetUp();
        auto h = holdTable(mode);
        AccPartChannel& p = bindPart(h, 0, 0);
        EXPECT_EQ(p.bHoldCnt, 4);
        EXPECT_EQ(p.nHoldLen, 1920);
        acc_PartNoteOn(p, 64, 100);
        host.take();
        // With the root still 0, mode 2 ends note 64 and plays the hold note 60 at velocity 90
        // (5A), while mode 1 leaves the part to its rule. A root change replays the list in both
        // modes, moved up to 65 for F.
        acc_AllPartsChordChange(chord(0, 8, 0, 8)); // type change only
        const Lines typeChange = host.take();
        if (mode == 2) {
            EXPECT_EQ(typeChange, (Lines{"9B 40 00", "9B 3C 5A"})) << int(mode);
            EXPECT_EQ(p.nHoldTimer, 1920);
        } else {
            EXPECT_TRUE(typeChange.empty()) << int(mode); // the part action: nothing
        }
        acc_AllPartsChordChange(chord(5, 8, 5, 8)); // root change
        const Lines rootChange = host.take();
        ASSERT_FALSE(rootChange.empty()) << int(mode);
        EXPECT_EQ(rootChange.back(), "9B 41 5A") << int(mode); // F
    }
}

TEST_F(AccChordChangeTest, DrumPartBecomingAudibleResoundsOnlyLongNotes)
{
    auto drum = table(8, 8, 1, 0, 7, 0, 127, 1);
    drum[25] = 0xFE; // silent over type 0
    AccPartChannel& p = bindPart(drum, 0, 0);
    for (uint8_t n : {uint8_t(36), uint8_t(26), uint8_t(72)})
        acc_PartNoteOn(p, n, 100);
    host.take();
    acc_AllPartsChordChange(chord(0, 1, 0, 1)); // M6: allowed
    const Lines sent = host.take();
    Lines notes;
    // Other messages may go out when the part wakes, so just those starting with channel 8's note
    // status are compared. Of the three notes struck while silent, 26 and 72 sound again and 36 is
    // dropped, leaving two slots.
    for (const std::string& l : sent)
        if (l.rfind("98 ", 0) == 0)
            notes.push_back(l);
    EXPECT_EQ(notes, (Lines{"98 1A 64", "98 48 64"}));
    EXPECT_EQ(p.bNoteCnt, 2);
}

TEST_F(AccChordChangeTest, ChordWhileStoppedOnlyStoresIt)
{
    AccPartChannel& p = sounding(3);
    // Rule 3 would retrigger the sounding note during play. Stopped, the part and the engine still
    // take the new chord, so the next note starts from it.
    g_acc.state.bPlay = 0;
    acc_AllPartsChordChange(chord(7, 8, 7, 8));
    EXPECT_TRUE(host.take().empty());
    EXPECT_EQ(p.bRoot, 7);
    EXPECT_EQ(g_acc.dwCurChord, chord(7, 8, 7, 8));
}

} // namespace
} // namespace tess
