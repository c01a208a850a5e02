// Loads arbitrary bytes as a song and, when the load succeeds, runs every
// measuring stage of the section analysis on it: bar flags, drum and rhythm
// alliance, channel suites, melody range and chroma. Whatever the song, each
// stage ends with lists bounded by the song's bars and candidates that start
// before they end.
#include "document/CodeMaps.h"
#include "engine/analysis/analyzeChSuite.h"
#include "engine/analysis/analyzeRhythmAlliance3.h"
#include "engine/analysis/analyzeSMF.h"
#include "engine/analysis/analyzeSMFbyDrumAlliance2.h"
#include "engine/orvath.h"
#include "engine/parts/estimateMelodyPart.h"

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
    CAnadInfo& a = e.anadInfo;
    const auto stepTicks = int32_t(quantizeStepTicks(uint16_t(info.division), e.config.qntData.qntLen) / 2);
    const tTimeSig sig{};
    analyzeSMF smf(&e.smf, &info, &a, &e.secCandidates, &e.config, &sig, stepTicks, StyleEnvPrm{0, 0, 1, 1});
    smf.markSongBarFlags();
    analyzeSMFbyDrumAlliance2 drums(&info, &a.drumBarLabels);
    analyzeRhythmAlliance3 rhythm(&info, stepTicks, &a.rhythmFillMarks, &a.rhythmRuns);
    analyzeChSuite suites(info, &e.config, a.barFlags, a.chSuiteList, a.chSuiteOrder, stepTicks);
    suites.applyRoles(info.trkInfo);
    smf.estimateMelodyRange(a.chSuiteList, e.secCandidates);
    std::vector<tRhythmRun> regions;
    smf.findChromaRegions(a.rhythmRuns, regions);

    const auto lines = static_cast<int32_t>(info.BarLine.size());
    if (a.chSuiteList.size() != info.BarLine.size())
        std::abort();
    const int32_t bars = std::max(lines, info.getMaxAreaCount()) + 2;
    for (const tRhythmRun& r : a.rhythmRuns)
        if (r.start < 0 || r.end > bars || r.group < 1)
            std::abort();
    if (a.rhythmFillMarks.size() > static_cast<std::size_t>(bars) ||
        a.drumBarLabels.size() > static_cast<std::size_t>(bars))
        std::abort();
    for (const tSecCandi& c : e.secCandidates)
        if (c.timeS >= c.timeE || c.kind != 3)
            std::abort();
    return 0;
}
