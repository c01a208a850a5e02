#include "engine/parts/tAdaptTypes.h"

#include <algorithm>
#include <array>

namespace tess {

tNoteIndex::tNoteIndex(CEvntList& list) : m_list(&list)
{
    m_pos.reserve(list.size());
    for (auto it = list.begin(); it != list.end(); ++it)
        m_pos.push_back(it);
    m_off.assign(m_pos.size(), kNone);
    // Backwards: the nearest later note-off of each note number.
    std::array<size_t, 128> nextOff;
    nextOff.fill(kNone);
    for (size_t i = m_pos.size(); i-- > 0;) {
        CEvnt* e = *m_pos[i];
        if (e)
            m_lastTime = std::max(m_lastTime, e->time());
        if (!e || e->data1() > 127)
            continue;
        CEvntAccessor acc(e);
        if (acc.isNoteOff())
            nextOff[e->data1()] = i;
        else if (acc.isNoteOn())
            m_off[i] = nextOff[e->data1()];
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
