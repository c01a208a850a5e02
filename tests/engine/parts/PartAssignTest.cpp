/*
 * Checks how channels get their style parts and channel tables, from single steps up to whole-song
 * runs, marker runs and user edits. Song builds matching song records and a section list; a
 * partAssigner works on both, keeps its recommendations in a chConv and writes parts and tables
 * into the section records, where the tests read them back. The rhythm and attribute steps fill
 * the recommendations first, the sections take their parts from them, remaining channels may then
 * fill gaps, and tables are chosen for the parts. Song and section records are separate copies, so
 * a test can change one without the other.
 */
#include "engine/parts/ctabAssigner.h"
#include "engine/parts/estimateMelodyPart.h"
#include "engine/parts/partAssigner.h"
#include "engine/parts/quantize.h"

#include "engine/parts/PartsFixtures.h"
#include "model/CPartMarker.h"
#include "model/NameTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <string>

namespace tess {

// Forwards to single steps of partAssigner so that a test can run one without the whole chain
// around it. It has to stay outside the unnamed namespace below: moved inside, it would be a
// different type from the tess::PartAssignerSteps that other declarations can name.
struct PartAssignerSteps {
    // R2 goes before R1, and the cases check the two results together. R2 ends up in the hard list
    // and directly in the sections, R1 in the soft list, or in the hard one with fill
    // accompaniment.
    static void rhythm(const partAssigner& pa, const CInfoSmf& info, CFabricateSec& list, chConv& conv)
    {
        pa.recommendRhythm2(info, list, conv);
        pa.recommendRhythm1(info, list, conv);
    }
    // Covers the path from attributes to parts: conv receives the recommendations, and the
    // sections in list receive parts from them. cond carries the doubling marks per section and
    // channel; an empty one stands for no marks.
    static Result byRecommendation(const partAssigner& pa, const CInfoSmf& info, CFabricateSec& list, chConv& conv,
                                   const partAssigner::tVecCondSec& cond)
    {
        return pa.assignByRecommendation(info, list, conv, cond);
    }
    // Reads the recommendations through a const conv, so the test sets them up itself. With unison
    // on, a channel whose marks for the section lack kIndependent gets no part there.
    static void byChConv(const partAssigner& pa, const CInfoSmf& info, CFabricateSec& list, const chConv& conv,
                         const partAssigner::tVecCondSec& cond, bool unison)
    {
        pa.assignStylePartByChConv(info, list, conv, cond, unison);
    }
    static Result ctabAll(const partAssigner& pa, CFabricateSec& list) { return pa.assignAllCtabParams(list); }
    // Handles one section at a time: sec indexes the section list, and an index past its end gives
    // fail(1).
    static Result remain(const partAssigner& pa, const CInfoSmf& info, CFabricateSec& list, const chConv& conv,
                         const partAssigner::tVecCondSec& cond, int32_t sec)
    {
        return pa.chooseAssignStylePartRemain(info, list, conv, cond, sec);
    }
};

namespace {

using test::masterOf;
using test::readSong;
using test::SongComposer;

// Short form of a channel record. Channels count from 0, so the drum channel called 10 in the case
// texts is 9 here. Tests set further flags, such as mono, on the built records afterwards.
struct Chan {
    uint8_t channel;
    uint8_t atri;
    std::array<uint8_t, 3> voice{0, 0, 0};
    bool melo = false;
};

// The enable flag is set to the opposite of the melody flag, the state the melody judgment leaves
// behind, and existNote is 1 so that the channel counts as playing.
CTrkInfo recordOf(const Chan& c)
{
    CTrkInfo t;
    t.asgn.atri = c.atri;
    t.asgn.pro = c.voice;
    t.agregate.existNote = 1;
    t.setMelo(c.melo);
    t.setEnable(!c.melo);
    return t;
}

// Song records and a section list of the given sections, every section
// holding 16 channel records.
struct Song {
    // recordOf runs separately for the song and for each section. Clearing enable here or
    // existNote in a section therefore changes that one record, which the cases about disabled or
    // silent channels depend on.
    CInfoSmf info;
    CFabricateSec list;

    // songRecords may be below 16 to model a song with fewer channels. A channel at or past that
    // count gets no song record but still a section record: with 8 records, channel index 8 plays
    // in the sections and is unknown to the song.
    Song(const std::vector<Chan>& chans, const std::vector<std::string>& names, size_t songRecords = 16)
    {
        info.trkInfo.resize(songRecords);
        // Channels not listed start silent and disabled. The loop after this one overwrites the
        // listed ones, so the order of the two loops matters.
        for (auto& t : info.trkInfo) {
            t.agregate.existNote = 0;
            t.setEnable(false);
        }
        for (const Chan& c : chans)
            if (c.channel < songRecords)
                info.trkInfo[c.channel] = recordOf(c);
        int32_t start = 0;
        for (const std::string& n : names) {
            CSecInfo s;
            s.name = n;
            s.timeS = start;
            // Advances start while setting the end, so the sections follow each other without a
            // gap: the first runs from 0 to 7680, the second from 7680 to 15360.
            s.timeE = start += 7680;
            // Exactly 16 records, indexed by c.channel without a check in the loop below, so a
            // Chan must name a channel from 0 to 15.
            s.trkInfo.resize(16);
            for (const Chan& c : chans)
                s.trkInfo[c.channel] = recordOf(c);
            list.addSecInfo(s);
        }
    }
};

// The two chord channels take C1 and C2 in channel order, and the melody on channel 0 is already
// marked as such, so it is left without a part.
const std::vector<Chan> kBand = {
    {0, kAtriMelody, {0, 0, 80}, true}, {1, kAtriBass, {0, 0, 33}}, {2, kAtriPad, {0, 0, 89}},
    {3, kAtriChord, {0, 0, 0}},         {4, kAtriChord, {0, 0, 4}},  {9, kAtriDrum, {127, 0, 0}},
};
// Tests address these by position: 0 is the Intro, 1 the Main, 2 the fill and 3 the Ending.
// Reordering the names breaks their index checks.
const std::vector<std::string> kFourSections = {"Intro A", "Main A", "Fill In AA", "Ending A"};

TEST(PartAssign, BandSongGetsItsParts)
{
    // Ten records are the least that still hold channel index 9, so the drums get R2 in both runs
    // and the results have to match.
    for (size_t records : {size_t{16}, size_t{10}}) {
        Song song(kBand, kFourSections, records);
        mixerMngr mixer(&song.list);
        OrvathConfig config;
        ASSERT_EQ(partAssigner(&config, false, false).assignStyleParts(song.info, song.list, mixer), kOk) << records;
        for (int32_t s = 0; s < 4; ++s) {
            const std::string what = kFourSections[size_t(s)] + " with " + std::to_string(records) + " records";
            EXPECT_EQ(song.list.getTrkPart(s, 9), kPartR2) << what;
            EXPECT_EQ(song.list.getTrkPart(s, 1), kPartBass) << what;
            EXPECT_EQ(song.list.getTrkPart(s, 2), kPartPad) << what;
            EXPECT_EQ(song.list.getTrkPart(s, 3), kPartC1) << what;
            EXPECT_EQ(song.list.getTrkPart(s, 4), kPartC2) << what;
            // The melody channel plays but gets no part, and channel 5 has no notes in the song;
            // both must stay empty.
            EXPECT_EQ(song.list.getTrkPart(s, 0), kPartNone) << what;
            EXPECT_EQ(song.list.getTrkPart(s, 5), kPartNone) << what;
        }
        // The drums keep the cymbals in the Main section.
        EXPECT_EQ(song.list.getTrkInfo(1, 9)->asgn.prmMain.ctab, kCtabDrumCymbal);
        // Section 0 is the Intro, where the same drum channel must get the table without cymbals.
        EXPECT_EQ(song.list.getTrkInfo(0, 9)->asgn.prmMain.ctab, kCtabDrumNoCymbal);
    }
}

TEST(PartAssign, UserEditsAndFillConflicts)
{
    Song song(kBand, kFourSections);
    mixerMngr mixer(&song.list);
    OrvathConfig config;
    // The third argument turns on fill accompaniment, which leaves a fill with its rhythm part and
    // refuses edits in the Main that clash with it.
    const partAssigner fills(&config, false, true);
    ASSERT_EQ(fills.assignStyleParts(song.info, song.list, mixer), kOk);
    EXPECT_EQ(song.list.getTrkPart(2, 9), kPartR2); // the fill keeps its drums
    EXPECT_EQ(song.list.getTrkPart(2, 1), kPartNone); // and only them

    // Bass on the fill's drum channel in Main A would break the fill.
    uint8_t reason = 9;
    const CFabricateSec before = song.list;
    // The first argument is a style slot, not a list position: slot 0 is Main A, found at index 1
    // of this list. The refused edit must leave the drums on R2 there, which the check of section
    // 1 confirms.
    EXPECT_EQ(fills.assignPart(0, 9, kPartBass, true, song.list, reason), fail(2));
    EXPECT_EQ(reason, partAssigner::kReasonFillConflict);
    EXPECT_EQ(song.list.getTrkPart(1, 9), kPartR2);
    // Swapping channels 9 and 1 would also put Bass on the drum channel, so it is refused for the
    // same reason.
    EXPECT_EQ(fills.swapParts(0, 9, 1, song.list, reason), fail(2));
    EXPECT_EQ(reason, partAssigner::kReasonFillConflict);

    // Without fill accompaniment the edit goes through; a slot that has no
    // section fails with reason 2; a swap in it changes nothing.
    const partAssigner plain(&config, false, false);
    EXPECT_EQ(plain.assignPart(0, 3, kPartP1, true, song.list, reason), kOk);
    EXPECT_EQ(song.list.getTrkPart(1, 3), kPartP1);
    // The nested result keeps the inner fail(2) and adds 3, the step in which assignPart met it.
    // Slot 99 ends the same way as slot 3, which merely has no section in this list.
    EXPECT_EQ(plain.assignPart(3, 3, kPartP1, true, song.list, reason), nest(fail(2), 3));
    EXPECT_EQ(reason, partAssigner::kReasonOther);
    EXPECT_EQ(plain.assignPart(99, 3, kPartP1, true, song.list, reason), nest(fail(2), 3));
    EXPECT_EQ(plain.swapParts(3, 1, 2, song.list, reason), kOk);
    // Channels 1 and 2 have held Bass and Pad in Main A since the whole-song run, so the exchange
    // leaves Pad on 1 and Bass on 2.
    EXPECT_EQ(plain.swapParts(0, 1, 2, song.list, reason), kOk);
    EXPECT_EQ(song.list.getTrkPart(1, 1), kPartPad);
    EXPECT_EQ(song.list.getTrkPart(1, 2), kPartBass);
}

TEST(PartAssign, IndexesFromRecordsAreBounded)
{
    // Sections with more than 16 records, part codes and attributes beyond
    // every table, a part marker naming no style part: nothing indexes past
    // a table of 16 channels or 20 kinds. The record after the 16th carries
    // a part and a drum table: neither the table choice nor the cymbal rule
    // reaches it.
    Song song(kBand, {"Main A", "No Such Kind", "Fill In AA"});
    for (CSecInfo& s : song.list.sections) {
        // Adds records 16 to 23 as playing chord channels. A loop that ran to the record count
        // instead of 16 would treat them as channels and hand out parts; record 20 is checked for
        // that below.
        s.trkInfo.resize(24, recordOf({0, kAtriChord}));
        s.trkInfo[5].asgn.part = 200;
        s.trkInfo[6].asgn.atri = 250;
        s.trkInfo[16].asgn.part = kPartC1;
        s.trkInfo[16].asgn.prmMain.ctab = kCtabDrumCymbal;
    }
    // The song's own list gets records 16 to 19 with attribute 77, and its length of 20 now
    // differs from the sections' 24, so neither count can stand in for the other.
    song.info.trkInfo.resize(20, recordOf({0, 77}));
    mixerMngr mixer(&song.list);
    OrvathConfig config;
    const partAssigner pa(&config, false, true);
    EXPECT_EQ(pa.assignStyleParts(song.info, song.list, mixer), kOk);
    EXPECT_EQ(pa.assignStylePartsByMarker(song.info, song.list, mixer), kOk);
    EXPECT_EQ(song.list.getTrkPart(0, 3), kPartC1);
    EXPECT_EQ(song.list.sections[0].trkInfo[20].asgn.part, kPartNone);
    EXPECT_EQ(song.list.sections[0].trkInfo[16].asgn.prmMain.ctab, kCtabDrumCymbal);
    uint8_t reason = 0;
    // With fill accompaniment the edit is first tried on a copy of the list, so the missing
    // section shows at step 1 instead of step 3.
    EXPECT_EQ(pa.assignPart(20, 3, kPartC1, true, song.list, reason), nest(fail(2), 1));
    // A swap with a slot or channel out of range counts as nothing to do and returns kOk, unlike
    // an edit.
    EXPECT_EQ(pa.swapParts(250, 3, 4, song.list, reason), kOk);
    EXPECT_EQ(pa.swapParts(0, 3, 200, song.list, reason), kOk);
}

TEST(PartAssign, ChannelTableParameters)
{
    struct Case {
        const char* what;
        std::string section;
        uint8_t channel;
        uint8_t atri;
        bool older;
        // Conversion mode: 0 is stable, 1 active and 2 no change. In the active mode the chord's
        // conversion depends on whether the section is major or minor.
        uint8_t mode;
        Result result;
        uint8_t ctab, conv;
    };
    const Case cases[] = {
        {"drums on channel 10 in a Main", "Main A", 9, kAtriDrum, false, 0, kOk, kCtabDrumCymbal, 0},
        {"drums on channel 10 in an Intro", "Intro A", 9, kAtriDrum, false, 0, kOk, kCtabDrumNoCymbal, 0},
        {"drums elsewhere in a Main", "Main A", 3, kAtriDrum, false, 0, kOk, kCtabDrumNoCymbal, 0},
        {"older format chord, fixed low note", "Main A", 3, kAtriChord, true, 0, kOk, kCtabChord, 15},
        {"newer format chord", "Main A", 3, kAtriChord, false, 0, kOk, kCtabChord, 1},
        {"active chord, major", "Main A", 3, kAtriChord, false, 1, kOk, kCtabChord, 5},
        {"bass", "Main A", 1, kAtriBass, false, 0, kOk, kCtabBass, 3},
        {"bass in an Ending", "Ending A", 1, kAtriBass, false, 0, kOk, kCtabBassIntro, 0},
        {"melody in an Intro", "Intro A", 0, kAtriMelody, false, 0, kOk, kCtabMajMinIntro, 0},
        {"attribute -", "Main A", 3, kAtriNone, false, 0, fail(4), kCtabNone, 0},
    };
    OrvathConfig config;
    for (const Case& c : cases) {
        Song song({{c.channel, c.atri}}, {c.section});
        const partAssigner pa(&config, c.older, false);
        // Every case asks with part C1, even for bass and drums: the expected table follows from
        // attribute, channel, section and mode rather than from the part. The last two settings
        // are no intro test and the fixed C#2 split.
        EXPECT_EQ(pa.assignCtabParams(0, c.channel, kPartC1, c.mode, false, 2, song.list), c.result) << c.what;
        const tTrkAssign* a = song.list.getTrkAssign(0, c.channel);
        // Checked after a failure too: an attribute without a table must leave ctab at kCtabNone.
        EXPECT_EQ(a->prmMain.ctab, c.ctab) << c.what;
        EXPECT_EQ(a->prmMain.conv, c.conv) << c.what;
    }
    // Index checks and a D minor key.
    Song song({{3, kAtriChord}}, {"Main A"});
    const partAssigner pa(&config, false, false);
    // One section and 16 channels exist, so section 1 and channel 16 are each the first index out
    // of range.
    EXPECT_EQ(pa.assignCtabParams(1, 3, kPartC1, 0, false, 2, song.list), fail(1));
    EXPECT_EQ(pa.assignCtabParams(0, 16, kPartC1, 0, false, 2, song.list), fail(1));
    ASSERT_EQ(pa.assignCtabParams(0, 3, kPartC1, 0, false, 2, song.list), kOk);
    // Taken after the table choice, so that the key and low-limit steps below work on a record
    // that already has its chord table and split.
    CSecInfo& sec = song.list.sections[0];
    EXPECT_EQ(sec.trkInfo[3].asgn.split, 49);
    sec.keySigMode = 0;
    sec.keySigSmf = 14;
    ASSERT_EQ(pa.applySectionKey(1, 2, sec), kOk);
    EXPECT_EQ(sec.trkInfo[3].asgn.prmMain.HiKey, 8);
    EXPECT_EQ(sec.trkInfo[3].asgn.prmMain.convAdjust, 0);
    ASSERT_EQ(pa.setLowLimits(2, 2, sec), kOk);
    EXPECT_EQ(sec.trkInfo[3].asgn.prmLo.LoLim, 24);
    // The Flarenote voice test.
    EXPECT_FALSE(ctabAssigner::isFlarenoteVoice(8, 0, 52));
    // The two voices differ in the middle value alone: 0 is refused and 5 accepted, so the outer
    // two values by themselves do not decide.
    EXPECT_TRUE(ctabAssigner::isFlarenoteVoice(8, 5, 52));
}

TEST(PartAssign, ChannelTableParametersEveryRule)
{
    // Every rule's main, low and high records with "fix C#2" splitting;
    // split -1: left as it was. The older format resets the low and high
    // records and the split.
    struct Case {
        const char* what;
        std::string section;
        uint8_t channel, atri;
        std::array<uint8_t, 3> voice;
        bool older;
        uint8_t mode;
        bool introTest, minor;
        // Written as plain numbers: main table, main and low conversion, and the high record's
        // table. high also sets the expected upper limit of the main record.
        uint8_t ctab, conv, lowConv, high;
        int split;
    };
    // Voices that steer the choice. The guitar voice changes the table for chords and arpeggios,
    // yet not for a pad or for a chord in the older format; the flarenote voice opens the high
    // range for chords and melodies in the newer format.
    const std::array<uint8_t, 3> plain{0, 0, 0}, guitar{0, 0, 25}, flarenote{8, 5, 52};
    const Case cases[] = {
        {"pad: the chord rule", "Main A", 2, kAtriPad, plain, false, 0, false, false, 2, 1, 3, 0, 49},
        {"other: the chord rule", "Main A", 3, kAtriOther, plain, false, 0, false, false, 2, 1, 3, 0, 49},
        {"melodic chord: the chord rule", "Main A", 3, kAtriMeloChord, plain, false, 0, false, false, 2, 1, 3, 0, 49},
        {"older format: no split", "Main A", 3, kAtriPad, plain, true, 0, false, false, 2, 15, 0, 0, 0},
        {"active chord, minor", "Main A", 3, kAtriChord, plain, false, 1, false, true, 2, 6, 7, 0, -1},
        {"no-change mode: the intro form", "Main A", 3, kAtriChord, plain, false, 2, false, false, 4, 0, 0, 0, 0},
        {"intro form with the intro test", "Intro A", 3, kAtriChord, plain, false, 0, true, false, 4, 12, 3, 0, 0},
        {"guitar voice: stroke", "Main A", 3, kAtriChord, guitar, false, 0, false, false, 11, 11, 3, 0, -1},
        {"guitar voice in the older format", "Main A", 3, kAtriChord, guitar, true, 0, false, false, 2, 15, 0, 0, 0},
        {"guitar voice, arpeggio", "Main A", 3, kAtriArpeggio, guitar, false, 0, false, false, 12, 10, 3, 0, -1},
        {"guitar voice on a pad: the chord table", "Main A", 2, kAtriPad, guitar, false, 0, false, false, 2, 1, 3, 0, 49},
        {"arpeggio", "Main A", 3, kAtriArpeggio, plain, false, 0, false, false, 10, 1, 3, 0, 49},
        {"arpeggio, older format", "Main A", 3, kAtriArpeggio, plain, true, 0, false, false, 10, 14, 0, 0, 0},
        {"arpeggio, active, major", "Main A", 3, kAtriArpeggio, plain, false, 1, false, false, 10, 5, 7, 0, -1},
        {"melody", "Main A", 0, kAtriMelody, plain, false, 0, false, false, 3, 1, 3, 0, -1},
        {"melody, older format", "Main A", 0, kAtriMelody, plain, true, 0, false, false, 3, 14, 0, 0, 0},
        {"melody, active, minor", "Main A", 0, kAtriMelody, plain, false, 1, false, true, 3, 6, 7, 0, -1},
        {"bass, active", "Main A", 1, kAtriBass, plain, false, 1, false, false, 0, 7, 7, 0, -1},
        {"bass, no-change mode", "Main A", 1, kAtriBass, plain, false, 2, false, false, 1, 0, 0, 0, 0},
        {"sound effects", "Main A", 5, kAtriSfx, plain, false, 0, false, false, 8, 0, 3, 0, 0},
        {"drums on channel 10, older format", "Main A", 9, kAtriDrum, plain, true, 0, false, false, 7, 0, 0, 0, 0},
        {"Flarenote chord: the high range", "Main A", 3, kAtriChord, flarenote, false, 0, false, false, 2, 1, 3, 1, 49},
        {"Flarenote chord, older format", "Main A", 3, kAtriChord, flarenote, true, 0, false, false, 2, 15, 0, 0, 0},
        {"Flarenote melody", "Main A", 0, kAtriMelody, flarenote, false, 0, false, false, 3, 1, 3, 1, -1},
        {"Flarenote melody with the intro test", "Main A", 0, kAtriMelody, flarenote, false, 0, true, false, 3, 1, 3, 0,
         -1},
        {"Flarenote bass, older format", "Main A", 1, kAtriBass, flarenote, true, 0, false, false, 0, 3, 0, 0, 0},
    };
    OrvathConfig config;
    for (const Case& c : cases) {
        Song song({{c.channel, c.atri, c.voice}}, {c.section});
        // Matters in the active mode, where a chord gets conversion 6 in a minor key and 5 in a
        // major one; the active bass case expects 7.
        song.list.sections[0].keyMode = c.minor ? 1 : 0;
        const partAssigner pa(&config, c.older, false);
        ASSERT_EQ(pa.assignCtabParams(0, c.channel, kPartC1, c.mode, c.introTest, 2, song.list), kOk) << c.what;
        const tTrkAssign* a = song.list.getTrkAssign(0, c.channel);
        EXPECT_EQ(a->prmMain.ctab, c.ctab) << c.what;
        EXPECT_EQ(a->prmMain.conv, c.conv) << c.what;
        // The low record's table is expected to be 0 throughout, so the low range differs between
        // rules by its conversion and limits, not by its table.
        EXPECT_EQ(a->prmLo.ctab, 0) << c.what;
        EXPECT_EQ(a->prmLo.conv, c.lowConv) << c.what;
        EXPECT_EQ(a->prmHi.ctab, c.high) << c.what;
        EXPECT_EQ(a->prmHi.conv, 0) << c.what;
        // With a high table of 1 the main record stops at 95, leaving notes 96 to 127 for the high
        // range; otherwise it runs to 127, the top MIDI note.
        EXPECT_EQ(a->prmMain.HiLim, c.high ? 95 : 127) << c.what;
        // -1 skips the check, which suits the rules that do not touch the split: there the value
        // is whatever the record started with.
        if (c.split >= 0) {
            EXPECT_EQ(a->split, c.split) << c.what;
        }
        // 49 is the C#2 split, and the low limits are checked for that split alone: the low record
        // then covers notes 24 to 47.
        if (c.split == 49) {
            EXPECT_EQ(a->prmLo.LoLim, 24) << c.what;
            EXPECT_EQ(a->prmLo.HiLim, 47) << c.what;
        }
    }
}

// Runs the real chain before the doubling check: quantize turns the composed song into an image,
// judgeImage measures its channels, judgeSong marks the melody, and buildVecCondSec compares other
// channels with it. Each step reads what the ones before left in info or image, so the order is
// fixed.
TEST(PartAssign, MelodyDoublingDetection)
{
    // The band, plus channel 5 doubling the melody an octave lower.
    SongComposer composer(480);
    composer.repeat("Main A", {"C", "Am", "F", "G7"}, 4);
    // A copy, taken before the loop adds notes to the composer; looping over the composer's own
    // list while it grows could invalidate the iterators.
    const std::vector<test::ComposedNote> notes = composer.notes();
    for (const auto& n : notes)
        if (n.channel == 0) {
            auto d = n;
            d.channel = 5;
            // 12 semitones make one octave. The cast would wrap for a note below 12, so the melody
            // has to lie at 12 or higher.
            d.note = uint8_t(n.note - 12);
            composer.note(d);
        }
    auto smf = readSong(composer.smf());
    CInfoSmf info = masterOf(*smf, composer.barTicks());
    info.TS = {tTimeSig{0, 4, 4}};
    CSmf image;
    ASSERT_EQ(quantize().quantizeSong(*smf, image, info, tQntData{}), kOk);
    OrvathConfig config;
    CSetupData setup(true);
    const estimateMelodyPart est(&config);
    ASSERT_EQ(est.judgeImage(image, 1, setup, info, 0, estimateMelodyPart::kAnalyze, info.trkInfo), kOk);
    ASSERT_EQ(est.judgeSong(info.trkInfo), kOk);
    // Checked first because the marks below compare channels with the melody; without one they
    // would say nothing about doubling.
    ASSERT_TRUE(info.isTrkMelo(0));

    CFabricateSec list;
    // Both sections span the whole song and hold the same records, so a difference between their
    // marks can come only from the section name.
    for (const char* name : {"Main A", "Intro A"}) {
        CSecInfo s;
        s.name = name;
        s.timeS = 0;
        s.timeE = int32_t(composer.endTick());
        s.trkInfo = info.trkInfo;
        list.addSecInfo(s);
    }
    partAssigner::tVecCondSec cond;
    ASSERT_EQ(partAssigner(&config, false, false).buildVecCondSec(info, list, cond), kOk);
    ASSERT_EQ(cond.size(), 2u);
    // Indexed by section, then channel. An empty list means that the channel moves with the
    // melody, a list with kIndependent that it goes its own way.
    EXPECT_TRUE(cond[0][5].empty()) << "the octave doubling moves with the melody";
    EXPECT_EQ(cond[0][2], std::vector<uint8_t>{partAssigner::kIndependent}) << "held chords move apart";
    EXPECT_EQ(cond[0][1], std::vector<uint8_t>{partAssigner::kIndependent}) << "bass";
    // In the Intro even channel 5, which doubles the melody in the Main, counts as independent.
    for (const auto& marks : cond[1])
        EXPECT_EQ(marks, std::vector<uint8_t>{partAssigner::kIndependent}) << "an Intro";
}

using Recs = std::map<int, int>; // channel -> part, channels without one left out

// Turns one recommendation list into a map from channel to part. Comparing whole maps also exposes
// a part on a channel that the case does not mention.
Recs recsOf(const chConv& conv, bool hard)
{
    Recs out;
    for (int ch = 0; ch < 16; ++ch) {
        const uint8_t p = hard ? conv.recommendPartHard[size_t(ch)] : conv.recommendPartSoft[size_t(ch)];
        if (p != kPartNone)
            out[ch] = p;
    }
    return out;
}

// Same form as recsOf, but for the parts actually set in one section. A channel can be recommended
// and still have no part here, so several tests compare both maps.
Recs partsOf(const CFabricateSec& list, int32_t sec)
{
    Recs out;
    for (uint8_t ch = 0; ch < 16; ++ch)
        if (list.getTrkPart(sec, ch) != kPartNone)
            out[ch] = list.getTrkPart(sec, ch);
    return out;
}

// Drum voice for the cases. With {0, 0, 0} instead, channel 10 is still recommended for R2, but no
// section gets the part.
constexpr std::array<uint8_t, 3> kDrumKit{127, 0, 0};

TEST(PartAssign, RhythmRecommendations)
{
    struct Case {
        const char* what;
        std::vector<Chan> chans;
        // Number of song records, that is, how many channels the song has. R2 needs at least 10 of
        // them and R1 on channel 9 at least 9; with 8, channel index 8 is passed over even though
        // the sections hold its drums.
        size_t records;
        bool fillAcmp;
        // mainParts is expected in the Main and in the fill alike. The cases with R1 alone leave
        // it empty because R1 is just recommended at this stage, while R2 is also set in the
        // sections.
        Recs hard, soft, mainParts;
        std::vector<uint8_t> disabled = {}; // channels the song switched off
    };
    const Case cases[] = {
        {"drum kit on channel 10 of 10: R2 hard and set in every section",
         {{9, kAtriDrum, kDrumKit}}, 10, false, {{9, kPartR2}}, {}, {{9, kPartR2}}},
        {"channel 10 without a drum bank: recommended, not set",
         {{9, kAtriDrum, {0, 0, 0}}}, 10, false, {{9, kPartR2}}, {}, {}},
        {"nine channels: no R2", {{9, kAtriDrum, kDrumKit}}, 9, false, {}, {}, {}},
        {"channel 10 the song switched off plays in no section: no R2",
         {{9, kAtriDrum, kDrumKit}}, 10, false, {}, {}, {}, {9}},
        {"the own drum channel may be channel 0",
         {{0, kAtriDrum, kDrumKit}, {4, kAtriDrum, kDrumKit}}, 8, false, {}, {{0, kPartR1}}, {}},
        {"eight channels: channel 9 is not the song's, the own drum channel takes R1",
         {{3, kAtriDrum, kDrumKit}, {8, kAtriDrum, kDrumKit}}, 8, false, {}, {{3, kPartR1}}, {}},
        {"channel 9 with a drum kit takes R1 before lower channels",
         {{3, kAtriDrum, kDrumKit}, {8, kAtriDrum, kDrumKit}}, 9, false, {}, {{8, kPartR1}}, {}},
        {"with fill accompaniment R1 is hard", {{8, kAtriDrum, kDrumKit}}, 9, true, {{8, kPartR1}}, {}, {}},
        {"without channel 9 the first own drum channel",
         {{5, kAtriDrum, kDrumKit}, {3, kAtriDrum, kDrumKit}}, 8, false, {}, {{3, kPartR1}}, {}},
        {"channel 9 without a drum voice: the first other one",
         {{8, kAtriChord}, {6, kAtriDrum, kDrumKit}}, 16, false, {}, {{6, kPartR1}}, {}},
        {"channel 10 never takes R1 from the search",
         {{9, kAtriDrum, kDrumKit}, {12, kAtriDrum, kDrumKit}}, 16, false, {{9, kPartR2}}, {{12, kPartR1}},
         {{9, kPartR2}}},
    };
    OrvathConfig config;
    for (const Case& c : cases) {
        Song song(c.chans, {"Main A", "Fill In AA"}, c.records);
        // Clears the song's flag alone; the sections still report notes for the channel. So the
        // song's flag by itself is enough to keep R2 away.
        for (uint8_t ch : c.disabled)
            song.info.trkInfo[ch].setEnable(false);
        chConv conv;
        const partAssigner pa(&config, false, c.fillAcmp);
        PartAssignerSteps::rhythm(pa, song.info, song.list, conv);
        EXPECT_EQ(recsOf(conv, true), c.hard) << c.what;
        EXPECT_EQ(recsOf(conv, false), c.soft) << c.what;
        EXPECT_EQ(partsOf(song.list, 0), c.mainParts) << c.what;
        EXPECT_EQ(partsOf(song.list, 1), c.mainParts) << c.what;
    }
    // A drum channel the song disabled is passed over by the R1 search.
    {
        // Both channels carry drum kits, and channel 3 would win by its lower number; R1 on
        // channel 5 can come only from the disabled flag.
        Song song({{3, kAtriDrum, kDrumKit}, {5, kAtriDrum, kDrumKit}}, {"Main A"}, 8);
        song.info.trkInfo[3].setEnable(false);
        chConv conv;
        PartAssignerSteps::rhythm(partAssigner(&config, false, false), song.info, song.list, conv);
        EXPECT_EQ(recsOf(conv, false), (Recs{{5, kPartR1}}));
    }
    // ... and so is a mono melody that carries a drum voice, outside an Intro
    // or Ending (no solo melodies by default).
    {
        Song song({{3, kAtriMelody, kDrumKit}, {5, kAtriDrum, kDrumKit}}, {"Main A"}, 8);
        song.list.sections[0].trkInfo[3].agregate.mono = 1;
        chConv conv;
        PartAssignerSteps::rhythm(partAssigner(&config, false, false), song.info, song.list, conv);
        EXPECT_EQ(recsOf(conv, false), (Recs{{5, kPartR1}}));
    }
    // R1 from the first section where the channel may take a part.
    {
        Song song({{3, kAtriDrum, kDrumKit}}, {"Main A", "Fill In AA"}, 16);
        // Silences the channel in the fill. The Main remains, and one section with notes is enough
        // for R1.
        song.list.sections[1].trkInfo[3].agregate.existNote = 0;
        chConv conv;
        PartAssignerSteps::rhythm(partAssigner(&config, false, false), song.info, song.list, conv);
        EXPECT_EQ(recsOf(conv, false), (Recs{{3, kPartR1}}));
    }
    // R2 goes only to the sections where channel 10 may take a part.
    Song song({{9, kAtriDrum, kDrumKit}}, {"Main A", "Fill In AA"}, 16);
    song.list.sections[1].trkInfo[9].agregate.existNote = 0;
    chConv conv;
    PartAssignerSteps::rhythm(partAssigner(&config, false, false), song.info, song.list, conv);
    EXPECT_EQ(partsOf(song.list, 0), (Recs{{9, kPartR2}}));
    EXPECT_EQ(partsOf(song.list, 1), Recs{});
    // A mono melody on channel 10 may take a part in an Intro or Ending only
    // (no solo melodies by default): R2 is recommended and set there alone,
    // and without such a section not recommended at all.
    const struct {
        const char* what;
        std::vector<std::string> sections;
        Recs hard, firstParts;
    } monoCases[] = {
        {"with an Intro", {"Intro A", "Main A"}, {{9, kPartR2}}, {{9, kPartR2}}},
        {"Main sections only", {"Main A", "Main B"}, {}, {}},
    };
    for (const auto& c : monoCases) {
        Song mono({{9, kAtriMelody, kDrumKit}}, c.sections, 16);
        for (CSecInfo& s : mono.list.sections)
            s.trkInfo[9].agregate.mono = 1;
        chConv monoConv;
        PartAssignerSteps::rhythm(partAssigner(&config, false, false), mono.info, mono.list, monoConv);
        EXPECT_EQ(recsOf(monoConv, true), c.hard) << c.what;
        EXPECT_EQ(partsOf(mono.list, 0), c.firstParts) << c.what;
        EXPECT_EQ(partsOf(mono.list, 1), Recs{}) << c.what;
    }
}

// Attributes per channel over the sections (Main A, Fill In AA, Ending A);
// the Ending's do not count.
TEST(PartAssign, RecommendationsFromAttributes)
{
    struct Case {
        const char* what;
        std::vector<Chan> chans;
        // Overrides for section 1, the fill. A channel with one attribute in the Main and another
        // here has two, and is served after the channels with a single one.
        std::vector<std::pair<uint8_t, uint8_t>> fillAtri; // channel, attribute in the fill
        std::vector<uint8_t> insertion;                    // channels with an insertion effect
        bool fillAcmp;
        Recs hard, soft;
        std::vector<uint8_t> disabled = {}; // channels the song disabled
    };
    // The fallback offers C1, C2, PAD, P1, P2, Bass and R1, in that order. In the case with eight
    // channels, 1 to 4 use up C1, C2, PAD and P1 by attribute, 5, 6 and 7 fall back to P2, Bass
    // and R1, and channel 8 finds nothing left.
    const Case cases[] = {
        {"single attributes first: the pad channel keeps PAD from a pad-and-chord channel",
         {{1, kAtriChord}, {5, kAtriPad}}, {{1, kAtriPad}}, {}, false, {}, {{1, kPartC1}, {5, kPartPad}}},
        {"a pad-and-chord channel alone takes its first attribute's part",
         {{1, kAtriChord}}, {{1, kAtriPad}}, {}, false, {}, {{1, kPartPad}}},
        {"the same on channel 0",
         {{0, kAtriChord}}, {{0, kAtriPad}}, {}, false, {}, {{0, kPartPad}}},
        {"the fallback from channel 0", {{0, kAtriOther}}, {}, {}, false, {}, {{0, kPartC1}}},
        {"single attributes in channel order from channel 0",
         {{0, kAtriPad}, {5, kAtriPad}}, {}, {}, false, {}, {{0, kPartPad}, {5, kPartC1}}},
        {"melody attribute: P1, then P2, then a fallback",
         {{2, kAtriMelody}, {3, kAtriMelody}, {4, kAtriMelody}}, {}, {}, false, {},
         {{2, kPartP1}, {3, kPartP2}, {4, kPartC1}}},
        {"chords: C1, C2, then the fallback order",
         {{2, kAtriChord}, {3, kAtriArpeggio}, {4, kAtriMeloChord}, {5, kAtriOther}}, {}, {}, false, {},
         {{2, kPartC1}, {3, kPartC2}, {4, kPartPad}, {5, kPartP1}}},
        {"fallback goes on to P2, Bass and R1",
         {{1, kAtriChord}, {2, kAtriChord}, {3, kAtriPad}, {4, kAtriMelody}, {5, kAtriOther}, {6, kAtriOther},
          {7, kAtriOther}, {8, kAtriOther}},
         {}, {}, false, {},
         {{1, kPartC1}, {2, kPartC2}, {3, kPartPad}, {4, kPartP1}, {5, kPartP2}, {6, kPartBass}, {7, kPartR1}}},
        {"fill accompaniment offers no R1",
         {{1, kAtriChord}, {2, kAtriChord}, {3, kAtriPad}, {4, kAtriMelody}, {5, kAtriOther}, {6, kAtriOther},
          {7, kAtriOther}},
         {}, {}, true, {},
         {{1, kPartC1}, {2, kPartC2}, {3, kPartPad}, {4, kPartP1}, {5, kPartP2}, {6, kPartBass}}},
        {"the hard pass takes insertion channels only",
         {{3, kAtriChord}, {4, kAtriChord}}, {}, {4}, false, {{4, kPartC1}}, {{3, kPartC2}}},
        {"melody channels and channel 10 get nothing",
         {{0, kAtriMelody, {0, 0, 80}, true}, {9, kAtriChord}}, {}, {}, false, {}, {}},
        {"the Ending's attributes do not count",
         {{3, kAtriOther}}, {{3, kAtriOther}}, {}, false, {}, {{3, kPartC1}}},
        {"a channel the song disabled plays nowhere: no fallback",
         {{3, kAtriOther}, {4, kAtriOther}}, {}, {}, false, {}, {{4, kPartC1}}, {3}},
        {"a disabled channel still takes its attribute's part",
         {{3, kAtriChord}, {4, kAtriOther}}, {}, {}, false, {}, {{3, kPartC1}, {4, kPartC2}}, {3}},
    };
    OrvathConfig config;
    for (const Case& c : cases) {
        Song song(c.chans, {"Main A", "Fill In AA", "Ending A"});
        for (const auto& [ch, a] : c.fillAtri)
            song.list.sections[1].trkInfo[ch].asgn.atri = a;
        // An Ending attribute that would make a chord channel a bass one.
        for (const Chan& ch : c.chans)
            if (ch.atri == kAtriChord)
                song.list.sections[2].trkInfo[ch.channel].asgn.atri = kAtriBass;
        // Keyed on the case text: the word Ending in it makes channel 3 a bass in section 2. The
        // expected C1 would be Bass if that attribute counted. Rewording the text would drop this
        // setup while the case still passed.
        if (std::string(c.what).find("Ending") != std::string::npos)
            song.list.sections[2].trkInfo[3].asgn.atri = kAtriBass;
        for (uint8_t ch : c.disabled)
            song.info.trkInfo[ch].setEnable(false);
        mixerMngr mixer(&song.list);
        chConv& conv = mixer.getChConv();
        // varPart holds a single channel, so a case that listed two insertion channels would keep
        // the last one.
        for (uint8_t ch : c.insertion)
            conv.varPart = ch;
        const partAssigner pa(&config, false, c.fillAcmp);
        partAssigner::tVecCondSec cond;
        ASSERT_EQ(PartAssignerSteps::byRecommendation(pa, song.info, song.list, conv, cond), kOk) << c.what;
        // The hard pass runs first: with the insertion effect on channel 4, that channel takes C1
        // although channel 3 is lower, and 3 is left with C2 in the soft list.
        EXPECT_EQ(recsOf(conv, true), c.hard) << c.what;
        EXPECT_EQ(recsOf(conv, false), c.soft) << c.what;
    }
}

TEST(PartAssign, PartsFromRecommendations)
{
    struct Case {
        const char* what;
        bool fillAcmp;
        uint8_t allowSubMelody;
        // condEntry decides whether the section has marks at all, independent which mark channel 3
        // gets. Without an entry the unison check is skipped for the section.
        bool condEntry, independent; // the section's mark list for channel 3
        uint8_t hard, soft;          // channel 3's recommendations
        uint8_t expected;
        // A step that finds no recommendation for the channel must not clear this part.
        uint8_t before = kPartNone; // channel 3's part before the step
    };
    // Without fill accompaniment the hard part wins and the soft one is the substitute. With it
    // the soft part wins, except when it is R1 or R2: soft R1 with hard C2 gives C2.
    const Case cases[] = {
        {"hard first", false, 1, false, false, kPartC2, kPartC1, kPartC2},
        {"soft first with fill accompaniment", true, 1, false, false, kPartC2, kPartC1, kPartC1},
        {"soft R1 gives way to the hard part", true, 1, false, false, kPartC2, kPartR1, kPartC2},
        {"soft R2 gives way to the hard part", true, 1, false, false, kPartC2, kPartR2, kPartC2},
        {"soft when there is no hard part", false, 1, false, false, kPartNone, kPartPad, kPartPad},
        {"a doubling channel gets nothing", false, 0, true, false, kPartC1, kPartNone, kPartNone},
        {"an independent channel gets its part", false, 0, true, true, kPartC1, kPartNone, kPartC1},
        {"no marks for the section: no check", false, 0, false, false, kPartC1, kPartNone, kPartC1},
        {"sub melodies allowed: no check", false, 1, true, false, kPartC1, kPartNone, kPartC1},
        {"no recommendation: the part it had stays", false, 1, false, false, kPartNone, kPartNone, kPartC2, kPartC2},
        {"the same with fill accompaniment", true, 1, false, false, kPartNone, kPartNone, kPartC2, kPartC2},
    };
    for (const Case& c : cases) {
        // Channel 0 plays along with its own recommendation.
        Song song({{3, kAtriChord}, {0, kAtriChord}}, {"Main A"});
        chConv conv;
        conv.recommendPartHard[3] = c.hard;
        conv.recommendPartSoft[3] = c.soft;
        conv.recommendPartHard[0] = kPartBass;
        song.list.setTrkPart(0, 3, c.before);
        partAssigner::tVecCondSec cond;
        if (c.condEntry) {
            cond.resize(1);
            // Channel 0 is marked independent in each case that has marks, so it gets Bass
            // whatever happens to channel 3. That catches a loop that starts at channel 1 or stops
            // after a channel it skips.
            cond[0][0] = {partAssigner::kIndependent};
            if (c.independent)
                cond[0][3] = {partAssigner::kIndependent};
            else
                cond[0][3] = {1};
        }
        OrvathConfig config;
        // The setting goes in twice: here in the configuration and, reversed, as the unison
        // argument below, which is on when sub melodies are not allowed.
        config.allowSubMelody = c.allowSubMelody;
        PartAssignerSteps::byChConv(partAssigner(&config, false, c.fillAcmp), song.info, song.list, conv, cond,
                                    c.allowSubMelody == 0);
        EXPECT_EQ(song.list.getTrkPart(0, 3), c.expected) << c.what;
        EXPECT_EQ(song.list.getTrkPart(0, 0), kPartBass) << c.what;
    }
    // A channel the song disabled takes no part.
    Song song({{3, kAtriChord}}, {"Main A"});
    // The section's record stays enabled and a hard recommendation is in place, so the missing
    // part can come only from the song's flag.
    song.info.trkInfo[3].setEnable(false);
    chConv conv;
    conv.recommendPartHard[3] = kPartC1;
    OrvathConfig config;
    PartAssignerSteps::byChConv(partAssigner(&config, false, false), song.info, song.list, conv, {}, false);
    EXPECT_EQ(song.list.getTrkPart(0, 3), kPartNone);
}

// Channels 5 and 6 of Main A have no part; the remaining-channel pass gives
// them the first candidate nobody holds, from the highest channel down.
TEST(PartAssign, RemainingChannelsTakeFreeParts)
{
    struct Case {
        const char* what;
        // A plain function pointer: the lambdas below convert to it because they capture nothing,
        // so a setup can work only on what it is handed.
        void (*setup)(chConv&, CFabricateSec&, partAssigner::tVecCondSec&);
        bool fillAcmp;
        uint8_t part5, part6;
    };
    // Without obstacles channel 6 goes first and takes C1, and 5 gets C2. When C1 is already held
    // elsewhere, both move one step on: 6 takes C2 and 5 takes PAD.
    const Case cases[] = {
        {"highest channel first", [](chConv&, CFabricateSec&, partAssigner::tVecCondSec&) {}, false, kPartC2,
         kPartC1},
        {"a doubling channel is skipped",
         [](chConv&, CFabricateSec&, partAssigner::tVecCondSec& cond) { cond[0][6] = {1}; }, false, kPartC1,
         kPartNone},
        {"a hard recommendation anywhere takes the part",
         [](chConv& conv, CFabricateSec&, partAssigner::tVecCondSec&) { conv.recommendPartHard[12] = kPartC1; },
         false, kPartPad, kPartC2},
        {"channel 0's hard recommendation too",
         [](chConv& conv, CFabricateSec&, partAssigner::tVecCondSec&) { conv.recommendPartHard[0] = kPartC1; },
         false, kPartPad, kPartC2},
        {"a soft one without an insertion effect does not",
         [](chConv& conv, CFabricateSec&, partAssigner::tVecCondSec&) { conv.recommendPartSoft[12] = kPartC1; },
         false, kPartC2, kPartC1},
        {"a soft one with an insertion effect does",
         [](chConv& conv, CFabricateSec&, partAssigner::tVecCondSec&) {
             // A soft recommendation blocks the part once its channel has the insertion effect, so
             // this line and the next belong together; the case before shows that the first alone
             // changes nothing.
             conv.recommendPartSoft[12] = kPartC1;
             conv.varPart = 12;
         },
         false, kPartPad, kPartC2},
        {"a part of the section takes it",
         [](chConv&, CFabricateSec& list, partAssigner::tVecCondSec&) { list.setTrkPart(0, 2, kPartC1); }, false,
         kPartPad, kPartC2},
        {"channel 0's part too",
         [](chConv&, CFabricateSec& list, partAssigner::tVecCondSec&) { list.setTrkPart(0, 0, kPartC1); }, false,
         kPartPad, kPartC2},
        {"a mono melody outside Intro and Ending is passed over",
         [](chConv&, CFabricateSec& list, partAssigner::tVecCondSec&) {
             // The flag and the attribute go on the section's record. Channel 6 is then passed
             // over, and 5, next in line, takes C1.
             list.sections[0].trkInfo[6].agregate.mono = 1;
             list.sections[0].trkInfo[6].asgn.atri = kAtriMelody;
         },
         false, kPartC1, kPartNone},
        {"a channel with a part keeps it",
         [](chConv&, CFabricateSec& list, partAssigner::tVecCondSec&) { list.setTrkPart(0, 6, kPartBass); }, false,
         kPartC1, kPartBass},
        {"the last free candidate is R1",
         [](chConv& conv, CFabricateSec&, partAssigner::tVecCondSec&) {
             // Enters each of the six parts offered before R1 as a hard recommendation, code p at
             // channel index p - 1, so that no two share a slot. R1 is left for channel 6, and
             // channel 5 gets nothing.
             for (uint8_t p : {kPartC1, kPartC2, kPartPad, kPartP1, kPartP2, kPartBass})
                 conv.recommendPartHard[size_t(p) - 1] = p;
         },
         false, kPartNone, kPartR1},
        {"not with fill accompaniment",
         [](chConv& conv, CFabricateSec&, partAssigner::tVecCondSec&) {
             // The same six parts are taken, but fill accompaniment does not offer R1, so the
             // search ends empty for both channels.
             for (uint8_t p : {kPartC1, kPartC2, kPartPad, kPartP1, kPartP2, kPartBass})
                 conv.recommendPartHard[size_t(p) - 1] = p;
         },
         true, kPartNone, kPartNone},
    };
    for (const Case& c : cases) {
        Song song({{5, kAtriChord}, {6, kAtriChord}}, {"Main A"});
        chConv conv;
        // Starts with each channel marked independent, because sub melodies are off below and the
        // check would otherwise skip them. A setup may then change single marks.
        partAssigner::tVecCondSec cond(1);
        for (auto& marks : cond[0])
            marks = {partAssigner::kIndependent};
        c.setup(conv, song.list, cond);
        OrvathConfig config;
        config.allowSubMelody = 0;
        const partAssigner pa(&config, false, c.fillAcmp);
        ASSERT_EQ(PartAssignerSteps::remain(pa, song.info, song.list, conv, cond, 0), kOk) << c.what;
        EXPECT_EQ(song.list.getTrkPart(0, 5), c.part5) << c.what;
        EXPECT_EQ(song.list.getTrkPart(0, 6), c.part6) << c.what;
    }
    // No marks for the section: with the unison check every channel counts
    // as doubling the melody.
    {
        Song song({{5, kAtriChord}, {6, kAtriChord}}, {"Main A"});
        chConv conv;
        OrvathConfig config;
        config.allowSubMelody = 0;
        // The opposite of byChConv, where a section without marks skips the check and the parts
        // are given.
        ASSERT_EQ(PartAssignerSteps::remain(partAssigner(&config, false, false), song.info, song.list, conv, {}, 0),
                  kOk);
        EXPECT_EQ(partsOf(song.list, 0), Recs{});
    }
    // With sub melodies allowed the marks are not asked; a channel the song
    // disabled is passed over.
    for (const bool disable6 : {false, true}) {
        Song song({{5, kAtriChord}, {6, kAtriChord}}, {"Main A"});
        // With 6 disabled, channel 5 comes first in line and gets C1 instead of C2.
        song.info.trkInfo[6].setEnable(!disable6);
        chConv conv;
        OrvathConfig config;
        config.allowSubMelody = 1;
        ASSERT_EQ(PartAssignerSteps::remain(partAssigner(&config, false, false), song.info, song.list, conv, {}, 0),
                  kOk);
        EXPECT_EQ(partsOf(song.list, 0), disable6 ? (Recs{{5, kPartC1}}) : (Recs{{5, kPartC2}, {6, kPartC1}}));
    }
    Song song({{5, kAtriChord}}, {"Main A"});
    chConv conv;
    OrvathConfig config;
    // The list has one section, so index 1 is the first past its end.
    EXPECT_EQ(PartAssignerSteps::remain(partAssigner(&config, false, false), song.info, song.list, conv, {}, 1),
              fail(1));
}

// One drum channel of a Main keeps the cymbals: channel 10 when it has crash
// notes, else the lowest drum channel that has them, else channel 10.
TEST(PartAssign, OneDrumChannelKeepsTheCymbals)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> crashes;
        // 99 stands for no channel: each drum channel must then get the table without cymbals.
        uint8_t chosen;
        bool older = false;
        const char* section = "Main A";
    };
    const Case cases[] = {
        {"channel 10 first", {5, 9}, 9},
        {"else the lowest with crashes", {5, 3}, 3},
        {"a single other one", {5}, 5},
        {"none: channel 10", {}, 9},
        {"channel 0 is the lowest", {5, 0}, 0},
        {"older format: no rule", {5}, 99, true},
        {"not in an Intro", {5}, 99, false, "Intro A"},
    };
    for (const Case& c : cases) {
        // Four drum channels with the same kit, so the crash flags set below and the channel
        // numbers are what tells them apart.
        Song song({{0, kAtriDrum, kDrumKit}, {3, kAtriDrum, kDrumKit}, {5, kAtriDrum, kDrumKit}, {9, kAtriDrum, kDrumKit}},
                  {c.section});
        for (uint8_t ch : c.crashes)
            song.list.sections[0].trkInfo[ch].agregate.hasCrashNote = 1;
        mixerMngr mixer(&song.list);
        OrvathConfig config;
        ASSERT_EQ(partAssigner(&config, c.older, false).assignStyleParts(song.info, song.list, mixer), kOk) << c.what;
        // Checks the losers as well as the winner: with crashes on 5 and 3, channel 3 keeps the
        // cymbals and 0, 5 and 9 must go without.
        for (uint8_t ch : {uint8_t(0), uint8_t(3), uint8_t(5), uint8_t(9)}) {
            const uint8_t ctab = song.list.getTrkInfo(0, ch)->asgn.prmMain.ctab;
            if (c.chosen == 99)
                EXPECT_EQ(ctab, kCtabDrumNoCymbal) << c.what << " channel " << int(ch);
            else
                EXPECT_EQ(ctab, ch == c.chosen ? kCtabDrumCymbal : kCtabDrumNoCymbal) << c.what << " channel " << int(ch);
        }
    }
}

using Note = partAssigner::tNoteRecord;
using Step = partAssigner::tStepRecord;

TEST(PartAssign, DoublingStepRecordsFromTheDistribution)
{
    // Bar lines at 0, 1920 and 3840; the last bar takes the length before
    // it. Bar 0 has 4 steps, bar 1 two, bar 2 four; the window is
    // [480, 4800): a step at its start counts, one at its end does not.
    CInfoSmf info;
    info.BarLine = {0, 1920, 3840};
    info.trkInfo.resize(16);
    using Row = CDistributeInfo::tStepRow;
    // Builds a bar from lists of note and code pairs, one list per step. Each row starts at zero,
    // so a note that is not listed has code 0, and an empty list makes a step without events.
    auto bar = [](std::vector<std::vector<std::pair<uint8_t, uint8_t>>> steps) {
        CDistributeInfo::tBar b;
        for (const auto& cells : steps) {
            Row r{};
            for (auto [note, code] : cells)
                r[note] = code;
            b.push_back(r);
        }
        return b;
    };
    // Contours compare average pitches in whole numbers: 64 and 60 give 62, while 55 and 70 give
    // 62.5, cut to 62. The first step of bar 1 therefore counts as the same pitch and gets contour
    // 0.
    info.trkInfo[1].distribute.bars = {
        bar({{}, {{60, 1}}, {{60, 9}}, {{64, 2}, {60, 5}}}), // onset; held; onset and release, avg 62
        bar({{{55, 3}, {70, 9}}, {{50, 5}}}),                 // avg 62 again; release alone
        bar({{{40, 6}}, {}, {{72, 1}}, {}}),                  // lower; nothing; at the window's end
        bar({{{80, 1}}}),                                     // beyond the bar lines
    };
    // A bar without steps is passed over.
    info.trkInfo[2].distribute.bars = {bar({}), bar({{{67, 4}}, {{67, 8}}})};
    const OrvathConfig config;
    const partAssigner pa(&config, false, false);
    using Rec = std::tuple<bool, int32_t, int32_t, uint8_t>; // onset, on time, off time, contour
    // Reduces the step records of one channel to tuples, so that a whole list can be compared with
    // the expected one in a single check.
    auto records = [&](uint8_t channel, int32_t start, int32_t end) {
        std::vector<Step> steps;
        pa.buildStepRecords(info, channel, start, end, steps);
        std::vector<Rec> got;
        for (const Step& st : steps)
            got.emplace_back(st.hasOnset, st.onTime, st.offTime, st.contour);
        return got;
    };
    // The steps of bar 0 fall at 0, 480, 960 and 1440, and the one at 0 lies before the window.
    // Records without an onset repeat the last on time, so the held step at 960 still says 480.
    // Bar 2 has no following bar line and borrows 1920, which puts its steps at 3840, 4320, 4800
    // and 5280; the last two are outside.
    EXPECT_EQ(records(1, 480, 4800), (std::vector<Rec>{{true, 480, 0, 1},
                                                       {false, 480, 0, 0},
                                                       {true, 1440, 1440, 1},
                                                       {true, 1920, 1920, 0},
                                                       {false, 1920, 2880, 0},
                                                       {true, 3840, 3840, 2},
                                                       {false, 3840, 3840, 0}}));
    // The empty first bar adds no records but still uses up its bar line, so the next bar starts
    // at 1920 and not at 0. The first onset has nothing before it to compare with and reads as up,
    // contour 1.
    EXPECT_EQ(records(2, 0, 100000), (std::vector<Rec>{{true, 1920, 1920, 1}, {true, 2880, 2880, 0}}));
    EXPECT_TRUE(records(0, 0, 100000).empty());
    // A bar takes its length from the next bar line or from the bar before it; a single line gives
    // neither.
    info.BarLine = {0};
    EXPECT_TRUE(records(1, 0, 100000).empty()) << "a single bar line ends the walk";
}

TEST(PartAssign, DoublingNoteRecordsAndContours)
{
    // Note records: a note lasts to the first later release, else to the
    // first later onset; the last step makes no record.
    struct NoteCase {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::tuple<bool, int32_t, int32_t, uint8_t>> notes; // onset, time, duration, contour
    };
    // In the first case the note at 0 ends with the release at 60 and the one at 120 with the
    // release at 180, so each lasts 60; the off time of 60 that the second onset carries lies
    // before it and does not count. In the second case the onset at 100 ends the first note, while
    // the last onset finds nothing after it and keeps duration 0.
    const NoteCase noteCases[] = {
        {"to the next release",
         {{true, 0, 0, 1}, {false, 0, 60, 0}, {true, 120, 60, 2}, {false, 120, 180, 0}},
         {{true, 0, 60, 1}, {false, 0, 0, 0}, {true, 120, 60, 2}}},
        {"no release: to the next onset",
         {{true, 0, 0, 1}, {false, 0, 0, 0}, {true, 100, 0, 0}, {false, 100, 0, 0}},
         {{true, 0, 100, 1}, {false, 0, 0, 0}, {true, 100, 0, 0}}},
    };
    for (const NoteCase& c : noteCases) {
        std::vector<Note> out;
        partAssigner::buildNoteRecords(c.steps, out);
        std::vector<std::tuple<bool, int32_t, int32_t, uint8_t>> got;
        for (const Note& n : out)
            got.emplace_back(n.hasOnset, n.time, n.duration, n.contour);
        EXPECT_EQ(got, c.notes) << c.what;
    }

    // Contour codes compared index by index: 1 up, 2 down, 0 same or held,
    // 3 silent.
    struct Case {
        const char* what;
        std::vector<Note> melody, channel;
        // Share of the compared records whose codes agree. In the case of a rest after the note's
        // end, the channel's note ends at 100 and is silent at 150, while the melody's lasts to
        // 200 and still holds; the other three agree, so 3 of 4 gives 0.75. With a duration of 150
        // the channel holds at 150 too, and the result is 1.
        double similarity;
    };
    // Compared with itself this line must give 1. It is also the melody for two channels that have
    // too little to compare; those must give 0 although their first record agrees with it.
    const std::vector<Note> line = {{true, 0, 100, 1}, {true, 100, 100, 2}, {false, 200, 0, 0}, {true, 300, 100, 1},
                                    {false, 400, 0, 0}};
    const Case cases[] = {
        {"one record: nothing to compare", line, {{true, 0, 100, 1}}, 0.0},
        {"no onset after the first record", line, {{true, 0, 100, 1}, {false, 100, 0, 0}}, 0.0},
        {"the same line", line, line, 1.0},
        {"records before the channel's first onset are left out",
         {{true, 0, 100, 1}, {true, 100, 100, 1}, {true, 200, 100, 1}, {false, 300, 0, 0}},
         {{false, 0, 0, 0}, {true, 100, 50, 1}, {true, 200, 50, 2}, {false, 300, 0, 0}}, 0.5},
        {"a rest after the note's end is silent, a held note is not",
         {{true, 0, 200, 1}, {false, 50, 0, 0}, {false, 150, 0, 0}, {true, 200, 100, 1}},
         {{true, 0, 100, 1}, {false, 50, 0, 0}, {false, 150, 0, 0}, {true, 200, 100, 1}}, 0.75},
        {"a note ending exactly at the step still holds",
         {{true, 0, 200, 1}, {false, 50, 0, 0}, {false, 150, 0, 0}, {true, 200, 100, 1}},
         {{true, 0, 150, 1}, {false, 50, 0, 0}, {false, 150, 0, 0}, {true, 200, 100, 1}}, 1.0},
        {"past the melody's records it is silent",
         {{true, 0, 100, 1}}, {{true, 0, 100, 1}, {true, 100, 100, 1}, {false, 200, 0, 0}}, 0.5},
        {"no agreement at all", {{true, 0, 100, 2}, {true, 100, 100, 2}}, {{true, 0, 100, 1}, {true, 100, 100, 1}},
         0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(partAssigner::contourSimilarity(c.melody, c.channel), c.similarity) << c.what;
}

TEST(PartAssign, DoublingScoresOverChannelsThatMove)
{
    // Population deviation over the similarities above 0 only.
    std::vector<partAssigner::tDeviation> d = {{0, 0.0, 9}, {1, 0.5, 9}, {2, 0.5, 9}, {3, 1.0, 9}};
    partAssigner::scoreDeviations(d);
    // The mean of 0.5, 0.5 and 1 is 2/3, so the differences are -1/6 twice and 1/3. Dividing the
    // squares by 3, not 2, gives a deviation near 0.236 and scores near -0.71 for channel 1 and
    // 1.41 for channel 3.
    const double sd = std::sqrt((2 * (1.0 / 6) * (1.0 / 6) + (1.0 / 3) * (1.0 / 3)) / 3);
    EXPECT_EQ(d[0].z, 0.0) << "a channel that does not move scores 0";
    EXPECT_NEAR(d[1].z, (0.5 - 2.0 / 3) / sd, 1e-12);
    EXPECT_NEAR(d[3].z, (1.0 - 2.0 / 3) / sd, 1e-12);
    // Equal similarities have deviation 0, and dividing by it would give no usable score, so both
    // must get 0. They start at 9, which shows that the call writes the score even then.
    std::vector<partAssigner::tDeviation> same = {{0, 0.5, 9}, {1, 0.5, 9}};
    partAssigner::scoreDeviations(same);
    EXPECT_EQ(same[0].z, 0.0);
    EXPECT_EQ(same[1].z, 0.0);
}

TEST(PartAssign, LaterAttributesAreTriedUntilOneGivesAPart)
{
    // The channel is Pad, Chord and Bass in three sections; single-attribute
    // channels take PAD and C1 (and C2), so its second attribute gives C2, or
    // else its third gives Bass, before any fallback.
    struct Case {
        const char* what;
        uint8_t channel;
        std::vector<Chan> others;
        Recs soft;
    };
    // In the first case channels 2, 3 and 5 are served before the channel with several attributes
    // and take C1, C2 and PAD. Pad and Chord then have nothing left for channel 1, and Bass is
    // free. Without channel 3, C2 remains and the second attribute is enough.
    const Case cases[] = {
        {"the third attribute", 1, {{2, kAtriChord}, {3, kAtriChord}, {5, kAtriPad}},
         {{1, kPartBass}, {2, kPartC1}, {3, kPartC2}, {5, kPartPad}}},
        {"the third attribute on channel 0", 0, {{2, kAtriChord}, {3, kAtriChord}, {5, kAtriPad}},
         {{0, kPartBass}, {2, kPartC1}, {3, kPartC2}, {5, kPartPad}}},
        {"the second attribute", 1, {{2, kAtriChord}, {5, kAtriPad}}, {{1, kPartC2}, {2, kPartC1}, {5, kPartPad}}},
    };
    for (const Case& c : cases) {
        std::vector<Chan> chans = c.others;
        chans.push_back({c.channel, kAtriPad});
        Song song(chans, {"Main A", "Fill In AA", "Intro A"});
        // Together with Pad in the Main these make three attributes, tried in section order. The
        // Intro's attribute counts, unlike an Ending's.
        song.list.sections[1].trkInfo[c.channel].asgn.atri = kAtriChord;
        song.list.sections[2].trkInfo[c.channel].asgn.atri = kAtriBass;
        mixerMngr mixer(&song.list);
        OrvathConfig config;
        const partAssigner pa(&config, false, false);
        ASSERT_EQ(PartAssignerSteps::byRecommendation(pa, song.info, song.list, mixer.getChConv(), {}), kOk) << c.what;
        EXPECT_EQ(recsOf(mixer.getChConv(), false), c.soft) << c.what;
    }
}

// Without solo melodies a mono melody channel may take a part only in an
// Intro or Ending: outside them it plays nowhere, and the fallback passes it
// by once P1 and P2 are gone.
TEST(PartAssign, AMonoMelodyTakesAFallbackOnlyWhereItMayPlay)
{
    struct Case {
        const char* what;
        std::vector<std::string> sections;
        Recs soft;
    };
    const Case cases[] = {
        {"Main and fill only: nothing", {"Main A", "Fill In AA"}, {{2, kPartP1}, {3, kPartP2}}},
        {"with an Intro: the first fallback", {"Intro A", "Main A"}, {{2, kPartP1}, {3, kPartP2}, {4, kPartC1}}},
    };
    for (const Case& c : cases) {
        Song song({{2, kAtriMelody}, {3, kAtriMelody}, {4, kAtriMelody}}, c.sections);
        // Channel 4 alone is mono. Channels 2 and 3 take P1 and P2 for their melody attribute, so
        // what 4 gets depends on the fallback.
        for (CSecInfo& s : song.list.sections)
            s.trkInfo[4].agregate.mono = 1;
        mixerMngr mixer(&song.list);
        OrvathConfig config;
        ASSERT_EQ(PartAssignerSteps::byRecommendation(partAssigner(&config, false, false), song.info, song.list,
                                                      mixer.getChConv(), {}),
                  kOk)
            << c.what;
        EXPECT_EQ(recsOf(mixer.getChConv(), false), c.soft) << c.what;
    }
}

// Without sub melodies a channel that doubles the melody in a section gets
// no part there, even though it is recommended; with them it does.
TEST(PartAssign, DoublingChannelGetsNoPartWhereItDoubles)
{
    for (const uint8_t allowSubMelody : {uint8_t(0), uint8_t(1)}) {
        Song song({{3, kAtriChord}}, {"Main A", "Main B"});
        mixerMngr mixer(&song.list);
        OrvathConfig config;
        config.allowSubMelody = allowSubMelody;
        // Two sections with the same channel and marks that differ in one place, so Main B shows
        // the part that Main A withholds.
        partAssigner::tVecCondSec cond(2);
        for (auto& section : cond)
            for (auto& marks : section)
                marks = {partAssigner::kIndependent};
        cond[0][3] = {1}; // doubles the melody in Main A
        ASSERT_EQ(PartAssignerSteps::byRecommendation(partAssigner(&config, false, false), song.info, song.list,
                                                      mixer.getChConv(), cond),
                  kOk);
        // The marks do not touch the recommendation; they act later, when the sections take their
        // parts. So C1 is recommended in both runs.
        EXPECT_EQ(recsOf(mixer.getChConv(), false), (Recs{{3, kPartC1}})) << int(allowSubMelody);
        EXPECT_EQ(partsOf(song.list, 0), allowSubMelody ? (Recs{{3, kPartC1}}) : Recs{}) << int(allowSubMelody);
        EXPECT_EQ(partsOf(song.list, 1), (Recs{{3, kPartC1}})) << int(allowSubMelody);
    }
}

// The user's edit chooses the tables with the configuration's mode, intro
// test and split estimate.
TEST(PartAssign, UserEditChoosesTablesWithTheConfiguration)
{
    struct Case {
        const char* what;
        uint8_t mode, introTest;
        // Style slot, not list position: the Intro is slot 8 but index 0, and Main A is slot 0 but
        // index 1. The lookup after the edit has to translate between the two.
        uint32_t slot;
        uint8_t ctab, conv;
    };
    constexpr uint32_t kMainA = 0, kIntroA = 8;
    const Case cases[] = {
        {"Intro without the intro test", 0, 0, kIntroA, kCtabMajMinIntro, 0},
        {"Intro with the intro test", 0, 1, kIntroA, kCtabMajMinIntro, 12},
        {"Main, stable mode", 0, 0, kMainA, kCtabChord, 1},
        {"Main, active mode", 1, 0, kMainA, kCtabChord, 5},
    };
    for (const Case& c : cases) {
        Song song({{3, kAtriChord}}, {"Intro A", "Main A"});
        OrvathConfig config;
        // The mode moves the Main's conversion from 1 to 5, and the intro test moves the Intro's
        // from 0 to 12; the table itself stays the same.
        config.defaultConvMode = c.mode;
        config.introTest = c.introTest;
        uint8_t reason = 9;
        ASSERT_EQ(partAssigner(&config, false, false).assignPart(c.slot, 3, kPartC1, true, song.list, reason), kOk)
            << c.what;
        const tTrkAssign* a = song.list.getTrkAssign(c.slot == kMainA ? 1 : 0, 3);
        EXPECT_EQ(a->part, kPartC1) << c.what;
        EXPECT_EQ(a->prmMain.ctab, c.ctab) << c.what;
        EXPECT_EQ(a->prmMain.conv, c.conv) << c.what;
    }
}

// The whole song's tables follow the configuration's mode and intro test
// as the user's edit does.
TEST(PartAssign, EverySectionsTablesFollowTheConfiguration)
{
    struct Case {
        const char* what;
        uint8_t mode, introTest;
        // The mode shows in mainConv and the intro test in introConv. Each case checks both, so a
        // setting that leaked into the other kind of section would be caught.
        uint8_t introConv, mainConv;
    };
    const Case cases[] = {
        {"stable, no intro test", 0, 0, 0, 1},
        {"stable with the intro test", 0, 1, 12, 1},
        {"active, no intro test", 1, 0, 0, 5},
    };
    for (const Case& c : cases) {
        Song song({{3, kAtriChord}}, {"Intro A", "Main A"});
        // The table step runs alone here, so the parts it works on are set by hand first.
        for (int32_t s = 0; s < 2; ++s)
            song.list.setTrkPart(s, 3, kPartC1);
        OrvathConfig config;
        config.defaultConvMode = c.mode;
        config.introTest = c.introTest;
        ASSERT_EQ(PartAssignerSteps::ctabAll(partAssigner(&config, false, false), song.list), kOk) << c.what;
        EXPECT_EQ(song.list.getTrkAssign(0, 3)->prmMain.ctab, kCtabMajMinIntro) << c.what;
        EXPECT_EQ(song.list.getTrkAssign(0, 3)->prmMain.conv, c.introConv) << c.what;
        EXPECT_EQ(song.list.getTrkAssign(1, 3)->prmMain.ctab, kCtabChord) << c.what;
        EXPECT_EQ(song.list.getTrkAssign(1, 3)->prmMain.conv, c.mainConv) << c.what;
    }
}

TEST(PartAssign, RhythmFromTheFirstSectionWhereTheChannelPlays)
{
    struct Case {
        const char* what;
        std::vector<Chan> chans;
        // Clears existNote in the section's record; the song's record still shows the channel as
        // playing.
        std::vector<std::pair<uint8_t, size_t>> silent; // channel, section
        Recs hard, soft, mainParts, fillParts;
    };
    // In the first case R2 is recommended for the song but set in the fill alone, where channel 10
    // has notes. In the second, channel index 8 keeps its lead over 3 although it is silent in the
    // fill.
    const Case cases[] = {
        {"channel 10 silent in the first section: R2 all the same",
         {{9, kAtriDrum, kDrumKit}}, {{9, 0}}, {{9, kPartR2}}, {}, {}, {{9, kPartR2}}},
        {"channel 9's drums in the first section only come before the others",
         {{3, kAtriDrum, kDrumKit}, {8, kAtriDrum, kDrumKit}}, {{8, 1}}, {}, {{8, kPartR1}}, {}, {}},
    };
    OrvathConfig config;
    for (const Case& c : cases) {
        Song song(c.chans, {"Main A", "Fill In AA"});
        for (const auto& [ch, s] : c.silent)
            song.list.sections[s].trkInfo[ch].agregate.existNote = 0;
        chConv conv;
        PartAssignerSteps::rhythm(partAssigner(&config, false, false), song.info, song.list, conv);
        EXPECT_EQ(recsOf(conv, true), c.hard) << c.what;
        EXPECT_EQ(recsOf(conv, false), c.soft) << c.what;
        EXPECT_EQ(partsOf(song.list, 0), c.mainParts) << c.what;
        EXPECT_EQ(partsOf(song.list, 1), c.fillParts) << c.what;
    }
}

// Part markers give their parts to every channel that may take one, whatever
// the song's enable flag or a mono melody; with fill accompaniment a fill
// keeps only its rhythm parts.
TEST(PartAssign, PartMarkersGiveTheParts)
{
    const std::vector<std::string> names = {"Main A", "Fill In AA", "Fill In AB"};
    for (const bool fillAcmp : {false, true}) {
        Song song({{0, kAtriBass}, {3, kAtriChord}, {4, kAtriMelody}, {5, kAtriDrum, kDrumKit}, {6, kAtriPad},
                   {9, kAtriDrum, kDrumKit}},
                  names);
        for (const auto& [ch, text] : std::vector<std::pair<int, const char*>>{
                 {0, "Bass"}, {3, "Chord1"}, {4, "Phrase1"}, {5, "Rhythm1"}, {6, "Pad"}, {9, "Rhythm2"}})
            ASSERT_TRUE(song.info.partMarkers.add(CPartMarker(ch, text)));
        // In a run from recommendations this flag would block the part; with a marker, channel 3
        // still gets C1.
        song.info.trkInfo[3].setEnable(false);
        for (CSecInfo& s : song.list.sections) {
            s.trkInfo[4].agregate.mono = 1;
            // Keeps channel 6 from taking a part: it has a Pad marker, yet Pad is absent from the
            // expected map.
            s.trkInfo[6].agregate.hasPbMoreHalfTone = 1;
            s.trkInfo[12].asgn.prmMain.ctab = kCtabChord; // no part: its tables stay
        }
        mixerMngr mixer(&song.list);
        OrvathConfig config;
        ASSERT_EQ(partAssigner(&config, false, fillAcmp).assignStylePartsByMarker(song.info, song.list, mixer), kOk);
        const Recs all = {{0, kPartBass}, {3, kPartC1}, {4, kPartP1}, {5, kPartR1}, {9, kPartR2}};
        EXPECT_EQ(partsOf(song.list, 0), all) << fillAcmp;
        // With fill accompaniment section 1 loses Bass, C1 and P1 and keeps R1 and R2.
        EXPECT_EQ(partsOf(song.list, 1), fillAcmp ? (Recs{{5, kPartR1}, {9, kPartR2}}) : all) << fillAcmp;
        EXPECT_EQ(partsOf(song.list, 2), all) << "Fill In AB is no fill section; " << fillAcmp;
        // Bass is listed once for channel 0, not once for each section that got it.
        EXPECT_EQ(mixer.getChConv().partAssgn[0], std::vector<uint8_t>{kPartBass});
        EXPECT_EQ(song.list.getTrkInfo(0, 0)->asgn.prmMain.ctab, kCtabBass);
        EXPECT_EQ(song.list.getTrkInfo(0, 9)->asgn.prmMain.ctab, kCtabDrumCymbal);
        EXPECT_EQ(song.list.getTrkInfo(0, 12)->asgn.prmMain.ctab, kCtabChord);
    }
    // A bass marker on a channel that plays in the fill only: with fill
    // accompaniment the channel's part list stays empty.
    Song song({{0, kAtriBass}}, names);
    ASSERT_TRUE(song.info.partMarkers.add(CPartMarker(0, "Bass")));
    // Leaves notes in section 1 alone, the fill that fill accompaniment strips of its bass, so no
    // section remains where the marker can take effect.
    for (const size_t s : {size_t(0), size_t(2)})
        song.list.sections[s].trkInfo[0].agregate.existNote = 0;
    mixerMngr mixer(&song.list);
    OrvathConfig config;
    ASSERT_EQ(partAssigner(&config, false, true).assignStylePartsByMarker(song.info, song.list, mixer), kOk);
    EXPECT_EQ(partsOf(song.list, 1), Recs{});
    EXPECT_TRUE(mixer.getChConv().partAssgn[0].empty());
}

// The section analysis leaves out the R1 search when some insertion channel
// already carries R1, and keeps the song's part lists as they are.
TEST(PartAssign, SectionAnalysisKeepsAnInsertionR1)
{
    struct Case {
        const char* what;
        uint8_t hard3, soft3;
        bool insertion3;
        bool searched; // channel 6's drums get R1
    };
    // The search is skipped when two things meet: R1 is recommended, hard or soft, and its channel
    // has the insertion effect. Each of the last two cases takes away one of them, and channel 6
    // gets R1 again.
    const Case cases[] = {
        {"no R1 yet", kPartNone, kPartNone, false, true},
        {"a soft R1 on an insertion channel", kPartNone, kPartR1, true, false},
        {"a hard R1 on an insertion channel", kPartR1, kPartNone, true, false},
        {"R1 without an insertion effect", kPartNone, kPartR1, false, true},
        {"an insertion channel with another part", kPartNone, kPartC1, true, true},
    };
    for (const Case& c : cases) {
        Song song({{3, kAtriChord}, {6, kAtriDrum, kDrumKit}}, {"Main A"});
        mixerMngr mixer(&song.list);
        chConv& conv = mixer.getChConv();
        conv.recommendPartHard[3] = c.hard3;
        conv.recommendPartSoft[3] = c.soft3;
        if (c.insertion3)
            conv.varPart = 3;
        OrvathConfig config;
        ASSERT_EQ(partAssigner(&config, false, false).assignSectionParts(song.info, song.list, mixer), kOk) << c.what;
        EXPECT_EQ(conv.recommendPartSoft[6] == kPartR1, c.searched) << c.what;
        // Nothing was entered before the call, so the lists must still be empty after it; the
        // marker run, in contrast, fills them.
        for (const auto& parts : conv.partAssgn)
            EXPECT_TRUE(parts.empty()) << c.what;
    }
}

// A channel without a recommendation (channel 10 gets none from attributes)
// takes a free part in every section, the first one included, when cross
// assignment is on.
TEST(PartAssign, CrossAssignmentFillsEverySection)
{
    for (const uint8_t cross : {uint8_t(0), uint8_t(1)}) {
        Song song({{3, kAtriChord}, {9, kAtriChord}}, {"Main A", "Fill In AA"});
        mixerMngr mixer(&song.list);
        OrvathConfig config;
        config.allowCrossAsgn = cross;
        // Needed because no marks are passed: with sub melodies off, the remaining-channel pass
        // would count channel 9 as doubling the melody and skip it in both runs.
        config.allowSubMelody = 1;
        ASSERT_EQ(PartAssignerSteps::byRecommendation(partAssigner(&config, false, false), song.info, song.list,
                                                      mixer.getChConv(), {}),
                  kOk);
        // Channel 3 takes C1 from its recommendation first, so the first free candidate for
        // channel 9 is C2.
        const Recs expected = cross ? Recs{{3, kPartC1}, {9, kPartC2}} : Recs{{3, kPartC1}};
        EXPECT_EQ(partsOf(song.list, 0), expected) << int(cross);
        EXPECT_EQ(partsOf(song.list, 1), expected) << int(cross);
    }
}

// A swap chooses both channels' tables with the stable mode, no intro test
// and the fixed C#2 split, whatever the configuration says.
TEST(PartAssign, SwapChoosesTablesWithFixedSettings)
{
    OrvathConfig config;
    // These settings work against the expected values: if the swap followed them, the Main would
    // get conversion 5 and the Intro 12, instead of 1 and 0.
    config.defaultConvMode = 1;
    config.introTest = 1;
    config.estimateSplit = 0;
    const partAssigner pa(&config, false, false);
    constexpr uint32_t kMainA = 0, kIntroA = 8;
    for (const uint32_t slot : {kMainA, kIntroA}) {
        Song song({{3, kAtriChord}, {4, kAtriChord}}, {"Intro A", "Main A"});
        const int32_t sec = slot == kMainA ? 1 : 0;
        song.list.setTrkPart(sec, 3, kPartC1);
        song.list.setTrkPart(sec, 4, kPartC2);
        uint8_t reason = 9;
        ASSERT_EQ(pa.swapParts(slot, 3, 4, song.list, reason), kOk);
        EXPECT_EQ(reason, partAssigner::kReasonNone);
        EXPECT_EQ(song.list.getTrkPart(sec, 3), kPartC2);
        EXPECT_EQ(song.list.getTrkPart(sec, 4), kPartC1);
        for (const uint8_t ch : {uint8_t(3), uint8_t(4)}) {
            const tTrkAssign* a = song.list.getTrkAssign(sec, ch);
            if (slot == kMainA) {
                EXPECT_EQ(a->prmMain.ctab, kCtabChord) << int(ch);
                EXPECT_EQ(a->prmMain.conv, 1) << int(ch);
                EXPECT_EQ(a->split, 49) << int(ch);
                EXPECT_EQ(a->prmLo.LoLim, 24) << int(ch);
            } else {
                EXPECT_EQ(a->prmMain.ctab, kCtabMajMinIntro) << int(ch);
                EXPECT_EQ(a->prmMain.conv, 0) << int(ch);
            }
        }
    }
    // A channel index at the section's channel count: nothing is exchanged.
    Song song({{3, kAtriChord}, {4, kAtriChord}}, {"Main A"});
    song.list.setTrkPart(0, 3, kPartC1);
    uint8_t reason = 9;
    // Index 16 is tried in either place, so both arguments need the bound check. Channel 3 keeps
    // C1, and its table stays at kCtabNone, so no table is chosen either.
    EXPECT_EQ(pa.swapParts(kMainA, 16, 3, song.list, reason), kOk);
    EXPECT_EQ(pa.swapParts(kMainA, 3, 16, song.list, reason), kOk);
    EXPECT_EQ(partsOf(song.list, 0), (Recs{{3, kPartC1}}));
    EXPECT_EQ(song.list.getTrkAssign(0, 3)->prmMain.ctab, kCtabNone);
}

// A channel of attribute "-" that carries a part fails the channel-table
// choice: every operation reports it with its own step.
TEST(PartAssign, ATableChoiceFailureNamesItsStep)
{
    // The table choice reports fail(4) and the step around it adds 1; each operation then adds the
    // number of its own step on the outside.
    const Result choice = nest(fail(4), 1);
    OrvathConfig config;
    const partAssigner plain(&config, false, false);
    const partAssigner fills(&config, false, true);
    // The user's edit: a refused table leaves the section as it was, part
    // included; with fill accompaniment the trial on the copy fails first.
    for (const bool fillAcmp : {false, true}) {
        Song song({{3, kAtriNone}}, {"Main A"});
        uint8_t reason = 9;
        EXPECT_EQ((fillAcmp ? fills : plain).assignPart(0, 3, kPartC1, true, song.list, reason),
                  nest(choice, fillAcmp ? 1 : 3));
        EXPECT_EQ(reason, partAssigner::kReasonOther);
        EXPECT_EQ(song.list.getTrkPart(0, 3), kPartNone);
        EXPECT_EQ(song.list.getTrkAssign(0, 3)->prmMain.ctab, kCtabNone);
        // The fourth argument, false here, leaves out the table choice, so the same edit that
        // failed above now succeeds.
        EXPECT_EQ(plain.assignPart(0, 3, kPartC1, false, song.list, reason), kOk) << "no table choice asked";
    }
    // The whole-song operations.
    struct Case {
        const char* what;
        // A member pointer lets one loop run three operations of the same signature. Calling
        // through it needs the parentheses around plain.*c.op, because a call binds tighter than
        // the .* operator.
        Result (partAssigner::*op)(const CInfoSmf&, CFabricateSec&, mixerMngr&) const;
        Result expected;
    };
    const Case cases[] = {
        {"song", &partAssigner::assignStyleParts, nest(choice, 7)},
        {"markers", &partAssigner::assignStylePartsByMarker, nest(choice, 7)},
        {"section", &partAssigner::assignSectionParts, nest(choice, 6)},
    };
    for (const Case& c : cases) {
        Song song({{3, kAtriNone}}, {"Main A"});
        // Set by hand so that the table step meets a channel that has a part but an attribute
        // without a table.
        song.list.setTrkPart(0, 3, kPartC1);
        mixerMngr mixer(&song.list);
        EXPECT_EQ((plain.*c.op)(song.info, song.list, mixer), c.expected) << c.what;
    }
}

} // namespace
} // namespace tess
