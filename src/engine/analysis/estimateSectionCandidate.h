#pragma once
// The analysis object that carries the inputs of the per-bar labelling and
// of the naming of main and fill sections, and the conventions of the section
// candidate list they both work on. It owns nothing: every list belongs to
// the engine or to the analysis driver, and outlives the object.
#include "document/CInfoSmf.h"
#include "engine/StyleEnvPrm.h"
#include "engine/analysis/tChSuite.h"
#include "engine/analysis/tRhythmRun.h"
#include "document/CNoteAlncLabel.h"
#include "engine/analysis/tSecPairEval.h"
#include "model/CBarFlags.h"
#include "model/ResultCode.h"
#include "model/SongTypes.h"
#include "model/tSecCandidate.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tess {

class OrvathConfig;

// What a candidate-list entry is.
enum tSecCandiKind : uint8_t {
    kCandiInst = 0,      // intro or ending placed by the added-section passes (named)
    kCandiMain = 1,      // main section named by the main search
    kCandiFill = 2,      // fill section named by the naming
    kCandiInstRange = 3, // instrumental passage without melody
    kCandiMainA = 4,     // the fallback "Main A"
    kCandiFill5 = 5,     // not produced by the analysis
    kCandiInst6 = 6,     // not produced by the analysis
    kCandiMain7 = 7,     // not produced by the analysis
    kCandiFillBar = 8,   // fill-bar candidate
    kCandiMainRule = 9,  // main candidate, with its labelling rule
    kCandiFillRule = 10, // fill candidate next to a main candidate, with its rule
    kCandiNone = 11,     // default; named ranges from song markers
};

class estimateSectionCandidate {
public:
    estimateSectionCandidate(const OrvathConfig* config, const CInfoSmf& info,
                             const std::vector<tBarChSuite>& chSuiteList, const CBarFlags& barFlags,
                             int32_t stepTicks, const StyleEnvPrm& env, const std::vector<uint8_t>& rhythmFillMarks,
                             const std::vector<tRhythmRun>& chroma);
    virtual ~estimateSectionCandidate() = default;

    // The per-bar labelling, the main search and the naming of sections are
    // operations of this object too, in files of their own.

    // The label a kind is shown under; empty for kind 11 and unknown kinds.
    // Kinds 9 and 10 are shown with their rule number after the label.
    static std::string_view kindLabel(uint32_t kind);
    static bool isAssigned(uint32_t kind) { return (kind & 0xFF) <= 2; }
    static bool isInstrumental(uint32_t kind);
    static bool isMainLike(uint32_t kind);

    // Bar of a tick over the song's bar lines (0 before the first).
    int32_t barOf(uint32_t tick) const;
    // The bars an entry covers: [first, end).
    void coveredBars(const tSecCandi& c, int32_t& first, int32_t& end) const;

    // The configured Main length in bars; never 0, since the loop rules take
    // bar numbers modulo it.
    int32_t mainLength() const;

    // Turns the bars' channel-suite labels into main (9), fill (10) and
    // fill-bar (8) candidates: steps 0 to 45 in order. Returns 0.
    int32_t labelBySuites(const std::vector<tChSuite>& chSuiteOrder, const std::vector<tRhythmRun>& rhythmRuns,
                          std::vector<tSecCandi>& secCandidates, std::vector<std::string>* trace = nullptr) const;
    // One step of the labelling; steps without a rule add nothing.
    void labelStep(int32_t step, const std::vector<tChSuite>& chSuiteOrder, const std::vector<tRhythmRun>& rhythmRuns,
                   std::vector<tSecCandi>& secCandidates) const;
    // A fill bar right before phrase start s or at bar e after the stretch
    // becomes a kind-10 candidate: 1 before, 2 after, 0 none.
    int32_t addFillNeighbour(int32_t step, int32_t s, int32_t e, std::vector<tSecCandi>& secCandidates) const;

    // Names the mains and their fills, appending them to the list. 0, or the
    // first failing main search's code nested under step 1.
    Result assignSectionNames(const std::vector<tBarChSuite>& suites, const std::vector<CNoteAlncLabel>& drumBarLabels,
                              const std::vector<tRhythmRun>& rhythmRuns, const std::vector<tSecPairEval>& pairRecords,
                              std::vector<tSecCandi>& list) const;
    // Ranks the main candidates for main name nameIndex (0 "Main A" .. 3) and
    // appends the winner as a named main. 0 also when nothing is appended.
    Result searchSection(int32_t nameIndex, const std::vector<tBarChSuite>& suites,
                         const std::vector<CNoteAlncLabel>& drumBarLabels, const std::vector<tSecPairEval>& pairRecords,
                         const std::vector<tRhythmRun>& rhythmRuns, std::vector<tSecCandi>& list) const;

    static constexpr std::string_view kMainNames[4] = {"Main A", "Main B", "Main C", "Main D"};
    static constexpr std::string_view kFillNames[4] = {"Fill In AA", "Fill In BB", "Fill In CC", "Fill In DD"};

protected:
    const OrvathConfig* config;
    const CInfoSmf& info;
    const std::vector<uint32_t>& barLines;
    const std::vector<tBarChSuite>& chSuiteList;
    const std::vector<uint8_t>& rhythmFillMarks;
    const CBarFlags& barFlags;
    const std::vector<tTimeSig>& timeSigs; // only to print ticks as bar, beat, tick
    uint16_t division;
    int32_t stepTicks;
    StyleEnvPrm env;
    const std::vector<tRhythmRun>& chroma; // filled only for VariCount 0

private:
    // Standard scores of every channel's per-bar share of notes in the bar's
    // first half; the same for every main search, so measured once.
    const std::vector<std::vector<double>>& frontRatioScores() const;
    mutable std::vector<std::vector<double>> frontScores;
    mutable bool frontScoresDone = false;
};

} // namespace tess
