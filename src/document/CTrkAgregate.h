#pragma once
// Note statistics of one channel ("agregate" in the project document). The
// analysis fills it; the track record holds, copies and queries it.
#include <array>
#include <cstdint>
#include <vector>

#include "document/CDistributeInfo.h"

namespace tess {

// Note counts of one bar.
struct tCountNote {
    int32_t numNote = 0;                 // notes sounding in the bar
    std::array<uint32_t, 4> NoteNo{};    // bit n%32 of word n/32: note n sounds
    uint8_t area = 0;                    // bit 0 first half, bit 1 second half
    std::vector<uint16_t> rhythm;        // per step: bit p, pitch class p starts
    bool operator==(const tCountNote&) const = default;
};

class CTrkAgregate {
public:
    uint8_t existNote = 0;
    uint8_t minNote = 0;
    uint8_t maxNote = 127;
    int32_t sumUpperBass = 0;
    int32_t sumLowerBass = 0;
    int32_t sumLongNote = 0;
    int32_t sumShortNote = 0;
    int32_t sumTooShortNote = 0;
    int32_t sumChord = 0;
    int32_t sumVocalRange = 0;
    int32_t sumCroma = 0;
    uint8_t mono = 0;
    uint8_t monoMelo = 0;        // not stored
    int32_t multiMeloCount = 0;  // not stored
    uint8_t meloSeq = 0;         // not stored
    int32_t meloSeqCount = 0;    // not stored
    uint8_t hasCrashNote = 0;
    uint8_t hasPbMoreHalfTone = 0;
    uint8_t hasLowNote = 0;      // not stored
    std::vector<tCountNote> CountNote;  // one per bar from bar 0
    std::vector<uint8_t> usedNotes;     // ascending, distinct; not stored
    std::vector<tNoteBar> DBC;          // crash-cymbal hits near bar lines

    CTrkAgregate() = default;
    CTrkAgregate(const CTrkAgregate&) = default;
    CTrkAgregate& operator=(const CTrkAgregate&) = default;
    ~CTrkAgregate() = default;

    void reset();
    bool operator==(const CTrkAgregate&) const = default;
};

} // namespace tess
