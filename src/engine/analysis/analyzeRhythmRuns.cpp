// Runs, stretches and groups of the rhythm analysis.
#include "engine/analysis/analyzeRhythmAlliance3.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

namespace tess {

namespace {

// Scores below kClose count as the same groove and those above kFar as a different one; what lies
// between is neither. kNear is a looser bound that only extendRuns uses.
constexpr double kClose = 45.0;
constexpr double kFar = 55.0;
constexpr double kNear = 49.0;

double share(std::size_t count, std::size_t of)
{
    return of == 0 ? 0.0 : static_cast<double>(count) / static_cast<double>(of);
}

} // namespace

// The row of b and the column of j over positions b..j. `hist` counts the
// positions b..j-1 per distinct pattern and `present` lists those patterns;
// position j is added here.
bool analyzeRhythmAlliance3::checkRunBar(std::size_t b, std::size_t j, std::vector<std::size_t>& hist,
                                         std::vector<uint32_t>& present) const
{
    const uint32_t pj = scores.id(j);
    // A pattern enters present once, when its count leaves zero, so the loop below runs over
    // distinct patterns and weighs each by its bars.
    if (hist[pj]++ == 0)
        present.push_back(pj);
    const uint32_t pb = scores.id(b);
    std::size_t rowMiddle = 0, rowClose = 0, colMiddle = 0, colClose = 0;
    for (uint32_t p : present) {
        const std::size_t c = hist[p];
        const double row = scores.byId(pb, p), col = scores.byId(p, pj);
        if (row > kFar || col > kFar)
            return false;
        (row >= kClose ? rowMiddle : rowClose) += c;
        (col >= kClose ? colMiddle : colClose) += c;
    }
    // Close values must be at least half in both the row and the column, and more than half in one
    // of them. Over four positions, 2 of 4 and 3 of 4 pass; 2 of 4 twice fails.
    return rowMiddle <= rowClose && colMiddle <= colClose && (rowMiddle < rowClose || colMiddle < colClose);
}

// Grows a run from a start b over consecutive active bars until a hole, a fill bar or a bar that
// checkRunBar rejects. The per-note fills in R then decide whether the run is kept whole, cut
// short or dropped.
void analyzeRhythmAlliance3::findSimilarRuns()
{
    const std::size_t n = A.size();
    std::vector<std::size_t> hist(scores.distinct(), 0);
    std::vector<uint32_t> present;
    bool firstAttempt = true;
    std::size_t b = 0;
    while (b < n) {
        const int32_t s0 = A[b];
        if (mark(s0) == kFill || b + 1 == n) {
            ++b;
            continue;
        }
        if (firstAttempt) {
            // The song's first attempt stops at its first check.
            firstAttempt = false;
            ++b;
            continue;
        }
        for (uint32_t p : present)
            hist[p] = 0;
        present.clear();
        hist[scores.id(b)] = 1;
        present.push_back(scores.id(b));
        bool marked = false; // a fill bar among positions b..j
        std::size_t j = b + 1;
        int32_t e = 0;
        bool noRun = false;
        for (;; ++j) {
            if (A[j] != A[j - 1] + 1) {
                e = A[j - 1];
                break;
            }
            marked = marked || mark(A[j]) == kFill;
            if (marked || !checkRunBar(b, j, hist, present)) {
                e = A[j];
                break;
            }
            if (j + 1 >= n) {
                noRun = true;
                break;
            }
        }
        if (noRun) {
            ++b;
            continue;
        }
        // The very next bar already broke off, so nothing repeats here; that bar is tried as the
        // next start.
        if (j <= b + 1) {
            b = j;
            continue;
        }
        std::size_t count = 0;
        int32_t firstFill = -1;
        for (int32_t x : R) {
            if (x > e)
                break;
            if (x >= s0) {
                if (firstFill < 0)
                    firstFill = x;
                ++count;
            }
        }
        // Above 0.3 the span has too many per-note fills to be one groove, so just the part before
        // the first is used. For bars 8 to 17 with four fills, the first in bar 12, the share is
        // 0.4: bars 8 to 11 become a run and bar 12 a fill.
        if (share(count, static_cast<std::size_t>(e - s0 + 1)) > 0.3) {
            // Cutting here would leave fewer than three bars, so no run is made.
            if (firstFill <= s0 + 2) {
                b = j;
                continue;
            }
            runs->push_back({s0, firstFill - 1, 0, 0, {}});
            setMark(firstFill);
            std::size_t k = b + 1;
            while (k < n && A[k] <= firstFill)
                ++k;
            b = k < n ? k + 1 : b + 1;
            continue;
        }
        runs->push_back({s0, e - 1, 0, 0, {}});
        // With few fills the run stays whole and its per-note fills become real marks, which keep
        // extendRuns from taking those bars in.
        for (int32_t x : R)
            if (x >= s0 && x <= e)
                setMark(x);
        b = j;
    }
    // Extending comes first because it can make two runs touch, and only touching runs have a
    // boundary to adjust.
    extendRuns();
    adjustRunBoundaries();
}

void analyzeRhythmAlliance3::extendRuns()
{
    auto& list = *runs;
    for (std::size_t k = 0; k < list.size(); ++k) {
        tRhythmRun& r = list[k];
        // Both ends are copied, so a bar gained at the front is not compared with the bar tried at
        // the back.
        const int32_t s = r.start, e = r.end;
        const int32_t ie = idx(e);
        const int32_t p = s - 1;
        if (ie >= 0 && !(k > 0 && list[k - 1].end == p) && active(p) && mark(p) != kFill) {
            const int32_t ip = idx(p);
            bool far = false;
            std::size_t close = 0, near = 0;
            for (int32_t B = ip + 1; B <= ie; ++B) {
                const double v = S(ip, B);
                far = far || v > kFar;
                close += v < kClose;
                near += v < kNear;
            }
            // span also counts the new bar itself, which is never among the near ones. Four near
            // bars thus give 4/5, which is not above 0.8; a run needs at least five bars, 5/6, to
            // grow.
            const auto span = static_cast<std::size_t>(ie - ip + 1);
            if (!far && ip + 1 < ie && share(close, span) > 0.25 && share(near, span) > 0.8)
                r.start = p;
        }
        const int32_t q = e + 1;
        const int32_t is = idx(s);
        if (is >= 0 && !(k + 1 < list.size() && list[k + 1].start == q) && active(q) && mark(q) != kFill) {
            const int32_t iq = idx(q);
            bool far = false;
            std::size_t close = 0, near = 0;
            for (int32_t B = is; B <= iq - 1 && !far; ++B) {
                const double v = S(B, iq);
                far = v > kFar;
                close += v < kClose;
                near += v < kNear;
            }
            const auto span = static_cast<std::size_t>(iq - is + 1);
            if (!far && share(close, span) > 0.25 && share(near, span) > 0.8)
                r.end = q;
        }
    }
}

// Looks at the two bars beside the boundary of touching runs and compares how well each fits its
// own run and the other. At most one bar changes hands per pair, and both ends move together so
// the runs still touch.
void analyzeRhythmAlliance3::adjustRunBoundaries()
{
    auto& list = *runs;
    for (std::size_t k = 0; k + 1 < list.size(); ++k) {
        tRhythmRun& r1 = list[k];
        tRhythmRun& r2 = list[k + 1];
        if (r2.start != r1.end + 1)
            continue;
        const int32_t is1 = idx(r1.start), ie1 = idx(r1.end), is2 = idx(r2.start), ie2 = idx(r2.end);
        if (is1 < 0 || ie1 < 0 || is2 < 0 || ie2 < 0)
            continue;
        auto count = [&](int32_t row, int32_t from, int32_t to, bool& far) {
            std::size_t c = 0;
            for (int32_t B = from; B <= to; ++B) {
                const double v = S(row, B);
                c += v < kClose;
                far = far || v > kFar;
            }
            return c;
        };
        bool ignored = false, far2 = false, far3 = false;
        const auto span1 = static_cast<std::size_t>(std::max(ie1 - is1, 0));
        const auto span2 = static_cast<std::size_t>(std::max(ie2 - is2, 0));
        // c1 and c3 rate the last bar of r1 against its own run and r2; c4 and c2 rate the first
        // bar of r2 against its own run and r1.
        const double c1 = share(count(ie1, is1, ie1 - 1, ignored), span1);
        const double c2 = share(count(is2, is1, ie1, far2), span1 + 1);
        const double c3 = share(count(ie1, is2, ie2, far3), span2 + 1);
        const double c4 = share(count(is2, is2 + 1, ie2, ignored), span2);
        if (!far3 && c1 > c3 && c2 >= c4) {
            ++r1.end;
            ++r2.start;
        } else if (!far2 && c3 >= c1 && c4 > c2) {
            --r1.end;
            --r2.start;
        }
    }
}

// Judges each bar against its own run only, so a bar can be a fill there without standing out in
// the song. It must be far from at least half of the run and dense within it.
void analyzeRhythmAlliance3::findFillsInRuns()
{
    standardDeviation sd;
    for (tRhythmRun& r : *runs) {
        const int32_t is = idx(r.start), ie = idx(r.end);
        const int32_t L = r.end - r.start + 1;
        if (is < 0 || ie < 0 || L <= 2 || ie < is)
            continue;
        // The block's cells re-standardised among themselves, by pattern.
        std::map<uint32_t, std::size_t> hist;
        for (int32_t k = is; k <= ie; ++k)
            ++hist[scores.id(static_cast<std::size_t>(k))];
        // Every pair of bars is one cell, but cells of the same two patterns have the same value.
        // A run of seven bars X and one Y has 64 cells: 49 X-X, 14 mixed and 1 Y-Y.
        const double area = static_cast<double>(ie - is + 1) * static_cast<double>(ie - is + 1);
        tStdDevStats st;
        for (const auto& [p, cp] : hist)
            for (const auto& [q, cq] : hist)
                st.sum += static_cast<double>(cp * cq) * scores.byId(p, q);
        st.mean = st.sum / area;
        double squares = 0.0;
        for (const auto& [p, cp] : hist)
            for (const auto& [q, cq] : hist) {
                const double dev = st.mean - scores.byId(p, q);
                squares += static_cast<double>(cp * cq) * dev * dev;
            }
        st.sd = std::pow(squares / area, 0.5);
        std::map<uint32_t, std::size_t> farCount;
        for (const auto& [p, cp] : hist) {
            std::size_t c = 0;
            for (const auto& [q, cq] : hist)
                if (standardDeviation::score(scores.byId(p, q), st) > kFar)
                    c += cq;
            farCount[p] = c;
        }
        std::vector<double> zRun;
        tStdDevStats zs;
        sd.calcRange(Z, is, ie, zRun, zs);
        for (int32_t k = 0; k <= ie - is; ++k) {
            const std::size_t far = farCount[scores.id(static_cast<std::size_t>(is + k))];
            // Eight bars give 7 / 2 = 3, so at least four far bars are needed. Adding k to the
            // start names the right bar because a run has no holes.
            if (far > static_cast<std::size_t>((r.end - r.start) / 2) && zRun[static_cast<std::size_t>(k)] > kFar)
                r.fills.push_back(r.start + k);
        }
    }
}

// Takes back fills that lie so close together that they count as part of the groove. What decides
// is whether the even and the odd bars of the run are each regular among themselves.
void analyzeRhythmAlliance3::pruneBusyFills()
{
    for (tRhythmRun& r : *runs) {
        const int32_t s = r.start, e = r.end, L = e - s + 1;
        if (r.fills.empty())
            continue;
        // prev starts at the run's first bar, so a fill in bars s to s + 2 counts as busy. In
        // twelve bars from 0, fills in 2, 4, 6 and 8 give busy 4, which reaches 12 / 3; fills in 4
        // and 8 give 0 and are kept.
        int32_t busy = 0, prev = s;
        for (int32_t f : r.fills) {
            busy += f - prev < 3;
            prev = f;
        }
        const int32_t is = idx(s), ie = idx(e);
        if (busy < L / 3 || is < 0 || ie < 0)
            continue;
        const int32_t N = ie - is + 1;
        std::vector<int32_t> split;
        if (L >= 4) {
            // Far cells per pattern among the run's even and odd positions.
            std::map<uint32_t, std::size_t> hist[2];
            for (int32_t k = 0; k < N; ++k)
                ++hist[k % 2][scores.id(static_cast<std::size_t>(is + k))];
            for (int32_t k = 0; k < N; ++k) {
                const uint32_t pk = scores.id(static_cast<std::size_t>(is + k));
                std::size_t c = 0;
                for (const auto& [q, cq] : hist[k % 2])
                    if (scores.byId(pk, q) > kFar)
                        c += cq;
                // Such a bar breaks the alternation and splits the run. Twelve bars give 11 / 4 =
                // 2, so three far bars of the same parity are needed.
                if (c > static_cast<std::size_t>((e - s) / 4))
                    split.push_back(A[static_cast<std::size_t>(is + k)]);
            }
        }
        std::vector<std::pair<int32_t, int32_t>> subRuns;
        int32_t from = s;
        // Split bars belong to no piece, so their fills outlive the piecewise dropping below.
        for (int32_t p : split) {
            if (p - from > 1)
                subRuns.emplace_back(from, p - 1);
            from = p + 1;
        }
        if (e - from > 1)
            subRuns.emplace_back(from, e);
        auto drop = [&](int32_t a, int32_t b) {
            r.fills.erase(std::remove_if(r.fills.begin(), r.fills.end(), [&](int32_t f) { return f >= a && f <= b; }),
                          r.fills.end());
        };
        // Without two pieces to judge apart, the whole run loses its fills.
        if (subRuns.size() < 2) {
            drop(s, e);
            continue;
        }
        for (const auto& [a, b] : subRuns) {
            const int32_t ia = idx(a), ib = idx(b);
            if (ia < 0 || ib < 0)
                continue;
            bool regular = true;
            for (int parity = 0; parity < 2 && regular; ++parity) {
                std::vector<uint32_t> ids;
                for (int32_t k = ia + parity; k <= ib; k += 2)
                    ids.push_back(scores.id(static_cast<std::size_t>(k)));
                std::sort(ids.begin(), ids.end());
                ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
                for (uint32_t p : ids)
                    for (uint32_t q : ids)
                        regular = regular && scores.byId(p, q) <= kFar;
            }
            if (regular)
                drop(a, b);
        }
    }
}

// Walks the active bars (i) and the runs (k) side by side and collects the stretches that no run
// covers, broken at holes and fill bars. With active bars 0 to 20, no fills and one run 8 to 15,
// the result is 0 to 7 and 16 to 20.
void analyzeRhythmAlliance3::findGaps(std::vector<tRhythmStretch>& gaps) const
{
    const auto& list = *runs;
    const std::size_t n = A.size();
    const int32_t lastActive = A.back();
    int32_t cur = A[0];
    while (cur < lastActive && mark(cur) == kFill)
        ++cur;
    auto record = [&](std::size_t k, int32_t end) {
        // Fewer than three bars make no gap; this also turns away calls where cur already lies
        // past end.
        if (cur + 1 >= end)
            return;
        // nextRun is the run that comes next even if the gap ends before it; prevRun is set only
        // when they touch.
        tRhythmStretch g{cur, end, -1, k < list.size() ? static_cast<int32_t>(k) : -1};
        if (k >= 1 && k - 1 < list.size() && list[k - 1].end + 1 == cur)
            g.prevRun = static_cast<int32_t>(k - 1);
        gaps.push_back(g);
    };
    std::size_t i = 1;
    for (std::size_t k = 0; k <= list.size(); ++k) {
        const bool last = k == list.size();
        const int32_t limit = last ? lastActive : list[k].start - 1;
        for (;;) {
            if (i >= n) {
                // Past the last active bar: the last gap ends there.
                if (last)
                    record(k, lastActive);
                break;
            }
            const int32_t b = A[i], pb = A[i - 1];
            if (b > limit) {
                // If the bars reach the run unbroken, the gap ends right before it; after a hole
                // or at a fill it ends with the last bar seen. i stays, as b must still be held
                // against the next limit.
                record(k, (b == pb + 1 && mark(b) != kFill) ? limit : pb);
                cur = last ? lastActive : list[k].end + 1;
                break;
            }
            if (b > pb + 1 || mark(b) == kFill) {
                record(k, pb);
                // While i passes through a run, cur already lies behind it; max keeps a hole or a
                // mark there from pulling cur back.
                cur = std::max(cur, b);
            }
            ++i;
        }
    }
}

void analyzeRhythmAlliance3::findAlternatingStretches(const std::vector<tRhythmStretch>& gaps,
                                                      std::vector<tRhythmStretch>& out) const
{
    const auto& list = *runs;
    const auto n = static_cast<int32_t>(A.size());
    for (const tRhythmStretch& gap : gaps) {
        if (gap.end <= gap.start + 2)
            continue;
        if (!active(gap.start) || !active(gap.end))
            return;
        const int32_t i0 = idx(gap.start);
        const int32_t g = std::min(gap.end - gap.start + 1, n - i0);
        int32_t u = 0;
        while (u < g) {
            int32_t v = g;
            // v shrinks to the first offset that does not match one of equal parity. For X Y X Y X
            // Z, with Z unlike Y, the pair 1 and 5 sets v to 5; offsets 0 to 4 become a stretch
            // and the search goes on at 6.
            for (int32_t a = u; a < v; ++a)
                for (int32_t c = u; c < v; ++c)
                    if ((a - c) % 2 == 0 && S(i0 + a, i0 + c) > kClose) {
                        v = c;
                        break;
                    }
            if (u + 2 < v - 1) {
                tRhythmStretch st{A[static_cast<std::size_t>(i0 + u)], A[static_cast<std::size_t>(i0 + v - 1)], -1, -1};
                // The links survive only where the stretch really touches the run, because
                // moveStretchBoundaries shifts a common boundary.
                if (gap.prevRun >= 0 && list[static_cast<std::size_t>(gap.prevRun)].end + 1 == st.start)
                    st.prevRun = gap.prevRun;
                if (gap.nextRun >= 0 && list[static_cast<std::size_t>(gap.nextRun)].start == st.end + 1)
                    st.nextRun = gap.nextRun;
                out.push_back(st);
            }
            u = v + 1;
        }
    }
}

// Gives the run bar next to a stretch to the stretch when it is closer to the stretch's bars of
// the same parity than to the rest of its own run. Each side of a stretch can win at most one bar.
void analyzeRhythmAlliance3::moveStretchBoundaries(std::vector<tRhythmStretch>& stretches)
{
    auto& list = *runs;
    auto stretchAvg = [&](int32_t x, const tRhythmStretch& st, int32_t parity, bool& any) {
        double sum = 0.0;
        int32_t bars = 0;
        for (int32_t y = st.start; y <= st.end; ++y) {
            if (y % 2 != parity)
                continue;
            ++bars;
            if (active(y))
                sum += S(x, idx(y));
        }
        any = bars > 0;
        return any ? sum / bars : 0.0;
    };
    for (std::size_t k = 0; k < stretches.size(); ++k) {
        tRhythmStretch& st = stretches[k];
        if (st.prevRun >= 0 && static_cast<std::size_t>(st.prevRun) < list.size()) {
            const int32_t r = st.prevRun;
            const int32_t rs = list[static_cast<std::size_t>(r)].start, re = list[static_cast<std::size_t>(r)].end;
            if (re + 1 == st.start && active(re)) {
                const int32_t x = idx(re);
                double runSum = 0.0;
                for (int32_t y = rs; y <= re - 1; ++y)
                    if (active(y))
                        runSum += S(x, idx(y));
                const double runAvg = re > rs ? runSum / (re - rs) : 0.0;
                bool any = false;
                // For a run ending in bar 15 before a stretch 16 to 23, the stretch bars used are
                // 17, 19, 21 and 23.
                const double avg = stretchAvg(x, st, re % 2, any);
                if (any && avg != 0.0 && avg < runAvg) {
                    st.start = re;
                    // A run of two bars would be left with one, so it is removed. removeRun also
                    // renumbers st.nextRun, which is why the second half reads it afresh.
                    if (rs >= re - 1)
                        removeRun(list, stretches, r);
                    else
                        list[static_cast<std::size_t>(r)].end = re - 1;
                }
            }
        }
        if (st.nextRun >= 0 && static_cast<std::size_t>(st.nextRun) < list.size()) {
            const int32_t r = st.nextRun;
            const int32_t rs = list[static_cast<std::size_t>(r)].start, re = list[static_cast<std::size_t>(r)].end;
            if (rs == st.end + 1 && active(rs)) {
                const int32_t x = idx(rs);
                double runSum = 0.0;
                for (int32_t y = rs + 1; y <= re; ++y)
                    if (active(y))
                        runSum += S(x, idx(y));
                const double runAvg = re > rs ? runSum / (re - rs) : 0.0;
                bool any = false;
                const double avg = stretchAvg(x, st, rs % 2, any);
                if (any && avg != 0.0 && avg < runAvg) {
                    st.end = rs;
                    if (rs + 1 >= re)
                        removeRun(list, stretches, r);
                    else
                        list[static_cast<std::size_t>(r)].start = rs + 1;
                }
            }
        }
    }
}

void analyzeRhythmAlliance3::removeRun(std::vector<tRhythmRun>& list, std::vector<tRhythmStretch>& stretches,
                                       int32_t r)
{
    if (r < 0 || static_cast<std::size_t>(r) >= list.size())
        return;
    list.erase(list.begin() + r);
    for (tRhythmStretch& st : stretches)
        for (int32_t* ref : {&st.prevRun, &st.nextRun})
            *ref = *ref == r ? -1 : (*ref > r ? *ref - 1 : *ref);
}

void analyzeRhythmAlliance3::addAlternatingStretches()
{
    std::vector<tRhythmStretch> gaps, stretches;
    findGaps(gaps);
    findAlternatingStretches(gaps, stretches);
    // Must come before the runs are sorted, since the stretches hold indexes into the list as it
    // stands.
    moveStretchBoundaries(stretches);
    for (const tRhythmStretch& st : stretches)
        runs->push_back({st.start, st.end, 0, 2, {}});
    sortRuns(*runs);
}

// Groups runs of one kind greedily: the first ungrouped run opens a group and draws in every later
// ungrouped one that is close to it. Members are compared with the opener only, so resembling just
// another member is not enough to join.
void analyzeRhythmAlliance3::groupRuns(int32_t kind, int32_t& counter)
{
    auto& list = *runs;
    std::vector<std::size_t> of;
    for (std::size_t k = 0; k < list.size(); ++k)
        if (list[k].kind == kind)
            of.push_back(k);
    if (of.empty())
        return;

    // Runs with the same bar count and the same active bars (counted per
    // pattern) have the same row of values: the pooled scores are taken over
    // the distinct kinds of run, each weighted by how many runs it stands
    // for, so a song of thousands of short runs needs no runs x runs matrix.
    struct RunClass {
        bool empty;
        std::size_t bars;
        std::vector<std::pair<uint32_t, std::size_t>> hist;
        bool operator<(const RunClass& o) const
        {
            return std::tie(empty, bars, hist) < std::tie(o.empty, o.bars, o.hist);
        }
    };
    std::map<RunClass, uint32_t> known;
    // Pointers to the map's keys stay valid as it grows, since std::map never moves its nodes.
    std::vector<const RunClass*> classes;
    std::vector<std::size_t> weight;
    std::vector<uint32_t> classOf(of.size());
    for (std::size_t a = 0; a < of.size(); ++a) {
        const tRhythmRun& r = list[of[a]];
        std::map<uint32_t, std::size_t> hist;
        RunClass rc{r.end < r.start, 0, {}};
        for (int32_t x = r.start; x <= r.end; ++x) {
            ++rc.bars;
            if (active(x))
                ++hist[scores.id(static_cast<std::size_t>(idx(x)))];
        }
        rc.hist.assign(hist.begin(), hist.end());
        auto [it, fresh] = known.try_emplace(std::move(rc), static_cast<uint32_t>(classes.size()));
        if (fresh) {
            classes.push_back(&it->first);
            weight.push_back(0);
        }
        ++weight[it->second];
        classOf[a] = it->second;
    }
    // Share of bar pairs that are not close, so 0 means fully alike. Four bars X against three X
    // and one Y, with only X-X close, give 16 pairs, 12 of them close, and 0.25. If there is
    // nothing to compare, the result is a neutral 0.5.
    auto value = [&](uint32_t ca, uint32_t cc) {
        const RunClass& a = *classes[ca];
        const RunClass& c = *classes[cc];
        const std::size_t pairs = a.bars * c.bars;
        if (a.empty || pairs == 0)
            return 0.5;
        std::size_t close = 0;
        for (const auto& [p, cp] : a.hist)
            for (const auto& [q, cq] : c.hist)
                if (scores.byId(p, q) < kClose)
                    close += cp * cq;
        return static_cast<double>(pairs - close) / static_cast<double>(pairs);
    };
    const std::size_t u = classes.size();
    const bool small = u <= RhythmScoreMatrix::kMaxTable;
    std::vector<double> table;
    if (small) {
        table.resize(u * u);
        for (uint32_t p = 0; p < u; ++p)
            for (uint32_t q = 0; q < u; ++q)
                table[p * u + q] = value(p, q);
    }
    auto v = [&](uint32_t p, uint32_t q) { return small ? table[p * u + q] : value(p, q); };
    const double area = static_cast<double>(of.size()) * static_cast<double>(of.size());
    tStdDevStats st;
    for (uint32_t p = 0; p < u; ++p)
        for (uint32_t q = 0; q < u; ++q)
            st.sum += static_cast<double>(weight[p] * weight[q]) * v(p, q);
    st.mean = st.sum / area;
    double squares = 0.0;
    for (uint32_t p = 0; p < u; ++p)
        for (uint32_t q = 0; q < u; ++q) {
            const double dev = st.mean - v(p, q);
            squares += static_cast<double>(weight[p] * weight[q]) * dev * dev;
        }
    st.sd = std::pow(squares / area, 0.5);

    for (std::size_t a = 0; a < of.size(); ++a) {
        if (list[of[a]].group != 0)
            continue;
        list[of[a]].group = counter++;
        for (std::size_t c = a + 1; c < of.size(); ++c)
            if (list[of[c]].group == 0 && standardDeviation::score(v(classOf[a], classOf[c]), st) < kClose)
                list[of[c]].group = list[of[a]].group;
    }
}

// Adds stretches of at least two bars in which something plays but no drum does, with group 1 and
// kind 1. With drum bars 0 and 6 and no notes at all in bar 3, these are bars 1 to 2 and 4 to 5,
// as long as backOne moves nothing.
void analyzeRhythmAlliance3::addDrumlessStretches()
{
    const CInfoSmf& info = *smfInfo;
    auto& list = *runs;
    int32_t cur = 0;
    auto backOne = [&]() {
        if (cur > 0 && info.isDrumSilentInBar(cur - 1))
            --cur;
    };
    for (int32_t a : allActive) {
        for (int32_t i = cur; i <= a - 1; ++i) {
            if (info.hasNoteInBar(i))
                continue;
            if (cur < i) {
                backOne();
                if (cur + 1 < i)
                    list.push_back({cur, i - 1, 1, 1, {}});
            }
            cur = i + 1;
        }
        if (cur <= a - 1) {
            backOne();
            if (cur < a - 1)
                list.push_back({cur, a - 1, 1, 1, {}});
        }
        cur = a + 1;
    }
    const int32_t limit = info.getMaxAreaCount() + 1;
    for (int32_t i = cur; i <= limit; ++i) {
        if (info.hasNoteInBar(i))
            continue;
        if (cur + 1 < i)
            list.push_back({cur, i - 1, 1, 1, {}});
        cur = i + 1;
    }
    // extendDrumlessStretches looks at list neighbours, so the order by start must be restored.
    sortRuns(list);
}

// Renumbers the groups from 2 up by the share of drum hits in the first half of their bars,
// lopsided groups first and each set in order of first appearance.
void analyzeRhythmAlliance3::numberGroupsByBalance()
{
    auto& list = *runs;
    std::vector<int32_t> order;
    for (const tRhythmRun& r : list)
        if (std::find(order.begin(), order.end(), r.group) == order.end())
            order.push_back(r.group);
    std::vector<int32_t> even, uneven; // balanced groups are numbered after lopsided ones
    for (int32_t g : order) {
        if (g <= 1)
            continue;
        double first = 0.0, rest = 0.0;
        for (const tRhythmRun& r : list) {
            if (r.group != g)
                continue;
            for (int32_t b = r.start; b <= r.end; ++b) {
                const int32_t h = halfStepsOf(b, 2);
                first += smfInfo->countDrumCellsInFirstSteps(b, h);
                rest += smfInfo->countDrumCellsFromStep(b, h);
            }
        }
        // A group without counted hits gets 0 and so ranks as lopsided.
        const double balance = first + rest > 0.0 ? first / (first + rest) : 0.0;
        (balance <= 0.25 || balance >= 0.75 ? uneven : even).push_back(g);
    }
    // Going through a map from old to new numbers keeps the two from clashing. Groups 2, 3 and 4
    // with shares 0.5, 0.8 and 0.5 become 3, 2 and 4.
    std::map<int32_t, int32_t> renumber;
    int32_t next = 2;
    for (int32_t g : uneven)
        renumber[g] = next++;
    for (int32_t g : even)
        renumber[g] = next++;
    for (tRhythmRun& r : list)
        if (r.group > 1)
            r.group = renumber[r.group];
}

// Widens a drumless stretch by a neighbouring bar where the drums just stop or just start; kind 3
// records that. The list must be sorted and the fill marks written before.
void analyzeRhythmAlliance3::extendDrumlessStretches()
{
    auto& list = *runs;
    const CInfoSmf& info = *smfInfo;
    for (std::size_t k = 0; k < list.size(); ++k) {
        tRhythmRun& r = list[k];
        if (r.group != 1)
            continue;
        // A run from bar 0 has no bar before it to lead in from.
        const int32_t p = r.start - 1;
        if (r.start > 0 && !(k > 0 && list[k - 1].end == p) && mark(p) != kFill) {
            // In front, all hits must fall in the first quarter of the bar: 8 steps and divisor 4
            // give the first 2.
            const int32_t h = halfStepsOf(p, 4);
            if (info.countDrumCellsInFirstSteps(p, h) > 0 && info.countDrumCellsFromStep(p, h) == 0) {
                r.start = p;
                r.kind = 3;
            }
        }
        const int32_t q = r.end + 1;
        if (!(k + 1 < list.size() && list[k + 1].start == q) && mark(q) != kFill) {
            // Behind, the first half must be empty and the second must have hits.
            const int32_t h = halfStepsOf(q, 2);
            if (info.countDrumCellsInFirstSteps(q, h) == 0 && info.countDrumCellsFromStep(q, h) > 0) {
                r.end = q;
                r.kind = 3;
            }
        }
    }
}

} // namespace tess
