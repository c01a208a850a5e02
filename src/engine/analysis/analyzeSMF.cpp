/*
 * Stores the pointers and settings an analysis works on, and gives the stages a checked lookup of
 * bar lines in which a bar outside the list yields kNoTime.
 */
#include "engine/analysis/analyzeSMF.h"

namespace tess {

analyzeSMF::analyzeSMF(const CSmf* song_, CInfoSmf* smfInfo_, CAnadInfo* anadInfo_,
                       std::vector<tSecCandi>* secCandidates_, const OrvathConfig* config_,
                       const tTimeSig* songTimeSig_, int32_t stepTicks_, const StyleEnvPrm& styleEnvPrm_)
    : song(song_), smfInfo(smfInfo_), anadInfo(anadInfo_), secCandidates(secCandidates_), config(config_),
      songTimeSig(songTimeSig_), styleEnvPrm(styleEnvPrm_), stepTicks(stepTicks_)
{
}

uint32_t analyzeSMF::barLine(int32_t bar) const
{
    const auto& lines = smfInfo->BarLine;
    // The negative test comes first because the cast would turn -1 into a huge index.
    if (bar < 0 || static_cast<std::size_t>(bar) >= lines.size())
        return kNoTime;
    return lines[static_cast<std::size_t>(bar)];
}

} // namespace tess
