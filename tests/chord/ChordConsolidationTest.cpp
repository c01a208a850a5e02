// Storing readings and consolidating a section's chord list: short chords,
// passing chords and chords that restate a neighbour.
#include "ChordDetect/ChordDetect.h"
#include "SectionImages.h"
#include "document/CodeMaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tess;
using namespace tess::test;

// These codes index the name table in chordName: 34 is its "cc" entry, while 88 lies past its end.
// storeChordReading turns a reading of 88 into 34, so kNoChord appears here only as input and
// stored lists carry kCc.
constexpr uint8_t kMaj = 0, kMaj7 = 2, kMaj9 = 5, kMin = 8, kSeven = 19, kOctave = 30, kFifth = 31, kCc = 34,
                  kNoChord = 88;
constexpr uint8_t C = 0, E = 4, G = 7, A = 9;

// Builds an expected or starting list entry from pitch classes 0 to 11, turning root and bass into
// root codes. The default bass of 255 cannot be a pitch class, so it can stand for "same as the
// root".
tChordInfo chord(uint32_t time, uint8_t root, uint8_t type, uint8_t bass = 255)
{
    tChordInfo c;
    c.time = time;
    c.root = pitchClassToRootCode(root);
    c.type = type;
    c.bassRoot = pitchClassToRootCode(bass == 255 ? root : bass);
    c.bassType = 127;
    return c;
}

// With the switch on, a changed chord takes its onset unless that lies before the last stored
// chord, then the release, then the sample time. After a chord at 100, onset 50 and release 1900
// give 1900, while onset 0 and release 50 fall back to sample 1960. When the chosen time equals
// the last chord's, tones decide: E min (E G B) adds nothing to C Maj7 and is left out, but C 7
// brings a Bb and replaces it.
TEST(ChordConsolidation, StoringReadings)
{
    struct Case {
        const char* what;
        std::vector<tChordInfo> before;
        uint8_t root, type, bass;
        uint32_t sample, onset, release;
        uint8_t consolidate;
        std::vector<tChordInfo> after;
    };
    // Serves both as the starting list and, in the cases where the reading must change nothing, as
    // the expected result.
    const std::vector<tChordInfo> cAt0 = {chord(0, C, kMaj7)};
    const Case cases[] = {
        {"first reading at its onset", {}, C, kMaj, C, 40, 0, 0, 1, {chord(0, C, kMaj)}},
        {"switch off: the sample time", {}, C, kMaj, C, 40, 0, 0, 0, {chord(40, C, kMaj)}},
        {"same chord again: nothing", cAt0, C, kMaj7, C, 520, 480, 0, 1, cAt0},
        {"a change at its onset", cAt0, A, kMin, A, 1960, 1920, 1900, 1, {chord(0, C, kMaj7), chord(1920, A, kMin)}},
        {"onset before the last chord: the release", {chord(100, C, kMaj7)}, A, kMin, A, 1960, 50, 1900, 1,
         {chord(100, C, kMaj7), chord(1900, A, kMin)}},
        {"both before it: the sample time", {chord(100, C, kMaj7)}, A, kMin, A, 1960, 0, 50, 1,
         {chord(100, C, kMaj7), chord(1960, A, kMin)}},
        {"same time, tones within the last: kept out", cAt0, E, kMin, E, 180, 0, 0, 1, cAt0},
        {"same time, new tones: replaces the last", cAt0, C, kSeven, C, 180, 0, 0, 1, {chord(0, C, kSeven)}},
        {"no chord reading at the same time is never stored", cAt0, C, kNoChord, C, 180, 0, 0, 1, cAt0},
        {"type 88 stored as 34", cAt0, C, kNoChord, C, 1960, 1920, 0, 1, {chord(0, C, kMaj7), chord(1920, C, kCc)}},
        {"type 59 stored as 34", {}, G, 59, G, 40, 0, 0, 1, {chord(0, G, kCc)}},
        {"type 58 kept", {}, G, 58, G, 40, 0, 0, 1, {chord(0, G, 58)}},
        {"a bass of its own", {}, C, kMaj, E, 40, 0, 0, 1, {chord(0, C, kMaj, E)}},
    };
    for (const auto& c : cases) {
        // storeChordReading edits the list in place, so each case works on a copy and the table
        // stays untouched.
        std::vector<tChordInfo> list = c.before;
        ChordDetect::storeChordReading(c.root, c.type, c.bass, c.sample, c.onset, c.release, c.consolidate, list);
        EXPECT_EQ(list, c.after) << c.what << ": " << showChords(list);
    }
}

// A chord longer than the beat stays. A shorter or equal one stays only if it starts on a
// judgement time and the chord before it does not, or there is none before it. The limit is
// inclusive: 1000 to 1480 is 480 ticks and is dropped, 1000 to 1481 is 481 and stays.
TEST(ChordConsolidation, DroppingShortChords)
{
    // D = 480; judgement times on every bar and at 2400.
    const std::vector<uint32_t> judge = {0, 1920, 2400, 3840};
    struct Case {
        const char* what;
        std::vector<tChordInfo> before;
        // Closes the last chord, which has no successor to measure against: a chord at 3000 with
        // end 3200 lasts 200 ticks and is dropped.
        uint32_t end;
        std::vector<tChordInfo> after;
    };
    const Case cases[] = {
        {"longer than a beat stays", {chord(0, C, kMaj), chord(500, G, kMaj)}, 1920,
         {chord(0, C, kMaj), chord(500, G, kMaj)}},
        {"short, not on a judgement time: dropped", {chord(0, C, kMaj), chord(1000, E, kMin), chord(1400, G, kMaj)}, 3840,
         {chord(0, C, kMaj), chord(1400, G, kMaj)}},
        {"short on a judgement time after one that is not: stays",
         {chord(100, C, kMaj), chord(1920, E, kMin), chord(2300, G, kMaj)}, 3840,
         {chord(100, C, kMaj), chord(1920, E, kMin), chord(2300, G, kMaj)}},
        {"short on a judgement time after one that is: dropped",
         {chord(0, C, kMaj), chord(1920, E, kMin), chord(2400, G, kMaj)}, 3840,
         {chord(0, C, kMaj), chord(2400, G, kMaj)}},
        {"the chord before decides, not the one after",
         {chord(0, C, kMaj), chord(1920, E, kMin), chord(2300, G, kMaj)}, 3840,
         {chord(0, C, kMaj), chord(2300, G, kMaj)}},
        {"a short first chord needs only a judgement time", {chord(0, C, kMaj), chord(480, G, kMaj)}, 3840,
         {chord(0, C, kMaj), chord(480, G, kMaj)}},
        {"the last chord ends at E", {chord(0, C, kMaj), chord(3000, G, kMaj)}, 3200, {chord(0, C, kMaj)}},
        {"exactly a beat is short", {chord(0, C, kMaj), chord(1000, E, kMin), chord(1480, G, kMaj)}, 3840,
         {chord(0, C, kMaj), chord(1480, G, kMaj)}},
        {"a tick more is not", {chord(0, C, kMaj), chord(1000, E, kMin), chord(1481, G, kMaj)}, 3840,
         {chord(0, C, kMaj), chord(1000, E, kMin), chord(1481, G, kMaj)}},
        {"short and neither on a judgement time: dropped",
         {chord(100, C, kMaj), chord(1000, E, kMin), chord(1400, G, kMaj)}, 3840,
         {chord(100, C, kMaj), chord(1400, G, kMaj)}},
    };
    for (const auto& c : cases) {
        std::vector<tChordInfo> list = c.before;
        ChordDetect::dropShortChords(judge, 480, c.end, list);
        EXPECT_EQ(list, c.after) << c.what << ": " << showChords(list);
        // The times come in the order found, not sorted: every order must judge alike.
        for (const std::vector<uint32_t>& order :
             {std::vector<uint32_t>{3840, 2400, 1920, 0}, std::vector<uint32_t>{2400, 0, 3840, 1920}}) {
            // The previous call may have removed chords, so the list starts afresh for each order
            // of times.
            list = c.before;
            ChordDetect::dropShortChords(order, 480, c.end, list);
            EXPECT_EQ(list, c.after) << c.what << " (unsorted times): " << showChords(list);
        }
    }
}

// E G B lies inside C E G B on both sides, and the two outer chords are equal, so the
// basic-to-basic score of 0.9 is doubled to 1.8 and capped at 1.0. The root step from C up to E is
// 4 semitones, which leaves the weight wPrev at 1.0.
TEST(ChordConsolidation, ScoresOfThePassingChord)
{
    const std::vector<tChordInfo> list = {chord(0, C, kMaj7), chord(1920, E, kMin), chord(3840, C, kMaj7)};
    std::vector<tChordMergeInfo> infos;
    ChordDetect::scoreNeighbours(list, 5760, infos);
    ASSERT_EQ(infos.size(), 3u);
    const tChordMergeInfo& em = infos[1];
    EXPECT_TRUE(em.inPrev && em.inNext && em.prevEqNext);
    EXPECT_DOUBLE_EQ(em.wPrev, 1.0);
    EXPECT_DOUBLE_EQ(em.scorePrev, 1.0) << "0.9 doubled to the cap";
    EXPECT_DOUBLE_EQ(em.scoreNext, 1.0);
    EXPECT_EQ(em.duration, 1920u);
    // Containment is one-way: C Maj7 has a C that E min lacks, so the first chord scores nothing
    // towards the second.
    EXPECT_DOUBLE_EQ(infos[0].scoreNext, 0.0);
    // decideMerges works on the scores already in infos and sets the intoPrev and intoNext flags
    // there, so scoreNeighbours has to run first. Both flags together mean that the chord
    // disappears and its two equal neighbours become one.
    EXPECT_TRUE(ChordDetect::decideMerges(infos));
    EXPECT_TRUE(infos[1].intoPrev && infos[1].intoNext) << "into_both";
}

// Runs the whole consolidation. Each chord here lasts longer than a beat of 480, so whatever
// vanishes was merged, not dropped for being short. When a chord joins the one after it, the
// survivor keeps its own name but takes the earlier start: C 1+8 at 0 and C Maj at 1920 become C
// Maj at 0.
TEST(ChordConsolidation, MergingNeighbours)
{
    const std::vector<uint32_t> judge = {0, 1920, 3840, 5760, 7680};
    struct Case {
        const char* what;
        std::vector<tChordInfo> before;
        std::vector<tChordInfo> after;
    };
    const Case cases[] = {
        {"C Maj7, E min, C Maj7 is one chord", {chord(0, C, kMaj7), chord(1920, E, kMin), chord(3840, C, kMaj7)},
         {chord(0, C, kMaj7)}},
        {"unrelated chords stay", {chord(0, C, kMaj), chord(1920, G, kSeven), chord(3840, C, kMaj)},
         {chord(0, C, kMaj), chord(1920, G, kSeven), chord(3840, C, kMaj)}},
        {"a partial chord joins the chord before it", {chord(0, C, kMaj), chord(1920, C, kFifth)}, {chord(0, C, kMaj)}},
        {"the chord after it stays", {chord(0, C, kMaj), chord(1920, C, kFifth), chord(3840, G, kMaj)},
         {chord(0, C, kMaj), chord(3840, G, kMaj)}},
        {"a partial chord joins the chord after it, which starts earlier",
         {chord(0, C, kOctave), chord(1920, C, kMaj), chord(3840, G, kMaj)}, {chord(0, C, kMaj), chord(3840, G, kMaj)}},
        {"a basic chord joins a basic chord holding it", {chord(0, C, kMaj7), chord(1920, E, kMin)}, {chord(0, C, kMaj7)}},
        {"but only a tenth towards another kind, a tenth again a fifth away",
         {chord(0, C, kMaj9), chord(1920, G, kMaj)}, {chord(0, C, kMaj9), chord(1920, G, kMaj)}},
        {"no chord between two different chords stays",
         {chord(0, C, kMaj), chord(1920, C, kCc), chord(3840, G, kSeven)},
         {chord(0, C, kMaj), chord(1920, C, kCc), chord(3840, G, kSeven)}},
        {"no chord between two equal chords goes with both", {chord(0, C, kMaj), chord(1920, A, kCc), chord(3840, C, kMaj)},
         {chord(0, C, kMaj)}},
        {"ten times longer than its neighbour: a tenth of the score", {chord(0, C, kMaj), chord(600, C, kFifth)},
         {chord(0, C, kMaj), chord(600, C, kFifth)}},
    };
    for (const auto& c : cases) {
        std::vector<tChordInfo> list = c.before;
        // The last chord normally lasts a bar. In the case that starts it at 600 it lasts 7000
        // ticks, more than ten times the 600 of the chord before, so its score is cut to a tenth
        // and it is not merged.
        const uint32_t end = c.before.back().time + (c.before.back().time == 600 ? 7000 : 1920);
        ASSERT_EQ(ChordDetect::consolidate(judge, 480, {}, end, list), kOk);
        EXPECT_EQ(list, c.after) << c.what << ": " << showChords(list);
    }
}

// Notes struck at each change and released just before the next.
std::vector<NoteSpec> blocks(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& changes, uint32_t end)
{
    // The changes must be in ascending order, and each one after the first must be at tick 10 or
    // later, because the release time is an unsigned subtraction.
    std::vector<NoteSpec> ev;
    for (size_t i = 0; i < changes.size(); ++i) {
        // Changes at 0, 1920 and 3840 with end 5760 give releases at 1910, 3830 and 5760. The gap
        // keeps a note shared by two chords from being released after it has been struck again.
        const uint32_t off = i + 1 < changes.size() ? changes[i + 1].first - 10 : end;
        for (uint8_t n : changes[i].second)
            ev.push_back({changes[i].first, n, 100});
        // A velocity of 0 marks the release of a note.
        for (uint8_t n : changes[i].second)
            ev.push_back({off, n, 0});
    }
    // Only times are compared, so the sort has to be stable to keep events of the same tick in the
    // order they were added.
    std::stable_sort(ev.begin(), ev.end(), [](const NoteSpec& a, const NoteSpec& b) { return a.time < b.time; });
    return ev;
}

// A stand-in recogniser that names the scripted chord for each sample time.
class ScriptedRecognizer : public PryneChordRecognizer {
public:
    // A step holds from its time until a later step takes over.
    struct Step {
        uint32_t from;
        uint8_t root, type;
    };
    explicit ScriptedRecognizer(std::vector<Step> script) : m_script(std::move(script)) {}
    // Puts the clock back to its start, so the script plays again from the beginning.
    void reset() override { m_clock = tJudgeClock{}; }
    void putNote(uint8_t, uint8_t) override {}
    // The beat arguments are ignored: the clock moves one sample per call, so the time depends
    // only on the number of calls since reset.
    void process(uint8_t, uint8_t, uint8_t) override { m_clock.advance(); }
    void getChord(uint8_t& root, uint8_t& type, uint8_t& bass) override
    {
        // The answer while no step has begun: "cc" on C. The loop below does not stop at the first
        // match, so the last step that has begun wins and the script must be in ascending order.
        root = 0, type = kCc, bass = 0;
        for (const Step& s : m_script)
            if (s.from <= m_clock.time)
                root = s.root, type = s.type, bass = s.root;
    }

private:
    tJudgeClock m_clock;
    std::vector<Step> m_script;
};

// The recogniser ignores the notes, so the chord names come from the script, while the image
// supplies the note onsets. With the switch off the first chord carries its sample time, 480 / 12
// = 40. With it on, the chord moves to its onset at 0 and the E min is merged away.
TEST(ChordConsolidation, PassingChordThroughAScriptedRecogniser)
{
    const auto image = oneTrackImage(blocks({{0, {48, 64, 71}}, {1920, {52, 67}}, {3840, {48, 64, 71}}}, 5760));
    const std::vector<uint32_t> judge = {0, 1920, 3840};
    struct Case {
        uint8_t consolidate;
        std::vector<tChordInfo> after;
    };
    const Case cases[] = {
        {1, {chord(0, C, kMaj7)}},
        {0, {chord(40, C, kMaj7), chord(1920, E, kMin), chord(3840, C, kMaj7)}},
    };
    for (const auto& c : cases) {
        // Each case gets its own recogniser and an empty list, so nothing carries over from the
        // run with the other switch setting.
        ScriptedRecognizer rec({{0, C, kMaj7}, {1920, E, kMin}, {3840, C, kMaj7}});
        std::vector<tChordInfo> list;
        ASSERT_EQ(ChordDetect::run(rec, *image, judge, 480, {}, c.consolidate, list), kOk);
        EXPECT_EQ(list, c.after) << "switch " << int(c.consolidate) << ": " << showChords(list);
    }
}

TEST(ChordConsolidation, PassingChordThroughTheLibrary)
{
    // C Maj7 over C, then E G B over E, then C Maj7 again, a bar each.
    const auto image =
        oneTrackImage(blocks({{0, {48, 60, 64, 67, 71}}, {1920, {52, 64, 67, 71}}, {3840, {48, 60, 64, 67, 71}}}, 5760));
    const std::vector<uint32_t> judge = {0, 1920, 3840};
    std::vector<tChordInfo> raw;
    // Detection runs inside the constructor, so the result code and the list can be read straight
    // afterwards.
    const ChordDetect off(*image, judge, 480, {}, 0, raw);
    ASSERT_EQ(off.result(), kOk);
    std::vector<tChordInfo> merged;
    const ChordDetect on(*image, judge, 480, {}, 1, merged);
    ASSERT_EQ(on.result(), kOk);
    EXPECT_EQ(merged, std::vector<tChordInfo>{chord(0, C, kMaj7)})
        << showChords(merged) << " from " << showChords(raw);
    // A lower bound, since the recogniser may report further chords around the changes. It shows
    // that the passing chord really was read, so the single merged chord is the work of
    // consolidation.
    EXPECT_GE(raw.size(), 3u) << showChords(raw);
    // Sample points lie on an eighth note, 40 after it and 180 after it. The first two are
    // multiples of 40, but 180 leaves 20, so this also requires that no chord is first stored at
    // the third point.
    for (const tChordInfo& c : raw)
        EXPECT_EQ(c.time % 40, 0u) << "sample times with the switch off";
}

// The scores of chord j towards its neighbours, for one rule at a time: the
// root-interval weight (a tenth at 1, 2 and 7 semitones up from the first
// root to the second), the basic/other factor and the length check.
TEST(ChordConsolidation, NeighbourScoresFollowTheRules)
{
    // Types that are needed because their tones fit inside one another at the tested root steps: D
    // 7sus4 (D G A C) lies within C 6_9, and C# dim7 (C# E G Bb) within C 7b9.
    constexpr uint8_t k69 = 6, kDim7 = 18, kSus4Seven = 20, k7b9 = 25;
    constexpr uint8_t D = 2, Cs = 1, Bb = 10;
    struct Case {
        const char* what;
        std::vector<tChordInfo> list;
        uint32_t end; // E
        size_t j;
        // A side without a neighbour scores 0.0, as does a neighbour that does not hold the
        // chord's tones.
        double scorePrev, scoreNext;
    };
    // The factors multiply: another kind gives 0.1, and a fifth up makes it 0.1 * 0.1 = 0.01. The
    // length cut comes before the doubling between equal neighbours. In the last case 4801 exceeds
    // ten times 480, so 1.0 becomes 0.1 and then 0.2; capping first would give 0.1.
    const Case cases[] = {
        {"basic after basic: 0.9", {chord(0, C, kMaj7), chord(1920, E, kMin)}, 3840, 1, 0.9, 0.0},
        {"basic after another kind: 0.1", {chord(0, C, kMaj9), chord(1920, E, kMin)}, 3840, 1, 0.1, 0.0},
        {"a fifth up: a tenth of it", {chord(0, C, kMaj9), chord(1920, G, kMaj)}, 3840, 1, 0.01, 0.0},
        {"a whole tone up: a tenth of it", {chord(0, C, k69), chord(1920, D, kSus4Seven)}, 3840, 1, 0.01, 0.0},
        {"a semitone up: a tenth of it", {chord(0, C, k7b9), chord(1920, Cs, kDim7)}, 3840, 1, 0.01, 0.0},
        {"a whole tone down: full weight", {chord(0, D, kSus4Seven), chord(1920, C, k69)}, 3840, 0, 0.0, 0.1},
        {"a semitone down: full weight", {chord(0, Cs, kDim7), chord(1920, C, k7b9)}, 3840, 0, 0.0, 0.1},
        {"not within: 0", {chord(0, C, kMaj), chord(1920, G, kSeven)}, 3840, 1, 0.0, 0.0},
        {"towards a next chord of another kind: 0.1",
         {chord(0, C, kMaj), chord(1920, E, kMin), chord(3840, C, kMaj9)}, 5760, 1, 0.0, 0.1},
        {"eight times longer keeps the score", {chord(0, C, kMaj), chord(480, C, kFifth)}, 480 + 3840, 1, 1.0, 0.0},
        {"ten times longer keeps the score", {chord(0, C, kMaj), chord(480, C, kFifth)}, 480 + 4800, 1, 1.0, 0.0},
        {"more than ten times longer: a tenth", {chord(0, C, kMaj), chord(480, C, kFifth)}, 480 + 4801, 1, 0.1, 0.0},
        {"towards the next chord too",
         {chord(0, C, kFifth), chord(4801, C, kMaj)}, 4801 + 480, 0, 0.0, 0.1},
        {"ten times towards the next chord", {chord(0, C, kFifth), chord(4800, C, kMaj)}, 4800 + 480, 0, 0.0, 1.0},
        // Bb dim7 holds the tones of C# dim7; C is a whole tone above its own
        // root, a tritone above the chord before.
        {"the weight towards the next chord starts from this chord's root",
         {chord(0, E, kMaj), chord(1920, Bb, kDim7), chord(3840, C, k7b9)}, 5760, 1, 0.0, 0.01},
        {"the length towards the next chord compares with the next one",
         {chord(0, C, kMaj), chord(4801, C, kFifth), chord(9602, C, kMaj)}, 9602 + 480, 1, 1.0, 0.2},
    };
    for (const Case& c : cases) {
        std::vector<tChordMergeInfo> infos;
        ChordDetect::scoreNeighbours(c.list, c.end, infos);
        // Stops the test before infos is indexed with j if the sizes differ.
        ASSERT_EQ(infos.size(), c.list.size()) << c.what;
        // Products such as 0.1 * 0.1 are not exactly 0.01 in binary floating point, hence the
        // small tolerance.
        EXPECT_NEAR(infos[c.j].scorePrev, c.scorePrev, 1e-12) << c.what;
        EXPECT_NEAR(infos[c.j].scoreNext, c.scoreNext, 1e-12) << c.what;
    }
}

TEST(ChordConsolidation, ATieBetweenIntoNextAndIntoPrevKeepsTheFirstChord)
{
    // Same root and type, other bass: each scores 1.0 towards the other. The
    // first goes into the next, then the second into the previous with an
    // equal score, which wins: the first chord stays.
    tChordInfo second = chord(1920, C, kMaj, E);
    std::vector<tChordInfo> list = {chord(0, C, kMaj), second};
    // No judgement times are needed, since both chords last 1920 ticks and neither counts as
    // short.
    ASSERT_EQ(ChordDetect::consolidate({}, 480, {}, 3840, list), kOk);
    EXPECT_EQ(list, std::vector<tChordInfo>{chord(0, C, kMaj)}) << showChords(list);
}

// Checks codes 0 to 59 against ranges written out here. No code is in both classes, and some, such
// as 5 (Maj9) and 32 (sus4), are in neither. From 34 up all the checked codes are partial,
// including 59, which has no entry in chordName's table.
TEST(ChordConsolidation, ChordTypeClasses)
{
    for (uint8_t type = 0; type < 60; ++type) {
        const bool basic = type <= 2 || (type >= 8 && type <= 10) || (type >= 17 && type <= 21);
        const bool partial = type == 30 || type == 31 || type >= 34;
        EXPECT_EQ(ChordDetect::isBasicType(type), basic) << int(type);
        EXPECT_EQ(ChordDetect::isPartialType(type), partial) << int(type);
    }
}

TEST(ChordConsolidation, IntoPrevWithoutACompetingIntoNext)
{
    // A min7, C Maj6, A min7: one tone set. The C Maj6 lasts more than ten
    // times the first chord, so its passing score backwards stays low (0.18)
    // and it is not merged; forwards it reaches 1.0. The last chord goes into
    // it (0.9 > 0.5) although its score is below the C Maj6's, since that one
    // carries no into_next.
    constexpr uint8_t kMaj6 = 1, kMin7 = 10;
    // The durations are 100, 1920 and 1920. Backwards the middle chord exceeds ten times 100, so
    // 0.9 becomes 0.09 and doubles to 0.18; forwards 0.9 doubles to the cap.
    const std::vector<tChordInfo> list = {chord(0, A, kMin7), chord(100, C, kMaj6), chord(2020, A, kMin7)};
    std::vector<tChordMergeInfo> infos;
    ChordDetect::scoreNeighbours(list, 2020 + 1920, infos);
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_NEAR(infos[1].scorePrev, 0.18, 1e-12);
    EXPECT_DOUBLE_EQ(infos[1].scoreNext, 1.0);
    // Not doubled, because the last chord has no following neighbour to equal the one before it.
    EXPECT_DOUBLE_EQ(infos[2].scorePrev, 0.9);
    EXPECT_TRUE(ChordDetect::decideMerges(infos));
    EXPECT_TRUE(infos[0].intoNext && !infos[0].intoPrev);
    // A full score forwards alone does not merge the middle chord; it stays as the target that
    // both outer chords go into.
    EXPECT_FALSE(infos[1].intoPrev || infos[1].intoNext);
    EXPECT_TRUE(infos[2].intoPrev && !infos[2].intoNext);
}

} // namespace
