// Naming of the main sections and their fills: one search per main name, the
// chroma choice for two-main styles, a fill per main, and "Main A" given to
// the main in the lowest rhythm group.
#include "engine/analysis/estimateSectionCandidate.h"
#include "model/CSecCandiListAccessor.h"

#include <algorithm>
#include <set>

namespace tess {

namespace {

// Tick range from s up to, but not including, e.
struct Range {
    uint32_t s = 0, e = 0;
};

// Finds a fill range for a main section and compares two mains for the final name order. A find
// method writes out only when it returns true, so a failed attempt leaves an earlier result
// intact.
class FillSearch {
public:
    FillSearch(const estimateSectionCandidate& est_, const std::vector<uint32_t>& barLines_,
               const std::vector<tBarChSuite>& suites_, const std::vector<CNoteAlncLabel>& drums_,
               const std::vector<uint8_t>& fillMarks_, const std::vector<tRhythmRun>& runs_,
               const std::vector<tSecCandi>& list_)
        : est(est_), barLines(barLines_), suites(suites_), drums(drums_), fillMarks(fillMarks_), runs(runs_), list(list_)
    {
    }

    // Counts bar lines, so the last bar with a closing line is nb() - 2.
    int32_t nb() const { return static_cast<int32_t>(barLines.size()); }
    uint32_t line(int32_t b) const { return barLines[static_cast<std::size_t>(b)]; }
    // A bar marked 4, or one past the end of the marks.
    bool fillBar(int32_t b) const
    {
        return b >= 0 && (static_cast<std::size_t>(b) >= fillMarks.size() || fillMarks[static_cast<std::size_t>(b)] == 4);
    }
    // Bars outside the suites read as label 0.
    int32_t label(int32_t b) const
    {
        return b >= 0 && static_cast<std::size_t>(b) < suites.size() ? suites[static_cast<std::size_t>(b)].label : 0;
    }
    int32_t superLabel(int32_t b) const
    {
        return b >= 0 && static_cast<std::size_t>(b) < suites.size() ? suites[static_cast<std::size_t>(b)].superLabel : 0;
    }
    // A super label of 0 means there is none, so the plain label stands in.
    int32_t superOrLabel(int32_t b) const { return superLabel(b) != 0 ? superLabel(b) : label(b); }

    // The bar range of bar b, when its closing bar line exists.
    bool barRange(int32_t b, Range& r) const
    {
        if (b < 0 || b + 1 >= nb())
            return false;
        r = {line(b), line(b + 1)};
        return true;
    }

    // Every bar strictly between `from` and `to` (either direction) shares
    // the reference bar's label, or its non-zero super label.
    bool sameBetween(int32_t ref, int32_t from, int32_t to) const
    {
        // The bars must agree throughout on one kind of label; some matching by label and others
        // by super label isn't enough. An empty stretch counts as agreeing.
        bool byLabel = true, bySuper = superLabel(ref) != 0;
        for (int32_t b = from; b <= to; ++b) {
            byLabel = byLabel && label(b) == label(ref);
            bySuper = bySuper && superLabel(b) == superLabel(ref);
        }
        return byLabel || bySuper || from > to;
    }

    // Takes the first suitable entry in list order. With fillBarKind set, only kind 8 entries
    // qualify; otherwise kind 10 entries or entries that start in a fill bar do. The entry must
    // carry the main's rule and adjoin it on either side. Only the second mode goes on to look for
    // fills at a distance.
    bool findFillCandidate(const tSecCandi& main, bool fillBarKind, Range& out) const
    {
        const CSecCandiListAccessor acc(&list);
        for (const tSecCandi& f : list) {
            if (&f == &main)
                continue;
            const int32_t fb = est.barOf(f.timeS);
            const uint32_t kind = f.kind & 0xFF;
            if (fillBarKind ? kind != 8 : !(kind == 10 || fillBar(fb)))
                continue;
            Range first;
            // A candidate starting at or after the last bar line has no closing line, so its own
            // ticks are tested instead.
            if (!barRange(fb, first))
                first = {f.timeS, f.timeE};
            if (acc.touchesKind1(first.s, first.e))
                continue;
            if (f.rule == main.rule && (f.timeE == main.timeS || f.timeS == main.timeE)) {
                out = {f.timeS, f.timeE};
                return true;
            }
        }
        if (fillBarKind)
            return false;
        // No adjoining candidate was found: accept a kind 10 entry further away if the bars
        // between it and the main carry one label. The rule isn't compared here.
        for (const tSecCandi& f : list) {
            if ((f.kind & 0xFF) != 10)
                continue;
            bool ok = false;
            if (f.timeS > main.timeE) {
                // The main's end tick lies in the bar after it, which serves as reference. If the
                // main ends where bar 8 starts and the fill starts at bar 12, bars 9 to 11 must
                // match bar 8.
                const int32_t ref = est.barOf(main.timeE);
                ok = sameBetween(ref, ref + 1, est.barOf(f.timeS) - 1);
            } else if (f.timeE < main.timeS) {
                const int32_t ref = est.barOf(main.timeS);
                ok = sameBetween(ref, est.barOf(f.timeE) + 1, ref - 1);
            }
            if (ok) {
                out = {f.timeS, f.timeE};
                return true;
            }
        }
        return false;
    }

    // Takes a bar that no run covers next to the run holding the main's first bar, trying the gap
    // before the run first. Run ends are inclusive: with runs 0-3 and 5-8, a main starting in bar
    // 6 gets bar 4.
    bool findFillBetweenRuns(const tSecCandi& main, Range& out) const
    {
        const int32_t first = est.barOf(main.timeS);
        const auto it = std::find_if(runs.begin(), runs.end(),
                                     [&](const tRhythmRun& r) { return r.start <= first && first <= r.end; });
        if (it == runs.end())
            return false;
        const auto r = static_cast<std::size_t>(it - runs.begin());
        if (r > 0 && runs[r - 1].end < runs[r].start - 1)
            return barRange(runs[r].start - 1, out);
        if (r + 1 < runs.size() && runs[r].start > 0 && runs[r].end + 1 < runs[r + 1].start)
            return barRange(runs[r].end + 1, out);
        return false;
    }

    // Searches the song backwards for a bar whose label also occurs in the main, so the latest
    // match wins. fillBarOnly restricts the search to fill bars, super compares super labels where
    // they exist, and touch rejects bars that the accessor reports as touching kinds below 3.
    bool findFillByLabel(const tSecCandi& main, bool fillBarOnly, bool super, bool touch, Range& out) const
    {
        int32_t sb = 0, eb = 0;
        est.coveredBars(main, sb, eb);
        const auto lab = [&](int32_t b) { return super ? superOrLabel(b) : label(b); };
        std::set<int32_t> labels;
        bool covered = false;
        for (int32_t b = std::max(sb, 0); b < eb; ++b) {
            if (static_cast<std::size_t>(b) < drums.size() || static_cast<std::size_t>(b) < suites.size())
                covered = true;
            labels.insert(lab(b));
        }
        // With the main wholly outside the labelled bars, its labels would be placeholders of 0
        // and could match unrelated bars.
        if (!covered)
            return false;
        const CSecCandiListAccessor acc(&list);
        const auto both = static_cast<int32_t>(std::min(drums.size(), suites.size()));
        for (int32_t b = nb() - 2; b >= 0; --b) {
            // Beyond the shorter of the two lists a bar lacks drum or suite data and can't be a
            // match.
            if (b >= both)
                continue;
            Range r;
            if (!barRange(b, r))
                continue;
            if (touch && acc.touchesKindBelow3(r.s, r.e))
                continue;
            if (fillBarOnly && !fillBar(b))
                continue;
            if (labels.count(lab(b))) {
                out = r;
                return true;
            }
        }
        return false;
    }

    // Group of the run holding all of the main's bars: 1 when a lies lower
    // (or in the same group and starts first), 0 when either has no run.
    int32_t compareRunGroup(const tSecCandi& a, const tSecCandi& b) const
    {
        // Yields -1 for a main that extends over more than one run. eb is exclusive and r.end
        // inclusive, hence the eb - 1.
        const auto group = [&](const tSecCandi& c, int32_t& first) {
            int32_t eb = 0;
            est.coveredBars(c, first, eb);
            for (const tRhythmRun& r : runs)
                if (r.start <= first && eb - 1 <= r.end)
                    return r.group;
            return -1;
        };
        int32_t fa = 0, fb = 0;
        const int32_t ga = group(a, fa), gb = group(b, fb);
        if (ga < 0 || gb < 0)
            return 0;
        return ga < gb || (ga == gb && fa < fb) ? 1 : -1;
    }

    // Compares sounding note length per tick of the two mains, using the pair evaluation already
    // made for them. True also means that no comparison was possible, which lets the caller keep
    // its current choice.
    bool isDenserOrEqual(const tSecCandi& a, const tSecCandi& b, const std::vector<tSecPairEval>& pairs) const
    {
        // Pair records refer to candidates by list index, while a and b are named entries. The
        // candidate with the same range and rule leads back to that index, which holds as long as
        // the list has only been appended to.
        const auto source = [&](const tSecCandi& m) {
            for (std::size_t i = 0; i < list.size(); ++i)
                if ((list[i].kind & 0xFF) >= 3 && list[i].timeS == m.timeS && list[i].timeE == m.timeE &&
                    list[i].rule == m.rule)
                    return static_cast<int32_t>(i);
            return -1;
        };
        const int32_t sa = source(a), sb = source(b);
        if (sa < 0 || sb < 0 || a.timeE == a.timeS || b.timeE == b.timeS)
            return true;
        const auto it = std::find_if(pairs.begin(), pairs.end(), [&](const tSecPairEval& p) {
            return (p.indexA == sa && p.indexB == sb) || (p.indexA == sb && p.indexB == sa);
        });
        if (it == pairs.end())
            return true;
        // The pair may be stored in either order, so the side is chosen by index.
        const auto total = [&](int32_t src) {
            double t = 0.0;
            for (const tChCompare& c : it->chCompares)
                t += src == it->indexA ? c.totalA : c.totalB;
            return t;
        };
        // A total of 3840 note ticks over a main of 1920 ticks gives 2.0; overlapping notes can
        // push the value above 1.
        return total(sa) / double(a.timeE - a.timeS) >= total(sb) / double(b.timeE - b.timeS);
    }

private:
    const estimateSectionCandidate& est;
    const std::vector<uint32_t>& barLines;
    const std::vector<tBarChSuite>& suites;
    const std::vector<CNoteAlncLabel>& drums;
    const std::vector<uint8_t>& fillMarks;
    const std::vector<tRhythmRun>& runs;
    // The list the caller appends fills to, so a search also sees the fills placed for earlier
    // mains.
    const std::vector<tSecCandi>& list;
};

// Searches from the end, so the most recently appended entry wins; -1 when there is none.
int32_t lastNamed(const std::vector<tSecCandi>& list, std::string_view name, uint32_t kind)
{
    for (std::size_t k = list.size(); k-- > 0;)
        if (list[k].name == name && (list[k].kind & 0xFF) == kind)
            return static_cast<int32_t>(k);
    return -1;
}

} // namespace

Result estimateSectionCandidate::assignSectionNames(const std::vector<tBarChSuite>& suites,
                                                    const std::vector<CNoteAlncLabel>& drumBarLabels,
                                                    const std::vector<tRhythmRun>& rhythmRuns,
                                                    const std::vector<tSecPairEval>& pairRecords,
                                                    std::vector<tSecCandi>& list) const
{
    const int32_t mains = env.VariCount == 1 ? 4 : 2;
    for (int32_t i = 0; i < mains; ++i) {
        const std::size_t before = list.size();
        if (const Result r = searchSection(i, suites, drumBarLabels, pairRecords, rhythmRuns, list))
            return nest(r, 1);
        // A search that succeeds without appending has found no main, so later names aren't tried.
        if (list.size() == before)
            break;
    }
    // The third choice is held as "Main C" for now and takes over "Main B" at the end.
    const bool chromaChoice = env.VariCount == 0 && !chroma.empty();
    if (chromaChoice) {
        if (const Result r = searchSection(2, suites, drumBarLabels, pairRecords, rhythmRuns, list))
            return nest(r, 1);
    }

    // Fills, one per named main.
    const FillSearch fs(*this, barLines, suites, drumBarLabels, rhythmFillMarks, rhythmRuns, list);
    // Three rather than two, so that the chroma choice gets a fill as well; names without a main
    // are skipped.
    const int32_t fillCount = env.VariCount == 1 ? 4 : 3;
    for (int32_t j = 0; j < fillCount; ++j) {
        const int32_t m = lastNamed(list, kMainNames[j], kCandiMain);
        if (m < 0)
            continue;
        const tSecCandi main = list[static_cast<std::size_t>(m)];
        Range range;
        int32_t rule = 0;
        bool found = false;
        // Fill-bar candidates go first; the wider search runs only if they give nothing.
        if (fs.findFillCandidate(main, true, range) || fs.findFillCandidate(main, false, range)) {
            rule = 38;
            found = true;
        }
        Range between;
        // A gap between runs outranks a candidate: it replaces the range found above, and rule 37
        // replaces 38.
        if (fs.findFillBetweenRuns(main, between)) {
            range = between;
            rule = 37;
            found = true;
        }
        if (!found) {
            struct Try {
                bool fillBar, super, touch;
                int32_t rule;
            };
            // Ordered from strict to loose: fill bars only, then other bars, then bars that touch
            // named sections as well. Within each stage the plain label is tried before the super
            // label. The first hit ends the search, and its rule number records which attempt
            // succeeded.
            static constexpr Try kTries[] = {{true, false, true, 39},  {true, true, true, 40},
                                              {false, false, true, 42}, {false, true, true, 43},
                                              {false, false, false, 44}, {false, true, false, 45}};
            for (const Try& t : kTries)
                if (fs.findFillByLabel(main, t.fillBar, t.super, t.touch, range)) {
                    rule = t.rule;
                    found = true;
                    break;
                }
        }
        if (found)
            list.push_back({range.s, range.e, std::string(kFillNames[j]), kCandiFill, rule});
    }

    // "Main A" to the main in the lowest rhythm group.
    {
        // List indexes of a main and its fill, kept together so that both are renamed alike; fill
        // is -1 when there is none.
        struct Named {
            int32_t main, fill;
        };
        std::vector<Named> work, order;
        for (int32_t j = 0; j < mains; ++j) {
            const int32_t m = lastNamed(list, kMainNames[j], kCandiMain);
            if (m >= 0)
                work.push_back({m, lastNamed(list, kFillNames[j], kCandiFill)});
        }
        // Each round moves the main in the highest rhythm group to order. When a run is missing
        // for either main, the denser one is taken instead. Mains in groups 2, 0 and 1 therefore
        // leave in the order 2, 1, 0.
        while (work.size() > 1) {
            std::size_t choice = 0;
            for (std::size_t k = 1; k < work.size(); ++k) {
                const tSecCandi& c = list[static_cast<std::size_t>(work[choice].main)];
                const tSecCandi& o = list[static_cast<std::size_t>(work[k].main)];
                const int32_t cmp = fs.compareRunGroup(c, o);
                if (cmp == 1 || (cmp == 0 && !fs.isDenserOrEqual(c, o, pairRecords)))
                    choice = k;
            }
            order.push_back(work[choice]);
            work.erase(work.begin() + static_cast<std::ptrdiff_t>(choice));
        }
        if (!work.empty())
            order.push_back(work.front());
        for (std::size_t k = 0; k < order.size(); ++k) {
            // Reading order from its end gives the lowest group "Main A". The stored indexes
            // identify the entries, so names can be exchanged without one rename disturbing the
            // next.
            const Named& n = order[order.size() - 1 - k];
            list[static_cast<std::size_t>(n.main)].name = std::string(kMainNames[k]);
            if (n.fill >= 0)
                list[static_cast<std::size_t>(n.fill)].name = std::string(kFillNames[k]);
        }
    }

    // Two-main styles: the chroma choice is "Main B".
    if (chromaChoice) {
        // Removes the entries called gone before the first one called from takes that name, so the
        // two can't be confused. Erasing shifts list positions, so this has to follow the work
        // that uses stored indexes.
        const auto rename = [&](std::string_view gone, std::string_view from) {
            std::erase_if(list, [&](const tSecCandi& c) { return c.name == gone; });
            for (tSecCandi& c : list)
                if (c.name == from) {
                    c.name = std::string(gone);
                    break;
                }
        };
        rename("Main B", "Main C");
        rename("Fill In BB", "Fill In CC");
    }
    return kOk;
}

} // namespace tess
