/*
 * Labels each bar by which channels sound in it and in what role, then merges single odd bars into
 * the stretch beside them. The constructor does all the work, and its order matters: bar activity
 * feeds the runs, runs feed the roles, roles make up the bar states, and the states define the
 * suites that the smoothing step compares. Results go into the caller's two lists, while the roles
 * stay here until applyRoles() copies them out.
 */
#include "engine/analysis/analyzeChSuite.h"

#include "engine/analysis/DistributeScan.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <map>

namespace tess {

analyzeChSuite::analyzeChSuite(const CInfoSmf& smfInfo, const OrvathConfig* config_, const CBarFlags& barFlags,
                               std::vector<tBarChSuite>& chSuiteList, std::vector<tChSuite>& chSuiteOrder,
                               int32_t stepTicks_, std::vector<std::string>*)
    : info(smfInfo), config(config_), flags(barFlags), list(chSuiteList), order(chSuiteOrder), stepTicks(stepTicks_)
{
    roles.fill(kRoleNone);
    // Without a positive step length there is no step grid to divide by: the caller's lists stay
    // as they were and all roles remain kRoleNone.
    if (stepTicks <= 0)
        return;
    list.clear();
    order.clear();
    measureBars();
    findRuns();
    assignRoles();
    buildSuites();
    smoothIslands();
    // Puts suites with the most channels first and keeps first-appearance order among equals. It
    // must come last, since has() relies on a suite's id being its position; afterwards a bar's
    // label matches a suite by id, not by index.
    std::stable_sort(order.begin(), order.end(), [](const tChSuite& a, const tChSuite& b) {
        return std::popcount(a.chMask) > std::popcount(b.chMask);
    });
}

void analyzeChSuite::applyRoles(std::vector<CTrkInfo>& trkInfo) const
{
    for (std::size_t c = 0; c < trkInfo.size() && c < kChannels; ++c)
        trkInfo[c].role = roles[c];
}

void analyzeChSuite::measureBars()
{
    const auto& lines = info.BarLine;
    const int channels = std::min(info.getTrkInfoCount(), kChannels);
    barActivity.resize(lines.size());
    for (std::size_t b = 0; b < lines.size(); ++b) {
        tBarActivity& a = barActivity[b];
        const auto bar = static_cast<int32_t>(b);
        // The bar before's length: bar 0 counts as 960 ticks.
        const uint32_t len = b == 0 ? 960u : lines[b] - lines[b - 1];
        const uint32_t st = static_cast<uint32_t>(stepTicks);
        // Rounds up to whole steps, in 64 bits so that the addition cannot wrap: 960 ticks at 120
        // a step are 8 steps, which makes the first quarter 2 steps long.
        const auto steps = static_cast<int32_t>((static_cast<uint64_t>(len) + st - 1) / st);
        const int32_t q = steps / 4;
        for (int c = 0; c < channels; ++c) {
            const auto ci = static_cast<std::size_t>(c);
            a.secondHalf[ci] = info.isTrkNoteInSecondHalf(c, bar);
            a.firstHalf[ci] = info.isTrkNoteInFirstHalf(c, bar);
            a.afterFirstStep[ci] = info.hasTrkNoteAfterFirstStep(c, bar);
            const CDistributeInfo& d = info.trkInfo[ci].distribute;
            a.firstQuarter[ci] = distscan::hasAttackIn(d, bar, 0, q);
            // The open end is clipped to the rows the bar really has.
            a.afterFirstQuarter[ci] = distscan::hasAttackIn(d, bar, q, INT32_MAX);
        }
    }
}

const analyzeChSuite::tBarActivity* analyzeChSuite::activity(int32_t bar) const
{
    if (bar < 0 || static_cast<std::size_t>(bar) >= barActivity.size())
        return nullptr;
    return &barActivity[static_cast<std::size_t>(bar)];
}

bool analyzeChSuite::sounds(int32_t bar, int c) const
{
    const tBarActivity* a = activity(bar);
    const auto ci = static_cast<std::size_t>(c);
    return a != nullptr && (a->firstHalf[ci] != 0 || a->secondHalf[ci] != 0);
}

// Collects stretches of consecutive sounding bars for each channel. The first silent bar after a
// stretch still tells whether a note follows its first step, which is recorded on the stretch just
// closed; one that lasts to the final bar keeps 0 there.
void analyzeChSuite::findRuns()
{
    const auto n = static_cast<int32_t>(barActivity.size());
    for (int c = 0; c < kChannels; ++c) {
        auto& runs = chRuns[static_cast<std::size_t>(c)];
        bool open = false;
        for (int32_t b = 0; b < n; ++b) {
            const tBarActivity& a = barActivity[static_cast<std::size_t>(b)];
            if (sounds(b, c)) {
                if (open)
                    ++runs.back().barCount;
                else
                    runs.push_back({b, 1, a.firstHalf[static_cast<std::size_t>(c)], 0, 0});
                open = true;
            } else if (open) {
                open = false;
                if (a.afterFirstStep[static_cast<std::size_t>(c)] != 0)
                    runs.back().soundsOn = 1;
            }
        }
    }
    // One run of more than two bars in any channel is enough to switch on the melody test in
    // assignRoles().
    for (const auto& runs : chRuns)
        for (const tChRun& r : runs)
            if (r.barCount > 2)
                longRunMin = 3;
}

void analyzeChSuite::assignRoles()
{
    const int channels = std::min(info.getTrkInfoCount(), kChannels);
    if (longRunMin > 0) {
        for (int c = 0; c < channels; ++c) {
            if (!info.existTrkNote(c))
                continue;
            int32_t longRuns = 0, shortRuns = 0;
            for (const tChRun& r : chRuns[static_cast<std::size_t>(c)]) {
                // A run counts one bar less if it does not start in a first half, and one less,
                // though not below 1, if nothing sounds on after it. Four bars with both
                // deductions become 2, a short run.
                int32_t eff = r.startsInFirstHalf == 0 ? r.barCount - 1 : r.barCount;
                if (r.soundsOn == 0 && eff > 1)
                    --eff;
                (eff < 3 ? shortRuns : longRuns) += 1;
            }
            // Three long runs and one short pass, as 3 >= 2.4; two of each fail, as 2 < 2.4.
            if (longRuns >= 0.6 * (longRuns + shortRuns))
                roles[static_cast<std::size_t>(c)] = kRoleMelody;
        }
    }
    // Settles the final roles: a melody candidate that is an accompaniment or drum channel becomes
    // bone, and other channels with notes become grace. Ignored channels keep what the first pass
    // gave them, and channels without notes keep kRoleNone.
    for (int c = 0; c < channels; ++c) {
        if (!info.existTrkNote(c) || info.isTrkIgnored(c))
            continue;
        uint8_t& role = roles[static_cast<std::size_t>(c)];
        if (role != kRoleMelody)
            role = kRoleGrace;
        else if (info.isTrkAtriAccompaniment(c) || info.isTrkDrumVoice(c))
            role = kRoleBone;
    }
}

void analyzeChSuite::buildSuites()
{
    std::map<std::array<uint8_t, kChannels>, int32_t> known;
    for (std::size_t b = 0; b < barActivity.size(); ++b) {
        tBarChSuite bar;
        uint16_t mask = 0;
        for (int c = 0; c < kChannels; ++c) {
            const bool on = sounds(static_cast<int32_t>(b), c);
            // The state holds the channel's role where it sounds, while the mask records sounding
            // alone, so a sounding channel without a role still sets its bit.
            bar.chStates[static_cast<std::size_t>(c)] = on ? roles[static_cast<std::size_t>(c)] : uint8_t{kRoleNone};
            if (on)
                mask = static_cast<uint16_t>(mask | (1u << c));
        }
        // Bars with identical states share a label. The new id equals the position the suite is
        // about to take, and the mask is that of the first such bar.
        auto [it, fresh] = known.try_emplace(bar.chStates, static_cast<int32_t>(order.size()));
        if (fresh)
            order.push_back({it->second, mask, {0, 0}});
        bar.label = it->second;
        list.push_back(bar);
    }
}

int32_t analyzeChSuite::L(int32_t bar) const
{
    if (bar < 0 || static_cast<std::size_t>(bar) >= list.size())
        return -1;
    return list[static_cast<std::size_t>(bar)].label;
}

bool analyzeChSuite::has(int32_t bar) const
{
    // Suite ids are positions in the suite list until it is sorted at the end.
    const int32_t label = L(bar);
    if (label < 0 || static_cast<std::size_t>(label) >= order.size())
        return false;
    const tChSuite& s = order[static_cast<std::size_t>(label)];
    // A suite in which no channel sounds has mask 0 and is treated like a missing bar, so silence
    // takes no part in merging.
    return s.id == label && s.chMask != 0;
}

uint8_t analyzeChSuite::state(int32_t bar, int c) const
{
    if (bar < 0 || static_cast<std::size_t>(bar) >= list.size())
        return kRoleNone;
    return list[static_cast<std::size_t>(bar)].chStates[static_cast<std::size_t>(c)];
}

void analyzeChSuite::smoothIslands()
{
    const auto n = static_cast<int32_t>(list.size());
    if (n < 2)
        return;
    // Bar k is the possible island and i the bar to its left. Starting at -1 lets bar 0 be tested
    // against the pair on its right. With labels A A B C C the test at k = 2 finds a pair on both
    // sides, and resolveIsland() decides between them.
    for (int32_t i = -1; i <= n - 3; ++i) {
        const int32_t k = i + 1;
        const bool leftPair = has(i - 1) && has(i) && L(i - 1) == L(i);
        const bool sameAsLeft = has(i) && L(i) == L(k);
        const bool rightPair = has(i + 3) && L(i + 2) == L(i + 3);
        bool mergeLeft = has(i) && leftPair && !sameAsLeft && L(k) != L(k + 1);
        bool mergeRight = rightPair && L(k) != L(k + 1) && !sameAsLeft;
        if (!mergeLeft && !mergeRight)
            continue;
        // Read before any merge, so that the left merge works with the label found by the tests
        // above.
        const int32_t leftValue = L(i);
        resolveIsland(k, mergeLeft, mergeRight);
        if (mergeLeft)
            mergeIntoLeft(k, leftValue);
        // Runs second, so when both merges survive, the right one has the last word on the
        // island's superLabel and also changes its label.
        if (mergeRight)
            mergeIntoRight(k, L(i + 2));
    }
}

// Can withdraw the proposed merges but not add one. Each channel adds to a left and a right sum
// according to which neighbour the island resembles, some channel patterns forbid a merge
// outright, and the bar flags decide certain near ties.
void analyzeChSuite::resolveIsland(int32_t k, bool& mergeLeft, bool& mergeRight) const
{
    if (!has(k - 1) || !has(k))
        mergeLeft = false;
    if (!has(k) || !has(k + 1))
        mergeRight = false;
    if (!mergeLeft && !mergeRight)
        return;
    auto isActive = [](uint8_t v) { return v == kRoleMelody || v == kRoleGrace; };
    const tBarActivity* here = activity(k);
    const tBarActivity* before = activity(k - 1);
    const tBarActivity* after = activity(k + 1);
    int32_t SL = 0, SR = 0;
    for (int c = 0; c < kChannels; ++c) {
        const auto ci = static_cast<std::size_t>(c);
        const uint8_t e = state(k - 1, c), f = state(k, c), g = state(k + 1, c);
        int32_t left = 0, right = 0;
        // Shifts a channel's vote: a point already given to the other side is taken back, so the
        // balance between the sums can swing by 2.
        auto moveRight = [&] {
            if (left > 0)
                --left;
            ++right;
        };
        auto moveLeft = [&] {
            if (right > 0)
                --right;
            ++left;
        };
        if (e == f && f != g)
            ++left;
        else if (e != f && f == g)
            ++right;
        if (isActive(e)) {
            if (isActive(f) && !isActive(g)) {
                // The channel stops after the island. If it has no attack past the first quarter,
                // the island is already closer to the right-hand bar.
                if (here == nullptr || here->afterFirstQuarter[ci] == 0)
                    moveRight();
            } else if (!isActive(f) && !isActive(g)) {
                moveRight();
            }
        } else if (isActive(f)) {
            // The channel enters in the island. Without an attack in the first quarter it comes in
            // late, so the bar still leans to the left.
            if (here == nullptr || here->firstQuarter[ci] == 0)
                moveLeft();
        } else if (isActive(g)) {
            moveLeft();
        } else {
            // These four tests are reached when the channel is active in none of the three bars.
            // Where its state changes between 0 and 3, notes in the 0 bar, in the half next to
            // that boundary, forbid the merge across it.
            if (e == 0 && f == 0 && g == 3 && here != nullptr && here->secondHalf[ci] != 0)
                mergeRight = false;
            if (e == 0 && f == 3 && has(k - 1) && before != nullptr && before->secondHalf[ci] != 0)
                mergeLeft = false;
            if (e == 3 && f == 3 && g == 0 && has(k + 1) && after != nullptr && after->firstHalf[ci] != 0)
                mergeRight = false;
            if (e == 3 && f == 0 && here != nullptr && here->firstHalf[ci] != 0)
                mergeLeft = false;
            if (!mergeLeft && !mergeRight)
                return;
        }
        SL += left;
        SR += right;
    }
    // With sums at most 1 apart, the flags of the surrounding bars can rule out one side. Both
    // returns skip the comparison below, so the other merge stands if it was still proposed, even
    // without the higher sum.
    if (std::abs(SL - SR) <= 1) {
        auto d = [&](int32_t x) { return flags.isDbc(x); };
        if (!d(k)) {
            if (d(k + 1) && !d(k + 2)) {
                mergeRight = false;
                return;
            }
        } else if (!d(k - 1) && !d(k + 1)) {
            mergeLeft = false;
            return;
        }
    }
    if (mergeLeft && SL > SR) {
        mergeRight = false;
    } else if (mergeRight && SR > SL) {
        // What remains is a tie or a higher sum on a side that was not proposed. Both merges
        // survive just when both were proposed with equal sums above 0; otherwise the island stays
        // as it is.
        mergeLeft = false;
    } else if (!(mergeLeft && mergeRight && SL > 0 && SR > 0)) {
        mergeLeft = false;
        mergeRight = false;
    }
}

// Writes superLabel alone. Labels stay unchanged, so later steps of smoothIslands() still see the
// island as a separate suite.
void analyzeChSuite::mergeIntoLeft(int32_t k, int32_t v)
{
    const int32_t i = k - 1, island = L(k);
    const auto n = static_cast<int32_t>(list.size());
    // Spreads outward from the island over bars labelled v or like the island, and stops at the
    // first other label.
    for (int32_t x = i - 1; x >= 0 && (L(x) == v || L(x) == island); --x)
        list[static_cast<std::size_t>(x)].superLabel = v;
    for (int32_t x = k + 1; x < n && (L(x) == v || L(x) == island); ++x)
        list[static_cast<std::size_t>(x)].superLabel = v;
    for (int32_t x : {i, k})
        if (x >= 0 && x < n)
            list[static_cast<std::size_t>(x)].superLabel = v;
}

void analyzeChSuite::mergeIntoRight(int32_t k, int32_t v)
{
    const int32_t a = k + 1;
    const auto n = static_cast<int32_t>(list.size());
    // Unlike the left merge this also rewrites the label, so the next steps of smoothIslands() see
    // the island as part of the right-hand stretch.
    auto take = [&](int32_t x) {
        list[static_cast<std::size_t>(x)].label = v;
        list[static_cast<std::size_t>(x)].superLabel = v;
    };
    for (int32_t x = a + 1; x < n && L(x) == v; ++x)
        take(x);
    // Starts at the bar left of the island, which carries v when the same suite stands on both
    // sides, as in A A B A A.
    for (int32_t x = a - 2; x >= 0 && L(x) == v; --x)
        take(x);
    for (int32_t x : {a, k})
        if (x >= 0 && x < n)
            take(x);
}

} // namespace tess
