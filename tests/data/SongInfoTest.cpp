/*
 * Checks the song record CInfoSmf in two ways: as XML text that is written and read back, and as a
 * source of answers about bars, drums and tracks. The element tests go through small helpers that
 * turn a record into one string and a string into the children that readXml takes. The query tests
 * fill the public fields directly and then ask the record, with no file involved. A theme common
 * to both is bad input: unusable values, track or bar numbers outside the lists and missing data
 * must give a fixed result and leave the record as it was.
 */
#include "document/CInfoSmf.h"
#include "XmlTestText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tess {
namespace {

using testxml::joined;
using testxml::parseOne;

std::string written(const CInfoSmf& s)
{
    tXmlLines out;
    EXPECT_EQ(s.writeXml(out), kOk);
    return joined(out);
}

// readXml takes the children of <smfInfo>, not the element itself, so the root is stripped here.
// The record is not cleared first, which lets tests see what a read leaves alone.
Result readText(CInfoSmf& s, const std::string& text)
{
    return s.readXml(parseOne(text).children);
}

std::string withMaster(const std::string& children)
{
    return "<smfInfo>\n  <master>\n" + children + "  </master>\n</smfInfo>\n";
}

tCountNote bar(int32_t notes, std::vector<uint16_t> rhythm)
{
    tCountNote c;
    c.numNote = notes;
    c.rhythm = std::move(rhythm);
    return c;
}

// Empty lists are still written, each as an opening and a closing line, while a record without
// tracks gets no <trkInfo> at all. The default division is 960.
TEST(SongInfoElement, DefaultRecordText)
{
    std::string lists;
    for (const char* n : {"BarLine", "TS", "chord", "KS", "tempo", "marker"})
        lists += std::string("    <") + n + ">\n    </" + n + ">\n";
    EXPECT_EQ(written(CInfoSmf{}), "<smfInfo>\n  <master>\n"
                                   "    <SongLength>0</SongLength>\n"
                                   "    <FirstNoteOnTime>0</FirstNoteOnTime>\n"
                                   "    <LastNoteOnTime>0</LastNoteOnTime>\n"
                                   "    <LastNoteOffTime>0</LastNoteOffTime>\n"
                                   "    <division>960</division>\n" +
                                       lists + "  </master>\n</smfInfo>\n");
}

// A record with awkward values in each list. The markers cover characters that XML must escape, a
// 400-character text, a line feed, blanks at either end and an empty text.
CInfoSmf fullRecord()
{
    CInfoSmf s;
    s.SongLength = 76800;
    s.FirstNoteOnTime = 10;
    s.LastNoteOnTime = 70000;
    s.LastNoteOffTime = 76000;
    s.division = 480;
    s.BarLine = {0, 1920, 3840};
    s.TS = {{0, 4, 4}, {3840, 6, 8}};
    // The root byte holds the accidental in its high nibble and the note in its low one: 0x41 is
    // written as C#, 0x35 as G. The value 127 stands for no bass or no bass type.
    s.chord = {{0, 0x31, 0, 127, 127}, {1920, 0x41, 10, 0x35, 0}};
    s.KS = {{0, 9, 1}, {1920, 1, 0}};
    // Microseconds per quarter note. 461539 is chosen because it does not survive the trip through
    // whole beats per minute.
    s.tempo = {{0, 461539}, {1920, 500000}};
    s.marker = {{480, "A&B"},       {960, "<Intro A> 'x' \"y\""}, {1000, std::string(400, 'm')},
                {1200, "two\nlines"}, {1300, "  lead"},                {1400, ""},
                {1500, "tail  "}};
    s.trkInfo.resize(16);
    // The first value of pro is the one the drum bank test looks at; 127 makes this a drum track.
    s.trkInfo[9].asgn.pro = {127, 0, 0};
    s.trkInfo[3].agregate.CountNote = {bar(2, {1, 0, 2})};
    return s;
}

TEST(SongInfoElement, RoundTripGivesTheSameText)
{
    const CInfoSmf s = fullRecord();
    const std::string first = written(s);
    EXPECT_NE(first.find("    <BarLine>\n      0,1920,3840\n    </BarLine>\n"), std::string::npos);
    EXPECT_NE(first.find("      3840:6,8\n"), std::string::npos);
    EXPECT_NE(first.find("      1920:C#,min7,G,Maj\n"), std::string::npos);
    EXPECT_NE(first.find("      0:A min\n"), std::string::npos);
    EXPECT_NE(first.find("      0:130\n      1920:120\n"), std::string::npos);
    EXPECT_NE(first.find("      480:A&amp;B\n"), std::string::npos);
    EXPECT_NE(first.find("  <trkInfo no=\"15\">\n"), std::string::npos);

    CInfoSmf back;
    ASSERT_EQ(readText(back, first), kOk);
    // 60000000 / 461539 is written as 130, and 60000000 / 130 gives 461538 on the way back. The
    // loss happens once: 461538 is again written as 130, so the second text equals the first.
    EXPECT_EQ(back.tempo[0].tempo, 461538u);
    EXPECT_EQ(back.tempo[1].tempo, 500000u);
    EXPECT_EQ(back.marker, s.marker); // long texts and line feeds survive
    EXPECT_EQ(back.chord, s.chord);
    EXPECT_EQ(back.TS, s.TS);
    EXPECT_EQ(back.division, 480);
    EXPECT_EQ(back.trkInfo.size(), 16u);
    EXPECT_EQ(written(back), first);
}

// A tempo of 0 would mean a division by zero in either direction, so 120 beats per minute, or
// 500000 microseconds, takes its place.
TEST(SongInfoElement, ZeroTempoIsNeverWrittenOrKept)
{
    CInfoSmf s;
    s.tempo = {{0, 0}};
    const std::string text = written(s);
    EXPECT_NE(text.find("      0:120\n"), std::string::npos);
    // 60000000 divided by the largest 32-bit value is below 1 and comes out as 0.
    EXPECT_EQ(CInfoSmf::tempoToBpm(0xFFFFFFFFu), 0);

    CInfoSmf back;
    // The second entry is too fast for a whole number of microseconds, yet it must not be stored
    // as 0.
    ASSERT_EQ(readText(back, withMaster("    <tempo>\n      0:0\n      5:99999999999\n    </tempo>\n")), kOk);
    ASSERT_EQ(back.tempo.size(), 2u);
    EXPECT_EQ(back.tempo[0].tempo, 500000u);
    EXPECT_NE(back.tempo[1].tempo, 0u);
}

TEST(SongInfoElement, DivisionKeepsItsValueUnlessUsable)
{
    // Accepted values lie between 1 and 65535. For the rest the read still succeeds and the old
    // 700 stays, so a bad division does not cost the user the whole record.
    const struct {
        const char* text;
        int32_t division;
    } cases[] = {{"480", 480}, {"65535", 65535}, {"70000", 700}, {"-1", 700}, {"0", 700}, {"abc", 700}};
    for (const auto& c : cases) {
        CInfoSmf s;
        s.division = 700;
        ASSERT_EQ(readText(s, withMaster(std::string("    <division>") + c.text + "</division>\n")), kOk);
        EXPECT_EQ(s.division, c.division) << c.text;
    }
}

TEST(SongInfoElement, EmptyElementsChangeNothing)
{
    CInfoSmf s;
    s.KS = {{0, 2, 0}};
    s.SongLength = 5;
    ASSERT_EQ(readText(s, "<smfInfo>\n  <master>\n  </master>\n</smfInfo>\n"), kOk);
    // An empty list does not clear the old one, an empty number does not become 0, and an unknown
    // element is passed over without an error.
    ASSERT_EQ(readText(s, withMaster("    <KS>\n    </KS>\n    <unknown>7</unknown>\n    <SongLength></SongLength>\n")),
              kOk);
    EXPECT_EQ(s.KS.size(), 1u);
    EXPECT_EQ(s.SongLength, 5);
}

TEST(SongInfoElement, TrackIndexGrowsTheListWithinTheChannels)
{
    CInfoSmf s;
    ASSERT_EQ(readText(s, "<smfInfo>\n  <trkInfo no=\"3\">\n    <melo>1</melo>\n  </trkInfo>\n</smfInfo>\n"), kOk);
    // Index 3 needs four entries; the three before it are created with default values.
    ASSERT_EQ(s.trkInfo.size(), 4u);
    EXPECT_TRUE(s.isTrkMelo(3));
    EXPECT_FALSE(s.isTrkMelo(0));
}

TEST(SongInfoElement, Errors)
{
    const struct {
        // An owning string, because withMaster() returns a temporary that a plain pointer would
        // outlive.
        std::string text;
        Result code;
    } cases[] = {
        {withMaster("    <TS>\n      0:4\n    </TS>\n"), 0x80000121},
        {withMaster("    <chord>\n      0:C,Maj\n    </chord>\n"), 0x80000131},
        {withMaster("    <KS>\n      0:\n    </KS>\n"), 0x80000141},
        {withMaster("    <tempo>\n      0:\n    </tempo>\n"), 0x80000151},
        {withMaster("    <marker>\n      :A\n    </marker>\n"), 0x80000161},
        {"<smfInfo>\n  <trkInfo>\n  </trkInfo>\n</smfInfo>\n", 0x80000012},
        {"<smfInfo>\n  <trkInfo no=\"16\">\n  </trkInfo>\n</smfInfo>\n", 0x80000012},
        {"<smfInfo>\n  <trkInfo no=\"2147483647\">\n  </trkInfo>\n</smfInfo>\n", 0x80000012},
    };
    for (const auto& c : cases) {
        CInfoSmf s;
        EXPECT_EQ(readText(s, c.text), c.code) << c.text;
        // The index has to be checked before the list grows: 16 is the first one too high, and for
        // 2147483647 even the new size, index + 1, would overflow an int32_t.
        EXPECT_TRUE(s.trkInfo.empty());
    }
}

TEST(SongInfo, ResetKeepsTracksClearDropsThem)
{
    CInfoSmf s = fullRecord();
    s.resetMaster();
    EXPECT_EQ(s.division, 960);
    EXPECT_TRUE(s.marker.empty());
    EXPECT_TRUE(s.BarLine.empty());
    // Resetting the master part leaves the 16 tracks in place; clear() is the call that removes
    // them.
    EXPECT_EQ(s.getTrkInfoCount(), 16);
    s.clear();
    EXPECT_EQ(s.getTrkInfoCount(), 0);
}

TEST(SongInfo, TimeSignatures)
{
    CInfoSmf s;
    // out starts with an entry to show how the two paths differ. Without stored signatures 4/4 at
    // tick 0 is added behind it; with stored ones the list is replaced.
    std::vector<tTimeSig> out{{5, 3, 4}};
    s.getTimeSignatures(out);
    EXPECT_EQ(out, (std::vector<tTimeSig>{{5, 3, 4}, {0, 4, 4}}));
    s.TS = {{0, 6, 8}};
    s.getTimeSignatures(out);
    EXPECT_EQ(out, s.TS);
    // Source and target are the same list here, so clearing the target before copying would lose
    // the signatures.
    s.getTimeSignatures(s.TS);
    EXPECT_EQ(s.TS.size(), 1u);
}

TEST(SongInfo, BarQueriesOverAllTracks)
{
    CInfoSmf s;
    EXPECT_EQ(s.getMaxAreaCount(), 0);
    s.BarLine = {0, 1920, 3840, 5760};
    s.trkInfo.resize(3);
    // Tracks may have different numbers of bars, and the one in between has none. The area count
    // follows the longest list, 3.
    s.trkInfo[0].agregate.CountNote = {bar(3, {1, 2}), bar(1, {1}), bar(2, {0, 4, 0, 8})};
    s.trkInfo[2].agregate.CountNote = {bar(4, {1}), bar(5, {0, 1})};
    EXPECT_EQ(s.getMaxAreaCount(), 3);
    EXPECT_EQ(s.getLastActiveBar(), 2);
    // Results are added behind what the list already holds. The first number of each pair is the
    // sum of notes over the tracks: 3 + 4 = 7, 1 + 5 = 6, and 2 for the bar that just one track
    // reaches.
    std::vector<std::pair<int32_t, int32_t>> counts{{9, 9}};
    s.getNoteCountPerBar(counts);
    EXPECT_EQ(counts, (std::vector<std::pair<int32_t, int32_t>>{{9, 9}, {7, 0}, {6, 1}, {2, 2}}));

    CInfoSmf none;
    none.BarLine = {0, 1920};
    none.trkInfo.resize(1);
    none.trkInfo[0].agregate.CountNote = {bar(1, {1})};
    // The result is a bar index and not a count, so a single bar with notes gives 0.
    EXPECT_EQ(none.getLastActiveBar(), 0);
}

TEST(SongInfo, DrumSilence)
{
    CInfoSmf s;
    s.trkInfo.resize(3);
    s.trkInfo[1].asgn.pro = {127, 0, 0};
    // The first bar claims one note but has an empty rhythm and counts as silent: the rhythm
    // decides, not numNote.
    s.trkInfo[1].agregate.CountNote = {bar(1, {0, 0}), bar(1, {1, 0}), bar(1, {0, 1})};
    // This track has notes in the same bars but is not a drum track, so it must not break the
    // silence of bar 0.
    s.trkInfo[0].agregate.CountNote = {bar(1, {0, 1}), bar(1, {0, 1}), bar(1, {0, 1})};
    EXPECT_TRUE(s.isDrumSilentInBar(0));
    EXPECT_FALSE(s.isDrumSilentInBar(1));
    EXPECT_FALSE(s.isDrumSilentInBar(2));
    // A bar that does not exist is not reported as silent.
    EXPECT_FALSE(s.isDrumSilentInBar(7));
}

TEST(SongInfo, PerTrackQueriesOutside)
{
    CInfoSmf s;
    s.trkInfo.resize(2);
    s.trkInfo[1].agregate.CountNote = {bar(4, {1, 1})};
    s.trkInfo[1].agregate.CountNote[0].area = 3;
    s.trkInfo[1].asgn.atri = 6;
    EXPECT_EQ(s.getTrkNumNote(1, 0), 4);
    EXPECT_TRUE(s.isTrkNoteInSecondHalf(1, 0));
    EXPECT_TRUE(s.hasTrkNoteAfterFirstStep(1, 0));
    EXPECT_TRUE(s.isTrkAtriAccompaniment(1));
    // One index below the list and one just past it. Getters return their neutral value, with 3 as
    // the role, and the setters must do nothing.
    for (int32_t t : {-1, 2}) {
        EXPECT_EQ(s.getTrkAreaCount(t), 0);
        EXPECT_EQ(s.getTrkNumNote(t, 0), 0);
        EXPECT_EQ(s.getTrkRole(t), 3);
        EXPECT_EQ(s.getTrkQuantize(t), tQntData{});
        EXPECT_FALSE(s.isTrkEnable(t));
        EXPECT_FALSE(s.isTrkAtriAccompaniment(t));
        uint8_t a = 9, b = 9, c = 9;
        s.getTrkProgram(t, a, b, c);
        // For an unknown track the output arguments keep what the caller put in them.
        EXPECT_EQ(a, 9);
        s.setTrkAtri(t, 1);
        s.setTrkEnable(t, true);
    }
    EXPECT_EQ(s.getTrkNumNote(1, 1), 0);
    EXPECT_FALSE(s.isTrkNoteInFirstHalf(1, -1));
    s.setTrkQuantize(0, {1, 2, 0, 0});
    EXPECT_EQ(s.getTrkQuantize(0), (tQntData{1, 2, 0, 0}));
}

TEST(SongInfo, DistributionQueriesForwardToTheTracks)
{
    CInfoSmf s;
    s.trkInfo.resize(3);
    s.trkInfo[0].asgn.pro = {127, 0, 0}; // drum bank
    s.trkInfo[2].asgn.pro = {0, 0, 117}; // drum by program
    // Each track gets one bar of 8 steps; cells are then addressed by step and by note number.
    for (CTrkInfo& t : s.trkInfo)
        t.distribute.bars.resize(1, CDistributeInfo::tBar(8));
    auto& drum = s.trkInfo[0].distribute.bars[0];
    drum[0][36] = 2;
    drum[2][38] = 1;
    drum[6][42] = 6;
    s.trkInfo[1].distribute.bars[0][0][60] = 1; // not a drum voice: left out of the sums
    s.trkInfo[2].distribute.bars[0][1][40] = 1;

    // Cells are counted, not added up: the 6 at step 6 counts once. Track 0 has three filled cells
    // and track 2 has one, which makes 4; two of them are in steps 0 and 1 and two come later.
    EXPECT_EQ(s.countDrumCellsInBar(0), 4);
    EXPECT_EQ(s.countDrumCellsInFirstSteps(0, 2), 2);
    EXPECT_EQ(s.countDrumCellsFromStep(0, 2), 2);
    EXPECT_EQ(s.countDrumCellsInBar(1), 0);
    EXPECT_TRUE(s.hasNoteInBar(0));
    EXPECT_FALSE(s.hasNoteInBar(1));

    EXPECT_EQ(s.getTrkDistributeCell(0, 0, 2, 38), 1);
    EXPECT_EQ(s.getTrkDistributeBarCount(0), 1);
    EXPECT_EQ(s.getTrkDistributeStepCount(0, 0), 8);
    EXPECT_EQ(s.countTrkCellsInFirstSteps(1, 0, 1), 1);
    EXPECT_EQ(s.countTrkCellsFromStep(0, 0, 3), 1);
    EXPECT_EQ(s.countTrkNoteCellsInBar(0, 38, 0), 1);
    for (int32_t t : {-1, 3}) {
        EXPECT_EQ(s.getTrkDistributeCell(t, 0, 2, 38), 0);
        EXPECT_EQ(s.getTrkDistributeBarCount(t), 0);
        EXPECT_EQ(s.getTrkDistributeStepCount(t, 0), 0);
        EXPECT_EQ(s.countTrkCellsInFirstSteps(t, 0, 8), 0);
        EXPECT_EQ(s.countTrkCellsFromStep(t, 0, 0), 0);
        EXPECT_EQ(s.countTrkNoteCellsInBar(t, 38, 0), 0);
        EXPECT_FALSE(s.existTrkNote(t));
        EXPECT_FALSE(s.isTrkMelo(t));
        EXPECT_FALSE(s.isTrkAtriDrum(t));
        EXPECT_FALSE(s.isTrkIgnored(t));
        EXPECT_FALSE(s.isTrkDrumVoice(t));
        EXPECT_FALSE(s.isTrkDrumBank(t));
        EXPECT_FALSE(s.isTrkDrumOrSfxVoice(t));
        EXPECT_EQ(s.getTrkAtri(t), 0);
    }
}

TEST(SongInfo, MarkerListQueries)
{
    CInfoSmf s;
    EXPECT_FALSE(s.hasPartMarker());
    EXPECT_FALSE(s.hasSectionMarker(1));
    s.partMarkers.add(CPartMarker(2, "Rhythm1"));
    s.sectionMarkers.push_back(CSectionMarker(0, "Main C"));
    EXPECT_TRUE(s.hasPartMarker());
    EXPECT_FALSE(s.hasSectionMarker(0)); // a two-variation style has no "Main C"
    EXPECT_TRUE(s.hasSectionMarker(1));
    // The part and section markers belong to the master data, so resetMaster() drops them as well.
    s.resetMaster();
    EXPECT_FALSE(s.hasPartMarker());
    EXPECT_FALSE(s.hasSectionMarker(1));
}

// Three tests of different width on the same program. Program 117 makes a drum voice but not a
// drum bank, bank value 120 is a drum bank, and 126 passes just the widest test, which includes
// effects.
TEST(SongInfo, DrumBankLeavesOutProgram117)
{
    CInfoSmf s;
    s.trkInfo.resize(1);
    s.trkInfo[0].asgn.pro = {0, 0, 117};
    EXPECT_TRUE(s.isTrkDrumVoice(0));
    EXPECT_FALSE(s.isTrkDrumBank(0));
    s.trkInfo[0].asgn.pro = {120, 0, 0};
    EXPECT_TRUE(s.isTrkDrumBank(0));
    s.trkInfo[0].asgn.pro = {126, 0, 0};
    EXPECT_FALSE(s.isTrkDrumBank(0));
    EXPECT_TRUE(s.isTrkDrumOrSfxVoice(0));
}

TEST(SongInfo, ResetTrackMix)
{
    CInfoSmf s;
    // One entry more than there are channels: the reset covers indices 0 to 15, and entry 16 keeps
    // its melody flag.
    s.trkInfo.resize(17);
    for (CTrkInfo& t : s.trkInfo)
        t.setMelo(true);
    EXPECT_EQ(s.resetTrkMix(), kOk);
    EXPECT_FALSE(s.isTrkMelo(15));
    EXPECT_TRUE(s.isTrkMelo(16));
}

} // namespace
} // namespace tess
