/*
 * Turns the drum part into one pattern per bar, scores every two measured bars by how much they
 * differ, and marks the bars that stand out as fills. The constructor drives the whole analysis in
 * a fixed order: patterns and the matrix first, then density scores and fill marks, and only then
 * the run steps, which read all of them. A holds the measured bars; idx() leads from a bar number
 * to its position in A, while M is indexed by bar number. A low score means two bars are alike.
 */
#include "engine/analysis/analyzeRhythmAlliance3.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace tess {

namespace {

// Accent drum notes whose own variations can make a fill (bass drums, toms,
// cymbals, percussion); snare and hi-hats never do.
bool isAccentNote(uint8_t n)
{
    switch (n) {
    case 29: case 30: case 31: case 33: case 34: case 35: case 36: case 37: case 39:
    case 40: case 41: case 43: case 45: case 47: case 48: case 49: case 56: case 58:
    case 60: case 61: case 62: case 63: case 64: case 65: case 66: case 67: case 68:
        return true;
    default:
        return false;
    }
}

bool anyNote(uint8_t)
{
    return true;
}

} // namespace

analyzeRhythmAlliance3::analyzeRhythmAlliance3(const CInfoSmf* songInfo, int32_t stepTicks_,
                                               std::vector<uint8_t>* rhythmFillMarks,
                                               std::vector<tRhythmRun>* rhythmRuns, std::vector<std::string>*)
    : analyzeSMFbyDrumAllianceSupper(songInfo), stepTicks(stepTicks_), M(rhythmFillMarks), runs(rhythmRuns)
{
    // Cleared before the early return, so a song without drum bars hands back empty lists instead
    // of old content.
    M->clear();
    runs->clear();
    collectBarPatterns();
    // Later steps read A[0] and A.back() and divide by A.size(), so they must not run on an empty
    // A.
    if (A.empty())
        return;
    buildMatrix(scores, &anyNote, cells.size());
    findNoteFills();

    std::vector<double> counts;
    counts.reserve(A.size());
    for (int32_t b : A)
        counts.push_back(static_cast<double>(smfInfo->countDrumCellsInBar(b)));
    tStdDevStats stats;
    standardDeviation().calc(counts, Z, stats);
    markIsolatedFills(scores, Z, *M);

    findSimilarRuns();
    findFillsInRuns();
    pruneBusyFills();
    addAlternatingStretches();
    // Numbers start at 2 because 0 means not yet grouped and 1 is the group of drumless stretches.
    // Both calls share the counter, so kinds 0 and 2 never get the same group.
    int32_t counter = 2;
    groupRuns(0, counter);
    groupRuns(2, counter);
    addDrumlessStretches();
    numberGroupsByBalance();
    // Fills found inside runs reach M only now, after pruning, and before the last step, which
    // refuses to take in a marked bar.
    for (const tRhythmRun& r : *runs)
        for (int32_t f : r.fills)
            setMark(f);
    extendDrumlessStretches();
}

void analyzeRhythmAlliance3::collectBarPatterns()
{
    collectNoteCells(cells);
    std::size_t longest = 0;
    for (const tDrumNoteCells& c : cells)
        longest = std::max(longest, c.masks.size());
    position.assign(longest, -1);
    // The bar-by-bar measures compare every two bars. A drum part of more
    // than kMaxTable different bars is no groove any more, and comparing all
    // of them costs time quadratic in the song: only the bars up to the
    // first one of a pattern beyond that count are measured. Every real song
    // stays far below it.
    std::map<RhythmScoreMatrix::Pattern, bool> seen;
    bool measured = true;
    for (std::size_t b = 0; b < longest; ++b) {
        RhythmScoreMatrix::Pattern key;
        for (std::size_t k = 0; k < cells.size(); ++k)
            if (const uint32_t mask = cells[k].maskAt(b); mask != 0)
                key.emplace_back(static_cast<uint32_t>(k), mask);
        if (key.empty())
            continue;
        // Recorded even after measuring has stopped, so that addDrumlessStretches does not take an
        // unmeasured drum bar for one without drums.
        allActive.push_back(static_cast<int32_t>(b));
        if (!measured)
            continue;
        if (seen.size() >= RhythmScoreMatrix::kMaxTable && seen.find(key) == seen.end()) {
            measured = false;
            continue;
        }
        seen.emplace(std::move(key), true);
        // The index A is about to give this bar: active bars 0, 1 and 3 leave A as 0, 1, 3 and
        // position as 0, 1, -1, 2.
        position[b] = static_cast<int32_t>(A.size());
        A.push_back(static_cast<int32_t>(b));
    }
    position.resize(A.empty() ? 0 : static_cast<std::size_t>(A.back()) + 1);
}

void analyzeRhythmAlliance3::buildMatrix(RhythmScoreMatrix& m, bool (*use)(uint8_t), std::size_t onlyCell) const
{
    std::vector<RhythmScoreMatrix::Pattern> bars(A.size());
    // A bar without the chosen cell keeps an empty pattern, so position i of the matrix still
    // stands for A[i].
    for (std::size_t i = 0; i < A.size(); ++i) {
        const auto b = static_cast<std::size_t>(A[i]);
        for (std::size_t k = 0; k < cells.size(); ++k) {
            if (onlyCell < cells.size() && k != onlyCell)
                continue;
            if (!use(cells[k].note))
                continue;
            const uint32_t mask = cells[k].maskAt(b);
            if (mask != 0)
                bars[i].emplace_back(static_cast<uint32_t>(k), mask);
        }
    }
    m.build(bars);
}

// Repeats the fill search once per accent note, with a matrix and density scores from that note
// alone. The marks stay local; a bar goes into R once for each note cell that stands out in it.
void analyzeRhythmAlliance3::findNoteFills()
{
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (!isAccentNote(cells[k].note))
            continue;
        RhythmScoreMatrix s;
        buildMatrix(s, &anyNote, k);
        std::vector<double> counts, z;
        counts.reserve(A.size());
        for (int32_t b : A)
            counts.push_back(static_cast<double>(smfInfo->countTrkNoteCellsInBar(cells[k].trk, cells[k].note, b)));
        tStdDevStats stats;
        standardDeviation().calc(counts, z, stats);
        std::vector<uint8_t> marks;
        markIsolatedFills(s, z, marks);
        for (std::size_t b = 0; b < marks.size(); ++b)
            if (marks[b] == kFill)
                R.push_back(static_cast<int32_t>(b));
    }
}

// A bar is a candidate when it is far from more than three quarters of all measured bars and its
// density score is above 55. With 20 bars, 16 far ones give 0.8 and pass, while 15 give exactly
// 0.75 and fail.
void analyzeRhythmAlliance3::markIsolatedFills(const RhythmScoreMatrix& s, const Scores& z,
                                               std::vector<uint8_t>& marks) const
{
    const std::size_t n = A.size();
    // Far cells per distinct pattern: the same for every bar of the pattern.
    const std::size_t u = s.distinct();
    std::vector<std::size_t> far(u, 0);
    for (uint32_t p = 0; p < u; ++p)
        for (uint32_t q = 0; q < u; ++q)
            if (s.byId(p, q) > 55.0)
                far[p] += s.count(q);
    std::vector<int32_t> candidates;
    for (std::size_t i = 0; i < n; ++i) {
        const double zi = i < z.size() ? z[i] : 50.0;
        const double share = static_cast<double>(far[s.id(i)]) / static_cast<double>(n);
        if (share > 0.75 && zi > 55.0)
            candidates.push_back(A[i]);
    }
    // Only a candidate without a candidate in the bar before or after it.
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        // Candidates ascend as A does, so looking at the list neighbours is enough: of 7, 8 and 12
        // only 12 is marked.
        const bool before = k > 0 && candidates[k - 1] + 1 == candidates[k];
        const bool after = k + 1 < candidates.size() && candidates[k + 1] == candidates[k] + 1;
        if (before || after)
            continue;
        const auto b = static_cast<std::size_t>(candidates[k]);
        if (marks.size() <= b)
            marks.resize(b + 1, 0);
        marks[b] = kFill;
    }
}

int32_t analyzeRhythmAlliance3::idx(int32_t bar) const
{
    if (bar < 0 || static_cast<std::size_t>(bar) >= position.size())
        return -1;
    return position[static_cast<std::size_t>(bar)];
}

uint8_t analyzeRhythmAlliance3::mark(int32_t bar) const
{
    if (bar < 0 || static_cast<std::size_t>(bar) >= M->size())
        return 0;
    return (*M)[static_cast<std::size_t>(bar)];
}

void analyzeRhythmAlliance3::setMark(int32_t bar)
{
    // Bars come from the song's own bar range; a negative one is no bar.
    if (bar < 0)
        return;
    const auto b = static_cast<std::size_t>(bar);
    if (M->size() <= b)
        M->resize(b + 1, 0);
    (*M)[b] = kFill;
}

int32_t analyzeRhythmAlliance3::halfStepsOf(int32_t bar, int32_t divisor) const
{
    const auto& lines = smfInfo->BarLine;
    uint32_t len = 960; // bar 0 has no bar before it
    if (bar > 0) {
        const auto b = static_cast<std::size_t>(bar);
        if (b >= lines.size())
            return 0;
        len = lines[b] - lines[b - 1];
    }
    if (stepTicks <= 0)
        return 0;
    // Rounds up, so a part step at the end counts: 1000 ticks at 120 per step make 9 steps, which
    // divisor 2 turns into 4.
    const auto steps = static_cast<int32_t>((len + static_cast<uint32_t>(stepTicks) - 1) / static_cast<uint32_t>(stepTicks));
    return steps / divisor;
}

void analyzeRhythmAlliance3::sortRuns(std::vector<tRhythmRun>& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const tRhythmRun& a, const tRhythmRun& b) { return a.start < b.start; });
}

} // namespace tess
