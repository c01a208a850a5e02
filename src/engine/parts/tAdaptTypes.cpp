#include "engine/parts/tAdaptTypes.h"

#include <algorithm>
#include <array>

namespace tess {

tNoteIndex::tNoteIndex(CEvntList& list) : m_list(&list)
{
    const size_t n = list.size();
    m_pos.reserve(n);
    m_off.assign(n, kNone);
    // One pass: each note-off ends the earliest note-on of its number still
    // waiting, so two overlapping notes of one pitch keep a note-off each
    // (moved to different pitches, neither is left sounding).
    std::array<std::vector<size_t>, 128> waiting;
    std::array<size_t, 128> firstWaiting{};
    size_t i = 0;
    for (auto it = list.begin(); it != list.end(); ++it, ++i) {
        m_pos.push_back(it);
        CEvnt* e = *it;
        if (!e)
            continue;
        m_lastTime = std::max(m_lastTime, e->time());
        if (e->data1() > 127)
            continue;
        CEvntAccessor acc(e);
        const uint8_t note = e->data1();
        if (acc.isNoteOff()) {
            std::vector<size_t>& queue = waiting[note];
            if (firstWaiting[note] < queue.size())
                m_off[queue[firstWaiting[note]++]] = i;
            if (firstWaiting[note] == queue.size()) {
                queue.clear();
                firstWaiting[note] = 0;
            }
        } else if (acc.isNoteOn()) {
            waiting[note].push_back(i);
        }
    }
}

size_t tNoteIndex::indexOf(tEvPos p) const
{
    if (p == m_list->end())
        return kNone;
    if (m_byEvent.size() != m_pos.size()) {
        m_byEvent.clear();
        m_byEvent.reserve(m_pos.size());
        for (size_t i = 0; i < m_pos.size(); ++i)
            m_byEvent.emplace_back(*m_pos[i], i);
        std::sort(m_byEvent.begin(), m_byEvent.end());
    }
    const CEvnt* e = *p;
    auto it = std::lower_bound(m_byEvent.begin(), m_byEvent.end(), std::make_pair(e, size_t{0}));
    // A list may hold one event twice: take the entry at this very position.
    for (; it != m_byEvent.end() && it->first == e; ++it)
        if (m_pos[it->second] == p)
            return it->second;
    return kNone;
}

} // namespace tess
