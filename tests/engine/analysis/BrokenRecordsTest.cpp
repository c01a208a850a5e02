// Every measuring stage on song records that no correct load makes: nothing
// may crash, read outside a list or grow without bound.
#include "SongRecords.h"
#include "engine/analysis/ChromaSimilarity.h"
#include "engine/analysis/analyzeChSuite.h"
#include "engine/analysis/analyzeRhythmAlliance3.h"
#include "engine/analysis/analyzeSMF.h"
#include "engine/analysis/analyzeSMFbyDrumAlliance2.h"

#include <gtest/gtest.h>

#include <functional>

namespace tess::test {
namespace {

// A small drum-and-band song to break.
CInfoSmf baseSong()
{
    SongSpec spec;
    spec.barLines = evenBarLines(8);
    // Every bar is the same, with kick, snare, a melody note and a long bass note, so each stage
    // has something to measure before a case damages the records.
    for (uint32_t b = 0; b < 8; ++b) {
        spec.notes.push_back(stepNote(9, b, 0, 36));
        spec.notes.push_back(stepNote(9, b, 8, 38));
        spec.notes.push_back(stepNote(0, b, 0, 72, 8));
        spec.notes.push_back(stepNote(1, b, 0, 48, 30));
    }
    CInfoSmf info;
    fillRecords(spec, info);
    return info;
}

// The stages run in order of need: the suites read the bar flags, the melody range reads the suite
// list, and the chroma regions read the rhythm runs. The drum and rhythm analysers do their work
// in their constructors, so those objects are not used again.
void runAll(CInfoSmf& info, int32_t stepTicks)
{
    CAnadInfo a;
    std::vector<tSecCandi> cands;
    const tTimeSig sig{};
    analyzeSMF smf(nullptr, &info, &a, &cands, nullptr, &sig, stepTicks, StyleEnvPrm{0, 0, 1, 1});
    smf.markSongBarFlags();
    analyzeSMFbyDrumAlliance2 drums(&info, &a.drumBarLabels);
    analyzeRhythmAlliance3 rhythm(&info, stepTicks, &a.rhythmFillMarks, &a.rhythmRuns);
    analyzeChSuite suites(info, nullptr, a.barFlags, a.chSuiteList, a.chSuiteOrder, stepTicks);
    suites.applyRoles(info.trkInfo);
    smf.estimateMelodyRange(a.chSuiteList, cands);
    std::vector<tRhythmRun> regions;
    smf.findChromaRegions(a.rhythmRuns, regions);
    // The flag list grows on demand, so a DBC bar of 1 << 30 would ask for an enormous list if
    // this limit did not hold.
    EXPECT_LE(a.barFlags.size(), CBarFlags::kMaxBars);
    for (const tSecCandi& c : cands)
        EXPECT_LE(c.timeS, c.timeE);
}

TEST(BrokenRecords, StagesCopeWithRecordsNoLoadMakes)
{
    struct Case {
        const char* what;
        std::function<void(CInfoSmf&)> breakIt;
        int32_t stepTicks;
    };
    const Case cases[] = {
        {"as loaded", [](CInfoSmf&) {}, 60},
        {"no bar lines", [](CInfoSmf& i) { i.BarLine.clear(); }, 60},
        {"one bar line", [](CInfoSmf& i) { i.BarLine.resize(1); }, 60},
        {"bar lines out of order", [](CInfoSmf& i) { std::swap(i.BarLine[2], i.BarLine[5]); }, 60},
        {"equal bar lines", [](CInfoSmf& i) { i.BarLine.assign(i.BarLine.size(), 1920); }, 60},
        {"twenty channel records", [](CInfoSmf& i) {
             // The added records are copies of channel 9's, which gives more records than the
             // sixteen MIDI channels.
             i.trkInfo.resize(20, i.trkInfo[9]);
         }, 60},
        {"negative and huge DBC bars", [](CInfoSmf& i) {
             i.trkInfo[9].agregate.DBC = {{49, -5}, {49, 1 << 30}, {200, 3}};
         }, 60},
        {"note statistics beyond the bar lines", [](CInfoSmf& i) {
             // 500 per-bar entries against an eight-bar song: a stage that looks up a bar line for
             // each entry has to stop at the end of the bar-line list.
             i.trkInfo[0].agregate.CountNote.resize(500, i.trkInfo[0].agregate.CountNote[0]);
         }, 60},
        {"zero division and negative length", [](CInfoSmf& i) {
             i.division = 0;
             i.SongLength = -100;
         }, 60},
        {"zero tempo", [](CInfoSmf& i) { i.tempo = {{0, 0}, {1920, 0}}; }, 60},
        {"time signature far beyond the song", [](CInfoSmf& i) {
             // 0xFFFFFF00 is 256 below the 32-bit limit, so adding even one bar of 1920 ticks
             // wraps round to a small tick.
             i.TS = {{0, 4, 4}, {0xFFFFFF00u, 0, 0}, {0xFFFFFFF0u, 4, 4}};
         }, 60},
        {"no step length", [](CInfoSmf&) {}, 0},
        {"negative step length", [](CInfoSmf&) {}, -60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a song of its own, so no damage carries over to the next one.
        CInfoSmf info = baseSong();
        c.breakIt(info);
        runAll(info, c.stepTicks);
    }
}

// Both limits are tested with sizes well above them. A full matrix for 3000 bars would hold 9
// million doubles, about 72 MB, and 0x7FFFFFFF ticks at 48 per beat make about 44.7 million beats.
// The results must equal the limits exactly.
TEST(BrokenRecords, ChromaMatrixIsBoundedForLongSongs)
{
    Velbrook::tBeatChroma empty;
    for (auto& list : empty.pc)
        list.assign(8, 0);
    const std::vector<uint32_t> lines = evenBarLines(3000);
    const tBarMatrix d = ChromaSimilarity::barDistanceMatrix(empty, lines, 480);
    EXPECT_EQ(d.m, ChromaSimilarity::kMaxBars);
    CInfoSmf huge;
    huge.division = 48;
    huge.SongLength = 0x7FFFFFFF;
    EXPECT_EQ(Velbrook::ChromaVectorExtractor::beatCount(huge), Velbrook::ChromaVectorExtractor::kMaxBeats);
}

} // namespace
} // namespace tess::test
