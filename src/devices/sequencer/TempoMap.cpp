/*
 * Converts between song ticks and microseconds by way of a list of tempo changes. build has to run
 * for a song before the other methods can answer for it. They pick one entry of the list and scale
 * the distance to it by that entry's tempo; with an empty list the default tempo applies.
 */
#include "devices/sequencer/TempoMap.h"

#include "model/CSmf.h"

namespace tess {

void TempoMap::build(const CSmf* song)
{
    m_entries.clear();
    m_firstTempo = 0;
    m_division = kFallbackDivision;
    if (!song)
        return;
    const auto division = static_cast<int16_t>(song->getHead().getDivision());
    if (division > 0)
        m_division = static_cast<uint16_t>(division);
    const CTrk* track = song->getTrack(0);
    if (!track)
        return;
    for (const CEvnt* e : track->getEvents()) {
        if (!e || e->status() != 0xFF || e->metaType() != 0x51)
            continue;
        if (e->dataLength() != 3 || !e->dataPtr())
            break; // a damaged tempo event ends the map here
        const uint8_t* d = e->dataPtr();
        // Big-endian 24-bit value: the bytes 07 A1 20 give 500000.
        const uint64_t tempo = uint64_t{d[0]} << 16 | uint64_t{d[1]} << 8 | d[2];
        if (tempo == 0)
            continue;
        if (m_entries.empty()) {
            m_firstTempo = tempo;
            // The stretch before the first tempo event runs at that tempo.
            m_entries.push_back({e->time(), uint64_t{e->time()} * tempo / m_division, tempo});
            continue;
        }
        const Entry& prev = m_entries.back();
        const uint64_t tick = e->time();
        // At 480 ticks per quarter, tempo 500000 at tick 480 starts at 500000; a change at tick
        // 960 then starts at 1000000. The subtraction is unsigned, so ticks must not decrease.
        const uint64_t time = prev.time + prev.tempo * (tick - prev.tick) / m_division;
        m_entries.push_back({tick, time, tempo});
    }
}

const TempoMap::Entry& TempoMap::entryAtTick(uint64_t tick) const
{
    // Finds the last entry at or before the tick, or entry 0 for an earlier tick. The list must
    // not be empty.
    size_t i = 0;
    while (i + 1 < m_entries.size() && m_entries[i + 1].tick <= tick)
        ++i;
    return m_entries[i];
}

uint64_t TempoMap::timeOf(uint64_t tick) const
{
    if (m_entries.empty())
        return tick * kDefaultTempo / m_division;
    const Entry& e = entryAtTick(tick);
    if (tick >= e.tick)
        return e.time + (tick - e.tick) * e.tempo / m_division;
    // Before the first entry its tempo is run backwards, stopping at 0 because the result is
    // unsigned.
    const uint64_t back = (e.tick - tick) * e.tempo / m_division;
    return e.time > back ? e.time - back : 0;
}

uint64_t TempoMap::tickSpan(uint64_t a, uint64_t b) const
{
    if (a < b)
        return 0;
    return timeOf(a) - timeOf(b);
}

uint64_t TempoMap::timeToTick(uint64_t now, uint64_t start, uint64_t offset) const
{
    // The offset becomes a time before the elapsed part is added, so tempo changes in between
    // count. A clock reading before start counts as no time elapsed.
    const uint64_t total = timeOf(offset) + (now >= start ? now - start : 0);
    if (m_entries.empty())
        return total * m_division / kDefaultTempo;
    size_t i = 0;
    while (i + 1 < m_entries.size() && m_entries[i + 1].time <= total)
        ++i;
    const Entry& e = m_entries[i];
    if (total >= e.time)
        return e.tick + (total - e.time) * m_division / e.tempo;
    const uint64_t back = (e.time - total) * m_division / e.tempo;
    return e.tick > back ? e.tick - back : 0;
}

} // namespace tess
