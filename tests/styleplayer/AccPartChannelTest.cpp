// Part channels: slots, stealing, mutes, bindings; output channel reasons.
#include "AccRecordingHost.h"
#include "StyleLoadFixtures.h"
#include "styleplayer/AccEventOutput.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

using namespace tess::test;
using Lines = std::vector<std::string>;

class AccPartChannelTest : public ::testing::Test {
protected:
    // resetChannels() assigns a new AccEngine to g_acc, so the play flag must be set after it or
    // it would be lost.
    void SetUp() override
    {
        resetChannels();
        g_acc.state.bPlay = kAccOn;
    }
    AccRecordingHost host;
    // Source and destination are both 11, so bindPart() returns g_acc.parts[11] and its notes
    // leave through outs[3] with status 9B.
    std::vector<uint8_t> t = table(11, 11, 1, 0, 7, 0, 127); // root fixed, keeps notes
};

TEST_F(AccPartChannelTest, SeventeenthNoteStealsTheOldestSlot)
{
    AccPartChannel& p = bindPart(t, 0, 0);
    for (uint8_t n = 0; n < 16; ++n)
        acc_PartNoteOn(p, uint8_t(40 + n), 100);
    host.take();
    acc_PartNoteOn(p, 70, 90);
    // Note 40 (hex 28) is released with velocity 0 before note 70 (hex 46) goes out. The remaining
    // slots move down one, so slot 0 now holds 41 and slot 15 the new note.
    EXPECT_EQ(host.take(), (Lines{"9B 28 00", "9B 46 5A"}));
    EXPECT_EQ(p.bNoteCnt, 16);
    EXPECT_EQ(p.aSlot[0].bSrc, 41);
    EXPECT_EQ(p.aSlot[15].bSrc, 70);
}

TEST_F(AccPartChannelTest, NoteOffsFindTheFirstSlot)
{
    AccPartChannel& p = bindPart(t, 0, 0);
    acc_PartNoteOff(p, 60);
    EXPECT_TRUE(host.take().empty());
    acc_PartNoteOn(p, 60, 100);
    acc_PartNoteOn(p, 60, 50);
    EXPECT_EQ(p.bNoteCnt, 2);
    host.take();
    acc_PartNoteOff(p, 60);
    // Two slots hold note 60. The release takes the older one with velocity 100; the one with
    // velocity 50 moves down to slot 0 and needs a release of its own.
    EXPECT_EQ(host.take(), (Lines{"9B 3C 00"}));
    EXPECT_EQ(p.bNoteCnt, 1);
    EXPECT_EQ(p.aSlot[0].bVel, 50);
    acc_PartNoteOn(p, 61, 0); // velocity 0 is a note-off
    EXPECT_EQ(p.bNoteCnt, 1);
}

TEST_F(AccPartChannelTest, ChordMuteRule)
{
    // Bit 0 of the mute value belongs to the chord, bit 1 to the bass chord. A side that no range
    // follows counts as muted, so NTT 0 gives 2 and NTT 0x82 gives 1 here; the part is inactive
    // when both bits are set.
    struct Case {
        const char* what;
        uint8_t root, type, bassRoot, bassType, ntt;
        uint8_t mute, inactive;
    };
    const Case cases[] = {
        {"plain chord", 0, 0, 0, 0, 0, 2, 0},
        {"root 12 mutes", 12, 0, 0, 0, 0, 3, kAccOn},
        {"type beyond the table mutes", 0, 59, 0, 0, 0, 3, kAccOn},
        {"type masked off", 0, 34, 0, 34, 0, 3, kAccOn},
        {"bass ranges follow the bass chord", 12, 0, 2, 0, 0x82, 1, 0},
        {"bass chord masked off", 0, 0, 12, 0, 0x82, 3, kAccOn},
    };
    for (const Case& c : cases) {
        auto tab = table(11, 11, 0, c.ntt, 7, 0, 127);
        tab[21] = 0x03; // types 32 and 33 only; 34 (no chord) masked
        AccPartChannel& p = g_acc.parts[11];
        acc_BindCtb2(p, tab.data(), nullptr);
        p.bRoot = c.root, p.bType = c.type, p.bBassRoot = c.bassRoot, p.bBassType = c.bassType;
        acc_EvalPartMute(p);
        EXPECT_EQ(p.bMute, c.mute) << c.what;
        EXPECT_EQ(p.bInactive, c.inactive) << c.what;
    }
    // A table without bit 7 of its editable byte never sounds.
    t[ctb::kEditable] = 0;
    EXPECT_EQ(bindPart(t, 0, 0).bInactive, kAccOn);
}

TEST_F(AccPartChannelTest, SwitchedOffChannelKeepsSlotsSilently)
{
    AccPartChannel& p = bindPart(t, 0, 0);
    // One mask bit stands for one MIDI channel and outs starts at channel 8, so outs[3] is bit 11.
    acc_SetReceiveMask(0xFF00 & ~(1u << (8 + 3))); // MIDI channel 11 off
    acc_PartNoteOn(p, 60, 100);
    EXPECT_TRUE(host.take().empty());
    EXPECT_EQ(p.bNoteCnt, 1);
    acc_SetReceiveMask(0xFF00);
    EXPECT_EQ(g_acc.outs[3].bOutMuted, 0);
}

TEST_F(AccPartChannelTest, ReasonMasksAndGlide)
{
    acc_SetReceiveMask(0);
    for (const AccOutputChannel& o : g_acc.outs)
        EXPECT_NE(o.bOutMuted, 0);
    acc_SetVoicePartMask(0xFE00);
    acc_SetReceiveMask(0xFF00);
    // Both masks must allow a channel. 0xFE00 leaves bit 8 clear, so channel 8 stays muted
    // although the receive mask allows it again.
    for (const AccOutputChannel& o : g_acc.outs)
        EXPECT_EQ(o.bOutMuted != 0, o.bMidiCh == 8) << int(o.bMidiCh);
    acc_SetGlideMask(0x8000);
    // A set bit in this mask takes glide away: 0x8000 does so for channel 15 alone.
    for (const AccOutputChannel& o : g_acc.outs)
        EXPECT_EQ(o.bGlideOk == 0, o.bMidiCh == 15) << int(o.bMidiCh);
}

TEST_F(AccPartChannelTest, SectionWithoutTablesBindsTheSilentBuiltInList)
{
    StyleHeader h{};
    h.dwTotalSize = sizeof h;
    uint16_t used = 0;
    acc_SetupSectionTables(&h, 0, &used);
    EXPECT_EQ(used, 0xFF00 & 0x7F00);
    for (uint8_t ch = 8; ch <= 14; ++ch) {
        ASSERT_NE(g_acc.parts[ch].pCtb2, nullptr) << int(ch);
        // The chord is a playable one, so the silence checked below must come from the bound
        // table.
        g_acc.parts[ch].bRoot = 0, g_acc.parts[ch].bType = 0;
        acc_EvalPartMute(g_acc.parts[ch]);
        EXPECT_EQ(g_acc.parts[ch].bInactive, kAccOn);
    }
    EXPECT_EQ(g_acc.parts[15].pCtb2, nullptr);
    // Section numbers from outside the table change nothing.
    acc_SetupSectionTables(&h, 255, &used);
    EXPECT_NE(g_acc.parts[8].pCtb2, nullptr);
}

TEST_F(AccPartChannelTest, LoadedSectionBindsItsListAndOwnTables)
{
    WorkArea area;
    TrackBuilder tr;
    tr.text(0, 0x06, "SFF2").text(0, 0x06, "Main A").endOfTrack();
    const uint8_t range[6] = {1, 0, 7, 0, 127, 1};
    Bytes bytes = SmfBuilder().header(0, 1, 480).track(tr).bytes();
    // Source 10 plays on channel 12: the table is bound to parts[10], but its output is outs[12 -
    // 8] and the used mask reports bit 12.
    const Bytes casm = chunk("CASM", cseg("Main A", {ctb2(10, 12, range)}));
    bytes.insert(bytes.end(), casm.begin(), casm.end());
    ASSERT_EQ(loadStyle(area, bytes), kAccLoadOk);
    uint16_t used = 0;
    acc_SetupSectionTables(&area.header(), 0, &used);
    ASSERT_NE(g_acc.parts[10].pCtb2, nullptr);
    EXPECT_EQ(g_acc.parts[10].pOutCh, &g_acc.outs[4]);
    EXPECT_EQ(used & (1u << 12), 1u << 12);
    acc_SetChordAll(0x00000000 | 2u << 8);
    EXPECT_EQ(g_acc.parts[10].bInactive, 0);  // style tables sound
    EXPECT_EQ(g_acc.parts[0].bInactive, kAccOn); // the built-in set stays silent
}

TEST_F(AccPartChannelTest, StopReleasesEveryNoteOnce)
{
    AccPartChannel& p = bindPart(t, 0, 0);
    acc_PartNoteOn(p, 60, 100);
    acc_PartNoteOn(p, 64, 100);
    // The glide note is held outside the slots; 50 (hex 32) is released after them, and the second
    // stop finds nothing left.
    p.bGlideNote = 50;
    host.take();
    acc_StopAllParts();
    EXPECT_EQ(host.take(), (Lines{"9B 3C 00", "9B 40 00", "9B 32 00"}));
    acc_StopAllParts();
    EXPECT_TRUE(host.take().empty());
}

TEST_F(AccPartChannelTest, GrooveVelocityWithResetValuesLimitsOnly)
{
    const AccOutputChannel& o = g_acc.outs[0];
    // A note-on with velocity 0 would act as a note-off, so 0 is raised to 1 while the other three
    // values pass unchanged.
    for (uint8_t v : {uint8_t(0), uint8_t(1), uint8_t(64), uint8_t(127)})
        EXPECT_EQ(acc_GrooveVelocity(o, 12345, v), v == 0 ? 1 : v);
}

} // namespace
} // namespace tess
