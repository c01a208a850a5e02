// The analysis of a loaded song into the style's section list, the
// re-analysis of one section and the part post-processing.
#include "engine/orvath.h"

#include "document/CodeMaps.h"
#include "document/timeSigMngr.h"
#include "engine/VelbrookCore.h"
#include "engine/analysis/analyzeSMF.h"
#include "engine/parts/estimateMelodyPart.h"
#include "engine/parts/partAssigner.h"
#include "model/CSmfWrapper.h"
#include "model/NameTables.h"

#include <array>

namespace tess {

namespace {

constexpr char kNoFile[] = "no file is specified!";
constexpr char kMelodyFailed[] = "Melody Part estimation failed!";
constexpr char kAnalyzeFailed[] = "analyzing failed!";
constexpr uint32_t kBuilderOptions = 0x21; // quantise, judge the melody, chords and key per section
constexpr uint32_t kByPartMarkers = 0x400;
constexpr uint32_t kResetStyleMixer = 0x100;
constexpr uint8_t kPostAnalyzeMode = 3;

// Clears the engine on the way out unless the analysis got through.
class errProcAnalyze : public orvath::errProc {
public:
    using orvath::errProc::errProc;
    // clear() leaves errorString alone, so the message set just before a failing return survives
    // this cleanup.
    ~errProcAnalyze() override
    {
        if (m_armed)
            m_owner.clear();
    }
};

} // namespace

// Runs in a fixed order: melody estimate, section list, per-section build, part assignment,
// post-processing. Each stage works on what the earlier ones left in smfInfo, anadInfo and mixer.
// The number given to fail or nest tells the caller which stage stopped, and any failure empties
// the engine through the guard.
Result orvath::analyzeSmf(uint32_t options, bool estimateMelody)
{
    const estimateMelodyPart estimator(&config);
    errProcAnalyze guard(*this);
    errorString.clear();
    VelbrookCore::reportProgress();
    if (smf.getTrackCount() == 0) {
        errorString = kNoFile;
        return fail(1);
    }
    VelbrookCore::reportProgress();
    anadInfo.fabriSec.clear();
    if (estimateMelody) {
        if (const Result e = estimator.judgeSong(smfInfo.trkInfo)) {
            errorString = kMelodyFailed;
            return nest(e, 2);
        }
    }
    // Integer division rounds down: a step of 15 ticks gives 7.
    const int32_t halfStep =
        quantizeStepTicks(static_cast<uint16_t>(smfInfo.division), config.qntData.qntLen) / 2;
    // Read while the section list is still empty; the same value goes into the analysis and is
    // later set on all the sections it found.
    const tTimeSig songTs = timeSigMngr(&anadInfo.fabriSec, &mixer.getSetup()).getSongTimeSignature();
    {
        // Fills the section list and the candidates in its constructor.
        const analyzeSMF analysis(&smf, &smfInfo, &anadInfo, &prjBlock, &secCandidates, &config, &songTs, options,
                                  halfStep, StyleEnvPrm);
    }

    tStyleBuildPrm build;
    build.exportMode = 0;
    build.smallFill = StyleEnvPrm.FillAcmp == 1 ? 1 : 0;
    tTempoPrm tempo = tempoRecord();
    // Has to follow the analysis, which fills the list, and precede the builder, which works on
    // those sections.
    timeSigMngr(&anadInfo.fabriSec, &mixer.getSetup()).setAllTimeSignature(songTs);
    {
        // The section images serve only this builder call; the block frees them before the parts
        // are assigned.
        std::array<CSmf, kSectionSlots> images;
        // The builder bits are added to whatever the caller passed, so 0x400 arrives as 0x421.
        if (const Result e = builderAnalyzeSections(parser, srcImage, smfInfo, options | kBuilderOptions, images,
                                                    mixer, anadInfo.fabriSec, build, tempo)) {
            errorString = kAnalyzeFailed;
            return nest(e, 3);
        }
    }
    tempoMainA = tempo.tempoMainA;
    VelbrookCore::reportProgress();

    // Needs both the option bit and a marker in the song: with 0x400 set but no part marker, the
    // ordinary assignment runs.
    const bool byMarkers = (options & kByPartMarkers) != 0 && smfInfo.hasPartMarker();
    {
        const partAssigner assigner(&config, StyleEnvPrm.SffVersion == 0, StyleEnvPrm.FillAcmp == 1);
        const Result e = byMarkers ? assigner.assignStylePartsByMarker(smfInfo, anadInfo.fabriSec, mixer)
                                   : assigner.assignStyleParts(smfInfo, anadInfo.fabriSec, mixer);
        if (failed(e)) {
            errorString = kAnalyzeFailed;
            return nest8(e, 0x14);
        }
    }
    VelbrookCore::reportProgress();
    if (const Result e = postAnalyzeParts(byMarkers, anadInfo.fabriSec)) {
        errorString = kAnalyzeFailed;
        return nest(e, 5);
    }
    // Waits until the parts and keys are final, since the pairs are collected from the sections.
    rebuildVariConvertInfo();
    VelbrookCore::reportProgress();
    // Only a run that reaches this point keeps its result; every earlier return leaves the guard
    // armed.
    guard.disarm();
    return kOk;
}

// Only the keys and low limits go to the list passed in; the mixer and the playback copy are
// always the engine's own.
Result orvath::postAnalyzeParts(bool byMarkers, CFabricateSec& sections)
{
    (void)byMarkers; // the markers have done their work in the assignment
    if (const Result e = reapplyPartKeys(sections))
        return e;
    rebuildSmfMixer();
    // Drops the user's style volume edits, which belong to the previous analysis.
    mixer.resetStyleMixer();
    if (const Result e = CSmfWrapper(&smf).toSingleTrack(SmfForPlay))
        return nest(e, 3);
    return kOk;
}

// Both passes work on a copy that is stored only when they succeed. If the third section fails, it
// stays as it was, but the first two already carry their new values.
Result orvath::reapplyPartKeys(CFabricateSec& sections) const
{
    const partAssigner assigner(&config, StyleEnvPrm.SffVersion == 0, StyleEnvPrm.FillAcmp == 1);
    for (int32_t i = 0; i < static_cast<int32_t>(sections.sections.size()); ++i) {
        const CSecInfo* sec = sections.getSecInfo(i);
        if (!sec)
            continue;
        CSecInfo copy = *sec;
        if (const Result e = assigner.applySectionKey(kPostAnalyzeMode, config.estimateSplit, copy))
            return nest(e, 1);
        if (const Result e = assigner.setLowLimits(kPostAnalyzeMode, config.estimateSplit, copy))
            return nest(e, 2);
        sections.setSecInfo(i, copy);
    }
    return kOk;
}

// Runs without the clearing guard, so a failure does not empty the engine, and it reports by
// result code alone, leaving errorString untouched. Unlike analyzeSmf, it passes the options on
// without adding the builder bits.
Result orvath::reanalyzeSection(uint32_t slot, uint32_t options)
{
    // The slot indexes kSecKindNames below, so the bound must be checked first.
    if (slot >= kSectionSlots)
        return fail(3);
    int32_t index = -1;
    if (failed(anadInfo.fabriSec.findSecIndexByName(kSecKindNames[slot], index)) || index < 0)
        return fail(3);
    const CSecInfo* sec = anadInfo.fabriSec.getSecInfo(index);
    if (!sec)
        return fail(1);
    tStyleBuildPrm build;
    build.exportMode = 1;
    build.smallFill = StyleEnvPrm.FillAcmp == 1 ? 1 : 0;
    tTempoPrm tempo = tempoRecord();
    // A list holding just this section keeps the builder away from the others; its entry 0 goes
    // back to the original index once the build succeeds.
    CFabricateSec one;
    one.addSecInfo(*sec);
    std::array<CSmf, kSectionSlots> images;
    if (const Result e = builderAnalyzeSections(parser, srcImage, smfInfo, options, images, mixer, one, build,
                                                tempo))
        return nest(e, 2);
    const CSecInfo* done = one.getSecInfo(0);
    if (!done)
        return fail(3);
    anadInfo.fabriSec.setSecInfo(index, *done);
    tempoMainA = tempo.tempoMainA;
    if (options & kResetStyleMixer)
        mixer.resetStyleMixer();
    return kOk;
}

} // namespace tess
