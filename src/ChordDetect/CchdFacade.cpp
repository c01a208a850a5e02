/*
 * Turns live and queued notes into calls of the virtual note hooks, and reads the resulting chord
 * back through readChord_. Each reporting path fills a local tChordReport under the lock, releases
 * it and then calls deliver, so the callback works on a finished copy. Queued notes wait in
 * m_queue until playAction hands their window to setNoteFromQueue. Locked methods call other
 * locked methods, so the mutex has to stay recursive.
 */
#include "ChordDetect/CchdFacade.h"

#include <algorithm>

namespace ChordDetectExport {

CchdFacade::CchdFacade(CchdCallbackIF* callback) : m_callback(callback)
{
    m_queue.reserve(kQueueReserve);
}

// Only the source is locked, as no other thread can know the new object yet. The mutex itself is
// not copied, and the reserve is repeated because copying a vector does not carry over its spare
// capacity.
CchdFacade::CchdFacade(const CchdFacade& other)
{
    std::lock_guard<std::recursive_mutex> lock(other.m_mutex);
    m_queue = other.m_queue;
    m_queue.reserve(kQueueReserve);
    m_callback = other.m_callback;
}

CchdFacade& CchdFacade::operator=(const CchdFacade& other)
{
    if (this != &other) {
        // Taking both locks in one step avoids a deadlock when two threads assign a pair of
        // facades to each other.
        std::scoped_lock lock(m_mutex, other.m_mutex);
        m_queue = other.m_queue;
        m_callback = other.m_callback;
    }
    return *this;
}

CchdFacade::~CchdFacade() = default;

void CchdFacade::playAction(int32_t from, int32_t to)
{
    bool changed = false;
    tChordReport report;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Applying and reading share one lock, so no note from another thread can slip in between.
        // Several note-ons in a window give a single report; a window with releases alone gives
        // none.
        changed = setNoteFromQueue(from, to);
        if (changed)
            report = readChord_();
    }
    if (changed)
        deliver(report);
}

void CchdFacade::stopAction(int32_t /*time*/)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    clear();
}

void CchdFacade::positAction(int32_t /*time*/)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    clear();
}

void CchdFacade::swapAction(int32_t /*from*/, int32_t /*to*/)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    clear();
}

void CchdFacade::startAction(int32_t /*time*/) {}

void CchdFacade::receiveNoteOn(int32_t /*time*/, char note, char velocity)
{
    tChordReport report;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        setNoteOn_(note, velocity);
        report = readChord_();
    }
    deliver(report);
}

void CchdFacade::receiveNoteOnQueue(int32_t time, char note, char velocity)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Entries are kept in arrival order here; sorting waits until a window is applied.
    m_queue.push_back({time, note, velocity});
}

void CchdFacade::receiveNoteOff(int32_t /*time*/, char note)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    setNoteOff_(note);
}

void CchdFacade::receiveNoteOffQueue(int32_t time, char note)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_queue.push_back({time, note, 0});
}

std::vector<tNoteQueueEntry> CchdFacade::queued() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_queue;
}

// Equal bounds match that single tick; otherwise the end is excluded. With from = 100 and to = 10
// the window wraps, so 100, 5 and -3 are inside while 10 and 50 are not.
bool CchdFacade::isInWindow(int32_t time, int32_t from, int32_t to) noexcept
{
    if (from == to)
        return time == from;
    if (from < to)
        return from <= time && time < to;
    return time >= from || time < to;
}

bool CchdFacade::setNoteFromQueue(int32_t from, int32_t to)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Distance from the window start, wrapping in 32 bits.
    auto distance = [from](int32_t time) {
        // Subtracting as unsigned avoids signed overflow: from 2147483640 to -2147483645 the
        // distance comes out as 11.
        return static_cast<int32_t>(static_cast<uint32_t>(time) - static_cast<uint32_t>(from));
    };
    // Rank: inside with d >= 0 (ascending d), inside with d < 0 (descending
    // d), then everything outside the window.
    auto rank = [&](const tNoteQueueEntry& e) { return !isInWindow(e.time, from, to) ? 2 : distance(e.time) >= 0 ? 0 : 1; };
    // The sort must be stable, so that a release and a new press of one key on the same tick keep
    // their arrival order.
    std::stable_sort(m_queue.begin(), m_queue.end(), [&](const tNoteQueueEntry& a, const tNoteQueueEntry& b) {
        const int ra = rank(a);
        const int rb = rank(b);
        if (ra != rb)
            return ra < rb;
        if (ra == 0)
            return distance(a.time) < distance(b.time);
        if (ra == 1)
            return distance(a.time) > distance(b.time);
        return false;
    });
    bool noteOn = false;
    size_t applied = 0;
    // Entries outside the window were sorted last, so the first one ends the loop and those
    // applied form a prefix that can be erased in one go.
    while (applied < m_queue.size() && isInWindow(m_queue[applied].time, from, to)) {
        const tNoteQueueEntry& e = m_queue[applied];
        if (static_cast<unsigned char>(e.velocity) > 0) {
            setNoteOn_(e.note, e.velocity);
            noteOn = true;
        } else {
            setNoteOff_(e.note);
        }
        ++applied;
    }
    m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(applied));
    return noteOn;
}

// The fixed results of this and setNoteOff suit update(): a press asks for a report, a release
// does not.
bool CchdFacade::setNoteOn(char note, char velocity)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    setNoteOn_(note, velocity);
    return true;
}

bool CchdFacade::setNoteOff(char note)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    setNoteOff_(note);
    return false;
}

void CchdFacade::update(bool changed)
{
    if (!changed)
        return;
    tChordReport report;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        report = readChord_();
    }
    deliver(report);
}

void CchdFacade::clear()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    clear_();
    m_queue.clear();
}

tChordReport CchdFacade::readChord_() const
{
    return {getChordRoot_(), getChordType_(), getBassRoot_(), getBassType_()};
}

// A null callback is allowed and simply drops the report.
void CchdFacade::deliver(const tChordReport& report) const
{
    if (m_callback)
        m_callback->onChord(report.root, report.type, report.bassRoot, report.bassType);
}

} // namespace ChordDetectExport
