// Section-analysis stages on whole songs: composed, loaded by the engine,
// then measured stage by stage in the driver's order.
#include "document/CodeMaps.h"
#include "engine/analysis/analyzeChSuite.h"
#include "engine/analysis/analyzeRhythmAlliance3.h"
#include "engine/analysis/analyzeSMF.h"
#include "engine/analysis/analyzeSMFbyDrumAlliance2.h"
#include "engine/orvath.h"
#include "support/SongComposer.h"

#include <gtest/gtest.h>

#include <memory>

namespace tess::test {
namespace {

// Runs the whole analysis in its constructor. Most results stay in the engine; the chroma runs and
// the melody start are copied out because the analyser that yields them is local to the
// constructor.
struct Analysed {
    std::unique_ptr<orvath> engine = std::make_unique<orvath>();
    std::vector<tRhythmRun> chroma;
    uint32_t melodyStart = 0;

    explicit Analysed(const SongComposer& c)
    {
        orvath& e = *engine;
        EXPECT_EQ(e.loadSmfBytes(c.smf(), u"composed"), kOk);
        // The analysis operation marks the melody before the section
        // analysis; the composer knows which channel it is.
        for (int32_t ch = 0; ch < e.smfInfo.getTrkInfoCount(); ++ch)
            e.smfInfo.setTrkMelo(ch, ch == c.bandChannels().melody);
        // Half of the engine's quantize step, taken from the division of the loaded song, so the
        // same code fits songs at 480 and at 96.
        const auto stepTicks =
            int32_t(quantizeStepTicks(uint16_t(e.smfInfo.division), e.config.qntData.qntLen) / 2);
        CAnadInfo& a = e.anadInfo;
        const tTimeSig sig{0, c.numerator(), c.denominator()};
        analyzeSMF smf(&e.smf, &e.smfInfo, &a, &e.secCandidates, &e.config, &sig, stepTicks, StyleEnvPrm{0, 0, 1, 1});
        smf.markSongBarFlags();
        analyzeSMFbyDrumAlliance2 drums(&e.smfInfo, &a.drumBarLabels);
        analyzeRhythmAlliance3 rhythm(&e.smfInfo, stepTicks, &a.rhythmFillMarks, &a.rhythmRuns);
        // Reads the bar flags, so it has to follow markSongBarFlags, and it fills the suite list
        // that estimateMelodyRange takes two lines further on. applyRoles changes the loaded
        // records themselves.
        analyzeChSuite suites(e.smfInfo, &e.config, a.barFlags, a.chSuiteList, a.chSuiteOrder, stepTicks);
        suites.applyRoles(e.smfInfo.trkInfo);
        smf.estimateMelodyRange(a.chSuiteList, e.secCandidates);
        smf.findChromaRegions(a.rhythmRuns, chroma);
        melodyStart = smf.getMelodyStartTime();
    }
};

// Whether some candidate starts within one bar of `startBar` and ends
// within one bar of `endBar`.
bool hasCandidate(const std::vector<tSecCandi>& list, uint32_t barTicks, uint32_t startBar, uint32_t endBar)
{
    for (const tSecCandi& c : list) {
        // The tolerance is added on both sides instead of subtracted, because t - barTicks would
        // wrap round in unsigned arithmetic for bar 0. With bars of 1920 ticks, bar 4 accepts
        // ticks from 5760 to 9600.
        const auto near = [&](uint32_t tick, uint32_t bar) {
            const uint32_t t = bar * barTicks;
            return tick + barTicks >= t && tick <= t + barTicks;
        };
        // Both ends must fit the same candidate; a start from one and an end from another do not
        // count.
        if (near(c.timeS, startBar) && near(c.timeE, endBar))
            return true;
    }
    return false;
}

TEST(ComposedSongCandidates, InstrumentalPassagesAtTheComposedBoundaries)
{
    struct Song {
        const char* what;
        SongComposer composer;
        // Sections (by index) the melody rests in.
        std::vector<std::size_t> instrumental;
    };
    std::vector<Song> songs;
    {
        SongComposer c(480);
        c.tempo(120)
            .section("Intro A", {"C", "G", "C", "G"}, Groove::Sparse)
            .repeat("Main A", {"C", "Am", "F", "G"}, 2)
            .section("Fill In AA", {"G7"}, Groove::Fill)
            .repeat("Main B", {"F", "G", "Em", "Am"}, 2, Groove::Busy)
            .section("Ending A", {"C", "G", "C", "C"}, Groove::Sparse);
        // Indexes 0 and 4 are the intro and the ending. Each call to section or repeat adds one
        // section, so a repeated verse still counts once.
        songs.push_back({"intro, verse, fill, chorus, ending", c, {0, 4}});
    }
    {
        SongComposer c(480);
        c.tempo(100)
            .section("Intro A", {"Am", "Am"}, Groove::Sparse)
            .repeat("Main A", {"Am", "F", "C", "G"}, 2)
            .repeat("", {"F", "G", "Am", "Am"}, 1, Groove::Busy)
            .section("Fill In BB", {"E7"}, Groove::Fill)
            .repeat("Main B", {"Dm", "G", "C", "Am"}, 2, Groove::Busy)
            .section("Ending A", {"Am", "Am"}, Groove::Sparse);
        // Index 2 is the unnamed Busy block between the verse and the second fill, so here the
        // melody also pauses in mid-song and not just at the edges.
        songs.push_back({"instrumental chorus in the middle", c, {0, 2, 5}});
    }
    {
        // A bar is only 3 * 96 = 288 ticks here, so a bar length or step size fixed for 4/4 at 480
        // would miss these boundaries.
        SongComposer c(96);
        c.timeSignature(3, 4)
            .section("Intro A", {"G", "D", "G"}, Groove::Sparse)
            .repeat("Main A", {"G", "C", "D", "G"}, 3)
            .section("Fill In AA", {"D7"}, Groove::Fill)
            .repeat("Main B", {"Em", "C", "D", "D"}, 2, Groove::Busy)
            .section("Ending A", {"G", "G", "G"}, Groove::Sparse);
        songs.push_back({"waltz at division 96", c, {0, 4}});
    }
    for (Song& s : songs) {
        // The melody has to be rested before Analysed is built, since that is when the composer's
        // bytes are written and loaded.
        for (std::size_t k : s.instrumental) {
            const ComposedSection& sec = s.composer.sections()[k];
            s.composer.restMelody(sec.firstBar, sec.firstBar + sec.bars);
        }
        Analysed a(s.composer);
        const auto& secs = s.composer.sections();
        const uint32_t barTicks = s.composer.barTicks();
        for (std::size_t k : s.instrumental) {
            const ComposedSection& sec = secs[k];
            // The expected end is the first bar after the section, the same value that was passed
            // to restMelody as the end of the rest.
            EXPECT_TRUE(hasCandidate(a.engine->secCandidates, barTicks, sec.firstBar, sec.firstBar + sec.bars))
                << s.what << ": section " << k << " bars " << sec.firstBar << ".." << sec.firstBar + sec.bars;
        }
        // Only the melody range stage has added candidates by now, so they must all be of one
        // kind, and none may be empty.
        for (const tSecCandi& c : a.engine->secCandidates) {
            EXPECT_EQ(c.kind, 3u) << s.what;
            EXPECT_LT(c.timeS, c.timeE) << s.what;
        }
        // The melody starts where the intro ends.
        EXPECT_EQ(a.melodyStart, secs[1].startTick) << s.what;
        // Intro bars are flagged as such, ending bars too.
        const CBarFlags& f = a.engine->anadInfo.barFlags;
        // The first verse bar is tested as well as bar 0, so an intro flag that runs one bar too
        // far is caught.
        EXPECT_TRUE(f.isIntro(0)) << s.what;
        EXPECT_FALSE(f.isIntro(int32_t(secs[1].firstBar))) << s.what;
        EXPECT_TRUE(f.isEnding(int32_t(secs.back().firstBar))) << s.what;
    }
}

TEST(ComposedSongCandidates, StagesAgreeOnTheLoadedSong)
{
    // The melody is not rested in any section here; this test looks at the lists the stages leave
    // behind and not at the candidates.
    SongComposer c(480);
    c.section("Intro A", {"C", "G"}, Groove::Sparse)
        .repeat("Main A", {"C", "Am", "F", "G"}, 2)
        .section("Fill In AA", {"G7"}, Groove::Fill)
        .repeat("Main B", {"F", "G", "Em", "Am"}, 2, Groove::Busy)
        .repeat("Main A", {"C", "Am", "F", "G"}, 2)
        .section("Ending A", {"C", "C"}, Groove::Sparse);
    Analysed a(c);
    const CAnadInfo& info = a.engine->anadInfo;
    const auto bars = c.bars();
    // Drum labels reach the last drum bar; suites cover every bar line.
    EXPECT_GE(info.drumBarLabels.size(), std::size_t(bars));
    EXPECT_EQ(info.chSuiteList.size(), a.engine->smfInfo.BarLine.size());
    // The fill bar stands out from the grooves around it.
    const uint32_t fill = c.sections()[2].firstBar;
    // Stops the test before the next line reads past the list. The fill is bar 10, after two intro
    // bars and eight verse bars.
    ASSERT_GT(info.rhythmFillMarks.size(), fill);
    EXPECT_EQ(info.rhythmFillMarks[fill], 4);
    // Each run lies inside the song and the list is sorted by start.
    for (std::size_t k = 0; k < info.rhythmRuns.size(); ++k) {
        EXPECT_LE(info.rhythmRuns[k].end, int32_t(bars) + 1);
        // The first run has no predecessor to compare with. Equal starts are allowed.
        if (k > 0) {
            EXPECT_LE(info.rhythmRuns[k - 1].start, info.rhythmRuns[k].start);
        }
    }
    // Roles were written into the song's records.
    EXPECT_NE(a.engine->smfInfo.getTrkRole(9), 3);
}

} // namespace
} // namespace tess::test
