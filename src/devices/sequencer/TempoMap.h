#pragma once
// Ticks to microseconds for one song: the tempo events of track 0, each with
// the time at which it starts. All arithmetic in unsigned 64 bits. A song
// whose division is not a positive tick count (0, or SMPTE as a negative
// signed value) is played at 480 ticks per quarter; a tempo of 0 is ignored,
// so nothing here divides by 0.
#include <cstdint>
#include <vector>

namespace tess {

class CSmf;

class TempoMap {
public:
    static constexpr uint64_t kDefaultTempo = 500000; // microseconds per quarter
    static constexpr uint16_t kFallbackDivision = 480;

    struct Entry {
        uint64_t tick;
        uint64_t time;
        uint64_t tempo;
    };

    void build(const CSmf* song);
    uint64_t timeOf(uint64_t tick) const;
    // 0 when a < b, else timeOf(a) - timeOf(b).
    uint64_t tickSpan(uint64_t a, uint64_t b) const;
    // The tick that plays at clock time now, when tick `offset` played at `start`.
    uint64_t timeToTick(uint64_t now, uint64_t start, uint64_t offset) const;

    uint64_t firstTempo() const { return m_firstTempo; }
    uint16_t division() const { return m_division; }
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    const Entry& entryAtTick(uint64_t tick) const;

    uint64_t m_firstTempo = 0;
    uint16_t m_division = kFallbackDivision;
    std::vector<Entry> m_entries;
};

} // namespace tess
