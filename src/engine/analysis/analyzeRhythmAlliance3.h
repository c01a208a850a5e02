#pragma once
// Reads the drum part as a sequence of bars: marks fill bars (bars whose drums
// stand out from the bars around them), finds runs of bars that repeat one
// groove, stretches where the drums alternate between two bars or rest while
// others play, and gives runs of the same groove one group number. All work
// is done by the constructor.
#include "engine/analysis/RhythmScoreMatrix.h"
#include "engine/analysis/analyzeSMFbyDrumAllianceSupper.h"
#include "engine/analysis/tRhythmRun.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tess {

// A stretch between runs, with the runs around it (indexes into the run
// list, -1 none).
struct tRhythmStretch {
    int32_t start = 0;
    int32_t end = 0;
    int32_t prevRun = -1;
    int32_t nextRun = -1;
};

class analyzeRhythmAlliance3 : public analyzeSMFbyDrumAllianceSupper {
public:
    static constexpr uint8_t kFill = 4;

    // `stepTicks`: the note-distribution step in ticks. The trace list may be
    // null; nothing is written into it.
    analyzeRhythmAlliance3(const CInfoSmf* songInfo, int32_t stepTicks, std::vector<uint8_t>* rhythmFillMarks,
                           std::vector<tRhythmRun>* rhythmRuns, std::vector<std::string>* trace = nullptr);

    // Removes run r from the list; the stretches' references to r become -1
    // and those to later runs move down with them.
    static void removeRun(std::vector<tRhythmRun>& runs, std::vector<tRhythmStretch>& stretches, int32_t r);

private:
    using Scores = std::vector<double>;

    // Bar-level measures.
    void collectBarPatterns();
    void buildMatrix(RhythmScoreMatrix& m, bool (*use)(uint8_t note), std::size_t onlyCell) const;
    void findNoteFills();
    void markIsolatedFills(const RhythmScoreMatrix& s, const Scores& z, std::vector<uint8_t>& marks) const;

    // Runs, stretches and groups.
    void findSimilarRuns();
    bool checkRunBar(std::size_t b, std::size_t j, std::vector<std::size_t>& hist,
                     std::vector<uint32_t>& present) const;
    void extendRuns();
    void adjustRunBoundaries();
    void findFillsInRuns();
    void pruneBusyFills();
    void addAlternatingStretches();
    void findGaps(std::vector<tRhythmStretch>& gaps) const;
    void findAlternatingStretches(const std::vector<tRhythmStretch>& gaps, std::vector<tRhythmStretch>& out) const;
    void moveStretchBoundaries(std::vector<tRhythmStretch>& stretches);
    void groupRuns(int32_t kind, int32_t& counter);
    void addDrumlessStretches();
    void numberGroupsByBalance();
    void extendDrumlessStretches();

    // Helpers.
    int32_t idx(int32_t bar) const;
    bool active(int32_t bar) const { return idx(bar) >= 0; }
    uint8_t mark(int32_t bar) const;
    void setMark(int32_t bar);
    double S(int32_t i, int32_t j) const { return scores(static_cast<std::size_t>(i), static_cast<std::size_t>(j)); }
    int32_t halfStepsOf(int32_t bar, int32_t divisor) const;
    static void sortRuns(std::vector<tRhythmRun>& runs);

    int32_t stepTicks;
    std::vector<uint8_t>* M;         // fill marks, owned by the analysis record
    std::vector<tRhythmRun>* runs;   // owned by the analysis record
    std::vector<tDrumNoteCells> cells;
    std::vector<int32_t> A;          // measured active bars, ascending
    std::vector<int32_t> allActive;  // every bar in which a drum note sounds
    std::vector<int32_t> position;   // per bar up to the last active: index in A or -1
    RhythmScoreMatrix scores;        // S
    Scores Z;                        // density scores per active position
    std::vector<int32_t> R;          // per-note fill bars
};

} // namespace tess
