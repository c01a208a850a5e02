/*
 * Exercises the queries and edits of CFabricateSec on small lists built in memory by listOf.
 * Sections are addressed in two ways: by position in the list, or by kind, the number that follows
 * from the section name. By kind, the first section with that name answers. Tracks without a part
 * hold 16, and lookups that find nothing answer with fixed values such as 255, 16, 20 or -1
 * instead of failing, so many checks pin those values.
 */
#include "document/CFabricateSec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

// Gives the section 16 tracks, because a new CSecInfo has none and the tests index trkInfo
// directly.
CSecInfo section(const char* name, int32_t timeS = 0, int32_t timeE = 3840)
{
    CSecInfo s;
    s.name = name;
    s.timeS = timeS;
    s.timeE = timeE;
    s.trkInfo.resize(16);
    return s;
}

// Lays the sections end to end, 3840 long: three names give starts 0, 3840 and 7680. Tests that
// remove or swap sections rely on these starts to tell whether times moved with the names.
CFabricateSec listOf(std::initializer_list<const char*> names)
{
    CFabricateSec f;
    int32_t t = 0;
    for (const char* n : names) {
        f.addSecInfo(section(n, t, t + 3840));
        t += 3840;
    }
    return f;
}

TEST(SectionList, AccessByPositionAnswersDefaultsOutside)
{
    // The trailing blank in the second name makes it an unknown name, so its kind is 20 and not 0.
    CFabricateSec f = listOf({"Main A", "Main A "});
    EXPECT_EQ(f.getSecKind(0), 0);
    EXPECT_EQ(f.getSecKind(1), 20);
    EXPECT_EQ(f.findSecIndex(0), 0);
    // With two sections, -1 and 2 are the nearest positions outside the list at either end.
    for (int32_t pos : {-1, 2}) {
        EXPECT_EQ(f.getSecInfo(pos), nullptr);
        EXPECT_EQ(f.getSecName(pos), "");
        EXPECT_TRUE(f.isSecNameEmpty(pos));
        EXPECT_TRUE(f.compareSecName(pos, ""));
        EXPECT_EQ(f.getSecKind(pos), 20);
        EXPECT_EQ(f.getSecTsNumerator(pos), 4);
        EXPECT_EQ(f.getTrkPart(pos, 0), 16);
        EXPECT_EQ(f.getTrkSplit(pos, 0), 16);
        EXPECT_EQ(f.getTrkInfoCount(pos), 0);
        EXPECT_EQ(f.getMainSecOfFill(pos), -1);
        EXPECT_EQ(f.getSecTimeE(pos), 0);
        EXPECT_EQ(f.getSecKeyRoot(pos), 0);
        EXPECT_EQ(f.getSecKeySigMode(pos), 0);
        EXPECT_EQ(f.getSecTsDenominator(pos), 4);
        EXPECT_EQ(f.getSecChordCount(pos), 0);
        EXPECT_EQ(f.getTrkAssign(pos, 0), nullptr);
        EXPECT_EQ(f.getTrkAtri(pos, 0), 0);
        EXPECT_FALSE(f.hasTrkCrashNote(pos, 0));
        EXPECT_FALSE(f.hasTrkLowNote(pos, 0));
        EXPECT_FALSE(f.isSecFill(pos));
        // Setters on a position outside the list do nothing, and the size check after the loop
        // shows that they do not grow it either.
        f.setSecTimeS(pos, 5);
        f.setSecTimeE(pos, 5);
        f.setTrkPart(pos, 0, 8);
        f.setTrkAssign(pos, 0, tTrkAssign{});
        f.setSecInfo(pos, CSecInfo{});
    }
    EXPECT_EQ(f.sections.size(), 2u);
    f.sections[0].trkInfo[2].agregate.hasCrashNote = 1;
    f.sections[0].trkInfo[3].agregate.hasLowNote = 1;
    EXPECT_TRUE(f.hasTrkCrashNote(0, 2));
    EXPECT_FALSE(f.hasTrkCrashNote(0, 3));
    EXPECT_TRUE(f.hasTrkLowNote(0, 3));
    // This comparison answers true for a difference, so equal names give false. Outside the list
    // it answered true even against an empty name.
    EXPECT_FALSE(f.compareSecName(1, "Main A "));
    EXPECT_EQ(f.getTrkPart(0, 16), 16);
    EXPECT_EQ(f.getTrkInfo(0, -1), nullptr);
    EXPECT_EQ(f.getSecChord(0, 0), nullptr);
    f.setTrkPart(0, 3, 10);
    EXPECT_EQ(f.getTrkPart(0, 3), 10);
    EXPECT_EQ(f.getSecTimeS(1), 3840);
}

TEST(SectionList, WholeListAndFillTests)
{
    CFabricateSec f = listOf({"Fill In AB", "Fill In AA", "Fill", "Main A"});
    // The mixed "Fill In AB" does not count as a fill here and has no main section, while "Fill In
    // AA" leads to "Main A" at position 3. The bare "Fill" does count, although its kind is 20.
    EXPECT_FALSE(f.isSecFill(0));
    EXPECT_TRUE(f.isSecFill(1));
    EXPECT_TRUE(f.isSecFill(2));
    EXPECT_FALSE(f.isSecFill(3));
    EXPECT_EQ(f.getMainSecOfFill(1), 3);
    EXPECT_EQ(f.getMainSecOfFill(0), -1);

    EXPECT_FALSE(f.hasOtherTimeSignature({0, 4, 4}));
    f.setAllSecTimeSignature({960, 6, 8});
    for (int32_t pos = 0; pos < 4; ++pos) {
        EXPECT_EQ(f.getSecTsNumerator(pos), 6);
        EXPECT_EQ(f.getSecTsDenominator(pos), 8);
    }
    // The first member of the signature takes no part in the comparison: the sections were set
    // with 960 there and are compared with 0.
    EXPECT_FALSE(f.hasOtherTimeSignature({0, 6, 8}));

    CSecInfo replacement = section("Intro C", 100, 200);
    replacement.keySigMode = 0;
    replacement.keySigSmf = 5;
    // Kind 0 is "Main A" at position 3. The whole record is replaced, name included, so from here
    // on the section answers to kind 10 and no longer to kind 0.
    f.setSecInfoByKind(0, replacement);
    EXPECT_EQ(f.getSecName(3), "Intro C");
    EXPECT_EQ(f.getSecTimeS(3), 100);
    // Mode 0 selects keySigSmf, so the answer is the 5 stored there.
    EXPECT_EQ(f.getSecKeySig(10), 5);
    f.setSecInfoByKind(1, section("Main B")); // no such section
    EXPECT_EQ(f.findSecIndex(1), -1);

    ASSERT_NE(f.getLastSecInfo(), nullptr);
    EXPECT_EQ(f.getLastSecInfo()->name, "Intro C");
    const CFabricateSec copy = f;
    f.clear();
    EXPECT_EQ(f.getLastSecInfo(), nullptr);
    // An empty list has no section that could differ, whatever signature is asked for.
    EXPECT_FALSE(f.hasOtherTimeSignature({0, 3, 4}));
    EXPECT_EQ(copy.sections.size(), 4u);
}

TEST(SectionList, AccessByKindUsesTheFirstSection)
{
    CFabricateSec f = listOf({"Main B", "Fill In BB", "Main B"});
    f.sections[0].keySigMode = 1;
    f.sections[0].keySigEst = 7;
    // The second "Main B" has part 11 on another track than the first, so an answer of 4 from
    // findChOfPart would reveal that the wrong section was used.
    f.sections[2].trkInfo[4].asgn.part = 11;
    f.sections[0].trkInfo[2].asgn.part = 11;
    EXPECT_EQ(f.findSecIndex(1), 0);
    EXPECT_EQ(f.getSecKeySig(1), 7);
    // No section has kind 0, and 24 is the value for no key signature; the section record writes
    // it as a dash.
    EXPECT_EQ(f.getSecKeySig(0), 24);
    // The manual key signature takes effect at once, although mode 1 was answering from keySigEst
    // until now.
    f.setSecKeySigMan(1, 20);
    EXPECT_EQ(f.getSecKeySig(1), 20);
    EXPECT_EQ(f.findChOfPart(1, 11), 2);
    EXPECT_EQ(f.findChOfPart(1, 16), 255);
    EXPECT_EQ(f.getPartOfCh(1, 4), 16);
    // No section here has kind 20, yet the part is found: only position 0 has part 11 on track 2.
    EXPECT_EQ(f.getPartOfCh(20, 2), 11);
    EXPECT_EQ(f.getMainSecOfFill(1), 0);
    // The last argument picks one of the parameter blocks, with 2 for prmHi. Index 3 is past them
    // and gives 13, the same answer as for a missing kind further down.
    EXPECT_EQ(f.getTrkCtab(1, 0, 3), 13);
    f.setTrkCtab(1, 0, 2, 9);
    EXPECT_EQ(f.getTrkCtab(1, 0, 2), 9);
    EXPECT_EQ(f.sections[0].trkInfo[0].asgn.prmHi.ctab, 9);
    EXPECT_EQ(f.getTrkCtab(25, 0, 1), 13);

    tTimeSig ts{480, 4, 4};
    // Returns 1 for a missing kind and 0 on success. The setter below takes the signature first
    // and the kind second, the reverse of the getter.
    EXPECT_EQ(f.getSecTimeSignature(3, ts), 1);
    EXPECT_EQ(f.setSecTimeSignature({0, 3, 4}, 1), 0);
    EXPECT_EQ(f.getSecTimeSignature(1, ts), 0);
    // Only numerator and denominator are filled in; the caller's 480 stays.
    EXPECT_EQ(ts, (tTimeSig{480, 3, 4}));
    EXPECT_TRUE(f.hasOtherTimeSignature({0, 4, 4}));

    int32_t pos = 5;
    EXPECT_EQ(f.findSecIndexByName("Fill In BB", pos), kOk);
    EXPECT_EQ(pos, 1);
    // A missing name is not an error: the result is kOk and the position becomes -1, so callers
    // have to test the position.
    EXPECT_EQ(f.findSecIndexByName("Fill In AA", pos), tess::kOk);
    EXPECT_EQ(pos, -1);
}

TEST(SectionList, MixerQueries)
{
    CFabricateSec f = listOf({"Main A", "Main A"});
    // With the first "Main A" cut to two tracks, track 5 exists only in the second one. That
    // separates the query that stops at the first section from the one that goes on.
    f.sections[0].trkInfo.resize(2);
    f.sections[1].trkInfo[5].mixerChMngr.addControlChange(true, 7, 90);
    uint8_t v = 1;
    f.getTrkMixValue(0, 5, 7, v);
    EXPECT_EQ(v, 255); // beyond the first section's tracks
    v = 1;
    // For a missing kind the output is left as it was, unlike the 255 given for a missing track.
    f.getTrkMixValue(3, 0, 7, v);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(f.getTrkMixSetupValue(0, 5, 7), 90); // goes on to the second "Main A"
    EXPECT_EQ(f.getTrkMixSetupValue(20, 5, 7), 255);
    uint8_t a = 1, b = 1, c = 1;
    f.getTrkMixVoice(0, 9, a, b, c);
    EXPECT_EQ(a, 255);
}

TEST(SectionList, RemoveAndSwapKinds)
{
    CFabricateSec f = listOf({"Main A", "Main B", "Main C"});
    f.removeSecByKind(3);
    EXPECT_EQ(f.sections.size(), 3u);
    f.removeSecByKind(1);
    ASSERT_EQ(f.sections.size(), 2u);
    EXPECT_EQ(f.sections[0].name, "Main A");
    EXPECT_EQ(f.sections[1].name, "Main C");
    // Removal does not close the gap in time: "Main C" keeps its start of 7680 although it is now
    // second.
    EXPECT_EQ(f.sections[1].timeS, 7680);

    CFabricateSec g = listOf({"Main A"});
    // With one of the two kinds absent, the order of the arguments matters. A lone section of the
    // second kind is renamed to the first kind; a lone section of the first kind stays as it is.
    g.swapSecKind(0, 1);
    EXPECT_EQ(g.sections[0].name, "Main A");
    g.swapSecKind(1, 0);
    EXPECT_EQ(g.sections[0].name, "Main B");

    CFabricateSec h = listOf({"Main A", "Intro A", "Main B"});
    h.swapSecKind(0, 1);
    EXPECT_EQ(h.sections[0].name, "Main B");
    EXPECT_EQ(h.sections[2].name, "Main A");
    // Only the names change places; the times stay with their positions.
    EXPECT_EQ(h.sections[0].timeS, 0);
    h.swapSecKind(0, 30);
    EXPECT_EQ(h.sections[0].name, "Main B");

    // The scan keeps the last section of each name seen until both are known.
    CFabricateSec m = listOf({"Main B", "Main B", "Main A", "Main B"});
    // Positions 0 and 1 both match "Main B", so 1 replaces 0. Position 2 is "Main A", both are
    // known and the scan stops before position 3. The names at 1 and 2 are then exchanged.
    m.swapSecKind(0, 1);
    EXPECT_EQ(m.sections[0].name, "Main B");
    EXPECT_EQ(m.sections[1].name, "Main A");
    EXPECT_EQ(m.sections[2].name, "Main B");
    EXPECT_EQ(m.sections[3].name, "Main B");
    CFabricateSec b = listOf({"Main B", "Main B"});
    b.swapSecKind(0, 1);
    EXPECT_EQ(b.sections[0].name, "Main B");
    EXPECT_EQ(b.sections[1].name, "Main A");
}

TEST(SectionList, AbsoluteChordsAreSorted)
{
    CFabricateSec f = listOf({"Main A"});
    // Stored chord times count from the start of the section. The result adds timeS and is sorted,
    // so 480 and 0 become 1920 and 2400. The entry already in the output vector is discarded, and
    // a missing kind empties it.
    f.sections[0].timeS = 1920;
    f.sections[0].chord = {{480, 0x31, 0, 127, 127}, {0, 0x35, 0, 127, 127}};
    std::vector<tChordInfo> out{{5, 1, 1, 1, 1}};
    f.getSecChords(0, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].time, 1920u);
    EXPECT_EQ(out[0].root, 0x35);
    EXPECT_EQ(out[1].time, 2400u);
    f.getSecChords(4, out);
    EXPECT_TRUE(out.empty());
}

TEST(SectionList, PartChannelTable)
{
    CFabricateSec f = listOf({"Intro A", "Main B", "Main A"});
    f.sections[0].trkInfo[9].asgn.part = 8;  // Intro A is kind 8: visited after the mains
    f.sections[1].trkInfo[10].asgn.part = 8;
    f.sections[2].trkInfo[1].asgn.part = 10;
    f.sections[2].trkInfo[3].asgn.part = 10;
    f.sections[0].trkInfo[4].asgn.part = 15;
    // Entry i belongs to part 8 + i. Part 8 gets 10 from "Main B" although "Intro A" comes earlier
    // in the list with 9, part 10 gets the lower of tracks 1 and 3, and part 15 gets 4. Parts
    // found nowhere keep -1.
    std::array<int32_t, 8> table{};
    f.getPartChannelTable(table);
    EXPECT_EQ(table, (std::array<int32_t, 8>{10, -1, 1, -1, -1, -1, -1, 4}));
    EXPECT_EQ(f.findChOfPart(20, 10), 1);
    EXPECT_EQ(f.findChOfPart(21, 9), 255);
}

TEST(SectionList, PartOnOneChannel)
{
    CFabricateSec f = listOf({"Main A", "", "Main B", "Main C"});
    f.sections[0].trkInfo[2].asgn.part = 11;
    f.sections[2].trkInfo[5].asgn.part = 11;
    f.sections[3].trkInfo[5].asgn.part = 11;
    // Position 0 does have part 11 on channel 2, but the later sections have it on 5.
    EXPECT_FALSE(f.isPartOnSameChInAllSecs(2, 11));
    // Nothing is decided before the first section that has it on the channel.
    EXPECT_TRUE(f.isPartOnSameChInAllSecs(5, 11));
    f.sections[0].trkInfo[2].asgn.part = 16;
    f.sections[0].trkInfo[5].asgn.part = 11;
    // The unnamed section has no part 11 at all, and this does not spoil the answer.
    EXPECT_TRUE(f.isPartOnSameChInAllSecs(5, 11));
    // No section has the part on channel 7, and that answers false.
    EXPECT_FALSE(f.isPartOnSameChInAllSecs(7, 11));
}

TEST(SectionList, PartVolumeVaried)
{
    CFabricateSec f = listOf({"Main A", "Main B"});
    // The argument counts from part 8, so 3 means part 11. With no track holding the part, nothing
    // varies.
    EXPECT_FALSE(f.isPartVolumeVaried(3));
    f.sections[0].trkInfo[2].asgn.part = 11;
    f.sections[1].trkInfo[4].asgn.part = 11;
    // The part sits on track 2 in one section and on track 4 in the other, so the volumes are
    // compared by part and not by channel.
    f.sections[0].trkInfo[2].mixerChMngr.addControlChange(true, 7, 100);
    f.sections[1].trkInfo[4].mixerChMngr.addControlChange(true, 7, 100);
    EXPECT_FALSE(f.isPartVolumeVaried(3));
    f.sections[1].trkInfo[4].mixerChMngr.addControlChange(false, 7, 80);
    EXPECT_TRUE(f.isPartVolumeVaried(3));
}

TEST(SectionList, FillRhythmConflicts)
{
    // R1 in "Fill In AA" against "Bass" in "Main C": every main is tested.
    const auto make = [] {
        CFabricateSec f = listOf({"Main A", "Main C", "Fill In AA"});
        f.sections[2].trkInfo[6].asgn.part = 8;
        f.sections[1].trkInfo[6].asgn.part = 10;
        f.sections[0].trkInfo[6].asgn.part = 9;
        return f;
    };
    CFabricateSec f = make();
    EXPECT_TRUE(f.hasFillRhythmConflict());
    std::vector<tFillConflict> list;
    f.collectFillRhythmConflicts(list);
    ASSERT_EQ(list.size(), 1u);
    // The members are track 6, fill kind 4 and main kind 2. "Main A" has part 9 on that track,
    // which is rhythm as well and therefore no conflict.
    EXPECT_EQ(list[0], (tFillConflict{6, 4, 2}));

    // The argument picks the side that gives way: true sets the fill's track to 16, false sets the
    // main's track to 16.
    EXPECT_EQ(f.fixFillRhythmConflicts(true), kOk);
    EXPECT_EQ(f.sections[2].trkInfo[6].asgn.part, 16);
    EXPECT_EQ(f.sections[1].trkInfo[6].asgn.part, 10);
    EXPECT_FALSE(f.hasFillRhythmConflict());

    CFabricateSec g = make();
    EXPECT_EQ(g.fixFillRhythmConflicts(false), kOk);
    EXPECT_EQ(g.sections[2].trkInfo[6].asgn.part, 8);
    EXPECT_EQ(g.sections[1].trkInfo[6].asgn.part, 16);
}

TEST(SectionList, FillsInheritFromTheirMain)
{
    CFabricateSec f = listOf({"Main B", "Fill In AB", "Fill In BB", "Fill In BA", "Fill In AA", "Main A"});
    // These references into the list stay valid because no section is added or removed while they
    // are in use.
    CSecInfo& main = f.sections[0];
    main.trkInfo[0].asgn.part = 8;
    main.trkInfo[1].asgn.part = 11;
    main.trkInfo[1].asgn.pro = {0, 0, 24};
    main.trkInfo[1].asgn.prmLo.ctab = 0;
    main.trkInfo[1].asgn.prmMain.conv = 5;
    main.trkInfo[2].asgn.part = 9;
    main.chord = {{0, 0x31, 0, 127, 127}, {1920, 0x35, 0, 127, 127}, {3000, 0x32, 0, 127, 127}};
    CSecInfo& fill = f.sections[2];
    // The fill is half as long as its main. Of the main's chords at 0, 1920 and 3000 just the
    // first lies before 1920, so one chord is inherited.
    fill.timeE = fill.timeS + 1920;
    fill.trkInfo[0].asgn.part = 9;  // rhythm in the fill: kept
    fill.trkInfo[1].asgn.part = 13;
    fill.trkInfo[2].asgn.part = 12; // main has rhythm there: dropped
    fill.trkInfo.resize(17);
    fill.trkInfo[16].asgn.part = 10; // main has no such channel: dropped
    f.sections[4].trkInfo[3].asgn.part = 14;

    f.inheritFillFromMain();
    const CSecInfo& bb = f.sections[2];
    EXPECT_EQ(bb.trkInfo[0].asgn.part, 9);
    // The fill's own part 13 gives way to the main's 11, and the rest of the assignment comes
    // along with it.
    EXPECT_EQ(bb.trkInfo[1].asgn.part, 11);
    EXPECT_EQ(bb.trkInfo[1].asgn.pro[2], 24);
    EXPECT_EQ(bb.trkInfo[1].asgn.prmMain.conv, 5);
    EXPECT_EQ(bb.trkInfo[2].asgn.part, 16);
    EXPECT_EQ(bb.trkInfo[16].asgn.part, 16);
    ASSERT_EQ(bb.chord.size(), 1u);
    // The walk ends at "Fill In BA": "Fill In AA" keeps its own.
    EXPECT_EQ(f.sections[4].trkInfo[3].asgn.part, 14);
    EXPECT_TRUE(f.sections[4].chord.empty());
}

TEST(SectionList, OutOfCondition)
{
    CFabricateSec f = listOf({"Main A", "Intro A"});
    for (CSecInfo& s : f.sections) {
        CTrkInfo& t = s.trkInfo[3];
        t.agregate.existNote = 1;
        t.asgn.atri = 8;
        t.agregate.mono = 1;
        t.mixerChMngr.addControlChange(true, 7, 100);
    }
    const tCondOpt none{0, 0};
    const tCondOpt pb{1, 0};
    const tCondOpt mono{0, 1};
    // A channel beyond the tracks or a missing kind answers 0, the same as a track that meets the
    // condition.
    EXPECT_EQ(f.isTrkOutOfCondition(0, 16, false, none), 0);
    EXPECT_EQ(f.isTrkOutOfCondition(5, 3, false, none), 0);
    EXPECT_EQ(f.isTrkOutOfCondition(0, 3, false, mono), 1);
    EXPECT_EQ(f.isTrkOutOfCondition(0, 3, true, none), 1); // mono melody in a main
    EXPECT_EQ(f.isTrkOutOfCondition(1, 3, true, none), 0); // allowed in an intro
    // With the flag true, the mono option lifts the test that just gave 1. With the flag false the
    // same option gave 1.
    EXPECT_EQ(f.isTrkOutOfCondition(0, 3, true, mono), 0);
    f.sections[0].trkInfo[3].agregate.hasPbMoreHalfTone = 1;
    EXPECT_EQ(f.isTrkOutOfCondition(0, 3, true, pb), 1);
    EXPECT_EQ(f.isTrkOutOfCondition(0, 5, true, mono), 1); // no notes: ignored
}

TEST(SectionList, SameTrackChecks)
{
    CFabricateSec f = listOf({"Main A"});
    // This is a copy, so the changes below make it differ from the stored track until setTrkAssign
    // writes it back.
    tTrkAssign a = f.sections[0].trkInfo[1].asgn;
    EXPECT_TRUE(f.isSameTrkCtab(0, 1, a));
    EXPECT_TRUE(f.isSameTrkKeyRange(0, 1, a));
    EXPECT_TRUE(f.isSameTrkQuantize(0, 1, a.qntData));
    a.prmHi.conv = 3;
    EXPECT_FALSE(f.isSameTrkConv(0, 1, a));
    // The checks look at separate groups of fields: a changed conv in prmHi is seen by
    // isSameTrkConv but not by isSameTrkConvAdjust.
    EXPECT_TRUE(f.isSameTrkConvAdjust(0, 1, a));
    a.prmLo.HiLim = 3;
    EXPECT_FALSE(f.isSameTrkKeyRange(0, 1, a));
    // A track that does not exist is never the same.
    EXPECT_FALSE(f.isSameTrkCtab(0, 16, a));
    f.setTrkAssign(0, 1, a);
    EXPECT_TRUE(f.isSameTrkKeyRange(0, 1, a));
    EXPECT_TRUE(f.isSameTrkConv(0, 1, a));
}

} // namespace
} // namespace tess
