// The section analysis from end to end on composed songs: from their section
// markers or by estimation.
#include "SongRecords.h"
#include "document/CodeMaps.h"
#include "engine/analysis/analyzeSMF.h"
#include "engine/orvath.h"
#include "support/SongComposer.h"

#include <gtest/gtest.h>

#include <memory>

namespace tess::test {
namespace {

// Runs the section analysis over whole composed songs and compares the outcome with the positions
// the composer placed. Driven loads a song into an engine, sets the melody flags and runs
// analyzeSMF, whose constructor does the whole analysis; the tests then read the candidate list
// and the finished sections from the engine. The options and the variation count decide between
// following the markers and estimating. Some tests skip the engine and build the records by hand,
// to reach one step or an unusual input.
constexpr uint32_t kFromMarkers = analyzeSMF::kFromMarkers;

struct Driven {
    // The engine owns the records and both result lists, so they stay readable after the analysis
    // object in the constructor is gone.
    std::unique_ptr<orvath> engine = std::make_unique<orvath>();
    uint32_t songLength = 0;

    Driven(const SongComposer& c, uint32_t options, uint8_t variCount = 0)
    {
        orvath& e = *engine;
        EXPECT_EQ(e.loadSmfBytes(c.smf(), u"composed"), kOk);
        // The flag is written for all channels, so whatever the load decided is replaced and the
        // composer's melody channel alone carries it. This must come before the run.
        for (int32_t ch = 0; ch < e.smfInfo.getTrkInfoCount(); ++ch)
            e.smfInfo.setTrkMelo(ch, ch == c.bandChannels().melody);
        songLength = uint32_t(e.smfInfo.SongLength);
        // The analysis step is half of the quantize step that the configuration gives for this
        // song's division.
        const auto stepTicks =
            int32_t(quantizeStepTicks(uint16_t(e.smfInfo.division), e.config.qntData.qntLen) / 2);
        const tTimeSig sig{0, c.numerator(), c.denominator()};
        e.anadInfo.fabriSec.clear();
        analyzeSMF run(&e.smf, &e.smfInfo, &e.anadInfo, nullptr, &e.secCandidates, &e.config, &sig, options,
                       stepTicks, StyleEnvPrm{0, variCount, 1, 1});
    }
    const std::vector<tSecCandi>& list() const { return engine->secCandidates; }
    // Several sections may share a name, and the first one is returned, or null when there is
    // none. The pointer goes into the engine's own list and lasts only until that list changes.
    const CSecInfo* section(const std::string& name) const
    {
        const auto& secs = engine->anadInfo.fabriSec.sections;
        for (const CSecInfo& s : secs)
            if (s.name == name)
                return &s;
        return nullptr;
    }
    bool sortedByStart() const
    {
        // Candidates with equal starts count as sorted, since the comparison asks only for a
        // strictly earlier start.
        return std::is_sorted(list().begin(), list().end(),
                              [](const tSecCandi& a, const tSecCandi& b) { return a.timeS < b.timeS; });
    }
    bool fromMarkers() const
    {
        // Kind 11 marks a candidate taken from a marker. The emptiness check matters because
        // all_of is true on an empty list, which would pass for a marker run.
        return !list().empty() &&
               std::all_of(list().begin(), list().end(), [](const tSecCandi& c) { return c.kind == 11; });
    }
};

SongComposer popSong(bool markers)
{
    // A repeat counts as one composed section, so index 1 is the eight-bar Main A and index 2 the
    // AA fill. That fill is four bars long and Main A occurs twice on purpose: the marker test
    // needs both.
    SongComposer c(480);
    c.markers(markers)
        .section("Intro A", {"C", "G", "C", "G"}, Groove::Sparse)
        .repeat("Main A", {"C", "Am", "F", "G"}, 2)
        .section("Fill In AA", {"G7", "G7", "G7", "G7"}, Groove::Fill)
        .repeat("Main B", {"F", "G", "Em", "Am"}, 2, Groove::Busy)
        .section("Fill In BB", {"G7"}, Groove::Fill)
        .repeat("Main A", {"C", "Am", "F", "G"}, 2)
        .section("Ending A", {"C", "G", "C", "C"}, Groove::Sparse);
    return c;
}

TEST(AnalysisDriver, MarkerPathFitsTheMarkedRanges)
{
    const SongComposer c = popSong(true);
    Driven d(c, kFromMarkers, 1);
    ASSERT_TRUE(d.fromMarkers());
    EXPECT_TRUE(d.sortedByStart());
    const auto& secs = c.sections();
    const uint32_t bar = c.barTicks();
    // The four-bar fill is cut to one bar from its start.
    const CSecInfo* fill = d.section("Fill In AA");
    ASSERT_TRUE(fill);
    EXPECT_EQ(uint32_t(fill->timeS), secs[2].startTick);
    EXPECT_EQ(uint32_t(fill->timeE), secs[2].startTick + bar);
    // Mains keep their marked bars; the first range of a name wins.
    const CSecInfo* mainA = d.section("Main A");
    ASSERT_TRUE(mainA);
    // Main A is marked at index 1 and again at index 5. The start and the end both have to come
    // from the first.
    EXPECT_EQ(uint32_t(mainA->timeS), secs[1].startTick);
    EXPECT_EQ(uint32_t(mainA->timeE), secs[1].endTick);
    // The last marker's range runs to the song's end and is kept.
    const CSecInfo* ending = d.section("Ending A");
    ASSERT_TRUE(ending);
    EXPECT_EQ(uint32_t(ending->timeS), secs.back().startTick);
    EXPECT_GT(uint32_t(ending->timeE), uint32_t(ending->timeS));
    // A length of zero would pass this check too, which is why the end is first required to lie
    // after the start.
    EXPECT_EQ((uint32_t(ending->timeE) - uint32_t(ending->timeS)) % bar, 0u);
}

TEST(AnalysisDriver, MarkerRangesOffTheBarGrid)
{
    CInfoSmf info;
    info.BarLine = evenBarLines(20);
    info.SongLength = 20 * 1920;
    CAnadInfo anad;
    // The second range is 4 bars and 1439 ticks long, so it shows that even a large remainder is
    // dropped and not rounded up.
    std::vector<tSecCandi> list = {{0, 4 * 1920 + 1, "Main A", 11, 0},
                                   {4 * 1920 + 1, 8 * 1920 + 1440, "Main B", 11, 0},
                                   {9 * 1920, 13 * 1920, "Fill In BA", 11, 0},
                                   {13 * 1920, 13 * 1920, "Ending A", 11, 0},
                                   {14 * 1920, 14 * 1920 + 5, "Other", 11, 0}};
    const tTimeSig sig{0, 4, 4};
    analyzeSMF a(nullptr, &info, &anad, &list, nullptr, &sig, 60, StyleEnvPrm{});
    a.setBarTicks(1920);
    a.fitMarkerRanges();
    EXPECT_EQ(list[0].timeE, 4u * 1920);     // 4 bars and a tick: 4 bars
    // The odd start of 4 x 1920 + 1 is kept and four bars are added to it. Fitting works on the
    // length and does not move a range onto the bar grid.
    EXPECT_EQ(list[1].timeE, 4u * 1920 + 1 + 4 * 1920); // 4 bars and three quarters: 4 bars
    EXPECT_EQ(list[2].timeE, 10u * 1920);    // a fill is one bar
    EXPECT_EQ(list[3].timeE, 14u * 1920);    // an empty range becomes one bar
    EXPECT_EQ(list[4].timeE, 14u * 1920 + 5); // other names stay
}

TEST(AnalysisDriver, EstimationPathUnlessMarkersApply)
{
    struct Case {
        const char* what;
        uint32_t options;
        uint8_t variCount;
        bool mainCOnly; // markers name only kinds outside the two-main set
    };
    // Each case breaks a different condition for using the markers: the option is off, the
    // variation count does not suit, or the marked kinds lie outside the set.
    const Case cases[] = {
        {"no marker option", 0, 1, false},
        {"four variations of three", kFromMarkers, 2, false},
        {"kinds outside the set", kFromMarkers, 0, true},
    };
    for (const Case& k : cases) {
        SongComposer c(480);
        c.section(k.mainCOnly ? "Fill In CC" : "Intro A", {"C", "G"}, Groove::Sparse)
            .repeat(k.mainCOnly ? "Main C" : "Main A", {"C", "Am", "F", "G"}, 2)
            .section(k.mainCOnly ? "Main D" : "Ending A", {"C", "C"}, Groove::Sparse);
        Driven d(c, k.options, k.variCount);
        EXPECT_FALSE(d.fromMarkers()) << k.what;
        // Even the song labelled with Main C and Main D has to yield a Main A, because estimation
        // names the sections itself and does not read the labels.
        EXPECT_TRUE(d.section("Main A")) << k.what;
        EXPECT_TRUE(d.sortedByStart()) << k.what;
    }
}

TEST(AnalysisDriver, MarkedIntroAndEndingOfAnyNumberInTwoMains)
{
    // Two mains have one intro (Intro B) and one ending (Ending B): a marked
    // intro or ending of any number becomes it; four mains keep each its own.
    struct Case {
        const char* intro;
        const char* ending;
        uint8_t variCount;
        const char* introKind;
        const char* endingKind;
    };
    // With variation count 0 the number is ignored and the result is the B kind. With count 1 it
    // selects the letter: "Intro I" gives Intro A, "Intro 3" gives Intro C and "Ending 2" gives
    // Ending B.
    const Case cases[] = {
        {"Intro I", "Ending I", 0, "Intro B", "Ending B"},
        {"Intro II", "Ending II", 0, "Intro B", "Ending B"},
        {"Intro III", "Ending III", 0, "Intro B", "Ending B"},
        {"Intro A", "Ending C", 0, "Intro B", "Ending B"},
        {"Intro I", "Ending I", 1, "Intro A", "Ending A"},
        {"Intro 3", "Ending 2", 1, "Intro C", "Ending B"},
    };
    for (const Case& k : cases) {
        SongComposer c(480);
        c.section(k.intro, {"C", "G"}, Groove::Sparse)
            .repeat("Main A", {"C", "Am", "F", "G"}, 2)
            .section("Fill A", {"G7"}, Groove::Fill)
            .repeat("Main B", {"F", "G", "Em", "Am"}, 2, Groove::Busy)
            .section("Fill B", {"G7"}, Groove::Fill)
            .section(k.ending, {"C", "C"}, Groove::Sparse);
        Driven d(c, kFromMarkers, k.variCount);
        const std::string what = std::string(k.intro) + " / " + k.ending + ", variations " +
                                 std::to_string(k.variCount);
        EXPECT_TRUE(d.fromMarkers()) << what;
        const auto& secs = c.sections();
        const CSecInfo* intro = d.section(k.introKind);
        const CSecInfo* ending = d.section(k.endingKind);
        // Both pointers are read below, so a missing section has to end the test here.
        ASSERT_TRUE(intro && ending) << what;
        EXPECT_EQ(uint32_t(intro->timeS), secs.front().startTick) << what;
        EXPECT_EQ(uint32_t(intro->timeE), secs.front().endTick) << what;
        EXPECT_EQ(uint32_t(ending->timeS), secs.back().startTick) << what;
        // The song is marked with the short forms "Fill A" and "Fill B", which must come out under
        // the full names AA and BB.
        for (const char* name : {"Main A", "Main B", "Fill In AA", "Fill In BB"})
            EXPECT_TRUE(d.section(name)) << what << ": " << name;
    }
}

// Where a named section starts, in bars, and whether that is within one bar
// of a composed section's start.
bool nearComposedStart(const SongComposer& c, const CSecInfo& s)
{
    for (const ComposedSection& sec : c.sections()) {
        // Signed 64-bit values let a section that starts after the composed one give a negative
        // distance; unsigned ticks would wrap to a huge number. A distance of exactly one bar
        // still passes, and the match may be with a composed section of another name.
        const int64_t d = int64_t(sec.startTick) - s.timeS;
        if (d >= -int64_t(c.barTicks()) && d <= int64_t(c.barTicks()))
            return true;
    }
    return false;
}

TEST(AnalysisDriver, ComposedSongsComeOutNamed)
{
    struct Song {
        const char* what;
        // Held by value, because some of the composers are built in inner blocks and are gone
        // before the songs are run.
        SongComposer composer;
        uint32_t options;
        uint8_t variCount;
        std::vector<std::string> names;
    };
    std::vector<Song> songs;
    songs.push_back({"4/4 with markers, two mains", popSong(true), kFromMarkers, 0,
                     {"Main A", "Main B", "Fill In AA", "Fill In BB"}});
    songs.push_back({"4/4 estimated, two mains", popSong(false), 0, 0, {"Main A", "Main B"}});
    {
        SongComposer c(96);
        c.timeSignature(3, 4)
            .section("Intro A", {"G", "D", "G", "D"}, Groove::Sparse)
            .repeat("Main A", {"G", "C", "D", "G"}, 3)
            .section("Ending A", {"G", "G", "G", "G"}, Groove::Sparse);
        songs.push_back({"3/4 estimated, one main", c, 0, 1, {"Main A"}});
    }
    {
        SongComposer c(480);
        c.timeSignature(3, 4)
            .section("Intro A", {"G", "D"}, Groove::Sparse)
            .repeat("Main A", {"G", "C", "D", "G"}, 2)
            .section("Fill In AA", {"D7"}, Groove::Fill)
            .repeat("Main B", {"Em", "C", "D", "D"}, 2, Groove::Busy)
            .section("Ending A", {"G", "G"}, Groove::Sparse);
        songs.push_back({"3/4 with markers, two mains", c, kFromMarkers, 1,
                         {"Main A", "Main B", "Fill In AA", "Ending A", "Intro A"}});
    }
    for (const Song& s : songs) {
        Driven d(s.composer, s.options, s.variCount);
        EXPECT_TRUE(d.sortedByStart()) << s.what;
        for (const std::string& name : s.names) {
            const CSecInfo* sec = d.section(name);
            ASSERT_TRUE(sec) << s.what << ": " << name;
            EXPECT_TRUE(nearComposedStart(s.composer, *sec)) << s.what << ": " << name << " at " << sec->timeS;
            // Start before end is checked first, as an empty range would also count as a whole
            // number of bars.
            EXPECT_LT(sec->timeS, sec->timeE) << s.what;
            EXPECT_EQ((sec->timeE - sec->timeS) % int32_t(s.composer.barTicks()), 0) << s.what << ": " << name;
        }
        // Every named candidate became a section, in candidate-list order.
        std::size_t named = 0;
        for (const tSecCandi& c : d.list())
            named += !c.name.empty();
        EXPECT_EQ(d.engine->anadInfo.fabriSec.sections.size(), named) << s.what;
    }
}

TEST(AnalysisDriver, AddedSectionsFollowTheStyleFamily)
{
    struct Case {
        uint8_t variCount;
        bool interlude;
        bool introB, endingB, introC;
    };
    // The interlude flag makes a difference to Intro C alone, and the table shows that with
    // variation count 1. Count 0 gets Intro B and Ending B but no Intro C, and count 2 gets none
    // of the three.
    const Case cases[] = {
        {0, true, true, true, false},
        {1, true, true, true, true},
        {1, false, true, true, false},
        {2, true, false, false, false},
    };
    SongComposer c(480);
    c.section("Intro A", {"C", "G", "C", "G"}, Groove::Sparse)
        .repeat("Main A", {"C", "Am", "F", "G"}, 2)
        .section("", {"F", "G", "F", "G"}, Groove::Sparse)
        .repeat("Main B", {"F", "G", "Em", "Am"}, 2, Groove::Busy)
        .section("Ending A", {"C", "G", "C", "C"}, Groove::Sparse);
    // Indices 0, 2 and 4 are the intro, the unnamed middle passage and the ending. Resting the
    // melody there turns them into the instrumental passages that the added sections are made
    // from.
    for (std::size_t k : {0u, 2u, 4u}) {
        const ComposedSection& sec = c.sections()[k];
        c.restMelody(sec.firstBar, sec.firstBar + sec.bars);
    }
    for (const Case& k : cases) {
        SongComposer song = c;
        Driven d(song, 0, k.variCount);
        // The configuration is the engine's default: the interlude flag on.
        if (!k.interlude) {
            // The constructor already analyses with the flag on, and there is no way to change the
            // configuration before it. It is used here to load the song and set the melody flags;
            // the flag is then turned off and the analysis run a second time.
            Driven off(song, 0, k.variCount);
            off.engine->config.asgnInterlude = 0;
            const auto stepTicks = int32_t(
                quantizeStepTicks(uint16_t(off.engine->smfInfo.division), off.engine->config.qntData.qntLen) / 2);
            const tTimeSig sig{0, 4, 4};
            // The first run's sections are removed as the constructor does before its own run, so
            // that an Intro C left from it cannot be found below.
            off.engine->anadInfo.fabriSec.clear();
            analyzeSMF again(&off.engine->smf, &off.engine->smfInfo, &off.engine->anadInfo, nullptr,
                             &off.engine->secCandidates, &off.engine->config, &sig, 0, stepTicks,
                             StyleEnvPrm{0, k.variCount, 1, 1});
            EXPECT_EQ(off.section("Intro B") != nullptr, k.introB);
            EXPECT_EQ(off.section("Ending B") != nullptr, k.endingB);
            EXPECT_EQ(off.section("Intro C") != nullptr, k.introC);
            continue;
        }
        EXPECT_EQ(d.section("Intro B") != nullptr, k.introB) << int(k.variCount);
        EXPECT_EQ(d.section("Ending B") != nullptr, k.endingB) << int(k.variCount);
        EXPECT_EQ(d.section("Intro C") != nullptr, k.introC) << int(k.variCount);
        if (const CSecInfo* intro = d.section("Intro B")) {
            EXPECT_EQ(uint32_t(intro->timeS), c.sections()[0].startTick);
        }
        if (const CSecInfo* ending = d.section("Ending B")) {
            // The ending must come from the last passage, index 4, although the middle one has no
            // melody either.
            EXPECT_EQ(uint32_t(ending->timeS), c.sections()[4].startTick);
        }
    }
}

TEST(AnalysisDriver, SongsWithoutDrumsOrWithOnlyDrumsHaveMainA)
{
    for (bool onlyDrums : {false, true}) {
        SongComposer::Band band;
        // A channel of 255 leaves the part out of the song. With the melody gone too, the
        // drums-only song has to find its Main A without a melody channel.
        if (onlyDrums)
            band.melody = band.bass = band.chords = band.arpeggio = 255;
        else
            band.drums = 255;
        SongComposer c(480);
        c.band(band)
            .section("Intro A", {"C", "G"}, Groove::Sparse)
            .repeat("Main A", {"C", "Am", "F", "G"}, 2)
            .repeat("Main B", {"F", "G", "Em", "Am"}, 2, Groove::Busy)
            .section("Ending A", {"C", "C"}, Groove::Sparse);
        Driven d(c, 0, 0);
        const CSecInfo* a = d.section("Main A");
        ASSERT_TRUE(a) << onlyDrums;
        EXPECT_LT(a->timeS, a->timeE);
    }
}

TEST(AnalysisDriver, SectionKeysFromTheFirstKeySignature)
{
    struct Case {
        std::vector<tKeyInfo> keys;
        uint8_t want;
    };
    // The expected value for a song without key signatures is read from a new object, so the test
    // holds whatever the default is.
    const uint8_t fresh = CSecInfo().keySigSmf;
    // With the last field at 1 the key value 4 becomes 4 + 12 = 16, and with 0 it stays 4. In the
    // second case the change at tick 100 is ignored, though the section runs to 1920.
    for (const Case& k : {Case{{{0, 4, 1}}, 16}, Case{{{0, 4, 0}, {100, 7, 1}}, 4}, Case{{}, fresh}}) {
        CInfoSmf info;
        info.BarLine = evenBarLines(4);
        info.KS = k.keys;
        CAnadInfo anad;
        std::vector<tSecCandi> list = {{0, 1920, "Main A", 1, 0}, {0, 1920, "", 9, 0}};
        analyzeSMF a(nullptr, &info, &anad, &list, nullptr, nullptr, 60, StyleEnvPrm{});
        a.makeSections();
        // Two candidates cover the same bar, but the nameless one makes no section.
        ASSERT_EQ(anad.fabriSec.sections.size(), 1u);
        const CSecInfo& s = anad.fabriSec.sections[0];
        EXPECT_EQ(s.keySigSmf, k.want);
        EXPECT_EQ(s.keySigEst, k.want);
        EXPECT_EQ(s.keySigMan, k.want);
        EXPECT_EQ(s.keySigMode, 1);
    }
}

TEST(AnalysisDriver, EmptySongStillGetsNoSectionWithoutBars)
{
    CInfoSmf info;
    info.division = 480;
    CAnadInfo anad;
    CSmf smf;
    std::vector<tSecCandi> list = {{0, 5, "stale", 9, 0}};
    const tTimeSig sig{0, 4, 4};
    analyzeSMF a(&smf, &info, &anad, nullptr, &list, nullptr, &sig, kFromMarkers, 60, StyleEnvPrm{});
    // Four quarters of 480 ticks give 1920: the bar length comes from the division and the time
    // signature, not from bar lines, of which this song has none.
    EXPECT_EQ(a.getBarTicks(), 1920u);
    EXPECT_TRUE(anad.fabriSec.sections.empty());
    // The loop accepts an empty list as well as a new one; what matters is that the entry present
    // before the run is gone.
    for (const tSecCandi& c : list)
        EXPECT_NE(c.name, "stale");
}

TEST(AnalysisDriver, MoreTrackRecordsThanChannelsAreRefused)
{
    SongComposer c(480);
    c.section("Intro A", {"C", "G"}, Groove::Sparse).repeat("Main A", {"C", "Am", "F", "G"}, 2);
    orvath e;
    ASSERT_EQ(e.loadSmfBytes(c.smf(), u"composed"), kOk);
    // The last record is copied to reach 17, one more than the sixteen channels, while the rest of
    // the song stays as loaded.
    e.smfInfo.trkInfo.resize(17, e.smfInfo.trkInfo.back());
    e.secCandidates = {{0, 5, "stale", 9, 0}};
    const tTimeSig sig{0, 4, 4};
    analyzeSMF run(&e.smf, &e.smfInfo, &e.anadInfo, nullptr, &e.secCandidates, &e.config, &sig, 0, 60, StyleEnvPrm{});
    // A refused run still clears the candidate list, so the stale entry cannot be mistaken for its
    // result.
    EXPECT_TRUE(e.secCandidates.empty());
    EXPECT_TRUE(e.anadInfo.fabriSec.sections.empty());
}

} // namespace
} // namespace tess::test
