// Per-bar channel-suite labelling: stretches of bars that share a suite label
// (or repeat a pattern of labels) become main candidates, single bars beside
// them fill candidates, and every rhythm fill bar a fill-bar candidate.
#include "engine/OrvathConfig.h"
#include "engine/analysis/estimateSectionCandidate.h"
#include "model/CSecCandiListAccessor.h"
#include "model/CSmfUtilAnalysis.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace tess {

namespace {

// Turns per-bar labels into section candidates in numbered steps, most of which scan for start
// bars and try one phrase rule at each. A Labeller first works out which bars are silent and which
// rhythm run holds each bar; scan then offers the start bars to a rule, which may append a
// candidate and says where to resume. The steps share one growing list and stamp their number on
// what they append, so order matters: a phrase rule skips a range already listed as kind 9, and
// the first step to find it keeps it.
enum class Start : uint8_t { Dbc, Irr, Plain, Any };

// The bars' labels, flags and runs as the rules read them.
class Labeller {
public:
    Labeller(const estimateSectionCandidate& est_, const std::vector<uint32_t>& barLines_,
             const std::vector<tBarChSuite>& suites_, const std::vector<uint8_t>& fillMarks_, const CBarFlags& flags_,
             const std::vector<tChSuite>& order_, const std::vector<tRhythmRun>& runs_, std::vector<tSecCandi>& list_,
             int32_t mainLen_)
        : est(est_), barLines(barLines_), suites(suites_), fillMarks(fillMarks_), flags(flags_), runs(runs_), list(list_),
          n(static_cast<int32_t>(suites.size())), nb(static_cast<int32_t>(barLines.size())), M(mainLen_)
    {
        std::unordered_map<int32_t, bool> silentById;
        for (const tChSuite& s : order_)
            silentById.try_emplace(s.id, s.chMask == 0);
        silent.resize(static_cast<std::size_t>(n));
        runOf.assign(static_cast<std::size_t>(n), -1);
        for (int32_t b = 0; b < n; ++b) {
            const auto it = silentById.find(suites[static_cast<std::size_t>(b)].label);
            silent[static_cast<std::size_t>(b)] = it != silentById.end() && it->second;
        }
        // Run ends are inclusive and are clipped to the bars that exist. Where runs overlap, the
        // run listed first keeps the bar; a bar in no run stays at -1, which startOk rejects.
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const int32_t from = std::max(runs[r].start, 0);
            const int32_t to = std::min(runs[r].end, n - 1);
            for (int32_t b = from; b <= to; ++b)
                if (runOf[static_cast<std::size_t>(b)] < 0)
                    runOf[static_cast<std::size_t>(b)] = static_cast<int32_t>(r);
        }
    }

    // Number of the step being run. append stores it as the candidate's rule, and searchSection
    // later prefers lower rules.
    int32_t step = 0;

    int32_t L(int32_t b) const { return b >= 0 && b < n ? suites[static_cast<std::size_t>(b)].label : 0; }
    int32_t S(int32_t b) const
    {
        if (b < 0 || b >= n)
            return 0;
        const tBarChSuite& s = suites[static_cast<std::size_t>(b)];
        return s.superLabel != 0 ? s.superLabel : s.label;
    }
    int32_t E(int32_t b, bool super) const { return super ? S(b) : L(b); }
    bool isSilent(int32_t b) const { return b >= 0 && b < n && silent[static_cast<std::size_t>(b)]; }
    bool fill(int32_t b) const
    {
        return b >= 0 && static_cast<std::size_t>(b) < fillMarks.size() && fillMarks[static_cast<std::size_t>(b)] == 4;
    }
    int32_t run(int32_t b) const { return b >= 0 && b < n ? runOf[static_cast<std::size_t>(b)] : -1; }
    bool inRun(int32_t b, int32_t r) const
    {
        return r >= 0 && runs[static_cast<std::size_t>(r)].start <= b && b <= runs[static_cast<std::size_t>(r)].end;
    }
    // In a series of adjacent isDbc bars only the last one qualifies: with bars 4 and 5 flagged,
    // the start is 5.
    bool dbcStart(int32_t b) const { return flags.isDbc(b) && !flags.isDbc(b + 1); }
    bool irrStart(int32_t b) const { return b >= 2 && flags.isIrrMeter(b - 1); }
    uint32_t line(int32_t b) const { return barLines[static_cast<std::size_t>(b)]; }

    bool exists(int32_t b1, int32_t b2, uint8_t kind) const
    {
        if (b1 < 0 || b2 >= nb)
            return false;
        return CSecCandiListAccessor(&list).hasRangeOfKind(line(b1), line(b2), kind);
    }
    // Covers b1 up to but not including b2, so b2 needs a bar line of its own: a phrase reaching
    // the last bar is refused unless barLines has a line after it.
    bool append(int32_t b1, int32_t b2, uint8_t kind)
    {
        if (b1 < 0 || b2 >= nb || b1 > b2)
            return false;
        list.push_back({line(b1), line(b2), std::string(), kind, step});
        return true;
    }
    // Only the same range with the same kind counts as a duplicate. A range outside the bar lines
    // gives false as well.
    bool add(int32_t b1, int32_t b2, uint8_t kind) { return !exists(b1, b2, kind) && append(b1, b2, kind); }

    int32_t neighbour(int32_t s, int32_t e) { return est.addFillNeighbour(step, s, e, list); }

    // The common start test; `limit` is n - 1 or n.
    bool startOk(int32_t j, Start mode, bool super) const
    {
        if (flags.isCount(j) || isSilent(j) || run(j) < 0)
            return false;
        switch (mode) {
        case Start::Dbc: return dbcStart(j);
        case Start::Irr: return irrStart(j);
        case Start::Plain: return !fill(j) && (j == 0 || E(j - 1, super) != E(j, super));
        case Start::Any: return true;
        }
        return false;
    }

    // Scans the start bars; `rule` returns the bar to resume at, or -1 for j + 1.
    template <class Rule>
    void scan(Start mode, bool super, bool toLast, Rule rule)
    {
        const int32_t limit = toLast ? n : n - 1;
        int32_t j = 0;
        while (j < limit) {
            if (!startOk(j, mode, super)) {
                ++j;
                continue;
            }
            const int32_t next = rule(j);
            // Guarantees progress: -1, or a bar not beyond j, moves on by one bar, so the loop
            // ends whatever a rule answers.
            j = next > j ? next : j + 1;
        }
    }

    // Resume bar after an added phrase: its end, or one later when the fill
    // after it was taken.
    static int32_t resume(int32_t end, int32_t result) { return result == 2 ? end + 1 : end; }

    // Counts the bars from j that share its label within one run and adds them only when there are
    // exactly M. With M 4 and labels 5 5 5 5 7, k stops at 4 and bars 0 to 3 are added; a fifth
    // equal bar leaves the stretch to longer. With cancelOnFill, a fill inside the stretch drops
    // it.
    int32_t agree(int32_t j, bool super, bool cancelOnFill)
    {
        const int32_t v = E(j, super), r = run(j);
        int32_t k = j + 1;
        for (; k < n && E(k, super) == v && inRun(k, r); ++k)
            if (cancelOnFill && fill(k))
                return -1;
        if (k < nb && k - j == M && add(j, k, 9))
            return resume(k, neighbour(j, k));
        return -1;
    }

    // Accepts shorter phrases: exactly 2 bars for M 4 and 3 bars for M 9; any other M disables the
    // rule. A fill ends the stretch here instead of cancelling it.
    int32_t agreeHalf(int32_t j, bool super)
    {
        const int32_t H = M == 4 ? 2 : M == 9 ? 3 : 0;
        if (H == 0)
            return -1;
        const int32_t v = E(j, super), r = run(j);
        int32_t l = j + 1;
        while (l < n && E(l, super) == v && inRun(l, r) && !fill(l))
            ++l;
        if (l < nb && l - j == H && add(j, l, 9))
            return resume(l, neighbour(j, l));
        return -1;
    }

    // Needs more than M equal bars. Only the first M become the candidate, yet the fill search and
    // the resume bar use the full stretch: with M 4 and six equal bars from 0, bars 0 to 3 are
    // added, bar 6 is tested as the following fill, and scanning resumes at 6, or at 7 if that
    // fill was taken.
    int32_t longer(int32_t j, bool super)
    {
        const int32_t v = E(j, super), r = run(j);
        int32_t k = j + 1;
        while (k < n && E(k, super) == v && inRun(k, r) && !fill(k))
            ++k;
        if (j + M < nb && k - j > M && add(j, j + M, 9))
            return resume(k, neighbour(j, k));
        return -1;
    }

    // The label to match comes from the bar after p, so p may carry a different one and still
    // opens the phrase. A further isDbc bar ends the stretch. With M 4, p 3 and only bars 4 to 6
    // alike, k reaches 7 and bars 3 to 6 are added.
    int32_t preDbcLonger(int32_t p, bool super)
    {
        const int32_t v = E(p + 1, super), r = run(p);
        int32_t k = p + 2;
        while (k < n && E(k, super) == v && inRun(k, r) && !fill(k) && !flags.isDbc(k))
            ++k;
        if (p + M < nb && k - p >= M && add(p, p + M, 9))
            return resume(k, neighbour(p, k));
        return -1;
    }

    // Finds a repeating pattern of M labels. The first M bars fill the pattern, the next M must
    // repeat it except in their last bar, and from the third round on a mismatch just ends the
    // stretch. With M 4, labels 1 2 1 3 1 2 1 4 pass and the first four bars are added. A fill or
    // the run's end may cut the second round short without failing the rule.
    int32_t loopSeq(int32_t s, bool super, bool dbc)
    {
        std::vector<int32_t> pattern(static_cast<std::size_t>(M), 0);
        const int32_t r = run(s);
        bool reached = false;
        int32_t x = s;
        for (int32_t t = 0; x < n && inRun(x, r); ++x, ++t) {
            if (fill(x) && !(dbc && x == s))
                break;
            const int32_t c = E(x, super);
            const auto at = static_cast<std::size_t>(t % M);
            if (t < M) {
                pattern[at] = c;
            } else if (t < 2 * M) {
                if (t == M) {
                    // One label repeated M times is left to the rules for equal bars. The test
                    // waits for the first bar of the second round, which is also what reached
                    // records.
                    if (std::all_of(pattern.begin(), pattern.end(), [&](int32_t p) { return p == pattern[0]; }))
                        return -1;
                    reached = true;
                }
                if (t % M != M - 1 && c != pattern[at])
                    return -1;
            } else if (c != pattern[at]) {
                break;
            }
        }
        if (reached && s + M < nb && add(s, s + M, 9))
            return resume(x, neighbour(s, x));
        return -1;
    }

    // Looks for later copies of the M bars at s, which need not follow directly, and adds the
    // original along with them. Slots left unfilled by a fill or the run's end stay 0 and match
    // only bars whose label reads as 0.
    int32_t farLoopSeq(int32_t s, bool super, bool dbc)
    {
        std::vector<int32_t> P(static_cast<std::size_t>(M), 0);
        const int32_t r = run(s);
        int32_t x = s;
        for (; x < n && inRun(x, r) && x < s + M; ++x) {
            if (fill(x) && !(dbc && x == s))
                break;
            P[static_cast<std::size_t>(x - s)] = E(x, super);
        }
        std::vector<int32_t> matches;
        for (int32_t y = x; y < n; ++y) {
            if (dbc ? !flags.isDbc(y) : !irrStart(y))
                continue;
            bool match = true;
            for (int32_t t = 0; t < M && y + t < n && match; ++t)
                match = E(y + t, super) == P[static_cast<std::size_t>(t)] && !(dbc && t > 0 && flags.isDbc(y + t));
            if (!match)
                continue;
            if (matches.empty())
                matches.push_back(s);
            matches.push_back(y);
        }
        if (matches.empty())
            return -1;
        for (int32_t y : matches)
            if (y + M < nb && add(y, y + M, 9))
                neighbour(y, n);
        return s + M + 1;
    }

    // Handles stretches longer than M that fills interrupt; the label of a fill that closes a
    // segment is not compared. Only the first segment of at least two bars with a fill behind it
    // is used, cut to M bars. With M 4, equal bars 0 to 2, a fill at 3 and equal bars 4 and 5, e
    // is 6 and bars 0 to 2 are added.
    int32_t exFill(int32_t j, bool super)
    {
        const int32_t v = E(j, super), r = run(j);
        std::vector<std::pair<int32_t, int32_t>> segments;
        bool open = true;
        int32_t segStart = j;
        int32_t x = j + 1;
        for (; x < n && inRun(x, r); ++x) {
            if (fill(x) && open) {
                if (x - segStart >= 2)
                    segments.emplace_back(segStart, x);
                open = false;
                continue;
            }
            if (!open) {
                open = true;
                segStart = x;
            }
            if (E(x, super) != v)
                break;
        }
        const int32_t e = x;
        if (e - j <= M)
            return -1;
        if (open && fill(e) && e - segStart >= 2)
            segments.emplace_back(segStart, e);
        if (segments.empty())
            return -1;
        const auto [a, b] = segments.front();
        if (b + 1 >= nb)
            return -1;
        const int32_t b2 = b - a > M ? a + M : b;
        if (!add(a, b2, 9))
            return -1;
        return resume(e, neighbour(a, b2));
    }

    // Takes the head of each run up to its first count or fill bar, whatever the labels. d is one
    // less than the number of usable bars, so a head of 4 needs 5 of them. A run from 0 to 7 with
    // a fill at 4 has z 3 and d 3, so bars 0 and 1 are added. Duplicates are not tested for.
    void runHeads()
    {
        for (const tRhythmRun& rr : runs) {
            const int32_t a = rr.start;
            int32_t z = rr.end;
            for (int32_t x = a; x <= rr.end; ++x)
                if (flags.isCount(x) || fill(x)) {
                    z = x - 1;
                    break;
                }
            const int32_t d = z - a;
            const int32_t size = d >= 4 ? 4 : d >= 2 ? 2 : d == 1 ? 1 : 0;
            if (size > 0)
                append(a, a + size, 9);
        }
    }

    // Steps 34 and 35: a one-bar island of another super label beside a pair.
    void islands(bool before)
    {
        const auto Ex = [&](int32_t b) { return b >= 0 && b < n ? S(b) : -1; };
        for (int32_t i = 1; i < n; ++i) {
            if (flags.isCount(i - 1) || flags.isCount(i) || isSilent(i - 1) || isSilent(i) || fill(i - 1) || fill(i))
                continue;
            if (i + 1 >= n || i + 1 >= nb)
                continue;
            const int32_t a = Ex(i - 2), b = Ex(i - 1), c = Ex(i), d = Ex(i + 1);
            // With super labels 1 2 3 3, i on the first 3 makes that bar the main candidate and
            // the lone 2 before it the fill. The other direction turns 1 1 2 3 into the second 1
            // plus the lone 2 after it.
            if (before) {
                if (b != a && c != b && c == d && !exists(i - 1, i, 9) && !exists(i, i + 1, 10)) {
                    append(i, i + 1, 9);
                    append(i - 1, i, 10);
                }
            } else if (i >= 2 && a == b && c != b && d != c && !exists(i, i + 1, 9) && !exists(i - 1, i, 10)) {
                append(i - 1, i, 9);
                append(i, i + 1, 10);
            }
        }
    }

    void fillBars()
    {
        for (std::size_t x = 0; x < fillMarks.size(); ++x)
            if (fillMarks[x] == 4 && static_cast<int32_t>(x) + 1 < nb)
                append(static_cast<int32_t>(x), static_cast<int32_t>(x) + 1, 8);
    }

    void runStep(int32_t s)
    {
        step = s;
        const bool super = s % 2 == 0; // odd steps compare labels, even ones super labels
        switch (s) {
        case 1: case 2: scan(Start::Dbc, super, false, [&](int32_t j) { return agree(j, super, true); }); break;
        case 3: case 4: scan(Start::Dbc, super, false, [&](int32_t j) { return longer(j, super); }); break;
        case 5: case 6: scan(Start::Dbc, super, false, [&](int32_t j) { return loopSeq(j, super, true); }); break;
        case 7: case 8: scan(Start::Dbc, super, false, [&](int32_t j) { return farLoopSeq(j, super, true); }); break;
        case 9: runHeads(); break;
        // For steps 10 to 33 the parity is reversed: even steps compare labels, odd ones super
        // labels. These cases therefore work out their own flag and do not use super.
        case 10: case 11: {
            const bool sup = s == 11;
            scan(Start::Dbc, sup, false, [&](int32_t j) { return preDbcLonger(j, sup); });
            break;
        }
        case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19: {
            const bool sup = s % 2 == 1;
            if (s <= 13)
                scan(Start::Irr, sup, false, [&](int32_t j) { return agree(j, sup, true); });
            else if (s <= 15)
                scan(Start::Irr, sup, false, [&](int32_t j) { return longer(j, sup); });
            else if (s <= 17)
                scan(Start::Irr, sup, false, [&](int32_t j) { return loopSeq(j, sup, false); });
            else
                scan(Start::Irr, sup, false, [&](int32_t j) { return farLoopSeq(j, sup, false); });
            break;
        }
        // 20 and 21 refuse phrases with a fill inside, 22 and 23 then accept them, so
        // uninterrupted phrases get the lower rule.
        case 20: case 21: scan(Start::Plain, s == 21, false, [&](int32_t j) { return agree(j, s == 21, true); }); break;
        case 22: case 23: scan(Start::Plain, s == 23, false, [&](int32_t j) { return agree(j, s == 23, false); }); break;
        case 24: case 25: scan(Start::Plain, s == 25, false, [&](int32_t j) { return longer(j, s == 25); }); break;
        case 26: case 27: scan(Start::Any, s == 27, false, [&](int32_t j) { return loopSeq(j, s == 27, false); }); break;
        case 28: case 29: scan(Start::Plain, s == 29, true, [&](int32_t j) { return agreeHalf(j, s == 29); }); break;
        case 32: case 33: scan(Start::Plain, s == 33, true, [&](int32_t j) { return exFill(j, s == 33); }); break;
        case 34: islands(true); break;
        case 35: islands(false); break;
        case 36: fillBars(); break;
        default: break; // 0, 30, 31, 37..45 have no rule
        }
    }

private:
    const estimateSectionCandidate& est;
    const std::vector<uint32_t>& barLines;
    const std::vector<tBarChSuite>& suites;
    const std::vector<uint8_t>& fillMarks;
    const CBarFlags& flags;
    const std::vector<tRhythmRun>& runs;
    std::vector<tSecCandi>& list;
    // n counts labelled bars, nb counts bar lines; both are initialised from the references above
    // and must stay declared after them. M is a divisor in loopSeq, and mainLength keeps it at 1
    // or more.
    const int32_t n, nb, M;
    std::vector<uint8_t> silent;
    std::vector<int32_t> runOf;
};

} // namespace

int32_t estimateSectionCandidate::mainLength() const
{
    const int32_t m = config ? config->maxLenMain : 4;
    return std::max(m, 1);
}

// Adds at most one kind 10 candidate: the fill bar just before s or the one starting at e, each
// only if not listed yet. When both are possible compareTrkInfoStats decides, true choosing the
// one before. The result tells resume whether the bar at e has been used up.
int32_t estimateSectionCandidate::addFillNeighbour(int32_t step, int32_t s, int32_t e,
                                                   std::vector<tSecCandi>& secCandidates) const
{
    const auto nb = static_cast<int32_t>(barLines.size());
    const auto fill = [&](int32_t b) {
        return b >= 0 && static_cast<std::size_t>(b) < rhythmFillMarks.size() &&
               rhythmFillMarks[static_cast<std::size_t>(b)] == 4;
    };
    const auto line = [&](int32_t b) { return barLines[static_cast<std::size_t>(b)]; };
    const CSecCandiListAccessor acc(&secCandidates);
    const bool before = s >= 1 && s < nb && fill(s - 1) && !acc.hasRangeOfKind(line(s - 1), line(s), 10);
    const bool after = e >= 0 && fill(e) && e + 1 < nb && !acc.hasRangeOfKind(line(e), line(e + 1), 10);
    if (before && (!after || CSmfUtilAnalysis::compareTrkInfoStats(s, e, info.trkInfo))) {
        secCandidates.push_back({line(s - 1), line(s), std::string(), 10, step});
        return 1;
    }
    if (after) {
        secCandidates.push_back({line(e), line(e + 1), std::string(), 10, step});
        return 2;
    }
    return 0;
}

// Rules look at what the list already holds, so steps called one by one match labelBySuites only
// in ascending order and on the same list.
void estimateSectionCandidate::labelStep(int32_t step, const std::vector<tChSuite>& chSuiteOrder,
                                         const std::vector<tRhythmRun>& rhythmRuns,
                                         std::vector<tSecCandi>& secCandidates) const
{
    Labeller l(*this, barLines, chSuiteList, rhythmFillMarks, barFlags, chSuiteOrder, rhythmRuns, secCandidates,
               mainLength());
    l.runStep(step);
}

// One Labeller serves the whole loop, since its tables depend on the inputs and not on the growing
// list. Trace lines number the bars from 1, while the code counts from 0.
int32_t estimateSectionCandidate::labelBySuites(const std::vector<tChSuite>& chSuiteOrder,
                                                const std::vector<tRhythmRun>& rhythmRuns,
                                                std::vector<tSecCandi>& secCandidates,
                                                std::vector<std::string>* trace) const
{
    if (trace) {
        for (std::size_t b = 0; b < chSuiteList.size(); ++b) {
            const auto i = static_cast<int32_t>(b);
            char line[160];
            std::snprintf(line, sizeof line, "bar[%d] = label=%d superLabel=%d %s %s %s %s %s %s", i + 1,
                          chSuiteList[b].label, chSuiteList[b].superLabel, barFlags.isDbc(i) ? "DBC" : "",
                          barFlags.isCount(i) ? "Count" : "", barFlags.isIrrMeter(i) ? "IrrMeter" : "",
                          barFlags.isInst(i) ? "inst" : "", barFlags.isIntro(i) ? "intro" : "",
                          barFlags.isEnding(i) ? "ending" : "");
            trace->emplace_back(line);
        }
    }
    Labeller l(*this, barLines, chSuiteList, rhythmFillMarks, barFlags, chSuiteOrder, rhythmRuns, secCandidates,
               mainLength());
    for (int32_t step = 0; step <= 45; ++step)
        l.runStep(step);
    return 0;
}

} // namespace tess
