// The section analysis from end to end: the measuring stages, then the
// sections from the song's own section markers or by estimation.
#include "engine/OrvathConfig.h"
#include "engine/analysis/analyzeChSuite.h"
#include "engine/analysis/analyzeRhythmAlliance3.h"
#include "engine/analysis/analyzeSMF.h"
#include "engine/analysis/analyzeSMFbyDrumAlliance2.h"
#include "engine/analysis/evaAllianceSection.h"
#include "engine/analysis/estimateSectionCandidate.h"
#include "model/CSmfUtilMarkers.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace tess {

analyzeSMF::analyzeSMF(const CSmf* song_, CInfoSmf* smfInfo_, CAnadInfo* anadInfo_, std::vector<uint8_t>* prjBlock_,
                       std::vector<tSecCandi>* secCandidates_, const OrvathConfig* config_,
                       const tTimeSig* songTimeSig_, uint32_t options, int32_t stepTicks_,
                       const StyleEnvPrm& styleEnvPrm_)
    : analyzeSMF(song_, smfInfo_, anadInfo_, secCandidates_, config_, songTimeSig_, stepTicks_, styleEnvPrm_)
{
    // Set in the body because a delegating constructor cannot initialise members itself. The
    // analysis runs before construction ends, so the results are ready once the object exists.
    prjBlock = prjBlock_;
    analyze(options);
}

// The order of stages matters: the bar flags feed the suite analysis, its suite list feeds the
// melody range, and the rhythm runs feed both the chroma step and the labelling. A null song is
// allowed and skips the chroma step and the pair evaluation.
void analyzeSMF::analyze(uint32_t options)
{
    if (!smfInfo || !anadInfo || !secCandidates)
        return;
    CAnadInfo& a = *anadInfo;
    if (songTimeSig && songTimeSig->denominator != 0) {
        const uint32_t division = static_cast<uint32_t>(std::max(smfInfo->division, 1));
        // Dividing first gives the ticks of one beat unit: at division 480, 6/8 makes 480 * 4 / 8
        // = 240, times 6 is 1440.
        barTicks = division * 4 / songTimeSig->denominator * songTimeSig->numerator;
    }
    // A zero numerator ends up here. The bar length must not stay zero, because fitMarkerRanges
    // takes a remainder by it.
    if (barTicks == 0)
        barTicks = kDefaultBarTicks;
    // Cleared before the track check, so a song with too many track records leaves an empty list
    // instead of old candidates.
    secCandidates->clear();
    // One track record per MIDI channel; the stages' channel tables hold 16.
    if (smfInfo->trkInfo.size() > kMaxTrkRecords)
        return;
    std::vector<std::string> trace;

    markSongBarFlags();
    analyzeSMFbyDrumAlliance2(smfInfo, &a.drumBarLabels);
    analyzeRhythmAlliance3(smfInfo, stepTicks, &a.rhythmFillMarks, &a.rhythmRuns, &trace);
    {
        const analyzeChSuite suites(*smfInfo, config, a.barFlags, a.chSuiteList, a.chSuiteOrder, stepTicks, &trace);
        suites.applyRoles(smfInfo->trkInfo);
    }
    estimateMelodyRange(a.chSuiteList, *secCandidates);

    const int32_t variCount = styleEnvPrm.VariCount;
    if ((options & kFromMarkers) && smfInfo->sectionMarkers.hasAllowedSection(variCount)) {
        // A last marker range runs to the end of the song.
        smfInfo->sectionMarkers.buildSectionRanges(variCount, static_cast<uint32_t>(std::max(smfInfo->SongLength, 0)),
                                                   *secCandidates);
        fitMarkerRanges();
        makeSections();
    } else {
        std::vector<tRhythmRun> chroma;
        // When the step is skipped, chroma stays empty and is handed to the estimator that way.
        if (variCount == 0 && song)
            findChromaRegions(a.rhythmRuns, chroma);
        const estimateSectionCandidate est(config, *smfInfo, a.chSuiteList, a.barFlags, stepTicks, styleEnvPrm,
                                           a.rhythmFillMarks, chroma);
        est.labelBySuites(a.chSuiteOrder, a.rhythmRuns, *secCandidates, &trace);
        const uint32_t mask = CSmfUtilMarkers::allowedSectionMask(variCount);
        // The shift binds tighter than the &, so this tests bit 9 of the allowed sections. Intro C
        // below also needs the interlude setting in the config.
        if (mask >> 9 & 1u)
            addIntroB();
        if (mask >> 13 & 1u)
            addEndingB();
        if (config && config->asgnInterlude && (mask >> 10 & 1u))
            addIntroC();
        std::vector<tSecPairEval> pairs;
        if (song)
            evaAllianceSection(*song, *smfInfo, *secCandidates, pairs, &trace);
        // A failed main search leaves what was named before it.
        discard(est.assignSectionNames(a.chSuiteList, a.drumBarLabels, a.rhythmRuns, pairs, *secCandidates),
                "partial");
        // The fallback comes before the length limits so that a "Main A" it supplies is limited
        // too. makeSections must come last, since it copies names and times.
        guaranteeMainA();
        limitLengthsByName();
        makeSections();
    }
    // Only the candidate list is sorted here; the sections were already added in the earlier
    // order. Candidates with equal start times may end up in either order.
    std::sort(secCandidates->begin(), secCandidates->end(),
              [](const tSecCandi& x, const tSecCandi& y) { return x.timeS < y.timeS; });
}

void analyzeSMF::fitMarkerRanges()
{
    const auto fillLen = static_cast<uint8_t>(config ? config->maxLenFill : 1);
    for (tSecCandi& c : *secCandidates) {
        if (c.name.empty())
            continue;
        const std::string_view name = c.name;
        const uint32_t len = c.timeE - c.timeS;
        const bool isFill = name.starts_with("Fill");
        // An empty or reversed range is caught first, as len would be zero or wrapped. With 1920
        // ticks a bar, a "Main" of 3840 is left alone, while a "Fill" of 3840 is cut although it
        // is whole bars, because a fill must be exactly one bar to pass.
        const bool needs = !(c.timeS < c.timeE) || static_cast<int64_t>(len) % static_cast<int64_t>(barTicks) != 0 ||
                           (isFill && len != barTicks);
        if (needs) {
            if (name.starts_with("Intro") || name.starts_with("Ending") || name.starts_with("Main"))
                limitFromStart(255, c);
            else if (isFill)
                limitFromStart(fillLen, c);
        }
        // Runs for every named candidate, including names that none of the branches above handles.
        makeOneBar(c);
    }
}

void analyzeSMF::makeSections()
{
    for (const tSecCandi& c : *secCandidates) {
        if (c.name.empty())
            continue;
        CSecInfo sec;
        sec.timeS = static_cast<int32_t>(c.timeS);
        sec.timeE = static_cast<int32_t>(c.timeE);
        sec.name = c.name;
        // Each section gets the same key, the one in force at the first listed key's tick,
        // wherever the section starts. Without key information the key fields keep their defaults.
        if (!smfInfo->KS.empty()) {
            // Of several keys at the song's first key tick the last is in force.
            const tKeyInfo* first = &smfInfo->KS.front();
            for (const tKeyInfo& other : smfInfo->KS)
                if (other.time == first->time)
                    first = &other;
            const tKeyInfo& k = *first;
            // A non-zero mode shifts the key by 12, so key 3 is stored as 3 or as 15.
            const auto key = static_cast<uint8_t>(k.key + (k.mode != 0 ? 12 : 0));
            sec.keySigSmf = sec.keySigEst = sec.keySigMan = key;
        }
        anadInfo->fabriSec.addSecInfo(std::move(sec));
    }
}

} // namespace tess
