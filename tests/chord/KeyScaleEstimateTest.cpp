// Key and scale estimation of a section: the key signature, the chord
// votes, the decision, the scale-template fallback, and whole composed
// sections (a modulating song gives each section its own key).
#include "ChordDetect/estimateKeyScale.h"
#include "SectionImages.h"
#include "document/CInfoSmf.h"
#include "document/CTrkInfo.h"
#include "document/CodeMaps.h"
#include "model/CEvnt.h"
#include "model/CSmf.h"
#include "support/SongComposer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tess;
using namespace tess::test;
using namespace tess::KeyScale;

// Sixteen records, because sumPitchClassDurations fails when a track has no record of its own.
// Only index 9 gets atri = 1, so tests that need no such mark pass a plain vector of sixteen
// instead.
std::vector<CTrkInfo> drumsOn9()
{
    std::vector<CTrkInfo> trks(16);
    trks[9].asgn.atri = 1;
    return trks;
}

// The root is a pitch class, 0 for C up to 11 for B, and is stored as a root code. The bass takes
// the same code, so no chord built here has a foreign bass. In the cases below type 0 is major, 8
// minor, 17 diminished and 19 a seventh.
tChordInfo chord(uint32_t time, uint8_t root, uint8_t type)
{
    tChordInfo c;
    c.time = time;
    c.root = pitchClassToRootCode(root);
    c.type = type;
    c.bassRoot = c.root;
    return c;
}

// The signature counts fifths, so the major tonic is 7 x sf modulo 12 and the minor tonic lies 9
// higher. Three sharps in minor give 21 + 9 = 30, which is 6 (F sharp); seven flats in major give
// -49, which is 11 (B).
TEST(KeyScaleEstimate, KeySignatureEvent)
{
    struct Case {
        int sf;
        uint8_t mode;
        uint8_t tonic;
    };
    const Case cases[] = {
        {0, 0, 0}, {-1, 0, 5}, {3, 1, 6}, {7, 0, 1}, {-7, 0, 11}, {2, 1, 11}, {-3, 1, 0},
    };
    SongComposer empty;
    for (const auto& c : cases) {
        const auto image = sectionImage(empty, 0, 1, true, static_cast<int8_t>(c.sf), c.mode);
        tKeySigRecord rec;
        ASSERT_EQ(readKeySignature(*image, rec), kOk);
        EXPECT_EQ(rec.tonic, c.tonic) << c.sf << " " << int(c.mode);
        EXPECT_EQ(rec.mode, c.mode);
    }
    // An image made without the signature arguments is no error: the read returns kOk with tonic
    // 0, so later steps can rely on a filled record.
    tKeySigRecord rec;
    EXPECT_EQ(readKeySignature(*sectionImage(empty, 0, 1), rec), kOk);
    EXPECT_EQ(rec.tonic, 0);
    // The cast to a signed byte turns 248 into -8, one step past the limit of seven flats, while
    // 249 below becomes -7 and is still accepted.
    for (int bad : {8, 100, 248})
        EXPECT_EQ(readKeySignature(*sectionImage(empty, 0, 1, true, static_cast<int8_t>(bad), 0), rec), fail(10)) << bad;
    EXPECT_EQ(readKeySignature(*sectionImage(empty, 0, 1, true, static_cast<int8_t>(249), 0), rec), kOk);
    // A default-constructed CSmf fails with code 1, which keeps it apart from code 10 for a
    // signature out of range.
    CSmf none;
    EXPECT_EQ(readKeySignature(none, rec), fail(1));
}

// One call scores a chord twice: for the major key and for its relative minor, so key 0 covers C
// major and A minor together. A chord outside the major scale gets 0 there but may still count a
// little for the minor, as E major does with 0.3.
TEST(KeyScaleEstimate, ChordWeightsInAKey)
{
    struct Case {
        const char* what;
        uint32_t key;
        tChordInfo chord;
        double sMaj, sMin;
    };
    // The distance from key to root matters, not the root itself: D 7 in G and G 7 in C both lie 7
    // semitones above the tonic and both score 3.0 and 0.5.
    const Case cases[] = {
        {"tonic", 0, chord(0, 0, 0), 5.0, 0.5},
        {"G 7 in C: dominant", 0, chord(0, 7, 19), 3.0, 0.5},
        {"E Maj in C: G sharp is outside", 0, chord(0, 4, 0), 0.0, 0.3},
        {"A min in C: the minor's tonic", 0, chord(0, 9, 8), 1.0, 4.0},
        {"F in C: subdominant", 0, chord(0, 5, 0), 2.0, 0.5},
        {"D min in C", 0, chord(0, 2, 8), 1.0, 1.5},
        {"B dim in C", 0, chord(0, 11, 17), 1.0, 0.9},
        {"type 59 never fits", 0, chord(0, 7, 59), 0.0, 0.0},
        {"no chord fits every key", 6, chord(0, 6, 34), 5.0, 0.5},
        {"D 7 in G", 7, chord(0, 2, 19), 3.0, 0.5},
        {"E min in C: the minor's dominant", 0, chord(0, 4, 8), 1.0, 2.5},
        {"A Maj in C: C sharp is outside, the minor's tonic-", 0, chord(0, 9, 0), 0.0, 0.4},
        {"D Maj in C: F sharp is outside, subdominant-", 0, chord(0, 2, 0), 0.0, 0.2},
        {"C min in C: outside, nothing", 0, chord(0, 0, 8), 0.0, 0.0},
        {"F min in C: outside, nothing", 0, chord(0, 5, 8), 0.0, 0.0},
        {"G min in C: outside, nothing", 0, chord(0, 7, 8), 0.0, 0.0},
        {"B Maj in C: outside, nothing", 0, chord(0, 11, 0), 0.0, 0.0},
    };
    for (const auto& c : cases) {
        // Starting at -1 shows that both outputs are written even where the expected score is 0.
        double sMaj = -1, sMin = -1;
        scoreChordInKey(c.key, c.chord, sMaj, sMin);
        EXPECT_DOUBLE_EQ(sMaj, c.sMaj) << c.what;
        EXPECT_DOUBLE_EQ(sMin, c.sMin) << c.what;
    }
}

// Result keys 0 to 11 are major and 12 to 23 minor, each counted from C. The minor wins only when
// its total is more than 1.8 times the major's: 9408 / 2880 is about 3.27, so C major turns into A
// minor, 12 + 9 = 21.
TEST(KeyScaleEstimate, DecisionFromCandidates)
{
    struct Case {
        const char* what;
        std::vector<std::vector<tKeyCandidate>> candidates;
        bool decided;
        uint8_t key;
    };
    // In the second case key 0 collects 1000 + 100 = 1100 across two areas and beats 900 for key
    // 7, although key 7 leads in the last area. In the fourth, D major's relative minor is B
    // minor, 12 + 11 = 23.
    const Case cases[] = {
        {"totals C (2880, 9408), F (2880, 8640): A minor", {{{0, 2880, 9408}, {5, 2880, 8640}}}, true, 21},
        {"summed over areas", {{{0, 1000, 0}}, {{7, 900, 0}, {0, 100, 0}}}, true, 0},
        {"exactly 1.8 times stays major", {{{2, 5, 9}}}, true, 2},
        {"more than 1.8 times: the relative minor", {{{2, 5, 9.01}}}, true, 23},
        {"no score decides nothing", {{{0, 0, 0}, {7, 0, 0}}}, false, 99},
        {"no candidate decides nothing", {{}}, false, 99},
    };
    for (const auto& c : cases) {
        // 99 is no valid key, so the undecided cases also prove that the output is left untouched
        // when the function returns false.
        uint8_t key = 99;
        EXPECT_EQ(decideKeyFromCandidates(c.candidates, key), c.decided) << c.what;
        EXPECT_EQ(key, c.key) << c.what;
    }
}

TEST(KeyScaleEstimate, ScaleTemplateFallback)
{
    tKeySigRecord major;
    uint8_t key = 99;
    ASSERT_EQ(decideKeyByScaleTemplates(Profile{}, major, key), kOk);
    EXPECT_EQ(key, 0) << "an empty profile gives template 0, root 0";

    // G major's notes, weighted on G and D.
    Profile g{};
    for (int p : {7, 9, 11, 0, 2, 4, 6})
        g[size_t(p)] = 0.2;
    // The two raised notes are the tonic and fifth of G. G major and E minor share all seven
    // notes, so only these weights can tell them apart.
    g[7] = g[2] = 0.6;
    ASSERT_EQ(decideKeyByScaleTemplates(g, major, key), kOk);
    EXPECT_EQ(key, 7);

    // The same pitch classes weighted on E and B read as E minor.
    Profile e = g;
    e[7] = e[2] = 0.2;
    e[4] = e[11] = 0.6;
    ASSERT_EQ(decideKeyByScaleTemplates(e, major, key), kOk);
    // 16 is 12 + 4, the minor key on E.
    EXPECT_EQ(key, 16);
}

// An area is a set of pitch classes with bit 0 for C: 0x091 is C E G and 0x0A1 is C F G. There
// must be exactly one more area than there are boundaries, because a boundary separates two
// neighbours.
TEST(KeyScaleEstimate, AreasMergeAndRefuseMismatchedBoundaries)
{
    std::vector<AreaSet> areas = {0x091, 0x091, 0x0A1};
    std::vector<uint32_t> bounds = {480};
    // Three areas with one boundary break that rule. The refused call must leave the areas as they
    // were, since the next call reuses them.
    EXPECT_EQ(mergeKeySigAreas({1}, areas, bounds), fail(1));
    bounds = {480, 960};
    // Index 1 folds the second area into the first and drops the boundary between them, 480; the
    // boundary at 960 stays.
    ASSERT_EQ(mergeKeySigAreas({1}, areas, bounds), kOk);
    EXPECT_EQ(areas, (std::vector<AreaSet>{0x091, 0x0A1}));
    EXPECT_EQ(bounds, (std::vector<uint32_t>{960}));

    // C E G, then F A C, then C E G: one C major stretch after the passes.
    const std::vector<tKeyNote> notes = {{60, 0, 400}, {64, 0, 400}, {67, 0, 400}, {65, 480, 400}, {69, 480, 400},
                                         {72, 480, 400}, {60, 960, 400}, {64, 960, 400}, {67, 960, 400}};
    std::vector<uint32_t> attacks;
    findAttackTimes(notes, attacks);
    // The onset at tick 0 is not listed, because the first area starts there anyway and a boundary
    // at 0 would add an area of no length.
    EXPECT_EQ(attacks, (std::vector<uint32_t>{480, 960}));
    // The boundaries and areas still hold the results of the merge above, so the call has to
    // replace them rather than append.
    ASSERT_EQ(buildKeySigAreas(notes, attacks, {}, 480, bounds, areas), kOk);
    EXPECT_EQ(areas.size(), bounds.size() + 1);
    EXPECT_EQ(areas.size(), 1u);
    std::vector<std::vector<tKeyCandidate>> cands;
    // A candidate is a major key whose scale holds every pitch class of the area. G major drops
    // out for lack of F, and B flat major for lack of E.
    findAreaKeyCandidates(areas, cands);
    ASSERT_EQ(cands.size(), 1u);
    ASSERT_EQ(cands[0].size(), 2u) << "C E F G A lie in C major and F major";
    EXPECT_EQ(cands[0][0].key, 0u);
    EXPECT_EQ(cands[0][1].key, 5u);
}

TEST(KeyScaleEstimate, ChordVotes)
{
    // One area, C major and F major candidates; C (two bars) then F (one).
    const std::vector<tChordInfo> chords = {chord(0, 0, 0), chord(3840, 5, 0)};
    std::vector<std::vector<tKeyCandidate>> cands = {{{0, 0, 0}, {5, 0, 0}}};
    // No boundaries means one area over the whole section. A chord lasts until the next one or the
    // section's end, so F gets 5760 - 3840 = 1920 ticks.
    ASSERT_EQ(scoreKeyCandidates({}, 5760, chords, cands), kOk);
    // (s + 1) x duration: C in C 5.0 and 0.5, F in C 2.0 and 0.5.
    EXPECT_DOUBLE_EQ(cands[0][0].scoreMaj, 6.0 * 3840 + 3.0 * 1920);
    EXPECT_DOUBLE_EQ(cands[0][0].scoreMin, 1.5 * 3840 + 1.5 * 1920);
    // C major totals 23040 + 5760 = 28800 and F major 15360 + 11520 = 26880, so the longer C chord
    // outweighs F's own tonic.
    EXPECT_DOUBLE_EQ(cands[0][1].scoreMaj, 4.0 * 3840 + 6.0 * 1920) << "C is the dominant of F";

    // No area has a candidate: all twelve keys, without the + 1.
    std::vector<std::vector<tKeyCandidate>> none(2);
    // The boundary at 3840 falls on the chord change, so each area is scored from one chord alone.
    ASSERT_EQ(scoreKeyCandidates({3840}, 5760, chords, none), kOk);
    ASSERT_EQ(none[0].size(), 12u);
    EXPECT_DOUBLE_EQ(none[0][0].scoreMaj, 5.0 * 3840);
    EXPECT_DOUBLE_EQ(none[1][0].scoreMaj, 2.0 * 1920) << "the second area holds only F";
    // C major does not fit the key of C sharp and scores 0. With the + 1 it would have earned 3840
    // ticks here.
    EXPECT_DOUBLE_EQ(none[0][1].scoreMaj, 0.0);

    // Candidates but no chords: nothing scores, so the fallback decides.
    std::vector<std::vector<tKeyCandidate>> silent = {{{0, 0, 0}}};
    // Empty chord input is accepted and leaves the totals at 0, which the decision below treats as
    // undecided.
    ASSERT_EQ(scoreKeyCandidates({}, 5760, {}, silent), kOk);
    uint8_t key = 99;
    EXPECT_FALSE(decideKeyFromCandidates(silent, key));
}

TEST(KeyScaleEstimate, AFirstOnsetAfterTickZeroOpensAnEmptyArea)
{
    const std::vector<tKeyNote> notes = {{60, 480, 400}, {64, 480, 400}, {67, 480, 400}};
    std::vector<uint32_t> attacks;
    findAttackTimes(notes, attacks);
    // Unlike an onset at tick 0, this one is listed, so the stretch from 0 to 480 first becomes an
    // area without notes.
    EXPECT_EQ(attacks, std::vector<uint32_t>{480});
    std::vector<uint32_t> bounds;
    std::vector<AreaSet> areas;
    ASSERT_EQ(buildKeySigAreas(notes, attacks, {}, 480, bounds, areas), kOk);
    EXPECT_EQ(areas, std::vector<AreaSet>{0x091}) << "the empty area 0 takes area 1 in";
    // A root change near the boundary keeps them apart.
    ASSERT_EQ(buildKeySigAreas(notes, attacks, {chord(470, 2, 8)}, 480, bounds, areas), kOk);
    EXPECT_EQ(areas, (std::vector<AreaSet>{0, 0x091}));
    EXPECT_EQ(bounds, std::vector<uint32_t>{480});
}

TEST(KeyScaleEstimate, ProfileCountsOnlyNotesOfAtLeast240Ticks)
{
    CSmf image;
    auto* t = new CTrk;
    auto add = [&](uint32_t time, uint8_t status, uint8_t note, uint8_t vel) {
        auto* e = new CEvnt;
        tess::discard(e->setStatus(status), "fixture");
        tess::discard(e->setTime(time), "fixture");
        tess::discard(e->setDataBytes(note, vel, 0, 0), "fixture");
        tess::discard(t->appendEvent(e), "fixture");
    };
    // This C lasts 239 ticks, one short of the limit, so it adds nothing to the totals.
    add(0, 0x90, 60, 100);
    add(239, 0x80, 60, 0); // too short, even at a division of 1920
    add(300, 0x90, 62, 100);
    add(600, 0x90, 62, 0); // 300 ticks of D
    add(500, 0x80, 64, 0); // no note-on: counts from 0
    // The event at 500 was appended after the one at 600, so the track must be put in time order
    // before notes are paired with their ends.
    tess::discard(t->sortByTime(), "fixture");
    tess::discard(image.push(t), "fixture");
    Profile totals{};
    // The totals are plain ticks per pitch class, not shares of the whole. D ends through a
    // note-on with velocity 0, which counts as a note-off.
    ASSERT_EQ(sumPitchClassDurations(image, std::vector<CTrkInfo>(16), 1000, totals), kOk);
    EXPECT_DOUBLE_EQ(totals[0], 0.0);
    EXPECT_DOUBLE_EQ(totals[2], 300.0);
    EXPECT_DOUBLE_EQ(totals[4], 500.0);
    EXPECT_EQ(sumPitchClassDurations(image, {}, 1000, totals), fail(4)) << "no channel record for the track";
}

TEST(KeyScaleEstimate, EmptySectionIsCMajorAndFailuresKeepTheKey)
{
    CInfoSmf info;
    SongComposer empty;
    // The signature has one flat, F major, yet the result must be 0: without notes or chords the
    // signature alone does not set the key.
    const auto image = sectionImage(empty, 0, 1, true, -1, 0);
    uint8_t key = 17;
    ASSERT_EQ(estimateKeyScale(*image, drumsOn9(), 1920, 0, 7680, {}, info, key), kOk);
    EXPECT_EQ(key, 0);

    CSmf none;
    key = 17;
    const Result r = estimateKeyScale(none, drumsOn9(), 1920, 0, 7680, {}, info, key);
    // The code of readKeySignature is kept and wrapped with the step that failed, so a caller can
    // see both.
    EXPECT_EQ(r, nest(fail(1), kStepKeySignature));
    EXPECT_EQ(key, 17) << "a failure leaves the caller's key";
}

TEST(KeyScaleEstimate, ComposedSectionsInTheirKeys)
{
    struct Case {
        const char* what;
        std::vector<std::string> chart;
        int sf;
        bool minor;
        uint8_t key;
    };
    const Case cases[] = {
        {"C major", {"C", "Am", "Dm", "G", "C"}, 0, false, 0},
        {"A major", {"A", "F#m", "Bm", "E", "A"}, 3, false, 9},
        {"E flat major", {"Eb", "Cm", "Fm", "Bb", "Eb"}, -3, false, 3},
        {"A minor", {"Am", "Dm", "E7", "Am"}, 0, true, 21},
    };
    // Chords detected from the song and an image carrying the matching signature go in together.
    // The bool becomes the mode byte, 0 for major and 1 for minor.
    for (const auto& c : cases) {
        SongComposer song;
        song.section("Main A", c.chart);
        const auto& s = song.sections()[0];
        const auto chords = detectSection(song, s);
        const auto image = sectionImage(song, s.startTick, s.endTick, true, static_cast<int8_t>(c.sf), c.minor);
        CInfoSmf info;
        info.division = song.division();
        uint8_t key = 99;
        ASSERT_EQ(estimateKeyScale(*image, drumsOn9(), song.barTicks(), int32_t(s.startTick), int32_t(s.endTick),
                                   chords, info, key),
                  kOk);
        EXPECT_EQ(key, c.key) << c.what;
    }
}

// The images carry no signature arguments, so the signature reads as tonic 0 for all three
// sections. The keys of E flat (3) and G (7) must therefore come from the chords and notes of each
// section.
TEST(KeyScaleEstimate, AModulatingSongGivesEachSectionItsKey)
{
    SongComposer song;
    song.section("Main A", {"C", "F", "G7", "C"})
        .section("Main B", {"Eb", "Ab", "Bb7", "Eb"})
        .section("Main C", {"G", "C", "D7", "G"});
    const uint8_t expected[] = {0, 3, 7};
    CInfoSmf info;
    info.division = song.division();
    ASSERT_EQ(song.sections().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const auto& s = song.sections()[i];
        const auto image = sectionImage(song, s.startTick, s.endTick);
        uint8_t key = 99;
        ASSERT_EQ(estimateKeyScale(*image, drumsOn9(), song.barTicks(), int32_t(s.startTick), int32_t(s.endTick),
                                   detectSection(song, s), info, key),
                  kOk);
        EXPECT_EQ(key, expected[i]) << s.name;
    }
}

} // namespace
