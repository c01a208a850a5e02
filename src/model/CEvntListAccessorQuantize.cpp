// Quantised note times and the chord-judgement passes of the event-list accessor.
#include "model/CEvntListAccessor.h"

#include "model/CSmfUtil.h"
#include "model/MidiBytes.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tess {

namespace {

// This test and the two after it read the event directly, so callers must rule out null first.
bool isNoteEvent(const CEvnt* e)
{
    return e->status() == midi::kNoteOff || e->status() == midi::kNoteOn;
}

bool isNoteOnEv(const CEvnt* e)
{
    return e->status() == midi::kNoteOn && e->data2() > 0;
}

bool isNoteOffEv(const CEvnt* e)
{
    return e->status() == midi::kNoteOff || (e->status() == midi::kNoteOn && e->data2() == 0);
}

// The low end of a tolerance window, clamped at 0.
int64_t windowStart(int64_t point, int64_t tolerance)
{
    return point <= tolerance ? point : point - tolerance;
}

// A linear search keeps the times distinct without sorting them; they stay in the order in which
// they were found.
void addUnique(std::vector<uint32_t>& times, uint32_t t)
{
    if (std::find(times.begin(), times.end(), t) == times.end())
        times.push_back(t);
}

} // namespace

// Moves a time to a grid line when it lies within that line's tolerance, and otherwise leaves it
// alone. With bars at 0 and 1920, step 480, both tolerances 60 and no offset, 500 becomes 480,
// 1900 becomes 1920 and 600 stays. The offset is added before the lookup and taken off again at
// the end, so with offset 100 the time 400 is looked up as 500, snaps to 480 and comes out as 380.
Result CEvntListAccessor::snapToGrid(uint32_t time, const tQntTolerance& tol,
                                     const std::vector<uint32_t>& bars, uint32_t step,
                                     uint32_t offset, uint32_t* snapped)
{
    // Two entries are needed to give one bar a start and a length. The search starts at the second
    // entry, so `i - 1` is a valid index.
    if (bars.size() < 2)
        return fail(1);
    // 64-bit throughout: a time near the top of the tick range must not wrap.
    const int64_t u = int64_t{time} + offset;
    // The first bar line after u (bars ascending), found by binary search.
    size_t i = static_cast<size_t>(
        std::upper_bound(bars.begin() + 1, bars.end(), u, [](int64_t t, uint32_t bar) { return t < bar; })
        - bars.begin());
    // A time at or after the last bar line continues the grid of the last bar: with bars 0 and
    // 1920 and step 480, 2400 lands on step 5 of that bar.
    if (i == bars.size())
        i = bars.size() - 1;
    const int64_t B = bars[i - 1];
    const int64_t L = int64_t{bars[i]} - B;
    const int64_t s = step;
    const int64_t X = tol.before;
    const int64_t Y = tol.after;

    int64_t result = u;
    // Without a step or a bar length there is no grid: the time stays.
    if (s > 0 && L > 0) {
        // `n` counts the steps of the bar, a shorter last one included, and `k` is the step that
        // holds the time. A bar of 1000 with step 300 has 4 steps, the last running from 900 to
        // 1000.
        const auto n = static_cast<int64_t>(std::ceil(static_cast<double>(L) / static_cast<double>(s)));
        const auto k = static_cast<int64_t>(std::floor(static_cast<double>(u - B) / static_cast<double>(s)));
        const int64_t r = L % s; // length of a shorter last step
        const int64_t G = B + k * s;
        const bool inShortLast = r != 0 && k == n - 1;
        // In a shorter last step the tolerance shrinks in proportion, so the windows of its two
        // lines don't swallow it. With a remainder of 100, step 300 and tolerance 60, it becomes
        // 60 * 100 / 300 = 20: 915 snaps to 900, while 950 stays.
        const int64_t Yk = inShortLast ? Y * r / s : Y;
        const int64_t Xk = (r != 0 && k == 0) ? X * r / s : X;
        if (u >= windowStart(G, Xk) && u <= G + Yk) {
            result = G;
        } else {
            // The line after a shorter last step is the next bar line, `r` ticks on, not a full
            // step on.
            const int64_t N = inShortLast ? G + r : G + s;
            const int64_t XN = inShortLast ? X * r / s : X;
            if (u >= windowStart(N, XN))
                result = N;
        }
    }
    // Snapping down can pass below the offset, which would give a negative tick. With time 10,
    // offset 490 and a grid line at 480, the sum 500 snaps to 480 and fails here.
    if (result < int64_t{offset})
        return fail(3);
    const int64_t out = result - offset;
    // Snapping past the last representable tick leaves the time as it was.
    *snapped = out > UINT32_MAX ? time : static_cast<uint32_t>(out);
    return kOk;
}

// Looks both ways from the note-on and compares note numbers only, so events on other channels
// count as well. Each walk stops at the first note event beyond its bound, which relies on
// ascending times.
Result CEvntListAccessor::hasSameNoteInWindow(Pos noteOn, uint32_t from, uint32_t to, bool* found) const
{
    *found = false;
    if (!m_list || noteOn == m_list->end() || *noteOn == nullptr)
        return fail(3);
    const CEvnt* on = *noteOn;
    if (!isNoteOnEv(on))
        return fail(3);
    const uint8_t note = on->data1();

    bool ownOffSeen = false;
    for (auto it = std::next(noteOn); it != m_list->end(); ++it) {
        const CEvnt* e = *it;
        if (e == nullptr || !isNoteEvent(e))
            continue;
        if (e->time() > to)
            break;
        if (e->data1() != note)
            continue;
        // The first note-off after the note-on is taken as its own and skipped once. A second
        // note-off, or a note-on before the first, counts as another note.
        if (!ownOffSeen && isNoteOffEv(e)) {
            ownOffSeen = true;
            continue;
        }
        *found = true;
        return kOk;
    }
    // Backwards, the list's first entry included.
    for (auto it = noteOn; it != m_list->begin();) {
        --it;
        const CEvnt* e = *it;
        if (e == nullptr || !isNoteEvent(e))
            continue;
        if (e->time() < from)
            break;
        // Behind the note-on there is no own note-off to excuse, so any note event of this number
        // counts.
        if (e->data1() == note) {
            *found = true;
            return kOk;
        }
    }
    return kOk;
}

Result CEvntListAccessor::getQuantizedOnTime(Pos noteOn, const tQntTolerance& tol,
                                             const std::vector<uint32_t>& bars, uint32_t step,
                                             uint32_t offset, uint32_t* time) const
{
    tQuantizedOn on;
    const Result r = getQuantizedOnTime(noteOn, tol, bars, step, offset, &on);
    // On failure `time` is left as the caller had it.
    if (r == kOk)
        *time = on.quantized;
    return r;
}

// Snaps both ends of the note and lets the note-on move only if the note can survive it. The
// note-off is needed even though only the note-on's time is wanted, because two ends on one grid
// line call for a different decision.
Result CEvntListAccessor::getQuantizedOnTime(Pos noteOn, const tQntTolerance& tol,
                                             const std::vector<uint32_t>& bars, uint32_t step, uint32_t offset,
                                             tQuantizedOn* result) const
{
    if (!m_list || noteOn == m_list->end() || *noteOn == nullptr)
        return nest(fail(1), 1);
    const CEvnt* on = *noteOn;
    const uint32_t tOn = on->time();
    const uint8_t note = on->data1();
    if (on->data2() == 0)
        return fail(0x22);

    auto offPos = m_list->end();
    // Pairs by note number alone, taking the first note-off after the note-on on whatever channel.
    for (auto it = std::next(noteOn); it != m_list->end(); ++it) {
        const CEvnt* e = *it;
        if (e != nullptr && isNoteOffEv(e) && e->data1() == note) {
            offPos = it;
            break;
        }
    }
    if (offPos == m_list->end())
        return fail(0x52);
    const uint32_t tOff = (*offPos)->time();

    uint32_t qOn = 0, qOff = 0;
    Result r = snapToGrid(tOn, tol, bars, step, offset, &qOn);
    if (failed(r))
        return nest(r, 4);
    r = snapToGrid(tOff, tol, bars, step, offset, &qOff);
    if (failed(r))
        return nest(r, 5);
    // Filled in before the decision below, so each successful return hands over the snapped times
    // along with the quantised one. The note-off overload that takes this record depends on them.
    result->time = tOn;
    result->snapped = qOn;
    result->offTime = tOff;
    result->offSnapped = qOff;

    const int64_t lo = windowStart(qOn, tol.before);
    const int64_t hi = int64_t{qOn} + tol.after;
    if (tOn < lo || tOn > hi) {
        result->quantized = tOn;
        return kOk;
    }
    // The ends land on different lines, so moving the note-on cannot collapse the note.
    if (qOn != qOff) {
        result->quantized = qOn;
        return kOk;
    }
    // Both ends meet: quantise only when no other note of this number is near.
    const int64_t wTo = std::min<int64_t>(int64_t{qOn} + std::max(tol.before, tol.after), UINT32_MAX);
    bool near = false;
    // Take a note from 470 to 490 with a grid line at 480 and tolerances of 20: both ends snap to
    // 480 and the window is 460 to 500. Another event of this number at 495 keeps the note-on at
    // 470; without one it moves to 480.
    r = hasSameNoteInWindow(noteOn, static_cast<uint32_t>(lo), static_cast<uint32_t>(wTo), &near);
    if (failed(r))
        return nest(r, 7);
    result->quantized = near ? tOn : qOn;
    return kOk;
}

namespace {

// The quantised note-off when its own snapped time decides it, that is when
// it lies outside its capture window or snaps elsewhere than its note-on.
bool offTimeAlone(uint32_t tOff, uint32_t qOff, uint32_t qOn, const tQntTolerance& tol, uint32_t* time)
{
    const int64_t lo = windowStart(qOff, tol.before);
    const int64_t hi = int64_t{qOff} + tol.after;
    // A time outside the window round its own snapped time is kept unquantised, whatever the
    // note-on does.
    if (tOff < lo || tOff > hi) {
        *time = tOff;
        return true;
    }
    if (qOff != qOn) {
        *time = qOff;
        return true;
    }
    return false;
}

// Otherwise the note-on's quantised time decides.
uint32_t offTimeFromOn(uint32_t tOn, uint32_t onTime, uint32_t tOff, uint32_t qOff)
{
    // The note-on stayed put. The note-off may still take the grid line if that lies strictly
    // between the two ends: a note from 470 to 490 then ends at 480. A note from 480 to 490 keeps
    // 490, since ending at 480 would leave no length.
    if (onTime == tOn)
        return (tOn < qOff && qOff < tOff) ? qOff : tOff;
    // The note-on moved: the note keeps its length. A note-off before its
    // note-on (an odd list) gives no length.
    const uint32_t length = tOff >= tOn ? tOff - tOn : 0;
    // Adding in 64 bits exposes an overflow, in which case the original time is kept. Normally a
    // note from 470 to 490 whose note-on moved to 480 ends at 480 + 20 = 500.
    const uint64_t moved = uint64_t{onTime} + length;
    return moved > UINT32_MAX ? tOff : static_cast<uint32_t>(moved);
}

} // namespace

Result CEvntListAccessor::getQuantizedOffTime(Pos noteOff, const tQntTolerance& tol,
                                              const std::vector<uint32_t>& bars, uint32_t step,
                                              uint32_t offset, uint32_t* time) const
{
    if (!m_list || noteOff == m_list->end() || *noteOff == nullptr)
        return nest(fail(1), 1);
    const CEvnt* off = *noteOff;
    const uint32_t tOff = off->time();
    const uint8_t note = off->data1();
    // The first entry has nothing before it, so there can be no note-on to pair with.
    if (noteOff == m_list->begin())
        return fail(0x22);

    auto onPos = m_list->end();
    // The nearest earlier note-on of this number is the partner; as in the forward search, the
    // channel is not compared.
    for (auto it = noteOff; it != m_list->begin();) {
        --it;
        const CEvnt* e = *it;
        if (e != nullptr && isNoteOnEv(e) && e->data1() == note) {
            onPos = it;
            break;
        }
    }
    if (onPos == m_list->end())
        return fail(0x52);
    const uint32_t tOn = (*onPos)->time();

    uint32_t qOff = 0, qOn = 0;
    Result r = snapToGrid(tOff, tol, bars, step, offset, &qOff);
    if (failed(r))
        return nest(r, 4);
    r = snapToGrid(tOn, tol, bars, step, offset, &qOn);
    if (failed(r))
        return nest(r, 5);
    // Settled here, the costlier quantising of the note-on, with its own search for a note-off, is
    // avoided.
    if (offTimeAlone(tOff, qOff, qOn, tol, time))
        return kOk;
    uint32_t onTime = 0;
    // The note-on's decision depends on its neighbours too, so its snapped time alone is not
    // enough to place the note-off.
    r = getQuantizedOnTime(onPos, tol, bars, step, offset, &onTime);
    if (failed(r))
        return nest(r, 7);
    *time = offTimeFromOn(tOn, onTime, tOff, qOff);
    return kOk;
}

// Gives the searching overload's answer from a record the caller kept. That holds only if the
// record came from the matching note-on with the same bars, step, offset and tolerance, none of
// which can be checked here.
Result CEvntListAccessor::getQuantizedOffTime(Pos noteOff, const tQuantizedOn& on, const tQntTolerance& tol,
                                              const std::vector<uint32_t>& bars, uint32_t step, uint32_t offset,
                                              uint32_t* time) const
{
    if (!m_list || noteOff == m_list->end() || *noteOff == nullptr)
        return nest(fail(1), 1);
    const uint32_t tOff = (*noteOff)->time();
    // Snapping depends on the time alone: the note-on's quantising may have
    // snapped this very time already.
    uint32_t qOff = on.offSnapped;
    // The times differ when a second note-off follows the same note-on. With a note-on at 0 and
    // note-offs at 100 and 200, the record holds 100, so 200 has to be snapped afresh.
    if (tOff != on.offTime) {
        if (const Result r = snapToGrid(tOff, tol, bars, step, offset, &qOff); failed(r))
            return nest(r, 4);
    }
    if (!offTimeAlone(tOff, qOff, on.snapped, tol, time))
        *time = offTimeFromOn(on.time, on.quantized, tOff, qOff);
    return kOk;
}

// Walks the note events once, gathering note-ons into groups that open at a note-on and span fewer
// than `window` ticks. A group is judged when the first note event at or past its window arrives.
// For window 10, note-ons at 100, 102 and 104 and a note-off at 200 give 3 / 3, so 100 is
// recorded; with five notes already held the share is 3 / 8 and it is not.
Result CEvntListAccessor::collectImportantTimes(uint32_t window, uint16_t division,
                                                const std::vector<tTimeSig>& sigs,
                                                std::vector<uint32_t>& times) const
{
    // The bar/beat position of each time is only ever traced, never used.
    (void)division;
    (void)sigs;
    if (!m_list)
        return kOk;
    bool open = false;
    uint32_t g = 0;  // group start
    int64_t n = 0;   // note-ons in the group
    int64_t m = 0;   // notes sounding; never reset
    for (const CEvnt* e : *m_list) {
        if (e == nullptr || !isNoteEvent(e))
            continue;
        const bool on = isNoteOnEv(e);
        const uint32_t t = e->time();
        if (!open) {
            if (on) {
                open = true;
                g = t;
                n = 1;
            }
        } else if (uint64_t{t} < uint64_t{g} + window) {
            if (on)
                ++n;
        } else {
            // With nothing sounding the share counts as infinite.
            if (n > 1 && (m == 0 || static_cast<double>(n) / static_cast<double>(m) > 0.5))
                addUnique(times, g);
            // The event that closes one group may open the next; a note-off leaves no group open
            // until another note-on comes.
            if (on) {
                g = t;
                n = 1;
            } else {
                open = false;
                n = 0;
            }
        }
        // Updated after the judgement, so the event that closes a group does not alter that
        // group's share.
        m += on ? 1 : -1;
        // A bass note is recorded on arrival, while its group's start waits for the group to
        // close. A bass at 104 in a group from 100 therefore comes first, and `times` need not be
        // ascending.
        if (on && e->data1() <= 36)
            addUnique(times, t);
    }
    return kOk;
}

Result CEvntListAccessor::removeNoteOffFor(const CEvnt* event)
{
    if (!m_list || m_list->empty() || event == nullptr)
        return fail(8);
    // If an equal event has no note-off in either direction, the search goes on with the next
    // equal event.
    for (auto pos = m_list->begin(); pos != m_list->end(); ++pos) {
        if (*pos == nullptr || !(*pos)->isEqual(*event))
            continue;
        const uint8_t note = (*pos)->data1();
        // Backwards, the first entry included: a note-off before the next
        // note-on of this number is the one.
        for (auto it = pos; it != m_list->begin();) {
            --it;
            const CEvnt* e = *it;
            if (e == nullptr || !isNoteEvent(e) || e->data1() != note)
                continue;
            if (isNoteOnEv(e))
                break;
            // Returning right after the removal matters: it may have freed events that the
            // iterators here point to.
            const Result r = removeEqualEvent(e);
            return failed(r) ? nest(r, 4) : kOk;
        }
        for (auto it = std::next(pos); it != m_list->end(); ++it) {
            const CEvnt* e = *it;
            if (e != nullptr && isNoteOffEv(e) && e->data1() == note) {
                const Result r = removeEqualEvent(e);
                return failed(r) ? nest(r, 7) : kOk;
            }
        }
    }
    return fail(8);
}

// Appends to what the list already holds and then thins out the repeats. The groups are matched to
// the copies by value, so they can point at the source's events. A failure part way leaves the
// copies and removals made so far in place.
Result CEvntListAccessor::removeRepeatedGroups(const CEvntList& source,
                                               std::vector<std::vector<CEvnt*>>& groups)
{
    if (groups.empty() || !m_list)
        return kOk;
    for (const CEvnt* e : source) {
        if (e == nullptr || !isNoteEvent(e))
            continue;
        // The smart pointer frees the copy if the append fails; ownership is given up only once
        // the pointer is in the list.
        std::unique_ptr<CEvnt> copy(new (std::nothrow) CEvnt);
        if (!copy)
            return fail(1); // no memory
        discard(copy->copyFrom(*e), "infallible"); // a note has no long data
        if (failed(noMemory(fail(1), [&] {
                m_list->push_back(copy.get());
                return kOk;
            })))
            return fail(1);
        copy.release(); // the list owns it now
    }
    size_t a = 0;
    while (a < groups.size()) {
        size_t j = a + 1;
        // Each candidate is compared with the first group of the run, not with its direct
        // neighbour, and the first one that differs ends the run.
        while (j < groups.size() && CSmfUtil::isSameNoteGroup(groups[a], groups[j]))
            ++j;
        if (j == a + 1) {
            ++a;
            continue;
        }
        // Works from the last repeat back and keeps group `a`. For groups A A A B, `j` stops at 3,
        // groups 2 and 1 are removed, and the scan resumes at B.
        for (size_t g = j - 1; g > a; --g) {
            for (const CEvnt* e : groups[g]) {
                if (e == nullptr)
                    continue;
                // The note-off has to go first: it is found by way of the note itself, so removing
                // the note beforehand would take away the starting point of that search.
                Result r = removeNoteOffFor(e);
                if (failed(r))
                    return nest8(r, 0x12);
                r = removeEqualEvent(e);
                if (failed(r))
                    return nest8(r, 0x22);
            }
        }
        a = j;
    }
    return kOk;
}

} // namespace tess
