// Melody channel choice: which channels of the song carry the melody.
#include "engine/parts/estimateMelodyPart.h"

#include "engine/parts/standardDeviation.h"

#include <algorithm>
#include <array>

namespace tess {

namespace {

constexpr double kTooShortLimit = 0.9; // candidates need fewer too-short notes than this ratio
constexpr double kPairRatio = 0.7;     // of two candidates, one below 0.7 x the other goes
constexpr double kLowScore = 39.0;     // of three or more, a standard score below this goes

struct tMelodyCandidate {
    size_t channel = 0;
    double activeBars = 0;
    double vocalRatio = 0;
    double singleRatio = 0;
    double sequenceRatio = 0;
};

double ratio(double part, double total)
{
    return total > 0 ? part / total : 0.0;
}

tMelodyCandidate candidateOf(size_t ch, const CTrkInfo& t)
{
    const CTrkAgregate& a = t.agregate;
    const double total = a.sumLongNote + a.sumShortNote;
    tMelodyCandidate c;
    c.channel = ch;
    c.activeBars = static_cast<double>(std::count_if(a.CountNote.begin(), a.CountNote.end(),
                                                     [](const tCountNote& n) { return n.numNote != 0; }));
    c.vocalRatio = ratio(a.sumVocalRange, total);
    // Notes in multiMeloCount are subtracted, so a larger value means a purer single line. All
    // four values are better when larger, which lets prune treat them alike.
    c.singleRatio = ratio(total - a.multiMeloCount, total);
    c.sequenceRatio = ratio(a.meloSeqCount, total);
    return c;
}

std::vector<tMelodyCandidate> collect(const std::vector<CTrkInfo>& list, bool strict)
{
    std::vector<tMelodyCandidate> out;
    for (size_t ch = 0; ch < list.size(); ++ch) {
        const CTrkInfo& t = list[ch];
        const CTrkAgregate& a = t.agregate;
        const double total = a.sumLongNote + a.sumShortNote;
        // A channel without long or short notes has total 0, for which ratio gives 0, so it passes
        // the too-short test.
        if (t.asgn.atri != kAtriMelody || ratio(a.sumTooShortNote, total) >= kTooShortLimit)
            continue;
        if (strict && !(a.monoMelo && a.meloSeq))
            continue;
        out.push_back(candidateOf(ch, t));
    }
    return out;
}

// One pruning step on one value of every candidate.
void prune(std::vector<tMelodyCandidate>& cands, double tMelodyCandidate::*value)
{
    if (cands.size() == 2) {
        const double a = cands[0].*value;
        const double b = cands[1].*value;
        if (a < kPairRatio * b)
            cands.erase(cands.begin());
        else if (b < kPairRatio * a)
            cands.erase(cands.begin() + 1);
        return;
    }
    if (cands.size() < 3)
        return;
    std::vector<double> values, scores;
    for (const tMelodyCandidate& c : cands)
        values.push_back(c.*value);
    tStdDevStats stats;
    // scores is read below with the candidates' index, so calc has to deliver one score per value
    // in the same order.
    standardDeviation().calc(values, scores, stats);
    std::vector<tMelodyCandidate> kept;
    for (size_t i = 0; i < cands.size(); ++i)
        if (scores[i] >= kLowScore)
            kept.push_back(cands[i]);
    cands = std::move(kept);
}

void mark(CTrkInfo& t)
{
    t.setMelo(true);
    t.setEnable(false);
}

} // namespace

Result estimateMelodyPart::judgeSong(std::vector<CTrkInfo>& list) const
{
    std::vector<tMelodyCandidate> cands = collect(list, true);
    // Each step works on the survivors of the one before, so the order matters, and a field of
    // three that shrinks to two switches to the pair rule. A lone strict candidate skips pruning.
    if (cands.size() >= 2) {
        prune(cands, &tMelodyCandidate::activeBars);
        prune(cands, &tMelodyCandidate::vocalRatio);
        prune(cands, &tMelodyCandidate::singleRatio);
        prune(cands, &tMelodyCandidate::sequenceRatio);
    } else if (cands.empty()) {
        // No channel met the strict flags: the search is repeated without them, and only the bar
        // count prunes this wider choice.
        cands = collect(list, false);
        if (cands.size() >= 2)
            prune(cands, &tMelodyCandidate::activeBars);
    }
    if (!cands.empty()) {
        // The most bars with notes win, and a tie goes to the lower channel.
        std::stable_sort(cands.begin(), cands.end(), [](const tMelodyCandidate& a, const tMelodyCandidate& b) {
            return a.activeBars != b.activeBars ? a.activeBars > b.activeBars : a.channel < b.channel;
        });
        mark(list[cands.front().channel]);
    }

    // Channels of the melody's voice that are Melody too.
    std::vector<std::array<uint8_t, 3>> voices;
    // The voices are gathered before more channels are marked. Channels that already had the
    // melody flag when the call began contribute theirs too.
    for (const CTrkInfo& t : list)
        if (t.isMelo())
            voices.push_back(t.asgn.pro);
    for (CTrkInfo& t : list)
        if (!t.isMelo() && t.asgn.atri == kAtriMelody &&
            std::find(voices.begin(), voices.end(), t.asgn.pro) != voices.end())
            mark(t);

    // A song whose every sounding channel would be melody keeps none.
    const bool accompanied = std::any_of(list.begin(), list.end(), [](const CTrkInfo& t) {
        return !t.isMelo() && t.existNote() && !t.isIgnored();
    });
    if (!accompanied) {
        // Resets both flags that mark sets on every channel, including flags that were set before
        // this call.
        for (CTrkInfo& t : list) {
            t.setMelo(false);
            t.setEnable(true);
        }
    }
    return kOk;
}

} // namespace tess
