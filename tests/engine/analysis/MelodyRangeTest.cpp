/*
 * Checks how analyzeSMF finds the bars between which the melody plays and what it derives from
 * them: intro, ending and instrumental flags, and section candidates. Each MelodyRange test builds
 * a Song from notes, runs estimateMelodyRange on its stage, then reads times from the stage, flags
 * from anad and ranges from candidates. Times are ticks and a candidate's timeE is exclusive, so
 * bar b covers b * kBar up to (b + 1) * kBar. The last test checks the candidate record and the
 * static helpers of estimateSectionCandidate without running a stage.
 */
#include "SongRecords.h"
#include "engine/analysis/analyzeSMF.h"
#include "engine/analysis/estimateSectionCandidate.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

constexpr uint32_t kBar = 1920;

struct Song {
    CInfoSmf info;
    CAnadInfo anad;
    std::vector<tSecCandi> candidates;
    std::vector<tBarChSuite> suites;

    // Channel 0 melody, channel 1 accompaniment on every bar of [0, bars).
    Song(uint32_t bars, const std::vector<ComposedNote>& melody, uint32_t accompBars = 0)
    {
        SongSpec spec;
        spec.barLines = evenBarLines(bars);
        spec.notes = melody;
        // An accompBars of 0 stands for the full length. The note lasts 30 of 32 steps, 1800
        // ticks, and starts on the bar line, so the song's first note is at tick 0 even when the
        // melody enters later.
        for (uint32_t b = 0; b < (accompBars ? accompBars : bars); ++b)
            spec.notes.push_back(stepNote(1, b, 0, 48, 30));
        fillRecords(spec, info);
        // Every bar its own suite, no super labels.
        for (uint32_t b = 0; b < bars + 2; ++b)
            suites.push_back({int32_t(b), 0, {}});
    }
    // The stage gets the addresses of this Song's members, so the Song must outlive it and must
    // not be moved while it is in use.
    analyzeSMF stage() { return analyzeSMF(nullptr, &info, &anad, &candidates, nullptr, nullptr, 60, StyleEnvPrm{}); }
    // Takes the flag to test as a member function pointer, so one loop serves intro, ending and
    // instrumental bars and gives their indices in rising order.
    std::vector<int32_t> flagged(bool (CBarFlags::*is)(int32_t) const) const
    {
        std::vector<int32_t> out;
        for (int32_t b = 0; b < anad.barFlags.size(); ++b)
            if ((anad.barFlags.*is)(b))
                out.push_back(b);
        return out;
    }
};

std::vector<ComposedNote> melodyBars(uint32_t from, uint32_t to)
{
    std::vector<ComposedNote> n;
    // Four notes a bar, at steps 0, 8, 16 and 24, each 6 steps long. The last ends at step 30, so
    // no note reaches into the bar at `to`.
    for (uint32_t b = from; b < to; ++b)
        for (uint32_t s = 0; s < 32; s += 8)
            n.push_back(stepNote(0, b, s, 72, 6));
    return n;
}

TEST(MelodyRange, PickupStartsTheMelodyAtTheNextBar)
{
    auto melody = melodyBars(3, 10);
    melody.push_back(stepNote(0, 2, 14, 71, 4)); // the eighth sixteenth of bar 2
    Song r(12, melody);
    auto s = r.stage();
    s.estimateMelodyRange(r.suites, r.candidates);
    EXPECT_EQ(s.getFirstNoteTime(), 0u);
    // The pickup is at tick 2 * 1920 + 14 * 60 = 4680. The start still moves on to bar 3, tick
    // 5760, yet bar 2 is not flagged as intro because the pickup sounds in it.
    EXPECT_EQ(s.getMelodyStartTime(), 3 * kBar);
    EXPECT_EQ(s.getMelodyLastBarTime(), 9 * kBar);
    EXPECT_EQ(r.flagged(&CBarFlags::isIntro), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(r.flagged(&CBarFlags::isEnding), (std::vector<int32_t>{10, 11}));
}

TEST(MelodyRange, OnlyTheEarliestMelodyChannelIsTestedForAPickup)
{
    // Channel 0 starts on the beat in bar 5; channel 2 (also a melody)
    // starts late in bar 3: its pickup decides.
    Song r(10, melodyBars(5, 10));
    SongSpec spec;
    spec.barLines = evenBarLines(10);
    spec.kinds[2] = ChKind::melody;
    spec.notes = melodyBars(5, 10);
    spec.notes.push_back(stepNote(2, 3, 20, 76, 4));
    spec.notes.push_back(stepNote(2, 4, 0, 76, 4));
    for (uint32_t b = 0; b < 10; ++b)
        spec.notes.push_back(stepNote(1, b, 0, 48, 30));
    // Refilling clears the information made by the constructor. The suites remain valid because
    // both songs have 10 bars.
    fillRecords(spec, r.info);
    auto s = r.stage();
    s.estimateMelodyRange(r.suites, r.candidates);
    // The pickup at step 20 of bar 3 moves the start to bar 4, although channel 0 enters only in
    // bar 5.
    EXPECT_EQ(s.getMelodyStartTime(), 4 * kBar);
}

TEST(MelodyRange, NoMelodyNoRangeNoCandidate)
{
    // Channel 0 is still marked as melody here but holds no notes, so the mark alone must not
    // produce a range.
    Song r(8, {});
    auto s = r.stage();
    s.estimateMelodyRange(r.suites, r.candidates);
    EXPECT_EQ(s.getFirstNoteTime(), 0u);
    EXPECT_EQ(s.getMelodyStartTime(), analyzeSMF::kNoTime);
    EXPECT_EQ(s.getMelodyLastBarTime(), analyzeSMF::kNoTime);
    EXPECT_TRUE(r.flagged(&CBarFlags::isIntro).empty());
    EXPECT_TRUE(r.flagged(&CBarFlags::isEnding).empty());
    EXPECT_TRUE(r.candidates.empty());
}

TEST(MelodyRange, RestInsideTheSongIsAnInstrumentalCandidate)
{
    auto melody = melodyBars(0, 8);
    const auto after = melodyBars(12, 16);
    melody.insert(melody.end(), after.begin(), after.end());
    Song r(16, melody);
    auto s = r.stage();
    s.estimateMelodyRange(r.suites, r.candidates);
    ASSERT_EQ(r.candidates.size(), 1u);
    EXPECT_EQ(r.candidates[0].timeS, 8 * kBar);
    EXPECT_EQ(r.candidates[0].timeE, 12 * kBar);
    EXPECT_EQ(r.candidates[0].kind, 3u);
    EXPECT_EQ(r.candidates[0].rule, 0);
    EXPECT_TRUE(r.candidates[0].name.empty());
    // The flags reach one bar further than the candidate: timeE is the start of bar 12, where the
    // melody returns, and bar 12 is flagged as well.
    EXPECT_EQ(r.flagged(&CBarFlags::isInst), (std::vector<int32_t>{8, 9, 10, 11, 12}));
}

TEST(MelodyRange, EndingAfterTheMelody)
{
    struct Case {
        const char* what;
        bool held; // bar 19 strikes one long note held through bar 20
        uint32_t start;
    };
    for (const Case& c : {Case{"plain tail", false, 21 * kBar}, Case{"held last note", true, 19 * kBar}}) {
        auto melody = melodyBars(0, c.held ? 19 : 21);
        // The held note runs from 19 * 1920 = 36480 for 3600 ticks to 40080, inside bar 20. The
        // ending is expected from the bar that strikes it, not from bar 21 where the sound has
        // stopped.
        if (c.held)
            melody.push_back(stepNote(0, 19, 0, 72, 60));
        Song r(24, melody);
        auto s = r.stage();
        s.estimateMelodyRange(r.suites, r.candidates);
        ASSERT_FALSE(r.candidates.empty()) << c.what;
        EXPECT_EQ(r.candidates.back().timeS, c.start) << c.what;
        EXPECT_EQ(r.candidates.back().timeE, 24 * kBar) << c.what;
        EXPECT_EQ(r.candidates.back().kind, 3u) << c.what;
    }
}

TEST(MelodyRange, CountBarsAreLeftOutOfTheIntroCandidate)
{
    Song r(10, melodyBars(4, 10));
    (void)r.anad.barFlags.setCount(0); // count-in bars as the bar-flag stage marks them
    (void)r.anad.barFlags.setCount(1);
    // The count flags must be set before the stage runs. The melody enters in bar 4, so the
    // candidate covers bars 2 and 3 only.
    auto s = r.stage();
    s.estimateMelodyRange(r.suites, r.candidates);
    ASSERT_EQ(r.candidates.size(), 1u);
    EXPECT_EQ(r.candidates[0].timeS, 2 * kBar);
    EXPECT_EQ(r.candidates[0].timeE, 4 * kBar);
}

TEST(SectionCandidates, RecordAndBars)
{
    const tSecCandi fresh;
    EXPECT_EQ(fresh.timeS, 0u);
    EXPECT_EQ(fresh.timeE, 0u);
    EXPECT_TRUE(fresh.name.empty());
    EXPECT_EQ(fresh.kind, 11u);
    EXPECT_EQ(fresh.rule, 0);

    CInfoSmf info;
    // The bar lines start at 100 rather than 0, so dividing a tick by the bar length would not
    // give the right bar.
    info.BarLine = {100, 100 + kBar, 100 + 2 * kBar, 100 + 3 * kBar, 100 + 4 * kBar, 100 + 5 * kBar,
                    100 + 6 * kBar, 100 + 7 * kBar, 100 + 8 * kBar};
    std::vector<tBarChSuite> suites;
    CBarFlags flags;
    std::vector<uint8_t> marks;
    std::vector<tRhythmRun> chroma;
    estimateSectionCandidate e(nullptr, info, suites, flags, 60, StyleEnvPrm{}, marks, chroma);
    // Starting from -1 shows whether coveredBars really writes both results.
    int32_t first = -1, end = -1;
    e.coveredBars({100 + 3 * kBar, 100 + 7 * kBar, "", 9, 12}, first, end);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(end, 7);
    e.coveredBars({0, 100 + kBar, "", 3, 0}, first, end);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(end, 1);

    EXPECT_EQ(estimateSectionCandidate::kindLabel(9), "<Main>");
    EXPECT_EQ(estimateSectionCandidate::kindLabel(6), "(Inst)");
    EXPECT_EQ(estimateSectionCandidate::kindLabel(11), "");
    EXPECT_TRUE(estimateSectionCandidate::isMainLike(4));
    EXPECT_FALSE(estimateSectionCandidate::isMainLike(10));
    EXPECT_TRUE(estimateSectionCandidate::isInstrumental(6));
    EXPECT_TRUE(estimateSectionCandidate::isAssigned(2));
}

} // namespace
} // namespace tess::test
