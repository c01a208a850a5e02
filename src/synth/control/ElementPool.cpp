#include "synth/control/ElementPool.h"

#include "synth/control/ControlTables.h"
#include "synth/control/PART_C.h"
#include "synth/control/RenderLink.h"
#include "synth/drivers/ElementDriverSet.h"

namespace tess::kvsyn::pelmar {

void ElementPool::init(ElementDriverSet* elements)
{
    m_elements = elements;
    m_peak = 0;
    resize(kCapacity);
}

void ElementPool::resize(int n)
{
    if (n < 1 || n > kCapacity)
        return;
    m_usable = n;
    m_freeHead = m_freeTail = m_activeHead = m_activeTail = -1;
    m_activeCount = m_activePartCount = 0;
    for (int i = 0; i < kCapacity; ++i) {
        m_nodes[i] = Node{};
        if (i < n)
            append(i, false);
    }
}

void ElementPool::unlink(int i)
{
    Node& node = m_nodes[i];
    int& head = node.active ? m_activeHead : m_freeHead;
    int& tail = node.active ? m_activeTail : m_freeTail;
    if (node.prev >= 0)
        m_nodes[node.prev].next = node.next;
    else
        head = node.next;
    if (node.next >= 0)
        m_nodes[node.next].prev = node.prev;
    else
        tail = node.prev;
    node.prev = node.next = -1;
}

void ElementPool::append(int i, bool active)
{
    Node& node = m_nodes[i];
    node.active = active;
    int& head = active ? m_activeHead : m_freeHead;
    int& tail = active ? m_activeTail : m_freeTail;
    node.prev = tail;
    node.next = -1;
    if (tail >= 0)
        m_nodes[tail].next = i;
    else
        head = i;
    tail = i;
}

int ElementPool::takeFree(ElementDriverSet** out, int n)
{
    int got = 0;
    for (int i = m_freeHead; i >= 0 && got < n; i = m_nodes[i].next) {
        m_nodes[i].score = 1;
        out[got++] = &m_elements[i];
    }
    return got;
}

void ElementPool::activate(ElementDriverSet* element, PART_C* part)
{
    const int i = element->index();
    if (m_nodes[i].active || i >= m_usable)
        return;
    unlink(i);
    append(i, true);
    ++m_activeCount;
    if (part) {
        if (part->poolCount == 0)
            ++m_activePartCount;
        ++part->poolCount;
    }
}

void ElementPool::release(ElementDriverSet* element, PART_C* part)
{
    const int i = element->index();
    if (!m_nodes[i].active)
        return;
    unlink(i);
    append(i, false);
    --m_activeCount;
    if (part) {
        if (part->poolCount > 0)
            --part->poolCount;
        if (part->poolCount == 0 && m_activePartCount > 0)
            --m_activePartCount;
    }
}

ElementDriverSet* ElementPool::chooseVictim(int attempt)
{
    if (attempt == 0)
        m_strategy = 0;
    for (; m_strategy < 2; ++m_strategy) {
        int best = -1;
        for (int i = m_activeHead; i >= 0; i = m_nodes[i].next) {
            const ElementDriverSet& e = m_elements[i];
            if (!e.key())
                continue;
            if (m_strategy == 0 && !(e.released() || (e.key()->state() & 0xC0) == 0xC0))
                continue;
            const std::uint16_t s = m_nodes[i].score;
            if (s == 0)
                continue;
            if (best < 0 || s > m_nodes[best].score)
                best = i;
        }
        if (best >= 0)
            return &m_elements[best];
    }
    // Nothing with an owner: the oldest active element.
    return m_activeHead >= 0 ? &m_elements[m_activeHead] : nullptr;
}

int ElementPool::updateScores(std::int32_t partCount, const RenderLink* link, ElementDriverSet** toStop)
{
    const int capIndex = (partCount < 4 ? partCount : 4) * m_activeCount * 2;
    const std::int32_t c = stealCap(capIndex > 256 ? 256 : capIndex);
    int stops = 0;
    for (int i = m_activeHead; i >= 0; i = m_nodes[i].next) {
        ElementDriverSet& e = m_elements[i];
        if (!e.key())
            continue;
        std::int32_t d = e.levelSteps();
        d = d < 0 ? 0 : d;
        bool flag = false;
        bool queried = false;
        if (link) {
            const RecordStatus& st = link->status(e.index());
            // A sounding record past its attack: its envelope's attenuation counts.
            if ((st.keyPhase == 1 || st.keyPhase == 2) && st.envelopePhase != 0) {
                queried = true;
                d += st.envelopeLevel;
                flag = st.envelopeLevel >= 255;
            }
        }
        std::int32_t s = (flag || !queried) ? d : (d < c ? d : c);
        s = s == 0 ? 1 : s;
        if (s > c) {
            m_nodes[i].score = 0xFFFF;
            toStop[stops++] = &e;
            continue;
        }
        const int volume = e.part() ? e.part()->get(PART_C::Volume) : 100;
        const int curve = wordCurve(volume == 0 ? 1 : volume);
        m_nodes[i].score = static_cast<std::uint16_t>(s + levelAttenuation(curve > 255 ? 255 : curve));
    }
    return stops;
}

} // namespace tess::kvsyn::pelmar
