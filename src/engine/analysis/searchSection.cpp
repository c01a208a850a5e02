// The search for a main section: every main candidate collects penalty points
// in up to nine ranking passes, each pass re-sorting the candidates by its
// own key, and the first one after the last pass takes the main name.
#include "engine/analysis/estimateSectionCandidate.h"
#include "engine/parts/standardDeviation.h"
#include "model/CSecCandiListAccessor.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_set>

namespace tess {

namespace {

// Picks the next main section by ranking. Each eligible candidate gets a Rank with its index into
// the list; a pass can add penalty points, sets its keys and re-sorts, so the penalty decides
// first, the newest keys second and the order left by earlier passes last. Pattern ids and rhythm
// groups of the sections already in the list are worked out beforehand and used by passes 1 and 7.
// The winner is appended as a renamed copy, which a later call on the same list then treats as a
// main already named.
struct Rank {
    int32_t penalty = 0;
    int32_t index = 0;
    std::array<int64_t, 6> key{}; // the current pass's keys, already signed for direction
};

// Stable sort by penalty, then the pass's keys (ascending; descending keys are
// stored negated).
void rankSort(std::vector<Rank>& ranks, std::size_t keys)
{
    // The stability matters: candidates equal in penalty and keys keep the order of the previous
    // pass, and an unstable sort would lose those earlier rankings.
    std::stable_sort(ranks.begin(), ranks.end(), [keys](const Rank& a, const Rank& b) {
        if (a.penalty != b.penalty)
            return a.penalty < b.penalty;
        for (std::size_t k = 0; k < keys; ++k)
            if (a.key[k] != b.key[k])
                return a.key[k] < b.key[k];
        return false;
    });
}

// Pattern ids of the bars whose start lies in a candidate of an admitted
// kind: a bar of another candidate shares a pattern with them when its id is
// in this set.
std::unordered_set<int32_t> idsInKinds(const std::vector<tSecCandi>& list, const std::vector<uint32_t>& barLines,
                                       const std::vector<int32_t>& ids, uint32_t kindMask)
{
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    for (const tSecCandi& c : list) {
        const uint32_t k = c.kind & 0xFF;
        if (k < 32 && (kindMask >> k & 1u))
            ranges.emplace_back(c.timeS, c.timeE);
    }
    std::unordered_set<int32_t> out;
    const std::size_t bars = std::min(barLines.size(), ids.size());
    for (std::size_t i = 0; i < bars && !ranges.empty(); ++i)
        for (const auto& [s, e] : ranges)
            if (s <= barLines[i] && barLines[i] < e) {
                out.insert(ids[i]);
                break;
            }
    return out;
}

// One shared bar is enough. The binary search needs barLines in ascending order and finds the
// first bar starting at or after the candidate's start.
bool sharesId(const tSecCandi& c, const std::vector<uint32_t>& barLines, const std::vector<int32_t>& ids,
              const std::unordered_set<int32_t>& set)
{
    if (set.empty())
        return false;
    const std::size_t bars = std::min(barLines.size(), ids.size());
    const auto first = static_cast<std::size_t>(std::lower_bound(barLines.begin(), barLines.end(), c.timeS) -
                                                barLines.begin());
    for (std::size_t i = first; i < bars && barLines[i] < c.timeE; ++i)
        if (set.count(ids[i]))
            return true;
    return false;
}

// The group of the first run that holds bars [sb, eb), or -1.
int32_t groupHolding(const std::vector<tRhythmRun>& runs, int32_t sb, int32_t eb)
{
    for (const tRhythmRun& r : runs)
        if (r.start <= sb && eb - 1 <= r.end)
            return r.group;
    return -1;
}

} // namespace

// Scores, per channel and bar, the share of cells that lies before the split in the middle of the
// bar: 6 cells before and 2 after give 0.75, while a bar without cells gives 0. calcPooled then
// scores the channels together. The result is computed once and kept in members despite const, so
// later changes to info or barLines do not show in it.
const std::vector<std::vector<double>>& estimateSectionCandidate::frontRatioScores() const
{
    if (frontScoresDone)
        return frontScores;
    frontScoresDone = true;
    const auto channels = std::min<int32_t>(info.getTrkInfoCount(), 16);
    const int32_t step = std::max(stepTicks, 1);
    std::vector<std::vector<double>> ratios(static_cast<std::size_t>(channels));
    for (int32_t c = 0; c < channels; ++c) {
        const int32_t barCount = info.getTrkDistributeBarCount(c);
        for (int32_t b = 0; b < barCount; ++b) {
            int64_t len = 960;
            if (b > 0) {
                len = static_cast<std::size_t>(b) < barLines.size()
                          ? int64_t{barLines[static_cast<std::size_t>(b)]} - barLines[static_cast<std::size_t>(b) - 1]
                          : 960;
            }
            const auto n = static_cast<int32_t>((len + step - 1) / step);
            const int32_t split = n / 2;
            const int32_t a = info.countTrkCellsInFirstSteps(c, b, split);
            const int32_t z = info.countTrkCellsFromStep(c, b, split);
            ratios[static_cast<std::size_t>(c)].push_back(a + z > 0 ? double(a) / double(a + z) : 0.0);
        }
    }
    tStdDevStats stats;
    standardDeviation().calcPooled(ratios, frontScores, stats);
    return frontScores;
}

// Appends at most one main, named by nameIndex 0 to 3. Another index fails with 1, but when no
// candidate qualifies the result is kOk with the list unchanged, so a caller must look at the list
// to tell whether a main was found.
Result estimateSectionCandidate::searchSection(int32_t nameIndex, const std::vector<tBarChSuite>& suites,
                                               const std::vector<CNoteAlncLabel>& drumBarLabels,
                                               const std::vector<tSecPairEval>& pairRecords,
                                               const std::vector<tRhythmRun>& rhythmRuns,
                                               std::vector<tSecCandi>& list) const
{
    if (nameIndex < 0 || nameIndex > 3)
        return fail(1);
    const CSecCandiListAccessor acc(&list);
    std::vector<Rank> ranks;
    for (std::size_t i = 0; i < list.size(); ++i)
        if ((list[i].kind & 0xFF) == kCandiMainRule && !acc.hasRangeBelowKind3(list[i].timeS, list[i].timeE))
            ranks.push_back({0, static_cast<int32_t>(i), {}});
    if (ranks.empty())
        return kOk;
    // This variant leaves out passes 4 and 7, which push away from sections named already, and
    // runs pass 9 in addition to the remaining ones.
    const bool chromaVariant = env.VariCount == 0 && nameIndex == 2;
    const auto bars = [&](const Rank& r, int32_t& sb, int32_t& eb) {
        coveredBars(list[static_cast<std::size_t>(r.index)], sb, eb);
    };

    // Shared measures: pattern ids of the channel suites and the drums.
    std::vector<int32_t> suiteIds, drumIds;
    suiteIds.reserve(suites.size());
    for (const tBarChSuite& s : suites)
        suiteIds.push_back(s.superLabel != 0 ? s.superLabel : s.label);
    drumIds.reserve(drumBarLabels.size());
    for (const CNoteAlncLabel& d : drumBarLabels)
        drumIds.push_back(d.subLabel != 0 ? d.subLabel : d.label);
    const auto inMains = idsInKinds(list, barLines, suiteIds, 1u << kCandiMain);
    const auto inAssigned = idsInKinds(list, barLines, drumIds, 0x7u);
    std::vector<int32_t> mainGroups;
    for (const tSecCandi& c : list)
        if ((c.kind & 0xFF) == kCandiMain) {
            int32_t sb = 0, eb = 0;
            coveredBars(c, sb, eb);
            mainGroups.push_back(groupHolding(rhythmRuns, sb, eb));
        }
    const auto isMainGroup = [&](int32_t g) {
        return std::find(mainGroups.begin(), mainGroups.end(), g) != mainGroups.end();
    };
    // Indexed by position in the list, not in ranks, because the passes reorder ranks. 1 means a
    // shared pattern and sorts later.
    std::vector<int64_t> la(list.size()), da(list.size());
    for (const Rank& r : ranks) {
        const tSecCandi& c = list[static_cast<std::size_t>(r.index)];
        la[static_cast<std::size_t>(r.index)] = sharesId(c, barLines, suiteIds, inMains) ? 1 : 0;
        da[static_cast<std::size_t>(r.index)] = sharesId(c, barLines, drumIds, inAssigned) ? 1 : 0;
    }

    // Pass 1: rhythm runs.
    {
        std::vector<std::pair<int32_t, int64_t>> totals; // group, bar count
        for (const tRhythmRun& r : rhythmRuns) {
            auto it = std::find_if(totals.begin(), totals.end(), [&](const auto& t) { return t.first == r.group; });
            if (it == totals.end())
                totals.emplace_back(r.group, 0), it = totals.end() - 1;
            it->second += r.end - r.start + 1;
        }
        // The scores are computed after this sort, so their positions match totals. G is such a
        // position too, and as a late key it favours the higher group number.
        std::stable_sort(totals.begin(), totals.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<double> values, scores;
        for (const auto& t : totals)
            values.push_back(static_cast<double>(t.second));
        tStdDevStats stats;
        standardDeviation().calc(values, scores, stats);
        bool anyImportant = false;
        std::vector<int32_t> truncated(list.size(), 0);
        for (Rank& rk : ranks) {
            int32_t sb = 0, eb = 0;
            bars(rk, sb, eb);
            // P tells how runs hold the candidate: 0 entirely in one run, 1 neither end in a run,
            // 2 one end in a run, 3 the ends in two different runs, which costs a point. R keeps
            // the strongest reason against: 1 or 2 for starting inside a run, 3 when
            // containsInKind036 holds, 4 for the group of a main. With no run at either end, S
            // stays 0.
            int64_t P = 1, R = 0, G = 0, I = 3;
            double S = 0.0;
            bool partBefore = false;
            for (const tRhythmRun& r : rhythmRuns) {
                // Relies on the runs being ordered by start; with an unordered list the loop would
                // end too early.
                if (r.start > eb)
                    break;
                const bool inStart = r.start <= sb && sb <= r.end;
                const bool inEnd = r.start <= eb - 1 && eb - 1 <= r.end;
                if (!inStart && !inEnd)
                    continue;
                if (inStart && inEnd) {
                    P = 0;
                } else {
                    P = partBefore ? 3 : 2;
                    partBefore = true;
                }
                I = 1;
                const auto g = std::find_if(totals.begin(), totals.end(), [&](const auto& t) { return t.first == r.group; });
                G = g - totals.begin();
                S = static_cast<std::size_t>(G) < scores.size() ? scores[static_cast<std::size_t>(G)] : 50.0;
                if (S < 45.0)
                    I = 2;
                else if (S > 55.0)
                    I = 0;
                if (isMainGroup(r.group))
                    R = std::max<int64_t>(R, 4);
                if (inStart && inEnd) {
                    if (sb != r.start)
                        R = std::max<int64_t>(R, eb == r.end ? 2 : 1);
                    break;
                }
            }
            const tSecCandi& c = list[static_cast<std::size_t>(rk.index)];
            if (acc.containsInKind036(c.timeS, c.timeE))
                R = std::max<int64_t>(R, 3);
            if (P == 3)
                rk.penalty += 1;
            if (I < 2)
                anyImportant = true;
            const auto s = static_cast<int32_t>(S);
            truncated[static_cast<std::size_t>(rk.index)] = s;
            rk.key = {P, R, -int64_t{s}, G, la[static_cast<std::size_t>(rk.index)], da[static_cast<std::size_t>(rk.index)]};
        }
        // Unless some candidate touches a run scoring 45 or more, the pass neither sorts nor gives
        // the low-score point. That point is added after the sort and so takes effect from pass 2
        // on.
        if (anyImportant) {
            rankSort(ranks, 6);
            for (Rank& rk : ranks)
                if (truncated[static_cast<std::size_t>(rk.index)] < 45)
                    rk.penalty += 1;
        }
    }

    // Pass 2: the lower labelling steps first.
    for (Rank& rk : ranks)
        rk.key = {list[static_cast<std::size_t>(rk.index)].rule, 0, 0, 0, 0, 0};
    // No points are added here. Among equal penalties the rule now comes first, and the order from
    // pass 1 only breaks ties.
    rankSort(ranks, 1);

    // Pass 3: the three big parts (drums, bass, chords) and where the notes
    // of each bar lie.
    {
        const auto channels = std::min<int32_t>(info.getTrkInfoCount(), 16);
        const auto& rows = frontRatioScores();
        for (Rank& rk : ranks) {
            int32_t sb = 0, eb = 0;
            bars(rk, sb, eb);
            // Slots 1, 2 and 3 stand for drums, bass and the other counted parts. A channel fills
            // its slot only if it sounds within the candidate and isTrkMelo is false for it.
            bool seen[4] = {false, false, false, false};
            bool on = false;
            double sum = 0.0;
            int64_t count = 0;
            for (int32_t c = 0; c < channels; ++c) {
                int32_t cls = 0;
                bool sounds = false;
                for (int32_t b = sb; b < eb && !sounds; ++b)
                    sounds = info.getTrkNumNote(c, b) != 0;
                if (!info.isTrkMelo(c) && sounds) {
                    switch (info.getTrkAtri(c)) {
                    case 1: cls = 1; break;                                   // Drum
                    case 2: cls = info.isTrkDrumOrSfxVoice(c) ? 1 : 0; break; // SFX
                    case 3: case 4: case 5: case 7: case 8: cls = 3; break;  // Pad .. Melody
                    case 6: cls = 2; break;                                   // Bass
                    default: break;
                    }
                }
                if (cls != 0) {
                    seen[cls] = true;
                    on = true;
                }
                if (!on || static_cast<std::size_t>(c) >= rows.size())
                    continue;
                const auto& row = rows[static_cast<std::size_t>(c)];
                for (int32_t b = std::max(sb, 0); b < eb && static_cast<std::size_t>(b) < row.size(); ++b) {
                    sum += row[static_cast<std::size_t>(b)];
                    ++count;
                }
            }
            int64_t K = 1;
            const double mean = count > 0 ? sum / static_cast<double>(count) : 50.0;
            // A lopsided mean outweighs a full set of parts: 56 gives K 2 and a point even when
            // drums, bass and chords all sound. With a mean strictly between 45 and 55, or with no
            // scores, K is 0 for the full set and 1 otherwise.
            if (count > 0 && (mean <= 45.0 || mean >= 55.0))
                K = 2;
            else if (seen[1] && seen[2] && seen[3])
                K = 0;
            if (K == 2)
                rk.penalty += 1;
            rk.key = {K, 0, 0, 0, 0, 0};
        }
        rankSort(ranks, 1);
    }

    // Pass 4: overlap with the sections named so far.
    if (!chromaVariant) {
        for (Rank& rk : ranks) {
            const tSecCandi& c = list[static_cast<std::size_t>(rk.index)];
            const int64_t O = acc.touchesKindBelow3(c.timeS, c.timeE) ? 1 : 0;
            rk.penalty += static_cast<int32_t>(O);
            rk.key = {O, 0, 0, 0, 0, 0};
        }
        rankSort(ranks, 1);
    }

    // Pass 5: fill bars, odd meters and crashes inside.
    for (Rank& rk : ranks) {
        int32_t sb = 0, eb = 0;
        bars(rk, sb, eb);
        // A fill gives the highest grade, so the loop can stop there. An isDbc flag on the first
        // bar does not count, only one further in. Each grade above 0 costs the same single point;
        // the grade itself just orders equal penalties.
        int64_t F = 0;
        bool irr = false, dbc = false;
        for (int32_t b = std::max(sb, 0); b < eb && static_cast<std::size_t>(b) < rhythmFillMarks.size(); ++b) {
            if (rhythmFillMarks[static_cast<std::size_t>(b)] == 4) {
                F = 3;
                break;
            }
            irr = irr || barFlags.isIrrMeter(b);
            dbc = dbc || (b > sb && barFlags.isDbc(b));
        }
        if (F == 0)
            F = irr ? 2 : dbc ? 1 : 0;
        if (F > 0)
            rk.penalty += 1;
        rk.key = {F, 0, 0, 0, 0, 0};
    }
    rankSort(ranks, 1);

    // Pass 6: length; three bars fit no phrase.
    for (Rank& rk : ranks) {
        int32_t sb = 0, eb = 0;
        bars(rk, sb, eb);
        const int32_t n = eb - sb;
        // B is a preference, not a length: from 4 bars up the longer one ranks first, followed by
        // 2 bars with B 3, 1 bar with B 2 and 3 bars with B 1. Three bars cost 3 points, one bar
        // costs 1 and two bars cost nothing.
        const int64_t B = n == 1 ? 2 : n == 2 ? 3 : n == 3 ? 1 : n;
        rk.penalty += B == 1 ? 3 : B == 2 ? 1 : 0;
        rk.key = {-B, 0, 0, 0, 0, 0};
    }
    rankSort(ranks, 1);

    // Pass 7: sounding like a main named already.
    if (!chromaVariant) {
        std::map<std::pair<int32_t, int32_t>, const tSecPairEval*> pairs;
        // Keyed with the smaller index first, so a lookup works in either order. For a repeated
        // pair the first record stays.
        for (const tSecPairEval& p : pairRecords)
            pairs.emplace(std::make_pair(std::min(p.indexA, p.indexB), std::max(p.indexA, p.indexB)), &p);
        std::vector<int32_t> sources;
        for (std::size_t m = 0; m < list.size(); ++m) {
            if ((list[m].kind & 0xFF) != kCandiMain)
                continue;
            // A main named by this method is a copy at the end of the list, so pair records made
            // before the naming know it by its source's index. The first entry with equal range
            // and rule is taken as that source: a copy at 20 of entry 5 gives 5. If none is found,
            // the main's own index is used.
            int32_t src = static_cast<int32_t>(m);
            for (std::size_t k = 0; k < m; ++k)
                if (list[k].timeS == list[m].timeS && list[k].timeE == list[m].timeE && list[k].rule == list[m].rule) {
                    src = static_cast<int32_t>(k);
                    break;
                }
            sources.push_back(src);
        }
        for (Rank& rk : ranks) {
            int64_t SIM = 0;
            for (int32_t src : sources) {
                const auto it = pairs.find({std::min(src, rk.index), std::max(src, rk.index)});
                if (it == pairs.end())
                    continue;
                const tSecPairEval& p = *it->second;
                // One similar main is enough. A score of exactly 55 does not count, nor does a
                // pair without a record.
                if (p.sameRange || p.allSimilar || p.similarityScore > 55.0) {
                    SIM = 1;
                    break;
                }
            }
            int32_t sb = 0, eb = 0;
            bars(rk, sb, eb);
            int64_t RV = 0;
            for (const tRhythmRun& r : rhythmRuns)
                if (r.start <= sb && sb <= r.end && isMainGroup(r.group)) {
                    RV = 1;
                    break;
                }
            rk.penalty += static_cast<int32_t>(SIM);
            rk.key = {SIM, la[static_cast<std::size_t>(rk.index)], RV, 0, 0, da[static_cast<std::size_t>(rk.index)]};
        }
        rankSort(ranks, 6);
    }

    // Pass 8: tempo changes.
    for (Rank& rk : ranks) {
        const tSecCandi& c = list[static_cast<std::size_t>(rk.index)];
        int32_t sb = 0, eb = 0;
        bars(rk, sb, eb);
        bool T = false;
        for (int32_t b = sb; b < eb && !T; ++b)
            T = barFlags.isTempo(b);
        // Step 34 puts its fill candidate on the bar before the main, so a tempo change there
        // counts too. The number must follow the step if the steps are renumbered.
        if ((c.kind & 0xFF) == kCandiMainRule && c.rule == 34 && sb > 0 && barFlags.isTempo(sb - 1))
            T = true;
        if ((c.kind & 0xFF) == kCandiMainRule && c.rule == 35 && barFlags.isTempo(eb + 1))
            T = true;
        // Five points outweigh the one to three that a flaw costs in the earlier passes.
        rk.penalty += T ? 5 : 0;
        rk.key = {T ? 1 : 0, 0, 0, 0, 0, 0};
    }
    rankSort(ranks, 1);

    // Pass 9: where the chroma regions repeat most.
    if (chromaVariant) {
        std::vector<uint32_t> ticks, weights;
        for (const tRhythmRun& region : chroma)
            for (int32_t b = std::max(region.start, 0);
                 b <= region.end && static_cast<std::size_t>(b) < barLines.size(); ++b) {
                const uint32_t t = barLines[static_cast<std::size_t>(b)];
                if (std::find(ticks.begin(), ticks.end(), t) == ticks.end())
                    ticks.push_back(t);
                weights.push_back(static_cast<uint32_t>(region.kind));
            }
        int64_t mx = 0, mn = 10;
        for (uint32_t w : weights) {
            mx = std::max<int64_t>(mx, w);
            mn = std::min<int64_t>(mn, w);
        }
        // The range of weights is mapped to 0 to 10 points, the strongest costing least: with
        // weights from 1 to 5, x is 4, so weight 5 costs 0, 3 costs 5 and 1 costs 10. Using 1 for
        // equal weights avoids a division by zero.
        const int64_t x = mx != mn ? mx - mn : 1;
        for (Rank& rk : ranks) {
            const tSecCandi& c = list[static_cast<std::size_t>(rk.index)];
            const auto at = std::find(ticks.begin(), ticks.end(), c.timeS);
            int64_t C = 1;
            // The start must equal a region's bar line exactly. The weakest weight costs 10 as
            // well, and C then still puts a candidate found in a region ahead of one that is not.
            if (at == ticks.end()) {
                rk.penalty += 10;
            } else {
                C = 0;
                const int64_t w = weights[static_cast<std::size_t>(at - ticks.begin())];
                rk.penalty += static_cast<int32_t>((x - (w - mn)) * 10 / x);
            }
            rk.key = {C, 0, 0, 0, 0, 0};
        }
        rankSort(ranks, 1);
    }

    const Rank& win = ranks.front();
    if (win.index < 0 || static_cast<std::size_t>(win.index) >= list.size())
        return fail(1);
    // The source entry stays in the list as it was. Range and rule of the copy must remain equal
    // to the source's, because pass 7 of a later call finds the source by them.
    tSecCandi named = list[static_cast<std::size_t>(win.index)];
    named.name = std::string(kMainNames[nameIndex]);
    named.kind = kCandiMain;
    list.push_back(std::move(named));
    return kOk;
}

} // namespace tess
