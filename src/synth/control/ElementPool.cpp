/*
 * Tracks which sound elements are free or active and scores the active ones for stealing. Both
 * states are doubly linked lists threaded by index through one node array. Elements are offered
 * from the head of the free list, move to the active tail on activate and return to the free tail
 * on release, so the active list runs from oldest to newest. updateScores refreshes the scores
 * that chooseVictim compares.
 */
#include "synth/control/ElementPool.h"

#include "synth/control/ControlTables.h"
#include "synth/control/PART_C.h"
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
    // An out-of-range size leaves the pool untouched. Nodes from n upward end up in neither list,
    // which is why activate refuses them.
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

// Only lends the elements: they stay on the free list until activate, so a second call before that
// returns the same ones. The count returned may be less than n.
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

// part must be the one given to activate, or the per-part counts drift; releasing an element that
// is not active does nothing.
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
    // Attempt 0 starts with the pass limited to released elements and keys with both top state
    // bits set; later attempts resume at the pass that last succeeded.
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

std::int32_t ElementPool::scoreCap(std::int32_t partCount, int activeCount)
{
    const std::int32_t parts = partCount < 0 ? 0 : (partCount < 4 ? partCount : 4);
    // Four or more parts with 32 elements reach index 256 and the lowest cap, 121; one part with 8
    // elements gives index 16 and cap 254.
    const std::int32_t index = parts * activeCount * 2;
    return stealCap(index > 256 ? 256 : (index < 0 ? 0 : index));
}

ElementPool::ScoreResult ElementPool::computeScore(const ScoreInput& in, std::int32_t cap)
{
    std::int32_t d = in.level < 0 ? 0 : in.level;
    if (in.queried) {
        d += in.envelope;
        const std::int32_t g = (256 - d) * in.weight;
        // A positive weight pulls the attenuation down eight times harder than a negative one
        // pushes it up: d = 100 becomes 22 with weight 16 and 109 with weight -16.
        d -= in.weight <= 0 ? g / 256 : g / 32;
        d = d < 0 ? 0 : d;
    }
    // A queried element without the flag is held at the cap, so only unqueried or flagged elements
    // can be stopped.
    std::int32_t e = (in.envelopeFlag || !in.queried) ? d : (d < cap ? d : cap);
    // Keeps the score off 0, which chooseVictim skips.
    e = e == 0 ? 1 : e;
    if (e > cap)
        return {0xFFFF, true};
    const int curve = wordCurve(in.volume == 0 ? 1 : in.volume);
    return {static_cast<std::uint16_t>(e + levelAttenuation(curve > 255 ? 255 : curve)), false};
}

int ElementPool::updateScores(std::int32_t partCount, ElementDriverSet** toStop)
{
    const std::int32_t c = scoreCap(partCount, m_activeCount);
    int stops = 0;
    // Stopping is left to the caller because a release here would relink the list under the walk;
    // toStop needs room for every active element.
    for (int i = m_activeHead; i >= 0; i = m_nodes[i].next) {
        ElementDriverSet& e = m_elements[i];
        if (!e.key())
            continue;
        ScoreInput in;
        in.level = e.amp().level();
        // Elements carry no flags byte here: none asks for the envelope level
        // query, none adds 32 when crowded and none requests state bits 7 and 2.
        const int phase = e.channelStateClass();
        if ((phase == 1 || phase == 2) && e.aeg().stage() != 1) {
            in.queried = true;
            in.envelope = e.envelopeLevelQuery(in.envelopeFlag, 1);
            in.weight = static_cast<std::int8_t>(static_cast<std::uint8_t>(e.amp().priorityWeight()));
        }
        in.volume = e.part() ? e.part()->get(PART_C::Volume) : 100;
        const ScoreResult r = computeScore(in, c);
        m_nodes[i].score = r.score;
        if (r.stop)
            toStop[stops++] = &e;
    }
    return stops;
}

} // namespace tess::kvsyn::pelmar
