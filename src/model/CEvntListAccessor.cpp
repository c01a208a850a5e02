/*
 * Searches a borrowed list of event pointers for notes and their partners, and removes events from
 * it. The time-bounded walks stop at the first event past their limit, so they need the list in
 * ascending time order. Searches report through output parameters and a result code, and finding
 * nothing is a failure in some and a plain kOk in others. The deleting methods unlink an event
 * before freeing it, so that the list never holds a freed pointer.
 */
#include "model/CEvntListAccessor.h"

#include "model/CEvntAccessor.h"
#include "model/MidiBytes.h"

#include <bitset>
#include <iterator>
#include <unordered_set>

namespace tess {

namespace {

bool isNoteOffAny(const CEvnt* e)
{
    return e->status() == midi::kNoteOff || (e->status() == midi::kNoteOn && e->data2() == 0);
}

// Walks forward from `it` and reports whether a note-on in the walk is ended
// by a later note-off of the same channel and note.
Result scanForEndedNote(CEvntList::iterator it, CEvntList::iterator end, uint32_t from, uint32_t to,
                        bool* ended, Result nullCode)
{
    // One bit per channel and note marks a note-on seen in this walk. With 128 notes per channel,
    // note 60 on channel 1 uses bit 1 * 128 + 60 = 188.
    std::bitset<midi::kChannels * midi::kNotes> on;
    for (; it != end; ++it) {
        // A null entry ends the scan with the caller's code, where other searches in this class
        // skip it.
        const CEvnt* e = *it;
        if (!e)
            return nullCode;
        const uint32_t t = e->time();
        if (t > to)
            break;
        if (t < from)
            continue;
        // Channel and note index the table; anything out of range plays no part.
        if (e->channel() > midi::kChannelMask || e->data1() > midi::kDataMask)
            continue;
        const size_t key = e->channel() * midi::kNotes + e->data1();
        // The accessor takes a mutable pointer, but only its read-only tests are called here.
        CEvnt* ev = const_cast<CEvnt*>(e);
        // A note-off whose note-on came before the walk finds its bit clear and is ignored, so
        // only notes started inside the walk count.
        if (CEvntAccessor(ev).isNoteOn()) {
            on.set(key);
        } else if (CEvntAccessor(ev).isNoteOff() && on.test(key)) {
            *ended = true;
            break;
        }
    }
    return kOk;
}

} // namespace

Result CEvntListAccessor::hasNoteEndedBefore(Pos pos, uint32_t limit, bool* ended) const
{
    *ended = false;
    if (!m_list)
        return kOk;
    return scanForEndedNote(pos, m_list->end(), 0, limit, ended, fail(2));
}

Result CEvntListAccessor::hasNoteEndedIn(Pos pos, uint32_t from, uint32_t to, bool* ended) const
{
    *ended = false;
    if (!m_list)
        return kOk;
    // Backs up to the earliest neighbour still in range, so that notes started before `pos` are
    // counted. With events at 90, 100 and 110, `pos` at 110 and `from` 100, it stops at 100.
    // Looking at the previous entry before moving keeps `pos` from passing the beginning.
    while (pos != m_list->begin()) {
        const CEvnt* before = *std::prev(pos);
        if (!before)
            return fail(3);
        if (before->time() < from)
            break;
        --pos;
    }
    return scanForEndedNote(pos, m_list->end(), from, to, ended, fail(3));
}

uint32_t CEvntListAccessor::countNoteOnsAbove(uint8_t note, uint32_t from, uint32_t to) const
{
    if (!m_list)
        return 0;
    uint32_t count = 0;
    for (CEvnt* e : *m_list) {
        if (!e || !CEvntAccessor(e).isNoteOn())
            continue;
        // Only note-ons reach this test, so the walk runs on through other late events until a
        // late note-on ends it.
        if (e->time() > to)
            break;
        if (e->time() >= from && e->data1() > note)
            ++count;
    }
    return count;
}

Result CEvntListAccessor::collectEventsInRange(uint32_t from, uint32_t to, CEvntList* out) const
{
    if (!m_list || !out)
        return kOk;
    for (CEvnt* e : *m_list) {
        if (!e)
            continue;
        if (e->time() > to)
            break;
        // Both lists now point to the same event, so deleting it through one leaves a dangling
        // pointer in the other.
        if (e->time() >= from)
            out->push_back(e);
    }
    return kOk;
}

Result CEvntListAccessor::findNoteOff(Pos noteOn, Pos* noteOff) const
{
    if (!m_list || noteOn == m_list->end() || !*noteOn)
        return fail(1);
    *noteOff = m_list->end();
    const uint8_t note = (*noteOn)->data1();
    // Velocity 0 marks a note-off in disguise. The status itself is not checked, so the caller
    // must pass a note event.
    if ((*noteOn)->data2() == 0)
        return fail(2);
    for (auto it = std::next(noteOn); it != m_list->end(); ++it) {
        const CEvnt* e = *it;
        if (e && isNoteOffAny(e) && e->data1() == note) {
            *noteOff = it;
            return kOk;
        }
    }
    // At this point `noteOff` holds the end position, not a stale one.
    return fail(5);
}

Result CEvntListAccessor::getNoteLengthFromOff(Pos noteOff, uint32_t* length) const
{
    if (!m_list || noteOff == m_list->end() || !*noteOff)
        return fail(1);
    if (noteOff == m_list->begin())
        return fail(1);
    const CEvnt* off = *noteOff;
    if (!isNoteOffAny(off))
        return fail(4);
    const uint8_t note = off->data1();
    auto it = noteOff;
    while (it != m_list->begin()) {
        --it;
        const CEvnt* e = *it;
        if (!e || e->data1() != note)
            continue;
        if (e->status() == midi::kNoteOn && e->data2() > 0) {
            // Guards the unsigned subtraction below, which would wrap if the list were out of
            // order.
            if (e->time() > off->time())
                return fail(9);
            *length = off->time() - e->time();
            return kOk;
        }
        // An earlier note-off has already ended the note. With a note-on at 100 and note-offs at
        // 200 and 300, the one at 200 gives length 100 and the one at 300 fails here.
        if (isNoteOffAny(e))
            return fail(0xa);
    }
    return fail(0xb);
}

Result CEvntListAccessor::findPortamentoSource(Pos noteOn, Pos limit, Pos* control, Pos* source, bool* found) const
{
    *found = false;
    if (!m_list || noteOn == m_list->end() || !*noteOn)
        return fail(1);
    const uint8_t note = (*noteOn)->data1();
    if ((*noteOn)->data2() == 0)
        return fail(2);
    bool controlSeen = false;
    for (auto it = std::next(noteOn); it != m_list->end() && it != limit; ++it) {
        CEvnt* e = *it;
        if (!e)
            continue;
        CEvntAccessor acc(e);
        // Called with no outputs, this serves purely as a range check on channel and data bytes,
        // and one bad event stops the search.
        if (!acc.getChannelMessage(nullptr, nullptr, nullptr, nullptr, nullptr))
            return fail(3);
        // A later matching control replaces an earlier one, so `control` ends up as the last one
        // before the source note. It may be set even when `found` stays false.
        if (acc.isControlChange(84) && e->data2() == note) {
            *control = it;
            controlSeen = true;
        } else if (controlSeen && acc.isNoteOn()) {
            *source = it;
            *found = true;
            break;
        }
    }
    return kOk;
}

template <class Pred>
void CEvntListAccessor::deleteWhere(Pred pred)
{
    if (!m_list)
        return;
    // Unlink every entry of a doomed event first, then delete each event once.
    std::unordered_set<CEvnt*> doomed;
    for (CEvnt* e : *m_list)
        if (e && pred(e))
            doomed.insert(e);
    if (doomed.empty())
        return;
    // The predicate has already run on live events; this pass compares pointers alone. Null
    // entries stay in the list.
    m_list->remove_if([&](CEvnt* e) { return doomed.count(e) != 0; });
    for (CEvnt* e : doomed)
        delete e;
}

Result CEvntListAccessor::deleteAllEvents()
{
    if (!m_list)
        return kOk;
    // The set reduces repeated pointers to one each, which prevents a double delete. A null in it
    // is harmless to delete.
    std::unordered_set<CEvnt*> distinct(m_list->begin(), m_list->end());
    m_list->clear();
    for (CEvnt* e : distinct)
        delete e;
    return kOk;
}

// Compares by value but removes by identity: the first equal event goes, with all its entries,
// while other events of equal value stay. If `event` is itself the match, the caller's pointer is
// dangling afterwards.
Result CEvntListAccessor::removeEqualEvent(const CEvnt* event)
{
    if (!m_list || !event)
        return kOk;
    CEvnt* match = nullptr;
    for (CEvnt* e : *m_list)
        if (e && e->isEqual(*event)) {
            match = e;
            break;
        }
    if (match) {
        m_list->remove(match);
        delete match;
    }
    return kOk;
}

Result CEvntListAccessor::keepMarkerOnly(std::string_view text)
{
    deleteWhere([&](CEvnt* e) {
        CEvntAccessor acc(e);
        return !acc.isMarkerText(text) && !acc.isEndOfTrack();
    });
    return kOk;
}

Result CEvntListAccessor::removeSystemEventsExceptMarker(std::string_view text)
{
    deleteWhere([&](CEvnt* e) {
        CEvntAccessor acc(e);
        return acc.isSystemEvent() && !acc.isMarkerText(text) && !acc.isEndOfTrack();
    });
    return kOk;
}

Result CEvntListAccessor::removeChannelEvents()
{
    // Nothing is freed, so another holder must still own these events or they leak.
    if (m_list)
        m_list->remove_if([](CEvnt* e) { return e && e->status() < midi::kSystem; });
    return kOk;
}

} // namespace tess
