// Loads arbitrary bytes as a song and, when the load succeeds, runs the whole
// section analysis on it: from its section markers and by estimation, for
// two- and four-main styles. Whatever the song, the candidate list ends sorted
// by start, every section comes from a named candidate and no range runs
// backwards.
#include "document/CodeMaps.h"
#include "engine/analysis/analyzeSMF.h"
#include "engine/orvath.h"
#include "engine/parts/estimateMelodyPart.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tess;
    orvath e;
    if (e.loadSmfBytes(std::vector<uint8_t>(data, data + size), u"fuzz") != kOk)
        return 0;
    discard(estimateMelodyPart(&e.config).judgeSong(e.smfInfo.trkInfo), "fuzz");
    CInfoSmf& info = e.smfInfo;
    const auto stepTicks = int32_t(quantizeStepTicks(uint16_t(info.division), e.config.qntData.qntLen) / 2);
    tTimeSig sig{};
    if (!info.TS.empty() && info.TS.front().denominator != 0)
        sig = info.TS.front();
    // The last byte picks the path and the style family.
    const uint8_t pick = size > 0 ? data[size - 1] : 0;
    const uint32_t options = (pick & 1) ? analyzeSMF::kFromMarkers : 0;
    e.config.maxLenMain = static_cast<uint8_t>(pick & 0x10 ? 0 : 4);
    e.anadInfo.fabriSec.clear();
    analyzeSMF run(&e.smf, &info, &e.anadInfo, nullptr, &e.secCandidates, &e.config, &sig, options, stepTicks,
                   StyleEnvPrm{0, static_cast<uint8_t>(pick >> 1 & 1), 1, 1});

    const auto& list = e.secCandidates;
    if (!std::is_sorted(list.begin(), list.end(),
                        [](const tSecCandi& a, const tSecCandi& b) { return a.timeS < b.timeS; }))
        std::abort();
    const auto named = std::count_if(list.begin(), list.end(), [](const tSecCandi& c) { return !c.name.empty(); });
    if (static_cast<std::size_t>(named) != e.anadInfo.fabriSec.sections.size())
        std::abort();
    for (const tSecCandi& c : list)
        if (c.timeS > c.timeE)
            std::abort();
    return 0;
}
