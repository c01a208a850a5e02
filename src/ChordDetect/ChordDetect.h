#pragma once
// Chord changes of one section. The section's notes go through the
// chord-recognition library in time order, the library's chord is read at a
// fixed grid of sample points and every change is kept; then, when asked,
// short and passing chords are consolidated away.
//
// The library has one state per process: two detectors must never run at the
// same time. GUI thread (inside the synchronous analysis).
#include "ChordDetect/PryneChordRecognizer.h"
#include "model/ResultCode.h"
#include "model/SongTypes.h"

#include <cstdint>
#include <vector>

namespace tess {

class CSmf;

// The sampling clock: within each half beat starting at G the samples are G
// (Just), G + D/12 (Delay) and G + D/12 + 7D/24 (Pre). `phase` names the
// timing kind of the sample the next advance gives.
struct tJudgeClock {
    static constexpr uint8_t kNextJust = 0;
    static constexpr uint8_t kNextDelay = 1;
    static constexpr uint8_t kNextPre = 16;

    uint32_t division = 480; // ticks per quarter note
    uint32_t time = 0;
    uint8_t phase = kNextDelay;

    void advance() noexcept;
};

// One chord while consolidating.
struct tChordMergeInfo {
    tChordInfo chord;
    bool basic = false;   // Maj, Maj6, Maj7, min, min6, min7, dim, dim7, 7, 7sus4, 7b5
    bool partial = false; // 1+8, 1+5 or no chord at all (34 and up)
    bool inPrev = false;  // every chord tone is one of the previous chord's
    bool inNext = false;
    bool prevEqNext = false;
    double wPrev = 0.0; // root-interval weights
    double wNext = 0.0;
    uint32_t duration = 0; // ticks
    double scorePrev = 0.0;
    double scoreNext = 0.0;
    bool intoPrev = false;
    bool intoNext = false;
};

class ChordDetect {
public:
    // The consolidation switch is the analysis configuration's "consolidate
    // chord detection" byte. `chords` is emptied and refilled; the detection
    // runs here, its result is kept for result().
    ChordDetect(const CSmf& image, const std::vector<uint32_t>& judgeTimes, uint16_t division,
                const std::vector<tTimeSig>& timeSigs, uint8_t consolidateSwitch, std::vector<tChordInfo>& chords);
    ChordDetect(const ChordDetect&) = delete;
    ChordDetect& operator=(const ChordDetect&) = delete;
    virtual ~ChordDetect();

    // 0, or why the detection failed (the chord list then holds what was
    // found before the failure).
    [[nodiscard]] Result result() const noexcept { return m_result; }

    // Failure codes of the detection pass.
    static constexpr Result kNotOneTrack = fail(1);
    static constexpr Result kTrackMissing = fail(2);
    static constexpr Result kDivisionTooSmall = fail(6); // the clock would not move below 4 ticks

    static constexpr uint8_t kNoChordType = 34; // "cc"
    static constexpr uint8_t kLastTableType = 58;
    static constexpr uint8_t kNoBassType = 127;

    // The detection pass, then (switch on) the consolidation. Nested codes:
    // detection step 2, consolidation step 3.
    [[nodiscard]] static Result run(PryneChordRecognizer& recognizer, const CSmf& image,
                                    const std::vector<uint32_t>& judgeTimes, uint16_t division,
                                    const std::vector<tTimeSig>& timeSigs, uint8_t consolidateSwitch,
                                    std::vector<tChordInfo>& chords);
    // `lastRelease` (E) is the latest note-off seen; it ends the last chord.
    [[nodiscard]] static Result detectChordChanges(PryneChordRecognizer& recognizer, const CSmf& image,
                                                   uint8_t consolidateSwitch, uint16_t division,
                                                   const std::vector<tTimeSig>& timeSigs,
                                                   std::vector<tChordInfo>& chords, uint32_t& lastRelease);
    // Root and bass are the library's pitch classes.
    static void storeChordReading(uint8_t root, uint8_t type, uint8_t bassRoot, uint32_t sampleTime,
                                  uint32_t lastOnset, uint32_t lastRelease, uint8_t consolidateSwitch,
                                  std::vector<tChordInfo>& chords);
    [[nodiscard]] static Result consolidate(const std::vector<uint32_t>& judgeTimes, uint16_t division,
                                            const std::vector<tTimeSig>& timeSigs, uint32_t lastRelease,
                                            std::vector<tChordInfo>& chords);
    static void dropShortChords(const std::vector<uint32_t>& judgeTimes, uint16_t division, uint32_t lastRelease,
                                std::vector<tChordInfo>& chords);
    static void scoreNeighbours(const std::vector<tChordInfo>& chords, uint32_t lastRelease,
                                std::vector<tChordMergeInfo>& infos);
    // True when some chord is marked to merge.
    static bool decideMerges(std::vector<tChordMergeInfo>& infos);
    static void applyMerges(const std::vector<tChordMergeInfo>& infos, std::vector<tChordInfo>& chords);

    static bool isBasicType(uint8_t type) noexcept;
    static bool isPartialType(uint8_t type) noexcept;

private:
    PryneChordRecognizer m_recognizer;
    Result m_result = kOk;
};

} // namespace tess
