/*
 * Stateless lookups and tests over section records, bar labels and key or chord lists that the
 * caller supplies. Both part lookups go through searchPart, and both key-change tests through
 * rootChangesNear. The two candidate tests first reduce their records to one id per bar, then hand
 * over to isBarPatternInIds with a fixed kind mask. Only findTrkInfoWithPart reports a bad index
 * as an error.
 */
#include "model/CSmfUtilAnalysis.h"

#include "document/CNoteAlncLabel.h"
#include "document/CSecInfo.h"
#include "document/CTrkInfo.h"
#include "document/CodeMaps.h"
#include "model/CSmfUtilChordNames.h"
#include "model/NameTables.h"

#include <algorithm>
#include <array>

namespace tess {

namespace {

// `count` must not exceed the number of records, because the loop indexes without a check. The
// lowest matching index wins.
int32_t searchPart(const CSecInfo& sec, size_t count, int32_t k, uint32_t part)
{
    for (size_t i = 0; i < count; ++i) {
        if (k >= 0 && i == size_t(k))
            continue;
        if (sec.trkInfo[i].asgn.part == part)
            return int32_t(i);
    }
    return -1;
}

// numNote of one bar, 0 for a bar the record has no entry for.
int64_t notesInBar(const CTrkInfo& trk, int32_t bar)
{
    const auto& bars = trk.agregate.CountNote;
    if (bar < 0 || size_t(bar) >= bars.size())
        return 0;
    return bars[size_t(bar)].numNote;
}

// The list must be in rising time order, since the walk stops at the first entry past the window.
// Earlier entries only update `previous`, so an entry inside is compared with the root in force
// before it. With position 1920 and range 480, a new root at 1440 counts and one at 2400 does not.
template <class Entry>
bool rootChangesNear(const std::vector<Entry>& list, uint32_t position, uint32_t range, uint8_t Entry::*root)
{
    // Clamped because the unsigned subtraction would wrap: position 100 with range 480 starts at
    // 0.
    const uint32_t from = range > position ? 0 : position - range;
    // 64 bits: a window near the top of the tick range must not wrap.
    const uint64_t to = uint64_t(position) + range;
    uint8_t previous = rootcode::kC;
    for (const Entry& e : list) {
        if (e.time >= to)
            break;
        if (e.time >= from && e.*root != previous)
            return true;
        previous = e.*root;
    }
    return false;
}

} // namespace

Result CSmfUtilAnalysis::findTrkInfoWithPart(const CSecInfo& sec, int32_t k, uint32_t part, int32_t& found)
{
    found = -1;
    if (k >= 0 && size_t(k) >= sec.trkInfo.size())
        return fail(1);
    found = searchPart(sec, sec.trkInfo.size(), k, part);
    return kOk;
}

void CSmfUtilAnalysis::findSecTrkInfoWithPart(const CSecInfo& sec, int32_t k, uint32_t part, int32_t& found)
{
    // A section normally holds exactly 16 records; one read from a damaged
    // document may hold fewer.
    found = searchPart(sec, std::min<size_t>(16, sec.trkInfo.size()), k, part);
}

bool CSmfUtilAnalysis::compareTrkInfoStats(int32_t a, int32_t b, const std::vector<CTrkInfo>& trks)
{
    int64_t sumA = 0;
    int64_t sumB = 0;
    for (const CTrkInfo& t : trks) {
        sumA += notesInBar(t, a);
        sumB += notesInBar(t, b);
    }
    // Strictly greater, so equal bars give false and the test can serve as a sort order, fullest
    // bar first.
    return sumA > sumB;
}

bool CSmfUtilAnalysis::isMostlyChromatic(const CTrkInfo& trk)
{
    int64_t sum = 0;
    for (const tCountNote& c : trk.agregate.CountNote)
        sum += c.numNote;
    // The truncating division does not loosen the limit: 15 notes give 105 / 10 = 10, so 11
    // chromatic steps are needed.
    return int64_t(trk.agregate.sumCroma) > sum * 7 / 10;
}

uint8_t CSmfUtilAnalysis::getConvGroup(uint8_t conv)
{
    static constexpr std::array<uint8_t, 16> kGroups = {0, 1, 1, 1, 1, 2, 2, 2, 2, 1, 3, 3, 2, 1, 1, 1};
    return conv < kGroups.size() ? kGroups[conv] : 0;
}

uint8_t CSmfUtilAnalysis::getCtabFlags(uint8_t ctab)
{
    static constexpr std::array<uint8_t, 16> kFlags = {10, 34, 28, 12, 36, 12, 1, 1, 1, 12, 12, 12, 12, 0, 0, 0};
    return ctab < kFlags.size() ? kFlags[ctab] : 0;
}

uint32_t CSmfUtilAnalysis::getSectionIndex(std::string name)
{
    // The position in kSecKindNames is the returned kind, so the order of that table matters.
    for (size_t i = 0; i < kSecKindNames.size(); ++i) {
        if (kSecKindNames[i] == name)
            return uint32_t(i);
    }
    return 20;
}

bool CSmfUtilAnalysis::isBarPatternInIds(int32_t a, const std::vector<tSecCandidate>& candidates,
                                         const std::vector<uint32_t>& barStarts, const std::vector<int32_t>& barIds,
                                         uint32_t kindMask)
{
    if (a < 0 || size_t(a) >= candidates.size())
        return false;
    const size_t bars = std::min(barStarts.size(), barIds.size());
    const tSecCandidate& own = candidates[size_t(a)];
    std::vector<int32_t> ids;
    for (size_t i = 0; i < bars; ++i) {
        const uint32_t s = barStarts[i];
        if (own.timeS <= s && s < own.timeE)
            ids.push_back(barIds[i]);
    }
    if (ids.empty())
        return false;
    for (size_t i = 0; i < bars; ++i) {
        const uint32_t s = barStarts[i];
        if (std::find(ids.begin(), ids.end(), barIds[i]) == ids.end())
            continue;
        // Candidate a is not skipped, so if its own kind is in the mask, its own bars already give
        // true.
        for (const tSecCandidate& c : candidates) {
            const uint8_t kind = uint8_t(c.kind & 0xFF);
            // The limit of 32 comes first because shifting a 32-bit mask by 32 or more is
            // undefined.
            if (kind < 32 && (kindMask >> kind & 1u) && c.timeS <= s && s < c.timeE)
                return true;
        }
    }
    return false;
}

bool CSmfUtilAnalysis::isBarPatternInCandidates(int32_t a, uint8_t useSecond,
                                                const std::vector<tSecCandidate>& candidates,
                                                const std::vector<uint32_t>& barStarts,
                                                const std::vector<tBarPatternA>& patterns)
{
    std::vector<int32_t> ids;
    ids.reserve(patterns.size());
    // A second label of 0 means none, so that bar keeps its first label even when useSecond is
    // set.
    for (const tBarPatternA& p : patterns)
        ids.push_back(useSecond && p.superLabel != 0 ? p.superLabel : p.label);
    return isBarPatternInIds(a, candidates, barStarts, ids, 1u << 1);
}

bool CSmfUtilAnalysis::isBarPatternInCandidates2(int32_t a, uint8_t useSecond,
                                                 const std::vector<tSecCandidate>& candidates,
                                                 const std::vector<uint32_t>& barStarts,
                                                 const std::vector<CNoteAlncLabel>& patterns)
{
    std::vector<int32_t> ids;
    ids.reserve(patterns.size());
    for (const CNoteAlncLabel& p : patterns)
        ids.push_back(useSecond && p.subLabel != 0 ? p.subLabel : p.label);
    return isBarPatternInIds(a, candidates, barStarts, ids, 0x7u);
}

bool CSmfUtilAnalysis::hasKeyChangeNear(const std::vector<tKeySig>& keys, uint32_t position, uint32_t range)
{
    return rootChangesNear(keys, position, range, &tKeySig::root);
}

bool CSmfUtilAnalysis::hasKeyChangeNear(const std::vector<tChordInfo>& chords, uint32_t position, uint32_t range)
{
    return rootChangesNear(chords, position, range, &tChordInfo::root);
}

bool CSmfUtilAnalysis::isChordInScale(const tScaleTable& scale, uint8_t key, tChordInfo chord)
{
    if (chord.type >= CSmfUtilChordNames::kChordTypeCount)
        return false;
    const auto& tones = CSmfUtilChordNames::kChordTemplates[chord.type];
    const int root = rootCodeToPitchClass(chord.root);
    const int k = key % 12;
    // p is an absolute pitch class, while the template counts from the chord root and the scale
    // from the key. With root 7 and key 0, p = 11 reads template entry 4 and scale entry 11.
    // Adding 12 keeps the index from going negative when p lies below the root or key.
    for (int p = 0; p < 12; ++p) {
        if (tones[size_t((p - root + 12) % 12)] != 1)
            continue;
        if (scale[size_t((p - k + 12) % 12)] != 1)
            return false;
    }
    return true;
}

} // namespace tess
