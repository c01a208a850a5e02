#pragma once
// Small decisions the analyses share: part lookups over a section's track
// records, the channel-table code maps, section kinds by name, bar-pattern
// tests over section candidates, and chord/key checks.
#include "model/ResultCode.h"
#include "model/SongTypes.h"
#include "model/tBarPatternA.h"
#include "model/tKeySig.h"
#include "model/tScaleTable.h"
#include "model/tSecCandidate.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tess {

class CSecInfo;
class CTrkInfo;
class CNoteAlncLabel;

struct CSmfUtilAnalysis {
    // First track record other than k whose style part is `part`; `found` is
    // -1 when there is none. k at or past the end gives 0x80000001 (found -1);
    // a negative k skips nothing.
    static Result findTrkInfoWithPart(const CSecInfo& sec, int32_t k, uint32_t part, int32_t& found);
    // The same over the section's first 16 records (fewer when it holds fewer).
    static void findSecTrkInfoWithPart(const CSecInfo& sec, int32_t k, uint32_t part, int32_t& found);
    // Are more notes counted in bar a than in bar b over all the records?
    static bool compareTrkInfoStats(int32_t a, int32_t b, const std::vector<CTrkInfo>& trks);
    // More than 70 % of the counted notes are chromatic steps.
    static bool isMostlyChromatic(const CTrkInfo& trk);

    // Group 0..3 of a note-conversion rule; 16 and above give 0.
    static uint8_t getConvGroup(uint8_t conv);
    // Bit mask of a channel-table kind; 13 (none) and above give 0.
    static uint8_t getCtabFlags(uint8_t ctab);
    // Section kind 0..19 of an exact section name, 20 for any other text.
    static uint32_t getSectionIndex(std::string name);

    // Does some bar inside a qualifying candidate carry a pattern id that a
    // bar of candidate a carries? `barIds` holds one id per bar; only bars
    // that also have a bar start take part. `kindMask` bit n admits kind n.
    // An index outside the candidate list gives false.
    static bool isBarPatternInIds(int32_t a, const std::vector<tSecCandidate>& candidates,
                                  const std::vector<uint32_t>& barStarts, const std::vector<int32_t>& barIds,
                                  uint32_t kindMask);
    // Over candidates of kind 1, with ids from first-kind records.
    static bool isBarPatternInCandidates(int32_t a, uint8_t useSecond, const std::vector<tSecCandidate>& candidates,
                                         const std::vector<uint32_t>& barStarts,
                                         const std::vector<tBarPatternA>& patterns);
    // Over candidates of kind 0, 1 or 2, with ids from alliance labels.
    static bool isBarPatternInCandidates2(int32_t a, uint8_t useSecond, const std::vector<tSecCandidate>& candidates,
                                          const std::vector<uint32_t>& barStarts,
                                          const std::vector<CNoteAlncLabel>& patterns);

    // Does the root code change at an entry in [position - range, position +
    // range)? The first entry is compared with natural C (0x31).
    static bool hasKeyChangeNear(const std::vector<tKeySig>& keys, uint32_t position, uint32_t range);
    // The same over a chord list: the chord roots stand for the keys.
    static bool hasKeyChangeNear(const std::vector<tChordInfo>& chords, uint32_t position, uint32_t range);
    // Every chord tone on a degree marked 1 of the scale laid over `key`
    // (pitch class); chords without a type give false.
    static bool isChordInScale(const tScaleTable& scale, uint8_t key, tChordInfo chord);
    static bool dumpScaleTable(const tScaleTable& scale, uint8_t key, tChordInfo chord)
    {
        return isChordInScale(scale, key, chord);
    }
};

} // namespace tess
