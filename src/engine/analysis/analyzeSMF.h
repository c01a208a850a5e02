#pragma once
// The section analysis of a loaded song. This class holds the driver's inputs
// and the stages that measure the song before sections are named: bar flags,
// chroma similarity, melody range and instrumental ranges. Each stage reads
// the song information and writes into the analysis record or the candidate
// list it is given. Engine thread only; lives for one analysis.
#include "document/CInfoSmf.h"
#include "engine/StyleEnvPrm.h"
#include "engine/analysis/CAnadInfo.h"
#include "engine/analysis/tChSuite.h"
#include "engine/analysis/tRhythmRun.h"
#include "model/CSmf.h"
#include "model/SongTypes.h"
#include "model/tSecCandidate.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tess {

class OrvathConfig;

class analyzeSMF {
public:
    static constexpr uint32_t kNoTime = 0xFFFFFFFFu; // -1: no such tick
    static constexpr uint32_t kDefaultBarTicks = 3840;
    // A song information with more track records than MIDI channels is not
    // analysed.
    static constexpr std::size_t kMaxTrkRecords = 16;

    // Stores the inputs (none owned) and sets the tick members to "none".
    // `song` may be null for stages that only read the song information. The
    // driver's run over all stages and the naming passes are operations of
    // this class as well, in files of their own.
    analyzeSMF(const CSmf* song, CInfoSmf* smfInfo, CAnadInfo* anadInfo, std::vector<tSecCandi>* secCandidates,
               const OrvathConfig* config, const tTimeSig* songTimeSig, int32_t stepTicks,
               const StyleEnvPrm& styleEnvPrm);
    // The whole analysis: stores the inputs and runs analyze(options).
    // `prjBlock` is kept for the caller's sake only.
    analyzeSMF(const CSmf* song, CInfoSmf* smfInfo, CAnadInfo* anadInfo, std::vector<uint8_t>* prjBlock,
               std::vector<tSecCandi>* secCandidates, const OrvathConfig* config, const tTimeSig* songTimeSig,
               uint32_t options, int32_t stepTicks, const StyleEnvPrm& styleEnvPrm);
    analyzeSMF(const analyzeSMF&) = delete;
    analyzeSMF& operator=(const analyzeSMF&) = delete;
    virtual ~analyzeSMF() = default;

    // Tempo, IrrMeter, Count and DBC flags of every bar.
    void markSongBarFlags();
    void markIrrMeterBars();
    void markCountBars();

    // Repeating passages in harmony and melody, as weighted copies of the
    // rhythm runs that cover them; appended to `regions`.
    void findChromaRegions(const std::vector<tRhythmRun>& rhythmRuns, std::vector<tRhythmRun>& regions);

    // First note, melody start and end; intro, ending and instrumental bar
    // flags; kind-3 candidates for passages without melody.
    void estimateMelodyRange(const std::vector<tBarChSuite>& chSuiteList, std::vector<tSecCandi>& candidates);
    void markInstrumentalBars(const std::vector<tBarChSuite>& chSuiteList, int32_t firstBar, int32_t lastBar,
                              int32_t meloFirst, int32_t meloLast, int32_t heldBar,
                              std::vector<tSecCandi>& candidates);

    // Option bit: sections from the song's section markers.
    static constexpr uint32_t kFromMarkers = 0x200;
    // The whole analysis, from the bar flags to the named sections.
    void analyze(uint32_t options);

    // Range operations on one candidate (bars of the song meter).
    void makeOneBar(tSecCandi& cand) const;
    void limitFromStart(uint8_t maxBars, tSecCandi& cand) const;
    void limitFromEnd(uint8_t maxBars, tSecCandi& cand) const;
    void fitIntroRange(uint8_t maxBars, tSecCandi& cand) const;
    void fitEndingRange(uint8_t maxBars, tSecCandi& cand) const;
    // Intro and ending sections made from instrumental candidates.
    void addIntroB();
    void addEndingB();
    void addIntroC();
    // The "Main A" fallbacks; each answers whether it did something.
    bool renameToMainA();
    bool addMainAFromCandidate();
    bool addMainAFromBusiestBar();
    // Without a "Main A", the fallbacks in turn until one does something.
    void guaranteeMainA();
    void limitLengthsByName();
    // The marker path's fitting of named ranges to whole bars.
    void fitMarkerRanges();
    // One section per named candidate, in list order.
    void makeSections();

    uint32_t getBarTicks() const { return barTicks; }
    void setBarTicks(uint32_t ticks) { barTicks = ticks; }
    uint32_t getFirstNoteTime() const { return firstNoteTime; }
    uint32_t getMelodyStartTime() const { return melodyStartTime; }
    uint32_t getMelodyLastBarTime() const { return melodyLastBarTime; }

protected:
    const CSmf* song;
    CInfoSmf* smfInfo;
    CAnadInfo* anadInfo;
    std::vector<tSecCandi>* secCandidates;
    const OrvathConfig* config;
    const tTimeSig* songTimeSig;
    std::vector<uint8_t>* prjBlock = nullptr;
    StyleEnvPrm styleEnvPrm;
    uint32_t barTicks = kDefaultBarTicks;
    uint32_t firstNoteTime = kNoTime;
    uint32_t melodyStartTime = kNoTime;
    uint32_t melodyLastBarTime = kNoTime;
    int32_t stepTicks;

private:
    int32_t barIndex(uint32_t tick) const;
    // First bar from s - 1 below `limit` where a label (or super label)
    // stretch begins; s when there is none.
    int32_t alignStart(int32_t s, int32_t limit, bool labelNonZero) const;
    // Bar line `bar`, or kNoTime outside the list.
    uint32_t barLine(int32_t bar) const;
};

} // namespace tess
