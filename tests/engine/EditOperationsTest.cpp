// The engine's edit operations: section ranges snapped to bars, sections
// appended, swaps refused on a fill/main rhythm conflict, the style
// environment switch, part names, tempo and track settings.
#include "engine/orvath.h"
#include "engine/parts/partAssigner.h"
#include "model/NameTables.h"
#include "support/SongComposer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tess {
namespace {

constexpr int32_t kDivision = 480;
// One bar is 4 * 480 = 1920 ticks, the unit of the section bounds below.
constexpr uint32_t kBar = 4 * kDivision; // 4/4

// Builds a section by hand, without an analysis. No kind is set: the engine finds the section's
// slot from its name, so the names must be spelled as the engine knows them.
CSecInfo section(const char* name, int32_t start, int32_t end, int32_t channels = 16)
{
    CSecInfo s;
    s.name = name;
    s.timeS = start;
    s.timeE = end;
    s.trkInfo.resize(static_cast<std::size_t>(channels));
    return s;
}

// Gives an engine just a division, sixteen tracks and the listed sections in their given order. No
// song is loaded, so tests on it can check the section list but not converted notes.
std::unique_ptr<orvath> engineWith(std::initializer_list<CSecInfo> sections)
{
    auto e = std::make_unique<orvath>();
    e->smfInfo.division = kDivision;
    e->smfInfo.trkInfo.resize(16);
    for (const CSecInfo& s : sections)
        e->anadInfo.fabriSec.addSecInfo(s);
    return e;
}

struct SnapCase {
    const char* what;
    const char* name;
    uint32_t slot;
    double bars;       // length before snapping
    uint32_t wantBars; // whole bars after
    bool anchorEnd;    // the end stays, the start moves
};

// Sections start at bar 2, tick 3840, which leaves room to move the start as well as the end.
TEST(EditOperations, SnapsSectionRangesToWholeBars)
{
    const SnapCase cases[] = {
        {"fill of 1.5 bars becomes one bar ending where it ended", "Fill In AA", 4, 1.5, 1, true},
        {"main of 3.4 bars goes to the nearest line", "Main A", 0, 3.4, 3, false},
        {"main of 3.5 bars ties to the earlier line", "Main A", 0, 3.5, 3, false},
        {"main of 0.3 bars leaves no room and becomes one bar", "Main A", 0, 0.3, 1, false},
        {"intro keeps its end", "Intro A", 8, 2.4, 2, true},
    };
    for (const SnapCase& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t start = 2 * kBar;
        // For 1.5 bars the end is 3840 + 2880 = 6720. A fill keeps that end and becomes one bar,
        // so its start moves from 3840 to 4800. A main of 3.5 bars ends at 10560, halfway between
        // two lines, and goes back to 9600.
        const uint32_t end = start + static_cast<uint32_t>(c.bars * kBar);
        auto e = engineWith({section(c.name, static_cast<int32_t>(start), static_cast<int32_t>(end))});
        uint32_t s = 0, t = 0;
        ASSERT_EQ(e->snapSectionRange(e->anadInfo.fabriSec, c.slot, s, t), kOk);
        EXPECT_EQ(t - s, c.wantBars * kBar);
        // The length is already checked, so testing the edge that must stay fixes the other one
        // too.
        if (c.anchorEnd)
            EXPECT_EQ(t, end);
        else
            EXPECT_EQ(s, start);
    }
    auto none = engineWith({});
    uint32_t s = 0, t = 0;
    // With no section in the slot there is nothing to snap, and the call reports an error code.
    EXPECT_EQ(none->snapSectionRange(none->anadInfo.fabriSec, 0, s, t), 0x80000001u);
}

TEST(EditOperations, UpdateSectionAppendsANamedSectionWithTheSongSignature)
{
    auto e = engineWith({section("Main A", 0, static_cast<int32_t>(4 * kBar))});
    // The song's meter is set to 3/4, unlike the usual 4/4, so the new section can only pass by
    // taking it over.
    e->mixer.getSetup().setTimeSig(tTimeSig{0, 3, 4});
    // The result is dropped because this engine has no song to convert; the test looks at the list
    // entry. The range of 3840 ticks is no whole number of 3/4 bars of 1440 ticks, yet it is
    // stored as given, so the call does not snap.
    discard(e->updateSection(12, 4 * kBar, 6 * kBar), "conversion");
    ASSERT_EQ(e->anadInfo.fabriSec.sections.size(), 2u);
    const CSecInfo& added = e->anadInfo.fabriSec.sections.back();
    EXPECT_EQ(added.name, "Ending A");
    EXPECT_EQ(added.timeS, static_cast<int32_t>(4 * kBar));
    EXPECT_EQ(added.timeE, static_cast<int32_t>(6 * kBar));
    EXPECT_EQ(added.tsNumerator, 3);
    EXPECT_EQ(added.tsDenominator, 4);
    // Slot 20 is refused with an error code of its own.
    EXPECT_EQ(e->updateSection(20, 0, kBar), 0x80000004u);
}

// The same swap is tried in both formats: format 0 refuses it and leaves the list as it was,
// format 1 carries it out.
TEST(EditOperations, SwapRefusedOnFillRhythmConflictInTheOlderFormat)
{
    struct Case {
        uint8_t sff;
        uint32_t code;
        uint8_t reason;
        const char* mainAfter;
    } cases[] = {
        {0, 0x80000001u, partAssigner::kReasonFillConflict, "Main A"},
        {1, 0, 0, "Intro A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.sff));
        CSecInfo mainA = section("Main A", 0, kBar), introA = section("Intro A", kBar, 2 * kBar),
                 fill = section("Fill In AA", 2 * kBar, 3 * kBar);
        // Main A and the fill both have the rhythm part on channel 0, while the intro has the bass
        // there. Swapping would put a bass in the main where its fill has rhythm, which is the
        // conflict.
        mainA.trkInfo[0].asgn.part = kPartR1;
        introA.trkInfo[0].asgn.part = kPartBass;
        fill.trkInfo[0].asgn.part = kPartR1;
        auto e = engineWith({mainA, introA, fill});
        e->StyleEnvPrm.SffVersion = c.sff;
        // Starts at a value neither case expects, so a successful swap must write the 0 itself.
        uint8_t reason = 9;
        EXPECT_EQ(uint32_t(e->swapSections(0, 8, reason)), c.code);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(e->anadInfo.fabriSec.sections[0].name, c.mainAfter);
    }
}

TEST(EditOperations, SwitchToTheLowerFamilyEnvironmentConvertsTheSections)
{
    CSecInfo mainA = section("Main A", 0, kBar), fill = section("Fill In AA", kBar, 2 * kBar),
             fillBA = section("Fill In BA", 2 * kBar, 3 * kBar);
    // Main A starts in 3 against the song's 4, so the last check can see the switch bring it to
    // the song's meter.
    mainA.tsNumerator = 3;
    mainA.trkInfo[9].asgn.part = kPartR1;
    mainA.trkInfo[9].asgn.prmMain.ctab = 6; // "Drum with cymbal"
    fill.trkInfo[1].asgn.part = kPartBass;
    fill.trkInfo[1].asgn.prmMain.ctab = 0;
    // The split goes together with the part: once the bass is taken off this channel, it must read
    // 0.
    fill.trkInfo[1].asgn.split = 40;
    fill.trkInfo[9].asgn.part = kPartR1;
    fillBA.trkInfo[1].asgn.part = kPartBass;
    auto e = engineWith({mainA, fill, fillBA});
    e->mixer.getSetup().setTimeSig(tTimeSig{0, 4, 4});
    // The variation pairs are built by hand since no analysis ran here, and this comes before the
    // switch, which makes the sections anew from them.
    e->rebuildVariConvertInfo();
    e->setStyleEnvPrm(StyleEnvPrm{0, 0, 1, 1});
    const CFabricateSec& list = e->anadInfo.fabriSec;
    // Looked up by kind after the switch, since sections may have been dropped or moved. A kind
    // that is gone gives -1.
    const int32_t f = list.findSecIndex(4), m = list.findSecIndex(0), ba = list.findSecIndex(17);
    EXPECT_EQ(list.getTrkPart(f, 1), kPartNone) << "a small fill keeps only rhythm parts";
    EXPECT_EQ(list.getTrkSplit(f, 1), 0);
    EXPECT_EQ(list.getTrkPart(f, 9), kPartR1);
    EXPECT_EQ(ba, -1) << "two variations have no Fill In BA";
    EXPECT_EQ(list.getTrkCtab(0, 9, 1), 7) << "Drum with cymbal becomes Drum no cymbal";
    EXPECT_EQ(list.getSecTsNumerator(m), 4) << "one signature for all sections";
}

// Case and trailing blanks count in the lookup. A name without a match gives 13, not a negative
// number, so callers cannot test for a miss by sign.
TEST(EditOperations, PartNamesByExactName)
{
    EXPECT_EQ(orvath::getPartIndex("Chord"), 2);
    EXPECT_EQ(orvath::getPartIndex("chord"), 13);
    EXPECT_EQ(orvath::getPartIndex("Chord "), 13);
    EXPECT_EQ(orvath::getPartName(14), "StyOriginated");
    EXPECT_EQ(orvath::getPartName(15), "");
    EXPECT_EQ(orvath::getPartName(-1), "");
    auto e = engineWith({});
    std::vector<std::string> names;
    // The same vector is filled three times and shrinks from 13 to 10 before growing to 15, so the
    // call replaces its contents instead of appending.
    e->getPartNameList(names);
    EXPECT_EQ(names.size(), 13u);
    e->StyleEnvPrm.SffVersion = 0;
    e->getPartNameList(names);
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names[3], "Phrase chordal");
    // The free selection outranks the format: SffVersion is still 0, yet all 15 names come back.
    e->config.convSelFree = 1;
    e->getPartNameList(names);
    EXPECT_EQ(names.size(), 15u);
}

// Tempos outside 5 to 500 are pulled to the nearer bound, up to the largest 16-bit value. Meters
// with a zero in either half are refused instead of corrected.
TEST(EditOperations, EditTempoStaysWithinRangeAndEmptyMetersAreRefused)
{
    struct {
        uint16_t in, want;
    } cases[] = {{0, 5}, {4, 5}, {5, 5}, {120, 120}, {500, 500}, {501, 500}, {65535, 500}};
    orvath e;
    for (const auto& c : cases) {
        e.setEditTempo(c.in, true);
        EXPECT_EQ(e.editTempo, c.want) << c.in;
    }
    EXPECT_EQ(e.editAllBeat(tTimeSig{0, 0, 4}), 0x80000001u);
    EXPECT_EQ(e.editAllBeat(tTimeSig{0, 3, 0}), 0x80000001u);
    EXPECT_EQ(e.editAllBeat(tTimeSig{0, 3, 4}), kOk);
}

// The setters answer kOk even when they ignore a value or a track, so only comparing the track's
// row before and after shows what was taken.
TEST(EditOperations, TrackSettersTakeOnlyDefinedValues)
{
    struct Case {
        const char* what;
        // A member pointer lets one loop drive the four setters, which share this signature.
        Result (orvath::*set)(int32_t, uint8_t);
        uint8_t value;
        bool taken;
    } cases[] = {
        {"length 11", &orvath::setTrackQntLen, 11, true},
        {"length 12", &orvath::setTrackQntLen, 12, false},
        {"strength hard", &orvath::setTrackQntSlitRatio, 1, true},
        {"strength 2", &orvath::setTrackQntSlitRatio, 2, false},
        {"direction forward", &orvath::setTrackQntOffsetRatio, 2, true},
        {"direction 3", &orvath::setTrackQntOffsetRatio, 3, false},
        {"attribute 11", &orvath::setTrackAtri, 11, true},
        {"attribute 12", &orvath::setTrackAtri, 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto e = engineWith({});
        TrackTableRow before, after;
        e->getTrackRow(3, before);
        EXPECT_EQ((e.get()->*c.set)(3, c.value), kOk);
        EXPECT_EQ((e.get()->*c.set)(16, c.value), kOk) << "no such track";
        e->getTrackRow(3, after);
        const bool changed = before.qntLen != after.qntLen || before.qntSlitRatio != after.qntSlitRatio ||
                             before.qntOffsetRatio != after.qntOffsetRatio || before.atri != after.atri;
        // A taken value of 1 may equal what the row already held, so it passes without a change.
        // An accepted 11 must change the row, and a refused 12 must leave it alone.
        EXPECT_EQ(changed || (c.taken && c.value == 1), c.taken);
    }
    auto e = engineWith({});
    EXPECT_EQ(e->setTrackEnabled(2, false), kOk);
    EXPECT_FALSE(e->isTrackEnabled(2));
    EXPECT_FALSE(e->isTrackEnabled(16));
}

// With FillAcmp on, the bass of fill slot 5 is answered from main slot 1, while its rhythm part is
// still answered from slot 5.
TEST(EditOperations, MixerOverrideOfSmallFillsAsksTheMain)
{
    auto e = engineWith({});
    e->StyleEnvPrm.FillAcmp = 1;
    uint8_t kind = 0;
    uint32_t value = 0;
    // Only the kind mapping is ours; the answers must equal the mixer's own.
    uint8_t k2 = 0;
    uint32_t v2 = 0;
    EXPECT_EQ(e->checkMixerOverride(5, kPartBass, 0xB0, 7, true, kind, value),
              e->mixer.getEventOverride(1, kPartBass, 0xB0, 7, true, k2, v2));
    EXPECT_EQ(e->checkMixerOverride(5, kPartR1, 0xB0, 7, true, kind, value),
              e->mixer.getEventOverride(5, kPartR1, 0xB0, 7, true, k2, v2));
}

} // namespace
} // namespace tess

namespace tess {
namespace {

// On an analysed song a new section is cut and converted like the others.
TEST(EditOperations, UpdateSectionConvertsTheNewSectionOfAnAnalysedSong)
{
    // The chords take one bar each: 8 for Main A, 1 for the fill, 8 for Main B and 2 for the
    // ending. The ending therefore covers bars 17 to 19, counted from 0, which is the range used
    // below.
    const test::Bytes song = test::SongComposer()
                                 .repeat("Main A", {"C", "Am", "F", "G"}, 2)
                                 .section("Fill In AA", {"G7"}, test::Groove::Fill)
                                 .repeat("Main B", {"F", "G", "Em", "Am"}, 2, test::Groove::Busy)
                                 .section("Ending A", {"C", "C"}, test::Groove::Sparse)
                                 .smf();
    auto e = std::make_unique<orvath>();
    ASSERT_EQ(e->loadSmfBytes(song, u"song.mid"), kOk);
    ASSERT_EQ(e->analyzeSmf(0, true), kOk) << e->errorString;
    const uint32_t bar = 4 * static_cast<uint32_t>(e->smfInfo.division);
    // The ending found by the analysis is taken out first, so the update has to make a new section
    // instead of moving one.
    e->anadInfo.fabriSec.removeSecByKind(12);
    ASSERT_EQ(e->updateSection(12, 17 * bar, 19 * bar), kOk);
    const CSecInfo* ending = e->anadInfo.fabriSec.findSecInfo(12);
    ASSERT_NE(ending, nullptr);
    EXPECT_EQ(ending->timeS, static_cast<int32_t>(17 * bar));
    EXPECT_EQ(ending->trkInfo.size(), 16u);
    bool anyPart = false;
    for (const CTrkInfo& t : ending->trkInfo)
        anyPart = anyPart || t.asgn.part != kPartNone;
    EXPECT_TRUE(anyPart) << "the new section's parts are assigned";
    // Moving an existing section keeps its parts.
    const int32_t mainA = e->anadInfo.fabriSec.findSecIndex(0);
    ASSERT_GE(mainA, 0);
    const uint8_t drums = e->anadInfo.fabriSec.getTrkPart(mainA, 9);
    ASSERT_EQ(e->updateSection(0, 0, 2 * bar), kOk);
    // The index is looked up again because the update may have reordered the list.
    EXPECT_EQ(e->anadInfo.fabriSec.getTrkPart(e->anadInfo.fabriSec.findSecIndex(0), 9), drums);
}

} // namespace
} // namespace tess
