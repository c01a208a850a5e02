#pragma once
// Per-bar yes/no flags of the section analysis: each analysis step clears its
// own flag and sets it again for the bars it finds; the section-candidate
// estimation reads them.
#include <cstdint>
#include <vector>

namespace tess {

// One bar's flags, each 0 or 1.
struct tBarFlagRec {
    uint8_t Count = 0;    // count-in bars at the start of the song
    uint8_t DBC = 0;      // crash cymbal at the bar line
    uint8_t ending = 0;   // ending range
    uint8_t inst = 0;     // intro, ending and further candidate ranges
    uint8_t intro = 0;    // intro range
    uint8_t IrrMeter = 0; // one odd bar between two equal time signatures
    uint8_t tempo = 0;    // bars the tempo-distribution step reports
    bool operator==(const tBarFlagRec&) const = default;
};

class CBarFlags {
public:
    // Bar indexes come from song ticks; a tick far out in a broken song must
    // not make the array grow to gigabytes. A million bars is days of music.
    static constexpr int32_t kMaxBars = 1 << 20;

    // Getters answer false for an index outside the array. Setters grow the
    // array to index + 1 records first; a negative index or one at or above
    // kMaxBars is ignored and the setter answers false.
    bool isCount(int32_t bar) const { return get(bar, &tBarFlagRec::Count); }
    bool isDbc(int32_t bar) const { return get(bar, &tBarFlagRec::DBC); }
    bool isEnding(int32_t bar) const { return get(bar, &tBarFlagRec::ending); }
    bool isInst(int32_t bar) const { return get(bar, &tBarFlagRec::inst); }
    bool isIntro(int32_t bar) const { return get(bar, &tBarFlagRec::intro); }
    bool isIrrMeter(int32_t bar) const { return get(bar, &tBarFlagRec::IrrMeter); }
    bool isTempo(int32_t bar) const { return get(bar, &tBarFlagRec::tempo); }

    bool setCount(int32_t bar) { return set(bar, &tBarFlagRec::Count); }
    bool setDbc(int32_t bar) { return set(bar, &tBarFlagRec::DBC); }
    bool setEnding(int32_t bar) { return set(bar, &tBarFlagRec::ending); }
    bool setInst(int32_t bar) { return set(bar, &tBarFlagRec::inst); }
    bool setIntro(int32_t bar) { return set(bar, &tBarFlagRec::intro); }
    bool setIrrMeter(int32_t bar) { return set(bar, &tBarFlagRec::IrrMeter); }
    bool setTempo(int32_t bar) { return set(bar, &tBarFlagRec::tempo); }

    void clearCount() { clear(&tBarFlagRec::Count); }
    void clearDbc() { clear(&tBarFlagRec::DBC); }
    void clearEnding() { clear(&tBarFlagRec::ending); }
    void clearInst() { clear(&tBarFlagRec::inst); }
    void clearIntro() { clear(&tBarFlagRec::intro); }
    void clearIrrMeter() { clear(&tBarFlagRec::IrrMeter); }
    void clearTempo() { clear(&tBarFlagRec::tempo); }

    // Cuts the array or grows it with all-zero records; a negative count
    // empties it and the count is capped at kMaxBars.
    void resize(int32_t count);
    int32_t size() const { return static_cast<int32_t>(bars.size()); }
    const tBarFlagRec* record(int32_t bar) const;

private:
    using Flag = uint8_t tBarFlagRec::*;

    bool get(int32_t bar, Flag flag) const;
    bool set(int32_t bar, Flag flag);
    void clear(Flag flag);

    std::vector<tBarFlagRec> bars;
};

} // namespace tess
