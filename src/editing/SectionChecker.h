#pragma once
// The rules of which section kinds may exist together and be played, and the
// routines that give a section a meter and keep its range on whole bars. A
// small value object over the core; nothing is cached.
#include <cstdint>

#include "model/SongTypes.h"

namespace tess {

class VelbrookCore;

class SectionChecker {
public:
    // Section kinds.
    static constexpr int kFirstFill = 4;
    static constexpr int kFirstIntro = 8;
    static constexpr int kFirstEnding = 12;
    static constexpr int kFirstCrossFill = 16;
    static constexpr int kKindCount = 20;
    // applySectionTimeSignature: the section could not be made.
    static constexpr int32_t kNoSection = 2;

    explicit SectionChecker(VelbrookCore* core) : m_core(core) {}

    static bool isFillSection(int kind) { return kind >= kFirstFill && kind < kFirstIntro; }
    static bool isIntroSection(int kind) { return kind >= kFirstIntro && kind < kFirstEnding; }
    static bool isEndingSection(int kind) { return kind >= kFirstEnding && kind < kFirstCrossFill; }
    static bool isCrossFillSection(int kind) { return kind >= kFirstCrossFill && kind < kKindCount; }
    static bool isLengthLimited(int kind) { return isFillSection(kind) || isCrossFillSection(kind); }
    static int getMainOfFill(int kind) { return isFillSection(kind) ? kind - kFirstFill : -1; }

    bool isSectionPresent(int kind) const;
    bool isFillWithoutMain(int kind) const;
    bool isMainWithFill(int kind) const;
    bool hasMainSection() const;
    bool hasFillRhythmConflict() const;
    bool hasTrackAttribute(int kind, int channel) const;
    bool canPlaySection(int kind, bool isPlaying) const;

    int32_t createOneBarSection(int kind, tTimeSig ts);
    int32_t snapSectionRange(int kind, uint32_t& begin, uint32_t& end);
    int32_t applySectionTimeSignature(int kind, tTimeSig ts);

    // One bar of a meter at the song's division.
    uint32_t barLength(tTimeSig ts) const;
    // The bar line `bars` bars from origin towards position (bars 0: the
    // nearest line whole bars from origin), in the kind's meter.
    uint32_t snapNear(int kind, uint32_t position, uint32_t origin, uint32_t bars) const;

private:
    VelbrookCore* m_core;
};

} // namespace tess
