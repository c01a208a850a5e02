// Consolidating a detected chord list: short chords go, then passing chords
// and chords that only restate a neighbour merge into it, pass after pass.
#include "ChordDetect/ChordDetect.h"

#include "document/CodeMaps.h"
#include "model/CSmfUtil.h"

#include <algorithm>

namespace tess {

namespace {

// Compared with a strict "greater than". Undamped scores are 1.0, 0.9, 0.1, 0.09, 0.01 or 0, so
// only the first two can merge a chord.
constexpr double kMergeThreshold = 0.5;

bool sameChord(const tChordInfo& a, const tChordInfo& b)
{
    return a.root == b.root && a.type == b.type && a.bassRoot == b.bassRoot && a.bassType == b.bassType;
}

// The order of the arguments matters: bit 0 of the comparison tells whether the tones of `a` all
// lie in `b`, not the reverse.
bool tonesWithin(const tChordInfo& a, const tChordInfo& b)
{
    uint8_t flags = 0;
    return (CSmfUtil::compareChordTones(a, b, flags) & 1u) != 0;
}

// Roots a semitone, a whole tone or a fifth apart rarely pass into each other.
double rootWeight(const tChordInfo& from, const tChordInfo& to)
{
    const int p1 = rootCodeToPitchClass(from.root);
    const int p2 = rootCodeToPitchClass(to.root);
    // Counted upwards from the earlier chord to the later one; adding 12 keeps it from going
    // negative. C to G gives 7 and weight 0.1, but G to C gives (0 - 7 + 12) % 12 = 5 and full
    // weight.
    const int interval = (p2 - p1 + 12) % 12;
    return interval == 1 || interval == 2 || interval == 7 ? 0.1 : 1.0;
}

// How strongly chord `me` belongs to its neighbour `other`.
double neighbourScore(const tChordMergeInfo& me, const tChordMergeInfo& other, bool within, double weight)
{
    // The bass is left out here, so the same chord over another bass scores 1.0 whatever the tone
    // comparison said.
    if (me.chord.root == other.chord.root && me.chord.type == other.chord.type)
        return 1.0;
    if (!within)
        return 0.0;
    if (me.partial)
        return 1.0;
    // With full weight a basic chord scores 0.9 against a basic neighbour and 0.1 against a richer
    // one, so only the first case passes the threshold.
    if (me.basic)
        return weight * (other.basic ? 0.9 : 0.1);
    return 0.0;
}

} // namespace

bool ChordDetect::isBasicType(uint8_t type) noexcept
{
    return type <= 2 || (type >= 8 && type <= 10) || (type >= 17 && type <= 21);
}

bool ChordDetect::isPartialType(uint8_t type) noexcept
{
    return type == 30 || type == 31 || type >= 34;
}

// Repeats until no chord is marked, because a merge creates new neighbours and new durations. It
// ends because a pass that reports a change leaves at least one chord marked, and applying the
// marks shortens the list.
Result ChordDetect::consolidate(const std::vector<uint32_t>& judgeTimes, uint16_t division,
                                const std::vector<tTimeSig>& /*timeSigs: no result depends on them*/,
                                uint32_t lastRelease, std::vector<tChordInfo>& chords)
{
    dropShortChords(judgeTimes, division, lastRelease, chords);
    std::vector<tChordMergeInfo> infos;
    for (;;) {
        scoreNeighbours(chords, lastRelease, infos);
        if (!decideMerges(infos))
            break;
        applyMerges(infos, chords);
    }
    return kOk;
}

void ChordDetect::dropShortChords(const std::vector<uint32_t>& judgeTimes, uint16_t division, uint32_t lastRelease,
                                  std::vector<tChordInfo>& chords)
{
    // The judgement times come in the order they were found, not sorted.
    auto isJudgeTime = [&](uint32_t t) { return std::find(judgeTimes.begin(), judgeTimes.end(), t) != judgeTimes.end(); };
    std::vector<tChordInfo> kept;
    kept.reserve(chords.size());
    for (size_t i = 0; i < chords.size(); ++i) {
        const uint32_t end = i + 1 < chords.size() ? chords[i + 1].time : lastRelease;
        // Unsigned, so start times must ascend and `lastRelease` must not lie before the last
        // start.
        const uint32_t duration = end - chords[i].time;
        // Exactly one quarter note still counts as short. A short chord stays only if it starts on
        // a judgement time and its predecessor does not. The predecessor is taken from the
        // original list, so earlier drops don't affect the verdict. A dropped chord's span falls
        // to the kept chord before it: with division 480 and starts 0, 960, 1200, dropping the one
        // at 960 lets the first run to 1200.
        if (duration > division ||
            (isJudgeTime(chords[i].time) && (i == 0 || !isJudgeTime(chords[i - 1].time))))
            kept.push_back(chords[i]);
    }
    chords.swap(kept);
}

void ChordDetect::scoreNeighbours(const std::vector<tChordInfo>& chords, uint32_t lastRelease,
                                  std::vector<tChordMergeInfo>& infos)
{
    const size_t n = chords.size();
    infos.assign(n, tChordMergeInfo{});
    // Types and durations are filled in for the whole list first, since the scoring loop also
    // reads them from the following chord.
    for (size_t j = 0; j < n; ++j) {
        tChordMergeInfo& m = infos[j];
        m.chord = chords[j];
        m.basic = isBasicType(m.chord.type);
        m.partial = isPartialType(m.chord.type);
        m.duration = (j + 1 < n ? chords[j + 1].time : lastRelease) - m.chord.time;
    }
    for (size_t j = 0; j < n; ++j) {
        tChordMergeInfo& m = infos[j];
        const bool hasPrev = j >= 1;
        const bool hasNext = j + 1 < n;
        if (hasPrev) {
            m.inPrev = tonesWithin(m.chord, chords[j - 1]);
            m.wPrev = rootWeight(chords[j - 1], m.chord);
            m.scorePrev = neighbourScore(m, infos[j - 1], m.inPrev, m.wPrev);
        }
        if (hasNext) {
            m.inNext = tonesWithin(m.chord, chords[j + 1]);
            m.wNext = rootWeight(m.chord, chords[j + 1]);
            m.scoreNext = neighbourScore(m, infos[j + 1], m.inNext, m.wNext);
        }
        // Unlike the score, this comparison includes the bass, so the chords on both sides must
        // match completely.
        m.prevEqNext = hasPrev && hasNext && sameChord(chords[j - 1], chords[j + 1]);
        // A chord far longer than its neighbour is no passing chord of it.
        if (hasPrev && uint64_t(m.duration) > 10 * uint64_t(infos[j - 1].duration))
            m.scorePrev *= 0.1;
        // The 64-bit product cannot overflow. Against a neighbour of 480 ticks, 4801 ticks is
        // damped and 4800 is not. A damped score is below the threshold yet not zero, so it also
        // blocks a one-sided merge the other way.
        if (hasNext && uint64_t(m.duration) > 10 * uint64_t(infos[j + 1].duration))
            m.scoreNext *= 0.1;
        if (m.inPrev && m.inNext && m.prevEqNext) {
            // Doubling comes after damping: 0.9 is capped at 1.0, while a damped 1.0 only reaches
            // 0.2 and still fails.
            m.scorePrev = std::min(2.0 * m.scorePrev, 1.0);
            m.scoreNext = std::min(2.0 * m.scoreNext, 1.0);
        }
    }
}

// Works from left to right. A mark towards the next chord is provisional, because that chord may
// revoke it on its own turn; a mark towards the previous chord is final.
bool ChordDetect::decideMerges(std::vector<tChordMergeInfo>& infos)
{
    bool changed = false;
    for (tChordMergeInfo& m : infos) {
        m.intoPrev = false;
        m.intoNext = false;
    }
    for (size_t j = 0; j < infos.size(); ++j) {
        tChordMergeInfo& m = infos[j];
        tChordMergeInfo* prev = j >= 1 ? &infos[j - 1] : nullptr;
        if (m.inPrev && m.inNext && m.prevEqNext && m.scorePrev > kMergeThreshold && m.scoreNext > kMergeThreshold) {
            // "into_both": the neighbours are one chord around this one.
            m.intoPrev = true;
            m.intoNext = true;
            // The previous chord must not merge into one that is about to disappear.
            if (prev)
                prev->intoNext = false;
            changed = true;
        } else if (m.scorePrev > kMergeThreshold && m.scoreNext == 0.0) {
            if (prev && prev->intoNext) {
                // Both chords want to merge into each other, and only one may go. On a tie the
                // earlier one survives; if this score is lower, this chord stays and takes over
                // the earlier one's start.
                if (m.scorePrev >= prev->scoreNext) {
                    m.intoPrev = true; // "into_prev"
                    prev->intoNext = false;
                    changed = true;
                }
            } else {
                m.intoPrev = true;
                changed = true;
            }
        } else if (m.scoreNext > kMergeThreshold && m.scorePrev == 0.0) {
            m.intoNext = true; // "into_next"
            changed = true;
        }
    }
    return changed;
}

void ChordDetect::applyMerges(const std::vector<tChordMergeInfo>& infos, std::vector<tChordInfo>& chords)
{
    std::vector<tChordInfo> kept;
    kept.reserve(infos.size());
    // The start a chord inherits from a dropped chord before it.
    bool carry = false;
    uint32_t carriedTime = 0;
    for (size_t j = 0; j < infos.size(); ++j) {
        const tChordMergeInfo& m = infos[j];
        // A chain of forward merges hands on its earliest start: if the chords at 0 and 480 both
        // go into the one at 960, that one is kept with time 0.
        const uint32_t time = carry ? carriedTime : m.chord.time;
        carry = false;
        if (m.intoPrev && m.intoNext) {
            // The skipped chord's own marks are ignored; the next pass scores the shortened list
            // afresh.
            ++j; // the chord after it is the one before it, continued
        } else if (m.intoNext) {
            carry = true;
            carriedTime = time;
        } else if (!m.intoPrev) {
            // A chord marked only towards the previous one is simply not copied, and the last kept
            // chord then lasts until the next kept start.
            tChordInfo c = m.chord;
            c.time = time;
            kept.push_back(c);
        }
    }
    chords.swap(kept);
}

} // namespace tess
