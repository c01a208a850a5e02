#include "engine/parts/ctabAssigner.h"
#include "engine/parts/estimateMelodyPart.h"
#include "engine/parts/partAssigner.h"
#include "engine/parts/quantize.h"

#include "engine/parts/PartsFixtures.h"
#include "model/NameTables.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

using test::masterOf;
using test::readSong;
using test::SongComposer;

struct Chan {
    uint8_t channel;
    uint8_t atri;
    std::array<uint8_t, 3> voice{0, 0, 0};
    bool melo = false;
};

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
    CInfoSmf info;
    CFabricateSec list;

    Song(const std::vector<Chan>& chans, const std::vector<std::string>& names, size_t songRecords = 16)
    {
        info.trkInfo.resize(songRecords);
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
            s.timeE = start += 7680;
            s.trkInfo.resize(16);
            for (const Chan& c : chans)
                s.trkInfo[c.channel] = recordOf(c);
            list.addSecInfo(s);
        }
    }
};

const std::vector<Chan> kBand = {
    {0, kAtriMelody, {0, 0, 80}, true}, {1, kAtriBass, {0, 0, 33}}, {2, kAtriPad, {0, 0, 89}},
    {3, kAtriChord, {0, 0, 0}},         {4, kAtriChord, {0, 0, 4}},  {9, kAtriDrum, {127, 0, 0}},
};
const std::vector<std::string> kFourSections = {"Intro A", "Main A", "Fill In AA", "Ending A"};

TEST(PartAssign, BandSongGetsItsParts)
{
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
            EXPECT_EQ(song.list.getTrkPart(s, 0), kPartNone) << what;
            EXPECT_EQ(song.list.getTrkPart(s, 5), kPartNone) << what;
        }
        // The drums keep the cymbals in the Main section.
        EXPECT_EQ(song.list.getTrkInfo(1, 9)->asgn.prmMain.ctab, kCtabDrumCymbal);
        EXPECT_EQ(song.list.getTrkInfo(0, 9)->asgn.prmMain.ctab, kCtabDrumNoCymbal);
    }
}

TEST(PartAssign, UserEditsAndFillConflicts)
{
    Song song(kBand, kFourSections);
    mixerMngr mixer(&song.list);
    OrvathConfig config;
    const partAssigner fills(&config, false, true);
    ASSERT_EQ(fills.assignStyleParts(song.info, song.list, mixer), kOk);
    EXPECT_EQ(song.list.getTrkPart(2, 9), kPartR2); // the fill keeps its drums
    EXPECT_EQ(song.list.getTrkPart(2, 1), kPartNone); // and only them

    // Bass on the fill's drum channel in Main A would break the fill.
    uint8_t reason = 9;
    const CFabricateSec before = song.list;
    EXPECT_EQ(fills.assignPart(0, 9, kPartBass, true, song.list, reason), fail(2));
    EXPECT_EQ(reason, partAssigner::kReasonFillConflict);
    EXPECT_EQ(song.list.getTrkPart(1, 9), kPartR2);
    EXPECT_EQ(fills.swapParts(0, 9, 1, song.list, reason), fail(2));
    EXPECT_EQ(reason, partAssigner::kReasonFillConflict);

    // Without fill accompaniment the edit goes through; a slot that has no
    // section fails with reason 2; a swap in it changes nothing.
    const partAssigner plain(&config, false, false);
    EXPECT_EQ(plain.assignPart(0, 3, kPartP1, true, song.list, reason), kOk);
    EXPECT_EQ(song.list.getTrkPart(1, 3), kPartP1);
    EXPECT_EQ(plain.assignPart(3, 3, kPartP1, true, song.list, reason), nest(fail(2), 3));
    EXPECT_EQ(reason, partAssigner::kReasonOther);
    EXPECT_EQ(plain.assignPart(99, 3, kPartP1, true, song.list, reason), nest(fail(2), 3));
    EXPECT_EQ(plain.swapParts(3, 1, 2, song.list, reason), kOk);
    EXPECT_EQ(plain.swapParts(0, 1, 2, song.list, reason), kOk);
    EXPECT_EQ(song.list.getTrkPart(1, 1), kPartPad);
    EXPECT_EQ(song.list.getTrkPart(1, 2), kPartBass);
}

TEST(PartAssign, IndexesFromRecordsAreBounded)
{
    // Sections with more than 16 records, part codes and attributes beyond
    // every table, a part marker naming no style part: nothing indexes past
    // a table of 16 channels or 20 kinds.
    Song song(kBand, {"Main A", "No Such Kind", "Fill In AA"});
    for (CSecInfo& s : song.list.sections) {
        s.trkInfo.resize(24, recordOf({0, kAtriChord}));
        s.trkInfo[5].asgn.part = 200;
        s.trkInfo[6].asgn.atri = 250;
    }
    song.info.trkInfo.resize(20, recordOf({0, 77}));
    mixerMngr mixer(&song.list);
    OrvathConfig config;
    const partAssigner pa(&config, false, true);
    EXPECT_EQ(pa.assignStyleParts(song.info, song.list, mixer), kOk);
    EXPECT_EQ(pa.assignStylePartsByMarker(song.info, song.list, mixer), kOk);
    EXPECT_EQ(song.list.getTrkPart(0, 3), kPartC1);
    EXPECT_EQ(song.list.sections[0].trkInfo[20].asgn.part, kPartNone);
    uint8_t reason = 0;
    EXPECT_EQ(pa.assignPart(20, 3, kPartC1, true, song.list, reason), nest(fail(2), 1));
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
        EXPECT_EQ(pa.assignCtabParams(0, c.channel, kPartC1, c.mode, false, 2, song.list), c.result) << c.what;
        const tTrkAssign* a = song.list.getTrkAssign(0, c.channel);
        EXPECT_EQ(a->prmMain.ctab, c.ctab) << c.what;
        EXPECT_EQ(a->prmMain.conv, c.conv) << c.what;
    }
    // Index checks and a D minor key.
    Song song({{3, kAtriChord}}, {"Main A"});
    const partAssigner pa(&config, false, false);
    EXPECT_EQ(pa.assignCtabParams(1, 3, kPartC1, 0, false, 2, song.list), fail(1));
    EXPECT_EQ(pa.assignCtabParams(0, 16, kPartC1, 0, false, 2, song.list), fail(1));
    ASSERT_EQ(pa.assignCtabParams(0, 3, kPartC1, 0, false, 2, song.list), kOk);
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
    EXPECT_TRUE(ctabAssigner::isFlarenoteVoice(8, 5, 52));
}

TEST(PartAssign, MelodyDoublingDetection)
{
    // The band, plus channel 5 doubling the melody an octave lower.
    SongComposer composer(480);
    composer.repeat("Main A", {"C", "Am", "F", "G7"}, 4);
    const std::vector<test::ComposedNote> notes = composer.notes();
    for (const auto& n : notes)
        if (n.channel == 0) {
            auto d = n;
            d.channel = 5;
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
    ASSERT_TRUE(info.isTrkMelo(0));

    CFabricateSec list;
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
    EXPECT_TRUE(cond[0][5].empty()) << "the octave doubling moves with the melody";
    EXPECT_EQ(cond[0][2], std::vector<uint8_t>{partAssigner::kIndependent}) << "held chords move apart";
    EXPECT_EQ(cond[0][1], std::vector<uint8_t>{partAssigner::kIndependent}) << "bass";
    for (const auto& marks : cond[1])
        EXPECT_EQ(marks, std::vector<uint8_t>{partAssigner::kIndependent}) << "an Intro";
}

} // namespace
} // namespace tess
